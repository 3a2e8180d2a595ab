/*
 * Linux versions of the platform's file, folder, user and process-wide helpers, each a thin
 * wrapper over a POSIX call or an environment lookup.
 */
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString ExecutablePath()
{
    char buf[4096];
    // readlink adds no terminating NUL, so the byte count n sets the string's length; a failure
    // gives an empty string.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buf, int(n)));
}

bool ProbeCreateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes an existing file count as failure, so the probe never opens or removes a file
    // it did not create.
    const int fd = open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Removed before it is closed, so the probe never outlives this call.
    unlink(native.constData());
    close(fd);
    return true;
}

bool MakeFolder(const QString& path)
{
    return mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

bool PathExists(const QString& path)
{
    struct stat st;
    return stat(QFile::encodeName(path).constData(), &st) == 0;
}

QString AppDataFolder()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (!xdg.isEmpty() && xdg.startsWith('/'))
        return QDir::cleanPath(QFile::decodeName(xdg));
    // Without HOME the password database is asked; if that fails too, the result is "/.config".
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found)
            home = found->pw_dir;
    }
    return QDir::cleanPath(QFile::decodeName(home) + QStringLiteral("/.config"));
}

bool IsUserAnAdmin()
{
    return geteuid() == 0;
}

QChar LocaleListSeparator()
{
    // A locale that writes decimals with a comma, such as German, separates lists with ';'.
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? QChar(';') : QChar(',');
}

void IgnoreFileSizeSignal()
{
    signal(SIGXFSZ, SIG_IGN);
}

void CreateNamedLock(const QString& name)
{
    QString dir = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    // An unset or relative runtime folder falls back to the temporary folder, so the name "app"
    // then gives a path such as "/tmp/app.lock".
    if (dir.isEmpty() || !dir.startsWith(QLatin1Char('/')))
        dir = QDir::tempPath();
    const QByteArray path =
        QFile::encodeName(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // Deliberately left open for the life of the process; a shared lock never blocks a
    // second instance.
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        flock(fd, LOCK_SH | LOCK_NB);
}

} // namespace platform
