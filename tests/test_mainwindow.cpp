/*
 * Tests for the main form, built from start options that name an executable and a temporary
 * program folder. They check the form's named controls and captions, spin box ranges, timers and
 * menu layout, and that icons load only when a menu first opens. They also check that a failing
 * start-up step is recorded and shown in one error box without stopping the rest of start-up, and
 * that showing and closing the form leaves the program folder empty. Every test starts from a
 * cleared dialog record, so boxes from earlier tests never count.
 */
#include "appstate.h"
#include "dialogs.h"
#include "main.h"
#include "platform.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Only the executable path and program folder are set; every other field keeps its StartOptions
// default.
StartOptions optionsFor(const QString& exe, const QString& folder)
{
    StartOptions o;
    o.exePath = exe;
    o.programFolder = folder;
    return o;
}

// Names come back in the menu's own order, so the comparisons below check order as well as
// membership.
QStringList actionNames(const QMenu* menu)
{
    QStringList names;
    for (const QAction* a : menu->actions())
        names.append(a->objectName());
    return names;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so Dialogs::shown() holds only the boxes
    // of the current one.
    void init() { Dialogs::clearRecord(); }

    // Each row pairs a child's object name with the caption its "text" property must hold; two
    // different children both read "seconds".
    void controlsAndTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("BitBtn2") << "BitBtn2"
                                 << "Select...";
        QTest::newRow("BitBtn5") << "BitBtn5"
                                 << "Select...";
        QTest::newRow("BitBtn3") << "BitBtn3"
                                 << "Insert to List";
        QTest::newRow("Label1") << "Label1"
                                << "Stop Process:";
        QTest::newRow("Label3") << "Label3"
                                << "Start File:";
        QTest::newRow("Label2") << "Label2"
                                << "Stop Start Period:";
        QTest::newRow("Label4") << "Label4"
                                << "Delay Time:";
        QTest::newRow("seconds") << "seconds"
                                 << "seconds";
        QTest::newRow("Label5") << "Label5"
                                << "seconds";
    }
    // Reading the generic "text" property lets one test cover labels and buttons alike, whatever
    // class carries the name.
    void controlsAndTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QTemporaryDir folder;
        TAppForm form(optionsFor(QStringLiteral(BRISKLET_EXE), folder.path()));
        QObject* control = form.findChild<QObject*>(name);
        // The name is the failure message, so a missing child reports which row failed instead of
        // dereferencing null on the next line.
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->property("text").toString(), text);
    }

    void windowAndMenus()
    {
        QTemporaryDir folder;
        TAppForm form(optionsFor(QStringLiteral(BRISKLET_EXE), folder.path()));
        // A normal executable must leave no recorded start-up errors.
        QVERIFY(form.startupErrors().isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("TALMERA - Brisklet"));
        QCOMPARE(form.objectName(), QStringLiteral("AppForm"));

        // Only existence is checked here; the spin boxes and Edit1 are checked further below.
        for (const char* name :
             {"Panel1", "Panel2", "S", "Edit1", "Edit2", "StatusBar1", "BitBtn1"})
            QVERIFY2(form.findChild<QWidget*>(QLatin1String(name)), name);
        auto* period = form.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
        auto* delay = form.findChild<QSpinBox*>(QStringLiteral("SpinEdit2"));
        // Both spin boxes share the upper bound 99999999; the period starts at 10 and the delay at
        // 1.
        QCOMPARE(period->minimum(), 10);
        QCOMPARE(period->maximum(), 99999999);
        QCOMPARE(delay->minimum(), 1);
        QCOMPARE(delay->maximum(), 99999999);
        QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text().isEmpty());

        // Returns null when no QTimer carries the name.
        auto timer = [&](const char* name) { return form.findChild<QTimer*>(QLatin1String(name)); };
        QCOMPARE(timer("Timer1")->interval(), 1000);
        QCOMPARE(timer("TimerChecker")->interval(), 1000);
        // TimerChecker is the one timer required to be running right after construction.
        QVERIFY(timer("TimerChecker")->isActive());
        QCOMPARE(timer("TimerMinimize")->interval(), 1);

        // Exactly three top-level menus in this order; the mnemonic ampersands are part of the
        // text.
        const QList<QAction*> top = form.menuBar()->actions();
        QCOMPARE(top.size(), 3);
        QCOMPARE(top[0]->text(), QStringLiteral("&File"));
        QCOMPARE(top[1]->text(), QStringLiteral("&Options"));
        QCOMPARE(top[2]->text(), QStringLiteral("&Help"));
        QCOMPARE(actionNames(form.File1), QStringList({"RunasAdministrator1", "N2", "Exit1"}));
        QCOMPARE(actionNames(form.Options1), QStringList({"ResettoDefaults1"}));
        QCOMPARE(actionNames(form.Help1),
                 QStringList({"Help2", "N1", "UpdateNotifications1", "UpdateNotificationsBar",
                              "SendFeedback1", "About1"}));
        QCOMPARE(actionNames(form.PopupMenu1), QStringList({"Delete1", "N3", "ShowinExplorer1"}));
        QCOMPARE(form.Help2->shortcut(), QKeySequence(Qt::Key_F1));
        // The action starts checked but disabled, so its state shows while it cannot be toggled.
        QVERIFY(form.UpdateNotifications1->isCheckable());
        QVERIFY(form.UpdateNotifications1->isChecked());
        QVERIFY(!form.UpdateNotifications1->isEnabled());
        // The pictures arrive when a menu first opens (either menu brings all of them).
        const QList<QAction*> pictured = {form.RunasAdministrator1, form.Exit1, form.Help2,
                                          form.SendFeedback1, form.About1};
        // No icon on any of the five actions before a menu opens.
        for (QAction* a : pictured)
            QVERIFY2(a->icon().isNull(), qPrintable(a->objectName()));
        // Emitting aboutToShow directly stands for opening the Help menu; the File actions in the
        // list must gain icons too.
        emit form.Help1->aboutToShow();
        for (QAction* a : pictured)
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        // Elevation makes no sense for root.
        QCOMPARE(form.RunasAdministrator1->isEnabled(), !platform::IsUserAnAdmin());
    }

    void failedStepDoesNotStopStartUp()
    {
        // A program without a version resource: identity fails, the rest still runs.
        QTemporaryDir folder;
        // Cleared first, so the comparison below proves this start set it.
        DataDir.clear();
        // Queues the answer for the one expected error box, so the box returns at once.
        Dialogs::pushAnswer(QString()); // the error box
        TAppForm form(optionsFor(QStringLiteral(VERSION_STUB), folder.path()));
        // Exactly one error, from the identity step; note the two spaces after the full stop in
        // the prefix.
        QCOMPARE(form.startupErrors().size(), 1);
        QVERIFY(form.startupErrors().first().startsWith(QStringLiteral("System Error.  Code: ")));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, form.startupErrors().first());
        // The data folder is the program folder with a trailing slash, so that step ran after the
        // identity failure.
        QCOMPARE(DataDir, folder.path() + QLatin1Char('/'));
        QVERIFY(form.findChild<QTimer*>(QStringLiteral("TimerChecker"))->isActive());
    }

    void startWritesNothingIntoProgramFolder()
    {
        // The form lives in its own scope, so its destructor runs before the folder is listed.
        QTemporaryDir folder;
        {
            TAppForm form(optionsFor(QStringLiteral(BRISKLET_EXE), folder.path()));
            form.show();
            // Processes events for 50 ms, so work deferred from show() gets a chance to run.
            QTest::qWait(50);
        }
        // Hidden entries are included, so even dot-files would make the list non-empty.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
