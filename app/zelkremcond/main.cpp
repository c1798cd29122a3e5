// ZELKREMCOND: removes the HotSync conduit registration. See ConduitUninstaller.h for the switches.
#include "ConduitUninstaller.h"
#include "UninstallerMain.h"

int main(int argc, char **argv)
{
    return uninstallers::runUninstaller(argc, argv, uninstallers::removeConduit);
}
