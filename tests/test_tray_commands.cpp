// The main window's commands: online help, restart as administrator, about, exit.
#include "about.h"
#include "appstate.h"
#include "dialogs.h"
#include "main.h"
#include "platform.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Test class for the main window's commands. http addresses are routed to openUrl, so help
// requests are recorded instead of opened. Elevation runs through shell scripts written into the
// temporary folder.
class TestTrayCommands : public QObject
{
    Q_OBJECT

public slots:
    // Receives each http URL opened through QDesktopServices while the handler from initTestCase
    // is set. It must stay a slot, because the handler is named by the string "openUrl".
    void openUrl(const QUrl& url) { m_opened.append(url); }

private:
    // Program folder for the forms, and home of the scripts and their output files.
    QTemporaryDir m_dir;
    // Cleared in init, so each test sees only the URLs it opened itself.
    QList<QUrl> m_opened;

    // Unlike the tray tests, the form is not shown here; tests that need focus or a modal window
    // call show themselves.
    std::unique_ptr<TAppForm> makeForm()
    {
        StartOptions options;
        options.exePath = QStringLiteral(BRISKLET_EXE);
        options.programFolder = m_dir.path();
        return std::make_unique<TAppForm>(options);
    }

    // A stand-in for pkexec that writes its arguments, one a line, then exits with `code`.
    QString recorder(const QString& out, int code)
    {
        // One script per exit code. A later call with the same code overwrites it.
        const QString path = m_dir.filePath(QStringLiteral("elevate-%1.sh").arg(code));
        QFile f(path);
        // On failure the path comes back empty.
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // Writes the arguments to "<out>.tmp" and then renames it, so `out` only appears once it
        // is complete. A waiting QTRY_VERIFY(QFile::exists(out)) then never reads half a list.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n"
                               "exit %2\n")
                    .arg(out)
                    .arg(code)
                    .toUtf8());
        f.close();
        // The execute bit lets the script be started directly as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Runs `action` inside the application's event loop and returns the loop's exit code:
    // 0 when the program ended itself, 99 when it was still running after `ms`.
    int runLoop(const std::function<void()>& action, int ms)
    {
        // Queued with a zero delay, so the action runs after exec has started and can end this
        // very loop.
        QTimer::singleShot(0, action);
        // Guard: if the action never ends the loop, exec returns 99 after `ms` milliseconds.
        QTimer::singleShot(ms, [] { QCoreApplication::exit(99); });
        return QApplication::exec();
    }

    static QStringList readLines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the item after the final newline, so a two-argument run gives
        // exactly two lines.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Help addresses are built on this host; helpAddress checks it as the URL's authority.
        SetMakerHost(QStringLiteral("127.0.0.1:8089"));
        // Only http is intercepted, which is the scheme helpAddress expects.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Clears the elevation program set by the tests.
        platform::SetElevationProgram({});
    }

    void init()
    {
        m_opened.clear();
        // Empties the dialog record, so Dialogs::shown() lists only this test's boxes.
        Dialogs::clearRecord();
    }

    // The path lowercases ASCII letters and turns each space into a hyphen without merging: "MiXeD
    // CASE" gives "mixed--case", and "Über Tool" keeps its Ü.
    void helpAddress_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("path");
        QTest::newRow("this build") << "Brisklet"
                                    << "/help/brisklet/";
        QTest::newRow("spaces") << "Two Words Tool"
                                << "/help/two-words-tool/";
        QTest::newRow("two spaces, capitals") << "MiXeD  CASE"
                                              << "/help/mixed--case/";
        QTest::newRow("only ASCII letters are lowered") << "Über Tool"
                                                        << "/help/Über-tool/";
    }
    void helpAddress()
    {
        QFETCH(QString, product);
        QFETCH(QString, path);
        auto form = makeForm();
        // Each row first checks the product name after the form is made, then overrides it before
        // asking for help.
        QCOMPARE(AppProduct, QStringLiteral("Brisklet"));
        AppProduct = product;
        // The URL handler is called during trigger, so m_opened is filled by the time it returns.
        form->Help2->trigger();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).scheme(), QStringLiteral("http"));
        QCOMPARE(m_opened.at(0).authority(), QStringLiteral("127.0.0.1:8089"));
        QCOMPARE(m_opened.at(0).path(), path);
        QVERIFY(!m_opened.at(0).hasQuery());
    }

    void helpOnF1()
    {
        auto form = makeForm();
        QCOMPARE(form->Help2->shortcut(), QKeySequence(Qt::Key_F1));
        form->show();
        // The F1 shortcut only reaches the form once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.at(0).path(), QStringLiteral("/help/brisklet/"));
    }

    void elevationCommand()
    {
        // The output file is never written, because the command is only built here, not run.
        const QString fake = recorder(m_dir.filePath(QStringLiteral("unused.txt")), 0);
        platform::SetElevationProgram(fake);
        qputenv("DISPLAY", ":7");
        qputenv("XAUTHORITY", "/tmp/brisklet-test-xauth");
        // With WAYLAND_DISPLAY unset, the command must not mention it at all.
        qunsetenv("WAYLAND_DISPLAY");
        const QStringList cmd = platform::ElevationCommand(QStringLiteral("/opt/b k/brisklet"));
        // The command starts with "timeout 0", where a duration of 0 disables the time limit, then
        // the elevation program, then env with the variable assignments.
        QCOMPARE(cmd.mid(0, 4), (QStringList{"timeout", "0", fake, "/usr/bin/env"}));
        QVERIFY(cmd.contains(QStringLiteral("DISPLAY=:7")));
        QVERIFY(cmd.contains(QStringLiteral("XAUTHORITY=/tmp/brisklet-test-xauth")));
        QVERIFY(!cmd.join(QLatin1Char(' ')).contains(QLatin1String("WAYLAND_DISPLAY")));
        // The program comes last, as one argument, with nothing after it.
        QCOMPARE(cmd.last(), QStringLiteral("/opt/b k/brisklet"));
        // Paths env would misread are refused rather than run as something else.
        QVERIFY(platform::ElevationCommand(QStringLiteral("/opt/a=b/brisklet")).isEmpty());
        // A relative name and an empty path are refused as well.
        QVERIFY(platform::ElevationCommand(QStringLiteral("brisklet")).isEmpty());
        QVERIFY(platform::ElevationCommand(QString()).isEmpty());
        QString why;
        // RestartElevated reports the refusal as false, and its message names the path.
        QVERIFY(!platform::RestartElevated(QStringLiteral("/opt/a=b/brisklet"), &why));
        QVERIFY(why.contains(QLatin1String("/opt/a=b/brisklet")));
    }

    // The handler is called directly: as root (as CI runs) the menu item is disabled.
    void runAsAdministratorDeclined()
    {
        // Declining must not start the script, so this file must never appear.
        const QString out = m_dir.filePath(QStringLiteral("declined.txt"));
        platform::SetElevationProgram(recorder(out, 0));
        auto form = makeForm();
        // Answers the confirmation box with No.
        Dialogs::pushAnswer(int(mrNo));
        // 99 means the loop was still running after 500 ms, so this instance did not end.
        QCOMPARE(runLoop([&] { form->RunasAdministrator1Click(); }, 500), 99);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).title, QStringLiteral("Confirmation"));
        QCOMPARE(Dialogs::shown().at(0).text,
                 QStringLiteral("Restart Application with Administrator Privileges?"));
        QVERIFY(!QFile::exists(out));
    }

    void runAsAdministrator_data()
    {
        QTest::addColumn<int>("elevatorExit");
        QTest::newRow("elevated copy starts") << 0;
        QTest::newRow("user declines the prompt") << 126;
    }
    void runAsAdministrator()
    {
        QFETCH(int, elevatorExit);
        // A separate output file per row.
        const QString out = m_dir.filePath(QStringLiteral("elevated-%1.txt").arg(elevatorExit));
        platform::SetElevationProgram(recorder(out, elevatorExit));
        // Checks that this display value reaches the elevated command.
        qputenv("DISPLAY", ":5");
        auto form = makeForm();
        Dialogs::pushAnswer(int(mrYes));
        // This instance ends, whatever becomes of the elevated one.
        QCOMPARE(runLoop([&] { form->RunasAdministrator1Click(); }, 5000), 0);
        // The script runs as its own process and may finish after the loop has ended.
        QTRY_VERIFY(QFile::exists(out));
        const QStringList args = readLines(out);
        QVERIFY(!args.isEmpty());
        // The script sees only what follows it, so the list starts at /usr/bin/env.
        QCOMPARE(args.first(), QStringLiteral("/usr/bin/env"));
        QVERIFY(args.contains(QStringLiteral("DISPLAY=:5")));
        // No arguments for the new instance: it never starts minimised.
        QCOMPARE(args.last(), QStringLiteral(BRISKLET_EXE));
    }

    void runAsAdministratorWithoutPkexec()
    {
        // Nothing to start the elevated copy with: this instance stays and says why.
        platform::SetElevationProgram(m_dir.filePath(QStringLiteral("no-such-pkexec")));
        // A missing elevation program leaves no command to run.
        QVERIFY(platform::ElevationCommand(QStringLiteral(BRISKLET_EXE)).isEmpty());
        auto form = makeForm();
        // Yes for the confirmation, then Ok for the error box that follows.
        Dialogs::pushAnswer(int(mrYes));
        Dialogs::pushAnswer(int(mrOk));
        QCOMPARE(runLoop([&] { form->RunasAdministrator1Click(); }, 500), 99);
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown().at(1).title, QStringLiteral("Run as Administrator"));
        QVERIFY(Dialogs::shown().at(1).text.contains(QLatin1String("pkexec")));
    }

    void exitEndsTheLoop()
    {
        auto form = makeForm();
        // Exit ends the application's loop with code 0 well before the 5-second guard.
        QCOMPARE(runLoop([&] { form->Exit1->trigger(); }, 5000), 0);
    }

    void aboutOpensModal()
    {
        auto form = makeForm();
        form->show();
        QString title;
        bool modal = false;
        QPointer<QWidget> seen;
        // Runs inside the About box's own event loop, because trigger blocks until the box closes.
        // It records the box's title and modality, then clicks BitBtn1 to close it.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = box;
            title = box->windowTitle();
            modal = box->isModal();
            box->BitBtn1->click();
        });
        form->About1->trigger(); // returns once the window is closed
        QCOMPARE(title, QStringLiteral("About Brisklet"));
        QVERIFY(modal);
        // QPointer becomes null once the box is deleted; QTRY lets a deferred deletion run.
        QTRY_VERIFY(seen.isNull()); // freed on close
    }
};

QTEST_MAIN(TestTrayCommands)
#include "test_tray_commands.moc"
