/*
 * Builds the main window's controls, menus, tray icon and timers, runs the start-up steps, and
 * handles minimising to the tray, elevation, help, exit and about. The constructor builds
 * controls, then menus (which hook S's context menu), then the tray icon, and then FormCreate runs
 * each start-up step through runStep, which shows and records a std::exception and goes on. Window
 * state changes feed updateTrayWatch and ApplicationEvents1Minimize, and m_minimizing stops a
 * second minimise while a deferred hide is pending. The window icon is set late: showEvent
 * installs an event filter on the window handle, and applyWindowIcon removes it again. Menu icons
 * load on the first opening of File or Help.
 */
#include "main.h"

#include "about.h"
#include "appstate.h"
#include "datafolder.h"
#include "dialogs.h"
#include "platform.h"
#include "trayicon.h"
#include "versioninfo.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>

namespace {

// A theme icon where the desktop has one, else our own picture.
QIcon menuIcon(const char* themeName, const char* ownName)
{
    // QIcon::fromTheme returns the fallback when the theme lacks the name:
    // menuIcon("application-exit", "exit") falls back to ":/icons/exit.svg".
    return QIcon::fromTheme(QLatin1String(themeName),
                            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(ownName))));
}

QLabel* makeLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QSpinBox* makeSpin(int minimum, int value, const char* name, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // Both boxes share this upper bound; only the minimum differs, 10 for the period and 1 for the
    // delay.
    spin->setRange(minimum, kSpinMaximum);
    spin->setValue(value);
    spin->setMinimumWidth(168);
    return spin;
}

QAction* makeAction(const QString& text, const char* name, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction* makeSeparator(const char* name, QObject* parent)
{
    // A separator has empty text, so only its object name tells it apart from the others.
    QAction* action = makeAction(QString(), name, parent);
    action->setSeparator(true);
    return action;
}

} // namespace

TAppForm::TAppForm(const StartOptions& options, QWidget* parent)
    : QMainWindow(parent), m_options(options)
{
    setObjectName(QStringLiteral("AppForm"));
    buildControls();
    buildMenus();
    // Only stored here; the window receives it later through applyWindowIcon, once it is exposed
    // or minimised.
    m_appIcon = QIcon(QStringLiteral(":/icons/brisklet.svg"));
    m_tray = new TrayIcon(m_appIcon, QStringLiteral("Brisklet"), this);
    connect(m_tray, &TrayIcon::doubleClicked, this, &TAppForm::TrayIcon1DblClick);
    connect(m_tray, &TrayIcon::availabilityChanged, this, &TAppForm::trayAvailabilityChanged);
    FormCreate();
}

TAppForm::~TAppForm() = default;

void TAppForm::buildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Top: the run button, period and delay.
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QGridLayout(Panel1);
    top->setContentsMargins(8, 6, 8, 6);
    // "&&" shows as one literal ampersand. fitRunButton comes right after creation because it
    // measures BitBtn1 and does nothing while it is still null.
    BitBtn1 = makeButton(QStringLiteral("Stop && Start Now"), "BitBtn1", Panel1);
    fitRunButton();
    Label2 = makeLabel(QStringLiteral("Stop Start Period:"), "Label2", Panel1);
    // The period starts at 600 seconds; LoadSettings may replace this with the stored value.
    SpinEdit1 = makeSpin(10, 600, "SpinEdit1", Panel1);
    seconds = makeLabel(QStringLiteral("seconds"), "seconds", Panel1);
    Label4 = makeLabel(QStringLiteral("Delay Time:"), "Label4", Panel1);
    SpinEdit2 = makeSpin(1, 3, "SpinEdit2", Panel1);
    Label5 = makeLabel(QStringLiteral("seconds"), "Label5", Panel1);
    Label2->setBuddy(SpinEdit1);
    Label4->setBuddy(SpinEdit2);
    // The button spans three columns; stretching the empty column 3 keeps all of them packed to
    // the left.
    top->addWidget(BitBtn1, 0, 0, 1, 3, Qt::AlignLeft);
    top->addWidget(Label2, 1, 0);
    top->addWidget(SpinEdit1, 1, 1);
    top->addWidget(seconds, 1, 2);
    top->addWidget(Label4, 2, 0);
    top->addWidget(SpinEdit2, 2, 1);
    top->addWidget(Label5, 2, 2);
    top->setColumnStretch(3, 1);
    layout->addWidget(Panel1);

    // Middle: the schedule grid.
    S = new QTableView(central);
    S->setObjectName(QStringLiteral("S"));
    // Whole rows, one at a time, read-only: Delete1Click and ShowinExplorer1Click act on the
    // current row.
    S->setSelectionBehavior(QAbstractItemView::SelectRows);
    S->setSelectionMode(QAbstractItemView::SingleSelection);
    S->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S->verticalHeader()->hide();
    S->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    S->horizontalHeader()->setStretchLastSection(true);
    S->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see key presses on the grid, so the Delete key reaches SKeyDown; the filter
    // never consumes the event.
    S->installEventFilter(this);
    // Stretch factor 1 gives the grid all the spare height between the two panels.
    layout->addWidget(S, 1);

    // Bottom: the boxes that make a new row.
    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QGridLayout(Panel2);
    bottom->setContentsMargins(8, 6, 8, 6);
    Label1 = makeLabel(QStringLiteral("Stop Process:"), "Label1", Panel2);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn2 = makeButton(QStringLiteral("Select..."), "BitBtn2", Panel2);
    Label3 = makeLabel(QStringLiteral("Start File:"), "Label3", Panel2);
    Edit2 = new QLineEdit(Panel2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    BitBtn5 = makeButton(QStringLiteral("Select..."), "BitBtn5", Panel2);
    BitBtn3 = makeButton(QStringLiteral("Insert to List"), "BitBtn3", Panel2);
    BitBtn3->setMinimumWidth(157);
    Label1->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    bottom->addWidget(Label1, 0, 0);
    bottom->addWidget(Edit1, 0, 1);
    bottom->addWidget(BitBtn2, 0, 2);
    bottom->addWidget(Label3, 1, 0);
    bottom->addWidget(Edit2, 1, 1);
    bottom->addWidget(BitBtn5, 1, 2);
    bottom->addWidget(BitBtn3, 2, 1, Qt::AlignLeft);
    bottom->setColumnStretch(1, 1);
    layout->addWidget(Panel2);

    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusPanel = new QLabel(StatusBar1);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    m_statusPanel->setMinimumWidth(50);
    // The status bar's one panel, with stretch 1; statusText and setStatusText read and write this
    // label.
    StatusBar1->addWidget(m_statusPanel, 1);
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 drives the countdown each second, and TimerChecker polls the update check at the same
    // pace.
    Timer1->setInterval(1000);
    TimerChecker = new QTimer(this);
    TimerChecker->setObjectName(QStringLiteral("TimerChecker"));
    TimerChecker->setInterval(1000);
    TimerMinimize = new QTimer(this);
    TimerMinimize->setObjectName(QStringLiteral("TimerMinimize"));
    // Started once by FormCreate; TimerMinimizeTimer stops it at its first tick, so it acts as a
    // one-shot after the event loop begins.
    TimerMinimize->setInterval(1);

    connect(BitBtn1, &QPushButton::clicked, this, &TAppForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAppForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TAppForm::BitBtn3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TAppForm::BitBtn5Click);
    connect(Timer1, &QTimer::timeout, this, &TAppForm::Timer1Timer);
    connect(TimerChecker, &QTimer::timeout, this, &TAppForm::TimerCheckerTimer);
    connect(TimerMinimize, &QTimer::timeout, this, &TAppForm::TimerMinimizeTimer);

    resize(529, 456 + 40);
}

void TAppForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    RunasAdministrator1 =
        makeAction(QStringLiteral("Run as Administrator"), "RunasAdministrator1", this);
    Exit1 = makeAction(QStringLiteral("Exit"), "Exit1", this);
    File1->addAction(RunasAdministrator1);
    File1->addAction(makeSeparator("N2", this));
    File1->addAction(Exit1);

    Options1 = bar->addMenu(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    ResettoDefaults1 = makeAction(QStringLiteral("Reset to Defaults..."), "ResettoDefaults1", this);
    Options1->addAction(ResettoDefaults1);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help2 = makeAction(QStringLiteral("Online Help"), "Help2", this);
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 opens help from any window of the application, not only this one.
    Help2->setShortcutContext(Qt::ApplicationShortcut);
    UpdateNotifications1 =
        makeAction(QStringLiteral("Update Notifications"), "UpdateNotifications1", this);
    UpdateNotifications1->setCheckable(true);
    UpdateNotifications1->setChecked(true);
    // Stays disabled until TimerCheckerTimer sees the update check finished and sets the mark from
    // the stored choice.
    UpdateNotifications1->setEnabled(false);
    UpdateNotificationsBar = makeSeparator("UpdateNotificationsBar", this);
    SendFeedback1 = makeAction(QStringLiteral("Send Feedback..."), "SendFeedback1", this);
    About1 = makeAction(QStringLiteral("About..."), "About1", this);
    Help1->addAction(Help2);
    Help1->addAction(makeSeparator("N1", this));
    Help1->addAction(UpdateNotifications1);
    Help1->addAction(UpdateNotificationsBar);
    Help1->addAction(SendFeedback1);
    Help1->addAction(About1);
    // Shortcuts of actions work only while the action belongs to a visible widget.
    addAction(Help2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Delete1 = makeAction(QStringLiteral("Delete"), "Delete1", this);
    ShowinExplorer1 = makeAction(QStringLiteral("Show in Explorer"), "ShowinExplorer1", this);
    PopupMenu1->addAction(Delete1);
    PopupMenu1->addAction(makeSeparator("N3", this));
    PopupMenu1->addAction(ShowinExplorer1);
    // customContextMenuRequested gives a table view position in viewport coordinates, hence
    // mapping through the viewport.
    connect(S, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(S->viewport()->mapToGlobal(pos)); });

    // Each menu calls loadMenuIcons at most once; whichever menu opens second finds the icons
    // already set and returns early.
    for (QMenu* menu : {File1, Help1})
        connect(menu, &QMenu::aboutToShow, this, &TAppForm::loadMenuIcons,
                Qt::SingleShotConnection);

    connect(RunasAdministrator1, &QAction::triggered, this, &TAppForm::RunasAdministrator1Click);
    connect(Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);
    connect(ResettoDefaults1, &QAction::triggered, this, &TAppForm::ResettoDefaults1Click);
    connect(Help2, &QAction::triggered, this, &TAppForm::Help2Click);
    connect(UpdateNotifications1, &QAction::triggered, this, &TAppForm::UpdateNotifications1Click);
    connect(SendFeedback1, &QAction::triggered, this, &TAppForm::SendFeedback1Click);
    connect(About1, &QAction::triggered, this, &TAppForm::About1Click);
    connect(Delete1, &QAction::triggered, this, &TAppForm::Delete1Click);
    connect(ShowinExplorer1, &QAction::triggered, this, &TAppForm::ShowinExplorer1Click);
}

void TAppForm::loadMenuIcons()
{
    // Exit1 is set together with the four others, so its icon stands for all five.
    if (!Exit1->icon().isNull())
        return;
    RunasAdministrator1->setIcon(menuIcon("security-high", "admin"));
    Exit1->setIcon(menuIcon("application-exit", "exit"));
    Help2->setIcon(menuIcon("help-contents", "help"));
    SendFeedback1->setIcon(menuIcon("mail-send", "feedback"));
    About1->setIcon(menuIcon("help-about", "about"));
}

// Only std::exception is caught; any other thrown type leaves FormCreate.
template <typename Step> void TAppForm::runStep(Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        m_startupErrors.append(text);
        Dialogs::message(this, Dialogs::Kind::Critical, QStringLiteral("Brisklet"), text);
    }
}

// Order matters: SelectDataDir's fallback path uses AppCompany and AppProduct, LoadList and
// LoadSettings need DataDir, and LoadList fills the model that SetUpListDelimiter or SetUpGrid
// creates.
void TAppForm::FormCreate()
{
    // Each step runs even when an earlier one failed, so a broken list file never leaves
    // the countdown silently off.
    runStep([this] {
        // Cleared first so the identity comes only from SetUpIdentity for this exePath.
        AppCompany.clear();
        AppProduct.clear();
        ShortVersion.clear();
        AppTitle.clear();
        SetUpIdentity(m_options.exePath);
        setWindowTitle(AppTitle);
    });
    runStep([this] { SelectDataDir(m_options.programFolder); });
    runStep([this] {
        if (platform::IsUserAnAdmin())
            RunasAdministrator1->setEnabled(false);
    });
    runStep([this] { SetUpListDelimiter(); });
    runStep([this] { SetUpGrid(); });
    runStep([this] { LoadList(); });
    runStep([this] { LoadSettings(); });
    // StartCountdown shows the count at once through Timer1Timer before Timer1 begins ticking.
    runStep([this] { StartCountdown(); });
    // Outside runStep, so both timers start even when every earlier step failed.
    TimerChecker->start();
    TimerMinimize->start();
}

QString TAppForm::statusText() const
{
    return m_statusPanel->text();
}

void TAppForm::setStatusText(const QString& text)
{
    m_statusPanel->setText(text);
}

bool TAppForm::eventFilter(QObject* watched, QEvent* event)
{
    // Queued with a zero delay so the icon is set after the expose has been handled; the filter is
    // on the window handle only between showEvent and applyWindowIcon.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        QTimer::singleShot(0, this, &TAppForm::applyWindowIcon);
    if (watched == S && event->type() == QEvent::KeyPress)
        SKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QMainWindow::eventFilter(watched, event);
}

void TAppForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A new font or style changes the button's size hint, so its fixed size is measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRunButton();
    if (event->type() != QEvent::WindowStateChange)
        return;
    updateTrayWatch();
    // A minimised window may get no expose, yet the task bar shows its icon, so it is applied
    // directly.
    if (isMinimized())
        applyWindowIcon();
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the step into minimised counts: a state change while already minimised, such as the one
    // ApplicationEvents1Minimize makes itself, does not call it again.
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized))
        ApplicationEvents1Minimize();
}

void TAppForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    updateTrayWatch();
    // Rendering the picture at every size the window manager may want takes longer than
    // building the window: it follows once the window is on screen (or minimised, where
    // the task bar shows it).
    if (windowIcon().cacheKey() != m_appIcon.cacheKey() && windowHandle())
        windowHandle()->installEventFilter(this);
}

void TAppForm::applyWindowIcon()
{
    // Removing the filter stops later exposes from queueing this again.
    if (windowHandle())
        windowHandle()->removeEventFilter(this);
    if (windowIcon().cacheKey() != m_appIcon.cacheKey())
        setWindowIcon(m_appIcon);
}

void TAppForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    updateTrayWatch();
}

void TAppForm::updateTrayWatch()
{
    // Null before the constructor has created the tray icon.
    if (m_tray)
        m_tray->setWatching(isHidden() || isMinimized());
}

void TAppForm::TimerMinimizeTimer()
{
    // Stopped first, so the check runs once.
    TimerMinimize->stop();
    // Only the exact first argument counts: "/AUTO", "-auto" or a later "/auto" do not.
    if (!m_options.arguments.isEmpty() && m_options.arguments.first() == QLatin1String("/auto"))
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TAppForm::ApplicationEvents1Minimize()
{
    // True while a deferred hide is pending; a second minimise report in that time returns here.
    if (m_minimizing)
        return;
    m_minimizing = true;
    // Without a notification area a hidden window could never come back: it stays
    // minimised in the task bar instead.
    m_tray->recheck();
    if (m_tray->isAvailable()) {
        // Hiding from inside the state change confuses some window managers: one turn later.
        QTimer::singleShot(0, this, [this] {
            // Already in the tray (the system may report one minimising twice), or
            // restored meanwhile: nothing to do.
            if (isHidden() || !isMinimized() || !m_tray->isAvailable()) {
                m_minimizing = false;
                return;
            }
            hide();
            // Keeps the hidden window marked minimised, which updateTrayWatch reads; oldState
            // already holds the flag, so changeEvent does not minimise again.
            setWindowState(windowState() | Qt::WindowMinimized);
            m_tray->setBalloon(QStringLiteral("Still Here"), AppTitle);
            m_tray->showBalloon();
            m_minimizing = false;
        });
        return;
    }
    // No panel: the window stays minimised in the task bar and the guard is released at once.
    m_minimizing = false;
}

void TAppForm::trayAvailabilityChanged(bool available)
{
    // The panel went away while the window was hidden in it: bring the window back to the
    // task bar, minimised, rather than lose it.
    if (!available && isHidden())
        showMinimized();
    // A panel has appeared while the window waited minimised in the task bar: now it can
    // go where minimising sends it.
    if (available && isVisible() && isMinimized())
        ApplicationEvents1Minimize();
}

void TAppForm::TrayIcon1DblClick()
{
    // Normal before shown: showing a window still marked minimised would minimise it again.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TAppForm::RunasAdministrator1Click()
{
    // Localised question and buttons; any answer but Yes, closing the dialog included, leaves
    // things as they are.
    const int answer = MessageDlgCustom(
        LookupText(QStringLiteral("Restart Application with Administrator Privileges?")),
        MsgDlgType::Confirmation, mbYes | mbNo, LookupText(QStringLiteral("Confirmation")),
        {LookupText(QStringLiteral("Yes")), LookupText(QStringLiteral("No"))});
    if (answer != mrYes)
        return;
    // The new instance gets no arguments, so it never starts minimised. Once the elevated
    // start is under way this one ends, whatever the user answers to the prompt. Where it
    // cannot even be tried (no pkexec), ending would only lose the program: say why instead.
    QString whyNot;
    // A false result fills whyNot and this instance keeps running.
    if (!platform::RestartElevated(m_options.exePath, &whyNot)) {
        Dialogs::message(this, Dialogs::Kind::Critical,
                         LookupText(QStringLiteral("Run as Administrator")), whyNot);
        return;
    }
    QApplication::quit();
}

void TAppForm::Help2Click()
{
    // The product name as a path segment: ASCII capitals lowered, spaces made dashes.
    QString slug = AppProduct;
    // Only ASCII letters change case: "My App" becomes "my-app", giving the path "/help/my-app/";
    // other characters pass through unchanged.
    for (QChar& c : slug) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
        else if (c == QLatin1Char(' '))
            c = QLatin1Char('-');
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The host comes from MakerHost, with the path built below and the scheme fixed to http.
    url.setAuthority(MakerHost());
    url.setPath(QLatin1String("/help/") + slug + QLatin1Char('/'));
    // The result of openUrl is not checked; a failure shows nothing.
    QDesktopServices::openUrl(url);
}

void TAppForm::Exit1Click()
{
    QApplication::quit();
}

void TAppForm::About1Click()
{
    // Frees itself when closed.
    auto* box = new TAboutBox(m_options.programFolder, this);
    // Modal, parented to this window, and returns only once the box is closed.
    box->exec();
}
