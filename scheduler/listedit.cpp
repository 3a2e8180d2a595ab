/*
 * Carries out the list edits on a ScheduleModel and saves each one through Kaydet. Genislik runs
 * first because Kaydet writes only up to the used extent it computes. Insertion is vetted by
 * CellRefusal on both texts.
 */
#include "listedit.h"

#include "listfile.h"
#include "platform.h"

#include <QFileInfo>

QString InsertRefusal(const QString& stop, const QString& start)
{
    if (stop.isEmpty() || start.isEmpty())
        return QStringLiteral("Fill in the blanks!");
    QString why = CellRefusal(stop);
    return why.isEmpty() ? CellRefusal(start) : why;
}

void InsertPair(ScheduleModel& grid, const QString& stop, const QString& start,
                const QString& listFile)
{
    grid.appendPair(stop, start);
    Genislik(grid);
    Kaydet(listFile, grid);
}

bool DeleteGridRowAndSave(ScheduleModel& grid, int row, const QString& listFile)
{
    bool deleted = false;
    // Row 0 is the header and the last grid row is the always-empty one, so only rows 1 to count -
    // 2 qualify; with 4 grid rows, rows 1 and 2.
    if (row >= 1 && row < grid.gridRowCount() - 1 &&
        !grid.cell(ScheduleModel::kStop, row).isEmpty()) {
        grid.deleteGridRow(row);
        deleted = true;
    }
    Genislik(grid);
    Kaydet(listFile, grid);
    return deleted;
}

bool ShowStartFile(const QString& startCell)
{
    if (startCell == QLatin1String("[SERVICE]"))
        return false;
    if (startCell.isEmpty() || !QFileInfo(startCell).isFile())
        return false;
    platform::ShowItemInFolder(startCell);
    return true;
}
