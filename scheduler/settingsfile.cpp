/*
 * Holds an INI-style file in memory as ordered sections of ordered keys, parsed from UTF-8 at
 * construction and written back whole after every WriteString. Section and key names match without
 * regard to case. A repeated section header continues the earlier section. Values stay text;
 * ReadInteger parses them on each read and uses the fallback when parsing fails.
 */
#include "settingsfile.h"

#include "fileio.h"
#include "listfile.h"

#include <QFile>
#include <QStringDecoder>

#include <cctype>

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

SettingsFile::SettingsFile(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    // A missing file leaves no sections. An existing file that cannot be read, or is not UTF-8,
    // makes the constructor throw FileError.
    if (QFile::exists(path))
        parse(ReadWholeFile(path));
}

// Starts empty without reading the file.
SettingsFile::SettingsFile(const QString& path, std::nullptr_t, QObject* parent)
    : QObject(parent), m_path(path)
{
}

SettingsFile* SettingsFile::OpenWithRecovery(const QString& path, QObject* parent)
{
    try {
        return new SettingsFile(path, parent);
    } catch (const FileError&) {
        // An unreadable file is started afresh.
        QFile::remove(path);
        // With the file removed, this second construction finds nothing to parse and starts with
        // no sections.
        return new SettingsFile(path, parent);
    }
}

void SettingsFile::parse(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    // A UTF-8 byte-order mark is skipped; serialize writes one, so files saved here begin with it.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    // The stateless decoder reports invalid bytes through hasError. The whole file is then refused
    // before m_sections is cleared, so the previous sections stay.
    if (utf8.hasError())
        throw FileError(
            QStringLiteral("\"%1\" is not a UTF-8 text file.").arg(m_path).toStdString());

    m_sections.clear();
    Section* current = nullptr;
    for (const QString& raw : SplitListLines(text)) {
        const QString line = raw.trimmed();
        // Blank lines and lines starting with ';' are dropped, so a later save does not keep them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            // A header such as [Run] appearing after [run] continues the existing section.
            for (Section& s : m_sections)
                if (sameName(s.name, name))
                    current = &s;
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current)
            continue; // lines before the first section
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without '=' is kept as a key with no value; for example, "flag" is written back
        // as "flag" and reads as an empty string.
        if (eq < 0)
            current->keys.push_back({line, {}, false});
        else
            current->keys.push_back({line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true});
    }
}

QByteArray SettingsFile::serialize() const
{
    QString text;
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Key& k : s.keys) {
            text += k.name;
            if (k.hasValue)
                text += QLatin1Char('=') + k.value;
            text += QLatin1String("\r\n");
        }
        text += QLatin1String("\r\n");
    }
    // Every section ends with a blank line, and the file always starts with a UTF-8 byte-order
    // mark.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

const SettingsFile::Key* SettingsFile::findKey(const QString& section, const QString& name) const
{
    for (const Section& s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Key& k : s.keys)
            if (sameName(k.name, name))
                return &k;
    }
    return nullptr;
}

QString SettingsFile::ReadString(const QString& section, const QString& name,
                                 const QString& fallback) const
{
    const Key* k = findKey(section, name);
    return k ? k->value : fallback;
}

bool SettingsFile::ParseInteger(const QString& text, int* value)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign is read first, then the prefix: "-$10" and "-0x10" both give -16.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        // isDigit accepts non-ASCII digits, so the extra bound keeps base 10 to ASCII 0-9;
        // isxdigit is only asked about ASCII.
        if (base == 10 ? !c.isDigit() || c.unicode() > '9'
                       : !(c.unicode() < 128 && isxdigit(c.unicode())))
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16) {
        // Hexadecimal spells the 32-bit pattern, as the writer of such files meant it.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        // For example, "$FFFFFFFF" gives the bit pattern -1 and "$80000000" gives INT32_MIN.
        const auto bits = qint32(quint32(magnitude));
        *value = negative ? -bits : bits;
        return true;
    }
    const qlonglong signedValue = negative ? -qlonglong(magnitude) : qlonglong(magnitude);
    // A magnitude of 0x80000000 passes only as "-2147483648"; "2147483648" fails the INT32_MAX
    // test.
    if (magnitude > 0x80000000ull || signedValue > INT32_MAX || signedValue < INT32_MIN)
        return false;
    *value = int(signedValue);
    return true;
}

int SettingsFile::ReadInteger(const QString& section, const QString& name, int fallback) const
{
    const Key* k = findKey(section, name);
    int value = 0;
    return k && ParseInteger(k->value, &value) ? value : fallback;
}

void SettingsFile::WriteString(const QString& section, const QString& name, const QString& value)
{
    Section* target = nullptr;
    for (Section& s : m_sections)
        if (sameName(s.name, section))
            target = &s;
    if (!target) {
        m_sections.push_back({section, {}});
        target = &m_sections.back();
    }
    Key* key = nullptr;
    for (Key& k : target->keys) {
        if (sameName(k.name, name)) {
            key = &k;
            break;
        }
    }
    if (key) {
        key->value = value;
        key->hasValue = true;
    } else {
        target->keys.push_back({name, value, true});
    }
    // The whole file is written on each call. A write error propagates after the in-memory change
    // has already been made.
    WriteWholeFile(m_path, serialize());
}

void SettingsFile::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}
