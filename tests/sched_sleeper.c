/* Sleeps until killed. Copied under chosen names, it stands for a program to stop. */
#include <unistd.h>

int main(void)
{
    for (;;)
        pause();
}
