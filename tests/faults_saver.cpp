// Saves a data file in a loop in child processes that a test kills at random moments.
// Set up once, then for each "go" line on stdin it forks a child that saves version B,
// A, B, A ... through the program's own writers (Kaydet for "list", SettingsFile for
// "settings") until killed, prints the child's pid, waits for its end and prints
// "ended <signal>" (0 when it was not killed by a signal). Forking keeps each round cheap,
// so a test can afford hundreds of kills.
#include "faults_fixtures.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const bool list = std::strcmp(argv[1], "list") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);

    ScheduleModel gridA;
    ScheduleModel gridB;
    SettingsFile settingsA(path, nullptr);
    SettingsFile settingsB(path, nullptr);
    if (list) {
        faultsFillList(gridA, 'a');
        faultsFillList(gridB, 'b');
    } else {
        settingsA.parse(faultsSettingsText('a'));
        settingsB.parse(faultsSettingsText('b'));
    }

    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            for (unsigned long i = 1;; ++i) {
                const bool b = i % 2;
                if (list) {
                    Kaydet(path, b ? gridB : gridA);
                } else {
                    // Writing a value the object already holds rewrites the whole file.
                    SettingsFile& s = b ? settingsB : settingsA;
                    s.WriteString(
                        QStringLiteral("Settings"), QStringLiteral("Period"),
                        s.ReadString(QStringLiteral("Settings"), QStringLiteral("Period"), {}));
                }
            }
        }
        std::printf("%d\n", int(child));
        std::fflush(stdout);
        int status = 0;
        waitpid(child, &status, 0);
        std::printf("ended %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        std::fflush(stdout);
    }
    return 0;
}
