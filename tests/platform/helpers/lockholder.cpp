// Test helper: another running copy. Takes the single-instance lock <name> in <directory>, says "locked" or
// "refused" on stdout, and holds it until its stdin closes (or it is killed).
#include "SingleInstance.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    platform::SingleInstance instance(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    const bool locked = instance.tryAcquire();
    std::puts(locked ? "locked" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return locked ? 0 : 1;
}
