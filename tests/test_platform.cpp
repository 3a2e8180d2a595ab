/*
 * Checks platform::SpawnDetached, CreateNamedLock, OsError and Clock::wait on Linux, reading /proc
 * to see what a started program really got. The probe script writes its arguments, one environment
 * variable, its open descriptors and its own stat line next to itself; the stat file is written
 * last, through a rename, so its appearance means the others are complete. The last test quits the
 * application, so it has to stay last in declaration order.
 */
#include "clock.h"
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Field n (1-based) of a /proc/PID/stat line; the command name may hold spaces.
QString statField(const QString& stat, int n)
{
    // Splits after the last ")", since the command name in parentheses may hold spaces; the text
    // after ") " starts at field 3, so field n is at index n - 3: field 4, the parent, is rest[1]
    // and field 6, the session, is rest[3].
    const QStringList rest =
        stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    return rest.value(n - 3);
}

void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void spawnDetached()
    {
        // Spaces and a comma in the folder name and a space in the script name break any run that
        // splits the path into words.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/brisklet spawn, test-XXXXXX"));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString script = dir.filePath(QStringLiteral("probe script.sh"));
        writeScript(script, "out=\"$(dirname \"$0\")/out\"\n"
                            "printf '%s\\n' \"$@\" > \"$out.args\"\n"
                            "printf '%s' \"$BRISKLET_PROBE\" > \"$out.env\"\n"
                            "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$out.fds\"\n"
                            "cat /proc/$$/stat > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        // A descriptor without close-on-exec must not reach the started program.
        const QString marker = dir.filePath(QStringLiteral("leak-marker"));
        QFile(marker).open(QIODevice::WriteOnly);
        // Opened with plain fopen, so the descriptor lacks close-on-exec; the probe's descriptor
        // list must still not name the marker.
        std::FILE* leak = std::fopen(QFile::encodeName(marker).constData(), "r");
        QVERIFY(leak);

        qint64 pid = 0;
        // Spaces, separators, a command substitution and a glob: the .args file must hold each one
        // verbatim, so no shell expanded them.
        const QStringList args = {QStringLiteral("two words"), QStringLiteral("a,b;c"),
                                  QStringLiteral("$(id)"), QStringLiteral("*")};
        QVERIFY(
            platform::SpawnDetached(script, args, {QStringLiteral("BRISKLET_PROBE=x y")}, &pid));
        std::fclose(leak);
        QVERIFY(pid > 0);
        // Polls for up to ten seconds for the renamed stat file.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);

        QCOMPARE(readAll(out + QStringLiteral(".args")),
                 args.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(readAll(out + QStringLiteral(".env")), QStringLiteral("x y"));
        QVERIFY(!readAll(out + QStringLiteral(".fds")).contains(QStringLiteral("leak-marker")));

        const QString stat = readAll(out);
        const QString self = readAll(QStringLiteral("/proc/self/stat"));
        // Field 1 of the probe's stat line is its own pid, which must match the pid reported back.
        QCOMPARE(stat.section(QLatin1Char(' '), 0, 0).toLongLong(), pid);
        // Its own session, and not our child: nobody has to wait for it.
        QVERIFY(statField(stat, 6) != statField(self, 6));
        QVERIFY(statField(stat, 4).toLongLong() != QCoreApplication::applicationPid());
    }

    void spawnFailures()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("not-executable"));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // A file without execute permission, a missing path, an unknown bare name and a folder:
        // each must give false.
        QVERIFY(!platform::SpawnDetached(plain, {}));
        QVERIFY(!platform::SpawnDetached(dir.filePath(QStringLiteral("missing")), {}));
        QVERIFY(!platform::SpawnDetached(QStringLiteral("brisklet-no-such-program-anywhere"), {}));
        QVERIFY(!platform::SpawnDetached(dir.path(), {}));
    }

    void namedLockNeverBlocks()
    {
        const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        platform::CreateNamedLock(QStringLiteral("TALMERA_Brisklet_test"));
        // The second call with the same name must also return; a blocking lock would hang the test
        // here.
        platform::CreateNamedLock(QStringLiteral("TALMERA_Brisklet_test"));
        QVERIFY(QFile::exists(dir + QStringLiteral("/TALMERA_Brisklet_test.lock")));
    }

    void errorText()
    {
        const platform::OsError e(2);
        QCOMPARE(e.code(), 2);
        // Code 2 is ENOENT, whose system text follows the code on its own line.
        QCOMPARE(e.text(), QStringLiteral("System Error.  Code: 2.\nNo such file or directory"));
    }

    // Keep last: it quits the application.
    void waitEndsWhenTheApplicationQuits()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // The exit is posted before the 60-second wait starts, so only the wait's own event
        // handling can end it early.
        QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
        Clock::wait(60000);
        QVERIFY(elapsed.elapsed() < 30000);
        // Further waits in a quitting program end at once too.
        Clock::wait(60000);
        QVERIFY(elapsed.elapsed() < 30000);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
