// The main window's side of the online services: the check one second after start, the
// "Update Notifications" switch and "Send Feedback...".
#include "appstate.h"
#include "check.h"
#include "dialogs.h"
#include "feedback.h"
#include "http.h"
#include "main.h"
#include "newversion.h"
#include "platform.h"
#include "requestfields.h"
#include "test_online_server.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestOnlineMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Temporary folder handed to every form as its program folder, so no case reads or writes a
    // real install.
    QTemporaryDir m_programFolder;
    TestCertificates m_certs;
    // Built in initTestCase only after the certificates exist, since its TLS setup reads them;
    // init then resets its log, TLS switch and handler before each case.
    std::unique_ptr<TestServer> m_server;

    StartOptions options() const
    {
        StartOptions o;
        o.exePath = QStringLiteral(BRISKLET_EXE);
        o.programFolder = m_programFolder.path();
        return o;
    }

    // The settings file the form writes, located by the same UpdateKeyPath call on the digest of
    // AppTitle, and read here as INI.
    QString keyPath() const { return UpdateKeyPath(TextDigestHex(AppTitle)); }

    // Returns an invalid QVariant when the key was never written, which serverDown uses to show
    // that LastUpdateCheck was not stored.
    QVariant stored(const char* name) const
    {
        QSettings s(keyPath(), QSettings::IniFormat);
        return s.value(QStringLiteral("Settings/") + QLatin1String(name));
    }

    // The start-up check counts as over once TimerChecker has stopped and UpdateNotifications1 is
    // enabled again (checkAfterStart shows it disabled while pending); a 30 s limit makes a stuck
    // check fail the QVERIFY instead of hanging the run.
    static bool finished(TAppForm& form)
    {
        return QTest::qWaitFor(
            [&form] {
                return !form.TimerChecker->isActive() && form.UpdateNotifications1->isEnabled();
            },
            30000);
    }

private slots:
    void initTestCase()
    {
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        QVERIFY(m_dir.isValid());
        QVERIFY(m_programFolder.isValid());
        m_certs = MakeTestCertificates(m_dir.path());
        QVERIFY2(m_certs.error.isEmpty(), qPrintable(m_certs.error));
        // The test CA is trusted so the form's HTTPS request accepts the server certificate signed
        // by it.
        AddTrustedCaFileForTest(m_certs.caFile);
        m_server = std::make_unique<TestServer>(&m_certs);
        SetMakerHost(m_server->host());
        SetCheckTimeoutForTest(3000);
        platform::SetMachineIdPathForTest(QStringLiteral(BRISKLET_FIXTURES "/online/machine-id"));
    }

    void init()
    {
        ResetUpdateCheckForTest();
        // Removing the whole settings folder makes each case start as a first run, which is why
        // checkAfterStart can expect HowMany to be 1.
        QDir(UpdateKeyFolder()).removeRecursively();
        m_server->clear();
        m_server->setTls(true);
        // Every start-up check in these cases gets this default reply, whose version 9.1 is what
        // checkAfterStart later expects in the popup text and in CurrentVersion; only the feedback
        // target answers plain OK.
        m_server->setHandler([](const TestRequest& r) {
            if (r.target == "/php/feedback.php")
                return TestResponse::text("OK");
            return TestResponse::text("<version>9.1</version>\n<url>https://dl.example/b.zip</url>"
                                      "\n\n<result>1</result>\n");
        });
        // Cleared so Dialogs::shown() lists only the message boxes of the current case.
        Dialogs::clearRecord();
    }

    // NewVer is a global popup that outlives the form; deleting and nulling it keeps the next
    // case's QVERIFY(!NewVer) meaningful.
    void cleanup()
    {
        delete NewVer;
        NewVer = nullptr;
    }

    // One start gives exactly one request, a 1000 ms delay before it, the form fields in a fixed
    // order, HowMany counted as 1 and the reported version stored.
    void checkAfterStart()
    {
        TAppForm form(options());
        QVERIFY(form.TimerChecker->isActive());
        QCOMPARE(form.TimerChecker->interval(), 1000);
        QVERIFY(!form.UpdateNotifications1->isEnabled());
        QVERIFY(finished(form));

        const QList<TestRequest> got = m_server->requests();
        QCOMPARE(got.size(), 1);
        QStringList names;
        for (const auto& [name, value] : got[0].formPairs())
            names << name;
        QCOMPARE(names,
                 (QStringList{"cmd", "appname", "version", "os", "local", "guid", "howmany"}));
        QCOMPARE(got[0].formLines().mid(0, 3),
                 (QStringList{"cmd=check", "appname=TALMERA - Brisklet", "version=2.0"}));
        QVERIFY(form.UpdateNotifications1->isChecked());
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("1"));
        QCOMPARE(stored("CurrentVersion").toString(), QStringLiteral("9.1"));

        // The popup for the newer version, shown once.
        QVERIFY(NewVer);
        QTRY_VERIFY(NewVer->isVisible());
        QCOMPARE(NewVer->Label2->text(), QStringLiteral("Click to download Brisklet 9.1"));
        // The newer version is announced only through the popup, never through a message box.
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Each trigger flips the checked state and writes ShowUpdate as "0" or "1" at once.
    void updateNotificationsSwitch()
    {
        TAppForm form(options());
        QVERIFY(finished(form));
        form.UpdateNotifications1->trigger();
        QVERIFY(!form.UpdateNotifications1->isChecked());
        QCOMPARE(stored("ShowUpdate").toString(), QStringLiteral("0"));
        form.UpdateNotifications1->trigger();
        QVERIFY(form.UpdateNotifications1->isChecked());
        QCOMPARE(stored("ShowUpdate").toString(), QStringLiteral("1"));
        // The choice governs the next start, not this one.
        QCOMPARE(ShowUpdateFlag, 1);
    }

    // Rows pair a stored ShowUpdate value with the expected check state and number of server
    // requests.
    void storedChoice_data()
    {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("requests");
        QTest::newRow("0: off, nobody asked") << "0" << false << 0;
        QTest::newRow("2: asked, no popup, mark kept") << "2" << true << 1;
    }
    // In both rows HowMany still becomes 1, so starts are counted even when ShowUpdate is "0" and
    // no request goes out.
    void storedChoice()
    {
        QFETCH(QString, showUpdate);
        QFETCH(bool, checked);
        QFETCH(int, requests);
        {
            QSettings s(keyPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/ShowUpdate"), showUpdate);
        }
        TAppForm form(options());
        QVERIFY(finished(form));
        QCOMPARE(form.UpdateNotifications1->isChecked(), checked);
        QCOMPARE(m_server->requests().size(), requests);
        QVERIFY(!NewVer);
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("1"));
    }

    // With TLS off the server refuses the handshake and counts it in refusedTls; the switch stays
    // checked because the failure is not a user choice.
    void serverDown()
    {
        // TLS refused and the plain connection dropped: nothing shown, nothing stored.
        m_server->setTls(false);
        m_server->setHandler([](const TestRequest&) {
            TestResponse r;
            r.action = TestResponse::Drop;
            return r;
        });
        {
            TAppForm form(options());
            QVERIFY(finished(form));
            QVERIFY(form.UpdateNotifications1->isChecked());
            QVERIFY(!NewVer);
            QVERIFY(Dialogs::shown().isEmpty());
            QCOMPARE(m_server->refusedTls(), 1);
            QVERIFY(!stored("LastUpdateCheck").isValid());
        }
        // The next start tries again.
        ResetUpdateCheckForTest();
        TAppForm again(options());
        QVERIFY(finished(again));
        QCOMPARE(m_server->refusedTls(), 2);
        // HowMany 2 shows the failed first start was still counted.
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("2"));
    }

    // trigger opens the feedback window modally, so the window is driven from timers that run
    // inside its event loop.
    void sendFeedback()
    {
        TAppForm form(options());
        bool sawForm = false;
        // A zero-delay timer fires inside that modal loop; if the active modal widget is not a
        // TFeedbackForm, sawForm stays false and the case fails.
        QTimer::singleShot(0, this, [&sawForm] {
            auto* f = qobject_cast<TFeedbackForm*>(QApplication::activeModalWidget());
            if (!f)
                return;
            sawForm = true;
            f->Memo1->setPlainText(QStringLiteral("Works well."));
            // The queued mrOk answers the message box that follows a delivered post.
            Dialogs::pushAnswer(mrOk);
            f->BitBtn1Click(); // delivered: the box, then the window closes
        });
        // If the window did not appear as expected, make sure the test never hangs.
        QTimer::singleShot(20000, this, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        form.SendFeedback1->trigger();
        QVERIFY(sawForm);
        QList<TestRequest> posts;
        // Only feedback posts are kept, since the start-up check sends its own request to the same
        // server.
        for (const TestRequest& r : m_server->requests())
            if (r.target == "/php/feedback.php")
                posts << r;
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].formLines(), (QStringList{"cmd=feedback", "appname=TALMERA - Brisklet",
                                                    "version=2.0", "feedback=Works well."}));
        // Exactly one message box, titled Success, follows the post.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].title, QStringLiteral("Success"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(finished(form)); // let the start-up check end before the window goes
    }
};

QTEST_MAIN(TestOnlineMainWindow)
#include "test_online_mainwindow.moc"
