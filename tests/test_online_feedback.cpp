/*
 * Drives the feedback form end to end against a local test server. Each test opens a fresh form,
 * fills its controls and presses Send through the click handlers, then checks three things: what
 * the server received, which message boxes Dialogs recorded, and whether the form closed itself.
 * initTestCase builds certificates once, trusts their CA and starts one TestServer that every test
 * shares. Before each test, init resets that server to TLS with an "OK" answer, points the maker
 * host at it and clears the recorded dialogs. Dialogs::pushAnswer queues the button a box returns,
 * so no box waits for a user.
 */
#include "appstate.h"
#include "dialogs.h"
#include "feedback.h"
#include "http.h"
#include "test_online_server.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestOnlineFeedback : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Generated once in initTestCase from the temporary directory and kept for the whole run,
    // because the server holds a pointer to it.
    TestCertificates m_certs;
    // One server for all tests; answer() and init() replace its handler and state rather than
    // creating a new server.
    std::unique_ptr<TestServer> m_server;
    // A QPointer clears itself when the form deletes itself on close, which is how the tests
    // detect closing; deleting a null pointer in cleanup does nothing.
    QPointer<TFeedbackForm> m_form;

    // Makes every following request get body as a plain-text reply; the lambda captures body by
    // value, so it stays valid after this call returns.
    void answer(const QByteArray& body)
    {
        m_server->setHandler([body](const TestRequest&) { return TestResponse::text(body); });
    }

    // Stores the form in m_form before showing it, so cleanup and the closing checks see every
    // form a test opens.
    TFeedbackForm* open()
    {
        m_form = new TFeedbackForm;
        m_form->show();
        return m_form;
    }

    // Compared verbatim with the box text, so any wording or line-break change in the form must be
    // mirrored here.
    static QString successText() { return "Your feedback is received.\n\nThank you!"; }
    static QString failureText()
    {
        return "Something went wrong. Your feedback could not be delivered.\n\n"
               "Please try again later.";
    }

private slots:
    void initTestCase()
    {
        // Clears proxy variables so both HTTP clients connect straight to the local server instead
        // of a proxy taken from the environment.
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        QVERIFY(m_dir.isValid());
        m_certs = MakeTestCertificates(m_dir.path());
        // A non-empty error means certificate generation failed; the message is printed and the
        // whole run stops here.
        QVERIFY2(m_certs.error.isEmpty(), qPrintable(m_certs.error));
        // Without this CA the secure client rejects the server's certificate, as
        // certificatesAreVerified in the HTTP tests shows.
        AddTrustedCaFileForTest(m_certs.caFile);
        m_server = std::make_unique<TestServer>(&m_certs);
        // These globals feed the window title and the request fields; delivered expects AppTitle
        // as "appname=" and ShortVersion as "version=".
        AppProduct = QStringLiteral("Brisklet");
        AppTitle = QStringLiteral("TALMERA - Brisklet");
        ShortVersion = QStringLiteral("2.0");
    }

    void init()
    {
        m_server->clear();
        // Restores TLS because httpsRefusedHttpDelivers switches it off, and the server outlives
        // each test.
        m_server->setTls(true);
        answer("OK");
        // serverDown overrides the host with a closed port; resetting it here keeps that from
        // leaking into later tests.
        SetMakerHost(m_server->host());
        Dialogs::clearRecord();
    }

    // After a successful send or Escape the form has already freed itself, so m_form is null and
    // the delete is a no-op.
    void cleanup() { delete m_form; }

    void controls()
    {
        TFeedbackForm* f = open();
        QCOMPARE(f->windowTitle(), QStringLiteral("Brisklet feedback"));
        QCOMPARE(f->Label1->text(), QStringLiteral("We would really appreciate your feedback."));
        QCOMPARE(f->Label2->text(), QStringLiteral("What did you like or dislike?"));
        QCOMPARE(f->Label3->text(), QStringLiteral("Include my e-mail:"));
        QCOMPARE(f->BitBtn1->text(), QStringLiteral("Send"));
        // Requires a label as a direct child of Panel4, not only one nested deeper inside it.
        QVERIFY(f->Panel4->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
        QStringList captions;
        // Gathers the non-empty label texts of both panels in order; labels without text are
        // skipped, so only the two captions remain.
        for (QFrame* panel : {f->Panel4, f->Panel5})
            for (QLabel* l : panel->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    captions << l->text();
        QCOMPARE(captions, (QStringList{"I like it!", "I dislike it!"}));
        QCOMPARE(f->size(), QSize(525, 326));
        QCOMPARE(f->Edit1->maxLength(), 100);
        QVERIFY(!f->Image1->pixmap().isNull());
        QVERIFY(!f->Image2->pixmap().isNull());
        QVERIFY(!f->BitBtn1->icon().isNull());
        QVERIFY(f->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!f->likeSelected() && !f->dislikeSelected());

        // Five characters over the limit are set in code, and the memo still keeps only 10000, so
        // the cap also holds for text that is not typed.
        f->Memo1->setPlainText(QString(10005, QLatin1Char('x')));
        QCOMPARE(f->Memo1->toPlainText().size(), 10000);
    }

    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // Rows pin the e-mail rule: a dot is needed after the @, a trailing dot, underscore,
        // non-ASCII letter, space, line break or second @ is rejected, and a hyphen at the start
        // of the domain is accepted.
        QTest::newRow("one letter each") << "a@b.c" << true;
        QTest::newRow("dots and plus") << "first.last+tag@mail.example" << true;
        QTest::newRow("several dotted parts") << "x@mail.sub.example.co.uk" << true;
        QTest::newRow("domain begins with hyphen") << "x@-mail.example" << true;
        QTest::newRow("no dot after @") << "x@localhost" << false;
        QTest::newRow("ends in a dot") << "x@mail.example." << false;
        QTest::newRow("underscore after @") << "x@mail_host.example" << false;
        QTest::newRow("accented local part")
            << QString::fromUtf8("j\u00f6rg@mail.example") << false;
        QTest::newRow("accented domain") << QString::fromUtf8("x@m\u00e4il.example") << false;
        QTest::newRow("inner space") << "x y@mail.example" << false;
        QTest::newRow("final line break") << "x@mail.example\n" << false;
        QTest::newRow("two @") << "x@y@mail.example" << false;
        QTest::newRow("empty") << "" << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(address), valid);
    }

    void choices()
    {
        TFeedbackForm* f = open();
        // Expected colours come from the application palette, so the check follows the current
        // style rather than fixed values.
        const QPalette base = QApplication::palette();
        // A click on the picture or the caption counts as a click on the panel.
        QTest::mouseClick(f->Image1, Qt::LeftButton);
        QVERIFY(f->likeSelected());
        QVERIFY(!f->dislikeSelected());
        // The selected panel gets the Highlight background and a sunken frame; the other keeps the
        // Button background and a raised frame.
        QCOMPARE(f->Panel4->palette().color(QPalette::Window), base.color(QPalette::Highlight));
        QCOMPARE(f->Panel4->frameShadow(), QFrame::Sunken);
        QCOMPARE(f->Panel5->palette().color(QPalette::Window), base.color(QPalette::Button));
        QCOMPARE(f->Panel5->frameShadow(), QFrame::Raised);

        // Clicking the other panel moves the selection, so at most one choice is set at a time.
        QTest::mouseClick(f->Panel5, Qt::LeftButton);
        QVERIFY(!f->likeSelected());
        QVERIFY(f->dislikeSelected());
        QCOMPARE(f->Panel4->palette().color(QPalette::Window), base.color(QPalette::Button));
        QCOMPARE(f->Panel5->palette().color(QPalette::WindowText),
                 base.color(QPalette::HighlightedText));

        f->Image2Click(); // already selected: nothing changes, and nothing clears a choice
        QVERIFY(f->dislikeSelected());
        QVERIFY(!f->likeSelected());
    }

    // A message of only spaces, tabs and line breaks counts as empty even with a choice made: one
    // beep, no box, no request, and the form stays open.
    void emptyMessageBeeps()
    {
        TFeedbackForm* f = open();
        f->Image1Click();
        f->Memo1->setPlainText(QStringLiteral("   \n\n \t "));
        f->BitBtn1Click();
        QCOMPARE(Dialogs::beeps(), 1);
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(m_form);
    }

    // The address is checked before anything is sent: "me@localhost" has no dot after the @, so a
    // Failure box appears, nothing is posted and the memo is kept.
    void invalidEmail()
    {
        TFeedbackForm* f = open();
        f->Memo1->setPlainText(QStringLiteral("Nice"));
        f->Edit1->setText(QStringLiteral("me@localhost"));
        // Queues the button for the upcoming box so the click handler returns without waiting for
        // a user.
        Dialogs::pushAnswer(mrOk);
        f->BitBtn1Click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].title, QStringLiteral("Failure"));
        QCOMPARE(Dialogs::shown()[0].text, QStringLiteral("Invalid e-mail address!"));
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("Nice"));
    }

    // Worked example: the memo "\n  Great tool.\nThanks & bye = ok  \n\n" is trimmed and each
    // inner \n becomes \r\n, then the choice caption and a lone \r are prefixed. The address is
    // trimmed, and a blank address drops the email field entirely.
    void delivered_data()
    {
        QTest::addColumn<int>("choice"); // 0 none, 1 like, 2 dislike
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("like, address")
            << 1 << "  me+x@mail.example "
            << QStringList{"cmd=feedback", "appname=TALMERA - Brisklet", "version=2.0",
                           "feedback=I like it!\rGreat tool.\r\nThanks & bye = ok",
                           "email=me+x@mail.example"};
        QTest::newRow("dislike, blank address")
            << 2 << "   "
            << QStringList{"cmd=feedback", "appname=TALMERA - Brisklet", "version=2.0",
                           "feedback=I dislike it!\rGreat tool.\r\nThanks & bye = ok"};
        QTest::newRow("no choice")
            << 0 << ""
            << QStringList{"cmd=feedback", "appname=TALMERA - Brisklet", "version=2.0",
                           "feedback=Great tool.\r\nThanks & bye = ok"};
    }
    void delivered()
    {
        QFETCH(int, choice);
        QFETCH(QString, email);
        QFETCH(QStringList, fields);
        // An answer padded with spaces and blank lines still counts as delivered, while
        // notDelivered shows that other text around or instead of OK does not.
        answer("  \r\n\r\nOK \r\n\r\n");
        TFeedbackForm* f = open();
        if (choice == 1)
            f->Image1Click();
        else if (choice == 2)
            f->Image2Click();
        f->Memo1->setPlainText(QStringLiteral("\n  Great tool.\nThanks & bye = ok  \n\n"));
        f->Edit1->setText(email);
        Dialogs::pushAnswer(mrOk);
        f->BitBtn1Click();

        // Exactly one request, sent over TLS to the fixed feedback path, with the form fields in
        // that order.
        const QList<TestRequest> got = m_server->requests();
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0].tls);
        QCOMPARE(got[0].target, QByteArray("/php/feedback.php"));
        QCOMPARE(got[0].formLines(), fields);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].title, QStringLiteral("Success"));
        QCOMPARE(Dialogs::shown()[0].text, successText());
        // The busy cursor is restored once the exchange ends, so no override cursor remains.
        QVERIFY(!QApplication::overrideCursor());
        // QTRY_VERIFY keeps processing events until the QPointer clears, since the form may only
        // be freed from the event loop after closing.
        QTRY_VERIFY(m_form.isNull()); // closed and freed
    }

    void notDelivered_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Lower case, a trailing point, an HTML wrapper and an empty body each count as not
        // delivered.
        QTest::newRow("lower case") << QByteArray("ok");
        QTest::newRow("with a point") << QByteArray("OK.");
        QTest::newRow("HTML page") << QByteArray("<html><body>OK</body></html>");
        QTest::newRow("empty") << QByteArray("");
    }
    void notDelivered()
    {
        QFETCH(QByteArray, body);
        answer(body);
        TFeedbackForm* f = open();
        f->Image1Click();
        f->Memo1->setPlainText(QStringLiteral("Hello"));
        f->Edit1->setText(QStringLiteral("me@mail.example"));
        Dialogs::pushAnswer(mrOk);
        f->BitBtn1Click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].title, QStringLiteral("Failure"));
        QCOMPARE(Dialogs::shown()[0].text, failureText());
        // Everything stays, and Send posts the same again.
        QVERIFY(m_form);
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(f->Edit1->text(), QStringLiteral("me@mail.example"));
        QVERIFY(f->likeSelected());
        // A second box follows the second attempt, so another answer is queued; equal bodies show
        // that nothing was cleared or changed between the attempts.
        Dialogs::pushAnswer(mrOk);
        f->BitBtn1Click();
        const QList<TestRequest> got = m_server->requests();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[1].body, got[0].body);
    }

    void httpsRefusedHttpDelivers()
    {
        // With TLS off, the secure attempt is refused once, the plain attempt then delivers, and
        // the user sees Success.
        m_server->setTls(false);
        TFeedbackForm* f = open();
        f->Memo1->setPlainText(QStringLiteral("Hello"));
        Dialogs::pushAnswer(mrOk);
        f->BitBtn1Click();
        QCOMPARE(m_server->refusedTls(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->requests()[0].tls);
        QCOMPARE(Dialogs::shown()[0].title, QStringLiteral("Success"));
    }

    void serverDown()
    {
        // ClosedPort gives a port where nothing listens, so both attempts fail and the user gets
        // the generic failure text while the form stays open.
        SetMakerHost(QStringLiteral("127.0.0.1:%1").arg(ClosedPort()));
        TFeedbackForm* f = open();
        f->Memo1->setPlainText(QStringLiteral("Hello"));
        Dialogs::pushAnswer(mrOk);
        f->BitBtn1Click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown()[0].text, failureText());
        QVERIFY(!QApplication::overrideCursor()); // restored before the box
        QVERIFY(m_form);
    }

    // Escape must close the form from each control, including the Send button itself.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("message") << "Memo1";
        QTest::newRow("e-mail") << "Edit1";
        QTest::newRow("send") << "BitBtn1";
    }
    // Escape closes and frees the form without posting, even when the memo holds a draft.
    void escapeCloses()
    {
        QFETCH(QString, control);
        TFeedbackForm* f = open();
        f->Memo1->setPlainText(QStringLiteral("draft"));
        QWidget* w = f->findChild<QWidget*>(control);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(m_form.isNull());
        QVERIFY(m_server->requests().isEmpty());
    }

    // Ordinary keys reach the controls as lowercase text and leave the form open, so only Escape
    // closes it.
    void otherKeysStay()
    {
        TFeedbackForm* f = open();
        QTest::keyClick(f->Memo1, Qt::Key_A);
        QTest::keyClick(f->Edit1, Qt::Key_B);
        QVERIFY(m_form);
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("a"));
        QCOMPARE(f->Edit1->text(), QStringLiteral("b"));
    }
};

QTEST_MAIN(TestOnlineFeedback)
#include "test_online_feedback.moc"
