// When the chart page is rebuilt: 500 ms after the window opens, 100 ms after each change, and
// every 2 s otherwise (a rebuild is cheap; the view is only rewritten when the page differs).
// A rebuild that fails is logged once per distinct message and the timer goes on: the timer runs
// every 2 s for the life of the window, so a message box or a log entry each time would never end.
#pragma once

#include <QTimer>

#include <functional>
#include <set>
#include <string>

namespace kelvara {

class TChartRefresh {
public:
    static constexpr int StartInterval = 500;
    static constexpr int ChangeInterval = 100;
    static constexpr int PeriodicInterval = 2000;

    // refreshButtonClick builds the page and shows it; it may throw.
    explicit TChartRefresh(std::function<void()> refreshButtonClick);

    // Arms the timer at StartInterval (the window's creation).
    void start();
    // A change: the next rebuild in ChangeInterval, restarting the countdown.
    void refreshChart();
    // The timer's handler: rebuild, then PeriodicInterval, whether or not the rebuild failed.
    void refreshTimerTimer();
    // Logs a problem of a build that did finish (a row it could not read fully), once per text.
    void logOnce(const std::string& problem);

    const QTimer& refreshTimer() const { return refreshTimer_; }

private:
    std::function<void()> refreshButtonClick_;
    QTimer refreshTimer_;
    std::set<std::string> logged_;
};

}  // namespace kelvara
