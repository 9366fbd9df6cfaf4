// The chart view as a person sees it, on a real X display, against the same page in Chromium:
// at a narrow and a wide window every hour cell shows the browser's colour, the reference name is
// yellow, and no cell text is broken inside a word (the table scrolls sideways instead).
#include "chart/gui/ChartView.h"

#include "chart/ChartFixtures.h"
#include "chart/ChartPixels.h"
#include "shell/ShellOpen.h"
#include "support/QtApplication.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvara {
namespace {

class NoShellOpen final : public TShellOpen {
public:
    void ShellOpen(const std::string&) override {}
};

void Settle(int milliseconds = 200)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The cells of the page in the view, in document coordinates: per participant row the name cell
// and the 24 hour cells (each the rectangle of the cell's text block, which spans the cell).
struct ViewCells {
    std::vector<QRectF> names;
    std::vector<std::vector<QRectF>> hours;
    std::vector<QTextBlock> blocks;  // every cell's text, for the line-break check
};

ViewCells FindCells(QTextDocument& document)
{
    ViewCells cells;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    auto rect = [&](const QTextTableCell& cell) {
        const QTextBlock block = cell.firstCursorPosition().block();
        cells.blocks.push_back(block);
        return layout->blockBoundingRect(block);
    };
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* outer = qobject_cast<QTextTable*>(frame);
        if (!outer)
            continue;
        int row = 0;
        for (QTextFrame* child : outer->childFrames()) {
            auto* inner = qobject_cast<QTextTable*>(child);
            if (!inner || inner->columns() < 24)
                continue;
            cells.names.push_back(rect(outer->cellAt(row++, 0)));
            std::vector<QRectF> hours;
            for (int c = 0; c < 24; ++c)
                hours.push_back(rect(inner->cellAt(0, c)));
            cells.hours.push_back(hours);
        }
        break;  // the main table; the legend's table has no hour cells
    }
    return cells;
}

// The colour of a cell as the view's window shows it, scrolled so that the cell is in sight.
char ColourInView(TChartView& view, const QRectF& cell)
{
    QScrollBar* h = view.horizontalScrollBar();
    QScrollBar* v = view.verticalScrollBar();
    const QSize port = view.viewport()->size();
    h->setValue(std::max(0, int(cell.center().x()) - port.width() / 2));
    v->setValue(std::max(0, int(cell.center().y()) - port.height() / 2));
    QCoreApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inView = cell.toRect().translated(-h->value(), -v->value());
    EXPECT_TRUE(image.rect().contains(inView)) << "cell not in sight";
    return test::CellColour(image, inView);
}

class ChartViewOnScreen : public testing::TestWithParam<test::ChartFixture> {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        test::EnsureQtApplication<QApplication>();
        if (test::ChromiumProgram().isEmpty())
            GTEST_SKIP() << "chromium is not installed";
    }
};

TEST_P(ChartViewOnScreen, ViewShowsWhatTheBrowserShows)
{
    const test::ChartFixture& f = GetParam();
    const std::string page = f.golden();
    const auto browser = test::RenderWithChromium(page, 1400, 1000);
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->rows.size(), f.rows.size());

    for (int width : {900, 1400}) {
        SCOPED_TRACE("view " + std::to_string(width) + " px wide");
        NoShellOpen shellOpen;
        TChartView view(shellOpen);
        view.resize(width, 600);
        view.show();
        view.showChartPage(page);
        Settle();
        test::SaveForInspection(view.grab().toImage(), "view", width);

        const ViewCells cells = FindCells(*view.document());
        ASSERT_EQ(cells.hours.size(), f.rows.size());
        for (std::size_t row = 0; row < f.rows.size(); ++row) {
            std::string colours;
            for (const QRectF& cell : cells.hours[row])
                colours += ColourInView(view, cell);
            EXPECT_EQ(colours, browser->colours(row)) << "row " << row;
            EXPECT_EQ(colours, f.rows[row].colours) << "row " << row;
            EXPECT_EQ(ColourInView(view, cells.names[row]), browser->nameColour(row)) << "row " << row;
        }
        for (const QTextBlock& block : cells.blocks) {
            const QTextLayout* lines = block.layout();
            for (int i = 1; i < lines->lineCount(); ++i) {
                const int start = lines->lineAt(i).textStart();
                EXPECT_TRUE(block.text().at(start - 1).isSpace())
                    << "\"" << block.text().toStdString() << "\" broken at " << start;
            }
        }
    }
}

std::vector<test::ChartFixture> OnScreenFixtures()
{
    std::vector<test::ChartFixture> chosen;
    for (const test::ChartFixture& f : test::ChartFixtures())
        if (f.name == "three-rows" || f.name == "escaped-name")
            chosen.push_back(f);
    return chosen;
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartViewOnScreen, testing::ValuesIn(OnScreenFixtures()), test::FixtureTestName);

}  // namespace
}  // namespace kelvara
