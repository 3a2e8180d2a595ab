// The platform layer: every operating-system facility the program needs, as plain
// functions and structs. The one implementation lives in platform/linux/; nothing
// outside platform/ includes a system header.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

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

// Makes a write past the file-size limit fail with an error (EFBIG) instead of ending the
// process, so a save can report it and keep the old file. Programs we start get the
// default back.
void IgnoreFileSizeSignal();

// A lock named `name` in $XDG_RUNTIME_DIR (else the temporary folder), held until the
// process ends. It never stops a second instance; the result is not examined.
void CreateNamedLock(const QString& name);

// ---------------------------------------------------------------------------
// Processes (snapshot and termination)

// One user-space process. Kernel threads and zombies are never listed.
struct ProcessInfo
{
    uint32_t pid = 0;
    uint32_t uid = 0; // owner (the /proc entry's uid)
    // The executable's file name: from the exe link; where that is unreadable, argv[0]'s
    // file name when the kernel's 15-byte command name agrees with it, else that name.
    QString name;
    // Full path of the executable (" (deleted)" removed); empty when unreadable.
    QString exePath;
};

// One pass over /proc, in /proc's order. False with *error set only when /proc itself
// cannot be read; processes that vanish during the pass are skipped.
bool ListProcesses(std::vector<ProcessInfo>* out, int* error = nullptr);

// Sends SIGKILL to every process `match` accepts, in /proc's order, and returns how many
// were signalled. Each process is read and signalled through its own /proc directory
// handle, so a PID reused in between is never hit. Processes that cannot be signalled
// (gone, not ours) are passed over.
int KillProcesses(const std::function<bool(const ProcessInfo&)>& match);

// Account name of a user id ("" when unknown), looked up once per uid.
QString UserName(uint32_t uid);
// This machine's host name.
QString HostName();

// ---------------------------------------------------------------------------
// Launching and opening

// Starts `program` (a path, or a name looked up in PATH) with `args`, detached: its own
// session, no inherited file descriptors, never through a shell, never waited for.
// `extraEnv` entries ("NAME=value") are added to the environment. True when the program
// was executed; *pid then holds its process id.
bool SpawnDetached(const QString& program, const QStringList& args,
                   const QStringList& extraEnv = {}, qint64* pid = nullptr);

// Opens a Start cell: an executable file (or a program name found in PATH) is started
// detached with no arguments; anything else (documents, folders, addresses) goes to
// xdg-open. Never through a shell. False when nothing could be started (an empty cell
// starts nothing); callers may ignore it.
bool OpenStartCell(const QString& target);
// Shows `file` selected in the desktop's file manager (org.freedesktop.FileManager1
// ShowItems on the session bus, answered within `timeoutMs`); without one, opens the
// containing folder with xdg-open. True when either worked.
bool ShowItemInFolder(const QString& file, int timeoutMs = 1500);
// --- test hook: the program that stands in for xdg-open ("" = xdg-open) ---
void SetOpenerProgram(const QString& program);

// elevation
// The command line (program first) that restarts `exePath` as root: pkexec, kept company
// by a waiting parent (pkexec refuses an orphan and polkit checks its parent), runs env,
// which puts back the display variables of this process that pkexec clears, then the
// program with no arguments. Empty when pkexec is not installed or the path cannot be
// passed on safely (relative, or holding '=', which env would take for a variable).
QStringList ElevationCommand(const QString& exePath);
// Starts ElevationCommand(exePath) detached; true when it could be started (the user may
// still decline the prompt). Otherwise false, with *whyNot set to a sentence for the user.
bool RestartElevated(const QString& exePath, QString* whyNot = nullptr);
// --- test hook: the program that stands in for pkexec ("" = pkexec) ---
void SetElevationProgram(const QString& program);

// ---------------------------------------------------------------------------
// Services

// Appends to *names the running services of the local service manager: systemd's
// *.service units whose sub-state is "running", without the ".service" suffix, in the
// manager's order. Asks over the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the standard
// socket); connecting and asking together take at most `timeoutMs`. False, with nothing
// appended, when the bus or the manager cannot be reached or does not answer in time; a
// manager that answers with an error or a list it cannot parse gives true and nothing.
bool ListRunningServices(QStringList* names, int timeoutMs = 3000);

// One process, read the way ListProcesses reads each (the snapshot re-reads an entry
// through it). False when the process is gone, a kernel thread or a zombie (*error 0), or
// when its /proc folder cannot be opened for another reason (*error the errno).
bool ReadProcess(uint32_t pid, ProcessInfo* info, int* error = nullptr);

// ---------------------------------------------------------------------------
// Machine and system description

// The running system as the update check reports it.
struct SystemDescription
{
    QString name;  // os-release PRETTY_NAME, else NAME, else "Linux"
    int major = 0; // kernel version numbers ("6.1.0-18-amd64": 6, 1, 0)
    int minor = 0;
    int build = 0;
    int servicePackMajor = 0; // always 0 here
    bool is64Bit = false;     // the machine (uname) is a 64-bit architecture
};

// Reads os-release (/etc/os-release, else /usr/lib/os-release) and uname. Never fails:
// what cannot be read keeps its default.
SystemDescription DescribeSystem();

// Parses os-release text (KEY=value lines, values optionally quoted, shell escapes).
QString OsReleaseValue(const QByteArray& text, const QByteArray& key);

// Contents of /etc/machine-id, whitespace trimmed. Returns false when the file is absent
// (*exists false) or unreadable (*exists true).
bool ReadMachineIdFile(QByteArray* id, bool* exists);

// --- test hooks ---
// Files read in place of /etc/machine-id and /etc/os-release; empty restores them.
void SetMachineIdPathForTest(const QString& path);
void SetOsReleasePathForTest(const QString& path);

} // namespace platform
