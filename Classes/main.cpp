// qorta-player <Data folder> [-frames N] [-write-frames <folder>] [-touch-script <file>]
// [-sensor-script <file>] [-frame-rate N] [-capture-frame-rate N] [-random-seed N]
// The headless player: the Data folder's parent is the application bundle.
// main prepares the process, starts the engine's runtime with the command
// line and hands over to the application main with the controller class
// "QortaAppController", which launches the engine without graphics, starts it
// with graphics on the first activation, runs N display-link frames (default
// 1), feeding the touch script's steps to the engine view before the frames
// they name and the sensor script's readings to the device's sensors
// (frames at most -frame-rate a second; each frame exactly
// 1 / -capture-frame-rate seconds of game time; the scripts' random
// generator seeded with -random-seed), and terminates the
// application. Start-up failures end the process with
// status 1, and so does a frame that cannot be written (the run stops after
// it); a script's quit ends it with status 0, and so does SIGTERM or SIGINT
// (after the frame in progress, through the same termination); a malformed
// command line, an audio output setting that names no output, or a touch or
// sensor script that cannot be read or parsed, with 2; --help prints the
// usage with 0.
#include "Classes/MetalLayerSelection.h"
#include "Classes/MotionSensors.h"
#include "Classes/PlayerArguments.h"
#include "Classes/FatalSignals.h"
#include "Classes/ProcessEntry.h"
#include "Classes/QortaAppController.h"
#include "Classes/QortaView.h"
#include "Classes/ShellAnswers.h"
#include "platform/audio/AudioKitOutputSetting.h"
#include "platform/gpu/PngFrameWriter.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceKeyboardScript.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSensorScript.h"
#include "platform/ios/DeviceTerminationSignals.h"
#include "runtime/bindings/InstallEngineRegistrations.h"
#include "runtime/bindings/ScriptRandom.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/ios/TouchScript.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{
std::unique_ptr<TouchScriptPlayer> s_TouchScript;
std::unique_ptr<DeviceSensorScriptPlayer> s_SensorScript;
std::unique_ptr<DeviceKeyboardScriptPlayer> s_KeyboardScript;
long s_FrameRate = 0;
long s_Frames = 0, s_FramesBegun = 0;
long s_CaptureFrameRate = 0;
std::chrono::steady_clock::time_point s_FirstFrame;

// Frame n starts no earlier than n / rate seconds after the first.
void PaceFrame(long frame)
{
    if (frame == 0)
        s_FirstFrame = std::chrono::steady_clock::now();
    else
        std::this_thread::sleep_until(s_FirstFrame + std::chrono::duration<double>(double(frame) / double(s_FrameRate)));
}

void BeforeFrame(long frame)
{
    s_FramesBegun = frame + 1;
    // Set once the first scene is in (its load resets the time manager's
    // capture rate to 0): from frame 0 on every frame advances the game's
    // clock by exactly 1 / rate. A script may change it later.
    if (frame == 0 && s_CaptureFrameRate > 0)
        if (TimeManager* time = TimeManagerInstance())
            time->SetCaptureFramerate(int(s_CaptureFrameRate));
    if (s_FrameRate > 0)
        PaceFrame(frame);
    if (s_TouchScript)
        s_TouchScript->FeedFrame(frame, AppQortaView(), double(frame) / 60.0);
    if (s_SensorScript)
        s_SensorScript->FeedFrame(frame);
    if (s_KeyboardScript)
        s_KeyboardScript->FeedFrame(frame);
}

bool ReadScriptFile(const std::string& path, const char* what, std::string& text, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = std::string("cannot read the ") + what + " " + path;
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

// Reads and parses an input script for the player that plays it; false with
// the file and the line at fault.
template<class Step, class Player>
bool LoadScript(const std::string& path, const char* what,
                bool (*parse)(const std::string&, std::vector<Step>&, std::string&), std::unique_ptr<Player>& player,
                std::string& error)
{
    std::string text;
    if (!ReadScriptFile(path, what, text, error))
        return false;
    std::vector<Step> steps;
    if (!parse(text, steps, error))
    {
        error = std::string(what) + " " + path + ", " + error;
        return false;
    }
    player = std::make_unique<Player>(std::move(steps));
    return true;
}
} // namespace

// The shell looks the system's Metal device up in the process: under
// QORTA_METAL=layer our Metal layer's device answers, else none.
extern "C" void* MTLCreateSystemDefaultDevice()
{
    return CreateMetalLayerDeviceIfRequested();
}

int main(int argc, char** argv)
{
    PlayerArguments arguments;
    std::string error;
    if (!ParsePlayerArguments(argc, argv, arguments, error))
    {
        fprintf(stderr, "%s: %s\n%s", argv[0], error.c_str(), PlayerUsage(argv[0]).c_str());
        return 2;
    }
    if (arguments.help)
    {
        fputs(PlayerUsage(argv[0]).c_str(), stdout);
        return 0;
    }
    if (const std::string problem = qaudio::AudioKitOutputSetting::EnvironmentProblem(); !problem.empty())
    {
        fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
        return 2;
    }
    const bool scriptsRead =
        (arguments.touchScript.empty() ||
         LoadScript(arguments.touchScript, "touch script", ParseTouchScript, s_TouchScript, error)) &&
        (arguments.sensorScript.empty() ||
         LoadScript(arguments.sensorScript, "sensor script", ParseDeviceSensorScript, s_SensorScript, error)) &&
        (arguments.keyboardScript.empty() ||
         LoadScript(arguments.keyboardScript, "keyboard script", ParseDeviceKeyboardScript, s_KeyboardScript, error));
    if (!scriptsRead)
    {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    DeviceContainer::SetBundlePath(arguments.bundlePath);
    DeviceInterface::SetInterfaceIdiom(true, arguments.pad ? kDeviceIdiomPad : kDeviceIdiomPhone);
    // A bundle without its information file has no deployment keys.
    DeviceBundle::LoadInfoFile(arguments.bundlePath + "/" + DeviceBundle::kInfoFileName);
    if (!SetPresentedFrameFolder(arguments.frameFolder))
    {
        // Better told now than after a run that wrote no frames.
        fprintf(stderr, "%s: cannot make the frame folder %s\n", argv[0], arguments.frameFolder.c_str());
        return 2;
    }

    Registered<ProcessPreparationSlots>().LoadGameControllerFramework = LoadGameControllerFramework;
    PrepareProcess();
    // The process starts without gyroscope support; a sensor script that
    // scripts the gyroscope or the attitude stands for a device that has it.
    if (s_SensorScript && SensorScriptDrivesGyroscope(s_SensorScript->Steps()))
        SetGyroscopeSupport(true);
    InstallEngineRegistrations();
    if (EngineParseCommandLine(argc, argv) != 1)
        return -1;
    RegisterModulesAndSymbols();
    IgnoreBrokenPipes();
    EndOnFatalSignals();

    if (arguments.randomSeed)
        ScriptRandomSeed(ScriptRandomGlobalState(), *arguments.randomSeed);
    RegisterShellAnswers();
    RegisterApplicationController();
    DeviceApplicationRun run;
    run.frames = arguments.frames;
    // A frame that could not be written ends the run: the frames after it
    // would be missing too.
    // A touch script's waits lengthen the run by the frames they held.
    s_Frames = arguments.frames;
    if (s_TouchScript && arguments.frames > 0)
        run.frames = LONG_MAX;
    run.stopAfterFrame = [] {
        return !FailedPresentedFrame().empty() || (s_TouchScript && s_FramesBegun >= s_Frames + s_TouchScript->HeldFrames());
    };
    // The script's steps as the system would deliver them: a frame lasts a
    // sixtieth of a second on the touches' clock.
    s_FrameRate = arguments.frameRate;
    s_CaptureFrameRate = arguments.captureFrameRate;
    if (s_TouchScript || s_SensorScript || s_KeyboardScript || s_FrameRate > 0 || s_CaptureFrameRate > 0)
        run.beforeFrame = BeforeFrame;
    // The Metal layer writes presented frames on its own thread: every one
    // is out (or known lost) before the engine goes and the run is judged.
    // A script's quit ends the process from its frame and is judged the
    // same way (FinishPresentedFrames).
    run.beforeTerminate = StopMetalLayerIfRequested;
    const int status = DeviceApplicationMain(QortaAppController::kClassName, run);
    if (status != 0)
        return status;
    if (FinishPresentedFrames() != 0)
        return 1;
    // A run that a signal ended has said so already.
    if (DeviceTerminationSignals::Requested() == 0)
        printf("Ran %ld frames\n", s_TouchScript ? s_FramesBegun : arguments.frames);
    return 0;
}
