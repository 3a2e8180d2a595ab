/*
 * Support for the online tests: decoding of captured form posts, canned responses, a throwaway CA
 * and server certificate made by the openssl command-line tool, a port with no listener, and a
 * small HTTP/HTTPS server on its own thread. The test thread sets the server's TLS switch and
 * handler and reads back the request log and refused-TLS count, while the server thread writes
 * them; the mutex in Impl guards all four. For each connection, the first byte decides between TLS
 * and plain HTTP. The request is parsed once its headers and declared body have arrived, and then
 * answered once before the connection closes.
 */
#include "test_online_server.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

// Compares names case-insensitively and returns the first match, or an empty array when absent,
// which makes a missing Content-Length read as 0 in serve.
QByteArray TestRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

// Splits the body on '&' and each pair at its first '='; '+' becomes a space before percent
// decoding, so an encoded %2B stays a plus. For example "cmd=check&appname=A+B" gives (cmd, check)
// and (appname, A B), and a pair without '=' gets an empty value.
QList<QPair<QString, QString>> TestRequest::formPairs() const
{
    QList<QPair<QString, QString>> out;
    if (body.isEmpty())
        return out;
    auto decode = [](QByteArray s) {
        s.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(s));
    };
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            out.append({decode(pair), QString()});
        else
            out.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return out;
}

// Decoded pairs joined back as name=value in their original order, for readable comparisons.
QStringList TestRequest::formLines() const
{
    QStringList lines;
    for (const auto& [n, v] : formPairs())
        lines << n + QLatin1Char('=') + v;
    return lines;
}

// Only 200 and 404 get their own reason phrase; any other status says Error. Content-Length is
// added later by serve.
TestResponse TestResponse::text(const QByteArray& body, int status)
{
    TestResponse r;
    r.status = status;
    r.reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Error";
    r.headers.emplace_back("Content-Type", "text/html; charset=UTF-8");
    r.body = body;
    return r;
}

// A header-only response; the reason is Moved whatever the status.
TestResponse TestResponse::redirect(const QByteArray& location, int status)
{
    TestResponse r;
    r.status = status;
    r.reason = "Moved";
    r.headers.emplace_back("Location", location);
    return r;
}

TestCertificates MakeTestCertificates(const QString& dir)
{
    TestCertificates c;
    c.caFile = dir + QStringLiteral("/ca.pem");
    c.certFile = dir + QStringLiteral("/server.pem");
    c.keyFile = dir + QStringLiteral("/server.key");
    const QString caKey = dir + QStringLiteral("/ca.key");
    const QString csr = dir + QStringLiteral("/server.csr");
    const QString ext = dir + QStringLiteral("/server.ext");
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly)) {
        c.error = QStringLiteral("cannot write ") + ext;
        return c;
    }
    extFile.write("basicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n"
                  "subjectAltName=IP:127.0.0.1\n");
    extFile.close();
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", caKey, "-out", c.caFile, "-days", "2", "-subj", "/CN=Brisklet Test CA",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", c.keyFile, "-out", csr, "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", csr, "-CA", c.caFile, "-CAkey", caKey, "-CAcreateserial", "-out",
         c.certFile, "-days", "2", "-extfile", ext},
    };
    for (const QStringList& args : steps) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        // A step that times out after 60 s, crashes or exits non-zero is reported with its first
        // argument and its standard error.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            c.error = QStringLiteral("openssl %1 failed: %2")
                          .arg(args.first(), QString::fromLocal8Bit(p.readAllStandardError()));
            return c;
        }
    }
    return c;
}

// Lets the OS pick a free port, then closes it, so nothing in this process listens on the returned
// port.
quint16 ClosedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// --- the server, living on its own thread ---

class Listener : public QTcpServer
{
public:
    explicit Listener(TestServer::Impl* owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    TestServer::Impl* m_owner;
};

// ssl and sslReady are set in the constructor before the thread starts and only read afterwards;
// tls, handler, requests and refusedTls are shared across threads under mutex.
class TestServer::Impl
{
public:
    mutable QMutex mutex;
    bool tls = true;
    Handler handler;
    QList<TestRequest> requests;
    int refusedTls = 0;
    QSslConfiguration ssl;
    bool sslReady = false;

    QThread thread;
    QObject* worker = nullptr; // lives on the server's thread
    Listener* listener = nullptr;
    quint16 port = 0;

    void serve(QSslSocket* socket);
};

void Listener::incomingConnection(qintptr descriptor)
{
    // The socket is parented to the listener so deleting the listener in the destructor also frees
    // connections still open.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    m_owner->serve(socket);
}

// Per-connection state lives in shared pointers because the lambda holding them is copied into the
// connection: decided marks that the first byte was examined, answered makes later data be
// discarded, and buffer collects bytes across readyRead calls.
void TestServer::Impl::serve(QSslSocket* socket)
{
    if (sslReady)
        socket->setSslConfiguration(ssl);
    auto buffer = std::make_shared<QByteArray>();
    auto decided = std::make_shared<bool>(false);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // Peer verification is off on the server side, so this fires only on handshake problems, and
    // the connection is then dropped.
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    QObject::connect(socket, &QSslSocket::readyRead, socket, [=, this] {
        if (!*decided) {
            char first = 0;
            if (socket->peek(&first, 1) < 1)
                return;
            *decided = true;
            // A TLS handshake record begins with byte 0x16. Refused handshakes are counted and
            // aborted, which is what serverDown observes; accepted ones return here, and the
            // decrypted request arrives in later readyRead calls.
            if (first == 0x16) {
                bool accept;
                {
                    const QMutexLocker lock(&mutex);
                    accept = tls && sslReady;
                    if (!accept)
                        ++refusedTls;
                }
                if (!accept) {
                    socket->abort();
                    return;
                }
                socket->startServerEncryption();
                return;
            }
        }
        if (*answered) {
            socket->readAll();
            return;
        }
        buffer->append(socket->readAll());
        // Nothing is parsed until the blank line ending the headers has arrived.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        TestRequest req;
        req.tls = socket->isEncrypted();
        // Lines are split on '\n' and trimmed so the trailing '\r' goes; value() yields empty for
        // a short start line.
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        req.method = start.value(0);
        req.target = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Only lines with a non-empty name before the colon become headers.
            if (colon > 0)
                req.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = req.header("Content-Length").toLongLong();
        // The whole body must be present: with headers ending at offset 100 and Content-Length 20,
        // the buffer needs 100 + 4 + 20 = 124 bytes.
        if (buffer->size() < end + 4 + length)
            return;
        req.body = buffer->mid(end + 4, length);
        *answered = true;

        // The handler is copied under the lock but called after it is released, so a slow handler
        // never blocks setHandler or requests on the test thread.
        Handler h;
        {
            const QMutexLocker lock(&mutex);
            requests.append(req);
            h = handler;
        }
        // Without a handler every request gets an empty 200 reply.
        const TestResponse res = h ? h(req) : TestResponse::text("");
        // Hang leaves the connection open without a reply until the client gives up.
        if (res.action == TestResponse::Hang)
            return;
        if (res.action == TestResponse::Drop) {
            socket->abort();
            return;
        }
        // Content-Length is always computed from the body here and Connection: close is sent, so
        // each connection carries one exchange; disconnectFromHost sends the pending data before
        // closing, and the disconnected signal then deletes the socket.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(res.status) + ' ' + res.reason + "\r\n";
        for (const auto& [n, v] : res.headers)
            out += n + ": " + v + "\r\n";
        out += "Content-Length: " + QByteArray::number(res.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += res.body;
        socket->write(out);
        socket->disconnectFromHost();
    });
}

// TLS is enabled only when both PEM files open and parse into a non-null certificate and key. The
// listener is created on the server thread through a blocking call, so port and host are valid as
// soon as the constructor returns.
TestServer::TestServer(const TestCertificates* certs) : d(std::make_unique<Impl>())
{
    if (certs && certs->error.isEmpty()) {
        QFile certFile(certs->certFile);
        QFile keyFile(certs->keyFile);
        if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            d->ssl = QSslConfiguration::defaultConfiguration();
            d->ssl.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
            d->ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
            d->ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
            d->sslReady = !d->ssl.localCertificate().isNull() && !d->ssl.privateKey().isNull();
        }
    }
    d->thread.setObjectName(QStringLiteral("TestServer"));
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    d->thread.start();
    QMetaObject::invokeMethod(
        d->worker,
        [this] {
            d->listener = new Listener(d.get());
            d->listener->listen(QHostAddress::LocalHost, 0);
            d->port = d->listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// The listener is deleted on its own thread before that thread is stopped and joined.
TestServer::~TestServer()
{
    QMetaObject::invokeMethod(
        d->worker,
        [this] {
            delete d->listener;
            d->worker->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 TestServer::port() const
{
    return d->port;
}

// Address and port only, without a scheme, in the form SetMakerHost takes.
QString TestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

void TestServer::setTls(bool on)
{
    const QMutexLocker lock(&d->mutex);
    d->tls = on;
}

void TestServer::setHandler(Handler handler)
{
    const QMutexLocker lock(&d->mutex);
    d->handler = std::move(handler);
}

QList<TestRequest> TestServer::requests() const
{
    const QMutexLocker lock(&d->mutex);
    return d->requests;
}

int TestServer::refusedTls() const
{
    const QMutexLocker lock(&d->mutex);
    return d->refusedTls;
}

// Empties the log and refusal count only; the handler and TLS switch stay as set.
void TestServer::clear()
{
    const QMutexLocker lock(&d->mutex);
    d->requests.clear();
    d->refusedTls = 0;
}
