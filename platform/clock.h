// The program's one source of time. The countdown, the run's waits and the update
// check's daily throttling all read it, so tests can drive time instead of sleeping.
#pragma once

#include <QDateTime>

#include <functional>

namespace Clock {

// Local date and time: the system's, or the one a test has set.
QDateTime now();

// Waits `ms` milliseconds while the event loop keeps running (repaints, menus and
// timers go on). Negative values wait nothing.
void wait(qint64 ms);

// --- test hooks ---
// Freezes now() at `t`; advance() then moves it.
void setNow(const QDateTime& t);
void advance(qint64 ms);
// Back to the system clock and real waits.
void reset();
// Replaces wait(): the hook receives each requested wait instead of the program waiting.
// A frozen clock is advanced by the waited time.
void setWaitHook(std::function<void(qint64 ms)> hook);

} // namespace Clock
