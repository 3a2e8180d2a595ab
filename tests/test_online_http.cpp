/*
 * Exercises PostForm, SecureFirstPost, both form encoders, the program-to-helper wire format and
 * SplitReplyLines against the shared TestServer. PostForm picks the secure or the plain client
 * from the URL scheme. The secure client follows up to five redirects without leaving HTTPS and
 * returns the body whatever the status. The plain client follows no redirect and raises EHttpError
 * on an error status. SecureFirstPost tries HTTPS and then plain, recording each failure, and init
 * resets the server before every test.
 */
#include "http.h"
#include "postwire.h"
#include "test_online_server.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

class TestOnlineHttp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TestCertificates m_certs;
    std::unique_ptr<TestServer> m_server;

    QString url(const char* scheme, const QString& path = QStringLiteral("/php/x.php")) const
    {
        return QLatin1String(scheme) + m_server->host() + path;
    }

private slots:
    void initTestCase()
    {
        // Clears proxy variables so the clients reach the local server directly.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        QVERIFY(m_dir.isValid());
        m_certs = MakeTestCertificates(m_dir.path());
        QVERIFY2(m_certs.error.isEmpty(), qPrintable(m_certs.error));
        AddTrustedCaFileForTest(m_certs.caFile);
        m_server = std::make_unique<TestServer>(&m_certs);
    }

    void init()
    {
        m_server->clear();
        m_server->setTls(true);
        // With no handler the server replies with an empty body, which encodings relies on when it
        // expects an empty QString.
        m_server->setHandler(nullptr);
    }

    void encodings_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("secure");
        QTest::addColumn<QByteArray>("plain");
        // Both encoders turn spaces into +, percent-encode =, &, !, CR, LF, ~, / and UTF-8 bytes,
        // and keep *-._ as they are. They differ only on lines without a proper name: the secure
        // encoder drops a line with no = or one starting with =, while the plain encoder keeps it.
        QTest::newRow("spaces") << QStringList{"cmd=check", "appname=TALMERA - Brisklet"}
                                << QByteArray("cmd=check&appname=TALMERA+-+Brisklet")
                                << QByteArray("cmd=check&appname=TALMERA+-+Brisklet");
        QTest::newRow("= and & in a value")
            << QStringList{"a=x=y&z", "b=1"} << QByteArray("a=x%3Dy%26z&b=1")
            << QByteArray("a=x%3Dy%26z&b=1");
        QTest::newRow("CR LF stay in one field")
            << QStringList{"feedback=I like it!\rone\r\ntwo\nthree"}
            << QByteArray("feedback=I+like+it%21%0Done%0D%0Atwo%0Athree")
            << QByteArray("feedback=I+like+it%21%0Done%0D%0Atwo%0Athree");
        QTest::newRow("non-ASCII as UTF-8")
            << QStringList{QString::fromUtf8("n=ğü€")} << QByteArray("n=%C4%9F%C3%BC%E2%82%AC")
            << QByteArray("n=%C4%9F%C3%BC%E2%82%AC");
        QTest::newRow("kept characters")
            << QStringList{"k=*-._~/"} << QByteArray("k=*-._%7E%2F") << QByteArray("k=*-._%7E%2F");
        QTest::newRow("empty value")
            << QStringList{"cmd=check", "guid="} << QByteArray("cmd=check&guid=")
            << QByteArray("cmd=check&guid=");
        QTest::newRow("line without =")
            << QStringList{"bare line", "a=1"} << QByteArray("a=1") << QByteArray("bare+line&a=1");
        QTest::newRow("line beginning with =")
            << QStringList{"=v", "a=1"} << QByteArray("a=1") << QByteArray("=v&a=1");
        // Far more than a pipe holds at once, on its way to the helper and back.
        const QByteArray longValue(300000, 'x');
        // The same 300000-byte value must come through unchanged on both clients.
        QTest::newRow("long feedback")
            << QStringList{QString::fromLatin1("feedback=" + longValue)}
            << QByteArray("feedback=" + longValue) << QByteArray("feedback=" + longValue);
    }
    void encodings()
    {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, secure);
        QFETCH(QByteArray, plain);
        // Keeps a copy so the final comparison shows that neither the encoders nor PostForm change
        // the list.
        const QStringList before = fields;
        QCOMPARE(EncodeSecureFormBody(fields), secure);
        QCOMPARE(EncodePlainFormBody(fields), plain);

        // Both clients put exactly that on the wire.
        QCOMPARE(PostForm(url("https://"), fields, 5000), QString());
        QCOMPARE(PostForm(url("http://"), fields, 5000), QString());
        const QList<TestRequest> got = m_server->requests();
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0].tls);
        QCOMPARE(got[0].body, secure);
        QVERIFY(!got[1].tls);
        QCOMPARE(got[1].body, plain);
        QCOMPARE(fields, before);
    }

    // The secure client sends Connection: close and a content type with charset=utf-8, while the
    // plain client sends the bare type.
    void clientConfigurations()
    {
        m_server->setHandler([](const TestRequest&) { return TestResponse::text("hello"); });
        QCOMPARE(PostForm(url("https://"), {"cmd=check"}, 5000), QStringLiteral("hello"));
        QCOMPARE(PostForm(url("http://"), {"cmd=check"}, 5000), QStringLiteral("hello"));
        const QList<TestRequest> got = m_server->requests();
        QCOMPARE(got.size(), 2);
        for (const TestRequest& r : got) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.target, QByteArray("/php/x.php"));
        }
        QCOMPARE(got[0].header("Connection").toLower(), QByteArray("close"));
        QCOMPARE(got[0].header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        QCOMPARE(got[1].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void schemeChoosesTheClient()
    {
        // Capital letters still mean the secure client; the address is used as written.
        m_server->setHandler([](const TestRequest& r) { return TestResponse::text(r.target); });
        // The scheme is matched in any case, while the path and query keep their case.
        QCOMPARE(PostForm(QStringLiteral("HTTPS://") + m_server->host() + "/Php/X.php?a=B", {"a=1"},
                          5000),
                 QStringLiteral("/Php/X.php?a=B"));
        QVERIFY(m_server->requests().last().tls);
        // No scheme: the plain client.
        QCOMPARE(PostForm(m_server->host() + "/p", {"a=1"}, 5000), QStringLiteral("/p"));
        QVERIFY(!m_server->requests().last().tls);
    }

    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("ok");
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }
    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, ok);
        // "/r/N" sends the client to "/r/N-1"; "/r/0" answers.
        m_server->setHandler([](const TestRequest& r) {
            // mid(3) skips "/r/", so "/r/4" gives 4 and the next hop goes to "/r/3".
            const int n = r.target.mid(3).toInt();
            if (n == 0)
                return TestResponse::text("arrived");
            return TestResponse::redirect("/r/" + QByteArray::number(n - 1), 307);
        });
        // Five hops mean six requests and an answer; with six hops the client stops after six
        // requests, the original plus five redirects, and throws.
        const QString address = url("https://", QStringLiteral("/r/%1").arg(hops));
        if (ok) {
            QCOMPARE(PostForm(address, {"a=1"}, 5000), QStringLiteral("arrived"));
            const QList<TestRequest> got = m_server->requests();
            QCOMPARE(got.size(), hops + 1);
            QCOMPARE(got.last().body, QByteArray("a=1")); // 307 keeps the post
        } else {
            QVERIFY_THROWS_EXCEPTION(EHttpError, PostForm(address, {"a=1"}, 5000));
            // The sixth redirect is never followed, so no seventh request reaches the server.
            QCOMPARE(m_server->requests().size(), 6);
        }
    }

    void plainClientNeverFollows()
    {
        m_server->setHandler([](const TestRequest&) { return TestResponse::redirect("/x"); });
        try {
            PostForm(url("http://"), {"a=1"}, 5000);
            QFAIL("a redirect must fail on the plain client");
        } catch (const EHttpError& e) {
            // The error message carries the status of the default redirect, 302.
            QVERIFY2(e.message().contains(QLatin1String("302")), qPrintable(e.message()));
        }
        QCOMPARE(m_server->requests().size(), 1);
    }

    void secureRedirectNeverDowngrades()
    {
        const QByteArray plainTarget = "http://" + m_server->host().toLatin1() + "/plain";
        m_server->setHandler([plainTarget](const TestRequest& r) {
            if (r.target == "/plain")
                return TestResponse::text("downgraded");
            return TestResponse::redirect(plainTarget, 307);
        });
        QVERIFY_THROWS_EXCEPTION(EHttpError, PostForm(url("https://"), {"a=1"}, 5000));
        // Only the first request arrives, so the downgrade is refused before any plain request is
        // sent.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void errorStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void errorStatus()
    {
        QFETCH(int, status);
        m_server->setHandler([status](const TestRequest&) {
            return TestResponse::text("<html><body>broken</body></html>", status);
        });
        // The secure client hands back the page whatever the status ...
        QCOMPARE(PostForm(url("https://"), {"a=1"}, 5000),
                 QStringLiteral("<html><body>broken</body></html>"));
        // ... so the secure-first exchange makes no second attempt.
        const ExchangeResult r = SecureFirstPost(m_server->host() + "/x", {"a=1"}, 5000);
        // The secure client returned the page, so SecureFirstPost reports no HTTPS failure and
        // tries nothing else; the two requests are one from PostForm and one from SecureFirstPost.
        QVERIFY(!r.httpsFailed);
        QCOMPARE(m_server->requests().size(), 2);
        // The plain client raises with the status line.
        try {
            PostForm(url("http://"), {"a=1"}, 5000);
            QFAIL("expected a failure");
        } catch (const EHttpError& e) {
            QVERIFY2(e.message().contains(QString::number(status)), qPrintable(e.message()));
        }
    }

    void closedPort()
    {
        // Nothing listens on this port, so both clients throw and SecureFirstPost reports both
        // failures with error texts and an empty reply.
        const QString host = QStringLiteral("127.0.0.1:%1").arg(ClosedPort());
        QVERIFY_THROWS_EXCEPTION(EHttpError, PostForm("https://" + host + "/x", {"a=1"}, 2000));
        QVERIFY_THROWS_EXCEPTION(EHttpError, PostForm("http://" + host + "/x", {"a=1"}, 2000));
        const ExchangeResult r = SecureFirstPost(host + "/x", {"a=1"}, 2000);
        QVERIFY(r.httpsFailed);
        QVERIFY(r.httpFailed);
        QVERIFY(!r.httpsError.isEmpty());
        QVERIFY(!r.httpError.isEmpty());
        QVERIFY(r.reply.isEmpty());
    }

    void silentServerIsBounded_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("https") << "https://";
        QTest::newRow("http") << "http://";
    }
    void silentServerIsBounded()
    {
        QFETCH(QString, scheme);
        m_server->setHandler([](const TestRequest&) {
            TestResponse r;
            r.action = TestResponse::Hang;
            return r;
        });
        QElapsedTimer timer;
        timer.start();
        try {
            PostForm(scheme + m_server->host() + "/x", {"a=1"}, 2000);
            QFAIL("a server that never answers must fail");
        } catch (const EHttpError& e) {
            // Accepts "timeout", "time out" or "timed out" in any case.
            QVERIFY2(
                e.message().contains(QRegularExpression(QStringLiteral("time ?d? ?out"),
                                                        QRegularExpression::CaseInsensitiveOption)),
                qPrintable(e.message()));
        }
        // Connection plus response time-out, with room for a slow machine.
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        // Exactly one request, so a time-out is not retried.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void cancelStopsTheTransfer()
    {
        m_server->setHandler([](const TestRequest&) {
            TestResponse r;
            r.action = TestResponse::Hang;
            return r;
        });
        // Cancelled while the helper waits on the server: the post ends long before its
        // two one-minute time-outs.
        std::atomic<bool> cancel{false};
        // Sets the flag from another thread after 300 ms; the flag is atomic because the posting
        // thread reads it while this thread writes it.
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel = true;
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(EHttpError, PostForm(url("http://"), {"a=1"}, 60000, &cancel));
        canceller.join();
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    // What the program and its helper exchange survives every byte and refuses anything
    // cut short or padded, so a damaged reply is an error, never a wrong answer.
    void helperWire()
    {
        PostRequest request;
        // Covers a space and UTF-8 bytes in the URL, and a body with an embedded NUL whose length
        // of 17 is given explicitly so the NUL and "tail" survive.
        request.url = "https://127.0.0.1:1/a b?c=\xc3\xa9";
        request.secure = true;
        request.timeoutMs = 3000;
        request.body = QByteArray("x=1&y=%0D%0A\0tail", 17);
        request.extraCaFile = QStringLiteral("/tmp/ca \u00e9.pem");
        const QByteArray bytes = EncodePostRequest(request);
        const std::optional<PostRequest> back = DecodePostRequest(bytes);
        QVERIFY(back);
        QCOMPARE(back->url, request.url);
        QCOMPARE(back->secure, true);
        QCOMPARE(back->timeoutMs, 3000);
        QCOMPARE(back->body, request.body);
        QCOMPARE(back->extraCaFile, request.extraCaFile);

        PostReply reply;
        reply.ok = true;
        reply.body = QByteArray(70000, '\xff');
        reply.contentType = "text/plain; charset=latin1";
        const QByteArray replyBytes = EncodePostReply(reply);
        const std::optional<PostReply> replyBack = DecodePostReply(replyBytes);
        QVERIFY(replyBack);
        QCOMPARE(replyBack->body, reply.body);
        QCOMPARE(replyBack->contentType, reply.contentType);

        // Every strict prefix of the request is rejected, and so is one extra byte at the end.
        for (qsizetype n = 0; n < bytes.size(); ++n)
            QVERIFY2(!DecodePostRequest(bytes.left(n)), qPrintable(QString::number(n)));
        QVERIFY(!DecodePostRequest(bytes + 'x'));
        // Sample cut points for the reply, from empty to one byte short.
        for (qsizetype n : {qsizetype(0), qsizetype(3), qsizetype(9), replyBytes.size() - 1})
            QVERIFY2(!DecodePostReply(replyBytes.left(n)), qPrintable(QString::number(n)));
        // Request bytes never decode as a reply, so the two message kinds cannot be mistaken for
        // each other.
        QVERIFY(!DecodePostReply(bytes)); // a request is not a reply
    }

    // Bodies from nothing up to the 1 MiB limit come back whole.
    void bodySizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("more than a pipe holds") << 200000;
        // 1 << 20 is 1048576 bytes, the largest body that must still come back whole.
        QTest::newRow("exactly 1 MiB") << (1 << 20);
    }
    void bodySizes()
    {
        QFETCH(int, size);
        const QByteArray body(size, 'b');
        m_server->setHandler([body](const TestRequest&) { return TestResponse::text(body); });
        // The body is pure ASCII, so Latin-1 and UTF-8 decoding give the same text.
        QCOMPARE(PostForm(url("https://"), {"a=1"}, 5000), QString::fromLatin1(body));
        QCOMPARE(PostForm(url("http://"), {"a=1"}, 5000), QString::fromLatin1(body));
    }

    void charsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The charset parameter decides decoding and may be quoted; a missing or unknown charset
        // falls back to UTF-8.
        QTest::newRow("latin-1") << QByteArray("text/plain; charset=ISO-8859-1")
                                 << QByteArray("caf\xe9") << QString::fromUtf8("café");
        QTest::newRow("quoted utf-8") << QByteArray("text/plain; charset=\"utf-8\"")
                                      << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café");
        QTest::newRow("none: UTF-8")
            << QByteArray("text/plain") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café");
        QTest::newRow("unknown: UTF-8") << QByteArray("text/plain; charset=x-nonsense")
                                        << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café");
    }
    void charsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        m_server->setHandler([=](const TestRequest&) {
            TestResponse r;
            r.headers.emplace_back("Content-Type", contentType);
            r.body = body;
            return r;
        });
        QCOMPARE(PostForm(url("https://"), {"a=1"}, 5000), text);
        QCOMPARE(PostForm(url("http://"), {"a=1"}, 5000), text);
    }

    void secureFirstFallsBack()
    {
        // The refused handshake is counted once, and the single request that arrives is the plain
        // fallback.
        m_server->setTls(false); // HTTPS refused
        m_server->setHandler([](const TestRequest&) { return TestResponse::text("OK"); });
        const ExchangeResult r = SecureFirstPost(m_server->host() + "/x", {"a=1"}, 5000);
        QVERIFY(r.httpsFailed);
        QVERIFY(!r.httpsError.isEmpty());
        QVERIFY(!r.httpFailed);
        QCOMPARE(r.reply, QStringLiteral("OK"));
        QCOMPARE(m_server->refusedTls(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->requests().first().tls);
    }

    void certificatesAreVerified()
    {
        // Without the test CA the server's certificate is unknown: the secure client fails.
        AddTrustedCaFileForTest(QString());
        m_server->setHandler([](const TestRequest&) { return TestResponse::text("OK"); });
        QVERIFY_THROWS_EXCEPTION(EHttpError, PostForm(url("https://"), {"a=1"}, 5000));
        // No request arrives, because verification fails during the handshake, before any HTTP is
        // sent.
        QCOMPARE(m_server->requests().size(), 0);
        // Restores trust because the server and CA are shared by the tests that run later.
        AddTrustedCaFileForTest(m_certs.caFile);
        QCOMPARE(PostForm(url("https://"), {"a=1"}, 5000), QStringLiteral("OK"));
    }

    void replyLines_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("lines");
        // CR LF, LF and CR each end a line, one final break adds no empty line, "\n\r" counts as
        // two breaks, and blank lines are kept. For example, "\r\n\r\nOK\n\n" gives "", "", "OK",
        // "".
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("LF and CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
        QTest::newRow("final break") << "a\r\n" << QStringList{"a"};
        QTest::newRow("blank lines") << "\r\n\r\nOK\n\n" << QStringList{"", "", "OK", ""};
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    }
    void replyLines()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitReplyLines(reply), lines);
    }
};

QTEST_GUILESS_MAIN(TestOnlineHttp)
#include "test_online_http.moc"
