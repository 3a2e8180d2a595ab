/*
 * Drives the picker dialog TFormList and the free helpers SortNoCase, SortedUnique, PickEntry and
 * ExportEntries against real running programs and a manager on a private system bus. initTestCase
 * starts that bus and a manager with four services, three of them running. init resets the global
 * ServiceMode, the admin check and the dialog record before every test, and refills the two line
 * edits the picker writes into, so a test can tell whether OK changed them. Each test builds a
 * picker on those edits, acts through its buttons, keys or mouse, and then compares the list shown
 * and the edit texts.
 */
#include "ProcessList.h"
#include "dialogs.h"
#include "discovery_fixture.h"
#include "list.h"
#include "pickerlist.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Copies the row texts in row order, so the shown list can be compared as a QStringList.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker text rather than empty bytes, so it never
    // passes for an empty export.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool select(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    // Zero or several exact matches both give false, so the QVERIFY around the call fails rather
    // than selecting the wrong row; a pass also shows the text is listed once.
    if (found.size() != 1)
        return false;
    list->setCurrentItem(found.first());
    return true;
}

} // namespace

class TestPicker : public QObject
{
    Q_OBJECT

    PrivateSystemBus m_bus;
    // The picker's two target fields; tests that cancel or beep check that they still hold the
    // texts init set.
    QLineEdit m_stop;
    QLineEdit m_start;

    // Hands the picker the real service lister, so service mode shows what the manager on the
    // private bus reports.
    static ServiceLister realServices() { return ServiceGetList; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bus.start());
        // Each entry gives a unit name, an active state and a sub-state; the service tests expect
        // only the three running ones, listed without ".service", so cups never shows up.
        QVERIFY(m_bus.startManager({QStringLiteral("sshd.service:active:running"),
                                    QStringLiteral("Avahi-daemon.service:active:running"),
                                    QStringLiteral("cups.service:active:exited"),
                                    QStringLiteral("bluetooth.service:active:running")}));
    }

    void init()
    {
        // ServiceMode outlives each picker (see modeIsKeptAcrossOpenings), so every test starts in
        // process mode, with the admin check answering yes unless the test overrides it.
        ServiceMode = false;
        SetAdminCheckForTest([] { return true; });
        // Cleared here so that the dialogs a test checks are its own.
        Dialogs::clearRecord();
        m_stop.setText(QStringLiteral("stop before"));
        m_start.setText(QStringLiteral("start before"));
    }

    void processListShowsEachProgramOnceSorted()
    {
        Helpers helpers;
        // A second instance of the same program: the list must still hold its path only once.
        helpers.start();
        helpers.start();
        TFormList picker(&m_stop, &m_start, realServices());
        const QStringList shown = items(picker.ListBox1);
        QCOMPARE(shown.count(helpers.path()), 1);
        // The test binary itself is running and must be listed under its cleaned path.
        QVERIFY(shown.contains(QDir::cleanPath(QCoreApplication::applicationFilePath())));

        // Sorted without regard to case, and no two lines equal without regard to case.
        QStringList sorted = shown;
        // SortNoCase gives the reference order; an equal result shows the list was already in it.
        SortNoCase(&sorted);
        QCOMPARE(shown, sorted);
        // Folding case and counting distinct results: the count equals the row count only if no
        // two rows differ in case alone.
        QSet<QString> folded;
        for (const QString& s : shown)
            folded.insert(s.toCaseFolded());
        QCOMPARE(folded.size(), shown.size());

        // Refresh picks up a program started since.
        Helpers later;
        later.start();
        // The list is a snapshot taken when the picker is built; only BitBtn3 reads it again.
        QVERIFY(!items(picker.ListBox1).contains(later.path()));
        picker.BitBtn3->click();
        QCOMPARE(items(picker.ListBox1).count(later.path()), 1);
    }

    void sortedUniqueIgnoresCase()
    {
        const QStringList in{QStringLiteral("/usr/bin/Zed"), QStringLiteral("/opt/b"),
                             QStringLiteral("/usr/bin/zed"), QStringLiteral("/opt/A"),
                             QStringLiteral("/opt/b")};
        // Worked through: "/usr/bin/zed" folds equal to the earlier "/usr/bin/Zed" and the first
        // spelling is kept, the second "/opt/b" is dropped, and three paths remain in case-free
        // order.
        QCOMPARE(SortedUnique(in), QStringList({QStringLiteral("/opt/A"), QStringLiteral("/opt/b"),
                                                QStringLiteral("/usr/bin/Zed")}));
    }

    void okWithExistingPath()
    {
        Helpers helpers;
        helpers.start();
        TFormList picker(&m_stop, &m_start, realServices());
        QVERIFY(select(picker.ListBox1, helpers.path()));
        picker.BitBtn1->click();
        // For a path that is still a file, stop gets its file name and start the full path.
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(m_stop.text(), helpers.name());
        QCOMPARE(m_start.text(), helpers.path());
    }

    void okWithPathThatNoLongerExists()
    {
        // The program's file was removed while it runs: the entry is no file any more.
        Helpers helpers;
        helpers.start();
        QVERIFY(QFile::remove(helpers.path()));
        TFormList picker(&m_stop, &m_start, realServices());
        QVERIFY(select(picker.ListBox1, helpers.path()));
        picker.BitBtn1->click();
        // Once the file is gone, stop gets the whole entry and start stays empty.
        QCOMPARE(m_stop.text(), helpers.path());
        QCOMPARE(m_start.text(), QString());
    }

    void pickEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("start");
        // Rows: a service gives start "[SERVICE]"; an existing path splits into file name and
        // path; an unknown bare name fills stop only; "tool.bin", which pickEntry creates in the
        // current folder, resolves to itself; a folder gives no start.
        QTest::newRow("service") << "sshd" << true << "sshd"
                                 << "[SERVICE]";
        QTest::newRow("existing path") << "/bin/sh" << false << "sh"
                                       << "/bin/sh";
        QTest::newRow("bare name") << "kworker-like" << false << "kworker-like"
                                   << "";
        QTest::newRow("bare name of a file here") << "tool.bin" << false << "tool.bin"
                                                  << "tool.bin";
        QTest::newRow("folder is no file") << "/tmp" << false << "/tmp"
                                           << "";
    }
    void pickEntry()
    {
        QFETCH(QString, entry);
        QFETCH(bool, service);
        QFETCH(QString, stop);
        QFETCH(QString, start);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // A temporary current folder holds an empty tool.bin, so a bare name can resolve against
        // it.
        QDir::setCurrent(dir.path());
        QFile tool(QStringLiteral("tool.bin"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.close();
        const PickedEntry picked = PickEntry(entry, service);
        // The old folder is restored before the QCOMPAREs, because a failing compare returns at
        // once and would otherwise leave the process in a folder QTemporaryDir is about to remove.
        QDir::setCurrent(previous);
        QCOMPARE(picked.stop, stop);
        QCOMPARE(picked.start, start);
    }

    void serviceModeListsRunningServicesAndOkMarksThem()
    {
        TFormList picker(&m_stop, &m_start, realServices());
        picker.Button2->click();
        QVERIFY(ServiceMode);
        // Button2 switches to services; the list is the running ones in case-free order, so
        // "Avahi-daemon" comes before "bluetooth".
        QCOMPARE(items(picker.ListBox1),
                 QStringList({QStringLiteral("Avahi-daemon"), QStringLiteral("bluetooth"),
                              QStringLiteral("sshd")}));
        QVERIFY(select(picker.ListBox1, QStringLiteral("sshd")));
        picker.BitBtn1->click();
        QCOMPARE(m_stop.text(), QStringLiteral("sshd"));
        QCOMPARE(m_start.text(), QStringLiteral("[SERVICE]"));
    }

    void modeIsKeptAcrossOpenings()
    {
        {
            TFormList first(&m_stop, &m_start, realServices());
            // More than three rows tells the process list apart from the three-entry service list.
            QVERIFY(items(first.ListBox1).size() > 3);
            first.Button2->click();
            // Even a cancelled picker leaves the mode it switched to, so the second one opens
            // straight on services and the third, after Button1, on processes again.
            first.BitBtn2->click();
        }
        TFormList second(&m_stop, &m_start, realServices());
        QCOMPARE(items(second.ListBox1).size(), 3);
        QCOMPARE(items(second.ListBox1).constFirst(), QStringLiteral("Avahi-daemon"));
        second.Button1->click();
        QVERIFY(!ServiceMode);
        QVERIFY(items(second.ListBox1).size() > 3);
        TFormList third(&m_stop, &m_start, realServices());
        QVERIFY(items(third.ListBox1).size() > 3);
    }

    void servicesWithoutAdminWarnOnly()
    {
        SetAdminCheckForTest([] { return false; });
        TFormList picker(&m_stop, &m_start, realServices());
        const QStringList before = items(picker.ListBox1);
        // An empty queued answer closes the warning the refused switch shows; mode and list must
        // stay as they were.
        Dialogs::pushAnswer(QString());
        picker.Button2->click();
        QVERIFY(!ServiceMode);
        QCOMPARE(items(picker.ListBox1), before);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().constFirst().title, QStringLiteral("WARNING"));
        QCOMPARE(Dialogs::shown().constFirst().text,
                 QStringLiteral("Administrator privileges are required!"));
    }

    void noManagerGivesEmptyServiceListWithoutMessage()
    {
        m_bus.stopManager();
        // With no manager and service mode on, the expected result is an empty list and no message
        // at all.
        ServiceMode = true;
        TFormList picker(&m_stop, &m_start, realServices());
        QCOMPARE(picker.ListBox1->count(), 0);
        QVERIFY(Dialogs::shown().isEmpty());
        // Restarted with only the three running services, so later service tests still find the
        // same list.
        QVERIFY(m_bus.startManager({QStringLiteral("sshd.service:active:running"),
                                    QStringLiteral("Avahi-daemon.service:active:running"),
                                    QStringLiteral("bluetooth.service:active:running")}));
    }

    void okWithNothingSelectedBeepsAndStays()
    {
        TFormList picker(&m_stop, &m_start, realServices());
        picker.show();
        QVERIFY(picker.ListBox1->count() > 0);
        // Clearing the current item leaves nothing selected: OK must beep once, keep the dialog
        // open and leave both fields untouched.
        picker.ListBox1->setCurrentItem(nullptr);
        picker.BitBtn1->click();
        QCOMPARE(Dialogs::beeps(), 1);
        QVERIFY(picker.isVisible());
        QCOMPARE(m_stop.text(), QStringLiteral("stop before"));
        QCOMPARE(m_start.text(), QStringLiteral("start before"));
    }

    void cancelEscapeAndEnter()
    {
        Helpers helpers;
        helpers.start();
        {
            TFormList picker(&m_stop, &m_start, realServices());
            picker.show();
            QVERIFY(select(picker.ListBox1, helpers.path()));
            // Cancel via BitBtn2, then Escape, then Return; only the Return picker may change the
            // fields.
            picker.BitBtn2->click();
            QCOMPARE(picker.result(), int(QDialog::Rejected));
            QVERIFY(!picker.isVisible());
        }
        {
            TFormList picker(&m_stop, &m_start, realServices());
            picker.show();
            // The window must be exposed before key events are sent so they reach the list.
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QVERIFY(select(picker.ListBox1, helpers.path()));
            QTest::keyClick(picker.ListBox1, Qt::Key_Escape);
            QCOMPARE(picker.result(), int(QDialog::Rejected));
            QVERIFY(!picker.isVisible());
        }
        QCOMPARE(m_stop.text(), QStringLiteral("stop before"));
        QCOMPARE(m_start.text(), QStringLiteral("start before"));
        {
            TFormList picker(&m_stop, &m_start, realServices());
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QVERIFY(select(picker.ListBox1, helpers.path()));
            QTest::keyClick(picker.ListBox1, Qt::Key_Return);
            QCOMPARE(picker.result(), int(QDialog::Accepted));
        }
        QCOMPARE(m_stop.text(), helpers.name());
        QCOMPARE(m_start.text(), helpers.path());
    }

    void doubleClickChooses()
    {
        Helpers helpers;
        helpers.start();
        TFormList picker(&m_stop, &m_start, realServices());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const auto found = picker.ListBox1->findItems(helpers.path(), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // Scrolling first keeps the row's centre inside the viewport; the single click selects the
        // row and the double click then accepts it.
        picker.ListBox1->scrollToItem(found.first());
        const QPoint at = picker.ListBox1->visualItemRect(found.first()).center();
        QTest::mouseClick(picker.ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(picker.ListBox1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(m_stop.text(), helpers.name());
        QCOMPARE(m_start.text(), helpers.path());
    }

    void exportWritesBomAndCrLf()
    {
        ServiceMode = true;
        TFormList picker(&m_stop, &m_start, realServices());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("services.txt"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Old content longer than any export, so the comparison shows the file is replaced,
            // not overwritten from its start.
            old.write(QByteArray(4096, 'x'));
        }
        Dialogs::pushAnswer(file);
        picker.BitBtn4->click();
        // A byte order mark, then each line ended by CR LF, the last one included.
        QCOMPARE(readAll(file), QByteArray("\xEF\xBB\xBF"
                                           "Avahi-daemon\r\nbluetooth\r\nsshd\r\n"));

        // Cancelled: nothing written.
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        // An empty answer stands for a cancelled save dialog.
        Dialogs::pushAnswer(QString());
        picker.BitBtn4->click();
        QVERIFY(!QFile::exists(other));

        // No extension given: ".txt" is added.
        Dialogs::pushAnswer(dir.filePath(QStringLiteral("plain")));
        picker.BitBtn4->click();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("plain.txt"))));
    }

    void exportEntries_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("bytes");
        // An empty list still gets the three mark bytes; each entry is written as UTF-8, so "ö"
        // becomes C3 B6, followed by CR LF.
        QTest::newRow("empty list") << QStringList() << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("one") << QStringList{QStringLiteral("/usr/bin/a")}
                             << QByteArray("\xEF\xBB\xBF/usr/bin/a\r\n");
        QTest::newRow("not ascii")
            << QStringList{QStringLiteral("/opt/k\u00f6ln"), QStringLiteral("\u65e5\u672c")}
            << QByteArray("\xEF\xBB\xBF/opt/k\xC3\xB6ln\r\n"
                          "\xE6\x97\xA5\xE6\x9C\xAC\r\n");
    }
    void exportEntries()
    {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.txt"));
        QString error;
        QVERIFY(ExportEntries(file, entries, &error));
        QCOMPARE(readAll(file), bytes);
    }

    void exportEmptyListAndUnwritableTarget()
    {
        m_bus.stopManager();
        ServiceMode = true;
        TFormList picker(&m_stop, &m_start, realServices());
        QCOMPARE(picker.ListBox1->count(), 0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("empty.txt"));
        Dialogs::pushAnswer(file);
        picker.BitBtn4->click();
        // An empty list exports as the byte order mark alone.
        QCOMPARE(readAll(file).size(), 3);

        // A folder that does not exist: a clear message, nothing else.
        const QString bad = dir.filePath(QStringLiteral("missing/list.txt"));
        Dialogs::pushAnswer(bad);
        Dialogs::pushAnswer(QString());
        picker.BitBtn4->click();
        // Index 0 is the first export's save dialog, index 1 the second one's, so the message
        // follows at index 2.
        QCOMPARE(Dialogs::shown().size(), 3); // two save dialogs, one message
        QCOMPARE(Dialogs::shown().at(2).what, QStringLiteral("message"));
        QVERIFY(Dialogs::shown().at(2).text.startsWith(
            QStringLiteral("Cannot create file \"%1\".").arg(bad)));
        QVERIFY(!QFile::exists(bad));
    }
};

QTEST_MAIN(TestPicker)
#include "test_picker.moc"
