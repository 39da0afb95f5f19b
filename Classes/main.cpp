// qorta-player <Data folder> [-frames N]
// The headless player: the Data folder's parent is the application bundle;
// the engine starts in the shell's order (command line, without graphics,
// graphics, first scene, focus), runs N frames (default 1) through the frame
// entry point and quits as a terminated application does. Start-up failures
// end the process with status 1; a script's quit ends it with status 0.
#include "Classes/PlayerArguments.h"
#include "Classes/ShellAnswers.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/ios/EngineEntryPoints.h"

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    PlayerArguments arguments;
    std::string error;
    if (!ParsePlayerArguments(argc, argv, arguments, error))
    {
        fprintf(stderr, "%s: %s\nusage: %s <Data folder> [-frames N]\n", argv[0], error.c_str(), argv[0]);
        return 2;
    }
    DeviceContainer::SetBundlePath(arguments.bundlePath);

    RegisterShellAnswers();
    if (EngineParseCommandLine(argc, argv) != 1)
        return -1;
    // Writes to closed sockets return errors instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    EngineInitWithoutGraphics(DeviceContainer::BundlePath().c_str());
    EngineInitGraphics();
    EngineLoadFirstScene();
    EngineSetFocus(true);
    for (long frame = 0; frame < arguments.frames; ++frame)
    {
        EngineUpdateInput();
        EngineRunFrame();
    }
    EngineCleanup();
    printf("Ran %ld frames\n", arguments.frames);
    return 0;
}
