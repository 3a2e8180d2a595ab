#include "run.h"

#include "clock.h"
#include "platform.h"
#include "terminate.h"

#include <QCoreApplication>

namespace {

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Waits `ms`; with a cancel check the wait is cut into short slices so a request to
// stop is seen within a quarter second. False when cancelled.
bool waitFor(qint64 ms, const RunHooks& hooks)
{
    if (!hooks.cancelled) {
        Clock::wait(ms);
        return true;
    }
    constexpr qint64 kSlice = 250;
    while (ms > 0) {
        if (hooks.cancelled())
            return false;
        const qint64 step = std::min(ms, kSlice);
        Clock::wait(step);
        ms -= step;
    }
    return !hooks.cancelled();
}

} // namespace

qint64 ClampRunDelay(qint64 seconds)
{
    return std::clamp(seconds, kMinRunDelay, kMaxRunDelay);
}

int StopStartRun::execute(const ScheduleModel& grid, const RunHooks& hooks)
{
    if (m_running)
        return -1;
    m_running = true;
    m_cancelled = false;
    const auto cancelled = [&] {
        if (hooks.cancelled && hooks.cancelled())
            m_cancelled = true;
        return m_cancelled;
    };
    const auto status = [&](const QString& text) {
        if (hooks.status)
            hooks.status(text);
        processEvents();
    };

    int handled = 0;
    // The grid may change while the run waits: its row count is read for every row.
    for (int r = 1; r < grid.gridRowCount() && !cancelled(); ++r) {
        // The pair is taken together, so a row deleted during the wait never gets
        // another row's start file.
        const QString stop = grid.cell(ScheduleModel::kStop, r);
        const QString start = grid.cell(ScheduleModel::kStart, r);
        if (stop.isEmpty())
            continue;
        ++handled;
        status(QStringLiteral("Stopping: ") + stop);
        if (hooks.terminate)
            hooks.terminate(stop);
        else
            TerminateProcessByName(stop);
        processEvents();
        const qint64 delay = ClampRunDelay(hooks.delaySeconds ? hooks.delaySeconds() : 3);
        if (!waitFor(delay * 1000, hooks) || cancelled())
            break;
        status(QStringLiteral("Starting: ") + start);
        if (!waitFor(500, hooks) || cancelled())
            break;
        if (hooks.open)
            hooks.open(start);
        else
            platform::OpenStartCell(start);
    }
    if (hooks.cancelled && hooks.cancelled())
        m_cancelled = true;
    m_running = false;
    return handled;
}
