/*
 * Reveals a file in the user's file manager by asking the session bus's FileManager1 service to
 * show its absolute URL, waiting at most timeoutMs. Only a proper reply counts as success; no bus,
 * an error reply or a time-out falls back to opening the containing folder with the desktop
 * opener, without the file selected.
 */
#include "opener.h"
#include "platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace platform {

bool ShowItemInFolder(const QString& file, int timeoutMs)
{
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        // A file manager that hangs must not freeze the window for long.
        const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return OpenWithDesktop(info.absolutePath());
}

} // namespace platform
