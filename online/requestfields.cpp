/*
 * Builds the name=value lines that begin a request: command, application title, short version,
 * operating system description, locale tag and an installation id. OsDescription formats the
 * platform's system description. LocaleTag reads the start-up locale, or a test override under a
 * mutex. MachineId turns the machine id file into a keyed hash shaped like a UUID.
 * CommonRequestFields adds these in a fixed order, each only when count reaches its position.
 */
#include "requestfields.h"

#include "appstate.h"
#include "platform.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutex>

#include <optional>
#include <stdexcept>

namespace {

// Guards g_testLocale, which the test hook writes and LocaleTag reads.
QMutex g_localeMutex;
std::optional<QLocale> g_testLocale;

// Captured on first use, which the main window makes at start-up; safe when two threads
// ask together (static initialisation).
const QLocale& startLocale()
{
    static const QLocale captured = QLocale::system();
    return captured;
}

// Fixed application key: the installation id is the machine id hashed with it, so other
// programs on the machine cannot link our id to theirs.
constexpr char kAppKey[] = "8a3dfe76de5e73d7e4e5aed30c71b2c9";

} // namespace

QString OsDescription()
{
    const platform::SystemDescription d = platform::DescribeSystem();
    const QString arch =
        d.is64Bit ? QStringLiteral("64-bit Edition") : QStringLiteral("32-bit Edition");
    // A service pack appears only when its major number is non-zero. Without one the result reads,
    // for example, "Name (Version 6.1, Build 7601, 64-bit Edition)".
    if (d.servicePackMajor != 0)
        return QStringLiteral("%1 Service Pack %2 (Version %3.%4, Build %5, %6)")
            .arg(d.name)
            .arg(d.servicePackMajor)
            .arg(d.major)
            .arg(d.minor)
            .arg(d.build)
            .arg(arch);
    return QStringLiteral("%1 (Version %2.%3, Build %4, %5)")
        .arg(d.name)
        .arg(d.major)
        .arg(d.minor)
        .arg(d.build)
        .arg(arch);
}

QString LocaleTag()
{
    try {
        QLocale locale;
        {
            const QMutexLocker lock(&g_localeMutex);
            locale = g_testLocale ? *g_testLocale : startLocale();
        }
        // C, any-language and any-territory locales, and empty codes, give "xx". English in the
        // United States gives "en-US". Any exception also yields "xx".
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage ||
            locale.territory() == QLocale::AnyTerritory)
            return QStringLiteral("xx");
        const QString language = QLocale::languageToCode(locale.language());
        const QString country = QLocale::territoryToCode(locale.territory());
        if (language.isEmpty() || country.isEmpty())
            return QStringLiteral("xx");
        return QStringLiteral("%1-%2").arg(language, country);
    } catch (...) {
        return QStringLiteral("xx");
    }
}

QString MachineId()
{
    QByteArray id;
    bool exists = false;
    // A missing file gives an empty id; a file that exists but cannot be read raises.
    if (!platform::ReadMachineIdFile(&id, &exists)) {
        if (!exists)
            return {};
        throw std::runtime_error("The machine id cannot be read.");
    }
    if (id.isEmpty())
        return {}; // an empty file: the id is not set up yet (machine-id(5))
    const QByteArray raw = QByteArray::fromHex(id);
    // The id must be exactly 32 hex digits that decode to 16 bytes and encode back to the
    // lowercase text. Uppercase digits are accepted, but characters fromHex skips fail the round
    // trip.
    if (id.size() != 32 || raw.size() != 16 || raw.toHex() != id.toLower())
        throw std::runtime_error("The machine id is not valid.");

    // An HMAC-SHA256 keyed with kAppKey over the 16 raw bytes; the first 16 bytes of the result
    // are kept.
    QByteArray h =
        QMessageAuthenticationCode::hash(QByteArray(kAppKey), raw, QCryptographicHash::Sha256)
            .left(16);
    // A version 4, variant 1 UUID, as machine-id(5) suggests for application ids.
    h[6] = char((h[6] & 0x0F) | 0x40);
    h[8] = char((h[8] & 0x3F) | 0x80);
    // The id is written as lowercase hex in groups of 8-4-4-4-12 separated by hyphens.
    const QString hex = QString::fromLatin1(h.toHex());
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

// Every non-ASCII character becomes '?' before hashing, so "é" and "ü" give the same digest. The
// MD5 is returned as 32 uppercase hex digits.
QString TextDigestHex(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes.append(ch.unicode() < 128 ? char(ch.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
        .toUpper();
}

// count sets how many of the five optional lines follow cmd. Zero or less gives only cmd, and 3
// gives cmd, appname, version and os. Each value is computed only when included, so MachineId can
// raise only when count is at least 5.
QStringList CommonRequestFields(const QString& command, int count)
{
    QStringList lines{QStringLiteral("cmd=") + command};
    if (count >= 1)
        lines << QStringLiteral("appname=") + AppTitle;
    if (count >= 2)
        lines << QStringLiteral("version=") + ShortVersion;
    if (count >= 3)
        lines << QStringLiteral("os=") + OsDescription();
    if (count >= 4)
        lines << QStringLiteral("local=") + LocaleTag();
    if (count >= 5)
        lines << QStringLiteral("guid=") + MachineId();
    return lines;
}

void SetStartLocaleForTest(const QLocale& locale)
{
    const QMutexLocker lock(&g_localeMutex);
    // From here on the override takes the place of the start-up locale in every LocaleTag call.
    g_testLocale = locale;
}
