// Restarting the program with administrator rights: pkexec with the display passed on.
#include "platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString g_elevationProgram;

// What a window needs to reach the user's display and desktop. pkexec clears them all.
constexpr const char* kDisplayVariables[] = {
    "DISPLAY",          "WAYLAND_DISPLAY",     "XDG_RUNTIME_DIR",
    "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORM",
};
} // namespace

QStringList ElevationCommand(const QString& exePath)
{
    if (exePath.isEmpty() || !QDir::isAbsolutePath(exePath) || exePath.contains(QLatin1Char('=')))
        return {};

    QStringList env;
    for (const char* name : kDisplayVariables) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            env << QString::fromLatin1(name) + QLatin1Char('=') + value;
    }
    // As root, HOME changes, so X's default cookie file must be named outright.
    QString xauthority = qEnvironmentVariable("XAUTHORITY");
    if (xauthority.isEmpty()) {
        const QString fallback = QDir::homePath() + QLatin1String("/.Xauthority");
        if (QFileInfo::exists(fallback))
            xauthority = fallback;
    }
    if (!xauthority.isEmpty())
        env << QLatin1String("XAUTHORITY=") + xauthority;

    const QString elevator = QStandardPaths::findExecutable(
        g_elevationProgram.isEmpty() ? QStringLiteral("pkexec") : g_elevationProgram);
    if (elevator.isEmpty())
        return {};
    // timeout 0 never times out: it only stays as pkexec's parent until it is done.
    return QStringList{QStringLiteral("timeout"), QStringLiteral("0"), elevator,
                       QStringLiteral("/usr/bin/env")}
           << env << exePath;
}

bool RestartElevated(const QString& exePath, QString* whyNot)
{
    QStringList command = ElevationCommand(exePath);
    QString reason;
    if (command.isEmpty()) {
        if (QStandardPaths::findExecutable(g_elevationProgram.isEmpty() ? QStringLiteral("pkexec")
                                                                        : g_elevationProgram)
                .isEmpty())
            reason = QStringLiteral("pkexec is not installed, so the program cannot ask for "
                                    "administrator rights.");
        else
            reason =
                QStringLiteral("The program's path cannot be handed to pkexec: %1").arg(exePath);
    } else {
        const QString program = command.takeFirst();
        if (SpawnDetached(program, command))
            return true;
        reason = QStringLiteral("%1 could not be started.").arg(program);
    }
    if (whyNot)
        *whyNot = reason;
    return false;
}

void SetElevationProgram(const QString& program)
{
    g_elevationProgram = program;
}

} // namespace platform
