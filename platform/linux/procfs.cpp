#include "procfs.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace procfs {

namespace {

// Reads a small /proc file into buf (NUL-terminated); returns the byte count or -1.
ssize_t readSmall(int dirfd, const char* path, char* buf, size_t size)
{
    const int fd = openat(dirfd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n;
    do {
        n = read(fd, buf, size - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n < 0)
        return -1;
    buf[n] = '\0';
    return n;
}

const char* baseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void join(char* out, size_t size, const char* rel, const char* leaf)
{
    if (strcmp(rel, ".") == 0)
        snprintf(out, size, "%s", leaf);
    else
        snprintf(out, size, "%s/%s", rel, leaf);
}

} // namespace

uint32_t parsePid(const char* name)
{
    if (*name < '1' || *name > '9')
        return 0;
    uint64_t pid = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        pid = pid * 10 + uint64_t(*p - '0');
        if (pid > UINT32_MAX)
            return 0;
    }
    return uint32_t(pid);
}

bool readProcess(int dirfd, const char* rel, uint32_t pid, ProcessInfo* info)
{
    char path[64];
    struct stat st;
    if (strcmp(rel, ".") == 0) {
        if (fstat(dirfd, &st) != 0)
            return false;
    } else if (fstatat(dirfd, rel, &st, 0) != 0) {
        return false;
    }
    info->pid = pid;
    info->uid = st.st_uid;
    info->exePath.clear();
    info->name.clear();

    char target[PATH_MAX + 1];
    join(path, sizeof path, rel, "exe");
    const ssize_t n = readlinkat(dirfd, path, target, PATH_MAX);
    if (n > 0) {
        target[n] = '\0';
        // The kernel marks a replaced or removed executable; the path is what ran.
        constexpr char kDeleted[] = " (deleted)";
        const size_t len = strlen(target);
        const size_t tail = sizeof kDeleted - 1;
        if (len > tail && strcmp(target + len - tail, kDeleted) == 0)
            target[len - tail] = '\0';
        info->exePath = QFile::decodeName(target);
        info->name = QFile::decodeName(baseName(target));
        return true;
    }
    // No exe link at all: a kernel thread or a zombie.
    if (n < 0 && errno == ENOENT)
        return false;

    // Not ours to read (another user's process): fall back to the command line.
    char comm[64];
    join(path, sizeof path, rel, "comm");
    if (readSmall(dirfd, path, comm, sizeof comm) <= 0)
        return false;
    comm[strcspn(comm, "\n")] = '\0';
    char cmdline[PATH_MAX + 1];
    join(path, sizeof path, rel, "cmdline");
    const ssize_t c = readSmall(dirfd, path, cmdline, sizeof cmdline);
    if (c <= 0)
        return false; // kernel threads have an empty command line
    const char* argv0 = baseName(cmdline);
    // comm holds at most 15 bytes of the file name the process was started as.
    info->name = QFile::decodeName(
        strncmp(argv0, comm, 15) == 0 && strlen(comm) <= strlen(argv0) ? argv0 : comm);
    return true;
}

} // namespace procfs

bool ListProcesses(std::vector<ProcessInfo>* out, int* error)
{
    out->clear();
    DIR* dir = opendir("/proc");
    if (!dir) {
        if (error)
            *error = errno;
        return false;
    }
    const int fd = dirfd(dir);
    ProcessInfo info;
    while (const dirent* entry = readdir(dir)) {
        const uint32_t pid = procfs::parsePid(entry->d_name);
        if (pid != 0 && procfs::readProcess(fd, entry->d_name, pid, &info))
            out->push_back(info);
    }
    closedir(dir);
    return true;
}

bool ReadProcess(uint32_t pid, ProcessInfo* info, int* error)
{
    if (error)
        *error = 0;
    char path[32];
    snprintf(path, sizeof path, "/proc/%u", unsigned(pid));
    const int pfd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) {
        // A process that is gone is no error; anything else is.
        if (error && errno != ENOENT && errno != ESRCH)
            *error = errno;
        return false;
    }
    const bool ok = procfs::readProcess(pfd, ".", pid, info);
    close(pfd);
    return ok;
}

int KillProcesses(const std::function<bool(const ProcessInfo&)>& match)
{
    DIR* dir = opendir("/proc");
    if (!dir)
        return 0;
    const int fd = dirfd(dir);
    int killed = 0;
    ProcessInfo info;
    while (const dirent* entry = readdir(dir)) {
        const uint32_t pid = procfs::parsePid(entry->d_name);
        if (pid == 0)
            continue;
        // Everything below goes through this handle: if the PID is reused after it was
        // opened, reads and the signal fail instead of reaching the newcomer.
        const int pfd = openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (pfd < 0)
            continue;
        if (procfs::readProcess(pfd, ".", pid, &info) && match(info) &&
            syscall(SYS_pidfd_send_signal, pfd, SIGKILL, nullptr, 0) == 0)
            ++killed;
        close(pfd);
    }
    closedir(dir);
    return killed;
}

} // namespace platform
