// ReadSystem side by side with the floor (a bare /proc scan: readlinkat + fstatat per
// process, nothing else), `ps -e -o pid=,user=,exe=` and psutil, round by round in one
// run; then the picker's Refresh. Expects the processes to be running already (see
// discovery.sh): argv[1] is their executable's name, argv[2] how many there must be.
#include "ProcessList.h"
#include "list.h"
#include "pickerlist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The least any snapshot must do: list /proc, then per process its owner and exe link.
size_t floorScan()
{
    DIR* dir = opendir("/proc");
    if (!dir)
        return 0;
    const int fd = dirfd(dir);
    size_t found = 0;
    char path[64];
    char target[PATH_MAX];
    struct stat st;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9')
            continue;
        if (fstatat(fd, e->d_name, &st, 0) != 0)
            continue;
        snprintf(path, sizeof path, "%s/exe", e->d_name);
        if (readlinkat(fd, path, target, sizeof target) > 0)
            ++found;
    }
    closedir(dir);
    return found;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_discovery <helper name> <count> [rounds]\n");
        return 2;
    }
    const QString helper = QString::fromLocal8Bit(argv[1]);
    const int expected = atoi(argv[2]);
    const int rounds = argc > 3 ? atoi(argv[3]) : 15;

    // Every helper must be in the snapshot before timing means anything.
    {
        TProcesses check;
        check.ReadSystem();
        int mine = 0;
        for (int i = 0; i < check.Count(); ++i)
            mine += check.GetItem(i)->Name() == helper;
        std::printf("processes: %d in all, %d of %s (expected %d)\n", check.Count(), mine,
                    qPrintable(helper), expected);
        if (mine < expected)
            return 2;
    }

    QProcess psutil;
    psutil.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PSUTIL_SCRIPT)});
    const bool havePsutil = psutil.waitForStarted(5000) && psutil.waitForReadyRead(20000) &&
                            psutil.readLine().trimmed() == "ready";
    if (!havePsutil)
        std::printf("psutil: not available (%s)\n", psutil.readAllStandardError().constData());

    std::vector<double> floorMs, readMs, psMs, psutilMs;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const size_t n = floorScan();
        floorMs.push_back(msSince(t));

        t.restart();
        TProcesses processes;
        processes.ReadSystem();
        readMs.push_back(msSince(t));
        if (size_t(processes.Count()) + 50 < n)
            std::printf("warning: ReadSystem saw %d, floor %zu\n", processes.Count(), n);

        t.restart();
        QProcess ps;
        ps.start(QStringLiteral("ps"),
                 {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("pid=,user=,exe=")});
        ps.waitForFinished(60000);
        ps.readAllStandardOutput();
        psMs.push_back(msSince(t));

        if (havePsutil) {
            psutil.write("go\n");
            psutil.waitForReadyRead(60000);
            psutilMs.push_back(psutil.readLine().split(' ').value(0).toDouble());
        }
    }
    if (havePsutil) {
        psutil.closeWriteChannel();
        psutil.waitForFinished(5000);
    }

    // The picker: a window filled, then Refresh again and again.
    std::vector<double> refreshMs;
    int lines = 0;
    {
        ServiceMode = false;
        TFormList picker(nullptr, nullptr, {});
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            picker.Refresh();
            refreshMs.push_back(msSince(t));
        }
        lines = picker.ListBox1->count();
    }

    const double fl = median(floorMs), rs = median(readMs), pm = median(psMs),
                 pu = median(psutilMs), rf = median(refreshMs);
    std::printf("\nmedian of %d rounds, milliseconds\n", rounds);
    std::printf("  floor (readlinkat + fstatat)   %8.2f\n", fl);
    std::printf("  TProcesses::ReadSystem         %8.2f   %.2fx floor, %.2fx ps\n", rs, rs / fl,
                rs / pm);
    std::printf("  ps -e -o pid=,user=,exe=       %8.2f   (whole command)\n", pm);
    if (havePsutil)
        std::printf("  psutil process_iter            %8.2f   (inside Python)\n", pu);
    std::printf("  picker Refresh                 %8.2f   (%d lines)\n", rf, lines);

    // For bench/run.sh: figure, ours, yardstick, unit, the most the ratio may be.
    std::printf("RESULT\tprocess snapshot vs floor scan\t%.2f\t%.2f\tms\t1.5\n", rs, fl);
    std::printf("RESULT\tprocess snapshot vs ps\t%.2f\t%.2f\tms\t0.3\n", rs, pm);
    if (havePsutil)
        std::printf("RESULT\tprocess snapshot vs psutil\t%.2f\t%.2f\tms\t-\n", rs, pu);
    std::printf("RESULT\tpicker Refresh (%d lines)\t%.2f\t-\tms\t-\n", lines, rf);

    const bool floorOk = rs <= 1.5 * fl;
    const bool psOk = rs <= 0.3 * pm;
    std::printf("\ngoal ReadSystem <= 1.5x floor: %s\n", floorOk ? "met" : "MISSED");
    std::printf("goal ReadSystem <= 0.3x ps:    %s\n", psOk ? "met" : "MISSED");
    return floorOk && psOk ? 0 : 1;
}
