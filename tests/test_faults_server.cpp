// The update check against a hostile maker's server on 127.0.0.1: it drips, never ends,
// redirects in a circle, shows a certificate nobody vouches for, sends rich text or a huge
// reply. The check ends within its time-outs, keeps memory bounded, stores no more than a
// failed check stores, and shows only plain text.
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
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Each mode picks one branch of answer(); Reply is the only one that sends a normal reply with
// `body`.
enum class Mode { Drip, Endless, RedirectLoop, RedirectToPlain, Huge, Reply };

// This is the check's time-out. The hostile test's bound follows from it: 4 * 600 + 4000 = 6400
// ms.
constexpr int kTimeoutMs = 600;

// The notice goes inside the important tag, so richTextNotice can put markup where the check shows
// it.
QByteArray goodReply(const QByteArray& notice = "")
{
    return "<version>9.9</version>\r\n<url>https://dl.example/b.zip</url>\r\nfree\r\n"
           "<result>1</result>\r\n\r\n<important>" +
           notice + "</important>\r\n";
}

// Peak resident memory of this process in KiB since the last reset.
qint64 peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the peak resident size that VmHWM reports.
    // Success means the one byte was written.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A raw server on the GUI thread (the check runs on its own thread): both schemes on one
// port, each request answered the hostile way `mode` says. Without TLS a handshake is
// dropped; with `plainDropped` a plain request is.
class HostileServer : public QTcpServer
{
public:
    // The mode, body, TLS settings and plainDropped are set per test in init() and hostile()
    // before the check runs.
    Mode mode = Mode::Reply;
    QByteArray body;
    bool tls = false;
    bool plainDropped = false;
    QSslConfiguration ssl;
    // Counts only requests read in full, not connections.
    int requests = 0;

    // Used both as the check's maker host and in redirect targets, so redirects come back to this
    // server.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Every connection is an SSL socket that starts out plain, which lets one port serve HTTP
        // and HTTPS.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(ssl);
        // The buffer and state live in shared pointers, so every run of the readyRead handler for
        // this connection sees the same values.
        auto buffer = std::make_shared<QByteArray>();
        auto state = std::make_shared<int>(0); // 0 undecided, 1 reading, 2 answering
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Any TLS error on the server side ends the connection.
        connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
        connect(socket, &QSslSocket::readyRead, socket, [=, this] {
            if (*state == 0) {
                char first = 0;
                // Peeking leaves the byte unread, so a TLS handshake still reaches
                // startServerEncryption in full.
                if (socket->peek(&first, 1) < 1)
                    return;
                *state = 1;
                // 0x16 is the TLS handshake record type, the first byte a TLS client sends.
                if (first == 0x16) {
                    if (!tls) {
                        socket->abort();
                        return;
                    }
                    // Later readyRead signals bring the decrypted request with state already 1.
                    socket->startServerEncryption();
                    return;
                }
                if (plainDropped) {
                    socket->abort();
                    return;
                }
            }
            buffer->append(socket->readAll());
            // Once answering (state 2), further request bytes are buffered but never parsed again.
            if (*state != 1)
                return;
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // With "content-length: 42", mid(at + 15) gives " 42", so length is 42. The request is
            // complete once the buffer holds end + 4 + 42 bytes; without the header the length is
            // 0.
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15).split('\r').first().trimmed().toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            *state = 2;
            ++requests;
            answer(socket);
        });
    }

private:
    void answer(QSslSocket* socket)
    {
        // RedirectLoop keeps this scheme, so an HTTPS request is redirected to HTTPS again,
        // endlessly.
        const QByteArray scheme = socket->isEncrypted() ? "https" : "http";
        switch (mode) {
        case Mode::Reply:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
            return;
        case Mode::RedirectLoop:
        case Mode::RedirectToPlain: {
            const QByteArray to = mode == Mode::RedirectToPlain ? "http" : scheme;
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + to + "://" + host().toLatin1() +
                          "/php/check2.php\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        case Mode::Drip: {
            // A valid reply, one byte every 50 ms.
            auto rest = std::make_shared<QByteArray>(
                "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\n\r\n" + body);
            // The timer is the socket's child, so the drip stops when the socket is deleted on
            // disconnect.
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, rest] {
                if (!rest->isEmpty()) {
                    socket->write(rest->left(1));
                    rest->remove(0, 1);
                }
            });
            timer->start(50);
            return;
        }
        case Mode::Endless:
        case Mode::Huge: {
            // Endless: no length, data until the client gives up. Huge: a valid reply,
            // then padding lines up to 64 MiB.
            qint64 left = mode == Mode::Huge ? qint64(64) << 20 : -1;
            QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
            out += left < 0 ? QByteArray("Connection: close\r\n\r\n")
                            : "Content-Length: " + QByteArray::number(left) + "\r\n\r\n";
            // Only Huge starts with the valid body, and it counts that body against the declared
            // length.
            if (left > 0) {
                out += body;
                left -= body.size();
            }
            socket->write(out);
            QByteArray chunk;
            // Repeat the padding line until the chunk reaches 256 KiB.
            while (chunk.size() < (256 << 10))
                chunk += "<version>9.9</version> padding padding padding padding padding\r\n";
            auto remaining = std::make_shared<qint64>(left);
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket, chunk, remaining] {
                // The server runs in this same process, so it writes nothing while more than 2 MiB
                // (2 << 20) is unsent. That keeps its own buffer from inflating the peak memory
                // the test measures.
                if (*remaining == 0 || socket->bytesToWrite() > (2 << 20))
                    return;
                const QByteArray part =
                    *remaining < 0 ? chunk : chunk.left(qMin<qint64>(chunk.size(), *remaining));
                socket->write(part);
                if (*remaining > 0)
                    *remaining -= part.size();
            });
            timer->start(1);
            return;
        }
        }
    }
};

QSslConfiguration serverTls(const QString& certFile, const QString& keyFile)
{
    // If either file fails to open, the result has no certificate; callers check
    // localCertificate().isNull().
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    QFile cert(certFile);
    QFile key(keyFile);
    if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        c.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        c.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
    }
    // VerifyNone stops the server from asking the client for a certificate.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    return c;
}

// Holds what a message box showed and how it would be rendered, so richTextNotice can check both.
struct BoxSeen
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

} // namespace

class TestFaultsServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the CA, certificate and key made in initTestCase; m_trusted serves a certificate
    // issued by this CA.
    TestCertificates m_certs;
    QSslConfiguration m_trusted;
    QSslConfiguration m_selfSigned;
    HostileServer m_server;
    QList<BoxSeen> m_boxes;
    QTimer m_boxWatch;

    // The path comes from a digest of AppTitle, so it depends on AppTitle having been set in
    // initTestCase.
    QString keyPath() const { return UpdateKeyPath(TextDigestHex(AppTitle)); }
    QStringList storedKeys() const
    {
        QSettings s(keyPath(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Settings"));
        QStringList keys = s.childKeys();
        // Sorted so the comparison in hostile() does not depend on the order QSettings returns.
        keys.sort();
        return keys;
    }

    // One check on its own thread, as the main window starts it; the elapsed time.
    qint64 runCheck()
    {
        QElapsedTimer timer;
        timer.start();
        StartUpdateCheck();
        // Polls with acquire ordering for up to 60 s; -1 tells the caller the check never
        // finished.
        if (!QTest::qWaitFor([] { return CheckFinished.load(std::memory_order_acquire); }, 60000))
            return -1;
        const qint64 ms = timer.elapsed();
        QTest::qWait(20); // the thread deletes itself
        return ms;
    }

private slots:
    void initTestCase()
    {
        // Proxy variables are cleared so every request goes straight to 127.0.0.1.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        QVERIFY(m_dir.isValid());
        m_certs = MakeTestCertificates(m_dir.path());
        QVERIFY2(m_certs.error.isEmpty(), qPrintable(m_certs.error));
        // Only after this does the check accept m_trusted's certificate; m_selfSigned stays
        // unvouched for.
        AddTrustedCaFileForTest(m_certs.caFile);
        m_trusted = serverTls(m_certs.certFile, m_certs.keyFile);
        QVERIFY(!m_trusted.localCertificate().isNull());
        // Self-signed for 127.0.0.1: right name, but nobody vouches for it.
        const QString cert = m_dir.filePath(QStringLiteral("self.pem"));
        const QString key = m_dir.filePath(QStringLiteral("self.key"));
        // openssl exits with 0 when it has written the self-signed key and certificate.
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                                   {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                                    "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                    "subjectAltName=IP:127.0.0.1"}),
                 0);
        m_selfSigned = serverTls(cert, key);
        QVERIFY(!m_selfSigned.localCertificate().isNull());
        // Port 0 lets the system choose a free port, which host() then reports.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));

        AppCompany = QStringLiteral("TALMERA");
        AppProduct = QStringLiteral("Brisklet");
        AppTitle = QStringLiteral("TALMERA - Brisklet");
        ShortVersion = QStringLiteral("2.0");
        SetCheckTimeoutForTest(kTimeoutMs);
        SetStartLocaleForTest(QLocale(QStringLiteral("en_US")));
        SetShortDateFormatForTest(QStringLiteral("yyyy-MM-dd"));
        // Every check from here on talks to the hostile server.
        SetMakerHost(m_server.host());
        platform::SetMachineIdPathForTest(QStringLiteral(BRISKLET_FIXTURES "/online/machine-id"));
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));

        // Every box the check raises is a real one: read what it shows, then close it.
        m_boxWatch.setInterval(20);
        // Every 20 ms, any modal message box is recorded and closed with done(0), so a box raised
        // by the check never blocks the test.
        connect(&m_boxWatch, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_boxes.append({box->text(), box->textFormat()});
                box->done(0);
            }
        });
        m_boxWatch.start();
    }

    void init()
    {
        // Each test starts from a fresh check state and an empty key folder, against trusted TLS
        // with a normal reply.
        ResetUpdateCheckForTest();
        QDir(UpdateKeyFolder()).removeRecursively();
        Dialogs::clearRecord();
        m_boxes.clear();
        m_server.requests = 0;
        m_server.tls = true;
        m_server.plainDropped = false;
        m_server.ssl = m_trusted;
        m_server.body = goodReply();
    }

    void cleanupTestCase()
    {
        // The fixed clock set in initTestCase is undone here.
        Clock::reset();
        ResetUpdateCheckForTest();
    }

    void hostile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selfSigned");
        // A pattern the HTTPS part of the check's record matches (five TLS round trips may
        // take longer than the time-out on a loaded machine).
        QTest::addColumn<QString>("error");
        // The error column is a case-insensitive regular expression, so "a|b" accepts either
        // message.
        QTest::newRow("slow drip") << int(Mode::Drip) << false << "timed out";
        QTest::newRow("endless body") << int(Mode::Endless) << false << "larger than 1 MiB";
        QTest::newRow("redirect loop")
            << int(Mode::RedirectLoop) << false << "redirects followed|timed out|timeout";
        QTest::newRow("redirect to plain HTTP")
            << int(Mode::RedirectToPlain) << false << "not supported|timed out";
        QTest::newRow("huge reply") << int(Mode::Huge) << false << "size exceeded";
        QTest::newRow("self-signed certificate") << int(Mode::Reply) << true << "certificate";
    }
    void hostile()
    {
        QFETCH(int, mode);
        QFETCH(bool, selfSigned);
        QFETCH(QString, error);
        m_server.mode = Mode(mode);
        if (selfSigned) {
            m_server.ssl = m_selfSigned;
            m_server.plainDropped = true; // only the unverified channel would answer
        }
        // The peak is reset before the check, so `grown` covers only this check.
        QVERIFY(resetPeak());
        const qint64 before = peakKiB();

        const qint64 ms = runCheck();
        QVERIFY2(ms >= 0, "the check never ended");
        // Two attempts (HTTPS, then HTTP), each at most twice the time-out; the rest is
        // slack for a loaded sanitizer build.
        QVERIFY2(ms < 4 * kTimeoutMs + 4000, qPrintable(QString::number(ms)));
        // `grown` is in KiB, so the bound of 128 * 1024 is 128 MiB.
        const qint64 grown = peakKiB() - before;
        qInfo("ended after %lld ms, %d requests, peak memory +%lld KiB; record: %s", ms,
              m_server.requests, grown, qPrintable(QString(CheckLog).replace('\r', ' ')));
        QVERIFY2(grown < 128 * 1024, qPrintable(QString::number(grown)));

        QVERIFY(CheckFailed);
        // The record holds the HTTPS section first, then an empty line, then the HTTP section.
        QVERIFY2(CheckLog.startsWith(QStringLiteral("HTTPS Response:\r")), qPrintable(CheckLog));
        QVERIFY(CheckLog.contains(QStringLiteral("\r\rHTTP Response:\r")));
        if (!error.isEmpty())
            QVERIFY2(
                CheckLog.section(QStringLiteral("HTTP Response"), 0, 0)
                    .contains(QRegularExpression(error, QRegularExpression::CaseInsensitiveOption)),
                qPrintable(CheckLog));
        // None of the reply's version or download data may survive a failed check.
        QVERIFY(!UpdateAvailable);
        QCOMPARE(LatestVersion, QString());
        QCOMPARE(DownloadUrl, QString());
        // What every failed check stores, nothing of the reply.
        QCOMPARE(storedKeys(), (QStringList{"HowMany", "InstalledVersion"}));
        // A failed check raises no box and records no dialog.
        QCOMPARE(m_boxes.size(), 0);
        QCOMPARE(Dialogs::shown().size(), 0);
    }

    // A notice full of markup is shown as the characters it is, in a plain-text box.
    void richTextNotice()
    {
        const QByteArray notice = "<b>Update</b> <a href=\"http://evil.example/\">now</a>"
                                  "<img src=\"file:///etc/passwd\"> &amp; <script>x</script>";
        // Under AutoText this notice would be rendered as rich text, so the PlainText check below
        // is meaningful.
        QVERIFY(Qt::mightBeRichText(QString::fromUtf8(notice)));
        m_server.mode = Mode::Reply;
        m_server.body = goodReply(notice);
        QVERIFY(runCheck() >= 0);
        // A successful check leaves the record empty.
        QCOMPARE(CheckLog, QString());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QString::fromUtf8(notice));
        QCOMPARE(m_boxes[0].format, Qt::PlainText);
        QVERIFY(UpdateAvailable);
    }
};

// QTEST_MAIN builds a QApplication, which the message boxes and activeModalWidget() need.
QTEST_MAIN(TestFaultsServer)
#include "test_faults_server.moc"
