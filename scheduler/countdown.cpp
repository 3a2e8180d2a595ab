/*
 * Formats the run-button caption and lowers the countdown one second per tick.
 */
#include "countdown.h"

QString CountdownCaption(qint64 secondsLeft)
{
    return QStringLiteral("Stop && Start (%1 s)").arg(secondsLeft);
}

bool CountdownTick(qint64* secondsLeft)
{
    --*secondsLeft;
    return *secondsLeft == 0;
}
