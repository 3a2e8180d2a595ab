/*
 * Tests MessageDlgCustom and the Dialogs helpers. answerWith queues a zero-delay timer before the
 * modal call; once the dialog's own event loop runs it, the timer records the title, the captions
 * of the buttons in creation order, and which buttons are the default and the escape button, and
 * then presses a key so the blocking call returns. queuedAnswersSkipTheDialog takes the other
 * path: answers queued with pushAnswer are returned without any dialog, and the calls are still
 * recorded for shown().
 */
#include "dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// What answerWith saw on the dialog; empty strings mean the dialog had no such button.
struct Seen
{
    QString title;
    QStringList buttons; // in creation order
    QString defaultButton;
    QString escapeButton;
};

// Inspects the dialog once it is up, then presses `key` on it.
void answerWith(Qt::Key key, Seen* seen, bool* answered)
{
    // A zero-delay timer fires only after the modal dialog has started its event loop, which is
    // what makes the dialog findable here.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no message box is active, answered stays false and the test's QVERIFY fails.
        if (!box)
            return;
        seen->title = box->windowTitle();
        // Children keep their creation order; QMessageBox::buttons() groups by role.
        for (QPushButton* b : box->findChildren<QPushButton*>())
            seen->buttons.append(b->text());
        if (box->defaultButton())
            seen->defaultButton = box->defaultButton()->text();
        if (box->escapeButton())
            seen->escapeButton = box->escapeButton()->text();
        *answered = true;
        // The key goes to the box itself, so its default or escape button answers as a user's key
        // press would.
        QTest::keyClick(box, key);
    });
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void lookupReturnsItsArgument()
    {
        // The text comes back unchanged, even when it is empty or holds a format mark such as %s.
        QCOMPARE(LookupText(QString()), QString());
        QCOMPARE(LookupText(QStringLiteral("About %s")), QStringLiteral("About %s"));
    }

    void confirmationKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter answers Yes") << int(Qt::Key_Return) << int(mrYes);
        QTest::newRow("Escape answers No") << int(Qt::Key_Escape) << int(mrNo);
    }
    void confirmationKeys()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        Seen seen;
        bool answered = false;
        answerWith(Qt::Key(key), &seen, &answered);
        // Blocks until the timer set up above presses the key, then returns the result of the
        // button that was chosen.
        const int got = MessageDlgCustom(
            QStringLiteral("Restart Application?"), MsgDlgType::Confirmation, mbYes | mbNo,
            QStringLiteral("Confirmation"), {QStringLiteral("Yes"), QStringLiteral("No")});
        QVERIFY(answered);
        QCOMPARE(got, result);
        QCOMPARE(seen.title, QStringLiteral("Confirmation"));
        QCOMPARE(seen.buttons, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
        QCOMPARE(seen.defaultButton, QStringLiteral("Yes"));
        QCOMPARE(seen.escapeButton, QStringLiteral("No"));
    }

    void captionsFollowCreationOrder_data()
    {
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("escapeButton");
        // Captions go to the buttons in creation order; buttons left over keep their standard
        // text, and spare captions are ignored.
        QTest::newRow("two captions, three buttons")
            << unsigned(mbYes | mbNo | mbCancel) << QStringList{"Ja", "Nein"}
            << QStringList{"Ja", "Nein", "Cancel"} << "Ja"
            << "Cancel";
        QTest::newRow("three captions, two buttons")
            << unsigned(mbYes | mbNo) << QStringList{"A", "B", "C"} << QStringList{"A", "B"} << "A"
            << "B";
        // The set's order does not matter: Cancel is created after OK.
        QTest::newRow("OK and Cancel") << unsigned(mbCancel | mbOK) << QStringList{"first"}
                                       << QStringList{"first", "Cancel"} << "first"
                                       << "Cancel";
        QTest::newRow("Retry is default, nothing answers Escape")
            << unsigned(mbAbort | mbRetry | mbIgnore) << QStringList{}
            << QStringList{"&Abort", "&Retry", "&Ignore"} << "&Retry" << QString();
        QTest::newRow("OK alone answers Escape")
            << unsigned(mbOK) << QStringList{} << QStringList{"OK"} << "OK"
            << "OK";
    }
    void captionsFollowCreationOrder()
    {
        QFETCH(unsigned, buttons);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, expected);
        QFETCH(QString, defaultButton);
        QFETCH(QString, escapeButton);
        Seen seen;
        bool answered = false;
        // Escape closes a dialog that has an escape button; otherwise Enter does.
        answerWith(escapeButton.isEmpty() ? Qt::Key_Return : Qt::Key_Escape, &seen, &answered);
        MessageDlgCustom(QStringLiteral("text"), MsgDlgType::Warning, buttons,
                         QStringLiteral("Caption"), captions);
        QVERIFY(answered);
        QCOMPARE(seen.buttons, expected);
        QCOMPARE(seen.defaultButton, defaultButton);
        QCOMPARE(seen.escapeButton, escapeButton);
    }

    void queuedAnswersSkipTheDialog()
    {
        // Starts with an empty record, so the counts below include only the calls made here.
        Dialogs::clearRecord();
        // Answers are queued in order and used by the next calls: the number by the message and
        // the path by the file picker.
        Dialogs::pushAnswer(int(mrNo));
        Dialogs::pushAnswer(QStringLiteral("/tmp/picked.exe"));
        QCOMPARE(MessageDlgCustom(QStringLiteral("Restart Application?"), MsgDlgType::Confirmation,
                                  mbYes | mbNo, QStringLiteral("Confirmation"), {}),
                 int(mrNo));
        QCOMPARE(Dialogs::openFileName(nullptr, QString(), QString(), QStringLiteral("*")),
                 QStringLiteral("/tmp/picked.exe"));
        Dialogs::beep();
        // Both skipped dialogs are still recorded, and the message text is kept, as the next check
        // shows.
        QCOMPARE(Dialogs::shown().size(), 2);
        QCOMPARE(Dialogs::shown().at(0).text, QStringLiteral("Restart Application?"));
        QCOMPARE(Dialogs::beeps(), 1);
    }
};

// The dialogs need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
