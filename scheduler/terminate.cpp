/*
 * Compares running processes with a Stop cell, folding only ASCII letters, and kills those that
 * match. A ProcessNameMatcher folds the cell once when it is built and, when the cell names an
 * existing file, also keeps that file's folded canonical path. Each process is then tested on its
 * executable's last path component, on its whole path, and on that resolved path.
 * TerminateProcessByName builds one matcher and hands it to platform::KillProcesses, which returns
 * the count.
 */
#include "terminate.h"

#include <QFileInfo>

namespace {

char16_t foldAscii(char16_t c)
{
    // Only a-z move, by the fixed gap to A-Z: 'q' becomes 'Q', while digits and non-ASCII letters
    // stay as they are and must match exactly.
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

QString folded(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = QChar(foldAscii(c.unicode()));
    return out;
}

QStringView fileNamePart(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash the whole text is the file name; "/usr/bin/sleep" gives "sleep", and a
    // trailing slash gives an empty view.
    return slash < 0 ? path : path.mid(slash + 1);
}

// `key` is already folded.
bool equalsFolded(QStringView text, const QString& key)
{
    // Folding maps each UTF-16 unit to one unit, so a length difference settles the comparison at
    // once.
    if (text.size() != key.size())
        return false;
    const QChar* k = key.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (foldAscii(text[i].unicode()) != k[i].unicode())
            return false;
    return true;
}

} // namespace

bool EqualsAsciiNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    return true;
}

ProcessNameMatcher::ProcessNameMatcher(const QString& name) : m_name(folded(name))
{
    const QFileInfo file(name);
    if (!name.isEmpty() && file.isFile()) {
        const QString real = file.canonicalFilePath();
        // A second path is kept only when the canonical one differs from the cell; otherwise the
        // whole-path comparison already covers it.
        if (!real.isEmpty() && real != name)
            m_resolved = folded(real);
    }
}

bool ProcessNameMatcher::operator()(const platform::ProcessInfo& process) const
{
    // An empty cell would otherwise equal a process whose name is also empty.
    if (m_name.isEmpty())
        return false;
    // The full path where it is readable, else the name the process runs under.
    const QString& e = process.exePath.isEmpty() ? process.name : process.exePath;
    return equalsFolded(fileNamePart(e), m_name) || equalsFolded(e, m_name) ||
           (!m_resolved.isEmpty() && equalsFolded(e, m_resolved));
}

int TerminateProcessByName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    const ProcessNameMatcher match(name);
    return platform::KillProcesses(match);
}
