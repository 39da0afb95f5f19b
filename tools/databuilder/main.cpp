// qorta-data-builder <Data folder> [--engine-assembly <QortaEngine.dll>]
// Writes the demo's Data folder; the exit status is 0 when every file was written.
#include "runtime/core/utility/RuntimeStartup.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <Data folder> [--engine-assembly <QortaEngine.dll>]\n", argv[0]);
        return 2;
    }
    DataFolderOptions options;
    for (int i = 2; i < argc; i += 2)
    {
        if (strcmp(argv[i], "--engine-assembly") != 0)
        {
            fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
        // Without it the player would find no engine assembly in "Managed".
        if (i + 1 >= argc || argv[i + 1][0] == '\0')
        {
            fprintf(stderr, "--engine-assembly needs a path\n");
            return 2;
        }
        options.engineAssembly = argv[i + 1];
    }

    RuntimeStartupOnce();
    RegisterClassesForDataBuilding();
    std::string error;
    bool written = WriteDataFolder(argv[1], options, error);
    UnregisterClassesForDataBuilding();
    RuntimeShutdownAtExit();
    if (!written)
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printf("Wrote %s\n", argv[1]);
    return 0;
}
