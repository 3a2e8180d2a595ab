/*
 * Runs the schedule without a window. A one-second timer lowers the countdown; when it reaches
 * zero, the timer stops, the list and settings are reloaded, the entries run once, and the
 * countdown restarts. A stop request ends the loop, and finished() is emitted either at once or
 * after the current run.
 */
#include "headless.h"

#include "clock.h"
#include "countdown.h"
#include "fileio.h"
#include "listfile.h"
#include "platform.h"
#include "settingsfile.h"

#include <QFileInfo>
#include <QTimer>

namespace {
constexpr qint64 kMinPeriod = 10;
constexpr qint64 kMaxPeriod = 99999999;
constexpr qint64 kMinDelay = 1;
constexpr qint64 kMaxDelay = 99999999;
} // namespace

HeadlessScheduler::HeadlessScheduler(const QString& dataDir, Output out, Output err,
                                     QObject* parent)
    : QObject(parent), m_dataDir(dataDir), m_out(std::move(out)), m_err(std::move(err)),
      m_grid(this), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &HeadlessScheduler::tick);
}

void HeadlessScheduler::say(const QString& text)
{
    // Each message gets a local timestamp; with no output callback nothing is printed.
    if (m_out)
        m_out(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
              text);
}

bool HeadlessScheduler::load()
{
    bool ok = true;
    const QString listFile = m_dataDir + QStringLiteral("list.csv");
    ScheduleModel fresh;
    fresh.ListDelimiter = platform::LocaleListSeparator();
    // Without a list file, the freshly made model is copied as is. If the list fails to read,
    // m_grid stays unchanged and load returns false.
    if (QFileInfo(listFile).isFile()) {
        try {
            Ac(listFile, fresh);
        } catch (const FileError& e) {
            if (m_err)
                m_err(e.text());
            ok = false;
        }
    }
    if (ok) {
        std::vector<std::array<QString, ScheduleModel::kColumns>> rows;
        // Rows from index 1 on are copied, each as its first two cells.
        for (int r = 1; r < fresh.gridRowCount(); ++r)
            rows.push_back({fresh.cell(0, r), fresh.cell(1, r)});
        m_grid.setEntryRows(std::move(rows));
        m_grid.ListDelimiter = fresh.ListDelimiter;
        Genislik(m_grid);
    }

    // Defaults are set first, so settings that cannot be read still give 600 s and 3 s. Read
    // values are clamped, so a Period of 5 becomes 10.
    m_period = 600;
    m_delay = 3;
    try {
        const SettingsFile settings(m_dataDir + QStringLiteral("settings.ini"));
        const QString section = QStringLiteral("Settings");
        m_period = std::clamp<qint64>(settings.ReadInteger(section, QStringLiteral("Period"), 600),
                                      kMinPeriod, kMaxPeriod);
        m_delay = std::clamp<qint64>(settings.ReadInteger(section, QStringLiteral("Delay"), 3),
                                     kMinDelay, kMaxDelay);
    } catch (const FileError& e) {
        if (m_err)
            m_err(e.text() + QStringLiteral(" Using a period of 600 s and a delay of 3 s."));
    }
    return ok;
}

int HeadlessScheduler::runOnce()
{
    RunHooks hooks;
    hooks.status = [this](const QString& text) { say(text); };
    hooks.delaySeconds = [this] { return m_delay; };
    hooks.cancelled = [this] { return m_stopRequested; };
    const int handled = m_run.execute(m_grid, hooks);
    if (handled == 0)
        say(QStringLiteral("No file inserted!"));
    return handled;
}

void HeadlessScheduler::announceNextRun()
{
    say(QStringLiteral("Next run in %1 s, at %2")
            .arg(m_secondsLeft)
            .arg(Clock::now()
                     .addSecs(m_secondsLeft)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void HeadlessScheduler::start()
{
    m_secondsLeft = CountdownRestart(m_period);
    // CountdownRestart gives period + 1, and taking one off makes the first run come exactly one
    // period after start, e.g. 600 ticks for 600 s.
    --m_secondsLeft;
    announceNextRun();
    m_timer->start();
}

void HeadlessScheduler::stop()
{
    m_stopRequested = true;
    if (!m_run.running()) {
        m_timer->stop();
        emit finished();
    }
    // A run in progress sees the request at its next step and finished() follows it.
}

void HeadlessScheduler::tick()
{
    if (m_stopRequested || m_run.running())
        return;
    if (!CountdownTick(&m_secondsLeft))
        return;
    // The timer stays stopped during the run so that no ticks arrive while it executes.
    m_timer->stop();
    // Changes made in the window since the last run apply to this one.
    load();
    runOnce();
    // A stop() during the run left finished() to this point, and the timer is not restarted.
    if (m_stopRequested) {
        emit finished();
        return;
    }
    m_secondsLeft = CountdownRestart(m_period);
    announceNextRun();
    m_timer->start();
}
