// Drives a faults_instance process: one command line out, one JSON answer back.
#pragma once

#include "listfile.h"
#include "schedulemodel.h"
#include "settingsfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <memory>

class InstanceDriver
{
public:
    // Starts `program` with `arguments` (the helper itself, or a wrapper that ends by
    // running it) and waits for its "ready" answer; ready() tells whether it came.
    InstanceDriver(const QString& program, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        m_ready = readAnswer();
        m_ok = m_ready.value(QStringLiteral("ready")).toBool();
    }
    ~InstanceDriver()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    bool ready() const { return m_ok; }
    const QJsonObject& readyAnswer() const { return m_ready; }
    QString dataDir() const { return m_ready.value(QStringLiteral("datadir")).toString(); }

    // Sends without waiting; take the answer later with readAnswer().
    void post(const QString& command) { m_process.write(command.toUtf8() + '\n'); }
    QJsonObject send(const QString& command)
    {
        post(command);
        return readAnswer();
    }
    QJsonObject readAnswer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return {};
        }
        return QJsonDocument::fromJson(m_process.readLine()).object();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QJsonObject m_ready;
    bool m_ok = false;
};

inline QStringList shownTexts(const QJsonObject& answer)
{
    QStringList out;
    for (const QJsonValue& v : answer.value(QStringLiteral("shown")).toArray())
        out << v.toString();
    return out;
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The entry rows of a list file's bytes, each as "stop|start"; `clean` tells whether the
// bytes are exactly what saving those rows writes (no torn or foreign content).
inline QStringList listRows(const QByteArray& bytes, bool* clean)
{
    ScheduleModel grid;
    LoadListBytes(bytes, grid);
    QStringList rows;
    for (int r = 1; r < grid.gridRowCount(); ++r) {
        if (!grid.cell(0, r).isEmpty() || !grid.cell(1, r).isEmpty())
            rows << grid.cell(0, r) + QLatin1Char('|') + grid.cell(1, r);
    }
    ScheduleModel again;
    LoadListBytes(bytes, again);
    *clean = EncodeList(again) == bytes;
    return rows;
}

// A settings file's bytes parsed; `clean` as above.
inline std::unique_ptr<SettingsFile> parseSettings(const QByteArray& bytes, bool* clean)
{
    auto s = std::make_unique<SettingsFile>(QStringLiteral("/nonexistent/settings.ini"), nullptr);
    *clean = true;
    try {
        s->parse(bytes);
    } catch (const std::exception&) {
        *clean = false;
        return s;
    }
    *clean = s->serialize() == bytes;
    return s;
}
