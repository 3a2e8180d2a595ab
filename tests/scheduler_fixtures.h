// Shared by the scheduler tests and their helper programs.
#pragma once

#include "listfile.h"
#include "schedulemodel.h"

#include <QString>

#include <array>
#include <vector>

// A list big enough that writing it takes a while: `rows` rows marked with `tag`.
inline void fillBigList(ScheduleModel& grid, char tag, int rows = 30000)
{
    std::vector<std::array<QString, ScheduleModel::kColumns>> entries;
    entries.reserve(size_t(rows) + 1);
    for (int i = 0; i < rows; ++i)
        entries.push_back(
            {QStringLiteral("%1-stop-%2.bin").arg(QLatin1Char(tag)).arg(i),
             QStringLiteral("/opt/%1/start file %2.sh").arg(QLatin1Char(tag)).arg(i)});
    entries.push_back({});
    grid.setEntryRows(std::move(entries));
    grid.ListDelimiter = QLatin1Char(';');
    Genislik(grid);
}
