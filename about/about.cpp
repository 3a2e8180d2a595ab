/*
 * Builds and runs the about dialog: a black tool window holding a centred panel with the program's
 * icon, name, version, logo, link and two buttons, and a hidden picture panel stacked beneath it.
 * The constructor calls buildControls to create and wire the widgets, then FormCreate to fill in
 * the translated texts, render the pictures and start the rain. Every 50 ms tmTimer calls
 * StepMatrix, which appends the RainModel's cell operations to m_pending and invalidates their
 * rectangles outside the panel. paintEvent fills the exposed region black, replays every pending
 * operation in order and empties the list. An event filter turns mouse presses on the body into
 * window drags, and double-clicking the icon starts TimerEgg, which slides the panel right to
 * uncover the picture.
 */
#include "about.h"

#include "appstate.h"
#include "clock.h"
#include "dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

// The Info menu's last popup: which button and menu, and when it closed.
QPointer<QPushButton> g_lastButton;
QPointer<QMenu> g_lastMenu;
// Clock milliseconds, truncated to 32 bits, at the moment the last menu closed; g_haveLast says
// whether the three values describe a real popup.
quint32 g_lastCloseTick = 0;
bool g_haveLast = false;

// Only differences of this value are used, and they are taken in quint32, so they stay right
// across the 32-bit wrap: a close at 0xFFFFFFF0 and a call at 0x00000010 are 0x20 = 32 ms apart.
quint32 tickCount()
{
    return quint32(quint64(Clock::now().toMSecsSinceEpoch()));
}

// The size is set in pixels, not points, so the text keeps to the fixed pixel geometry of the
// controls.
QFont tahoma(int pixelHeight)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelHeight);
    return f;
}

// The pixmap is stretched to the label's rectangle, so pictures must be rendered at that size to
// avoid scaling blur.
QLabel* makePicture(const char* name, QWidget* parent, const QRect& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setScaledContents(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QPushButton* makeButton(const char* name, QWidget* parent, const QRect& place)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFont(tahoma(16));
    // Buttons in a QDialog are autoDefault by default, which would let Enter click whichever one
    // has focus; here Enter clicks neither.
    button->setAutoDefault(false);
    // Light text on dark buttons: white on the style's light grey would not read.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: #1c1f1c; border: 1px solid #4c564c;"
        " border-radius: 3px; padding: 0 8px; }"
        "QPushButton:hover { border-color: #32cd32; }"
        "QPushButton:focus { border-color: #7fdd7f; }"
        "QPushButton:pressed { background-color: #0f2a0f; }"));
    return button;
}

// An SVG picture rendered at `size` logical pixels for the given pixel density.
QPixmap renderSvg(const QString& resource, const QSize& size, qreal ratio)
{
    // The pixmap holds size × ratio device pixels; e.g. 344×105 at ratio 1.5 gives 516×158 (QSize
    // rounds 157.5 up). Setting the ratio afterwards makes it lay out as 344×105 again, so the
    // label does not stretch it.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Only the first "%s" is replaced, and a pattern without one comes back unchanged; e.g. "About %s"
// with "X" gives "About X".
QString formatWithArg(QString pattern, const QString& arg)
{
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    if (at >= 0)
        pattern.replace(at, 2, arg);
    return pattern;
}

void openAddress(const QString& scheme, const QString& path)
{
    QDesktopServices::openUrl(QUrl(scheme + QLatin1String("://") + MakerHost() + path));
}

} // namespace

// exec() blocks until the menu closes. A click on the button while the menu is open closes the
// menu, and that same click reaches the button as a new call within 100 ms; that call is
// swallowed. It also clears the saved state, so the next click opens the menu again.
void PopupBelowButton(QPushButton* button, QMenu* menu)
{
    if (g_haveLast && g_lastButton == button && g_lastMenu == menu &&
        quint32(tickCount() - g_lastCloseTick) < 100u) {
        g_haveLast = false;
        g_lastButton = nullptr;
        g_lastMenu = nullptr;
        return;
    }
    // Global coordinates of the button's bottom-left corner, so the menu opens directly below it.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    g_lastCloseTick = tickCount();
    g_lastButton = button;
    g_lastMenu = menu;
    g_haveLast = true;
}

// The rain is seeded from the global generator, so each window gets a different pattern.
// buildControls must run before FormCreate, which sets texts on the controls it creates.
TAboutBox::TAboutBox(const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_programFolder(programFolder),
      m_rain(QRandomGenerator::global()->generate())
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // A tool window with only a title and a close button; no minimise or maximise buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing the window deletes the dialog, so no pointer to it may be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The window paints every pixel it is asked for itself (black, or the rain).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(tahoma(11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // Fixed at 446×374; the panel positions and the egg animation's stop test both assume this
    // size.
    setFixedSize(446, 374);
    buildControls();
    FormCreate();
}

TAboutBox::~TAboutBox() = default;

// Sibling widgets created later stack above earlier ones, which is why PanelEgg is created first:
// Panel1 covers it until the panel slides away.
void TAboutBox::buildControls()
{
    // The hidden picture, behind the main panel.
    PanelEgg = new QWidget(this);
    PanelEgg->setObjectName(QStringLiteral("PanelEgg"));
    // This position is temporary: FormCreate re-centres the panel, (446 − 324) / 2 = 61 and (374 −
    // 220) / 2 = 77.
    PanelEgg->setGeometry(60, 54, 324, 220);
    PanelEgg->setAutoFillBackground(true);
    PanelEgg->hide();
    ImageEgg = makePicture("ImageEgg", PanelEgg, QRect(2, 3, 320, 214));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The rain can only be seen in the 48-pixel side margins and the top and bottom strips around
    // this panel.
    Panel1->setGeometry(48, 42, 350, 291);
    Panel1->setAutoFillBackground(true);
    QPalette panelPal = Panel1->palette();
    panelPal.setColor(QPalette::Window, Qt::black);
    panelPal.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(panelPal);
    Panel1->setFont(tahoma(11));

    Image2 = makePicture("Image2", Panel1, QRect(3, 0, 344, 105));

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(9, 122, 34, 34);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setStyleSheet(QStringLiteral("QFrame#Bevel1 { border: 1px solid #505050; }"));

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 123, 32, 32);
    Image1->setAlignment(Qt::AlignCenter);

    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(49, 122, 290, 40);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setFont(tahoma(16));
    Label2->setTextFormat(Qt::PlainText);

    BitBtn1 = makeButton("BitBtn1", Panel1, QRect(49, 224, 122, 33));
    BitBtn1->setText(QStringLiteral("OK"));
    BitBtn2 = makeButton("BitBtn2", Panel1, QRect(177, 224, 122, 33));
    BitBtn2->setText(QStringLiteral("Info"));
    // The arrow sits to the right of the caption.
    BitBtn2->setLayoutDirection(Qt::RightToLeft);
    BitBtn2->setIcon(QIcon(QStringLiteral(":/about/arrow.svg")));
    BitBtn2->setIconSize(QSize(16, 16));

    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    // The link sits on the panel's bottom edge with a 4-pixel margin: 291 − 13 − 4 = 274.
    Label5->setGeometry(4, 291 - 13 - 4, 342, 13);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setTextFormat(Qt::PlainText);
    QFont linkFont(QStringLiteral("MS Sans Serif"));
    linkFont.setPixelSize(11);
    linkFont.setUnderline(true);
    Label5->setFont(linkFont);
    QPalette linkPal = Label5->palette();
    linkPal.setColor(QPalette::WindowText, QColor(0, 255, 0));
    Label5->setPalette(linkPal);
    Label5->setCursor(Qt::PointingHandCursor);

    // The menu is parented to the dialog, so it is deleted together with it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Credits1 = PopupMenu1->addAction(QStringLiteral("Acknowledgements..."));
    Credits1->setObjectName(QStringLiteral("Credits1"));
    Howtouninstall1 = PopupMenu1->addAction(QStringLiteral("How to uninstall..."));
    Howtouninstall1->setObjectName(QStringLiteral("Howtouninstall1"));
    LicensePrivacyPolicy1 = PopupMenu1->addAction(QStringLiteral("License..."));
    LicensePrivacyPolicy1->setObjectName(QStringLiteral("LicensePrivacyPolicy1"));

    tmTimer = new QTimer(this);
    tmTimer->setObjectName(QStringLiteral("tmTimer"));
    TimerEgg = new QTimer(this);
    TimerEgg->setObjectName(QStringLiteral("TimerEgg"));
    // Five milliseconds per tick; each tick moves the panel 5 pixels.
    TimerEgg->setInterval(5);

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
    connect(Credits1, &QAction::triggered, this, &TAboutBox::Credits1Click);
    connect(Howtouninstall1, &QAction::triggered, this, &TAboutBox::Howtouninstall1Click);
    connect(LicensePrivacyPolicy1, &QAction::triggered, this,
            &TAboutBox::LicensePrivacyPolicy1Click);
    connect(tmTimer, &QTimer::timeout, this, &TAboutBox::tmTimerTimer);
    connect(TimerEgg, &QTimer::timeout, this, &TAboutBox::TimerEggTimer);

    // Mouse on the body drags the window; the link and the buttons keep their clicks.
    for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Image1),
                       static_cast<QWidget*>(Image2), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(ImageEgg), static_cast<QWidget*>(Label5),
                       static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2)})
        w->installEventFilter(this);
}

// Replaces the English captions set in buildControls with LookupText translations. The rain starts
// here, before the window is shown, so its size comes from the frame geometry the window has at
// construction.
void TAboutBox::FormCreate()
{
    m_rain.setCharacters(QStringLiteral("qel"));
    StartMatrix();
    // The translated pattern keeps its "%s", which is then replaced with the product name.
    setWindowTitle(formatWithArg(LookupText(QStringLiteral("About %s")), AppProduct));
    Label2->setText(AppProduct + QLatin1Char(' ') + ShortVersion);
    BitBtn1->setText(LookupText(QStringLiteral("OK")));
    BitBtn2->setText(LookupText(QStringLiteral("Info")));
    Credits1->setText(LookupText(QStringLiteral("Acknowledgements...")));
    Howtouninstall1->setText(LookupText(QStringLiteral("How to uninstall...")));
    LicensePrivacyPolicy1->setText(LookupText(QStringLiteral("License...")));
    Label5->setText(MakerHost());
    // The tooltip shows the full address that Label5Click opens.
    Label5->setToolTip(QLatin1String("http://") + MakerHost() + QLatin1Char('/'));
    HighDPIImageYukle();
    // Centres the hidden picture in the window.
    PanelEgg->move((width() - PanelEgg->width()) / 2, (height() - PanelEgg->height()) / 2);
}

// The ratio used is stored so that showEvent re-renders only when the window has moved to a screen
// of a different density. This is also connected to the window's screenChanged.
void TAboutBox::HighDPIImageYukle()
{
    const qreal ratio = devicePixelRatioF();
    m_pictureRatio = ratio;
    // The icon is fetched at 32×32 logical pixels for this density, matching Image1's 32×32
    // geometry.
    Image1->setPixmap(QIcon(QStringLiteral(":/about/brisklet.svg")).pixmap(QSize(32, 32), ratio));
    Image2->clear();
    Image2->setPixmap(
        renderSvg(QStringLiteral(":/about/talmera-logo-big-ai-black.svg"), Image2->size(), ratio));
    ImageEgg->clear();
    ImageEgg->setPixmap(renderSvg(QStringLiteral(":/about/cat.svg"), ImageEgg->size(), ratio));
}

void TAboutBox::BitBtn1Click()
{
    close();
}

void TAboutBox::BitBtn2Click()
{
    PopupBelowButton(BitBtn2, PopupMenu1);
}

void TAboutBox::Label5Click()
{
    openAddress(QStringLiteral("http"), QStringLiteral("/"));
}

void TAboutBox::Credits1Click()
{
    openAddress(QStringLiteral("https"), QStringLiteral("/blog/credits-and-acknowledgements/"));
}

void TAboutBox::Howtouninstall1Click()
{
    openAddress(QStringLiteral("http"), QStringLiteral("/blog/how-to-uninstall-talmera-software/"));
}

void TAboutBox::LicensePrivacyPolicy1Click()
{
    // license.txt is looked for in the program folder passed to the constructor.
    const QString path = QDir(m_programFolder).filePath(QStringLiteral("license.txt"));
    const QFileInfo info(path);
    // A directory named license.txt counts as missing and leads to the error message.
    if (info.exists() && !info.isDir()) {
        // The user's text viewer stands where Notepad would.
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
        return;
    }
    Dialogs::message(this, Dialogs::Kind::Critical, LookupText(QStringLiteral("License")),
                     LookupText(QStringLiteral("File not found!")));
}

// --- dragging ---

void TAboutBox::FormMouseDown(QWidget*, QMouseEvent* event)
{
    // The right button never starts a drag; any other button records the global point the drag
    // measures from.
    if (event->button() == Qt::RightButton)
        return;
    dragging = true;
    const QPoint p = event->globalPosition().toPoint();
    dx = p.x();
    dy = p.y();
}

void TAboutBox::FormMouseMove(QWidget*, QMouseEvent* event)
{
    if (!dragging)
        return;
    const QPoint p = event->globalPosition().toPoint();
    // Global coordinates are used because the window moves under the cursor, so local ones would
    // shift with it. If the last point was (100,100) and the cursor is now at (105,98), the window
    // moves by (+5,−2) and (105,98) becomes the new reference.
    move(x() + p.x() - dx, y() + p.y() - dy);
    dx = p.x();
    dy = p.y();
}

void TAboutBox::FormMouseUp(QWidget*, QMouseEvent*)
{
    // Any button release ends the drag, including the right button, which never started one.
    dragging = false;
}

// Presses on the dialog's own margins drag the window the same way as presses on the panel.
void TAboutBox::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(this, event);
}

void TAboutBox::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove(this, event);
}

void TAboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    FormMouseUp(this, event);
}

// Buttons are handled first, then the link, then everything else as drag surface. Returning true
// for the drag events means those widgets never see their own mouse events.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // All other events on the buttons pass through, so clicks and focus behave normally.
    if (watched == BitBtn1 || watched == BitBtn2) {
        // Escape on either button closes the window.
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        return false;
    }
    if (watched == Label5) {
        // The link takes its own clicks, so a press on it never starts a drag.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            return true;
        if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A click counts only for the left button and only when released over the link, so
            // releasing outside it cancels the click.
            if (me->button() == Qt::LeftButton && Label5->rect().contains(me->position().toPoint()))
                Label5Click();
            return true;
        }
        return false;
    }
    // Only widgets can be drag surfaces; any other watched object is left alone.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (type) {
    case QEvent::MouseButtonDblClick:
        // A double-click on any other filtered widget is swallowed.
        if (watched == Image1)
            Image1DblClick();
        else if (watched == ImageEgg)
            ImageEggDblClick();
        return true;
    case QEvent::MouseButtonPress:
        FormMouseDown(widget, static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        FormMouseMove(widget, static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        FormMouseUp(widget, static_cast<QMouseEvent*>(event));
        return true;
    default:
        return false;
    }
}

// --- the rain ---

void TAboutBox::StartMatrix()
{
    // The outer size, frame included, as the window has it now.
    m_rain.start(frameGeometry().width(), frameGeometry().height());
    // Operations from the previous run are dropped, and the full repaint clears the window to
    // black.
    m_pending.clear();
    update();
    // 50 ms, or 20 rain steps a second.
    tmTimer->setInterval(50);
    tmTimer->start();
    // resizeEvent and showEvent act on the rain only after this flag is set.
    m_rainStarted = true;
}

void TAboutBox::ResetMatrix()
{
    // The model keeps the matrix size taken at start, so a resize only gives new drops; it does
    // not resize the rain.
    m_rain.reset();
    m_pending.clear();
    update(); // cleared to black
}

void TAboutBox::StepMatrix()
{
    // Marks where this step's operations begin, so only new cells get update rectangles. Older
    // ones are still in the list and will be replayed too.
    const size_t first = m_pending.size();
    m_rain.step(&m_pending);
    // The model still advances while hidden, but its output is discarded.
    if (!isVisible()) {
        m_pending.clear();
        return;
    }
    // Steps that never got painted (a window that is not exposed) are dropped.
    if (m_pending.size() > 100000) {
        m_pending.clear();
        update();
        return;
    }
    // Cells entirely under the panel are not invalidated, since the panel hides them. Cells only
    // partly covered still are. While the panel is hidden, the empty rectangle contains nothing,
    // so every cell is invalidated.
    const QRect cover = Panel1->isVisible() ? Panel1->geometry() : QRect();
    for (size_t i = first; i < m_pending.size(); ++i) {
        const RainCell& c = m_pending[i];
        const QRect cell(c.x, c.y, RainModel::CharWidth, RainModel::CharHeight);
        if (!cover.contains(cell))
            update(cell);
    }
}

void TAboutBox::tmTimerTimer()
{
    StepMatrix();
}

// Cache key: the UTF-16 code unit in the high 32 bits, the colour's RGB in the low 24 (alpha
// dropped). For example, 'q' (0x71) with 0x00FF00 gives 0x7100FF00. The cache is emptied by
// paintEvent whenever the pixel density changes.
const QImage& TAboutBox::glyph(QChar c, QRgb color)
{
    const quint64 key = (quint64(c.unicode()) << 32) | quint64(color & 0xffffffu);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end())
        return *it;
    // The image covers the whole cell in device pixels, e.g. 8×12 at ratio 1.25 becomes 10×15.
    // Because it is filled black, drawing it replaces whatever was in the cell before.
    QImage image(QSize(RainModel::CharWidth, RainModel::CharHeight) * m_glyphRatio,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(m_glyphRatio);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(m_rainFont);
    p.setPen(QColor(color));
    // The image's own bounds still clip the glyph, so nothing spills into neighbouring cells.
    p.drawText(QRectF(0, 0, RainModel::CharWidth, RainModel::CharHeight),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString(c));
    p.end();
    return *m_glyphs.insert(key, image);
}

// The painter is clipped to the update region, so operations outside it draw nothing. They are
// still counted and cleared with the rest.
void TAboutBox::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Whatever is repainted comes out black; the rain goes on from where it is.
    for (const QRect& r : event->region())
        p.fillRect(r, Qt::black);
    // With nothing pending, the exposed area simply stays black until drops pass through it again.
    if (m_pending.empty())
        return;
    // This also runs on the first paint, because m_glyphRatio starts at 0.
    if (m_glyphRatio != devicePixelRatioF()) {
        m_glyphRatio = devicePixelRatioF();
        m_glyphs.clear();
        // The rain uses the dialog's Tahoma, resized so a glyph fills the 12-pixel cell height.
        m_rainFont = font();
        m_rainFont.setPixelSize(RainModel::CharHeight);
    }
    // Operations are replayed in the order the model produced them, so a later blank can erase an
    // earlier glyph in the same cell.
    for (const RainCell& c : m_pending) {
        if (c.kind == RainCell::Blank)
            p.fillRect(c.x, c.y, RainModel::CharWidth, RainModel::CharHeight, Qt::black);
        else
            p.drawImage(QPoint(c.x, c.y), glyph(c.ch, c.color));
    }
    // The count includes blanks and any operations clipped away.
    m_cellsPainted += qint64(m_pending.size());
    m_pending.clear();
}

void TAboutBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A resize before the rain starts has nothing to reset.
    if (m_rainStarted)
        ResetMatrix();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Centred on the screen (not on the main window), the first time it shows.
    if (!m_placed) {
        // Placement happens only once, so a window the user has dragged keeps its spot when shown
        // again. For an available area of 1920×1040 at (0,0), the centre is (959,519), giving a
        // top-left of (959 − 223, 519 − 187) = (736,332).
        m_placed = true;
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    // FormCreate already rendered the pictures at construction; this re-renders only if the
    // density has changed since then.
    if (m_pictureRatio != devicePixelRatioF())
        HighDPIImageYukle();
    // The native window, and so its screenChanged signal, may exist only once the window is shown.
    // The connection is unique so that repeated shows do not add duplicates.
    if (QWindow* w = windowHandle())
        connect(w, &QWindow::screenChanged, this, &TAboutBox::HighDPIImageYukle,
                Qt::UniqueConnection);
    // Restarts the timer that hideEvent stopped.
    if (m_rainStarted && !tmTimer->isActive())
        tmTimer->start();
}

void TAboutBox::hideEvent(QHideEvent* event)
{
    // No rain while nobody can see it.
    tmTimer->stop();
    // Nothing queued while hidden would be painted, and a later show repaints the window black
    // anyway.
    m_pending.clear();
    QDialog::hideEvent(event);
}

// --- the hidden picture ---

void TAboutBox::Image1DblClick()
{
    // A double-click during the slide is ignored.
    if (TimerEgg->isActive())
        return;
    PanelEgg->show();
    TimerEgg->start();
}

void TAboutBox::TimerEggTimer()
{
    // Starting from x = 48, the panel moves 5 pixels per tick. After 80 ticks x is 448, past the
    // 446-pixel width, and the timer stops with the panel out of sight.
    Panel1->move(Panel1->x() + 5, Panel1->y());
    if (width() < Panel1->x())
        TimerEgg->stop();
}

void TAboutBox::ImageEggDblClick()
{
    if (TimerEgg->isActive())
        return;
    PanelEgg->hide();
    // Restores the panel's centred x, (446 − 350) / 2 = 48, which is its starting position. The y
    // position never changed.
    Panel1->move((width() - Panel1->width()) / 2, Panel1->y());
}
