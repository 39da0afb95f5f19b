// The frame's steps in their fixed order, the render-and-present half and the
// frame-rate target. Services that have not joined the engine are reached
// through their owners' slots and skipped while empty.
#include "runtime/player/PlayerLoop.h"

#include "runtime/core/delayedcall/DelayedCallManager.h"
#include "runtime/core/gameobject/BaseBehaviourManager.h"
#include "runtime/core/input/InputManager.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/managers/GameManager.h"
#include "runtime/core/managers/GlobalManagerTable.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/time/TimeManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/TempRenderTexturePoolSlots.h"
#include "runtime/ios/DeviceInfo.h"
#include "runtime/ios/PendingScriptEvents.h"
#include "runtime/ios/ScriptMessageQueue.h"
#include "runtime/player/AudioSlots.h"
#include "runtime/player/DisplayLinkSlots.h"
#include "runtime/player/GUISlots.h"
#include "runtime/player/GameCenterSlots.h"
#include "runtime/player/ParticleSlots.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/ShaderSlots.h"
#include "runtime/player/SkinningSlots.h"
#include "runtime/player/SubstanceSystemSlots.h"
#include "runtime/player/WebStreamSlots.h"
#include "runtime/render/CameraRenderDriverSlots.h"
#include "runtime/render/RendererSceneSlots.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/serialize/BuildSettings.h"

#include <cmath>

namespace
{
const char* const kRecursiveLoopMessage = "PlayerLoop called recursively!";
const char* const kSkippedFrameMessage = "Skipped frame because GfxDevice is in invalid state (device lost)";
const char* const kSkippedRenderMessage = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";

// Pooled temporary render textures live this many idle frames.
const int kTempRenderTextureMaxIdleFrames = 15;
// Below this magnitude the time scale counts as stopped.
const float kStoppedTimeScale = 1e-6f;

PlayerLoopHooks gHooks{};
PlayerLoopTimingRecord gTimings{};
PlayerLoopFlags gFlags{};
uint32_t gFrameCount = 0;
int gTargetFrameRate = -1;

inline void CallHook(PlayerLoopHookSlot slot)
{
    if (PlayerLoopHook hook = gHooks.hooks[slot])
        hook();
}

template<class... Slot>
inline void CallSlot(void (*slot)(Slot...), Slot... arguments)
{
    if (slot != nullptr)
        slot(arguments...);
}

// Adds the ticks of its lifetime to one accumulator of the timing record.
class TimedStep
{
public:
    explicit TimedStep(uint64_t& accumulator) : m_Accumulator(accumulator), m_Start(MonotonicTicks()) {}
    ~TimedStep() { m_Accumulator += MonotonicTicks() - m_Start; }
    TimedStep(const TimedStep&) = delete;
    TimedStep& operator=(const TimedStep&) = delete;

private:
    uint64_t& m_Accumulator;
    uint64_t m_Start;
};

void UpdateDelayedCalls(DelayedCallManager* calls, int mode)
{
    if (calls == nullptr)
        return;
    TimedStep timed(gTimings.delayedCalls);
    calls->Update(mode);
}

void CallNetworkFrameHook(int slot)
{
    if (GameManager* manager = GlobalManagerAt(slot))
        manager->FrameHook(0);
}

// The scripts' OnMouse* messages, sent by the engine assembly's dispatcher
// with whether the GUI used this frame's event; its exceptions are dropped.
void SendMouseEventsToScripts(bool guiUsedEvent)
{
    BuildSettings* settings = BuildSettingsInstance();
    if (settings == nullptr || !settings->m_UsesOnMouseEvents)
        return;
    MonoManager* scripting = MonoManagerPointer();
    if (scripting == nullptr)
        return;
    const ScriptingMethod& dispatcher = scripting->GetBuiltins().Method(kBuiltinDoSendMouseEvents);
    if (dispatcher.IsNull())
        return;
    ScriptingInvocation invocation(dispatcher);
    invocation.logExceptions = 0;
    invocation.arguments.PushInt(guiUsedEvent ? 1 : 0);
    invocation.arguments.PushInt(1);
    invocation.CallIgnoringException();
}

void RunFixedSteps(TimeManager& time, DelayedCallManager* calls)
{
    const AudioSlots& audio = GetAudioSlots();
    uint32_t steps = 0;
    while (time.StepFixedTime())
    {
        if (steps == 0)
            CallHook(kHookPhysicsBeforeSteps);
        ++steps;
        CallSlot(audio.FixedUpdate);
        {
            TimedStep timed(gTimings.fixedUpdateScripts);
            FixedBehaviourManagerInstance().RunFixedUpdates();
        }
        {
            TimedStep timed(gTimings.animation);
            CallHook(kHookAnimatorFixedStepFirstHalf);
            CallHook(kHookLegacyAnimationUpdate);
        }
        {
            TimedStep timed(gTimings.physics);
            CallHook(kHookPhysicsSimulate);
            CallHook(kHookPhysics2DSimulate);
        }
        CallHook(kHookAnimatorFixedStepSecondHalf);
        UpdateDelayedCalls(calls, kRunFixedFrameRate);
    }
    gTimings.fixedStepCount = steps;
}
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks() { return gHooks; }
const PlayerLoopTimingRecord& PlayerLoopTimings() { return gTimings; }
PlayerLoopFlags& GetPlayerLoopFlags() { return gFlags; }
int GetPlayerFrameCount() { return (int)gFrameCount; }

void UpdateCursorInsideWindow()
{
    ScreenManager* screen = ScreenManagerPointer();
    InputManager* input = InputManagerInstance();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    bool inside = mouse.x >= 0.0f && mouse.x <= (float)screen->GetWidth() && mouse.y >= 0.0f &&
                  mouse.y <= (float)screen->GetHeight();
    screen->SetCursorStateFlag(inside);
}

void FinishFrame()
{
    CurrentGfxDevice().PresentFrameFromLoop(0);
    gFlags.frameOpen = 0;
    gTimings = PlayerLoopTimingRecord{};
}

void PresentFrame(bool deviceCouldRender)
{
    // The first frame of the run is shown even when the device asked to skip it.
    if (deviceCouldRender || !gFlags.firstPresentDone)
        FinishFrame();
    gFlags.firstPresentDone = 1;
}

void RenderFrame()
{
    GfxDevice& device = CurrentGfxDevice();
    for (;;)
    {
        if (!device.HasOpenFrame())
            device.OpenFrame();
        if (device.IsDeviceUsable())
            break;
        if (!device.RecoverInvalidState())
        {
            LogString(kLogModeMessage, kSkippedRenderMessage);
            return;
        }
    }
    const CameraRenderDriverSlots& cameras = GetCameraRenderDriverSlots();
    CallSlot(cameras.RenderTextureTargetCameras);
    CallSlot(cameras.RenderScreenCameras);
    CallHook(kHookAfterCameras);
    CallSlot(GetGUISlots().SendRepaint);
    gFlags.frameOpen = 1;
}

bool PlayerLoop()
{
    if (gFlags.inPlayerLoop)
    {
        LogString(kLogModeError, kRecursiveLoopMessage);
        return true;
    }
    gFlags.inPlayerLoop = 1;

    GfxDevice& device = CurrentGfxDevice();
    if (!device.IsDeviceUsable())
    {
        gFlags.frameOpen = 0;
        if (!device.RecoverInvalidState())
        {
            LogString(kLogModeMessage, kSkippedFrameMessage);
            gFlags.inPlayerLoop = 0;
            return false;
        }
    }

    const SubstanceSystemSlots& substances = GetSubstanceSystemSlots();
    CallSlot(substances.Update, false);
    UpdateCursorInsideWindow();

    bool deviceCouldRender = device.CanRenderFrame();
    if (!deviceCouldRender)
    {
        // A frame left open by an earlier frame is shown now, before this one
        // starts without rendering.
        if (gFlags.frameOpen)
            FinishFrame();
        device.ClearFrameStats();
    }

    TimeManager* time = TimeManagerInstance();
    DelayedCallManager* calls = DelayedCallManagerInstance();
    InputManager* input = InputManagerInstance();
    const GUISlots& gui = GetGUISlots();
    const ParticleSlots& particles = GetParticleSlots();
    const RendererSceneSlots& rendererScene = GetRendererSceneSlots();

    if (time != nullptr)
        time->Update();
    CallHook(kHookAfterTimeUpdate);
    CallSlot(GetWebStreamSlots().UpdateAllWebStreams);
    PreloadManagerInstance().PlayerLoopStep();
    CallSlot(rendererScene.BeginFrameUpdate);
    CallSlot(GetTempRenderTexturePoolSlots().ReleaseOld, kTempRenderTextureMaxIdleFrames);
    CallSlot(gui.PruneCachedTextMeshes);
    CallHook(kHookAfterTextMeshPrune);
    if (input != nullptr)
        input->ProcessInput();
    UpdateDelayedCalls(calls, kRunStartupFrame);
    if (time != nullptr && std::fabs(time->GetTimeScale()) < kStoppedTimeScale)
        CallHook(kHookPhysicsStepWithoutTime);
    DeliverPendingScriptEvents();

    if (time != nullptr)
        RunFixedSteps(*time, calls);
    CallHook(kHookPhysicsAfterSteps);
    CallHook(kHookPhysics2DAfterSteps);

    bool textFieldInputBefore = input != nullptr && input->TextFieldInput();
    CallSlot(gui.ProcessInputEvents);
    SendMouseEventsToScripts(gui.EventWasUsed != nullptr && gui.EventWasUsed());
    CallHook(kHookNavigationUpdate);
    {
        TimedStep timed(gTimings.updateScripts);
        BehaviourManagerInstance().RunFrameUpdates();
    }
    UpdateDelayedCalls(calls, kRunDynamicFrameRate);
    {
        TimedStep timed(gTimings.animation);
        CallHook(kHookAnimatorFrameFirstHalf);
        CallHook(kHookLegacyAnimationUpdate);
        CallHook(kHookAnimatorFrameSecondHalf);
    }
    CallNetworkFrameHook(kNetworkManagerSlot);
    CallNetworkFrameHook(kMasterServerInterfaceSlot);
    CallSlot(particles.ParticleSystemUpdateAll);
    {
        TimedStep timed(gTimings.updateScripts);
        LateBehaviourManagerInstance().RunLateUpdates();
    }
    UpdateDelayedCalls(calls, kRunDynamicFrameRate);
    CallSlot(GetAudioSlots().Update);
    CallSlot(particles.ParticleEmitterUpdateAll);
    if (device.IsDeviceUsable())
        CallHook(kHookClothUpdate);
    CallSlot(particles.ParticleSystemFinishUpdateAll);
    CallSlot(particles.ParticleSystemWaitForUpdateJobs);
    CallSlot(rendererScene.ProcessUpdateList);
    if (device.IsDeviceUsable())
    {
        TimedStep timed(gTimings.skinning);
        CallSlot(GetSkinningSlots().UpdateAllSkinning, true, (void*)nullptr);
    }
    ScriptMessageQueueInstance().DeliverAll();
    UpdateManagerInstance().RunFrameUpdates();
    CallHook(kHookAfterUpdateManager1);
    CallHook(kHookAfterUpdateManager2);
    CallHook(kHookAfterUpdateManager3);
    CallHook(kHookAfterUpdateManager4);

    {
        // A present clears the record inside this timed step (the shell took
        // its copy just before): the rest of the step starts the next record.
        TimedStep timed(gTimings.rendering);
        RenderFrame();
        UpdateDelayedCalls(calls, kEndOfFrame);
        device.CloseFrame();
        PresentFrame(deviceCouldRender);
    }
    CallSlot(rendererScene.EndFrameUpdate);

    ScreenManager* screen = ScreenManagerPointer();
    if (screen != nullptr && screen->ApplyPendingRequests())
    {
        gFlags.frameOpen = 0;
        gFlags.firstPresentDone = 0;
    }
    if (input != nullptr)
        input->NewInputFrame();
    CallSlot(gui.ClearEventQueue);
    ++gFrameCount;
    CallSlot(GetShaderSlots().FallbackShadersWithMissingPrograms);
    // A text field that took the focus this frame must not see the keys that
    // were down before it did.
    if (input != nullptr && !textFieldInputBefore && input->TextFieldInput())
        input->ResetInputAxes();
    AllocatorRouterInstance()->FrameMaintenance(0);
    CallSlot(GetGameCenterSlots().DrainGameCenterCallbackQueue);
    if (deviceCouldRender)
        device.ClearFrameStats();

    gFlags.inPlayerLoop = 0;
    return true;
}

int GetTargetFrameRate() { return gTargetFrameRate; }

void SetTargetFrameRate(int frameRate)
{
    gTargetFrameRate = frameRate;
    CallSlot(GetDisplayLinkSlots().FramerateChange, frameRate);
}
