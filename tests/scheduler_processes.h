// Copies of the sleeper helper under names unique to this test run, started as our
// own children so the test can tell which of them were killed. Only what a Copies
// object started is ever killed by it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

class Copies
{
public:
    Copies() { m_tag = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 16); }
    ~Copies() { stopAll(); }

    // A unique name with `stem` in it (the tag makes it unique to this run).
    QString name(const QString& stem) const { return stem.arg(m_tag); }
    QString folder() const { return m_dir.path(); }

    // Copies the sleeper to `relativePath` under the temporary folder; returns the path.
    QString install(const QString& relativePath)
    {
        const QString path = m_dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::exists(path)) {
            QFile::copy(QStringLiteral(SLEEPER), path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return path;
    }

    // Starts the copy at `path` and returns a key for it.
    int start(const QString& path)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(path);
        process->start();
        if (!process->waitForStarted(10000))
            return -1;
        const int key = m_next++;
        m_processes[key] = std::move(process);
        return key;
    }

    // True when the process ended by a signal within `ms`.
    bool killed(int key, int ms = 5000)
    {
        QProcess* p = m_processes.at(key).get();
        if (p->state() != QProcess::NotRunning && !p->waitForFinished(ms))
            return false;
        return p->exitStatus() == QProcess::CrashExit;
    }
    // True when the process is still running after a short grace time.
    bool alive(int key)
    {
        QProcess* p = m_processes.at(key).get();
        return !p->waitForFinished(150) && p->state() == QProcess::Running;
    }

    void stopAll()
    {
        for (auto& [key, p] : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_processes.clear();
    }

private:
    QTemporaryDir m_dir;
    QString m_tag;
    int m_next = 0;
    std::map<int, std::unique_ptr<QProcess>> m_processes;
};

// An executable script that writes a marker file next to itself when started.
inline QString makeStartScript(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\necho started > \"$0.marker\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
