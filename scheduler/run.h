// The stop-and-start run: works through the grid from top to bottom and, for every row
// with a Stop cell, kills the matching processes, waits the delay, shows the Start cell,
// waits 500 ms and opens the Start cell. Waits go through Clock::wait, so the event loop
// keeps running (and tests can drive time); a second run cannot start inside the first.
#pragma once

#include "schedulemodel.h"

#include <QObject>
#include <QString>

#include <functional>

// Delay bounds of a run, in seconds: the wait's millisecond count must fit 32 bits.
inline constexpr qint64 kMinRunDelay = 1;
inline constexpr qint64 kMaxRunDelay = 4294967;
qint64 ClampRunDelay(qint64 seconds);

struct RunHooks
{
    // The status text ("Stopping: ...", "Starting: ...").
    std::function<void(const QString&)> status;
    // The delay in seconds, read for each row (clamped into the bounds above).
    std::function<qint64()> delaySeconds;
    // Kills the processes matching a Stop cell; default TerminateProcessByName.
    std::function<void(const QString&)> terminate;
    // Opens a Start cell; default platform::OpenStartCell. Failures are not examined.
    std::function<void(const QString&)> open;
    // Asked between the steps and during the waits; true ends the run there.
    std::function<bool()> cancelled;
};

class StopStartRun : public QObject
{
    Q_OBJECT

public:
    explicit StopStartRun(QObject* parent = nullptr) : QObject(parent) {}

    // Runs once over `grid`. Returns the number of rows handled (rows with a non-empty
    // Stop cell), or -1 when a run is already in progress and this one was refused.
    int execute(const ScheduleModel& grid, const RunHooks& hooks);
    bool running() const { return m_running; }
    // True when the last run ended early because `cancelled` said so.
    bool wasCancelled() const { return m_cancelled; }

private:
    bool m_running = false;
    bool m_cancelled = false;
};
