// Terminating 2,000 processes by name: TerminateProcessByName against Debian's
// `pkill -KILL -x NAME`, on the same kind of process set, side by side in one run.
// Goal: at most half of pkill's time.
#include "terminate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCopies = 2000;
constexpr int kRounds = 3;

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

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < kRounds; ++round) {
        QProcess farm;
        if (!startFarm(farm, program)) {
            std::fprintf(stderr, "could not start %d processes\n", kCopies);
            return 2;
        }
        QElapsedTimer t;
        t.start();
        const int killed = TerminateProcessByName(name);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        if (killed != kCopies || !farmDone(farm)) {
            std::fprintf(stderr, "killed %d of %d\n", killed, kCopies);
            return 2;
        }

        QProcess farm2;
        if (!startFarm(farm2, program))
            return 2;
        t.restart();
        QProcess::execute(pkill, {QStringLiteral("-KILL"), QStringLiteral("-x"), name});
        theirs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!farmDone(farm2)) {
            std::fprintf(stderr, "pkill left processes behind\n");
            return 2;
        }
        std::printf("round %d: TerminateProcessByName %.1f ms, pkill -KILL -x %.1f ms\n", round + 1,
                    ours.back(), theirs.back());
    }
    const double a = *std::min_element(ours.begin(), ours.end());
    const double b = *std::min_element(theirs.begin(), theirs.end());
    const bool pass = a <= 0.5 * b;
    std::printf("best of %d, %d processes: %.1f ms vs %.1f ms (ratio %.2f, goal <= 0.50): %s\n",
                kRounds, kCopies, a, b, a / b, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
