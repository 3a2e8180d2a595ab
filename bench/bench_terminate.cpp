// Terminating 2,000 processes by name: TerminateProcessByName against Debian's
// `pkill -KILL -x NAME`, on the same kind of process set, side by side in one run.
// Goal: at most half of pkill's time. Wall time is the goal; CPU time (ours in this
// process, pkill's as a reaped child) is shown beside it, because on a busy machine the
// wall time of both is mostly waiting for a processor while the killed processes exit.
#include "platform.h"
#include "terminate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kCopies = 2000;
constexpr int kRounds = 5;

double cpuMs(int who)
{
    rusage r{};
    getrusage(who, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

struct Sample
{
    double wall = 0;
    double cpu = 0;
};

// Starts the farm and waits until all copies run; false when they could not be started.
bool startFarm(QProcess& farm, const QString& program)
{
    farm.start(QStringLiteral(SCHED_FARM), {QString::number(kCopies), program});
    if (!farm.waitForReadyRead(120000))
        return false;
    const QByteArray line = farm.readLine().trimmed();
    return line == "ready " + QByteArray::number(kCopies);
}

bool farmDone(QProcess& farm)
{
    const bool ok = farm.waitForFinished(60000) && farm.readAll().contains("done");
    if (!ok)
        farm.kill();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString pkill = QStandardPaths::findExecutable(QStringLiteral("pkill"));
    if (pkill.isEmpty()) {
        std::fprintf(stderr, "pkill not found (Debian package procps)\n");
        return 2;
    }
    QTemporaryDir dir;
    // At most 15 characters, so pkill -x sees the whole name too.
    const QString name = QStringLiteral("bskb%1").arg(QCoreApplication::applicationPid(), 0, 16);
    const QString program = dir.filePath(name);
    QFile::copy(QStringLiteral(SCHED_SLEEPER), program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Each side on its own fresh set of processes; the order alternates between rounds.
    const auto ourRun = [&](Sample* out) {
        QProcess farm;
        if (!startFarm(farm, program))
            return false;
        const double cpu0 = cpuMs(RUSAGE_SELF);
        QElapsedTimer t;
        t.start();
        const int killed = TerminateProcessByName(name);
        out->wall = double(t.nsecsElapsed()) / 1e6;
        out->cpu = cpuMs(RUSAGE_SELF) - cpu0;
        if (killed != kCopies)
            std::fprintf(stderr, "killed %d of %d\n", killed, kCopies);
        return farmDone(farm) && killed == kCopies;
    };
    const auto pkillRun = [&](Sample* out) {
        QProcess farm;
        if (!startFarm(farm, program))
            return false;
        const double cpu0 = cpuMs(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        QProcess::execute(pkill, {QStringLiteral("-KILL"), QStringLiteral("-x"), name});
        out->wall = double(t.nsecsElapsed()) / 1e6;
        out->cpu = cpuMs(RUSAGE_CHILDREN) - cpu0;
        return farmDone(farm);
    };

    // The floor: the processes' ids are known beforehand and only kill() is timed. What
    // is left above it is the cost of finding the processes.
    const auto floorRun = [&](Sample* out) {
        QProcess farm;
        if (!startFarm(farm, program))
            return false;
        std::vector<platform::ProcessInfo> all;
        platform::ListProcesses(&all);
        std::vector<pid_t> pids;
        for (const platform::ProcessInfo& p : all) {
            if (p.name == name)
                pids.push_back(pid_t(p.pid));
        }
        const double cpu0 = cpuMs(RUSAGE_SELF);
        QElapsedTimer t;
        t.start();
        for (const pid_t pid : pids)
            ::kill(pid, SIGKILL);
        out->wall = double(t.nsecsElapsed()) / 1e6;
        out->cpu = cpuMs(RUSAGE_SELF) - cpu0;
        return farmDone(farm) && pids.size() == size_t(kCopies);
    };

    std::vector<Sample> ours(kRounds);
    std::vector<Sample> theirs(kRounds);
    std::vector<Sample> floors(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        const bool ok = round % 2
                            ? pkillRun(&theirs[size_t(round)]) && ourRun(&ours[size_t(round)]) &&
                                  floorRun(&floors[size_t(round)])
                            : ourRun(&ours[size_t(round)]) && pkillRun(&theirs[size_t(round)]) &&
                                  floorRun(&floors[size_t(round)]);
        if (!ok) {
            std::fprintf(stderr, "round %d failed: processes not started or not all killed\n",
                         round + 1);
            return 2;
        }
        std::printf("round %d: TerminateProcessByName %.1f ms (cpu %.1f), pkill -KILL -x %.1f ms "
                    "(cpu %.1f), kill() only %.1f ms (cpu %.1f)\n",
                    round + 1, ours[size_t(round)].wall, ours[size_t(round)].cpu,
                    theirs[size_t(round)].wall, theirs[size_t(round)].cpu,
                    floors[size_t(round)].wall, floors[size_t(round)].cpu);
    }
    const auto best = [](const std::vector<Sample>& v, double Sample::*field) {
        double m = 1e300;
        for (const Sample& x : v)
            m = std::min(m, x.*field);
        return m;
    };
    const double a = best(ours, &Sample::wall);
    const double b = best(theirs, &Sample::wall);
    const double ac = best(ours, &Sample::cpu);
    const double bc = best(theirs, &Sample::cpu);
    const bool pass = a <= 0.5 * b;
    std::printf(
        "best of %d, %d processes: wall %.1f ms vs %.1f ms (ratio %.2f, goal <= 0.50): %s\n",
        kRounds, kCopies, a, b, a / b, pass ? "PASS" : "FAIL");
    std::printf("cpu %.1f ms vs %.1f ms (ratio %.2f)\n", ac, bc, ac / bc);
    std::printf("RESULT\tterminate 2,000 processes vs pkill -KILL -x (wall, best of %d)\t%.1f\t%.1f"
                "\tms\t0.5\n",
                kRounds, a, b);
    std::printf("RESULT\tterminate 2,000 processes vs pkill -KILL -x (CPU, best of %d)\t%.1f\t%.1f"
                "\tms\t-\n",
                kRounds, ac, bc);
    const double f = best(floors, &Sample::wall);
    std::printf("RESULT\tterminate 2,000 processes vs kill() of known ids (wall floor)\t%.1f\t%.1f"
                "\tms\t-\n",
                a, f);
    return pass ? 0 : 1;
}
