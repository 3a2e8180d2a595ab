/*
 * Exercises the update popup TNewVer: its size and top-right placement, its texts, which download
 * addresses its link may open, the link and close button, the eleven-tick auto close, the hover
 * colour and window dragging, plus single creation through ShowNewVersionPopup. init sets the
 * globals LatestVersion, DownloadUrl and CloseCountdown before each popup is built, since the
 * popup reads them. Every http, https and file URL the popup opens is caught by UrlCatcher instead
 * of a browser. shown() builds a popup and waits until its start timer has made it visible, and
 * cleanup destroys it.
 */
#include "appstate.h"
#include "check.h"
#include "newversion.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Registered as the QDesktopServices handler for http, https and file; records each URL instead of
// opening it. The slot name must match the "open" string passed to setUrlHandler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

namespace {

// Sends a mouse event synchronously to one chosen child, so a case can see which widgets start a
// drag. A press carries the button in both fields; a move carries NoButton as its button but the
// held button in buttons; a release holds no buttons. The local position is mapped from the global
// one, so events sent to different children can describe one continuous mouse path.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& global,
               Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint local = w->mapFromGlobal(global);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent ev(type, QPointF(local), QPointF(global),
                   type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

} // namespace

// m_popup owns the popup built by each case, and cleanup destroys it.
class TestOnlineNewVersion : public QObject
{
    Q_OBJECT

    std::unique_ptr<TNewVer> m_popup;
    UrlCatcher m_urls;

    // Returns nullptr when the popup has not appeared within 5 s, so every caller checks the
    // pointer before using it.
    TNewVer* shown()
    {
        m_popup = std::make_unique<TNewVer>();
        if (!QTest::qWaitFor([this] { return m_popup->isVisible(); }, 5000))
            return nullptr;
        QTest::qWait(200); // the opening animation
        return m_popup.get();
    }

private slots:
    void initTestCase()
    {
        AppProduct = QStringLiteral("Brisklet");
        SetMakerHost(QStringLiteral("maker.example:8080"));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/online/like.svg")));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    // CloseCountdown 11 is the tick count closesAfterElevenTicks relies on, and LatestVersion 2.1
    // gives the label text checked in placementAndTexts.
    void init()
    {
        LatestVersion = QStringLiteral("2.1");
        DownloadUrl = QStringLiteral("https://dl.example/brisklet-2.1.zip");
        CloseCountdown = 11;
        m_urls.opened.clear();
    }

    void cleanup() { m_popup.reset(); }

    // The popup is 320 by 68 and sits 5 px from the top and right screen edges: on a 1920-wide
    // screen at x 0 its x is 1920 - 320 - 5 = 1595 and its y is 5. It starts hidden, and
    // TimerStart shows it and then stops.
    void placementAndTexts()
    {
        m_popup = std::make_unique<TNewVer>();
        TNewVer* p = m_popup.get();
        QVERIFY(!p->isVisible()); // shown by its start timer
        QVERIFY(p->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(p->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(p->size(), QSize(320, 68));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(p->x(), screen.x() + screen.width() - 320 - 5);
        QCOMPARE(p->y(), screen.y() + 5);
        QCOMPARE(p->Label1->text(), QStringLiteral("UPDATE AVAILABLE"));
        QCOMPARE(p->Label2->text(), QStringLiteral("Click to download Brisklet 2.1"));
        QVERIFY(p->Label2->wordWrap());
        QVERIFY(p->Label2->font().underline());
        QVERIFY(!p->Image1->pixmap().isNull());
        QVERIFY(!p->Button1->icon().isNull());
        QCOMPARE(p->TimerClose->interval(), 1000);
        QCOMPARE(p->TimerLink->interval(), 100);

        QTRY_VERIFY_WITH_TIMEOUT(p->isVisible(), 5000);
        QVERIFY(!p->TimerStart->isActive());
        // After the expanding animation the window has its full size in the same place.
        QTRY_COMPARE_WITH_TIMEOUT(
            p->geometry(), QRect(screen.x() + screen.width() - 325, screen.y() + 5, 320, 68), 5000);
    }

    // The version comes from the server, so markup in it must show literally rather than be
    // rendered.
    void serverTextIsPlainText()
    {
        LatestVersion = QStringLiteral("<img src=x>2.1");
        m_popup = std::make_unique<TNewVer>();
        QCOMPARE(m_popup->Label2->textFormat(), Qt::PlainText);
        QVERIFY(m_popup->Label2->text().endsWith(QStringLiteral("<img src=x>2.1")));
    }

    // Only http and https addresses with a host, in any letter case, pass through unchanged;
    // empty, file, local path, script, ftp and host-less addresses all become the home address
    // built from the maker host.
    void linkAddress_data()
    {
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("opened");
        const QString home = QStringLiteral("http://maker.example:8080");
        QTest::newRow("https") << "https://dl.example/b.zip"
                               << "https://dl.example/b.zip";
        QTest::newRow("http in capitals") << "HTTP://dl.example/b.zip"
                                          << "HTTP://dl.example/b.zip";
        QTest::newRow("empty") << "" << home;
        QTest::newRow("file") << "file:///etc/passwd" << home;
        QTest::newRow("local path") << "/usr/bin/xterm" << home;
        QTest::newRow("script") << "javascript:alert(1)" << home;
        QTest::newRow("ftp") << "ftp://dl.example/b.zip" << home;
        QTest::newRow("no host") << "http://" << home;
    }
    void linkAddress()
    {
        QFETCH(QString, download);
        QFETCH(QString, opened);
        QCOMPARE(NewVerLinkAddress(download), opened);
    }

    // A file address is not opened; the click opens the home address instead and hides the popup.
    void linkClickOpensAndCloses()
    {
        DownloadUrl = QStringLiteral("file:///etc/passwd");
        TNewVer* p = shown();
        QVERIFY(p);
        QTest::mouseClick(p->Label2, Qt::LeftButton);
        QCOMPARE(m_urls.opened.size(), 1);
        QCOMPARE(m_urls.opened.first(), QUrl(QStringLiteral("http://maker.example:8080")));
        QVERIFY(!p->isVisible());
        QVERIFY(!p->dragging); // the link never starts a drag
    }

    // Closing stops TimerLink as well, so the hidden popup no longer tracks the mouse.
    void closeButton()
    {
        TNewVer* p = shown();
        QVERIFY(p);
        QTest::mouseClick(p->Button1, Qt::LeftButton);
        QVERIFY(!p->isVisible());
        QVERIFY(m_urls.opened.isEmpty());
        QVERIFY(!p->TimerLink->isActive()); // nothing to follow while hidden
    }

    // TimerCloseTimer is called directly instead of waiting eleven real seconds; ten ticks leave
    // the popup up, and the eleventh stops the timer, starts the collapse and brings
    // CloseCountdown to 0.
    void closesAfterElevenTicks()
    {
        TNewVer* p = shown();
        QVERIFY(p);
        QVERIFY(p->TimerClose->isActive());
        for (int i = 0; i < 10; ++i)
            p->TimerCloseTimer();
        QVERIFY(p->isVisible());
        p->TimerCloseTimer();
        QVERIFY(!p->TimerClose->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), 5000); // after the collapsing animation
        QCOMPARE(CloseCountdown, 0);
    }

    // The link colour follows the real cursor: Highlight while it is over Label2, WindowText once
    // it moves to the window's corner. The case first checks that the two colours differ so the
    // comparison proves something, and waits up to 2 s because the change is not immediate.
    void linkFollowsTheMouse()
    {
        TNewVer* p = shown();
        QVERIFY(p);
        const QColor highlight = QApplication::palette().color(QPalette::Highlight);
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        QVERIFY(highlight != text);
        QCursor::setPos(p->Label2->mapToGlobal(p->Label2->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(p->Label2->palette().color(QPalette::WindowText), highlight,
                                  2000);
        QCursor::setPos(p->mapToGlobal(QPoint(2, 2)));
        QTRY_COMPARE_WITH_TIMEOUT(p->Label2->palette().color(QPalette::WindowText), text, 2000);
    }

    // The window moves by the total offset from the press point, not the sum of the moves: after
    // moves to +30,+15 and then -20,+40 it ends at start + (-20, 40). The second move, sent to
    // Image1, still counts, so the drag follows the global position whatever child receives the
    // event.
    void dragging()
    {
        TNewVer* p = shown();
        QVERIFY(p);
        const QPoint start = p->pos();
        const QPoint g0 = p->Panel1->mapToGlobal(QPoint(10, 10));

        // A left-button drag moves the window by exactly the mouse's movement.
        sendMouse(p->Panel1, QEvent::MouseButtonPress, g0);
        QVERIFY(p->dragging);
        sendMouse(p->Panel1, QEvent::MouseMove, g0 + QPoint(30, 15));
        sendMouse(p->Image1, QEvent::MouseMove, g0 + QPoint(-20, 40));
        sendMouse(p->Panel1, QEvent::MouseButtonRelease, g0 + QPoint(-20, 40));
        QVERIFY(!p->dragging);
        QCOMPARE(p->pos(), start + QPoint(-20, 40));

        // A right-button press starts nothing.
        const QPoint at = p->pos();
        sendMouse(p->Label1, QEvent::MouseButtonPress, g0, Qt::RightButton);
        QVERIFY(!p->dragging);
        sendMouse(p->Label1, QEvent::MouseMove, g0 + QPoint(50, 50));
        QCOMPARE(p->pos(), at);

        // Presses on the link, its panel and the close button never start a drag.
        for (QWidget* w :
             {static_cast<QWidget*>(p->Label2), p->Panel2, static_cast<QWidget*>(p->Button1)}) {
            sendMouse(w, QEvent::MouseButtonPress, w->mapToGlobal(QPoint(1, 1)));
            QVERIFY2(!p->dragging, qPrintable(w->objectName()));
            sendMouse(w, QEvent::MouseButtonRelease, w->mapToGlobal(QPoint(200, 200)));
        }
        // Panel3 and the window itself do.
        sendMouse(p->Panel3, QEvent::MouseButtonPress, p->Panel3->mapToGlobal(QPoint(5, 40)));
        QVERIFY(p->dragging);
        // The release ends this drag so cleanup does not start from a dragging window.
        sendMouse(p->Panel3, QEvent::MouseButtonRelease, p->Panel3->mapToGlobal(QPoint(5, 40)));
    }

    // The second call reuses the existing NewVer; the case deletes the global itself because
    // m_popup does not own it.
    void createdOnce()
    {
        ShowNewVersionPopup(nullptr);
        TNewVer* first = NewVer;
        QVERIFY(first);
        ShowNewVersionPopup(nullptr);
        QCOMPARE(NewVer, first);
        delete NewVer;
        NewVer = nullptr;
    }
};

QTEST_MAIN(TestOnlineNewVersion)
#include "test_online_newversion.moc"
