/*
 * Tests ServiceGetList and platform::ListRunningServices against a private system bus whose
 * service manager is started with name:state:substate strings and the optional --deny or --hang
 * flags. Only ".service" units that are active and running are listed. Each is listed by its bare
 * name, in the manager's order, and appended to whatever the caller's list already holds. An
 * unreachable manager or bus returns false with nothing listed, while a manager that refuses
 * counts as success with nothing listed. The timeout cases check that a silent manager or socket
 * gives up soon after the given milliseconds.
 */
#include "discovery_fixture.h"
#include "platform.h"
#include "services.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QTest>

class TestServices : public QObject
{
    Q_OBJECT

    PrivateSystemBus m_bus;

private slots:
    // One bus serves the whole class; each test starts or stops the manager on it.
    void initTestCase() { QVERIFY(m_bus.start()); }

    void onlyRunningServicesInManagerOrder()
    {
        QVERIFY(m_bus.startManager({
            QStringLiteral("zeta.service:active:running"),
            QStringLiteral("alpha.service:active:exited"),
            QStringLiteral("cron.service:active:running"),
            QStringLiteral("broken.service:failed:failed"),
            QStringLiteral("dbus.socket:active:running"),
            QStringLiteral("ssh.service:active:running"),
            QStringLiteral("dead.service:inactive:dead"),
        }));
        // Appended after what the list already holds.
        QStringList list{QStringLiteral("kept")};
        // Only zeta, cron and ssh are active and running ".service" units; the exited, failed and
        // dead units and the socket unit are skipped, and ".service" is cut off.
        QVERIFY(ServiceGetList(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &list));
        QCOMPARE(list, QStringList({QStringLiteral("kept"), QStringLiteral("zeta"),
                                    QStringLiteral("cron"), QStringLiteral("ssh")}));

        // No driver services here: a driver-only request lists nothing, but succeeds.
        QStringList drivers;
        QVERIFY(ServiceGetList(QString(), SERVICE_KERNEL_DRIVER, SERVICE_STATE_ALL, &drivers));
        QVERIFY(drivers.isEmpty());

        // Another machine's manager cannot be asked.
        QStringList remote;
        // A machine name makes the call fail with nothing listed.
        QVERIFY(
            !ServiceGetList(QStringLiteral("server1"), SERVICE_WIN32, SERVICE_STATE_ALL, &remote));
        QVERIFY(remote.isEmpty());
    }

    void nothingRunningIsTrueAndEmpty()
    {
        QVERIFY(m_bus.startManager({QStringLiteral("a.service:inactive:dead")}));
        QStringList list;
        QVERIFY(ServiceGetList(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &list));
        QVERIFY(list.isEmpty());
    }

    void refusingManagerIsTrueAndEmpty()
    {
        // The manager was reached; it only would not list.
        QVERIFY(m_bus.startManager(
            {QStringLiteral("--deny"), QStringLiteral("x.service:active:running")}));
        QStringList list;
        QVERIFY(ServiceGetList(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &list));
        QVERIFY(list.isEmpty());
    }

    void noManagerIsFalseAndEmpty()
    {
        // With the bus up but no manager, the call fails.
        m_bus.stopManager();
        QStringList list;
        QVERIFY(!ServiceGetList(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &list));
        QVERIFY(list.isEmpty());
    }

    void noBusIsFalseAndEmpty()
    {
        const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        QTemporaryDir dir;
        // Points the system bus at a socket path that does not exist; the saved value is put back
        // after the call.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                QByteArray("unix:path=") + dir.filePath(QStringLiteral("none")).toUtf8());
        QStringList list;
        QVERIFY(!ServiceGetList(QString(), SERVICE_WIN32, SERVICE_STATE_ALL, &list));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
        QVERIFY(list.isEmpty());
    }

    void managerThatNeverAnswersTimesOut()
    {
        QVERIFY(m_bus.startManager(
            {QStringLiteral("--hang"), QStringLiteral("x.service:active:running")}));
        QStringList list;
        QElapsedTimer timer;
        timer.start();
        // With a 500 ms limit the call must fail well inside 3 s instead of waiting on the
        // manager.
        QVERIFY(!platform::ListRunningServices(&list, 500));
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(list.isEmpty());
        m_bus.stopManager();
    }

    void busThatNeverSpeaksTimesOut()
    {
        // A socket that accepts and then says nothing: connecting alone would wait.
        QTemporaryDir dir;
        // The socket accepts connections but never sends anything.
        QLocalServer silent;
        const QString socket = dir.filePath(QStringLiteral("silent"));
        QVERIFY(silent.listen(socket));
        const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", QByteArray("unix:path=") + socket.toUtf8());
        QStringList list;
        QElapsedTimer timer;
        timer.start();
        // The limit must also cover connecting, not only the request.
        QVERIFY(!platform::ListRunningServices(&list, 500));
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
        QVERIFY(list.isEmpty());
        // Closing the socket ends the abandoned attempt.
        silent.close();
        // The wait runs the event loop so the close takes effect before the class ends.
        QTest::qWait(500);
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
