/*
 * Describes the running system from os-release text and uname, and reads the machine id. Test
 * setters swap the files read, and a mutex shared with the readers guards those paths. Values are
 * unquoted shell-style, and the kernel release is split into three numbers.
 */
#include "platform.h"

#include <QFile>
#include <QMutex>

#include <cerrno>
#include <sys/utsname.h>

namespace platform {

namespace {

QMutex g_pathMutex;
QString g_machineIdPath;
QString g_osReleasePath;

// Copies the hook path under the mutex, so the read does not race a test setter.
QString hookedPath(const QString* hook)
{
    const QMutexLocker lock(&g_pathMutex);
    return *hook;
}

// os-release values follow shell quoting: "..." with backslash escapes, '...' verbatim.
QString unquote(const QByteArray& raw)
{
    // Single quotes give the inner text as is. Double quotes are stripped, and then, as in
    // unquoted values, each backslash keeps only the byte after it, so the quoted value a\"b gives
    // a"b. A final lone backslash stays.
    QByteArray v = raw.trimmed();
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        return QString::fromUtf8(v.mid(1, v.size() - 2));
    const bool dq = v.size() >= 2 && v.front() == '"' && v.back() == '"';
    if (dq)
        v = v.mid(1, v.size() - 2);
    QByteArray out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            out.append(v[++i]);
            continue;
        }
        out.append(v[i]);
    }
    return QString::fromUtf8(out);
}

QByteArray readOsRelease()
{
    const QString hook = hookedPath(&g_osReleasePath);
    // A hook replaces both standard paths. The first file that opens is used, read up to 64 KiB.
    const QStringList candidates =
        hook.isEmpty()
            ? QStringList{QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}
            : QStringList{hook};
    for (const QString& path : candidates) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            return f.read(64 * 1024);
    }
    return {};
}

// Leading decimal number of `s` from `*pos`, which moves past it and one separator.
int takeNumber(const QByteArray& s, qsizetype* pos)
{
    qint64 n = 0;
    bool any = false;
    while (*pos < s.size() && s[*pos] >= '0' && s[*pos] <= '9') {
        n = n * 10 + (s[*pos] - '0');
        // Clamped at the int maximum so a long digit run cannot overflow the result.
        if (n > 0x7fffffff)
            n = 0x7fffffff;
        ++*pos;
        any = true;
    }
    // Example: "6.1.0-18-amd64" gives 6, then 1, then 0. The '-' after the 0 moves pos to the end,
    // so any further call returns 0.
    if (any && *pos < s.size() && s[*pos] == '.')
        ++*pos;
    else
        *pos = s.size(); // stop at the first non-numeric part ("-18-amd64")
    return int(n);
}

} // namespace

QString OsReleaseValue(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith('#'))
            continue;
        const qsizetype eq = l.indexOf('=');
        // The first non-comment line whose text before '=' is exactly the key wins. A line
        // starting with '=' is skipped.
        if (eq <= 0 || l.left(eq) != key)
            continue;
        return unquote(l.mid(eq + 1));
    }
    return {};
}

SystemDescription DescribeSystem()
{
    SystemDescription d;
    const QByteArray osRelease = readOsRelease();
    d.name = OsReleaseValue(osRelease, "PRETTY_NAME").trimmed();
    if (d.name.isEmpty())
        d.name = OsReleaseValue(osRelease, "NAME").trimmed();
    if (d.name.isEmpty())
        d.name = QStringLiteral("Linux");

    struct utsname u = {};
    if (uname(&u) == 0) {
        const QByteArray release(u.release);
        qsizetype pos = 0;
        d.major = takeNumber(release, &pos);
        d.minor = takeNumber(release, &pos);
        d.build = takeNumber(release, &pos);
        const QByteArray machine(u.machine);
        // x86_64, aarch64 and ppc64le contain "64"; s390x does not, so it is named.
        d.is64Bit = machine.contains("64") || machine == "s390x";
    }
    return d;
}

bool ReadMachineIdFile(QByteArray* id, bool* exists)
{
    QString path = hookedPath(&g_machineIdPath);
    if (path.isEmpty())
        path = QStringLiteral("/etc/machine-id");
    id->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *exists = f.exists();
        return false;
    }
    *exists = true;
    *id = f.read(4096).trimmed();
    return true;
}

void SetMachineIdPathForTest(const QString& path)
{
    const QMutexLocker lock(&g_pathMutex);
    g_machineIdPath = path;
}

void SetOsReleasePathForTest(const QString& path)
{
    const QMutexLocker lock(&g_pathMutex);
    g_osReleasePath = path;
}

} // namespace platform
