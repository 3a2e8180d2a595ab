/*
 * Drives StopStartRun::execute over a grid with every RunHooks member replaced by a recorder or
 * stub. Clock's wait hook logs each wait in milliseconds, so statuses, kill results, waits and
 * opens all land in order in m_events; cleanup calls Clock::reset so no hook carries over. The
 * tests pin the order for one row (stop, kill, delay, start, 500 ms wait, open), the count of rows
 * handled, how the delay is clamped, the refusal of a run started inside another, and cancellation
 * between steps.
 */
#include "clock.h"
#include "run.h"
#include "scheduler_processes.h"
#include "terminate.h"

#include <QTest>

namespace {

void fill(ScheduleModel& grid, const QList<QStringList>& rows)
{
    std::vector<std::array<QString, 2>> entries;
    for (const QStringList& row : rows)
        entries.push_back({row.value(0), row.value(1)});
    // One blank row is always appended, the trailing empty row the grid keeps.
    entries.push_back({});
    grid.setEntryRows(std::move(entries));
}

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

    QStringList m_events; // status texts, waits, stops and opens, in order

    RunHooks recordingHooks(qint64 delay)
    {
        RunHooks hooks;
        hooks.status = [this](const QString& s) { m_events << s; };
        hooks.delaySeconds = [delay] { return delay; };
        hooks.terminate = [this](const QString& name) {
            // The logged number is TerminateProcessByName's return value: 1 for the single running
            // copy below and 0 for a name that matches nothing.
            m_events << QStringLiteral("kill %1 -> %2").arg(name).arg(TerminateProcessByName(name));
        };
        hooks.open = [this](const QString& target) {
            m_events << QStringLiteral("open ") + target;
            // The target is also really opened, so the script's marker file can be checked.
            platform::OpenStartCell(target);
        };
        return hooks;
    }

private slots:
    void init()
    {
        m_events.clear();
        Clock::setWaitHook([this](qint64 ms) { m_events << QStringLiteral("wait %1").arg(ms); });
    }
    void cleanup() { Clock::reset(); }

    void stopsWaitsAndStartsInOrder()
    {
        Copies copies;
        const QString name = copies.name(QStringLiteral("bskrun%1"));
        const int victim = copies.start(copies.install(name));
        const int bystander =
            copies.start(copies.install(copies.name(QStringLiteral("bskkeep%1"))));
        const QString script =
            makeStartScript(copies.folder() + QStringLiteral("/start, with space/go.sh"));
        const QString nothing = copies.name(QStringLiteral("bsknothing%1"));

        ScheduleModel grid;
        // The middle row has an empty Stop, so the whole row is skipped, its Start included; only
        // the other two count towards the result of 2.
        fill(grid, {{name, script}, {QString(), QStringLiteral("skipped")}, {nothing, script}});
        StopStartRun run;
        // A delay of 3 shows up as "wait 3000".
        QCOMPARE(run.execute(grid, recordingHooks(3)), 2);
        const QStringList expected{
            QStringLiteral("Stopping: ") + name,
            QStringLiteral("kill %1 -> 1").arg(name),
            QStringLiteral("wait 3000"),
            QStringLiteral("Starting: ") + script,
            QStringLiteral("wait 500"),
            QStringLiteral("open ") + script,
            // A Stop cell that matches nothing still costs the delay.
            QStringLiteral("Stopping: ") + nothing,
            QStringLiteral("kill %1 -> 0").arg(nothing),
            QStringLiteral("wait 3000"),
            QStringLiteral("Starting: ") + script,
            QStringLiteral("wait 500"),
            QStringLiteral("open ") + script,
        };
        QCOMPARE(m_events, expected);
        QVERIFY(copies.killed(victim));
        QVERIFY(copies.alive(bystander));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".marker")), 10000);
    }

    void nothingToHandle()
    {
        ScheduleModel grid;
        StopStartRun run;
        // An empty grid and a grid of rows without a Stop both return 0 and record nothing.
        QCOMPARE(run.execute(grid, recordingHooks(3)), 0);
        fill(grid, {{QString(), QStringLiteral("b")}, {QString(), QString()}});
        QCOMPARE(run.execute(grid, recordingHooks(3)), 0);
        QVERIFY(m_events.isEmpty());
    }

    void delayIsClamped_data()
    {
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<QString>("wait");
        // Zero and negative delays are raised to one second; 4294967 s times 1000 gives 4294967000
        // ms, the cap, and larger values are cut down to it.
        QTest::newRow("zero") << qint64(0) << "wait 1000";
        QTest::newRow("negative") << qint64(-7) << "wait 1000";
        QTest::newRow("largest") << qint64(4294967) << "wait 4294967000";
        QTest::newRow("beyond 32-bit milliseconds") << qint64(99999999) << "wait 4294967000";
    }
    void delayIsClamped()
    {
        QFETCH(qint64, delay);
        QFETCH(QString, wait);
        ScheduleModel grid;
        fill(grid, {{QStringLiteral("bsk-no-such-process-x"), QString()}});
        RunHooks hooks = recordingHooks(delay);
        // open is stubbed so that nothing is launched.
        hooks.open = [](const QString&) {};
        StopStartRun run;
        run.execute(grid, hooks);
        QVERIFY2(m_events.contains(wait), qPrintable(m_events.join(QLatin1Char('|'))));
    }

    // While the run waits, the event loop runs: a second click must not start a run
    // inside it, and edits to the grid are seen by the rows still to come.
    void noRunInsideARun()
    {
        ScheduleModel grid;
        fill(grid, {{QStringLiteral("bsk-first"), QStringLiteral("a")},
                    {QStringLiteral("bsk-second"), QStringLiteral("b")}});
        StopStartRun run;
        int nested = 0;
        bool edited = false;
        Clock::setWaitHook([&](qint64) {
            // The nested call returns -1 because a run is already active.
            nested = run.execute(grid, {});
            if (!edited) {
                // The user deletes the row being handled and adds one during the wait.
                grid.deleteGridRow(1);
                grid.appendPair(QStringLiteral("bsk-third"), QStringLiteral("c"));
                edited = true;
            }
        });
        QStringList opened;
        RunHooks hooks;
        hooks.terminate = [](const QString&) {};
        hooks.open = [&](const QString& t) { opened << t; };
        QCOMPARE(run.execute(grid, hooks), 2);
        QCOMPARE(nested, -1);
        QVERIFY(!run.running());
        // The handled row's own start file, then the rows below it as they are now.
        QCOMPARE(opened, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    void cancelEndsTheRunBetweenSteps()
    {
        ScheduleModel grid;
        fill(grid, {{QStringLiteral("bsk-one"), QStringLiteral("a")},
                    {QStringLiteral("bsk-two"), QStringLiteral("b")}});
        bool stop = false;
        qint64 waited = 0;
        Clock::setWaitHook([&](qint64 ms) {
            // waited ends at exactly 1000 of the 3000 ms, which shows the delay is waited in
            // pieces with cancelled() checked between them.
            waited += ms;
            if (waited >= 1000)
                stop = true; // a signal arrives one second into the three-second delay
        });
        QStringList opened;
        RunHooks hooks;
        hooks.delaySeconds = [] { return qint64(3); };
        hooks.terminate = [](const QString&) {};
        hooks.open = [&](const QString& t) { opened << t; };
        hooks.cancelled = [&] { return stop; };
        StopStartRun run;
        run.execute(grid, hooks);
        QVERIFY(run.wasCancelled());
        QCOMPARE(waited, qint64(1000));
        // Cancelled during the first delay, the run opens no Start cell at all.
        QVERIFY(opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRun)
#include "test_scheduler_run.moc"
