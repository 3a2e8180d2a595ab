/* sched_farm N PROGRAM: starts N copies of PROGRAM (which must sleep until killed),
 * prints "ready" once every copy runs PROGRAM, reaps them as they die and prints "done"
 * when all are gone. The copies die with the farm, and the farm gives up after five
 * minutes, so a benchmark that fails never leaves processes behind. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const int n = atoi(argv[1]);
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0)
        return 1;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    alarm(300);
    const pid_t farm = getpid();
    int started = 0;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != farm)
                _exit(1);
            close(gate[0]);
            char* const args[] = {argv[2], NULL};
            execv(argv[2], args);
            _exit(127);
        }
        ++started;
    }
    close(gate[1]);
    /* The write end closes in each copy when it execs: end of file means all run. */
    char c;
    while (read(gate[0], &c, 1) > 0) {
    }
    printf("ready %d\n", started);
    fflush(stdout);
    while (started > 0 && wait(NULL) > 0)
        --started;
    printf("done\n");
    fflush(stdout);
    return 0;
}
