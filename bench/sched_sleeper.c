/* Sleeps until killed; copied under the name the benchmark terminates. */
#include <unistd.h>

int main(void)
{
    for (;;)
        pause();
}
