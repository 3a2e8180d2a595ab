/*
 * Starts a program detached by double forking: argv and the merged environment are built before
 * fork, the first child starts a new session and exits at once, and the grandchild execs the
 * program. A close-on-exec pipe brings back the grandchild's pid and, only when execve fails, its
 * errno; the parent reads it after reaping the first child.
 */
#include "platform.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Owns byte arrays plus the NUL-terminated char* array execve needs; finish is called after the
// last add, since it takes pointers from the stored arrays at that moment.
struct CStrings
{
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;

    void add(const QByteArray& s) { storage.push_back(s); }
    char** finish()
    {
        pointers.clear();
        for (QByteArray& s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }
};

// Loops over short writes and retries on EINTR; any other error or a zero-byte write gives false.
bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool SpawnDetached(const QString& program, const QStringList& args, const QStringList& extraEnv,
                   qint64* pid)
{
    // Resolve before forking: only async-signal-safe calls are allowed in the child.
    QString path = program;
    if (!program.contains(QLatin1Char('/')))
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;

    CStrings argv;
    argv.add(QFile::encodeName(path));
    for (const QString& a : args)
        argv.add(a.toLocal8Bit());
    CStrings envp;
    QList<QByteArray> overrides;
    for (const QString& e : extraEnv)
        overrides.append(e.toLocal8Bit());
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        // The key keeps its '=', so "PATH=/bin" gives "PATH=", which an override "PATH=/opt"
        // replaces and "PATHX=1" does not; an entry with no '=' has an empty key and is always
        // kept.
        const QByteArray key = entry.left(entry.indexOf('=') + 1);
        bool replaced = false;
        for (const QByteArray& o : overrides)
            replaced = replaced || (!key.isEmpty() && o.startsWith(key));
        if (!replaced)
            envp.add(entry);
    }
    for (const QByteArray& o : overrides)
        envp.add(o);
    const QByteArray file = QFile::encodeName(path);
    char** av = argv.finish();
    char** ev = envp.finish();

    // The grandchild reports its pid, then either nothing more (exec worked: the pipe
    // closes on exec) or its errno.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        // The first child exits at once, so the grandchild that runs the program is not this
        // process's child and is never waited for.
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        const pid_t self = getpid();
        writeAll(report[1], &self, sizeof self);
        sigset_t none;
        sigemptyset(&none);
        // The grandchild inherits the caller's signal mask and any ignored SIGPIPE or SIGXFSZ;
        // these are reset so the program starts with defaults.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            if (devnull > 2)
                close(devnull);
        }
        // Nothing of ours leaks into the started program except stdout and stderr; the
        // report pipe stays open until exec closes it.
        const unsigned keep = unsigned(report[1]);
        if (keep > 3)
            close_range(3, keep - 1, 0);
        close_range(keep + 1, ~0u, 0);
        execve(file.constData(), av, ev);
        const int err = errno;
        writeAll(report[1], &err, sizeof err);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t started = -1;
    int err = 0;
    // This read returns once every write end is closed: the parent's above, the first child's on
    // exit, and the grandchild's on exec or exit. A pid followed by a full errno means execve
    // failed.
    bool ok = read(report[0], &started, sizeof started) == ssize_t(sizeof started);
    if (ok && read(report[0], &err, sizeof err) == ssize_t(sizeof err))
        ok = false;
    close(report[0]);
    if (ok && pid)
        *pid = started;
    return ok;
}

} // namespace platform
