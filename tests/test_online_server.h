// A small HTTP and HTTPS server for the online tests, on 127.0.0.1 only, running on its own
// thread (the code under test blocks its caller while it posts). One port serves both: a
// connection that opens with a TLS handshake is served over TLS when TLS is on and is
// dropped when it is off ("HTTPS refused").
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

struct TestRequest
{
    bool tls = false;
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    // The body's pairs, decoded (form encoding: "+" is a space).
    QList<QPair<QString, QString>> formPairs() const;
    QStringList formLines() const; // "name=value" per pair
};

struct TestResponse
{
    enum Action { Reply, Hang, Drop };
    Action action = Reply;
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static TestResponse text(const QByteArray& body, int status = 200);
    static TestResponse redirect(const QByteArray& location, int status = 302);
};

// Test CA and server certificate made with the openssl command in `dir`.
struct TestCertificates
{
    QString caFile;
    QString certFile;
    QString keyFile;
    QString error; // empty on success
};
TestCertificates MakeTestCertificates(const QString& dir);

class TestServer
{
public:
    using Handler = std::function<TestResponse(const TestRequest&)>;

    // Listens on 127.0.0.1 on a free port. TLS is possible when certificates are given.
    explicit TestServer(const TestCertificates* certs = nullptr);
    ~TestServer();

    quint16 port() const;
    QString host() const; // "127.0.0.1:<port>"

    void setTls(bool on);
    // Called on the server's thread for each complete request.
    void setHandler(Handler handler);

    QList<TestRequest> requests() const;
    int refusedTls() const;
    void clear();

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

// A port on 127.0.0.1 that nothing listens on.
quint16 ClosedPort();
