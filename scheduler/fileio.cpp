#include "fileio.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
[[noreturn]] void fail(const char* what, const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("%1 \"%2\". %3")
                        .arg(QLatin1String(what), QDir::toNativeSeparators(path), reason)
                        .toStdString());
}
} // namespace

QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("Cannot open file", path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("Cannot open file", path, file.errorString());
    return bytes;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail("Cannot create file", path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail("Cannot create file", path, reason);
    }
    if (!file.commit())
        fail("Cannot create file", path, file.errorString());
}
