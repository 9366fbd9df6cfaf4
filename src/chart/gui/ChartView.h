// The chart page on screen, laid out as a browser lays out a table: cell texts wrap only between
// words (the view's default would split "12am" into "12a" and "m" in a narrow window), and a table
// wider than the window scrolls sideways. The page is rewritten only when it changed, so the
// periodic rebuilds neither flicker nor lose the reader's scroll position or selection.
#pragma once

#include <QTextBrowser>

#include <string>

namespace kelvara {

class TShellOpen;

class TChartView : public QTextBrowser {
    Q_OBJECT
public:
    // Links in the page go to shellOpen, which must outlive the view.
    explicit TChartView(TShellOpen& shellOpen, QWidget* parent = nullptr);

    // Writes page unless it equals lastChartPage; the scroll positions stay where they were.
    // Answers whether the view was written.
    bool showChartPage(const std::string& page);
    // The page last written into the view; empty before the first.
    const std::string& lastChartPage() const { return lastChartPage_; }

    // Puts exactly lastChartPage on the clipboard as text/html (UTF-8), with the text the view
    // shows as text/plain for programs that take no HTML.
    void copyToClipboard();
    // copyToClipboard, then tells the user how to paste it into an e-mail.
    void CopytoClipExecute();

    static const char* const CopiedMessage;

private:
    TShellOpen& shellOpen_;
    std::string lastChartPage_;
};

}  // namespace kelvara
