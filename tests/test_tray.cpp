// Minimising to the notification area, restoring, and "/auto", with and without a
// notification area.
#include "appstate.h"
#include "main.h"
#include "trayicon.h"

#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
bool g_trayThere = true;
} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    std::unique_ptr<TAppForm> makeForm(const QStringList& arguments = {})
    {
        StartOptions options;
        options.exePath = QStringLiteral(BRISKLET_EXE);
        options.programFolder = m_dir.path();
        options.arguments = arguments;
        auto form = std::make_unique<TAppForm>(options);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("main window not exposed");
        return form;
    }

    static TrayIcon* trayOf(TAppForm* form) { return form->findChild<TrayIcon*>("TrayIcon1"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TrayIcon::setAvailabilityHook([] { return g_trayThere; });
    }

    void init() { g_trayThere = true; }

    void iconFromTheStart()
    {
        auto form = makeForm();
        TrayIcon* tray = trayOf(form.get());
        QVERIFY(tray);
        QVERIFY(tray->isAvailable());
        QCOMPARE(tray->icon()->toolTip(), QStringLiteral("Brisklet"));
        QVERIFY(!tray->icon()->icon().isNull());
        QVERIFY(tray->icon()->isVisible());
        // The window gets the same picture once it is on screen.
        QTRY_COMPARE(form->windowIcon().cacheKey(), tray->icon()->icon().cacheKey());
    }

    void minimiseHidesAndDoubleClickRestores()
    {
        auto form = makeForm();
        TrayIcon* tray = trayOf(form.get());
        // A window in plain sight needs no watching for a panel.
        QVERIFY(!tray->isWatching());
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(form->isHidden());
        QVERIFY(form->isMinimized());
        QVERIFY(tray->isWatching());
        QCOMPARE(tray->balloonsShown(), 1);
        QCOMPARE(tray->balloonTitle(), QStringLiteral("Still Here"));
        QCOMPARE(tray->balloonText(), QStringLiteral("TALMERA - Brisklet"));

        // A single click does nothing.
        emit tray->icon()->activated(QSystemTrayIcon::Trigger);
        QTest::qWait(20);
        QVERIFY(form->isHidden());

        emit tray->icon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isMinimized());
        QVERIFY(!tray->isWatching());

        // Every minimising hides again, with a balloon each time.
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(form->isHidden());
        QCOMPARE(tray->balloonsShown(), 2);
    }

    void withoutNotificationAreaStaysInTaskBar()
    {
        g_trayThere = false;
        auto form = makeForm();
        TrayIcon* tray = trayOf(form.get());
        QVERIFY(!tray->isAvailable());
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        QTest::qWait(50);
        // Minimised where the user can reach it, not hidden where nobody could.
        QVERIFY(form->isVisible());
        QVERIFY(form->isMinimized());
        QCOMPARE(tray->balloonsShown(), 0);
        QVERIFY(tray->isWatching());

        // A notification area appears: the minimised window goes there.
        g_trayThere = true;
        tray->recheck();
        QTRY_VERIFY(form->isHidden());
        QCOMPARE(tray->balloonsShown(), 1);
        QVERIFY(tray->icon()->isVisible());
    }

    void notificationAreaGoesAwayWhileHidden()
    {
        auto form = makeForm();
        TrayIcon* tray = trayOf(form.get());
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(form->isHidden());
        g_trayThere = false;
        tray->recheck();
        // Back in the task bar, still minimised.
        QVERIFY(form->isVisible());
        QVERIFY(form->isMinimized());
    }

    void minimiseRechecksTheArea()
    {
        // The area vanished since the last look: minimising looks again and keeps the
        // window reachable.
        auto form = makeForm();
        g_trayThere = false;
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        QTest::qWait(50);
        QVERIFY(form->isVisible());
        QVERIFY(!trayOf(form.get())->isAvailable());
    }

    void autoArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("/auto") << QStringList{"/auto"} << true;
        QTest::newRow("/auto then more") << QStringList{"/auto", "x"} << true;
        QTest::newRow("/AUTO") << QStringList{"/AUTO"} << false;
        QTest::newRow("-auto") << QStringList{"-auto"} << false;
        QTest::newRow("/auto second") << QStringList{"x", "/auto"} << false;
        QTest::newRow("/auto with a space") << QStringList{"/auto "} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void autoArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        auto form = makeForm(arguments);
        // The timer acts once, right after start.
        QTRY_VERIFY(!form->TimerMinimize->isActive());
        if (hidden) {
            QTRY_VERIFY(form->isHidden());
            QCOMPARE(trayOf(form.get())->balloonTitle(), QStringLiteral("Still Here"));
            QCOMPARE(trayOf(form.get())->balloonsShown(), 1);
        } else {
            QTest::qWait(50);
            QVERIFY(form->isVisible());
            QVERIFY(!form->isMinimized());
            QCOMPARE(trayOf(form.get())->balloonsShown(), 0);
        }
    }

    void autoWithoutNotificationArea()
    {
        g_trayThere = false;
        auto form = makeForm({QStringLiteral("/auto")});
        QTRY_VERIFY(form->isMinimized());
        QTest::qWait(50);
        QVERIFY(form->isVisible());
        // Waiting in the task bar, it shows its picture there.
        QCOMPARE(form->windowIcon().cacheKey(), trayOf(form.get())->icon()->icon().cacheKey());
    }
};

QTEST_MAIN(TestTray)
#include "test_tray.moc"
