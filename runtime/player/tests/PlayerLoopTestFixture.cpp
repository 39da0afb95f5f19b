/*
 * Runs the player loop against recorders, so that a frame comes out as an ordered list of text
 * lines. SetUp puts managers, behaviours, a screen manager, a device and slot functions in place,
 * and most of them write to the one shared log. RunFrame clears that log, runs the loop once and
 * returns the lines, which a test can compare with ExpectedFrame. The log, the clock, the hook
 * actions and the request result are static and outlive a test, so SetUp resets them. Time moves
 * only when a test changes the clock.
 */
#include "runtime/player/tests/PlayerLoopTestFixture.h"

#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/SerializeRegistrations.h"

#include <utility>

namespace
{
enum : ClassID
{
    kClassRecordingBehaviour = 229,
    kClassStandInNetworkManager = 149,
};

void Log(const std::string& line) { FrameLog().push_back(line); }

// "script" joins the fixed, frame and late lists; "system" joins the UpdateManager.
class RecordingBehaviour : public Behaviour
{
public:
    RecordingBehaviour(MemoryLabel label, int mode) : Behaviour(label, mode)
    {
        // A list reaches its behaviour through the node, so the back pointers are set before any
        // node can join.
        for (BehaviourListNode& node : m_Nodes)
            node.behaviour = this;
    }
    // The nodes are members of this object, so they have to leave the lists before its memory goes
    // away.
    ~RecordingBehaviour() override { LeaveUpdateLists(); }
    int DynamicClassID() const override { return kClassRecordingBehaviour; }
    void FrameUpdate() override { Log(name + " update"); }
    void FixedStepUpdate() override { Log(name + " fixed update"); }
    void LateFrameUpdate() override { Log(name + " late update"); }
    // The name picks the lists, so it must be set before this call. Any name other than "system"
    // joins the three script lists.
    void JoinUpdateLists() override
    {
        if (name == "system")
        {
            UpdateManagerInstance().AddBehaviour(m_Nodes[0], 0);
            return;
        }
        FixedBehaviourManagerInstance().AddBehaviour(m_Nodes[0], 0);
        BehaviourManagerInstance().AddBehaviour(m_Nodes[1], 0);
        LateBehaviourManagerInstance().AddBehaviour(m_Nodes[2], 0);
    }
    void LeaveUpdateLists() override
    {
        // Covers all three nodes whatever was joined: for "system" the last two were never added
        // to a list.
        for (BehaviourListNode& node : m_Nodes)
            BaseBehaviourManager::RemoveBehaviour(node);
    }

    std::string name;

private:
    // One node for each list a script joins; "system" uses only the first.
    BehaviourListNode m_Nodes[3];
};

// One class serves both network slots; the name tells their lines apart, as in "network frame hook
// 0" and "master server frame hook 0".
class RecordingNetworkManager : public GlobalGameManager
{
public:
    RecordingNetworkManager(MemoryLabel label, int mode) : GlobalGameManager(label, mode) {}
    int DynamicClassID() const override { return kClassStandInNetworkManager; }
    void FrameHook(int argument) override { Log(name + " frame hook " + std::to_string(argument)); }
    std::string name;
};

class RecordingScreenManager : public ScreenManager
{
public:
    void SetCursorStateFlag(bool inside) override
    {
        Log("cursor inside " + std::to_string(inside));
        // The base still gets the flag, so the real cursor state follows the loop.
        ScreenManager::SetCursorStateFlag(inside);
    }
    bool ApplyPendingRequests() override
    {
        Log("apply requests");
        // The base is not called, so the test alone decides the answer and no request is carried
        // out.
        return PlayerLoopTest::ApplyRequestsResultFor();
    }
};

// The slot number is a template argument, which gives every hook its own plain function that knows
// its number. The hook's line is logged before its action runs, so lines that the action adds come
// after it. A slot without an action is skipped, because calling an empty std::function throws.
template<int Slot>
void RecordHook()
{
    Log("hook " + std::to_string(Slot));
    if (PlayerLoopTest::HookActionFor(Slot))
        PlayerLoopTest::HookActionFor(Slot)();
}

// Expands to one assignment for each index, from 0 to kPlayerLoopHookCount - 1, so no hook is left
// without a recorder.
template<size_t... Slots>
void FillHooks(std::index_sequence<Slots...>)
{
    ((Registered<PlayerLoopHooks>().hooks[Slots] = RecordHook<(int)Slots>), ...);
}

// Four of these modes show up in ExpectedFrame, as delayed 1, 2, 4 and 32.
const int kDelayedCallModes[] = {kRunFixedFrameRate, kRunDynamicFrameRate, kRunStartupFrame, kAfterLoadingCompleted,
                                 kEndOfFrame};
// Small enough that the due time never moves: a repeating call runs once in
// every pass of its mode.
const float kEveryPass = 1e-30f;

// The mode travels as an integer inside the user data pointer and is cast back here; it points to
// nothing.
void RecordDelayedCall(Object*, void* mode) { Log("delayed " + std::to_string((int)(intptr_t)mode)); }

// The audio module as the loop sees it: its two per-frame steps recorded.
class RecordingAudio : public IAudio
{
public:
    // Apart from the two recorded steps, the methods do nothing or return null or false, and they
    // leave no line in the log.
    void SetPause(bool) override {}
    void FixedUpdate() override { Log("audio fixed"); }
    void Update() override { Log("audio update"); }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    AudioClip* CreateAudioClipFromWWW(WWW*, bool, bool, bool, int) override { return nullptr; }
    AudioClip* CreateOggVorbisClipFromWWW(WWW*) override { return nullptr; }
    bool IsKnownNonOggAudioExtension(const char*) override { return false; }
    qaudio::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    qaudio::DSP* GetCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    void SetDSPBypass(qaudio::DSP*, bool) override {}
    void AwakeAudioManager(int) override {}
};

RecordingAudio gRecordingAudio;
// Holds the audio module that was installed before the test, which ClearSlots puts back. FillSlots
// must therefore run once for each ClearSlots: a second run would save the recorder itself.
IAudio* gAudioBefore = nullptr;

void FillSlots()
{
    Registered<SubstanceSystemSlots>().Update = [](bool force) { Log("substance update " + std::to_string(force)); };
    Registered<WebStreamSlots>().UpdateAllWebStreams = [] { Log("web streams"); };
    // The functions are assigned by position, so their order must follow the members of the slot
    // struct; the particle slots below work the same way.
    Registered<RendererSceneSlots>() = {[] { Log("scene begin"); }, [] { Log("scene end"); },
                               [] { Log("renderer update list"); }};
    Registered<TempRenderTexturePoolSlots>().ReleaseOld = [](int frames) { Log("release old " + std::to_string(frames)); };
    GUISlots& gui = Registered<GUISlots>();
    gui.ProcessInputEvents = [] { Log("gui input events"); };
    // Answers without logging, so this query doesn't appear in a frame's lines.
    gui.EventWasUsed = [] { return true; };
    gui.SendRepaint = [] { Log("gui repaint"); };
    gui.ClearEventQueue = [] { Log("gui clear events"); };
    gui.PruneCachedTextMeshes = [] { Log("prune text meshes"); };
    gui.ClearCachedTextMeshes = [] { Log("clear text meshes"); };
    gAudioBefore = IAudioInstance();
    SetIAudioInstance(&gRecordingAudio);
    Registered<ParticleSlots>() = {[] { Log("particle systems update"); }, [] { Log("particle systems finish"); },
                          [] { Log("particle jobs wait"); }, [] { Log("emitters update"); }};
    // Writes the wait flag and whether a fence came along: "skinning 1 none" is a waiting call
    // with a null fence.
    Registered<SkinningSlots>().UpdateAllSkinning = [](bool wait, void* fence) {
        Log("skinning " + std::to_string(wait) + " " + (fence == nullptr ? "none" : "fence"));
    };
    CameraRenderDriverSlots& cameras = Registered<CameraRenderDriverSlots>();
    cameras.RenderTextureTargetCameras = [] { Log("cameras to textures"); };
    cameras.RenderScreenCameras = [] { Log("cameras to screen"); };
    Registered<ShaderSlots>().FallbackShadersWithMissingPrograms = [] { Log("fallback shaders"); };
    Registered<GameCenterSlots>().DrainGameCenterCallbackQueue = [] { Log("game center"); };
}

// Undoes both FillHooks and FillSlots; the slots are global and would otherwise keep calling the
// recorders after the test.
void ClearSlots()
{
    Registered<PlayerLoopHooks>() = {};
    Registered<SubstanceSystemSlots>() = {};
    Registered<WebStreamSlots>() = {};
    Registered<RendererSceneSlots>() = {};
    Registered<TempRenderTexturePoolSlots>() = {};
    Registered<GUISlots>() = {};
    SetIAudioInstance(gAudioBefore);
    Registered<ParticleSlots>() = {};
    Registered<SkinningSlots>() = {};
    Registered<CameraRenderDriverSlots>() = {};
    Registered<ShaderSlots>() = {};
    Registered<GameCenterSlots>() = {};
}

template<class T>
T* CreateObject(ClassID classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

std::vector<std::string>& FrameLog()
{
    // Built on first use and shared by every recorder. Callers get a reference, so the contents
    // change with the next frame.
    static std::vector<std::string> log;
    return log;
}

bool LoopRecordingGfxDevice::RecoverInvalidState()
{
    Log("recover");
    // A successful recovery makes the device usable again, and a failed one leaves it unusable,
    // which PresentFrameFromLoop then respects.
    usable = recovers;
    return recovers;
}

bool LoopRecordingGfxDevice::CanRenderFrame()
{
    Log("can render");
    return canRender;
}

void LoopRecordingGfxDevice::OpenFrame()
{
    Log("open frame");
    GfxDeviceNull::OpenFrame();
}

void LoopRecordingGfxDevice::CloseFrame()
{
    Log("close frame");
    GfxDeviceNull::CloseFrame();
}

void LoopRecordingGfxDevice::PresentFrameFromLoop(int fromRenderThread)
{
    Log("present " + std::to_string(fromRenderThread));
    // An unusable device still logs the call but doesn't count it, so the log shows what the loop
    // asked for and presented shows what went through.
    if (!usable)
        return;
    ++presented;
    timingsAtPresent.push_back(PlayerLoopTimings());
}

void LoopRecordingGfxDevice::ClearFrameStats()
{
    Log("clear stats");
    GfxDeviceNull::ClearFrameStats();
}

// Static, so that the captureless lambda which SetUp installs as the time source can read it.
double& PlayerLoopTest::Clock()
{
    static double now = 0.0;
    return now;
}

// The slot is not checked against a range: it must lie between 0 and kPlayerLoopHookCount - 1.
std::function<void()>& PlayerLoopTest::HookActionFor(int slot)
{
    static std::function<void()> actions[kPlayerLoopHookCount];
    return actions[slot];
}

// Static because RecordingScreenManager reads it without having a fixture object at hand.
bool& PlayerLoopTest::ApplyRequestsResultFor()
{
    static bool result = false;
    return result;
}

void PlayerLoopTest::SetUp()
{
    SceneTest::SetUp();
    // The clock is reset and installed before the time manager is created, so a manager that reads
    // it while being made gets 0.
    Clock() = 0.0;
    SetTimeManagerClock([] { return Clock(); });
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    RegisterClass_InputManager();
    RegisterClassWithBase(kClassRecordingBehaviour, kClassBehaviour, Behaviour::RegisterClass, "RecordingBehaviour",
                          sizeof(RecordingBehaviour), ProduceObject<RecordingBehaviour>, false);
    RegisterClassWithBase(kClassStandInNetworkManager, kClassGlobalGameManager, nullptr, "NetworkManager",
                          sizeof(RecordingNetworkManager), ProduceObject<RecordingNetworkManager>, false);
    RegisterAllClasses();
    InputManager::InitializeClass();

    m_Time = CreateObject<TimeManager>(kClassTimeManager);
    m_Calls = CreateObject<DelayedCallManager>(kClassDelayedCallManager);
    m_Input = CreateObject<InputManager>(kClassInputManager);
    SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
    SetGlobalManagerSlot(kDelayedCallManagerSlot, m_Calls);
    SetGlobalManagerSlot(kInputManagerSlot, m_Input);
    const char* networkNames[] = {"network", "master server"};
    const int networkSlots[] = {kNetworkManagerSlot, kMasterServerInterfaceSlot};
    for (int i = 0; i < 2; ++i)
    {
        RecordingNetworkManager* network = CreateObject<RecordingNetworkManager>(kClassStandInNetworkManager);
        network->name = networkNames[i];
        SetGlobalManagerSlot(networkSlots[i], network);
    }

    for (const char* name : {"script", "system"})
    {
        RecordingBehaviour* behaviour = CreateObject<RecordingBehaviour>(kClassRecordingBehaviour);
        // Named before joining, since JoinUpdateLists chooses by name.
        behaviour->name = name;
        behaviour->JoinUpdateLists();
        // Only "script" schedules calls, one for each mode. The mode is passed twice: as the user
        // data that gets logged and as the mode in which the call runs.
        for (int mode : kDelayedCallModes)
            if (behaviour->name == "script")
                m_Calls->ScheduleCall(RecordDelayedCall, behaviour, 0.0f, (void*)(intptr_t)mode, kEveryPass, nullptr,
                                      mode);
    }

    CreateScreenManager<RecordingScreenManager>().SetScreenSize(100.0f, 100.0f);
    m_Device = QORTA_NEW(LoopRecordingGfxDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(m_Device);
    FillHooks(std::make_index_sequence<kPlayerLoopHookCount>());
    FillSlots();
    // Actions left by an earlier test would capture variables that no longer exist, so every slot
    // starts empty.
    for (int slot = 0; slot < kPlayerLoopHookCount; ++slot)
        HookActionFor(slot) = nullptr;
    ApplyRequestsResultFor() = false;
    GetPlayerLoopFlags() = {};
    // Cleared last, so that nothing logged during the set-up remains.
    FrameLog().clear();
}

void PlayerLoopTest::TearDown()
{
    ClearSlots();
    for (int slot = 0; slot < kPlayerLoopHookCount; ++slot)
        HookActionFor(slot) = nullptr;
    SetCurrentGfxDevice(nullptr);
    DestroyScreenManager();
    PreloadManager::DestroyInstance();
    // The repeating calls refer to the "script" behaviour, so they are dropped before the base
    // fixture tears the scene down.
    if (DelayedCallManager* calls = DelayedCallManagerInstance()) // a test may have destroyed it
        calls->ClearAll();
    GetPlayerLoopFlags() = {};
    SceneTest::TearDown();
    // Keeps the next test from finding this test's managers in the global slots.
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    SetTimeManagerClock(nullptr);
}

// Lines logged between two frames are lost, because the log is cleared first. The returned list is
// a copy and survives the next frame; result may be null when the loop's return value doesn't
// matter.
std::vector<std::string> PlayerLoopTest::RunFrame(bool* result)
{
    FrameLog().clear();
    bool ran = PlayerLoop();
    if (result != nullptr)
        *result = ran;
    return FrameLog();
}

// Gets the two special frames after a reset out of the way. The clock stands still between them
// unless a hook action moves it.
void PlayerLoopTest::WarmUp()
{
    RunFrame(); // first frame after a reset: time stays, one fixed step
    RunFrame(); // first frame after a pause: one nominal step
}

void PlayerLoopTest::AdvanceClockByFixedSteps(int steps)
{
    // With a fixed step of 0.02 and steps = 3 the clock moves by 0.061. The extra 0.001 carries it
    // just past the last step, so that rounding doesn't drop it; the fixed step must be longer
    // than this margin, or more steps fall due.
    Clock() += steps * (double)m_Time->GetFixedDeltaTime() + 0.001;
}

std::vector<std::string> PlayerLoopTest::ExpectedFrame(int fixedSteps, bool timeStopped)
{
    // The numbers after "hook" are slot numbers and not an order: hook 20 runs before every other
    // hook.
    std::vector<std::string> frame = {"substance update 0", "cursor inside 1", "can render",      "hook 20",
                                      "web streams",        "scene begin",     "release old 15", "prune text meshes",
                                      "hook 17",            "delayed 4"};
    if (timeStopped)
        frame.push_back("hook 6");
    // Zero steps add nothing, not even hook 8. Two steps add 17 lines: hook 8 once, then the eight
    // lines of a step twice.
    for (int step = 0; step < fixedSteps; ++step)
    {
        if (step == 0)
            frame.push_back("hook 8");
        for (const char* line : {"audio fixed", "script fixed update", "hook 3", "hook 13", "hook 4", "hook 10",
                                 "hook 0", "delayed 1"})
            frame.push_back(line);
    }
    // The dynamic delayed calls run twice in a frame, after the update and again after the late
    // update, so "delayed 2" is listed twice on purpose.
    for (const char* line :
         {"hook 5", "hook 9", "gui input events", "hook 11", "script update", "delayed 2", "hook 2", "hook 13",
          "hook 1", "network frame hook 0", "master server frame hook 0", "particle systems update",
          "script late update", "delayed 2", "audio update", "emitters update", "hook 7", "particle systems finish",
          "particle jobs wait", "renderer update list", "skinning 1 none", "system update", "hook 18", "hook 19",
          "hook 14", "hook 15", "open frame", "cameras to textures", "cameras to screen", "hook 16", "gui repaint",
          "delayed 32", "close frame", "present 0", "scene end", "apply requests", "gui clear events",
          "fallback shaders", "game center", "clear stats"})
        frame.push_back(line);
    return frame;
}
