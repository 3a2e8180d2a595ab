/*
 * Shows a borderless, always-on-top popup naming the latest version, with a link label that opens
 * the download address and a close button. ShowNewVersionPopup creates the single instance kept in
 * NewVer. The constructor builds the widgets, places the window at the top right of the primary
 * screen and starts two timers: a 1 ms one-shot that shows the window with a growing animation,
 * and a one-second countdown that shrinks and closes it when CloseCountdown reaches zero. While
 * the window is shown, a 100 ms timer recolours the link under the cursor, and an event filter
 * turns mouse presses and moves into window drags and Label2 releases into opening the link.
 */
#include "newversion.h"

#include "appstate.h"
#include "check.h"
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Decremented once a second by TimerCloseTimer and not reset when the popup closes.
qint64 CloseCountdown = 11;
TNewVer* NewVer = nullptr;

namespace {

// Sizes the font in pixels, so the text matches the fixed pixel sizes of the widgets.
QFont tahoma(int pixels, bool bold = false, bool underline = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// The first non-null icon wins: the main window's, then the application's, then the bundled
// resource.
QIcon applicationIcon(const QWidget* mainWindow)
{
    QIcon icon = mainWindow ? mainWindow->windowIcon() : QIcon();
    if (icon.isNull())
        icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/icons/brisklet.svg"));
    return icon;
}

} // namespace

QString HomePageAddress()
{
    return QStringLiteral("http://") + MakerHost();
}

QString NewVerLinkAddress(const QString& downloadUrl)
{
    if (downloadUrl.isEmpty())
        return HomePageAddress();
    // Only web addresses: the server's text must never name a local file or program.
    const QUrl url(downloadUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return downloadUrl;
    return HomePageAddress();
}

// A second call does nothing while NewVer is set. The constructor starts TimerStart, which does
// the showing.
void ShowNewVersionPopup(QWidget* mainWindow)
{
    if (!NewVer)
        NewVer = new TNewVer(mainWindow);
}

// Having no parent makes the popup a separate top-level window. The main window is held in a
// QPointer, which reads null once that window is destroyed.
TNewVer::TNewVer(QWidget* mainWindow) : QWidget(nullptr), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("NewVer"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Showing the popup does not take the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(tahoma(11));
    setCursor(Qt::ArrowCursor);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // FormCreate reads width() to place the window, so the size has to be set before it runs.
    resize(320, 68);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The animations shrink the window below what its layout would allow.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto* panel1 = new QFrame(this);
    Panel1 = panel1;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Raised);
    panel1->setLineWidth(1);
    outer->addWidget(Panel1);

    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(3, 3, 1, 1);
    row->setSpacing(3);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(60, 60);
    Image1->setAlignment(Qt::AlignCenter);
    row->addWidget(Image1, 0, Qt::AlignTop);

    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* texts = new QVBoxLayout(Panel2);
    texts->setContentsMargins(0, 3, 0, 0);
    texts->setSpacing(0);
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(tahoma(13, true));
    Label1->setFixedHeight(16);
    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The version comes from the server: shown as text, never as markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setFont(tahoma(13, false, true));
    Label2->setCursor(Qt::PointingHandCursor);
    texts->addWidget(Label1);
    texts->addWidget(Label2, 1);
    row->addWidget(Panel2, 1);

    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(22);
    auto* side = new QVBoxLayout(Panel3);
    side->setContentsMargins(0, 0, 0, 0);
    Button1 = new QPushButton(Panel3);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(22, 22);
    Button1->setIcon(QIcon(QStringLiteral(":/online/close.svg")));
    Button1->setIconSize(QSize(12, 12));
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setFocusPolicy(Qt::NoFocus);
    side->addWidget(Button1);
    side->addStretch(1);
    row->addWidget(Panel3);

    // TimerClose ticks every second for the countdown, TimerStart fires once to show the popup
    // after the event loop runs, and TimerLink polls the cursor for the link colour.
    TimerClose = new QTimer(this);
    TimerClose->setObjectName(QStringLiteral("TimerClose"));
    TimerClose->setInterval(1000);
    TimerStart = new QTimer(this);
    TimerStart->setObjectName(QStringLiteral("TimerStart"));
    TimerStart->setInterval(1);
    TimerLink = new QTimer(this);
    TimerLink->setObjectName(QStringLiteral("TimerLink"));
    TimerLink->setInterval(100);
    connect(TimerClose, &QTimer::timeout, this, &TNewVer::TimerCloseTimer);
    connect(TimerStart, &QTimer::timeout, this, &TNewVer::TimerStartTimer);
    connect(TimerLink, &QTimer::timeout, this, &TNewVer::TimerLinkTimer);
    connect(Button1, &QPushButton::clicked, this, &TNewVer::Button1Click);

    // Button1 is left out, so its clicks reach the button while a press anywhere else in the
    // window starts a drag.
    for (QWidget* w :
         {static_cast<QWidget*>(this), Panel1, static_cast<QWidget*>(Image1),
          static_cast<QWidget*>(Label1), Panel3, Panel2, static_cast<QWidget*>(Label2)})
        w->installEventFilter(this);

    // Position, full geometry and texts are set before the timers start, so their first ticks find
    // them ready.
    FormCreate();
    TimerClose->start();
    TimerStart->start();
}

void TNewVer::FormCreate()
{
    Image1->setPixmap(applicationIcon(m_mainWindow).pixmap(QSize(48, 48)));
    // Whole-screen coordinates, whatever the panels of the desktop cover.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 1024, 768);
    // Example: a screen at 0,0 that is 1920 wide and the 320-wide window give left 1920 - 320 - 5
    // = 1595 and top 5.
    move(screen.x() + screen.width() - width() - 5, screen.y() + 5);
    m_fullGeometry = geometry();
    Label1->setText(LookupText(QStringLiteral("UPDATE AVAILABLE")));
    Label2->setText(LookupText(QStringLiteral("Click to download")) + QLatin1Char(' ') +
                    AppProduct + QLatin1Char(' ') + LatestVersion);
}

void TNewVer::animate(bool expand)
{
    // Expanding uses the stored full rectangle when the current geometry is valid; shrinking uses
    // the current one. The collapsed rectangle is one pixel wide at the centre with full height:
    // for x 1595 and width 320, QRect::center gives x 1595 + 159 = 1754.
    const QRect full = geometry().isValid() && expand ? m_fullGeometry : geometry();
    QRect collapsed(full.center().x(), full.y(), 1, full.height());
    // The animation is a child of the popup, and DeleteWhenStopped frees it once it ends.
    auto* anim = new QPropertyAnimation(this, "geometry", this);
    anim->setDuration(100);
    anim->setStartValue(expand ? collapsed : full);
    anim->setEndValue(expand ? full : collapsed);
    if (!expand) {
        // Hides the window first and then restores the full rectangle out of sight, so a later
        // show starts from full size.
        connect(anim, &QPropertyAnimation::finished, this, [this, full] {
            close();
            setGeometry(full);
        });
    }
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// Stops itself on the first tick, so it runs once. It captures the geometry again to take in any
// move since creation, then hands activation back to a visible main window.
void TNewVer::TimerStartTimer()
{
    TimerStart->stop();
    m_fullGeometry = geometry();
    show();
    animate(true);
    if (m_mainWindow && m_mainWindow->isVisible())
        m_mainWindow->activateWindow();
}

void TNewVer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Cursor polling runs only while the popup is shown.
    TimerLink->start();
}

void TNewVer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing to follow while hidden.
    TimerLink->stop();
}

void TNewVer::TimerLinkTimer()
{
    // Each tick maps the cursor into Label2's coordinates and uses the Highlight colour inside its
    // rectangle and the normal text colour outside it.
    const QPoint p = Label2->mapFromGlobal(QCursor::pos());
    QPalette pal = Label2->palette();
    const QPalette base = QApplication::palette();
    pal.setColor(QPalette::WindowText, Label2->rect().contains(p)
                                           ? base.color(QPalette::Highlight)
                                           : base.color(QPalette::WindowText));
    Label2->setPalette(pal);
}

// Example: starting from 11, the eleventh tick reaches 0, about eleven seconds after creation. The
// timer then stops, so the count never goes below zero. A popup that is already hidden closes
// without the animation.
void TNewVer::TimerCloseTimer()
{
    --CloseCountdown;
    if (CloseCountdown == 0) {
        TimerClose->stop();
        if (isVisible())
            animate(false);
        else
            close();
    }
}

// Opens only the checked address from NewVerLinkAddress, then closes the popup. close() hides the
// widget, and NewVer still points to it.
void TNewVer::Label2Click()
{
    QDesktopServices::openUrl(QUrl(NewVerLinkAddress(DownloadUrl)));
    close();
}

void TNewVer::Button1Click()
{
    close();
}

// Right presses are ignored. The press point is stored in global coordinates because the sender
// may be any filtered child, and global points from different widgets can be compared.
void TNewVer::FormMouseDown(QWidget* sender, QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    const QPoint p = sender->mapToGlobal(event->position().toPoint());
    dx = p.x();
    dy = p.y();
    dragging = true;
}

// Moves the window by the cursor's change since the last event, then makes the current point the
// new reference. Example: a reference of 100,100 and a cursor at 110,95 move the window 10 right
// and 5 up. The new place becomes the full geometry used by later animations.
void TNewVer::FormMouseMove(QWidget* sender, QMouseEvent* event)
{
    if (!dragging)
        return;
    const QPoint p = sender->mapToGlobal(event->position().toPoint());
    const int left = x() + p.x() - dx;
    const int top = y() + p.y() - dy;
    dx = p.x();
    dy = p.y();
    move(left, top);
    m_fullGeometry = geometry();
}

void TNewVer::FormMouseUp()
{
    dragging = false;
}

// Only the four mouse event types are handled; everything else goes to the base class. On Label2,
// a left release inside the label opens the link, and all of its mouse events are consumed. Panel2
// swallows its events, so the text area never drags. A double click counts as a press. Every
// handled event returns true, so the children never see it.
bool TNewVer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove &&
        t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    auto* me = static_cast<QMouseEvent*>(event);
    if (w == Label2) {
        if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
            Label2->rect().contains(me->position().toPoint()))
            Label2Click();
        return true; // the link never starts a drag
    }
    if (w == Panel2)
        return true;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
        FormMouseDown(w, me);
    else if (t == QEvent::MouseMove)
        FormMouseMove(w, me);
    else
        FormMouseUp();
    return true;
}
