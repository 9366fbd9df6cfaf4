/*
 * Schedules chart rebuilds on one timer that every path re-arms with its own interval, so a single
 * countdown is pending at most. Failed rebuilds and reported row problems share one set of logged
 * texts, which is never emptied.
 */
#include "chart/ChartRefresh.h"

#include "Common/Logging.h"

#include <exception>

namespace kelvara {

TChartRefresh::TChartRefresh(std::function<void()> refreshButtonClick)
    : refreshButtonClick_(std::move(refreshButtonClick))
{
    QObject::connect(&refreshTimer_, &QTimer::timeout, [this] { refreshTimerTimer(); });
}

void TChartRefresh::start()
{
    refreshTimer_.start(StartInterval);
}

void TChartRefresh::refreshChart()
{
    refreshTimer_.start(ChangeInterval);
}

void TChartRefresh::refreshTimerTimer()
{
    // Stopped first so that a rebuild which runs an event loop is not re-entered by the repeating
    // timeout.
    refreshTimer_.stop();
    try {
        refreshButtonClick_();
    } catch (const std::exception& e) {
        if (logged_.insert(e.what()).second) {
            LogError(lvError, "Cannot build the chart", e);
        }
    }
    refreshTimer_.start(PeriodicInterval);
}

void TChartRefresh::logOnce(const std::string& problem)
{
    if (logged_.insert(problem).second) {
        Log(problem, lvWarning);
    }
}

}  // namespace kelvara
