/*
 * Holds the picker's logic without widgets: the program-wide ServiceMode flag, case-insensitive
 * sorting and de-duplication, mapping a chosen entry to stop and start texts, and the export
 * writer. ProcessEntries takes a TProcesses snapshot, keeps each Fullname and passes the names
 * through SortedUnique. The administrator check goes through a static function that tests may set;
 * while it is empty, the platform answers.
 */
#include "pickerlist.h"

#include "ProcessList.h"
#include "platform.h"

#include <QCollator>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

bool ServiceMode = false;

namespace {

std::function<bool()>& adminCheck()
{
    // A function-local static is created on first use, whatever the order of static
    // initialisation.
    static std::function<bool()> check;
    return check;
}

} // namespace

void SortNoCase(QStringList* items)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps entries the collator ranks equal, such as "a" and "A", in their input
    // order.
    std::stable_sort(items->begin(), items->end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
}

QStringList SortedUnique(const QStringList& entries)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString& entry : entries) {
        // "Foo" and "FOO" fold to the same key, so only the one seen first is kept.
        const QString key = entry.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique.append(entry);
    }
    SortNoCase(&unique);
    return unique;
}

QStringList ProcessEntries()
{
    TProcesses processes;
    processes.ReadSystem();
    QStringList names;
    names.reserve(processes.Count());
    for (int i = 0; i < processes.Count(); ++i)
        names.append(processes.GetItem(i)->Fullname());
    return SortedUnique(names);
}

PickedEntry PickEntry(const QString& entry, bool serviceMode)
{
    if (serviceMode)
        return {entry, QStringLiteral("[SERVICE]")};
    if (QFileInfo(entry).isFile())
        return {entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1), entry};
    return {entry, QString()};
}

bool ExportEntries(const QString& fileName, const QStringList& entries, QString* error)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& entry : entries) {
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(fileName);
    // A writable file in a folder we may not create files in is still written.
    file.setDirectWriteFallback(true);
    // A short write or a failed commit is reported the same way as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot create file \"%1\". %2")
                         .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        return false;
    }
    return true;
}

QString ExportFileName(const QString& chosen)
{
    // "notes" becomes "notes.txt", while "notes.log" keeps its own extension.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QLatin1String(".txt");
}

bool PickerUserIsAdmin()
{
    if (adminCheck())
        return adminCheck()();
    return platform::IsUserAnAdmin();
}

void SetAdminCheckForTest(std::function<bool()> check)
{
    adminCheck() = std::move(check);
}
