// Loading and saving the list file at 10,000 and 100,000 rows: the time must grow
// linearly (ten times the rows, at most eleven times the time).
#include "listfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Each entry fills only the first two columns; the remaining columns of the array stay empty
// strings. One blank entry is added after the numbered ones.
void fillList(ScheduleModel& grid, int rows)
{
    std::vector<std::array<QString, ScheduleModel::kColumns>> entries;
    // The extra slot holds the trailing blank entry.
    entries.reserve(size_t(rows) + 1);
    for (int i = 0; i < rows; ++i)
        entries.push_back({QStringLiteral("process-%1.bin").arg(i),
                           QStringLiteral("/opt/programs/start file %1.sh").arg(i)});
    entries.push_back({});
    grid.setEntryRows(std::move(entries));
    grid.ListDelimiter = QLatin1Char(';');
}

struct Times
{
    // The huge start makes the first std::min take the measured time.
    double save = 1e300;
    double load = 1e300;
};

Times measure(int rows, const QString& path)
{
    Times best;
    ScheduleModel grid;
    fillList(grid, rows);
    // Seven rounds, keeping the fastest save and the fastest load, which damps scheduling noise.
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        // Genislik runs before every save and is counted in the save time.
        Genislik(grid);
        Kaydet(path, grid);
        best.save = std::min(best.save, double(t.nsecsElapsed()) / 1e6);

        // Each load starts from a new, empty model.
        ScheduleModel loaded;
        t.restart();
        Ac(path, loaded);
        best.load = std::min(best.load, double(t.nsecsElapsed()) / 1e6);
        // A correct load has two rows more than the entries; a mismatch is only reported and does
        // not fail the run.
        if (loaded.gridRowCount() != rows + 2)
            std::fprintf(stderr, "loaded %d rows, expected %d\n", loaded.gridRowCount() - 2, rows);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    // This pass only warms caches; its times are thrown away.
    measure(1000, path); // warm-up
    const Times small = measure(10000, path);
    const Times big = measure(100000, path);
    const double saveRatio = big.save / small.save;
    const double loadRatio = big.load / small.load;
    std::printf("save: 10,000 rows %.1f ms, 100,000 rows %.1f ms (x%.2f)\n", small.save, big.save,
                saveRatio);
    std::printf("load: 10,000 rows %.1f ms, 100,000 rows %.1f ms (x%.2f)\n", small.load, big.load,
                loadRatio);
    // Yardstick: ten times the 10,000-row time; at most 1.1 of it is linear enough.
    std::printf("RESULT\tlist save, 100,000 rows vs 10 x 10,000 rows\t%.1f\t%.1f\tms\t1.1\n",
                big.save, 10 * small.save);
    std::printf("RESULT\tlist load, 100,000 rows vs 10 x 10,000 rows\t%.1f\t%.1f\tms\t1.1\n",
                big.load, 10 * small.load);
    // The limit of 11 is ten times the rows plus 10%: 20 ms at 10,000 rows and 230 ms at 100,000
    // gives x11.5, which fails.
    const bool pass = saveRatio <= 11 && loadRatio <= 11;
    std::printf("goal: at most x11 for ten times the rows: %s\n", pass ? "PASS" : "FAIL");
    // A nonzero exit code marks the failure for the calling script.
    return pass ? 0 : 1;
}
