// "Select..." beside "Stop Process:" in the main window: the picker fills both boxes.
#include "dialogs.h"
#include "discovery_fixture.h"
#include "list.h"
#include "main.h"
#include "pickerlist.h"
#include "services.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the picker once it is showing modally; false when none showed.
void answerPicker(const std::function<void(TFormList*)>& act, bool* seen)
{
    *seen = false;
    // The zero-delay timer is queued before the click that opens the picker, so it fires inside
    // the picker's own modal loop. Arming it after the click would be too late, because the click
    // does not return until the picker closes.
    QTimer::singleShot(0, [act, seen] {
        // Any other modal widget, or none, is ignored here, so `seen` stays false and the test
        // fails on QVERIFY(seen).
        auto* picker = qobject_cast<TFormList*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        *seen = true;
        act(picker);
    });
}

} // namespace

// Each test opens the main window and presses its "Select..." button (BitBtn2). The queued answer
// then drives the picker's list, OK (BitBtn1) or cancel (BitBtn2), and the test checks Edit1 and
// Edit2 afterwards.
class TestDiscoveryMain : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // The bus is shared by every test function and is started once in initTestCase, together with
    // a manager that knows three units.
    PrivateSystemBus m_bus;

    // Every form gets the same executable path, and the temporary folder as its program folder.
    StartOptions options() const
    {
        StartOptions o;
        o.exePath = QStringLiteral(BRISKLET_EXE);
        o.programFolder = m_folder.path();
        return o;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bus.start());
        // Units are given as name:active:sub; serviceChosenThroughTheMainWindow expects only the
        // two active ones to be listed.
        QVERIFY(m_bus.startManager({QStringLiteral("cron.service:active:running"),
                                    QStringLiteral("getty@tty1.service:active:running"),
                                    QStringLiteral("rsync.service:inactive:dead")}));
    }

    void init()
    {
        // serviceChosenThroughTheMainWindow turns ServiceMode on, so it is reset before each test
        // to keep the others in process mode.
        ServiceMode = false;
        Dialogs::clearRecord();
    }

    void selectFillsBothBoxes()
    {
        Helpers helpers;
        helpers.start();
        // Two helper processes run the same executable; the picker must still show that path on
        // one line (lines == 1).
        helpers.start();
        TAppForm form(options());
        form.show();
        bool seen = false;
        int lines = -1;
        answerPicker(
            [&](TFormList* picker) {
                const auto found = picker->ListBox1->findItems(helpers.path(), Qt::MatchExactly);
                lines = int(found.size());
                if (!found.isEmpty())
                    picker->ListBox1->setCurrentItem(found.first());
                picker->BitBtn1->click();
            },
            &seen);
        // This click returns only after the queued answer has pressed a picker button.
        form.BitBtn2->click();
        QVERIFY(seen);
        QCOMPARE(lines, 1);
        QCOMPARE(form.Edit1->text(), helpers.name());
        QCOMPARE(form.Edit2->text(), helpers.path());
    }

    void cancelLeavesBoxesAlone()
    {
        TAppForm form(options());
        form.show();
        form.Edit1->setText(QStringLiteral("typed"));
        form.Edit2->setText(QStringLiteral("/opt/typed"));
        bool seen = false;
        answerPicker(
            [](TFormList* picker) {
                // A row is selected before cancel, so the test shows that a selection alone does
                // not touch either box.
                picker->ListBox1->setCurrentRow(0);
                picker->BitBtn2->click();
            },
            &seen);
        form.BitBtn2->click();
        QVERIFY(seen);
        QCOMPARE(form.Edit1->text(), QStringLiteral("typed"));
        QCOMPARE(form.Edit2->text(), QStringLiteral("/opt/typed"));
    }

    void serviceChosenThroughTheMainWindow()
    {
        TAppForm form(options());
        QStringList direct;
        // The direct listing drops the ".service" suffix and the inactive rsync unit.
        QVERIFY(form.ServiceGetList(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &direct));
        QCOMPARE(direct, QStringList({QStringLiteral("cron"), QStringLiteral("getty@tty1")}));

        ServiceMode = true;
        bool seen = false;
        QStringList shown;
        answerPicker(
            [&](TFormList* picker) {
                for (int i = 0; i < picker->ListBox1->count(); ++i)
                    shown.append(picker->ListBox1->item(i)->text());
                // Row 1 is getty@tty1, because the picker shows exactly the direct list.
                picker->ListBox1->setCurrentRow(1);
                picker->BitBtn1->click();
            },
            &seen);
        form.BitBtn2->click();
        QVERIFY(seen);
        QCOMPARE(shown, direct);
        QCOMPARE(form.Edit1->text(), QStringLiteral("getty@tty1"));
        // In service mode the path box gets this marker instead of a file path.
        QCOMPARE(form.Edit2->text(), QStringLiteral("[SERVICE]"));
    }
};

// QTEST_MAIN builds a QApplication, which the main window and the modal picker need.
QTEST_MAIN(TestDiscoveryMain)
#include "test_discovery_main.moc"
