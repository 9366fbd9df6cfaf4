/*
 * Shows the chart's HTML and copies it out, both from one kept string: showChartPage stores the
 * page source it writes, and the copy methods send that source, so a copy made before the first
 * page carries empty HTML.
 */
#include "chart/gui/ChartView.h"

#include "shell/ShellOpen.h"
#include "CommonUtils/MessageDialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>

namespace kelvara {

const char* const TChartView::CopiedMessage =
    "Time Zone data has been copied to the clipboard. You can now paste it into your email.\r\n\r\n"
    "REMEMBER after pasting to set the paste type to 'Keep Source Formatting' to retain the table and "
    "formatting.\r\n\r\n"
    "Note: The formatting may not be displayed correctly by Outlook, however, the email will display "
    "correctly when received. You can test this by emailing a chart to yourself.";

TChartView::TChartView(TShellOpen& shellOpen, QWidget* parent) : QTextBrowser(parent), shellOpen_(shellOpen)
{
    setWordWrapMode(QTextOption::WordWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's links leave the program; the view itself never navigates.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { shellOpen_.ShellOpen(url.toString().toStdString()); });
}

bool TChartView::showChartPage(const std::string& page)
{
    // The kept string starts empty, so an empty first page also counts as unchanged and answers
    // false.
    if (page == lastChartPage_) {
        return false;
    }
    lastChartPage_ = page;
    // Read before setHtml, which replaces the document and puts the view back at its top.
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    setHtml(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())));
    if (horizontal != 0 || vertical != 0) {
        // Laying the new page out now gives the scroll bars their new ranges before they are set.
        document()->documentLayout()->documentSize();
        // setValue clamps to the new range: a position of 500 on a page whose maximum is now 300
        // lands on 300.
        horizontalScrollBar()->setValue(horizontal);
        verticalScrollBar()->setValue(vertical);
    }
    return true;
}

void TChartView::copyToClipboard()
{
    auto* data = new QMimeData;
    // The stored source is used because toHtml() would give Qt's own rewriting of the markup.
    data->setData("text/html", QByteArray(lastChartPage_.data(), static_cast<qsizetype>(lastChartPage_.size())));
    data->setText(toPlainText());
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TChartView::CopytoClipExecute()
{
    copyToClipboard();
    ShowInfoMessage(CopiedMessage);
}

}  // namespace kelvara
