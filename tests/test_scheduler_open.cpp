/*
 * Checks how a start cell is opened and how a start file is shown in a file manager. initTestCase
 * points platform's opener at a recording shell script and starts a private dbus-daemon whose
 * address it exports, so that QDBusConnection::sessionBus() connects there; init deletes the
 * recording and the "shown" file before every test. Executables must run themselves and leave a
 * marker, other targets must reach the recorder as exactly one argument, and showing a file goes
 * to a fake file manager over the bus, with the folder opened through the recorder when none is
 * present or it does not answer.
 */
#include "listedit.h"
#include "platform.h"
#include "scheduler_processes.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// A stand-in for xdg-open that records its arguments, one per line.
QString makeRecorder(const QString& path)
{
    QFile f(path);
    // An empty path is returned when the script cannot be written.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The script appends each argument on its own line to a file named after itself plus ".args",
    // so a target split into several arguments shows up as several lines.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$0.args\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestOpen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_recorder;
    QProcess m_bus;
    QProcess m_fileManager;

    bool startFileManager(const QStringList& extra = {})
    {
        m_fileManager.start(QStringLiteral(FAKE_FILEMANAGER),
                            QStringList{m_dir.filePath(QStringLiteral("shown"))} + extra);
        // The fake file manager prints "ready" once it is on the bus, and the function is true
        // only after that.
        return m_fileManager.waitForReadyRead(10000) && m_fileManager.readAll().startsWith("ready");
    }
    void stopFileManager()
    {
        // Does nothing when the file manager is not running, so tests can call it on every path.
        if (m_fileManager.state() != QProcess::NotRunning) {
            m_fileManager.kill();
            m_fileManager.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        m_recorder = makeRecorder(m_dir.filePath(QStringLiteral("opener")));
        // From here on every opener call in the tests reaches the recorder.
        platform::SetOpenerProgram(m_recorder);

        // A private session bus with no service folders: nothing is activated, and the
        // machine's own buses are never touched.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile conf(config);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                "<auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(m_dir.path())
                .toUtf8());
        conf.close();
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--print-address")});
        QVERIFY(m_bus.waitForReadyRead(10000));
        // --print-address makes the daemon print its address on the first line of its output.
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(address.startsWith("unix:"));
        // The variable is set before sessionBus() is first used, so the connection goes to this
        // private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void cleanupTestCase()
    {
        stopFileManager();
        m_bus.kill();
        m_bus.waitForFinished(5000);
        platform::SetOpenerProgram({});
    }
    void init()
    {
        // Clearing both record files makes each test's absence checks start from nothing.
        QFile::remove(m_recorder + QStringLiteral(".args"));
        QFile::remove(m_dir.filePath(QStringLiteral("shown")));
    }

    // An executable file is started itself, whatever its path holds.
    void executableIsStarted()
    {
        // The path holds a comma, quotes, $( ) and ';', yet the script must run unchanged and the
        // recorder must get nothing.
        const QString script = makeStartScript(
            m_dir.filePath(QStringLiteral("a folder, with \"odd\" $(chars)/go;x.sh")));
        QVERIFY(platform::OpenStartCell(script));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".marker")), 10000);
        QVERIFY(!QFile::exists(m_recorder + QStringLiteral(".args")));
    }

    void programNameFoundInPath()
    {
        const QString folder = m_dir.filePath(QStringLiteral("bin"));
        const QString script = makeStartScript(folder + QStringLiteral("/bsk-start-tool"));
        const QByteArray oldPath = qgetenv("PATH");
        // The folder is put at the front of PATH and the old value restored straight after the
        // call, so later tests see the original PATH.
        qputenv("PATH", QFile::encodeName(folder) + ':' + oldPath);
        const bool ok = platform::OpenStartCell(QStringLiteral("bsk-start-tool"));
        qputenv("PATH", oldPath);
        QVERIFY(ok);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".marker")), 10000);
    }

    // Documents, addresses and markers go to the desktop's opener as one argument.
    void otherTargetsGoToTheOpener_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("document") << m_dir.filePath(QStringLiteral("notes; rm -rf x.txt"));
        QTest::newRow("address") << "https://example.org/a b?c=$(d)";
        QTest::newRow("service marker") << "[SERVICE]";
    }
    void otherTargetsGoToTheOpener()
    {
        QFETCH(QString, target);
        // The document row needs a real file, so it is created before opening.
        if (target.startsWith(m_dir.path())) {
            QFile doc(target);
            QVERIFY(doc.open(QIODevice::WriteOnly));
        }
        QVERIFY(platform::OpenStartCell(target));
        // The record must be exactly the target and one newline, which proves a single argument.
        QTRY_COMPARE_WITH_TIMEOUT(readText(m_recorder + QStringLiteral(".args")),
                                  target + QLatin1Char('\n'), 10000);
    }

    void emptyCellOpensNothing()
    {
        QVERIFY(!platform::OpenStartCell(QString()));
        // The short wait gives any stray launch time to leave a record.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(m_recorder + QStringLiteral(".args")));
    }

    void fileManagerShowsTheFile()
    {
        QVERIFY(startFileManager());
        const QString file = m_dir.filePath(QStringLiteral("with space/report.txt"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile(file).open(QIODevice::WriteOnly);
        QVERIFY(ShowStartFile(file));
        QTRY_COMPARE_WITH_TIMEOUT(
            readText(m_dir.filePath(QStringLiteral("shown"))),
            QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1Char('\n'), 5000);
        // The file manager handled the request, so the opener was not used.
        QVERIFY(!QFile::exists(m_recorder + QStringLiteral(".args")));
        stopFileManager();
    }

    // No file manager on the bus: the containing folder is opened instead.
    void withoutFileManagerTheFolderOpens()
    {
        const QString file = m_dir.filePath(QStringLiteral("lonely.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        // With no file manager on the bus, the containing folder goes to the opener.
        QVERIFY(platform::ShowItemInFolder(file));
        QTRY_COMPARE_WITH_TIMEOUT(readText(m_recorder + QStringLiteral(".args")),
                                  m_dir.path() + QLatin1Char('\n'), 10000);
    }

    // A file manager that does not answer costs the time-out, then the folder opens.
    void hangingFileManagerTimesOut()
    {
        QVERIFY(startFileManager({QStringLiteral("--hang")}));
        const QString file = m_dir.filePath(QStringLiteral("slow.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        QElapsedTimer t;
        t.start();
        // The 700 ms passed here bounds the wait for the hanging file manager; the 5 s check shows
        // the call came back without blocking for long.
        QVERIFY(platform::ShowItemInFolder(file, 700));
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(readText(m_recorder + QStringLiteral(".args")),
                                  m_dir.path() + QLatin1Char('\n'), 10000);
        stopFileManager();
    }

    void notShownBeeps_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::newRow("service marker") << "[SERVICE]";
        QTest::newRow("folder") << "/tmp";
        QTest::newRow("address") << "https://example.org/";
        QTest::newRow("bare name") << "bsk-surely-not-here.txt";
        QTest::newRow("empty") << "";
    }
    void notShownBeeps()
    {
        QFETCH(QString, cell);
        // Markers, folders, addresses, bare names and empty cells are not shown: the call returns
        // false and the opener gets nothing.
        QVERIFY(!ShowStartFile(cell));
        QTest::qWait(100);
        QVERIFY(!QFile::exists(m_recorder + QStringLiteral(".args")));
    }
};

QTEST_GUILESS_MAIN(TestOpen)
#include "test_scheduler_open.moc"
