/*
 * Drives a real about window on screen and checks its layout, its closing keys, its links, its
 * licence lookup, the info menu, dragging, the hidden-picture slide and the rain. Link clicks
 * never reach a browser: initTestCase routes the http, https and file schemes to openUrl, which
 * records each URL in m_opened, and cleanupTestCase removes those handlers again. init clears
 * m_opened, the dialog record and the test clock before each test, so every test sees only its own
 * URLs, dialogs and time. Each test opens the box through openBox, watches it with a QPointer, and
 * ends by closing it and waiting for that pointer to turn null, which shows the box deletes itself
 * on close.
 */
#include "about.h"
#include "appstate.h"
#include "clock.h"
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool isBlack(QRgb c)
{
    return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0;
}

// Pixels of `area` (window coordinates) on screen that are not black.
int litPixels(const QImage& shot, const QRect& area)
{
    // QRect's right() and bottom() are inclusive, so both loops use <= and count every pixel of
    // the area, e.g. 48 × 374 pixels for the left margin.
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lit += !isBlack(shot.pixel(x, y));
    return lit;
}

QImage screenOf(QWidget* w)
{
    // Grabs what the window shows on screen, not what it would paint now, and converts to RGB32 so
    // that pixel() returns plain QRgb values for isBlack.
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The event is built from a global point and mapped into the target's coordinates, then
    // delivered straight to the target with sendEvent, so it is handled before this returns and no
    // real cursor is involved.
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestAboutWindow : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by name for each registered scheme, so it has to stay a slot
    // with exactly this signature.
    void openUrl(const QUrl& url) { m_opened.append(url); }

private:
    QList<QUrl> m_opened;
    // The default folder for openBox; it holds no licence file.
    QTemporaryDir m_dir;

    // The caller wraps the result in a QPointer, because the box deletes itself once it is closed.
    TAboutBox* openBox(const QString& folder = QString())
    {
        auto* box = new TAboutBox(folder.isEmpty() ? m_dir.path() : folder);
        box->show();
        // A window that never gets exposed only gives a warning; the checks that follow still run.
        if (!QTest::qWaitForWindowExposed(box))
            qWarning("about window not exposed");
        return box;
    }

private slots:
    void initTestCase()
    {
        AppProduct = QStringLiteral("Brisklet");
        ShortVersion = QStringLiteral("2.0");
        AppTitle = QStringLiteral("TALMERA - Brisklet");
        SetMakerHost(QStringLiteral("127.0.0.1:8089"));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        QVERIFY(m_dir.isValid());
    }

    void cleanupTestCase()
    {
        // Removes the three handlers installed in initTestCase, so links outside this test go back
        // to the default handling.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void init()
    {
        m_opened.clear();
        Dialogs::clearRecord();
        Clock::reset();
    }

    void textsAndLayout()
    {
        QPointer<TAboutBox> box = openBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Brisklet"));
        QVERIFY(box->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(box->size(), QSize(446, 374));
        // Centred on the screen (a frame may shift it by a few pixels).
        const QPoint off = box->geometry().center() - box->screen()->availableGeometry().center();
        QVERIFY2(off.manhattanLength() <= 16,
                 qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(box->findChild<QLabel*>("Label2")->text(), QStringLiteral("Brisklet 2.0"));
        QCOMPARE(box->findChild<QPushButton*>("BitBtn1")->text(), QStringLiteral("OK"));
        QCOMPARE(box->findChild<QPushButton*>("BitBtn2")->text(), QStringLiteral("Info"));
        QVERIFY(!box->BitBtn2->icon().isNull());
        QCOMPARE(box->Label5->text(), QStringLiteral("127.0.0.1:8089"));
        QCOMPARE(box->Label5->toolTip(), QStringLiteral("http://127.0.0.1:8089/"));
        const QStringList items{box->Credits1->text(), box->Howtouninstall1->text(),
                                box->LicensePrivacyPolicy1->text()};
        QCOMPARE(items, (QStringList{"Acknowledgements...", "How to uninstall...", "License..."}));
        // The panel covers the hidden picture, which is centred and out of sight.
        QCOMPARE(box->Panel1->geometry(), QRect(48, 42, 350, 291));
        QCOMPARE(box->PanelEgg->geometry(), QRect(61, 77, 324, 220));
        QVERIFY(!box->PanelEgg->isVisible());
        // Pictures are there, drawn for the window's pixel density.
        QVERIFY(!box->Image1->pixmap().isNull());
        QVERIFY(!box->Image2->pixmap().isNull());
        QVERIFY(!box->ImageEgg->pixmap().isNull());
        // Measured in device-independent pixels, so the same size holds on screens with any pixel
        // ratio.
        QCOMPARE(box->Image2->pixmap().deviceIndependentSize().toSize(), QSize(344, 105));
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void buttonsAndEscapeClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Escape on OK") << "escOK";
        QTest::newRow("Escape on Info") << "escInfo";
    }
    void buttonsAndEscapeClose()
    {
        QFETCH(QString, how);
        QPointer<TAboutBox> box = openBox();
        // The timer is watched separately: once the box is gone it must be null as well, which
        // shows the timer was destroyed with the box.
        QPointer<QTimer> rainTimer = box->tmTimer;
        QVERIFY(rainTimer->isActive());
        if (how == QLatin1String("ok"))
            QTest::mouseClick(box->BitBtn1, Qt::LeftButton);
        else
            QTest::keyClick(how == QLatin1String("escOK") ? box->BitBtn1 : box->BitBtn2,
                            Qt::Key_Escape);
        // Freed on close, and its timers with it.
        QTRY_VERIFY(box.isNull());
        QVERIFY(rainTimer.isNull());
    }

    void otherKeysDoNotClose()
    {
        QPointer<TAboutBox> box = openBox();
        QTest::keyClick(box->BitBtn1, Qt::Key_A);
        // Gives a close that was triggered by the key time to be processed before the window is
        // checked.
        QTest::qWait(20);
        QVERIFY(!box.isNull() && box->isVisible());
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void links()
    {
        QPointer<TAboutBox> box = openBox();
        // Clicks inside the label's text, at (100, 6) in its own coordinates.
        QTest::mouseClick(box->Label5, Qt::LeftButton, {}, QPoint(100, 6));
        box->Credits1->trigger();
        box->Howtouninstall1->trigger();
        QCOMPARE(
            m_opened,
            (QList<QUrl>{QUrl("http://127.0.0.1:8089/"),
                         QUrl("https://127.0.0.1:8089/blog/credits-and-acknowledgements/"),
                         QUrl("http://127.0.0.1:8089/blog/how-to-uninstall-talmera-software/")}));
        // A press on the link never starts a drag.
        QVERIFY(!box->dragging);
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void licence_data()
    {
        // Decides what is placed at license.txt in a fresh folder before the box opens.
        QTest::addColumn<QString>("make"); // "file", "none", "folder", "link"
        QTest::addColumn<bool>("opens");
        QTest::newRow("present") << "file" << true;
        QTest::newRow("missing") << "none" << false;
        QTest::newRow("a folder of that name") << "folder" << false;
        QTest::newRow("link to a file") << "link" << true;
        QTest::newRow("dangling link") << "dangling" << false;
    }
    void licence()
    {
        QFETCH(QString, make);
        QFETCH(bool, opens);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("license.txt"));
        if (make == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("MIT License\n");
        } else if (make == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (make == QLatin1String("link") || make == QLatin1String("dangling")) {
            const QString target = folder.filePath(QStringLiteral("real.txt"));
            if (make == QLatin1String("link")) {
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            // Both link cases put a symbolic link at license.txt; in the dangling case its target
            // real.txt is never created, so the link points nowhere.
            QVERIFY(QFile::link(target, path));
        }
        QPointer<TAboutBox> box = openBox(folder.path());
        // Queues the answer for the "File not found!" message, so the dialog is recorded but never
        // waits for a user.
        if (!opens)
            Dialogs::pushAnswer(int(mrOk));
        box->LicensePrivacyPolicy1->trigger();
        if (opens) {
            QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
            QVERIFY(Dialogs::shown().isEmpty());
        } else {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().at(0).title, QStringLiteral("License"));
            QCOMPARE(Dialogs::shown().at(0).text, QStringLiteral("File not found!"));
        }
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void infoMenuSecondClickCloses()
    {
        QPointer<TAboutBox> box = openBox();
        int shown = 0;
        // Each popup is closed as soon as it is up, as a click outside it would.
        connect(box->PopupMenu1, &QMenu::aboutToShow, this, [&] {
            ++shown;
            // The close is queued, so it runs only once the popup is up; the click returns after
            // the popup closes, and the next click therefore comes after that close.
            QTimer::singleShot(0, box->PopupMenu1, &QMenu::close);
        });
        // A fixed time makes each advance below an exact number of milliseconds after the close.
        Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        box->BitBtn2->click();
        QCOMPARE(shown, 1);
        // Within 100 ms of the close: the click only closes (nothing opens).
        Clock::advance(99);
        box->BitBtn2->click();
        QCOMPARE(shown, 1);
        // That was forgotten: the next click opens again at once.
        box->BitBtn2->click();
        QCOMPARE(shown, 2);
        // 100 ms or more after the close: it opens.
        Clock::advance(100);
        box->BitBtn2->click();
        QCOMPARE(shown, 3);

        // Another menu on the same button is not the remembered pair.
        QMenu other;
        int otherShown = 0;
        connect(&other, &QMenu::aboutToShow, this, [&] {
            ++otherShown;
            QTimer::singleShot(0, &other, &QMenu::close);
        });
        other.addAction(QStringLiteral("x"));
        // The button is the same but the menu is not, so the 100 ms rule does not stop this popup
        // from opening.
        PopupBelowButton(box->BitBtn2, &other);
        QCOMPARE(otherShown, 1);
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void drag_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        // Each row names the widget pressed, the button used, and whether the window should
        // follow; right presses never move it, and neither do the link or the OK button.
        QTest::newRow("body, left") << "AboutBox" << int(Qt::LeftButton) << true;
        QTest::newRow("body, middle") << "AboutBox" << int(Qt::MiddleButton) << true;
        QTest::newRow("body, right") << "AboutBox" << int(Qt::RightButton) << false;
        QTest::newRow("logo, left") << "Image2" << int(Qt::LeftButton) << true;
        QTest::newRow("icon, middle") << "Image1" << int(Qt::MiddleButton) << true;
        QTest::newRow("product line, left") << "Label2" << int(Qt::LeftButton) << true;
        QTest::newRow("panel, left") << "Panel1" << int(Qt::LeftButton) << true;
        QTest::newRow("icon, right") << "Image1" << int(Qt::RightButton) << false;
        QTest::newRow("link, left") << "Label5" << int(Qt::LeftButton) << false;
        QTest::newRow("OK button, left") << "BitBtn1" << int(Qt::LeftButton) << false;
    }
    void drag()
    {
        QFETCH(QString, on);
        QFETCH(int, button);
        QFETCH(bool, moves);
        QPointer<TAboutBox> box = openBox();
        // Starts from a known position, so that the expected end point is exact.
        box->move(200, 150);
        QTRY_COMPARE(box->pos(), QPoint(200, 150));
        QWidget* target =
            on == QLatin1String("AboutBox") ? box.data() : box->findChild<QWidget*>(on);
        QVERIFY(target);
        const auto b = Qt::MouseButton(button);
        // Pressed 4 pixels in from the target's top-left corner, a point inside every widget in
        // the table.
        const QPoint start = target->mapToGlobal(QPoint(4, 4));
        sendMouse(target, QEvent::MouseButtonPress, start, b, b);
        // Two steps: the second is measured from where the first ended. The release is
        // off the buttons, so it clicks nothing.
        sendMouse(target, QEvent::MouseMove, start + QPoint(30, -12), Qt::NoButton, b);
        sendMouse(target, QEvent::MouseMove, start + QPoint(45, 40), Qt::NoButton, b);
        sendMouse(target, QEvent::MouseButtonRelease, start + QPoint(45, 40), b, Qt::NoButton);
        // The window follows the full offset of the last move from the press, (45, 40): 200 + 45 =
        // 245 and 150 + 40 = 190.
        const QPoint expected = moves ? QPoint(245, 190) : QPoint(200, 150);
        QTRY_COMPARE(box->pos(), expected);
        QVERIFY(!box->dragging);
        // After the release the mouse moves nothing.
        sendMouse(target, QEvent::MouseMove, start + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        QTest::qWait(10);
        QCOMPARE(box->pos(), expected);
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void hiddenPictureSlide()
    {
        QPointer<TAboutBox> box = openBox();
        const QPoint iconCentre = box->Image1->rect().center();
        QTest::mouseDClick(box->Image1, Qt::LeftButton, {}, iconCentre);
        QVERIFY(box->PanelEgg->isVisible());
        QVERIFY(box->TimerEgg->isActive());
        // Each tick of this 5 ms timer moves the panel one step.
        QCOMPARE(box->TimerEgg->interval(), 5);
        // While it slides, double clicks on the icon and on the picture do nothing.
        QTRY_VERIFY(box->Panel1->x() > 48);
        box->Image1DblClick();
        box->ImageEggDblClick();
        QVERIFY(box->PanelEgg->isVisible());
        QVERIFY(box->Panel1->x() > 48);
        // It slides in steps of 5 until it has left the client area, then stops.
        QTRY_VERIFY_WITH_TIMEOUT(!box->TimerEgg->isActive(), 10000);
        // From x = 48 in steps of 5 the panel first passes the 446-pixel width at 48 + 80 × 5 =
        // 448, and 448 − 5 = 443 is still inside, so it stops after exactly that step.
        QVERIFY(box->Panel1->x() > box->width());
        QCOMPARE((box->Panel1->x() - 48) % 5, 0);
        QVERIFY(box->Panel1->x() - 5 <= box->width());
        // Double-clicking the picture puts the panel back at once.
        QTest::mouseDClick(box->ImageEgg, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!box->PanelEgg->isVisible());
        QCOMPARE(box->Panel1->x(), 48);
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void rainPaintsMarginsAndRepaintIsBlack()
    {
        QPointer<TAboutBox> box = openBox();
        // One rain step every 50 ms.
        QCOMPARE(box->tmTimer->interval(), 50);
        // The size the window had when the rain started, in its constructor.
        QCOMPARE(box->rain().matrixWidth(), 446 / 8);
        QCOMPARE(box->rain().matrixHeight(), 374 / 12);
        const QRect leftMargin(0, 0, 48, 374);
        // The left margin lies outside the panel, which starts at x = 48, so any lit pixel there
        // comes from the rain.
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(screenOf(box), leftMargin) > 0, 5000);
        QVERIFY(box->cellsPainted() > 0);
        // The panel is never painted over: its plain black stays black.
        const QRect panelBlank(48 + 2, 42 + 165, 6, 50);
        QCOMPARE(litPixels(screenOf(box), panelBlank), 0);

        // A repaint leaves black where it repaints...
        box->tmTimer->stop();
        QTest::qWait(60); // the last step's cells reach the screen first
        // repaint paints the area at once, without waiting for the event loop.
        box->repaint(leftMargin);
        QCOMPARE(litPixels(screenOf(box), leftMargin), 0);
        // ...and the rain goes on.
        box->tmTimer->start();
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(screenOf(box), leftMargin) > 0, 5000);
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void resizeResetsRain()
    {
        QPointer<TAboutBox> box = openBox();
        // A reference into the box's own rain model, so the changes below act on what the window
        // draws.
        RainModel& rain = box->rain();
        const int columns = rain.matrixWidth();
        const int rows = rain.matrixHeight();
        // Moves every drop far outside the matrix, so only a reset can bring each one back in
        // range.
        for (int i = 0; i < rain.dropCount(); ++i)
            rain.drop(i).Row = 1000;
        // Fixing the size to 300 × 200 resizes the window, and this test expects that resize to
        // reset the rain.
        box->setFixedSize(300, 200);
        QTRY_COMPARE(box->width(), 300);
        // New drops, for the size the rain started with.
        QCOMPARE(rain.matrixWidth(), columns);
        QCOMPARE(rain.matrixHeight(), rows);
        QCOMPARE(rain.dropCount(), 2 * columns);
        for (int i = 0; i < rain.dropCount(); ++i)
            QVERIFY(rain.drop(i).Row <= rows + 1);
        box->close();
        QTRY_VERIFY(box.isNull());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and screen grabs need.
QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
