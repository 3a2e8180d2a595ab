// The countdown to the next run: a signed 64-bit count of seconds, lowered once a
// second and shown on the run button.
#pragma once

#include <QString>

// The count at process start: one more than the default period of 600 s.
inline constexpr qint64 kInitialSecondsLeft = 601;

// "Stop && Start (<n> s)"; the doubled "&" shows as one on a button.
QString CountdownCaption(qint64 secondsLeft);

// One tick: lowers the count and answers whether it has just reached exactly zero
// (the moment to run). A negative count goes on falling and never runs.
bool CountdownTick(qint64* secondsLeft);

// The count after a change of the period or after a run: period + 1, so the next tick
// shows the period itself.
inline qint64 CountdownRestart(qint64 periodSeconds)
{
    return periodSeconds + 1;
}
