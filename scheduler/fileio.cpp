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
    // Unbuffered: a write the disk refuses (full, or past the file-size limit) fails here,
    // where it can still be cancelled. A buffered QSaveFile flushes only in commit(), and
    // then renames the part that fit over the old file and reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("Cannot create file", path, file.errorString());
    // A short write sets no error; the next one names the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail("Cannot create file", path, reason);
        }
        done += n;
    }
    if (!file.commit())
        fail("Cannot create file", path, file.errorString());
}
