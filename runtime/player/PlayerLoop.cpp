// The frame's steps in their fixed order, the render-and-present half and the
// frame-rate target. Services that have not joined the engine are reached
// through their owners' slots and skipped while empty.
#include "runtime/player/PlayerLoop.h"
#include "runtime/core/utility/Registration.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/scripting/ScriptMessageQueue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/SerializeRegistrations.h"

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

PlayerLoopTimingRecord gTimings{};
PlayerLoopFlags gFlags{};
uint32_t gFrameCount = 0;
int gTargetFrameRate = -1;

// Whether the hook was filled and ran.
inline bool CallHook(PlayerLoopHookSlot slot)
{
    PlayerLoopHook hook = Registered<PlayerLoopHooks>().hooks[slot];
    if (hook == nullptr)
        return false;
    hook();
    return true;
}

// Where a timed section starts: right where the previous one closed (only
// empty slots and hooks between them), or after other work.
enum SectionStart
{
    kAfterOtherWork,
    kRightAfterSection,
};

// The clock reading that closed the last timed section, and whether nothing
// but empty slots ran since.
uint64_t gSectionMark = 0;
bool gSectionMarkFresh = false;

// Adds the ticks of its lifetime to one accumulator of the timing record. A
// clock read costs as much as an empty manager pass on some devices, so a
// section that follows another starts from that one's closing reading, and
// a section with nothing to do reads no clock and adds nothing.
class TimedStep
{
public:
    TimedStep(uint64_t& accumulator, SectionStart start, bool hasWork = true)
        : m_Accumulator(hasWork ? &accumulator : nullptr)
    {
        if (start == kAfterOtherWork)
            gSectionMarkFresh = false;
        if (m_Accumulator != nullptr)
            m_Start = gSectionMarkFresh ? gSectionMark : MonotonicTicks();
    }
    ~TimedStep()
    {
        if (m_Accumulator == nullptr)
            return;
        gSectionMark = MonotonicTicks();
        gSectionMarkFresh = true;
        *m_Accumulator += gSectionMark - m_Start;
    }
    TimedStep(const TimedStep&) = delete;
    TimedStep& operator=(const TimedStep&) = delete;

private:
    uint64_t* m_Accumulator;
    uint64_t m_Start = 0;
};

// The frame's global managers, asked for again at every use: anything the
// frame runs may destroy or replace one. The typed look-up runs only when the
// slot holds another manager than last time.
template<class T, T* (*Lookup)()>
class FrameManager
{
public:
    explicit FrameManager(int slot) : m_Slot(slot) {}
    T* Get()
    {
        GameManager* current = GlobalManagerAt(m_Slot);
        if (current != m_Seen)
        {
            m_Seen = current;
            m_Typed = Lookup();
        }
        return m_Typed;
    }

private:
    int m_Slot;
    GameManager* m_Seen = nullptr;
    T* m_Typed = nullptr;
};

FrameManager<TimeManager, TimeManagerInstance> gTime(kTimeManagerSlot);
FrameManager<DelayedCallManager, DelayedCallManagerInstance> gCalls(kDelayedCallManagerSlot);
FrameManager<InputManager, InputManagerInstance> gInput(kInputManagerSlot);

// The owners' slot tables live as long as the process: the frame looks them
// up once instead of calling for each table every frame. Their entries are
// read at every use, as owners fill and empty them at any time.
struct FrameSlotTables
{
    const SubstanceSystemSlots& substances = Registered<SubstanceSystemSlots>();
    const GUISlots& gui = Registered<GUISlots>();
    const ParticleSlots& particles = Registered<ParticleSlots>();
    const RendererSceneSlots& rendererScene = Registered<RendererSceneSlots>();
    const WebStreamSlots& webStreams = Registered<WebStreamSlots>();
    const TempRenderTexturePoolSlots& tempRenderTextures = Registered<TempRenderTexturePoolSlots>();
    const SkinningSlots& skinning = Registered<SkinningSlots>();
    const CameraRenderDriverSlots& cameras = Registered<CameraRenderDriverSlots>();
    const ShaderSlots& shaders = Registered<ShaderSlots>();
    const GameCenterSlots& gameCenter = Registered<GameCenterSlots>();
};

const FrameSlotTables& FrameSlots()
{
    static const FrameSlotTables tables;
    return tables;
}

// The current device, or null once it is gone: the frame may replace or
// destroy it, so each step asks again.
GfxDevice* CurrentDevice() { return CurrentGfxDeviceOrNull(); }

bool DeviceUsable()
{
    GfxDevice* device = CurrentDevice();
    return device != nullptr && device->IsDeviceUsable();
}

bool HooksEmpty(PlayerLoopHookSlot first, PlayerLoopHookSlot second)
{
    return Registered<PlayerLoopHooks>().hooks[first] == nullptr && Registered<PlayerLoopHooks>().hooks[second] == nullptr;
}

void UpdateDelayedCalls(int mode, SectionStart start)
{
    DelayedCallManager* calls = gCalls.Get();
    if (calls == nullptr)
        return;
    TimedStep timed(gTimings.delayedCalls, start, calls->CallCount() != 0);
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

void RunFixedSteps()
{
    uint32_t steps = 0;
    for (;;)
    {
        TimeManager* time = gTime.Get();
        if (time == nullptr || !time->StepFixedTime())
            break;
        if (steps == 0)
            CallHook(kHookPhysicsBeforeSteps);
        ++steps;
        if (IAudio* audio = IAudioInstance())
            audio->FixedUpdate();
        {
            FixedBehaviourManager& scripts = FixedBehaviourManagerInstance();
            TimedStep timed(gTimings.fixedUpdateScripts, kAfterOtherWork, scripts.HasMembers());
            scripts.RunFixedUpdates();
        }
        {
            TimedStep timed(gTimings.animation, kRightAfterSection,
                            !HooksEmpty(kHookAnimatorFixedStepFirstHalf, kHookLegacyAnimationUpdate));
            CallHook(kHookAnimatorFixedStepFirstHalf);
            CallHook(kHookLegacyAnimationUpdate);
        }
        {
            TimedStep timed(gTimings.physics, kRightAfterSection,
                            !HooksEmpty(kHookPhysicsSimulate, kHookPhysics2DSimulate));
            CallHook(kHookPhysicsSimulate);
            CallHook(kHookPhysics2DSimulate);
        }
        bool hookRan = CallHook(kHookAnimatorFixedStepSecondHalf);
        UpdateDelayedCalls(kRunFixedFrameRate, hookRan ? kAfterOtherWork : kRightAfterSection);
    }
    gTimings.fixedStepCount = steps;
}
} // namespace

const PlayerLoopTimingRecord& PlayerLoopTimings() { return gTimings; }
PlayerLoopFlags& GetPlayerLoopFlags() { return gFlags; }
int GetPlayerFrameCount() { return (int)gFrameCount; }

void UpdateCursorInsideWindow()
{
    ScreenManager* screen = ScreenManagerPointer();
    InputManager* input = gInput.Get();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    bool inside = mouse.x >= 0.0f && mouse.x <= (float)screen->GetWidth() && mouse.y >= 0.0f &&
                  mouse.y <= (float)screen->GetHeight();
    screen->SetCursorStateFlag(inside);
}

void FinishFrame()
{
    if (GfxDevice* device = CurrentDevice())
        device->PresentFrameFromLoop(0);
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

// Whether the rendering step can do anything at all: a device that draws or
// presents, a camera pass, hook or GUI repaint to run, or end-of-frame calls.
// The device that draws nothing with nothing else to do makes an empty step,
// which reads no clock.
bool RenderingHasWork()
{
    GfxDevice* device = CurrentDevice();
    if (device != nullptr && device->GetRenderer() != kGfxRendererNull)
        return true;
    const FrameSlotTables& slots = FrameSlots();
    if (slots.cameras.RenderTextureTargetCameras != nullptr || slots.cameras.RenderScreenCameras != nullptr ||
        slots.gui.SendRepaint != nullptr || Registered<PlayerLoopHooks>().hooks[kHookAfterCameras] != nullptr)
        return true;
    DelayedCallManager* calls = gCalls.Get();
    return calls != nullptr && calls->CallCount() != 0;
}

void RenderFrame()
{
    for (;;)
    {
        // No device at all counts as a lost one that does not come back.
        GfxDevice* device = CurrentDevice();
        if (device != nullptr && !device->HasOpenFrame())
            device->OpenFrame();
        if (device != nullptr && device->IsDeviceUsable())
            break;
        if (device == nullptr || !device->RecoverInvalidState())
        {
            LogString(kLogModeMessage, kSkippedRenderMessage);
            return;
        }
    }
    const FrameSlotTables& slots = FrameSlots();
    const CameraRenderDriverSlots& cameras = slots.cameras;
    CallSlot(cameras.RenderTextureTargetCameras);
    CallSlot(cameras.RenderScreenCameras);
    CallHook(kHookAfterCameras);
    CallSlot(slots.gui.SendRepaint);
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

    GfxDevice* device = CurrentDevice();
    if (device == nullptr || !device->IsDeviceUsable())
    {
        gFlags.frameOpen = 0;
        // No device at all counts as a lost one that does not come back.
        if (device == nullptr || !device->RecoverInvalidState())
        {
            LogString(kLogModeMessage, kSkippedFrameMessage);
            gFlags.inPlayerLoop = 0;
            return false;
        }
    }

    const FrameSlotTables& slots = FrameSlots();
    CallSlot(slots.substances.Update, false);
    UpdateCursorInsideWindow();

    // Kept for the present and the statistics at the end of the frame, even
    // when the device changes on the way.
    device = CurrentDevice();
    bool deviceCouldRender = device != nullptr && device->CanRenderFrame();
    if (!deviceCouldRender)
    {
        // A frame left open by an earlier frame is shown now, before this one
        // starts without rendering.
        if (gFlags.frameOpen)
            FinishFrame();
        if (GfxDevice* current = CurrentDevice())
            current->ClearFrameStats();
    }

    const GUISlots& gui = slots.gui;
    const ParticleSlots& particles = slots.particles;
    const RendererSceneSlots& rendererScene = slots.rendererScene;

    if (TimeManager* time = gTime.Get())
        time->Update();
    CallHook(kHookAfterTimeUpdate);
    CallSlot(slots.webStreams.UpdateAllWebStreams);
    PreloadManagerInstance().PlayerLoopStep();
    CallSlot(rendererScene.BeginFrameUpdate);
    CallSlot(slots.tempRenderTextures.ReleaseOld, kTempRenderTextureMaxIdleFrames);
    CallSlot(gui.PruneCachedTextMeshes);
    CallHook(kHookAfterTextMeshPrune);
    if (InputManager* input = gInput.Get())
        input->ProcessInput();
    UpdateDelayedCalls(kRunStartupFrame, kAfterOtherWork);
    if (TimeManager* time = gTime.Get(); time != nullptr && std::fabs(time->GetTimeScale()) < kStoppedTimeScale)
        CallHook(kHookPhysicsStepWithoutTime);
    DeliverPendingScriptEvents();

    RunFixedSteps();
    CallHook(kHookPhysicsAfterSteps);
    CallHook(kHookPhysics2DAfterSteps);

    InputManager* input = gInput.Get();
    bool textFieldInputBefore = input != nullptr && input->TextFieldInput();
    CallSlot(gui.ProcessInputEvents);
    SendMouseEventsToScripts(gui.EventWasUsed != nullptr && gui.EventWasUsed());
    CallHook(kHookNavigationUpdate);
    {
        BehaviourManager& scripts = BehaviourManagerInstance();
        TimedStep timed(gTimings.updateScripts, kAfterOtherWork, scripts.HasMembers());
        scripts.RunFrameUpdates();
    }
    UpdateDelayedCalls(kRunDynamicFrameRate, kRightAfterSection);
    {
        TimedStep timed(gTimings.animation, kRightAfterSection,
                        !HooksEmpty(kHookAnimatorFrameFirstHalf, kHookLegacyAnimationUpdate) ||
                            Registered<PlayerLoopHooks>().hooks[kHookAnimatorFrameSecondHalf] != nullptr);
        CallHook(kHookAnimatorFrameFirstHalf);
        CallHook(kHookLegacyAnimationUpdate);
        CallHook(kHookAnimatorFrameSecondHalf);
    }
    CallNetworkFrameHook(kNetworkManagerSlot);
    CallNetworkFrameHook(kMasterServerInterfaceSlot);
    CallSlot(particles.ParticleSystemUpdateAll);
    {
        LateBehaviourManager& scripts = LateBehaviourManagerInstance();
        TimedStep timed(gTimings.updateScripts, kAfterOtherWork, scripts.HasMembers());
        scripts.RunLateUpdates();
    }
    UpdateDelayedCalls(kRunDynamicFrameRate, kRightAfterSection);
    if (IAudio* audio = IAudioInstance())
        audio->Update();
    CallSlot(particles.ParticleEmitterUpdateAll);
    // The device is asked only for a filled hook or slot: an empty one does
    // nothing either way.
    if (Registered<PlayerLoopHooks>().hooks[kHookClothUpdate] != nullptr && DeviceUsable())
        CallHook(kHookClothUpdate);
    CallSlot(particles.ParticleSystemFinishUpdateAll);
    CallSlot(particles.ParticleSystemWaitForUpdateJobs);
    CallSlot(rendererScene.ProcessUpdateList);
    if (void (*skinning)(bool, void*) = slots.skinning.UpdateAllSkinning; skinning != nullptr && DeviceUsable())
    {
        TimedStep timed(gTimings.skinning, kAfterOtherWork);
        skinning(true, nullptr);
    }
    ScriptMessageQueueInstance().DeliverAll();
    UpdateManagerInstance().RunFrameUpdates();
    CallHook(kHookAfterUpdateManager1);
    CallHook(kHookAfterUpdateManager2);
    CallHook(kHookAfterUpdateManager3);
    CallHook(kHookAfterUpdateManager4);
    // Camera and video frames reach their textures before the frame is drawn.
    if (IAudio* audio = IAudioInstance(); audio != nullptr && deviceCouldRender && DeviceUsable())
        audio->UpdateVideoTextures();

    {
        // A present clears the record inside this timed step (the shell took
        // its copy just before): the rest of the step starts the next record.
        // The end-of-frame coroutines count as rendering only.
        TimedStep timed(gTimings.rendering, kAfterOtherWork, RenderingHasWork());
        RenderFrame();
        if (DelayedCallManager* calls = gCalls.Get())
            calls->Update(kEndOfFrame);
        if (GfxDevice* current = CurrentDevice())
            current->CloseFrame();
        PresentFrame(deviceCouldRender);
    }
    CallSlot(rendererScene.EndFrameUpdate);

    ScreenManager* screen = ScreenManagerPointer();
    if (screen != nullptr && screen->ApplyPendingRequests())
    {
        gFlags.frameOpen = 0;
        gFlags.firstPresentDone = 0;
    }
    if (InputManager* current = gInput.Get())
        current->NewInputFrame();
    CallSlot(gui.ClearEventQueue);
    ++gFrameCount;
    CallSlot(slots.shaders.FallbackShadersWithMissingPrograms);
    // A text field that took the focus this frame must not see the keys that
    // were down before it did.
    if (InputManager* current = gInput.Get(); current != nullptr && !textFieldInputBefore && current->TextFieldInput())
        current->ResetInputAxes();
    AllocatorRouterInstance()->FrameMaintenance(0);
    CallSlot(slots.gameCenter.DrainGameCenterCallbackQueue);
    if (deviceCouldRender)
        if (GfxDevice* current = CurrentDevice())
            current->ClearFrameStats();

    gFlags.inPlayerLoop = 0;
    return true;
}

int GetTargetFrameRate() { return gTargetFrameRate; }

void SetTargetFrameRate(int frameRate)
{
    gTargetFrameRate = frameRate;
    CallSlot(Registered<DisplayLinkSlots>().FramerateChange, frameRate);
}
