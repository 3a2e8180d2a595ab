// Shared by the fault tests and their helper programs: two versions of each data file,
// big enough that saving one takes a while, so a kill often lands mid-write.
#pragma once

#include "listfile.h"
#include "schedulemodel.h"
#include "settingsfile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// `rows` entry rows marked with `tag`; the delimiter is ";".
inline void faultsFillList(ScheduleModel& grid, char tag, int rows = 4000)
{
    std::vector<std::array<QString, ScheduleModel::kColumns>> entries;
    entries.reserve(size_t(rows) + 1);
    for (int i = 0; i < rows; ++i)
        entries.push_back({QStringLiteral("%1-stop-%2").arg(QLatin1Char(tag)).arg(i),
                           QStringLiteral("/opt/%1/start %2.sh").arg(QLatin1Char(tag)).arg(i)});
    entries.push_back({});
    grid.setEntryRows(std::move(entries));
    grid.ListDelimiter = QLatin1Char(';');
    Genislik(grid);
}

// Settings text with the period, the delay and `keys` more keys, all marked with `tag`.
inline QByteArray faultsSettingsText(char tag, int keys = 4000)
{
    QByteArray text = "\xEF\xBB\xBF[Settings]\r\nPeriod=" + QByteArray::number(tag) +
                      "\r\nDelay=" + QByteArray::number(tag % 7 + 1) + "\r\n\r\n[Extra]\r\n";
    for (int i = 0; i < keys; ++i)
        text += "Key" + QByteArray::number(i) + '=' + QByteArray(24, tag) + "\r\n";
    return text + "\r\n";
}
