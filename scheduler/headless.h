// The schedule without a window: the same list.csv, settings.ini, countdown and run as
// the main window, reporting each step as a timestamped line instead of a status bar.
// It only reads the data folder; the window remains the place to edit the list.
#pragma once

#include "run.h"
#include "schedulemodel.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

class HeadlessScheduler : public QObject
{
    Q_OBJECT

public:
    using Output = std::function<void(const QString& line)>;

    // `dataDir` ends with "/". `out` receives status lines, `err` problems; both get the
    // text without a timestamp or line end.
    HeadlessScheduler(const QString& dataDir, Output out, Output err, QObject* parent = nullptr);

    // (Re)reads list.csv and settings.ini. A missing file means an empty list or the
    // default period (600 s) and delay (3 s); an unreadable settings file means the
    // defaults. False, with a message, when list.csv exists but cannot be read.
    bool load();

    // One run now; returns the number of rows handled.
    int runOnce();
    // Counts down every second and runs at zero, reloading both files before each run,
    // until stop(); then emits finished().
    void start();
    // Ends the schedule after the current step (a wait in progress is cut short).
    void stop();
    bool stopRequested() const { return m_stopRequested; }

    // One second of the countdown (what the timer calls).
    void tick();

    qint64 period() const { return m_period; }
    qint64 delay() const { return m_delay; }
    qint64 secondsLeft() const { return m_secondsLeft; }
    const ScheduleModel& grid() const { return m_grid; }

signals:
    void finished();

private:
    void say(const QString& text);
    void announceNextRun();

    QString m_dataDir;
    Output m_out;
    Output m_err;
    ScheduleModel m_grid;
    StopStartRun m_run;
    QTimer* m_timer = nullptr;
    qint64 m_period = 600;
    qint64 m_delay = 3;
    qint64 m_secondsLeft = 601;
    bool m_stopRequested = false;
};
