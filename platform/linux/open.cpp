#include "opener.h"
#include "platform.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {
QString g_opener;
} // namespace

void SetOpenerProgram(const QString& program)
{
    g_opener = program;
}

bool OpenWithDesktop(const QString& target)
{
    const QString opener = g_opener.isEmpty() ? QStringLiteral("xdg-open") : g_opener;
    QString arg = target;
    // A relative name that begins with "-" would be read as an option.
    if (arg.startsWith(QLatin1Char('-')) && QFileInfo::exists(arg))
        arg = QFileInfo(arg).absoluteFilePath();
    return SpawnDetached(opener, {arg});
}

bool OpenStartCell(const QString& target)
{
    if (target.isEmpty())
        return false;
    const QFileInfo file(target);
    if (file.isFile() && file.isExecutable())
        return SpawnDetached(file.absoluteFilePath(), {});
    // A bare program name, as a shell's "open" finds one in PATH.
    if (!target.contains(QLatin1Char('/')) && !file.exists()) {
        const QString found = QStandardPaths::findExecutable(target);
        if (!found.isEmpty())
            return SpawnDetached(found, {});
    }
    return OpenWithDesktop(target);
}

} // namespace platform
