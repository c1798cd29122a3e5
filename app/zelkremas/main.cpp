// ZELKREMAS: removes the ActiveSync synchronization provider. See ProviderUninstaller.h for the switches.
#include "ProviderUninstaller.h"
#include "UninstallerMain.h"

int main(int argc, char **argv)
{
    return uninstallers::runUninstaller(argc, argv, uninstallers::removeProvider);
}
