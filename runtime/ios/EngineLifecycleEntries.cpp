// The life-cycle and frame entry points: the start-up steps in the shell's
// order with their failure lines and exit statuses, the frame with its pause
// and quit checks, and the application's focus and pause.
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/EngineEntryPoints.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/CommandLine.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/core/utility/RuntimeStartup.h"
#include "runtime/device/PlayerPrefs.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/ScreenManagerIPhone.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/ios/iPhoneWWW.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <cstdio>
#include <cstdlib>

namespace
{
const char kDataFolderName[] = "Data";
const char kManagedFolderName[] = "Managed";

[[noreturn]] void FailStartup(const char* what)
{
    PrintConsole("   %s\n", what);
    fflush(stdout);
    exit(1);
}

ScreenManager& CreateIPhoneScreenManager()
{
    return CreateScreenManager<ScreenManagerIPhone>();
}

} // namespace

extern "C" int EngineParseCommandLine(int argc, const char* const* argv)
{
    RuntimeStartupOnce();
    SetupCommandLine(argc, argv);
    return 1;
}

extern "C" void EngineInitWithoutGraphics(const char* bundlePath)
{
    const EngineString bundle = bundlePath != nullptr ? bundlePath : "";
    const EngineString dataFolder = JoinPath(bundle, kDataFolderName);
    const EngineString managedFolder = JoinPath(dataFolder, kManagedFolderName);
    // The host's class library follows the Managed folder: the player ships
    // only its own assemblies there.
    ScriptingDirectoryList directories{managedFolder, GetScriptingHostInstallation().classLibraryDirectory};
    // The engine starts with this platform's screen manager and touch steps.
    RegisterPlatformScreenManager(CreateIPhoneScreenManager);
    InstallTouchInputSteps();
    SetWWWBackendFactory(iPhoneWWW::Create);
    if (!InitializeScriptingRuntime(directories, managedFolder))
        FailStartup("mono intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        FailStartup("engine intialization failed");
    ApplyStartupScreenOrientation();
}

extern "C" void EngineInitGraphics()
{
    // No device for the shell's API (none selected, no back end for it, or
    // the back end refused): a player that cannot draw does not run.
    if (!CreateStartupGfxDevice())
        FailStartup("gfx device intialization failed");
    CallSlot(Registered<ShellCallbackSlots>().GraphicsInitialized);
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    CallSlot(Registered<InputStartupSlots>().StartMotionSensors);
    CallSlot(Registered<InputStartupSlots>().ResetInputState);
}

extern "C" void EngineLoadFirstScene()
{
    PlayerLoadFirstScene();
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().StartFrameStatsTimer();
}

extern "C" int EngineRunFrame()
{
    if (int pause = GetPlayerPause(); pause != kPlayerRunning)
        return pause;
    PlayerLoop();
    // Checked after the frame, so that the frame in which a script asked to
    // quit is completed first.
    InputManager* input = InputManagerInstance();
    if (input != nullptr && input->GetShouldQuit())
    {
        int (*quitExitStatus)() = Registered<ShellCallbackSlots>().QuitExitStatus;
        const int status = quitExitStatus != nullptr ? quitExitStatus() : 0;
        PlayerQuit(true, true);
        RuntimeShutdownAtExit();
        fflush(stdout);
        exit(status);
    }
    return 0;
}

extern "C" bool EngineRunFrameUnchecked() { return PlayerLoop(); }

extern "C" void EngineCleanup()
{
    PlayerQuit(true, true);
    RuntimeShutdownAtExit();
}

extern "C" void EngineSetFocus(bool focus) { SetPlayerFocus(focus ? 1 : 0); }

extern "C" void EngineSetPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPaused : kPlayerRunning);
    PlayerPrefs::Save();
}

extern "C" bool EngineIsPaused() { return GetPlayerPause() == kPlayerPaused; }

extern "C" void EngineUpdateInput()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    CallSlot(Registered<InputStartupSlots>().SampleDeviceMotion);
    CallSlot(Registered<InputStartupSlots>().AdvanceTouchFrame);
}

extern "C" void WaitForGpuIdleEntry()
{
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().WaitForGpuIdle();
}
