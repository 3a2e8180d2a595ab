/*
 * Reads a text version resource laid out like an INI file. parseBlob splits the UTF-8 text into
 * bracketed sections holding key=value pairs and raw lines, and every lookup by section or key
 * ignores case, with the first match winning. VersionDataFromBlob takes the first valid language
 * and code page pair from the Translation section, builds the matching StringFileInfo section name
 * and copies the known keys. FileVersionFromBlob packs major and minor from Fixed/FileVersion into
 * 32 bits, with all ones meaning none, and SetUpIdentity uses both to fill the program-wide
 * strings.
 */
#include "versioninfo.h"

#include "appstate.h"
#include "platform.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <cerrno>

namespace {

struct Section
{
    QString name;
    // Duplicate keys are all kept, but findValue returns only the first.
    QList<QPair<QString, QString>> values; // key=value lines
    // Includes key=value lines too, so table entries without '=' can still be read.
    QStringList lines;                     // every line, for the translation table
};

QList<Section> parseBlob(const QByteArray& blob)
{
    QList<Section> sections;
    const QString text = QString::fromUtf8(blob);
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // The name is the trimmed text between the brackets: "[ Fixed ]" gives "Fixed".
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), {}, {}});
            continue;
        }
        // Lines that come before the first header are dropped.
        if (sections.isEmpty())
            continue;
        sections.last().lines.append(line);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines with no '=' and lines that start with '=', which would have an empty
        // key.
        if (eq > 0)
            sections.last().values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return sections;
}

const Section* findSection(const QList<Section>& sections, const QString& name)
{
    for (const Section& s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool findValue(const Section& section, const QString& key, QString* out)
{
    for (const auto& [k, v] : section.values) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            *out = v;
            return true;
        }
    }
    return false;
}

QByteArray readBlob(const QString& fileName)
{
    QByteArray blob;
    int error = 0;
    // A read failure becomes an exception carrying the platform's error code.
    if (!platform::ReadVersionResource(fileName, &blob, &error))
        throw platform::OsError(error);
    return blob;
}

// The first "llll cccc" entry of the translation table.
bool firstTranslation(const Section& table, unsigned* language, unsigned* codePage)
{
    for (const QString& line : table.lines) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Fields after the second are ignored. Both are read as hex: "0409 04b0" gives 0x409 and
        // 0x4b0.
        if (parts.size() < 2)
            continue;
        bool okLang = false;
        bool okCp = false;
        const unsigned lang = parts[0].toUInt(&okLang, 16);
        const unsigned cp = parts[1].toUInt(&okCp, 16);
        if (okLang && okCp && lang <= 0xFFFF && cp <= 0xFFFF) {
            *language = lang;
            *codePage = cp;
            return true;
        }
    }
    return false;
}

} // namespace

TEXEVersionData ReadExeVersionData(const QString& fileName)
{
    return VersionDataFromBlob(readBlob(fileName));
}

TEXEVersionData VersionDataFromBlob(const QByteArray& blob)
{
    const QList<Section> sections = parseBlob(blob);
    const Section* table = findSection(sections, QStringLiteral("Translation"));
    unsigned language = 0;
    unsigned codePage = 0;
    // A missing table or one with no valid entry throws; a missing string section below returns
    // empty data instead.
    if (!table || !firstTranslation(*table, &language, &codePage))
        throw platform::OsError(ENODATA);

    // %.4x pads each half to four lowercase digits: 0x409 and 0x4b0 give "040904b0". findSection
    // ignores case, so a section name written in uppercase still matches.
    const QString key = QString::asprintf("%.4x%.4x", language, codePage);
    TEXEVersionData data;
    const Section* strings = findSection(sections, QStringLiteral("StringFileInfo\\") + key);
    if (!strings)
        return data;
    const QPair<const char*, QString*> fields[] = {
        {"CompanyName", &data.CompanyName},           {"FileDescription", &data.FileDescription},
        {"FileVersion", &data.FileVersion},           {"InternalName", &data.InternalName},
        {"LegalCopyright", &data.LegalCopyright},     {"LegalTrademarks", &data.LegalTrademarks},
        {"OriginalFileName", &data.OriginalFileName}, {"ProductName", &data.ProductName},
        {"ProductVersion", &data.ProductVersion},     {"Comments", &data.Comments},
        {"PrivateBuild", &data.PrivateBuild},         {"SpecialBuild", &data.SpecialBuild},
    };
    // The result of findValue is ignored, so a key that is absent leaves its field empty.
    for (const auto& [name, field] : fields)
        findValue(*strings, QLatin1String(name), field);
    return data;
}

uint32_t GetFileVersion(const QString& fileName)
{
    QByteArray blob;
    int error = 0;
    if (!platform::ReadVersionResource(fileName, &blob, &error))
        return 0xFFFFFFFFu;
    return FileVersionFromBlob(blob);
}

uint32_t FileVersionFromBlob(const QByteArray& blob)
{
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const QList<Section> sections = parseBlob(blob);
    const Section* fixed = findSection(sections, QStringLiteral("Fixed"));
    QString version;
    if (!fixed || !findValue(*fixed, QStringLiteral("FileVersion"), &version))
        return kNone;
    const QStringList parts = version.split(QRegularExpression(QStringLiteral("[.,]")));
    if (parts.size() < 2)
        return kNone;
    bool okMajor = false;
    bool okMinor = false;
    const unsigned major = parts[0].trimmed().toUInt(&okMajor);
    const unsigned minor = parts[1].trimmed().toUInt(&okMinor);
    // Each half must fit in 16 bits, so "2.70000" returns kNone.
    if (!okMajor || !okMinor || major > 0xFFFF || minor > 0xFFFF)
        return kNone;
    // For example, major 2 and minor 5 give 0x00020005.
    return (major << 16) | minor;
}

QString FormatShortVersion(uint32_t fileVersionMS)
{
    // The all-ones value formats as "65535.65535".
    return QString::asprintf("%d.%d", int(fileVersionMS >> 16), int(fileVersionMS & 0xFFFF));
}

void SetUpIdentity(const QString& exePath)
{
    // If this throws, no global has been assigned yet; a failed GetFileVersion below does not
    // throw but leaves ShortVersion as "65535.65535".
    const TEXEVersionData data = ReadExeVersionData(exePath);
    AppCompany = data.CompanyName;
    AppProduct = data.ProductName;
    ShortVersion = FormatShortVersion(GetFileVersion(exePath));
    // With an empty company name the title becomes " - " followed by the product.
    AppTitle = AppCompany + QStringLiteral(" - ") + AppProduct;
}
