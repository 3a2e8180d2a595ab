#include "clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QTimer>

namespace Clock {

namespace {
// now() is also read by the update-check thread.
QMutex g_mutex;
bool g_frozen = false;
QDateTime g_now;
std::function<void(qint64)> g_waitHook;

void advanceIfFrozen(qint64 ms)
{
    const QMutexLocker lock(&g_mutex);
    if (g_frozen)
        g_now = g_now.addMSecs(ms);
}
} // namespace

QDateTime now()
{
    const QMutexLocker lock(&g_mutex);
    return g_frozen ? g_now : QDateTime::currentDateTime();
}

void wait(qint64 ms)
{
    if (ms <= 0)
        return;
    if (g_waitHook) {
        advanceIfFrozen(ms);
        g_waitHook(ms);
        return;
    }
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));
        return;
    }
    // A local loop keeps the window alive; the deadline guards against early wake-ups.
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(deadline.remainingTime()), Qt::PreciseTimer,
                           &loop, &QEventLoop::quit);
        // Once the application is quitting, a new loop returns at once: stop waiting then
        // rather than spin until the deadline.
        if (loop.exec() != 0)
            return;
    }
}

void setNow(const QDateTime& t)
{
    const QMutexLocker lock(&g_mutex);
    g_frozen = true;
    g_now = t;
}

void advance(qint64 ms)
{
    const QMutexLocker lock(&g_mutex);
    if (!g_frozen) {
        g_frozen = true;
        g_now = QDateTime::currentDateTime();
    }
    g_now = g_now.addMSecs(ms);
}

void reset()
{
    const QMutexLocker lock(&g_mutex);
    g_frozen = false;
    g_now = {};
    g_waitHook = nullptr;
}

void setWaitHook(std::function<void(qint64)> hook)
{
    g_waitHook = std::move(hook);
}

} // namespace Clock
