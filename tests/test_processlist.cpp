/*
 * Checks TProcesses, a snapshot of running processes, and TProcess, one entry of it, against
 * helper programs started for each test. ReadSystem replaces the whole list; Add appends one
 * process by ID or returns the index of a known one; IndexOf, GetItem and Lines look entries up by
 * position, with Lines holding "pid=name" at each entry's index. ESystemError carries an errno
 * code and its text, and a process entry that cannot be opened is expected to raise it and drop
 * only the entry being built.
 */
#include "ProcessList.h"
#include "discovery_fixture.h"

#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QTest>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Our account name as the system's own tool reports it.
QString ourUserName()
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    // Waits up to five seconds; the output loses its trailing newline and is empty if the tool
    // failed, which the caller checks.
    id.waitForFinished(5000);
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
}

} // namespace

class TestProcessList : public QObject
{
    Q_OBJECT

private slots:
    void helperAppearsWithPathOwnerAndName()
    {
        Helpers helpers;
        const qint64 first = helpers.start();
        // Two instances share path and name and differ only by ID.
        const qint64 second = helpers.start();

        TProcesses processes;
        processes.ReadSystem();
        QVERIFY(processes.Count() > 2);
        const QString user = ourUserName();
        QVERIFY(!user.isEmpty());
        // For each helper: path and full name are the executable path, the name its file name, the
        // owner our account and the domain the host name.
        for (const qint64 pid : {first, second}) {
            const int index = processes.IndexOf(uint32_t(pid));
            QVERIFY2(index >= 0, qPrintable(QString::number(pid)));
            const TProcess* p = processes.GetItem(index);
            QCOMPARE(p->ID(), uint32_t(pid));
            QCOMPARE(p->Path(), helpers.path());
            QCOMPARE(p->Name(), helpers.name());
            QCOMPARE(p->Fullname(), helpers.path());
            QCOMPARE(p->User(), user);
            QCOMPARE(p->Domain(), QSysInfo::machineHostName());
            QCOMPARE(processes.Lines().at(index),
                     QStringLiteral("%1=%2").arg(pid).arg(helpers.name()));
        }
        // Our own process is there too; IDs are unique and every entry has a name.
        QVERIFY(processes.IndexOf(uint32_t(QCoreApplication::applicationPid())) >= 0);
        QSet<uint32_t> ids;
        for (int i = 0; i < processes.Count(); ++i) {
            QVERIFY(!processes.GetItem(i)->Name().isEmpty());
            ids.insert(processes.GetItem(i)->ID());
        }
        // A set no smaller than the list shows that no ID appears twice.
        QCOMPARE(ids.size(), processes.Count());
        // Indexes outside 0 to Count - 1 give nullptr instead of failing.
        QCOMPARE(processes.GetItem(processes.Count()), nullptr);
        QCOMPARE(processes.GetItem(-1), nullptr);
    }

    void addAndIndexOf()
    {
        Helpers helpers;
        const qint64 known = helpers.start();
        TProcesses processes;
        processes.ReadSystem();
        const int count = processes.Count();
        QCOMPARE(processes.IndexOf(processes.GetItem(0)->ID()), 0);

        // A known ID: its index, nothing changes, the first name stays.
        const int index = processes.IndexOf(uint32_t(known));
        // Adding a known ID returns its index, leaves the count alone and keeps the first name
        // rather than "other".
        QCOMPARE(processes.Add(uint32_t(known), QStringLiteral("other")), index);
        QCOMPARE(processes.Count(), count);
        QCOMPARE(processes.GetItem(index)->Name(), helpers.name());

        // A process started after the snapshot: appended, with path and owner read.
        const qint64 later = helpers.start();
        QCOMPARE(processes.IndexOf(uint32_t(later)), -1);
        // A new process goes to the end, so its index is the old count.
        QCOMPARE(processes.Add(uint32_t(later), helpers.name()), count);
        QCOMPARE(processes.Count(), count + 1);
        QCOMPARE(processes.GetItem(count)->Path(), helpers.path());
        QCOMPARE(processes.GetItem(count)->User(), ourUserName());
        QCOMPARE(processes.Lines().constLast(),
                 QStringLiteral("%1=%2").arg(later).arg(helpers.name()));

        processes.Clear();
        QCOMPARE(processes.Count(), 0);
        QCOMPARE(processes.IndexOf(uint32_t(known)), -1);
    }

    void readSystemTwiceKeepsOnlyTheSecondSnapshot()
    {
        Helpers helpers;
        const qint64 stays = helpers.start();
        const qint64 goes = helpers.start();
        TProcesses processes;
        processes.ReadSystem();
        QVERIFY(processes.IndexOf(uint32_t(goes)) >= 0);

        helpers.stop(1);
        // The second snapshot must lack the stopped process, keep the other and hold one distinct
        // line per entry.
        processes.ReadSystem();
        QCOMPARE(processes.IndexOf(uint32_t(goes)), -1);
        QVERIFY(processes.IndexOf(uint32_t(stays)) >= 0);
        QCOMPARE(processes.Lines().size(), processes.Count());
        const QStringList lines = processes.Lines();
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), processes.Count());
    }

    void goneProcessKeepsItsNameOnly()
    {
        Helpers helpers;
        const qint64 pid = helpers.start();
        helpers.stop(0);
        // For an ended process, path, owner and domain stay empty and the full name falls back to
        // the given name.
        TProcess p(uint32_t(pid), QStringLiteral("ghost.bin"));
        QVERIFY(p.Path().isEmpty());
        QVERIFY(p.User().isEmpty());
        QVERIFY(p.Domain().isEmpty());
        QCOMPARE(p.Fullname(), QStringLiteral("ghost.bin"));
    }

    void deletedExecutableKeepsItsPath()
    {
        Helpers helpers;
        const qint64 pid = helpers.start();
        QVERIFY(QFile::remove(helpers.path()));
        TProcess p(uint32_t(pid), helpers.name());
        // The process still reports the removed file's path.
        QCOMPARE(p.Path(), helpers.path());
        QCOMPARE(p.Fullname(), helpers.path());
    }

    void unreadablePathFallsBackToName()
    {
        // Root can read every process's executable, so the hidden-path case only holds for other
        // accounts.
        if (geteuid() == 0)
            QSKIP("every process's executable is readable for root");
        // pid 1 belongs to another user: its path is hidden, its name is not.
        TProcess init(1, QStringLiteral("init"));
        QVERIFY(init.Path().isEmpty());
        QCOMPARE(init.Fullname(), QStringLiteral("init"));
        QVERIFY(!init.User().isEmpty());
    }

    void entryThatCannotBeOpenedRaises()
    {
        Helpers helpers;
        const qint64 pid = helpers.start();
        TProcesses processes;
        processes.ReadSystem();
        processes.Clear();
        // After Clear, the one entry added gets index 0.
        QVERIFY(processes.Add(uint32_t(QCoreApplication::applicationPid()),
                              QStringLiteral("self")) == 0);

        // Sanitizer builds check an exception's type through a pipe the first time; do
        // that while descriptors are still free.
        try {
            throw ESystemError(QString(), EMFILE);
        } catch (const ESystemError& e) {
            QCOMPARE(e.code(), int(EMFILE));
        }
        // Use up every file descriptor: /proc/PID can no longer be opened.
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        // dup returns the lowest free descriptor number; if 0 to 9 are in use it returns 10, and a
        // soft limit of 10 then leaves no number for a new descriptor, so opening /proc/PID fails
        // with EMFILE.
        const int lowestFree = dup(0);
        QVERIFY(lowestFree >= 0);
        close(lowestFree);
        struct rlimit tight = saved;
        tight.rlim_cur = rlim_t(lowestFree);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
        int code = 0;
        QString message;
        try {
            processes.Add(uint32_t(pid), helpers.name());
        } catch (const ESystemError& e) {
            code = e.code();
            message = e.message();
        }
        // The limit is restored before the QCOMPAREs, so a failing check cannot leave the process
        // unable to open files.
        setrlimit(RLIMIT_NOFILE, &saved);
        QCOMPARE(code, int(EMFILE));
        QCOMPARE(message, QStringLiteral("Too many open files"));
        // The entry being built is dropped; the ones before it stay.
        QCOMPARE(processes.Count(), 1);
        QCOMPARE(processes.IndexOf(uint32_t(pid)), -1);
    }

    void systemErrorMessage_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("system text alone")
            << QString() << int(ENOENT) << QStringLiteral("No such file or directory");
        // With a message, the text is that message, CR LF, "System giving message: " and the
        // system text; without one, the system text alone.
        QTest::newRow("with a message")
            << QStringLiteral("Snapshot failed") << int(EACCES)
            << QStringLiteral("Snapshot failed\r\nSystem giving message: Permission denied");
    }
    void systemErrorMessage()
    {
        QFETCH(QString, msg);
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(ESystemError(msg, code).message(), expected);
        // The one-argument form takes the thread's last error.
        errno = code;
        const ESystemError e(msg);
        QCOMPARE(e.code(), code);
        QCOMPARE(QString::fromUtf8(e.what()), expected);
    }
};

QTEST_GUILESS_MAIN(TestProcessList)
#include "test_processlist.moc"
