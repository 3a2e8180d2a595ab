// Whole-file reads and atomic whole-file writes for the list and settings files.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file that could not be read or written. The text names the file and the reason,
// as the user sees it in the error box.
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// The whole content of `path`; throws FileError ("Cannot open file ...").
QByteArray ReadWholeFile(const QString& path);

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename,
// so a crash or a full disk leaves the old content or the new one, never a mix. Throws
// FileError ("Cannot create file ...") and leaves the old file untouched on failure.
void WriteWholeFile(const QString& path, const QByteArray& bytes);
