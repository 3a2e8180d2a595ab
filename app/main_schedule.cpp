// Schedule handlers of the main window: the grid, the countdown, the run and the list
// editing commands. The logic lives in the scheduler library; this file wires it to the
// window's controls.
#include "main.h"

#include "appstate.h"
#include "countdown.h"
#include "dialogs.h"
#include "fileio.h"
#include "listedit.h"
#include "listfile.h"
#include "platform.h"
#include "run.h"
#include "schedulemodel.h"
#include "settingsfile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

namespace {

const QString kSection = QStringLiteral("Settings");

std::function<void(const QString&)> g_restartHook;

// The standard error box for a file that could not be read or written.
void showFileError(QWidget* parent, const FileError& e)
{
    Dialogs::message(parent, Dialogs::Kind::Critical, QStringLiteral("Brisklet"), e.text());
}

} // namespace

void TAppForm::setRestartHookForTest(std::function<void(const QString& program)> hook)
{
    g_restartHook = std::move(hook);
}

bool TAppForm::runInProgress() const
{
    return m_run && m_run->running();
}

void TAppForm::Ac(const QString& Dosyaadi)
{
    ::Ac(Dosyaadi, *m_schedule);
}

void TAppForm::Kaydet(const QString& Dosyaadi)
{
    ::Kaydet(Dosyaadi, *m_schedule);
}

void TAppForm::Genislik()
{
    ::Genislik(*m_schedule);
}

// The locale's list separator, until a list file says otherwise.
void TAppForm::SetUpListDelimiter()
{
    if (!m_schedule)
        m_schedule = new ScheduleModel(this);
    m_schedule->ListDelimiter = platform::LocaleListSeparator();
}

// The grid shows the model, with its "Stop" / "Start" header.
void TAppForm::SetUpGrid()
{
    if (!m_schedule)
        m_schedule = new ScheduleModel(this);
    if (!m_run)
        m_run = new StopStartRun(this);
    S->setModel(m_schedule);
    S->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // "Stop" keeps its width; "Start" fills the rest, so no scroll bar at the default size.
    S->horizontalHeader()->resizeSection(0, 326);
    m_schedule->setCell(ScheduleModel::kStop, 0, QStringLiteral("Stop"));
    m_schedule->setCell(ScheduleModel::kStart, 0, QStringLiteral("Start"));
    S->setCurrentIndex(m_schedule->index(0, 0));
    WireScheduleControls();
}

void TAppForm::WireScheduleControls()
{
    // Spin boxes report a value only when their text is within the bounds, so a partly
    // typed "120" never runs the schedule at "1".
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TAppForm::SpinEdit1Change,
            Qt::UniqueConnection);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TAppForm::SpinEdit2Change,
            Qt::UniqueConnection);
}

// list.csv from the data folder.
void TAppForm::LoadList()
{
    ListFileName = DataDir + QStringLiteral("list.csv");
    if (QFileInfo(ListFileName).isFile()) {
        Ac(ListFileName);
        S->setCurrentIndex(m_schedule->index(0, 0));
    }
}

// settings.ini, then the period and the delay. A value that differs from
// the box's fires its change handler, which writes it back.
void TAppForm::LoadSettings()
{
    const QString path = DataDir + QStringLiteral("settings.ini");
    try {
        m_settings = SettingsFile::OpenWithRecovery(path, this);
    } catch (const FileError&) {
        // Still unreadable after starting afresh: the values stay at their defaults, and
        // each later change tries to write the file again and says why it cannot.
        m_settings = new SettingsFile(path, nullptr, this);
        throw;
    }
    SpinEdit1->setValue(m_settings->ReadInteger(kSection, QStringLiteral("Period"), 600));
    SpinEdit2->setValue(m_settings->ReadInteger(kSection, QStringLiteral("Delay"), 3));
}

// Show the count at once, then tick every second.
void TAppForm::StartCountdown()
{
    Timer1Timer();
    Timer1->start();
}

void TAppForm::fitRunButton()
{
    if (!BitBtn1)
        return;
    const QString shown = BitBtn1->text();
    BitBtn1->setText(CountdownCaption(kSpinMaximum));
    const QSize widest = BitBtn1->sizeHint();
    BitBtn1->setText(shown);
    BitBtn1->setFixedSize(qMax(305, widest.width()), widest.height());
}

void TAppForm::RefreshCaption()
{
    BitBtn1->setText(CountdownCaption(SecondsLeft));
}

void TAppForm::Timer1Timer()
{
    const bool due = CountdownTick(&SecondsLeft);
    RefreshCaption();
    if (due)
        BitBtn1Click();
}

void TAppForm::SpinEdit1Change()
{
    if (!m_settings)
        return;
    try {
        m_settings->WriteInteger(kSection, QStringLiteral("Period"), SpinEdit1->value());
    } catch (const FileError& e) {
        showFileError(this, e);
        return;
    }
    SecondsLeft = CountdownRestart(SpinEdit1->value());
}

void TAppForm::SpinEdit2Change()
{
    if (!m_settings)
        return;
    try {
        m_settings->WriteInteger(kSection, QStringLiteral("Delay"), SpinEdit2->value());
    } catch (const FileError& e) {
        showFileError(this, e);
    }
}

void TAppForm::BitBtn1Click()
{
    // A click while a run waits would start a second run inside the first.
    if (!m_schedule || !m_run || m_run->running())
        return;
    Timer1->stop();
    BitBtn1->setText(QStringLiteral("Stop && Start"));

    RunHooks hooks;
    hooks.status = [this](const QString& text) { setStatusText(text); };
    hooks.delaySeconds = [this] { return qint64(SpinEdit2->value()); };
    const int handled = m_run->execute(*m_schedule, hooks);

    SecondsLeft = CountdownRestart(SpinEdit1->value());
    Timer1->start();
    setStatusText(QString());
    if (handled == 0) {
        Dialogs::beep();
        setStatusText(QStringLiteral("No file inserted!"));
    }
}

bool TAppForm::InsertRow(const QString& stop, const QString& start)
{
    if (!m_schedule)
        return false;
    if (stop.isEmpty() || start.isEmpty()) {
        Dialogs::message(this, Dialogs::Kind::Warning, QStringLiteral("WARNING"),
                         QStringLiteral("Fill in the blanks!"));
        return false;
    }
    const QString why = InsertRefusal(stop, start);
    if (!why.isEmpty()) {
        Dialogs::message(this, Dialogs::Kind::Warning, QStringLiteral("WARNING"), why);
        return false;
    }
    try {
        InsertPair(*m_schedule, stop, start, ListFileName);
    } catch (const FileError& e) {
        // The row stays in the grid; the next successful save writes it.
        showFileError(this, e);
    }
    return true;
}

void TAppForm::BitBtn3Click()
{
    InsertRow(Edit1->text(), Edit2->text());
}

void TAppForm::BitBtn5Click()
{
    const QString filter = QStringLiteral("Executable Files (*.exe;*.bat) (*.exe *.bat);;"
                                          "EXE File (*.exe) (*.exe);;"
                                          "Batch File (*.bat) (*.bat);;"
                                          "Any File (*.*) (*)");
    const QString file = Dialogs::openFileName(this, QStringLiteral("Open"), QString(), filter);
    if (!file.isEmpty())
        Edit2->setText(file);
}

void TAppForm::SKeyDown(int key)
{
    if (key == Qt::Key_Delete)
        Delete1->trigger();
}

void TAppForm::Delete1Click()
{
    if (!m_schedule)
        return;
    const QModelIndex current = S->currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 1;
    try {
        DeleteGridRowAndSave(*m_schedule, row, ListFileName);
    } catch (const FileError& e) {
        showFileError(this, e);
    }
}

void TAppForm::ShowinExplorer1Click()
{
    if (!m_schedule)
        return;
    const QModelIndex current = S->currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 1;
    if (!ShowStartFile(m_schedule->cell(ScheduleModel::kStart, row)))
        Dialogs::beep();
}

void TAppForm::ResettoDefaults1Click()
{
    const int answer = MessageDlgCustom(
        LookupText(QStringLiteral("Restart Application?")), MsgDlgType::Confirmation, mbYes | mbNo,
        LookupText(QStringLiteral("Confirmation")),
        {LookupText(QStringLiteral("Yes")), LookupText(QStringLiteral("No"))});
    if (answer != mrYes)
        return;
    // Nothing may run or write after the files are gone.
    Timer1->stop();
    QFile::remove(DataDir + QStringLiteral("settings.ini"));
    QFile::remove(DataDir + QStringLiteral("list.csv"));
    QCoreApplication::processEvents();
    if (g_restartHook)
        g_restartHook(m_options.exePath);
    else
        platform::SpawnDetached(m_options.exePath, {});
    QApplication::quit();
}
