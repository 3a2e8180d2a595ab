// The list file "list.csv": one line per entry row, each cell followed by the delimiter,
// CR LF after every line, no header, no quoting. Read: UTF-8/UTF-16 byte-order marks are
// obeyed; text without one is UTF-8, or Windows-1252 when it is not valid UTF-8. Written:
// UTF-8 without byte-order mark.
#pragma once

#include "schedulemodel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Load the list file `Dosyaadi` into `grid` (which holds only the header and one empty
// row) and recompute the used extent. An empty file changes nothing. The delimiter
// becomes ";" when the text holds one anywhere, else ",". Throws FileError when the file
// cannot be read.
void Ac(const QString& Dosyaadi, ScheduleModel& grid);

// Recompute ListLastRow and ListLastCol from the grid.
void Genislik(ScheduleModel& grid);

// Write the grid's entries, as far as the used extent reaches, replacing `Dosyaadi`
// atomically. Run Genislik after the last change first. When the delimiter is "," and a
// cell holds a ",", the list switches to ";" so the file reads back as it was. Throws
// FileError when the file cannot be written; the file is then unchanged.
void Kaydet(const QString& Dosyaadi, ScheduleModel& grid);

// --- the codec itself, for tests and benchmarks ---
// Text of a list file (byte-order mark or encoding guess as above).
QString DecodeListText(const QByteArray& bytes);
// Lines ended by CR LF, CR or LF; a last line without an end counts, an empty tail not.
QStringList SplitListLines(const QString& text);
// Fills `grid` from file bytes, as Ac does.
void LoadListBytes(const QByteArray& bytes, ScheduleModel& grid);
// The bytes Kaydet writes (may switch the grid's delimiter, as Kaydet does).
QByteArray EncodeList(ScheduleModel& grid);

// Why `text` cannot be a cell of the list (it would be split when the file is read
// back), or an empty string when it can.
QString CellRefusal(const QString& text);
