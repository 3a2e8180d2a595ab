// Saves two different big lists to one file, in turn, until killed: a test kills it at
// random moments and checks that the file always holds one list whole.
#include "listfile.h"
#include "scheduler_fixtures.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    ScheduleModel a;
    ScheduleModel b;
    fillBigList(a, 'a');
    fillBigList(b, 'b');
    for (unsigned long i = 0;; ++i) {
        Kaydet(path, i % 2 ? b : a);
        if (i == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
