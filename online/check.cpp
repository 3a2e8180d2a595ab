/*
 * Runs the update check and holds its results in process-wide values. StartUpdateCheck starts a
 * TChecker thread, whose run calls RunUpdateCheck and then runSteps. runSteps opens the per-user
 * INI key store, updates its counters and applies the daily limit. It then calls
 * exchangeAndDecide, which posts the request, checks the reply and records the version, the
 * scrambled download address and the update decision. Every failure goes into CheckLog through
 * AppendCheckLog, which also sets CheckFailed. CheckFinished is stored last with release ordering
 * so that readers see the rest. ScrambleText and UnscrambleText are the two halves of the
 * stored-address encoding, and ExtractTag reads one element from a reply line.
 */
#include "check.h"

#include "appstate.h"
#include "clock.h"
#include "dialogs.h"
#include "http.h"
#include "platform.h"
#include "requestfields.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

std::atomic<bool> CheckFinished{false};
bool UpdateAvailable = false;
QString LatestVersion;
QString DownloadUrl;
int ShowUpdateFlag = 0;
QSettings* UpdateSettingsKey = nullptr;
QString CheckLog;
bool CheckFailed = false;

namespace {

// Constants of the download-address encoding; any fixed 16-bit values do, as long as
// both directions use the same ones.
constexpr quint16 kScrambleSeed = 0xB7E1;
constexpr quint16 kScrambleMul = 0x6D2B;
constexpr quint16 kScrambleAdd = 0x3A95;

// Milliseconds for each post attempt; the test hook changes it.
std::atomic<int> g_timeoutMs{10000};
QMutex g_formatMutex;
QString g_dateFormat;
// Set at application exit: a transfer still running gives up.
std::atomic<bool> g_cancel{false};
// Cleared by the thread's destructor, so stopAtExit never waits on a deleted thread.
TChecker* g_running = nullptr; // GUI thread only

// Next running key, from the current key and one scrambled byte; the arithmetic wraps modulo
// 65536.
quint16 nextKey(quint16 key, unsigned char c)
{
    return quint16((unsigned(key) + c) * kScrambleMul + kScrambleAdd);
}

// Demangles the exception's dynamic type name and falls back to the mangled name if that fails.
// __cxa_demangle allocates with malloc, hence std::free.
QString className(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

// In INI format QSettings reads an unquoted value with commas as a string list; joining with ", "
// gives back the text as written.
QString readText(QSettings* s, const char* key)
{
    const QVariant v = s->value(QLatin1String(key));
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

// Integers are stored as decimal text; absent, empty or not a number reads as `def`.
int readInt(QSettings* s, const char* key, int def)
{
    bool ok = false;
    const int n = readText(s, key).trimmed().toInt(&ok);
    return ok ? n : def;
}

void writeText(QSettings* s, const char* key, const QString& value)
{
    s->setValue(QLatin1String(key), value);
}

// True when the key store file can be created or opened for reading and writing.
bool openKeyStore(const QString& path)
{
    // mkpath also succeeds when the folder already exists. An existing file must open for reading
    // and writing; for a new one, a writable folder is enough.
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (info.exists()) {
        QFile f(path);
        return f.open(QIODevice::ReadWrite);
    }
    return QFileInfo(info.absolutePath()).isWritable();
}

// The notice box is shown by the GUI thread; the run waits until it is dismissed.
void showNotice(const QString& notice)
{
    // Captures a copy of the notice, so the text outlives the call when the box is queued to the
    // GUI thread.
    auto show = [notice] {
        Dialogs::message(nullptr, Dialogs::Kind::Warning, LookupText(QStringLiteral("IMPORTANT")),
                         notice);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // A blocking queued call from the GUI thread to itself would deadlock, so on that thread the
    // box is shown directly.
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}

// The request, the reply, bookkeeping, notice and the version decision.
void exchangeAndDecide(const QString& guid, int howMany, const QString& previousDate,
                       int previousCount)
{
    // A failure in either field is logged, which sets CheckFailed, so the post still goes out but
    // its reply is not used.
    QStringList lines = CommonRequestFields(QStringLiteral("check"), 3);
    try {
        lines << QStringLiteral("local=") + LocaleTag();
    } catch (...) {
        AppendCheckLog(QStringLiteral("Error: LocaleName2 problem!"));
    }
    lines << QStringLiteral("guid=") + guid;
    try {
        lines << QStringLiteral("howmany=") + QString::number(howMany);
    } catch (...) {
        AppendCheckLog(QStringLiteral("Error: HM variable problem!"));
    }

    const ExchangeResult ex =
        SecureFirstPost(CheckLocation(), lines, g_timeoutMs.load(), &g_cancel);
    if (g_cancel.load())
        return; // the program is ending: touch nothing more
    // When HTTPS failed but plain HTTP worked, ClearCheckLog also clears CheckFailed, so the plain
    // reply is used.
    if (ex.httpsFailed) {
        AppendCheckLog(QStringLiteral("HTTPS Response:\r") + ex.httpsError);
        if (ex.httpFailed)
            AppendCheckLog(QStringLiteral("HTTP Response:\r") + ex.httpError);
        else
            ClearCheckLog();
    }

    const QStringList reply = SplitReplyLines(ex.reply);
    if (!reply.isEmpty() && reply.first().startsWith(QLatin1String("ERROR")))
        AppendCheckLog(QStringLiteral("INVALIDSERVERRESPONSE"));
    // Line four must carry result 0 or 1. A reply with fewer than four lines gives an empty result
    // and fails too, so past the check below, at(0) and at(1) exist.
    if (!CheckFailed) {
        const QString result =
            reply.size() >= 4 ? ExtractTag(reply.at(3), QStringLiteral("result")) : QString();
        if (result != QLatin1String("0") && result != QLatin1String("1"))
            AppendCheckLog(QStringLiteral("INVALIDSERVERRESPONSE"));
    }
    if (CheckFailed)
        return; // the reply is not used; the next start tries again

    QSettings* key = UpdateSettingsKey;
    const QString today = TodayDateText();
    // For example, a third check on the same day as a stored count of 2 writes 3; any other date
    // starts again at 1.
    const int count = previousDate == today ? previousCount + 1 : 1;
    writeText(key, "LastUpdateCheck", today);
    writeText(key, "LastUpdateCheckCount", QString::number(count));

    LatestVersion = ExtractTag(reply.at(0), QStringLiteral("version"));
    writeText(key, "CurrentVersion", LatestVersion);
    DownloadUrl = ExtractTag(reply.at(1), QStringLiteral("url"));
    // The address is stored scrambled; runSteps unscrambles it at the next start.
    writeText(key, "CurrentURL", ScrambleText(DownloadUrl));
    // The sixth line is optional; without it no notice is shown.
    const QString notice =
        reply.size() >= 6 ? ExtractTag(reply.at(5), QStringLiteral("important")) : QString();
    key->sync();

    if (!notice.trimmed().isEmpty())
        showNotice(notice);

    // The version must be numeric once its dots are removed. For example, "2.10.3" gives "2103"
    // and passes, while "2.1b" or an empty version ends the decision.
    if (LatestVersion != ShortVersion) {
        QString digits = LatestVersion;
        digits.remove(QLatin1Char('.'));
        bool numeric = false;
        digits.toInt(&numeric);
        if (!numeric)
            return;
        // An update is offered only when ShowUpdate is 1, and the last check was on another day or
        // fewer than five have been made today.
        if (ShowUpdateFlag == 1 && (previousDate != TodayDateText() || count < 5))
            UpdateAvailable = true;
    }
}

void runSteps()
{
    ClearCheckLog();

    QString keyName;
    try {
        // If this throws, keyName stays empty and the key file is named ".ini"; the error is
        // logged and the run continues.
        keyName = TextDigestHex(AppTitle);
    } catch (...) {
        AppendCheckLog(QStringLiteral("Error: MD5 generate problem!"));
    }

    QString guid;
    try {
        guid = MachineId();
    } catch (...) {
        AppendCheckLog(QStringLiteral("Error: GUID generate problem!"));
    }

    const QString path = UpdateKeyPath(keyName);
    if (!openKeyStore(path))
        AppendCheckLog(QStringLiteral("Error: Registry open problem!"));
    // Deleting a null pointer on the first run does nothing.
    delete UpdateSettingsKey; // only a test runs the check twice in one process
    UpdateSettingsKey = new QSettings(path, QSettings::IniFormat);
    QSettings* key = UpdateSettingsKey;
    // Every key below lives in the "Settings" group.
    key->beginGroup(QStringLiteral("Settings"));

    const QString previousDate = readText(key, "LastUpdateCheck");
    const int previousCount = readInt(key, "LastUpdateCheckCount", 0);
    const QString installed = readText(key, "InstalledVersion");

    // Counts starts of the installed version. A negative value, or a change of version, resets it
    // to 0 before the increment; for example, a stored 7 with "1.2" installed and ShortVersion
    // "1.3" gives 1.
    int howMany = readInt(key, "HowMany", 0);
    if (howMany < 0 || installed != ShortVersion)
        howMany = 0;
    ++howMany;
    writeText(key, "HowMany", QString::number(howMany));
    writeText(key, "InstalledVersion", ShortVersion);
    key->sync();

    // Read before any network step, so an earlier address is available even when the check is
    // skipped.
    const QString storedUrl = readText(key, "CurrentURL");
    if (!storedUrl.isEmpty())
        DownloadUrl = UnscrambleText(storedUrl);

    // A missing or unreadable value counts as 1; 0 switches off the server check.
    ShowUpdateFlag = readInt(key, "ShowUpdate", 1);
    if (ShowUpdateFlag == 0)
        return;
    // At most five checks per calendar day.
    if (previousDate == TodayDateText() && previousCount >= 5)
        return;

    try {
        exchangeAndDecide(guid, howMany, previousDate, previousCount);
    } catch (const std::exception& e) {
        AppendCheckLog(className(e) + QStringLiteral(" Error:\r") + QString::fromUtf8(e.what()));
    }
}

// Registered with qAddPostRoutine, so it runs while the application object is destroyed; it waits
// at most three seconds.
void stopAtExit()
{
    if (!g_running)
        return;
    g_cancel.store(true);
    g_running->wait(3000);
}

} // namespace

// Entries are joined by two CR characters; for example, "A" then "B" gives "A\r\rB".
void AppendCheckLog(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    CheckFailed = true;
    if (CheckLog.isEmpty())
        CheckLog = text;
    else
        CheckLog += QStringLiteral("\r\r") + text;
}

void ClearCheckLog()
{
    CheckLog.clear();
    CheckFailed = false;
}

// Only the tag name is lowered; the line is compared as it stands, so "<URL>x</URL>" yields
// nothing.
QString ExtractTag(const QString& line, const QString& name)
{
    if (line.isEmpty() || name.isEmpty())
        return {};
    const QString open = QLatin1Char('<') + name.toLower() + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name.toLower() + QLatin1Char('>');
    if (!line.startsWith(open) || !line.endsWith(close))
        return {};
    // For "<url>x</url>": 12 - 5 - 6 = 1, so the value is "x".
    const qsizetype inner = line.size() - open.size() - close.size();
    if (inner < 0)
        return {}; // "<x>" and "</x>" overlap: no element
    return line.mid(open.size(), inner);
}

// Each UTF-8 byte is XORed with the key's high byte. The key then advances on the scrambled byte,
// so the decoder can rebuild it from the text alone. Output is two upper-case hex digits per byte;
// empty text gives empty text.
QString ScrambleText(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    quint16 key = kScrambleSeed;
    for (const char ch : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(ch) ^ (key >> 8));
        key = nextKey(key, c);
        out.append(QLatin1Char(hex[c >> 4]));
        out.append(QLatin1Char(hex[c & 15]));
    }
    return out;
}

QString UnscrambleText(const QString& text)
{
    // toUpper accepts lower-case digits. An odd final character is dropped, because count rounds
    // down.
    const QString upper = text.toUpper();
    const qsizetype count = upper.size() / 2;
    QByteArray bytes;
    bytes.reserve(count);
    quint16 key = kScrambleSeed;
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        const uint c = upper.mid(2 * i, 2).toUInt(&ok, 16);
        // toUInt accepts a pair such as "+A"; pairs that start with a sign or whitespace are
        // refused, so the whole result is empty.
        if (!ok || upper.at(2 * i) == QLatin1Char('+') || upper.at(2 * i) == QLatin1Char('-') ||
            upper.at(2 * i).isSpace())
            return {};
        bytes.append(char(c ^ (key >> 8)));
        // Advanced on the scrambled byte, as in ScrambleText; this keeps the round trip exact.
        key = nextKey(key, static_cast<unsigned char>(c));
    }
    // Bytes that are not valid UTF-8 decode to replacement characters rather than failing.
    return QString::fromUtf8(bytes);
}

QString CheckLocation()
{
    return MakerHost() + QStringLiteral("/php/check2.php");
}

QString UpdateKeyFolder()
{
    return platform::AppDataFolder() + QStringLiteral("/ServiceModules");
}

QString UpdateKeyPath(const QString& keyName)
{
    return UpdateKeyFolder() + QLatin1Char('/') + keyName + QStringLiteral(".ini");
}

QString TodayDateText()
{
    QString format;
    {
        // The override is copied under the lock because the test hook may set it from another
        // thread.
        const QMutexLocker lock(&g_formatMutex);
        format = g_dateFormat;
    }
    const QLocale locale = QLocale::system();
    if (format.isEmpty())
        format = locale.dateFormat(QLocale::ShortFormat);
    return locale.toString(Clock::now().date(), format);
}

void RunUpdateCheck()
{
    // Relaxed is enough here; only the final release store publishes results.
    CheckFinished.store(false, std::memory_order_relaxed);
    try {
        runSteps();
    } catch (const std::exception& e) {
        AppendCheckLog(className(e) + QStringLiteral(" Error:\r") + QString::fromUtf8(e.what()));
    } catch (...) {
        AppendCheckLog(QStringLiteral("Unknown Error:\rThe update check failed."));
    }
    // The GUI thread uses the key store from now on.
    QCoreApplication* app = QCoreApplication::instance();
    // The QSettings was created on the checker thread; moving it from that thread hands it to the
    // GUI thread before the thread ends.
    if (UpdateSettingsKey && app && UpdateSettingsKey->thread() != app->thread())
        UpdateSettingsKey->moveToThread(app->thread());
    // Everything above is published by this one store (the main window reads with acquire).
    CheckFinished.store(true, std::memory_order_release);
}

TChecker::TChecker(QObject* parent) : QThread(parent)
{
    setObjectName(QStringLiteral("TChecker"));
}

// Only clears the pointer if it still names this thread; a newer run may have replaced it.
TChecker::~TChecker()
{
    if (g_running == this)
        g_running = nullptr;
}

void TChecker::run()
{
    RunUpdateCheck();
}

void StartUpdateCheck()
{
    // Registers the exit routine once, however many runs are started.
    static bool hooked = false;
    if (!hooked) {
        qAddPostRoutine(stopAtExit);
        hooked = true;
    }
    CheckFinished.store(false); // a new run: nothing of an earlier one counts
    auto* thread = new TChecker;
    // The thread deletes itself once run has returned.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    g_running = thread;
    thread->start();
}

void SetCheckTimeoutForTest(int ms)
{
    g_timeoutMs.store(ms);
}

void SetShortDateFormatForTest(const QString& format)
{
    const QMutexLocker lock(&g_formatMutex);
    g_dateFormat = format;
}

// Also frees the key store, so the next run creates it again from the file.
void ResetUpdateCheckForTest()
{
    CheckFinished.store(false);
    UpdateAvailable = false;
    LatestVersion.clear();
    DownloadUrl.clear();
    ShowUpdateFlag = 0;
    delete UpdateSettingsKey;
    UpdateSettingsKey = nullptr;
    ClearCheckLog();
}
