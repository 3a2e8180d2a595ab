// brisklet --headless, run as a program from a portable copy in a temporary folder.
#include "scheduler_processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test gets a fresh temporary folder holding its own copy of the program; files added with
// write() land beside that copy, which is where the tests expect the program to find list.csv and
// settings.ini.
struct Install
{
    QTemporaryDir dir;
    QString exe;

    Install()
    {
        exe = dir.filePath(QStringLiteral("brisklet"));
        QFile::copy(QStringLiteral(BRISKLET_EXE), exe);
        // The copy is given owner read, write and execute bits so that QProcess can start it.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    void start(QProcess& p, const QStringList& args) const
    {
        // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed from the child's environment,
        // so the headless mode is checked with no display to connect to.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(exe, args);
    }
};

} // namespace

class TestHeadless : public QObject
{
    Q_OBJECT

private slots:
    void help()
    {
        Install install;
        QProcess p;
        install.start(p, {QStringLiteral("--help")});
        // The 60 s limit leaves room for a slow start on a loaded machine.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY(out.contains("--headless"));
        QVERIFY(out.contains("--once"));
    }

    void onceStopsAndStarts()
    {
        Install install;
        Copies copies;
        const QString name = copies.name(QStringLiteral("bskheadless%1"));
        // The victim's name is the list's Stop cell; the bystander has a different name and must
        // survive the run.
        const int victim = copies.start(copies.install(name));
        const int bystander =
            copies.start(copies.install(copies.name(QStringLiteral("bskstay%1"))));
        // The script path holds a comma and a space, so the Start cell has to pass through the
        // semicolon-delimited list unchanged.
        const QString script = makeStartScript(copies.folder() + QStringLiteral("/go, now.sh"));
        install.write("list.csv",
                      (name + QLatin1Char(';') + script + QStringLiteral(";\r\n")).toUtf8());
        // Delay=1 keeps the wait between the stop and the start down to one second.
        install.write("settings.ini", "[Settings]\r\nDelay=1\r\n");

        QProcess p;
        install.start(p, {QStringLiteral("--headless"), QStringLiteral("--once")});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("  Stopping: ") + name), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("  Starting: ") + script), qPrintable(out));
        QVERIFY(copies.killed(victim));
        QVERIFY(copies.alive(bystander));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".marker")), 10000);
        // It only reads the data folder.
        QCOMPARE(QDir(install.dir.path()).entryList(QDir::Files).size(), 3);
    }

    void onceWithEmptyList()
    {
        Install install;
        QProcess p;
        install.start(p, {QStringLiteral("--headless"), QStringLiteral("--once")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // No list.csv was written, so the run finds no entries and still exits with code 0.
        QVERIFY(p.readAllStandardOutput().contains("No file inserted!"));
    }

    void signalEndsTheSchedule()
    {
        Install install;
        QProcess p;
        install.start(p, {QStringLiteral("--headless")});
        QByteArray out;
        // Without --once the program keeps to a schedule, and with no settings file it announces
        // 600 s. Output is appended across polls because a single read may catch only part of the
        // line.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("Next run in 600 s"),
                                 60000);
        // NormalExit with code 0 shows the program caught SIGTERM and left by itself rather than
        // being ended by the signal.
        p.terminate(); // SIGTERM
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // A signal during the delay cuts the wait short; the pending start never happens.
    void signalDuringARun()
    {
        Install install;
        const QString script = makeStartScript(install.dir.filePath(QStringLiteral("later.sh")));
        // The Stop name matches no process, so the run goes straight from stopping into the 600 s
        // delay.
        install.write("list.csv", "bsk-nothing-by-this-name;" + script.toUtf8() + ";\r\n");
        install.write("settings.ini", "[Settings]\r\nDelay=600\r\n");
        QProcess p;
        install.start(p, {QStringLiteral("--headless"), QStringLiteral("--once")});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("Stopping: "), 60000);
        QElapsedTimer t;
        t.start();
        p.terminate(); // SIGTERM
        QVERIFY(p.waitForFinished(10000));
        // Under 5 s against a 600 s delay shows the signal cut the wait short.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        out += p.readAllStandardOutput();
        QVERIFY2(!out.contains("Starting: "), out.constData());
        QVERIFY(!QFile::exists(script + QStringLiteral(".marker")));
    }

    void badOptions()
    {
        Install install;
        QProcess p;
        // --once without --headless is rejected with exit code 2.
        install.start(p, {QStringLiteral("--once")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "test_scheduler_headless.moc"
