// Real processes and a private system bus for the discovery tests. Everything started
// here carries a name unique to this test run and is killed by its own handle.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Copies of sleep under a name no other program has, started from a temporary folder.
class Helpers
{
public:
    Helpers()
    {
        static int serial = 0;
        m_name =
            QStringLiteral("bkdisc-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        m_path = m_dir.filePath(m_name);
        if (!QFile::copy(QStringLiteral("/bin/sleep"), m_path))
            qFatal("cannot copy /bin/sleep");
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::ExeOwner);
    }
    ~Helpers()
    {
        for (auto& p : m_processes) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

    // Starts one more copy; its pid.
    qint64 start()
    {
        auto p = std::make_unique<QProcess>();
        p->start(m_path, {QStringLiteral("300")});
        if (!p->waitForStarted(5000))
            qFatal("helper did not start");
        const qint64 pid = p->processId();
        m_processes.push_back(std::move(p));
        return pid;
    }
    // Kills and reaps the copy started n-th.
    void stop(size_t n)
    {
        m_processes.at(n)->kill();
        m_processes.at(n)->waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

#ifdef FAKE_SYSTEMD
// A dbus-daemon of our own, configured as a system bus without any service folders;
// DBUS_SYSTEM_BUS_ADDRESS points at it while it runs.
class PrivateSystemBus
{
public:
    ~PrivateSystemBus()
    {
        stopManager();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    bool start()
    {
        const QString config = m_dir.filePath(QStringLiteral("system.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>system</type>\n"
                "  <listen>unix:path=%1</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow user=\"*\"/>\n"
                "    <allow own=\"*\"/>\n"
                "    <allow send_destination=\"*\"/>\n"
                "    <allow receive_sender=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n")
                .arg(m_dir.filePath(QStringLiteral("bus")))
                .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        while (!m_daemon.canReadLine()) {
            if (!m_daemon.waitForReadyRead(5000))
                return false;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
        return !m_address.isEmpty();
    }

    // Starts the fake manager with "name:active:sub" units; true once it owns its name.
    bool startManager(const QStringList& units)
    {
        stopManager();
        m_manager = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_manager->setProcessEnvironment(env);
        m_manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_manager->start(QStringLiteral(FAKE_SYSTEMD), units);
        if (!m_manager->waitForStarted(5000))
            return false;
        while (!m_manager->canReadLine()) {
            if (!m_manager->waitForReadyRead(10000))
                return false;
        }
        return m_manager->readLine().trimmed() == "ready";
    }

    void stopManager()
    {
        if (!m_manager)
            return;
        m_manager->kill();
        m_manager->waitForFinished(5000);
        m_manager.reset();
        // Let the bus drop the name before the next question.
        QTest::qWait(100);
    }

    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QProcess> m_manager;
};
#endif
