/*
 * Tests the online update check: the tag extractor, the hex scrambling of stored addresses, the
 * check log, and full runs of RunUpdateCheck against a local TestServer with generated TLS
 * certificates. Before each test, init empties the key store and points the check at a server
 * answering version 2.1 over TLS, with a fixed clock, machine id and date format. start() models
 * one program start: it resets process state while the key store on disk persists between calls.
 * Stored values are read and written through separate QSettings objects on the same INI path, so
 * assertions see what actually reached disk.
 */
#include "appstate.h"
#include "check.h"
#include "clock.h"
#include "dialogs.h"
#include "http.h"
#include "platform.h"
#include "requestfields.h"
#include "test_online_server.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Paths under the fixtures folder given at build time, in its "online" subfolder.
QString fixture(const char* name)
{
    return QStringLiteral(BRISKLET_FIXTURES "/online/") + QLatin1String(name);
}

// A reply as the server writes it: version, url, (free), result, (free), notice.
QByteArray reply(const QByteArray& version, const QByteArray& url = "http://dl.example/b.zip",
                 const QByteArray& result = "1", const QByteArray& notice = "")
{
    // With the defaults the reply is accepted (result 1, empty notice); callers change one field
    // or edit the bytes afterwards.
    return "<version>" + version + "</version>\r\n<url>" + url + "</url>\r\nfree line\r\n<result>" +
           result + "</result>\r\n\r\n<important>" + notice + "</important>\r\n";
}

// The fixed "now" for Clock; throttling tests step from it by minutes and days.
const QDateTime kMorning(QDate(2026, 3, 10), QTime(9, 0));

} // namespace

class TestOnlineCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made once in initTestCase inside m_dir and kept for the whole run.
    TestCertificates m_certs;
    // Created in initTestCase, because the server needs the certificates that exist only from then
    // on.
    std::unique_ptr<TestServer> m_server;

    void answer(const QByteArray& body)
    {
        // The body is captured by value, so every later request gets this text until the next
        // answer().
        m_server->setHandler([body](const TestRequest&) { return TestResponse::text(body); });
    }

    // Depends on AppTitle, so it is only meaningful after initTestCase has set the title.
    QString keyPath() const { return UpdateKeyPath(TextDigestHex(AppTitle)); }

    // The stored values as a separate reader sees them on disk.
    QVariant stored(const char* name) const
    {
        // A fresh QSettings reads the file anew instead of any key the check itself holds open.
        QSettings s(keyPath(), QSettings::IniFormat);
        return s.value(QStringLiteral("Settings/") + QLatin1String(name));
    }
    void store(const char* name, const QString& value)
    {
        // The QSettings is destroyed at the end of scope, which writes the value to disk before
        // the next start() reads it.
        QSettings s(keyPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Settings/") + QLatin1String(name), value);
    }

    // One program start: fresh process state, the key store kept.
    void start()
    {
        // Only process state is reset; the key store on disk is kept.
        ResetUpdateCheckForTest();
        RunUpdateCheck();
        // RunUpdateCheck runs synchronously here, so the flag must already be set when it returns.
        QVERIFY(CheckFinished.load());
    }

private slots:
    void initTestCase()
    {
        // Proxy variables are removed so requests go straight to the local server.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        QVERIFY(m_dir.isValid());
        m_certs = MakeTestCertificates(m_dir.path());
        QVERIFY2(m_certs.error.isEmpty(), qPrintable(m_certs.error));
        // Makes the generated CA trusted by the check's HTTPS client.
        AddTrustedCaFileForTest(m_certs.caFile);
        m_server = std::make_unique<TestServer>(&m_certs);
        AppCompany = QStringLiteral("TALMERA");
        AppProduct = QStringLiteral("Brisklet");
        AppTitle = QStringLiteral("TALMERA - Brisklet");
        ShortVersion = QStringLiteral("2.0");
        // Milliseconds; silentServerEndsTheRun lowers it for one run and restores it.
        SetCheckTimeoutForTest(3000);
        // This locale yields the "local=en-US" form field.
        SetStartLocaleForTest(QLocale(QStringLiteral("en_US")));
    }

    void init()
    {
        ResetUpdateCheckForTest();
        // Removes a folder or a file at the key folder path, so a store left by any earlier test
        // cannot leak in.
        QDir(UpdateKeyFolder()).removeRecursively();
        QFile::remove(UpdateKeyFolder());
        m_server->clear();
        m_server->setTls(true);
        // Default reply: version 2.1, which differs from ShortVersion 2.0, with result 1.
        answer(reply("2.1"));
        SetMakerHost(m_server->host());
        platform::SetMachineIdPathForTest(fixture("machine-id"));
        // This format decides the text of LastUpdateCheck, for example "2026-03-10".
        SetShortDateFormatForTest(QStringLiteral("yyyy-MM-dd"));
        Clock::setNow(kMorning);
        Dialogs::clearRecord();
    }

    void cleanupTestCase()
    {
        // Restores the real clock.
        Clock::reset();
        ResetUpdateCheckForTest();
    }

    // The rows show a match needs the whole line to be exactly <name>value</name> with a
    // lower-case tag: the name argument's case is ignored, surrounding spaces fail, and the value
    // keeps its inner spaces.
    void extractTag_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("element") << "<version>2.1</version>"
                                 << "version"
                                 << "2.1";
        QTest::newRow("name in capitals") << "<result>1</result>"
                                          << "RESULT"
                                          << "1";
        QTest::newRow("tag in capitals") << "<RESULT>1</RESULT>"
                                         << "result"
                                         << "";
        QTest::newRow("leading space") << " <result>1</result>"
                                       << "result"
                                       << "";
        QTest::newRow("trailing space") << "<result>1</result> "
                                        << "result"
                                        << "";
        QTest::newRow("inner spaces kept") << "<important> a </important>"
                                           << "important"
                                           << " a ";
        QTest::newRow("empty element") << "<url></url>"
                                       << "url"
                                       << "";
        QTest::newRow("other tag") << "<url>x</url>"
                                   << "version"
                                   << "";
        QTest::newRow("empty line") << ""
                                    << "url"
                                    << "";
        QTest::newRow("empty name") << "<>x</>"
                                    << ""
                                    << "";
        QTest::newRow("open tag only") << "<url>"
                                       << "url"
                                       << "";
    }
    void extractTag()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(ExtractTag(line, name), value);
    }

    // Covers the empty string, ASCII with query characters, and characters of two and three UTF-8
    // bytes.
    void scramble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("address") << "https://dl.example/brisklet-2.1.zip?a=1&b=2";
        QTest::newRow("non-ASCII") << QString::fromUtf8("http://dl.example/\u00fcber/\u20ac");
    }
    void scramble()
    {
        QFETCH(QString, text);
        const QString s = ScrambleText(text);
        // Two hex digits per UTF-8 byte: "ü" is 2 bytes, so it scrambles to 4 characters.
        QCOMPARE(s.size(), text.toUtf8().size() * 2);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(s).hasMatch());
        // The result must differ from plain upper-case hex of the bytes; empty text is skipped
        // because every string contains the empty string.
        if (!text.isEmpty())
            QVERIFY(!s.contains(QString::fromLatin1(text.toUtf8().toHex().toUpper())));
        QCOMPARE(UnscrambleText(s), text);
        // Unscrambling also accepts lower-case hex digits.
        QCOMPARE(UnscrambleText(s.toLower()), text);
        QCOMPARE(UnscrambleText(s + QLatin1Char('F')), text); // a last odd character is ignored
    }

    // A non-hex pair at the start, in the middle, or a pair with a space makes the whole result
    // empty, never a partial text.
    void unscrambleDamaged()
    {
        const QString s = ScrambleText(QStringLiteral("http://dl.example/x"));
        QCOMPARE(UnscrambleText(QStringLiteral("ZZ") + s), QString());
        QCOMPARE(UnscrambleText(s.left(4) + QStringLiteral("G1") + s.mid(6)), QString());
        QCOMPARE(UnscrambleText(QStringLiteral(" 1") + s), QString());
    }

    void checkLog()
    {
        ClearCheckLog();
        // Text that is only blanks and line breaks is dropped and does not set CheckFailed.
        AppendCheckLog(QStringLiteral("  \r\n "));
        QVERIFY(!CheckFailed);
        QCOMPARE(CheckLog, QString());
        AppendCheckLog(QStringLiteral("first "));
        AppendCheckLog(QStringLiteral("second"));
        QVERIFY(CheckFailed);
        // Entries are joined by two carriage returns and keep their own trailing spaces;
        // ClearCheckLog resets both the text and the flag.
        QCOMPARE(CheckLog, QStringLiteral("first \r\rsecond"));
        ClearCheckLog();
        QVERIFY(!CheckFailed);
        QCOMPARE(CheckLog, QString());
    }

    void acceptedReply()
    {
        answer(reply("2.1", "https://dl.example/b-2.1.zip"));
        start();
        QCOMPARE(CheckLog, QString());
        QVERIFY(UpdateAvailable);
        QCOMPARE(LatestVersion, QStringLiteral("2.1"));
        QCOMPARE(DownloadUrl, QStringLiteral("https://dl.example/b-2.1.zip"));
        // 1 is also the flag a start gets when no ShowUpdate is stored.
        QCOMPARE(ShowUpdateFlag, 1);

        const QList<TestRequest> got = m_server->requests();
        // One request over TLS: the HTTPS attempt succeeded, so no plain retry followed.
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0].tls);
        QCOMPARE(got[0].target, QByteArray("/php/check2.php"));
        // The form fields in order; os and guid come from the same functions the check uses, and
        // howmany=1 marks the first start.
        QCOMPARE(got[0].formLines(),
                 (QStringList{"cmd=check", "appname=TALMERA - Brisklet", "version=2.0",
                              "os=" + OsDescription(), "local=en-US", "guid=" + MachineId(),
                              "howmany=1"}));

        // The date in the short date format, today's check count, the start counter, the installed
        // and the served versions, and the scrambled address.
        QCOMPARE(stored("LastUpdateCheck").toString(), QStringLiteral("2026-03-10"));
        QCOMPARE(stored("LastUpdateCheckCount").toString(), QStringLiteral("1"));
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("1"));
        QCOMPARE(stored("InstalledVersion").toString(), QStringLiteral("2.0"));
        QCOMPARE(stored("CurrentVersion").toString(), QStringLiteral("2.1"));
        QCOMPARE(stored("CurrentURL").toString(), ScrambleText("https://dl.example/b-2.1.zip"));
        // The key store lives outside the data folder, named after the title's digest.
        QVERIFY(keyPath().contains(QStringLiteral("1D5959081B1D205B6360E5D0E9505EDF")));
    }

    // Every body here is rejected: an ERROR prefix even before a valid reply, too few lines,
    // result 2, a result tag not matching exactly, or an HTML page.
    void invalidReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ERROR alone") << QByteArray("ERROR");
        QTest::newRow("ERROR with text") << QByteArray("ERROR: busy\r\n") + reply("2.1");
        QTest::newRow("three lines")
            << QByteArray("<version>2.1</version>\n<url>http://x.example/</url>\nfree\n");
        QTest::newRow("result 2") << reply("2.1", "http://x.example/", "2");
        QTest::newRow("result in capitals")
            << reply("2.1").replace("<result>1</result>", "<RESULT>1</RESULT>");
        QTest::newRow("result after a space")
            << reply("2.1").replace("<result>1</result>", " <result>1</result>");
        QTest::newRow("HTML page") << QByteArray("<html><body>Not here</body></html>");
    }
    void invalidReplies()
    {
        QFETCH(QByteArray, body);
        answer(body);
        start();
        QVERIFY(CheckFailed);
        QCOMPARE(CheckLog, QStringLiteral("INVALIDSERVERRESPONSE"));
        QVERIFY(!UpdateAvailable);
        QCOMPARE(LatestVersion, QString());
        // No success value is stored, but HowMany still counts the start.
        QVERIFY(!stored("LastUpdateCheck").isValid());
        QVERIFY(!stored("CurrentVersion").isValid());
        QVERIFY(!stored("CurrentURL").isValid());
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("1"));
        // Nothing counted: the next start asks again.
        start();
        QCOMPARE(m_server->requests().size(), 2);
    }

    void emptyUrlReplacesTheStoredOne()
    {
        // An empty address in the reply overwrites the stored one with an empty but present value.
        store("CurrentURL", ScrambleText(QStringLiteral("http://old.example/")));
        answer(reply("2.1", ""));
        start();
        QCOMPARE(CheckLog, QString());
        QCOMPARE(DownloadUrl, QString());
        QVERIFY(stored("CurrentURL").isValid());
        QCOMPARE(stored("CurrentURL").toString(), QString());
        QVERIFY(UpdateAvailable);
    }

    void storedUrlIsRestored()
    {
        store("CurrentURL", ScrambleText(QStringLiteral("http://old.example/")));
        // ShowUpdate 0 makes no request, so DownloadUrl comes from the stored value; a stored
        // value that cannot be unscrambled yields empty.
        store("ShowUpdate", QStringLiteral("0"));
        start();
        QCOMPARE(DownloadUrl, QStringLiteral("http://old.example/"));
        store("CurrentURL", QStringLiteral("not hex"));
        start();
        QCOMPARE(DownloadUrl, QString());
    }

    void notices_data()
    {
        QTest::addColumn<QByteArray>("notice");
        QTest::addColumn<bool>("shown");
        // Notices of only spaces, or empty ones, show no box; others are shown as a message titled
        // IMPORTANT.
        QTest::newRow("spaces only") << QByteArray("    ") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("sentence") << QByteArray(" Please update <b>now</b>. ") << true;
    }
    void notices()
    {
        QFETCH(QByteArray, notice);
        QFETCH(bool, shown);
        Dialogs::pushAnswer(mrOk);
        // Result 0 still counts as a valid reply: UpdateAvailable becomes true.
        answer(reply("2.1", "http://x.example/", "0", notice));
        start();
        const QList<Dialogs::Shown> boxes = Dialogs::shown();
        QCOMPARE(boxes.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(boxes[0].what, QStringLiteral("message"));
            QCOMPARE(boxes[0].title, QStringLiteral("IMPORTANT"));
            QCOMPARE(boxes[0].text, QString::fromUtf8(notice)); // untrimmed, as text
        }
        QVERIFY(UpdateAvailable);
    }

    // A popup follows when the served version differs from 2.0 as text, so "2.00" counts as
    // different; a letter, an empty value or parts too long for 32 bits give none.
    void versionDecision_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("popup");
        QTest::newRow("same") << QByteArray("2.0") << false;
        QTest::newRow("newer") << QByteArray("2.1") << true;
        QTest::newRow("older") << QByteArray("1.9") << true;
        QTest::newRow("extra zero") << QByteArray("2.00") << true;
        QTest::newRow("letter") << QByteArray("2.1b") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("too long for 32 bits") << QByteArray("99999.99999") << false;
    }
    void versionDecision()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, popup);
        answer(reply(version));
        start();
        QCOMPARE(CheckLog, QString());
        QCOMPARE(UpdateAvailable, popup);
        // Every served version is stored verbatim, with an empty log even when no popup follows.
        QCOMPARE(stored("CurrentVersion").toString(), QString::fromUtf8(version));
    }

    void httpsRefusedHttpAnswers()
    {
        // The server refuses TLS, so the HTTPS attempt fails, is counted by refusedTls, and a
        // plain HTTP request follows and succeeds.
        m_server->setTls(false);
        start();
        QCOMPARE(m_server->refusedTls(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->requests().first().tls);
        QCOMPARE(CheckLog, QString());
        // A successful fallback leaves no log and no failure flag, and counts as one check.
        QVERIFY(!CheckFailed);
        QVERIFY(UpdateAvailable);
        QCOMPARE(stored("LastUpdateCheckCount").toString(), QStringLiteral("1"));
    }

    void earlierErrorsDiscardTheReply()
    {
        // A broken machine id is recorded, and the reply fetched over HTTPS is not used ...
        platform::SetMachineIdPathForTest(fixture("machine-id-bad"));
        // The request is still sent, with an empty guid field at index 5 of the form lines.
        start();
        QCOMPARE(CheckLog, QStringLiteral("Error: GUID generate problem!"));
        QVERIFY(!UpdateAvailable);
        QVERIFY(!stored("LastUpdateCheck").isValid());
        QCOMPARE(m_server->requests().first().formLines().at(5), QStringLiteral("guid="));
        // ... while a successful plain retry clears the whole record.
        m_server->setTls(false);
        start();
        QCOMPARE(CheckLog, QString());
        QVERIFY(UpdateAvailable);
    }

    void keyStoreCannotBeOpened()
    {
        // Creates the parent folder so a plain file can take the key folder's place.
        QDir().mkpath(QFileInfo(UpdateKeyFolder()).absolutePath());
        QFile blocker(UpdateKeyFolder()); // a file where the folder belongs
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        start();
        QVERIFY(CheckLog.startsWith(QStringLiteral("Error: Registry open problem!")));
        QVERIFY(!UpdateAvailable);
        // The run still finishes when the key store cannot be opened.
        QVERIFY(CheckFinished.load());
        QFile::remove(UpdateKeyFolder());
    }

    void bothSchemesFail()
    {
        // Nothing listens on this port, so both schemes fail to connect.
        SetMakerHost(QStringLiteral("127.0.0.1:%1").arg(ClosedPort()));
        start();
        QVERIFY2(CheckLog.startsWith(QStringLiteral("HTTPS Response:\r")), qPrintable(CheckLog));
        // The HTTPS section comes first, then the HTTP one, separated by two carriage returns.
        QVERIFY(CheckLog.contains(QStringLiteral("\r\rHTTP Response:\r")));
        QCOMPARE(CheckLog.count(QStringLiteral("Response:")), 2);
        QVERIFY(!UpdateAvailable);
        QVERIFY(!stored("LastUpdateCheck").isValid());
        // A failed check stores no date, but the start counter still advances.
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("1"));
    }

    void silentServerEndsTheRun()
    {
        // The server accepts a connection and never answers, so both schemes run into the timeout.
        m_server->setHandler([](const TestRequest&) {
            TestResponse r;
            r.action = TestResponse::Hang;
            return r;
        });
        // 300 ms keeps the two timeouts short; later tests get 3000 back.
        SetCheckTimeoutForTest(300);
        start();
        SetCheckTimeoutForTest(3000);
        QCOMPARE(CheckLog.count(QStringLiteral("Response:")), 2);
        QVERIFY(!UpdateAvailable);
    }

    void dailyThrottling()
    {
        // Six starts ten minutes apart on one day: at most five requests are sent, and only the
        // first four raise a popup; at n=5 the fifth request is sent with no popup, and at n=6
        // none is sent while HowMany reaches 6.
        for (int n = 1; n <= 6; ++n) {
            Clock::setNow(kMorning.addSecs(n * 600));
            start();
            QCOMPARE(m_server->requests().size(), qMin(n, 5));
            QCOMPARE(UpdateAvailable, n <= 4);
            QCOMPARE(stored("LastUpdateCheckCount").toString(), QString::number(qMin(n, 5)));
            QCOMPARE(stored("HowMany").toString(), QString::number(n));
        }
        // The next day starts again.
        Clock::setNow(kMorning.addDays(1));
        start();
        QCOMPARE(m_server->requests().size(), 6);
        QVERIFY(UpdateAvailable);
        QCOMPARE(stored("LastUpdateCheck").toString(), QStringLiteral("2026-03-11"));
        QCOMPARE(stored("LastUpdateCheckCount").toString(), QStringLiteral("1"));
    }

    void dateFormatChangeCountsAsNewDay()
    {
        // Count 5 with today's date blocks the first start; after the format changes, the stored
        // date no longer matches today's text, so the next start counts as a new day.
        store("LastUpdateCheck", QStringLiteral("2026-03-10"));
        store("LastUpdateCheckCount", QStringLiteral("5"));
        start();
        QCOMPARE(m_server->requests().size(), 0);
        SetShortDateFormatForTest(QStringLiteral("dd.MM.yy"));
        start();
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(UpdateAvailable);
        QCOMPARE(stored("LastUpdateCheck").toString(), QStringLiteral("10.03.26"));
        QCOMPARE(stored("LastUpdateCheckCount").toString(), QStringLiteral("1"));
    }

    void showUpdate_data()
    {
        QTest::addColumn<QString>("value"); // empty: absent
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("popup");
        // 0 makes no request, 2 requests without a popup, and an absent or non-numeric value acts
        // as 1.
        QTest::newRow("0: off") << "0" << 0 << 0 << false;
        QTest::newRow("2: asks, no popup") << "2" << 2 << 1 << false;
        QTest::newRow("absent: on") << "" << 1 << 1 << true;
        QTest::newRow("not a number: on") << "yes" << 1 << 1 << true;
    }
    void showUpdate()
    {
        QFETCH(QString, value);
        QFETCH(int, flag);
        QFETCH(int, requests);
        QFETCH(bool, popup);
        if (!value.isEmpty())
            store("ShowUpdate", value);
        start();
        QCOMPARE(ShowUpdateFlag, flag);
        QCOMPARE(m_server->requests().size(), requests);
        QCOMPARE(UpdateAvailable, popup);
        QCOMPARE(stored("HowMany").toString(), QStringLiteral("1"));
        QCOMPARE(stored("InstalledVersion").toString(), QStringLiteral("2.0"));
        // CurrentVersion is stored only when a request was made.
        QCOMPARE(stored("CurrentVersion").isValid(), requests == 1);
    }

    void startCounter_data()
    {
        // The same installed version increments HowMany (7 to 8); another version, a negative
        // value or a non-number resets it to 1.
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("howMany");
        QTest::addColumn<QString>("sent");
        QTest::newRow("same version") << "2.0"
                                      << "7"
                                      << "8";
        QTest::newRow("another version") << "1.9"
                                         << "7"
                                         << "1";
        QTest::newRow("negative") << "2.0"
                                  << "-5"
                                  << "1";
        QTest::newRow("not a number") << "2.0"
                                      << "many"
                                      << "1";
    }
    void startCounter()
    {
        QFETCH(QString, installed);
        QFETCH(QString, howMany);
        QFETCH(QString, sent);
        store("InstalledVersion", installed);
        store("HowMany", howMany);
        start();
        QCOMPARE(m_server->requests().first().formLines().last(),
                 QStringLiteral("howmany=") + sent);
        QCOMPARE(stored("HowMany").toString(), sent);
        // InstalledVersion is overwritten with the running ShortVersion.
        QCOMPARE(stored("InstalledVersion").toString(), QStringLiteral("2.0"));
    }

    void threadShowsNoticeOnGuiThread()
    {
        // The real thread: the notice is answered on this (the GUI) thread while the run
        // waits; the key store then belongs to the GUI thread.
        answer(reply("2.1", "http://x.example/", "1", "Read this"));
        Dialogs::pushAnswer(mrOk);
        // The check runs on its own thread; QTRY keeps processing events while it waits up to 20
        // s, so the queued answer can close the notice box here.
        StartUpdateCheck();
        QTRY_VERIFY_WITH_TIMEOUT(CheckFinished.load(std::memory_order_acquire), 20000);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Read this"));
        QVERIFY(UpdateAvailable);
        QVERIFY(UpdateSettingsKey);
        // The key belongs to this thread, so it can be written and synced here and read back
        // through a separate reader.
        QCOMPARE(UpdateSettingsKey->thread(), QThread::currentThread());
        UpdateSettingsKey->setValue(QStringLiteral("ShowUpdate"), QStringLiteral("0"));
        UpdateSettingsKey->sync();
        QCOMPARE(stored("ShowUpdate").toString(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestOnlineCheck)
#include "test_online_check.moc"
