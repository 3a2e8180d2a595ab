// What the picker window shows and does, without the window: the mode that outlives
// each picker, the process list, the choice that fills the main window's boxes and the
// export file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Program-wide: true when the picker lists services, false (at start) for processes. A
// picker opened again in the same run starts in the mode last chosen.
extern bool ServiceMode;

// Sorts in the locale's order without regard to case (stable for ties).
void SortNoCase(QStringList* items);

// Sorted without regard to case; of entries equal without regard to case only the first
// is kept.
QStringList SortedUnique(const QStringList& entries);

// The process list: each running process's Fullname from a fresh snapshot, sorted and
// without duplicates, so a program running several times is one line. Throws
// ESystemError when the snapshot does.
QStringList ProcessEntries();

// What "OK" writes into "Stop Process:" and "Start File:".
struct PickedEntry
{
    QString stop;
    QString start;
};
// Service: its name and "[SERVICE]". Process naming an existing file (links followed; a
// bare name is looked up in the current folder): its file name and the entry itself.
// Otherwise: the entry and nothing.
PickedEntry PickEntry(const QString& entry, bool serviceMode);

// Writes the entries as UTF-8 with a byte-order mark, each followed by CR LF, replacing
// the file as a whole (never half-written). False with *error set when it cannot.
bool ExportEntries(const QString& fileName, const QStringList& entries, QString* error);

// The file name the export writes: the dialog's answer, with ".txt" added when it has no
// extension.
QString ExportFileName(const QString& chosen);

// Whether the user may list services (administrator). Tests can replace the check;
// an empty function restores the real one.
bool PickerUserIsAdmin();
void SetAdminCheckForTest(std::function<bool()> check);
