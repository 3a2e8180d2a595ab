/*
 * Drives the main window TAppForm end to end in a temporary program folder. It covers the schedule
 * grid of stop and start entries saved to list.csv, the period and delay spin boxes saved to
 * settings.ini, the countdown button and timer, and the menu actions. Dialogs records each
 * message, beep and file chooser, and pushAnswer queues the reply each one gets. Clock's wait hook
 * records each pause, so a run can be watched without sleeping. init clears both before each test
 * and cleanup resets the clock and restart hook, so no test sees another's answers or waits.
 */
#include "appstate.h"
#include "clock.h"
#include "countdown.h"
#include "dialogs.h"
#include "main.h"
#include "platform.h"
#include "schedulemodel.h"
#include "scheduler_processes.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The prefix of every settings file the form writes.
const QByteArray kBom("\xEF\xBB\xBF");

// Only the executable path and program folder are set; the folder becomes DataDir, where the form
// reads and writes its files.
StartOptions optionsFor(const QString& folder)
{
    StartOptions o;
    o.exePath = QStringLiteral(BRISKLET_EXE);
    o.programFolder = folder;
    return o;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Grid row 0 holds the headers, so entries start at row 1; the result includes the empty last row
// kept for new input.
QList<QStringList> entries(TAppForm& form)
{
    QList<QStringList> rows;
    const ScheduleModel* m = form.scheduleModel();
    for (int r = 1; r < m->gridRowCount(); ++r)
        rows.append({m->cell(0, r), m->cell(1, r)});
    return rows;
}

// Grid rows count the header as row 0 while model rows start at 0, hence the minus one.
void selectRow(TAppForm& form, int gridRow)
{
    form.S->setCurrentIndex(form.scheduleModel()->index(gridRow - 1, 0));
}

} // namespace

class TestScheduleWindow : public QObject
{
    Q_OBJECT

    QStringList m_waits;

private slots:
    void init()
    {
        Dialogs::clearRecord();
        m_waits.clear();
        // Each pause is recorded in milliseconds, so a test can tell whether a run happened.
        Clock::setWaitHook([this](qint64 ms) { m_waits << QString::number(ms); });
    }
    void cleanup()
    {
        Clock::reset();
        // An empty function removes any restart hook a test installed.
        TAppForm::setRestartHookForTest({});
    }

    void firstStart()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        QVERIFY(form.startupErrors().isEmpty());
        QCOMPARE(DataDir, dir.path() + QLatin1Char('/'));
        QCOMPARE(form.S->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Stop"));
        QCOMPARE(form.S->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Start"));
        // The single model row is the empty row for new entries.
        QCOMPARE(form.S->model()->rowCount(), 1);
        QCOMPARE(form.SpinEdit1->value(), 600);
        QCOMPARE(form.SpinEdit2->value(), 3);
        // "&&" shows as one "&" on the button; 600 is the default period.
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (600 s)"));
        QVERIFY(form.Timer1->isActive());
        // Starting with the defaults writes neither file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("settings.ini"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("list.csv"))));
    }

    void storedSettingsAtStart_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QByteArray>("written"); // empty: the file stays as it was
        QTest::newRow("period 30") << QByteArray("[Settings]\r\nPeriod=30\r\n") << 30 << 3
                                   << kBom + "[Settings]\r\nPeriod=30\r\n\r\n";
        // A stored period below 10 is raised to 10, and the raised value is written back.
        QTest::newRow("period 5 raised to 10") << QByteArray("[Settings]\r\nPeriod=5\r\n") << 10
                                               << 3 << kBom + "[Settings]\r\nPeriod=10\r\n\r\n";
        // The hex delay is read as 16 and written back in decimal.
        QTest::newRow("hexadecimal delay") << QByteArray("[Settings]\r\nDelay=0x10\r\n") << 600
                                           << 16 << kBom + "[Settings]\r\nDelay=16\r\n\r\n";
        // Values equal to the defaults leave the file untouched, even with the LF line ends a
        // rewrite would change.
        QTest::newRow("defaults stored: nothing written")
            << kBom + "[Settings]\nPeriod=600\nDelay=3\n"
            << 600 << 3 << QByteArray();
        // An unreadable settings file is removed and the defaults apply, with no start-up error.
        QTest::newRow("not UTF-8: started afresh")
            << QByteArray("[Settings]\r\nPeriod=\xFF\r\n") << 600 << 3 << QByteArray("<missing>");
    }
    void storedSettingsAtStart()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, period);
        QFETCH(int, delay);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        writeFile(path, stored);
        TAppForm form(optionsFor(dir.path()));
        QVERIFY(form.startupErrors().isEmpty());
        QCOMPARE(form.SpinEdit1->value(), period);
        QCOMPARE(form.SpinEdit2->value(), delay);
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (%1 s)").arg(period));
        // An empty "written" means the stored bytes must still be there.
        QCOMPARE(readFile(path), written.isEmpty() ? stored : written);
    }

    // An unreadable list or settings file is reported, and the later start-up steps
    // still run: the countdown is never silently left off.
    void unreadableFilesAtStart()
    {
        QTemporaryDir dir;
        // Even root cannot read this "file" from its start.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"),
                            dir.filePath(QStringLiteral("list.csv"))));
        // settings.ini is made a folder with something inside it, so it cannot be opened as a
        // file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.ini")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.ini/inside")));
        // One empty reply for each of the two start-up messages.
        Dialogs::pushAnswer(QString());
        Dialogs::pushAnswer(QString());
        TAppForm form(optionsFor(dir.path()));
        QCOMPARE(form.startupErrors().size(), 2);
        QVERIFY(form.startupErrors().at(0).startsWith(QStringLiteral("Cannot open file")));
        QVERIFY(form.startupErrors().at(1).startsWith(QStringLiteral("Cannot open file")));
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (600 s)"));
        // A later change says why it cannot be stored.
        Dialogs::pushAnswer(QString());
        // Changing the delay tries to save settings.ini and shows a third message.
        form.SpinEdit2->setValue(4);
        QCOMPARE(Dialogs::shown().size(), 3);
        QVERIFY(Dialogs::shown().at(2).text.startsWith(QStringLiteral("Cannot create file")));
    }

    void listAndSettingsSurviveARestart()
    {
        QTemporaryDir dir;
        QByteArray list;
        QByteArray settings;
        {
            TAppForm form(optionsFor(dir.path()));
            form.Edit1->setText(QStringLiteral("bsk-editor"));
            // A start path with a comma in it.
            form.Edit2->setText(QStringLiteral("/opt/edit,or/run"));
            // The insert button adds Edit1 and Edit2 as a row and saves the list.
            form.BitBtn3->click();
            QVERIFY(form.InsertRow(QStringLiteral("caf\u00E9"), QStringLiteral("/x y/z")));
            form.SpinEdit1->setValue(120);
            form.SpinEdit2->setValue(5);
            list = readFile(dir.filePath(QStringLiteral("list.csv")));
            settings = readFile(dir.filePath(QStringLiteral("settings.ini")));
        }
        // The comma in a cell made the list switch to ";".
        QCOMPARE(list, QByteArray("bsk-editor;/opt/edit,or/run;\r\ncaf\xC3\xA9;/x y/z;\r\n"));
        // Period comes before Delay because it was changed first.
        QCOMPARE(settings, kBom + "[Settings]\r\nPeriod=120\r\nDelay=5\r\n\r\n");

        TAppForm again(optionsFor(dir.path()));
        // Both rows come back, then the empty row; the non-ASCII name survives because the list is
        // stored as UTF-8.
        QCOMPARE(entries(again),
                 (QList<QStringList>{
                     {"bsk-editor", "/opt/edit,or/run"}, {"caf\u00E9", "/x y/z"}, {"", ""}}));
        QCOMPARE(again.SpinEdit1->value(), 120);
        QCOMPARE(again.SpinEdit2->value(), 5);
        QCOMPARE(again.BitBtn1->text(), QStringLiteral("Stop && Start (120 s)"));
        // Opening again rewrites neither file.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("list.csv"))), list);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("settings.ini"))), settings);
    }

    void insertRefusals_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        QTest::newRow("no stop") << ""
                                 << "/bin/true"
                                 << "Fill in the blanks!";
        QTest::newRow("no start") << "true"
                                  << ""
                                  << "Fill in the blanks!";
        // A semicolon in the start path is refused with a message that quotes the value.
        QTest::newRow("semicolon") << "true"
                                   << "/opt/a;b"
                                   << "\"/opt/a;b\" contains \";\"";
    }
    void insertRefusals()
    {
        QFETCH(QString, stop);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        form.Edit1->setText(stop);
        form.Edit2->setText(start);
        Dialogs::pushAnswer(QString());
        form.BitBtn3->click();
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().at(0).title, QStringLiteral("WARNING"));
        QVERIFY2(Dialogs::shown().at(0).text.startsWith(message),
                 qPrintable(Dialogs::shown().at(0).text));
        // Two grid rows, the header and the empty row: nothing was added and no list was written.
        QCOMPARE(form.scheduleModel()->gridRowCount(), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("list.csv"))));
        QCOMPARE(form.Edit1->text(), stop); // the boxes keep their text
    }

    void insertAndDelete()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.csv"));
        TAppForm form(optionsFor(dir.path()));
        QVERIFY(form.InsertRow(QStringLiteral("a"), QStringLiteral("b")));
        QCOMPARE(form.scheduleModel()->gridRowCount(), 3);
        // With no comma in any cell the separator is ",", and each line ends with one before CRLF.
        QCOMPARE(readFile(list), QByteArray("a,b,\r\n"));
        // Duplicate rows are accepted.
        QVERIFY(form.InsertRow(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(form.InsertRow(QStringLiteral("c"), QStringLiteral("d")));
        QCOMPARE(readFile(list), QByteArray("a,b,\r\na,b,\r\nc,d,\r\n"));

        // The Delete key on the grid deletes the current row.
        selectRow(form, 2);
        QTest::keyClick(form.S, Qt::Key_Delete);
        QCOMPARE(readFile(list), QByteArray("a,b,\r\nc,d,\r\n"));

        // The empty last row: nothing deleted, the file written again.
        selectRow(form, 3);
        // Removing the file first shows that the delete action saves the list even when it deletes
        // nothing.
        QFile::remove(list);
        form.Delete1->trigger();
        QCOMPARE(readFile(list), QByteArray("a,b,\r\nc,d,\r\n"));

        // Deleting row 2 and then row 1 leaves an empty file, not a missing one.
        selectRow(form, 2);
        form.Delete1->trigger();
        selectRow(form, 1);
        form.Delete1->trigger();
        QCOMPARE(readFile(list), QByteArray());
        QCOMPARE(form.scheduleModel()->gridRowCount(), 2);
    }

    void rowWithoutStopCannotBeDeleted()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("list.csv"));
        // The file uses ";", and its first row has an empty stop.
        writeFile(list, ";b;\r\nc;d;\r\n");
        TAppForm form(optionsFor(dir.path()));
        selectRow(form, 1);
        form.Delete1->trigger();
        // Both rows and the empty row remain, and the file is untouched.
        QCOMPARE(entries(form).size(), 3);
        QCOMPARE(readFile(list), QByteArray(";b;\r\nc;d;\r\n"));
    }

    void saveFailureIsShownAndRowKept()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        // list.csv becomes a folder: it cannot be replaced by a file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("list.csv")));
        Dialogs::pushAnswer(QString());
        // InsertRow still returns true when saving fails; the row stays in the grid and the error
        // is shown.
        QVERIFY(form.InsertRow(QStringLiteral("a"), QStringLiteral("b")));
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().at(0).text.startsWith(QStringLiteral("Cannot create file")));
        QCOMPARE(form.scheduleModel()->cell(0, 1), QStringLiteral("a"));
    }

    void chooseStartFile()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        form.Edit1->setText(QStringLiteral("keep"));
        // The queued reply is the path the file chooser returns.
        Dialogs::pushAnswer(QStringLiteral("/opt/tool/run.sh"));
        form.BitBtn5->click();
        QCOMPARE(form.Edit2->text(), QStringLiteral("/opt/tool/run.sh"));
        // The chooser's record begins with its filter string.
        QVERIFY(Dialogs::shown().at(0).text.startsWith(
            QStringLiteral("Executable Files (*.exe;*.bat) (*.exe *.bat);;EXE File (*.exe)")));
        Dialogs::pushAnswer(QString()); // cancelled
        form.BitBtn5->click();
        QCOMPARE(form.Edit2->text(), QStringLiteral("/opt/tool/run.sh"));
        QCOMPARE(form.Edit1->text(), QStringLiteral("keep"));
    }

    void showInExplorerBeeps()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        // The rows are a service entry, a folder as start, and the empty row; selecting each and
        // triggering the action adds exactly one beep.
        form.InsertRow(QStringLiteral("svc"), QStringLiteral("[SERVICE]"));
        form.InsertRow(QStringLiteral("x"), dir.path());
        for (int row = 1; row <= 3; ++row) {
            selectRow(form, row);
            form.ShowinExplorer1->trigger();
            QCOMPARE(Dialogs::beeps(), row);
        }
    }

    // The countdown runs the schedule at zero; the run works through the list, keeps the
    // timer off, and restarts the count at period + 1.
    void countdownRunsTheList()
    {
        QTemporaryDir dir;
        Copies copies;
        // A per-run name, so only the copy started here can match.
        const QString name = copies.name(QStringLiteral("bskwin%1"));
        const int victim = copies.start(copies.install(name));
        // The test later waits for a ".marker" file beside the script as proof that it ran.
        const QString script = makeStartScript(copies.folder() + QStringLiteral("/start.sh"));
        // Period 10 and delay 2 keep the run short: ten ticks, then waits of 2000 and 500 ms.
        writeFile(dir.filePath(QStringLiteral("settings.ini")),
                  "[Settings]\r\nPeriod=10\r\nDelay=2\r\n");
        TAppForm form(optionsFor(dir.path()));
        QVERIFY(form.InsertRow(name, script));
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (10 s)"));

        QStringList seen;
        // Each pause records its length, the status text, the caption and the timer state, then
        // clicks the button, which must change nothing while the run is in progress.
        Clock::setWaitHook([&](qint64 ms) {
            seen << QStringLiteral("%1|%2|%3|%4")
                        .arg(ms)
                        .arg(form.statusText(), form.BitBtn1->text())
                        .arg(form.Timer1->isActive());
            form.BitBtn1->click(); // refused: a run is in progress
        });
        // Nine ticks take the count from 10 down to 1 without a run.
        for (int i = 0; i < 9; ++i)
            form.Timer1Timer();
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (1 s)"));
        QVERIFY(seen.isEmpty());
        // The tenth tick reaches zero and runs the list.
        form.Timer1Timer();
        // The stop waits delay × 1000 = 2000 ms and the start 500 ms; in both, the caption drops
        // its count and the timer is off.
        QCOMPARE(seen, (QStringList{
                           QStringLiteral("2000|Stopping: %1|Stop && Start|0").arg(name),
                           QStringLiteral("500|Starting: %1|Stop && Start|0").arg(script),
                       }));
        // After the run the count is period + 1 = 11, so the next tick shows 10.
        QCOMPARE(form.SecondsLeft, qint64(11));
        QVERIFY(form.Timer1->isActive());
        form.Timer1->stop(); // the test ticks by itself
        QCOMPARE(form.statusText(), QString());
        QCOMPARE(Dialogs::beeps(), 0);
        QVERIFY(copies.killed(victim));
        // The script runs by itself, so its marker is awaited for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".marker")), 10000);
        form.Timer1Timer();
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (10 s)"));
    }

    // A tick repaints the run button alone: its size holds the widest caption, so the
    // panel is never laid out again for it.
    void tickLeavesTheLayoutAlone()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Timer1->stop(); // the test ticks by itself
        // Equal minimum and maximum fix the button's size.
        QCOMPARE(form.BitBtn1->minimumSize(), form.BitBtn1->maximumSize());
        // The caption for the largest spin value is the widest one; with "&&" shown as "&" it must
        // fit inside the button.
        QString widest = CountdownCaption(kSpinMaximum);
        widest.replace(QStringLiteral("&&"), QStringLiteral("&"));
        QVERIFY(form.BitBtn1->fontMetrics().horizontalAdvance(widest) < form.BitBtn1->width());

        struct LayoutRequests : QObject
        {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } requests;
        // Counts the layout requests that reach the panel holding the button.
        form.Panel1->installEventFilter(&requests);
        // Requests left over from showing the window are flushed before counting starts.
        QCoreApplication::processEvents();
        requests.count = 0;
        form.SecondsLeft = 100000;
        for (int i = 0; i < 3; ++i) {
            form.Timer1Timer(); // 99999, 99998, 99997: the caption grows and shrinks
            QCoreApplication::processEvents();
        }
        QCOMPARE(form.BitBtn1->text(), QStringLiteral("Stop && Start (99997 s)"));
        QCOMPARE(requests.count, 0);
    }

    void emptyListBeeps()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        // With an empty list, a click beeps, sets the status and restarts the count at 600 + 1
        // without any wait.
        form.SecondsLeft = 50;
        form.BitBtn1->click();
        QVERIFY(m_waits.isEmpty());
        QCOMPARE(Dialogs::beeps(), 1);
        QCOMPARE(form.statusText(), QStringLiteral("No file inserted!"));
        QCOMPARE(form.SecondsLeft, qint64(601));
        QVERIFY(form.Timer1->isActive());
    }

    // Typing "120" into the period: the partial "1" never becomes the period.
    void typedPeriodTakesEffectOnlyWithinBounds()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings.ini"));
        TAppForm form(optionsFor(dir.path()));
        form.show();
        // Keys go to the spin box's own line edit, as typing would.
        QLineEdit* edit = form.SpinEdit1->findChild<QLineEdit*>();
        QVERIFY(edit);
        form.SpinEdit1->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // "1" is below 10, so neither the count nor the file changes.
        QTest::keyClicks(edit, QStringLiteral("1"));
        QCOMPARE(form.SecondsLeft, qint64(600)); // as the start left it
        QVERIFY(!QFile::exists(settings));
        QTest::keyClicks(edit, QStringLiteral("2"));
        // "12" is accepted: the count becomes 12 + 1 = 13.
        QCOMPARE(form.SecondsLeft, qint64(13));
        QTest::keyClicks(edit, QStringLiteral("0"));
        QCOMPARE(form.SecondsLeft, qint64(121));
        // Each accepted value is saved, so the file now holds 120.
        QCOMPARE(readFile(settings), kBom + "[Settings]\r\nPeriod=120\r\n\r\n");
    }

    void settingsWriteFailureIsShown()
    {
        QTemporaryDir dir;
        TAppForm form(optionsFor(dir.path()));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.ini")));
        Dialogs::pushAnswer(QString());
        // The save fails because settings.ini is a folder, and the failure is shown.
        form.SpinEdit1->setValue(99);
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().at(0).text.startsWith(QStringLiteral("Cannot create file")));
        // The count is not updated when the value could not be stored.
        QCOMPARE(form.SecondsLeft, qint64(600));
        // The spin box still shows the value that could not be stored.
        QCOMPARE(form.SpinEdit1->value(), 99);
    }

    void resetToDefaults()
    {
        QTemporaryDir dir;
        QStringList restarted;
        // The hook receives the path the form would restart with.
        TAppForm::setRestartHookForTest([&](const QString& p) { restarted << p; });
        TAppForm form(optionsFor(dir.path()));
        form.InsertRow(QStringLiteral("a"), QStringLiteral("b"));
        form.SpinEdit2->setValue(7);
        const QString other = dir.filePath(QStringLiteral("keep.txt"));
        writeFile(other, "x");

        // Declining the confirmation deletes nothing and does not restart.
        Dialogs::pushAnswer(mrNo);
        form.ResettoDefaults1->trigger();
        QCOMPARE(Dialogs::shown().at(0).what, QStringLiteral("confirm"));
        QCOMPARE(Dialogs::shown().at(0).title, QStringLiteral("Confirmation"));
        QCOMPARE(Dialogs::shown().at(0).text, QStringLiteral("Restart Application?"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("list.csv"))));
        QVERIFY(restarted.isEmpty());

        // Accepting deletes list.csv and settings.ini but keeps other files, passes the executable
        // path to the restart hook and stops the timer.
        Dialogs::pushAnswer(mrYes);
        form.ResettoDefaults1->trigger();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("list.csv"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("settings.ini"))));
        QVERIFY(QFile::exists(other));
        QCOMPARE(restarted, QStringList{QStringLiteral(BRISKLET_EXE)});
        QVERIFY(!form.Timer1->isActive());
    }
};

QTEST_MAIN(TestScheduleWindow)
#include "test_scheduler_window.moc"
