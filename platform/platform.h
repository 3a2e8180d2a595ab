// The platform layer: every operating-system facility the program needs, as plain
// functions and structs. The one implementation lives in platform/linux/; nothing
// outside platform/ includes a system header.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

namespace platform {

// ---------------------------------------------------------------------------
// Errors

// errno of the calling thread.
int LastError();
// The system's text for an error code ("No such file or directory").
QString SystemErrorText(int code);

// The platform's OS error: "System Error.  Code: %d." + line break + the system text.
class OsError : public std::runtime_error
{
public:
    explicit OsError(int code);
    int code() const { return m_code; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// ---------------------------------------------------------------------------
// Program identity

// Absolute path of the running executable.
QString ExecutablePath();

// The version resource blob embedded in an ELF file's ".brisklet_version" section.
// Returns false with *error set (an errno value) when the file cannot be read, is not
// ELF, or carries no such section.
bool ReadVersionResource(const QString& file, QByteArray* blob, int* error);

// ---------------------------------------------------------------------------
// Files and folders

// Creates `path` exclusively (it must not exist), then removes it again. True when the
// file could be created; nothing is left behind either way.
bool ProbeCreateFile(const QString& path);
// Creates one folder level; false when it could not (an existing folder is fine for
// callers that ignore the result).
bool MakeFolder(const QString& path);
// True when `path` names an existing file or folder (symbolic links followed).
bool PathExists(const QString& path);
// The user's application-data folder: $XDG_CONFIG_HOME, else ~/.config (no trailing /).
QString AppDataFolder();

// ---------------------------------------------------------------------------
// Process identity and locale

// True when the effective user is root.
bool IsUserAnAdmin();
// The list separator of the user's locale: ';' where the decimal separator is ',',
// else ','.
QChar LocaleListSeparator();

// A lock named `name` in $XDG_RUNTIME_DIR (else the temporary folder), held until the
// process ends. It never stops a second instance; the result is not examined.
void CreateNamedLock(const QString& name);

// ---------------------------------------------------------------------------
// Processes (snapshot and termination)

// ---------------------------------------------------------------------------
// Launching and opening

// ---------------------------------------------------------------------------
// Services

// ---------------------------------------------------------------------------
// Machine and system description

} // namespace platform
