// The main window: the schedule grid, the run button with its countdown, period and
// delay, the two boxes that make a new row, menus, status bar and the window's timers.
// It holds layout and wiring; the logic lives in the scheduler, discovery, online and
// about libraries.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableView;
class QTimer;
class QWidget;

struct StartOptions
{
    QString exePath;       // the program's own file: identity and restarts
    QString programFolder; // folder probed for the portable data folder
    QStringList arguments; // command-line arguments after the program path
};

// The largest value the period and delay boxes take.
inline constexpr int kSpinMaximum = 99999999;

class TAppForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TAppForm(const StartOptions& options, QWidget* parent = nullptr);
    ~TAppForm() override;

    const StartOptions& options() const { return m_options; }

    // Text of the status bar's one panel.
    QString statusText() const;
    void setStatusText(const QString& text);

    // Errors of start-up steps, in order (each was also shown to the user).
    const QStringList& startupErrors() const { return m_startupErrors; }

    // --- controls (object names as the designer gave them) ---
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QLabel* seconds = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QLabel* Label5 = nullptr;
    QTableView* S = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TimerChecker = nullptr;
    QTimer* TimerMinimize = nullptr;

    QMenu* File1 = nullptr;
    QAction* RunasAdministrator1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* ResettoDefaults1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Help2 = nullptr;
    QAction* UpdateNotifications1 = nullptr;
    QAction* UpdateNotificationsBar = nullptr;
    QAction* SendFeedback1 = nullptr;
    QAction* About1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* ShowinExplorer1 = nullptr;

public slots:
    // Schedule (main_schedule.cpp)
    void BitBtn1Click();
    void SpinEdit1Change();
    void SpinEdit2Change();
    void Timer1Timer();
    void BitBtn3Click();
    void BitBtn5Click();
    void Delete1Click();
    void ShowinExplorer1Click();
    void ResettoDefaults1Click();

    // Picker (main_discovery.cpp)
    void BitBtn2Click();

    // Update check and feedback (main_online.cpp)
    void TimerCheckerTimer();
    void UpdateNotifications1Click();
    void SendFeedback1Click();

    // Window, tray and elevation (main.cpp)
    void TimerMinimizeTimer();
    void ApplicationEvents1Minimize();
    void TrayIcon1DblClick();
    void RunasAdministrator1Click();
    void Help2Click();
    void Exit1Click();
    void About1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Minimising the window runs ApplicationEvents1Minimize.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    // Gives the run button a fixed size that holds its widest caption: the caption changes
    // every second, and a button whose size never changes repaints alone instead of
    // laying out the panel again at each tick.
    void fitRunButton();
    // The menus' pictures. Theme lookups and SVG rendering cost more at start-up than the
    // rest of the window together, so they wait until a menu first opens.
    void loadMenuIcons();
    void FormCreate();
    // Runs one start-up step; an error is shown and recorded, and start-up goes on.
    template <typename Step> void runStep(Step&& step);

    // Start-up after identity, data folder and the admin check (main_schedule.cpp).
    void SetUpListDelimiter();
    void SetUpGrid();
    void LoadList();
    void LoadSettings();
    void StartCountdown();

    // Delete key on the grid (main_schedule.cpp).
    void SKeyDown(int key);

    StartOptions m_options;
    QLabel* m_statusPanel = nullptr;
    QStringList m_startupErrors;

    // --- scheduler state (main_schedule.cpp) ---
public:
    // The grid's content (header, entries, the empty last row), shown by S.
    class ScheduleModel* scheduleModel() const { return m_schedule; }
    // Appends the pair as a new row and saves the list, as "Insert to List" does with the
    // two boxes: an empty text gets "Fill in the blanks!", a text the list file cannot
    // hold gets a message; false then, and nothing changes.
    bool InsertRow(const QString& stop, const QString& start);
    // The list file, its loader and saver, and the used extent (on the grid's model).
    QString ListFileName;
    void Ac(const QString& Dosyaadi);
    void Kaydet(const QString& Dosyaadi);
    void Genislik();
    // Seconds to the next run; the run button shows it.
    qint64 SecondsLeft = 601;
    bool runInProgress() const;
    // --- test hook: replaces starting a new instance on "Reset to Defaults..." ---
    static void setRestartHookForTest(std::function<void(const QString& program)> hook);

private:
    void WireScheduleControls();
    void RefreshCaption();
    class ScheduleModel* m_schedule = nullptr;
    class SettingsFile* m_settings = nullptr;
    class StopStartRun* m_run = nullptr;

    // --- discovery state (main_discovery.cpp) ---
public:
    // The running services for the picker's service list (see discovery/services.h).
    bool ServiceGetList(const QString& sMachine, quint32 dwServiceType, quint32 dwServiceState,
                        QStringList* slServicesList);

private:
    // --- online state (main_online.cpp) ---
    bool m_checkStarted = false; // CheckStarted: the update-check thread has been started

    // --- tray and about state (main.cpp) ---
    class TrayIcon* m_tray = nullptr;
    QIcon m_appIcon;
    bool m_minimizing = false;
    void trayAvailabilityChanged(bool available);
    // The tray watches for a panel coming or going only while the window is hidden in it or
    // minimised.
    void updateTrayWatch();
    // Gives the window its picture (once; later calls do nothing).
    void applyWindowIcon();
};
