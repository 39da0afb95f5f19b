// qorta-player <Data folder> [-frames N]
// The headless player: the Data folder's parent is the application bundle;
// the engine starts in the shell's order (command line, without graphics,
// graphics, first scene, focus), runs N frames (default 1) through the frame
// entry point and quits as a terminated application does. Start-up failures
// end the process with status 1; a script's quit ends it with status 0.
#include "Classes/ShellAnswers.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/ios/EngineEntryPoints.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage(const char* program)
{
    fprintf(stderr, "usage: %s <Data folder> [-frames N]\n", program);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const char* dataArgument = nullptr;
    long frames = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "-frames") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            frames = strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || frames < 0)
                return Usage(argv[0]);
        }
        else if (argv[i][0] != '-' && dataArgument == nullptr)
            dataArgument = argv[i];
    }
    if (dataArgument == nullptr)
        return Usage(argv[0]);

    char resolved[PATH_MAX];
    if (realpath(dataArgument, resolved) == nullptr)
    {
        fprintf(stderr, "%s: no such folder: %s\n", argv[0], dataArgument);
        return 2;
    }
    std::string dataFolder = resolved;
    std::string bundle = dataFolder.substr(0, dataFolder.rfind('/'));
    DeviceContainer::SetBundlePath(bundle.empty() ? "/" : bundle);

    RegisterShellAnswers();
    if (EngineParseCommandLine(argc, argv) != 1)
        return -1;
    // Writes to closed sockets return errors instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    EngineInitWithoutGraphics(DeviceContainer::BundlePath().c_str());
    EngineInitGraphics();
    EngineLoadFirstScene();
    EngineSetFocus(true);
    for (long frame = 0; frame < frames; ++frame)
    {
        EngineUpdateInput();
        EngineRunFrame();
    }
    EngineCleanup();
    printf("Ran %ld frames\n", frames);
    return 0;
}
