/*
 * Looks up account names with getpwuid_r, caching each answer per uid behind a mutex, and reads
 * the host name.
 */
#include "platform.h"

#include <QHash>
#include <QMutex>

#include <limits.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

QString UserName(uint32_t uid)
{
    // Lookups may go to LDAP or systemd's dynamic users: ask once per uid, misses too.
    static QMutex mutex;
    static QHash<uint32_t, QString> cache;
    const QMutexLocker lock(&mutex);
    const auto it = cache.constFind(uid);
    if (it != cache.constEnd())
        return *it;
    QString name;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    // While the lookup reports ERANGE, the buffer doubles from 16 KiB up to 1 MiB. A miss or error
    // caches an empty name.
    while (getpwuid_r(uid_t(uid), &pw, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
    if (found)
        name = QString::fromLocal8Bit(found->pw_name);
    cache.insert(uid, name);
    return name;
}

QString HostName()
{
    char buf[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the zeroed buffer keeps a final NUL even if the name is
    // truncated.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf);
}

} // namespace platform
