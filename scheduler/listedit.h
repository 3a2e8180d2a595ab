// The list editing commands, apart from their window: insert a pair, delete a row,
// show a row's start file. Every change is saved to the list file at once.
#pragma once

#include "schedulemodel.h"

#include <QString>

// Why a pair cannot be inserted (an empty text, or a text the list file could not hold),
// or an empty string when it can. The empty case answers "Fill in the blanks!".
QString InsertRefusal(const QString& stop, const QString& start);

// Appends the pair as the new last entry and saves the list to `listFile`. The grid keeps
// the row even when saving throws FileError.
void InsertPair(ScheduleModel& grid, const QString& stop, const QString& start,
                const QString& listFile);

// Deletes grid row `row` when its Stop cell is filled (a row without one stays), then
// saves the list in any case. Returns whether a row was deleted; throws FileError like
// Kaydet after the deletion.
bool DeleteGridRowAndSave(ScheduleModel& grid, int row, const QString& listFile);

// Shows the start file `startCell` in the file manager. False (the caller beeps) when it
// is the service marker "[SERVICE]" or not an existing file (folders, addresses and bare
// names do not count).
bool ShowStartFile(const QString& startCell);
