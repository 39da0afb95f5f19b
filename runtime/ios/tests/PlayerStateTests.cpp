// The player's run state, scene replacement and level names over native
// recording components: what the application messages reach, when, and with
// which argument.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/EngineEntryPoints.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/SavedPlayerStartupSlots.h"
#include "runtime/player/tests/LevelTestFixture.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// While this is above zero, the quit handler registered in SetUp cancels each quit it hears of.
// The handler reads it and doesn't count it down, so a test sets it for each round. It sits at
// file scope because the handler lambda captures nothing.
int gQuitCancels = 0;

// The cast is unchecked. It holds because the handlers that use it are registered for
// kClassTestListener, so the receiver is a TestListener.
TestListener& Recorder(Object* receiver) { return *static_cast<TestListener*>(receiver); }

// Fixture with three global managers, a screen manager and one active object, "Listener", whose
// component writes each application message it gets into the scene log. A test calls a player
// function and then compares TakeLog() with the exact lines it expects. Player state and level
// state outlive a single test, so both SetUp and TearDown reset them.
class PlayerStateTest : public LevelTest
{
protected:
    void SetUp() override
    {
        // The order below matters. Classes are registered before handlers are attached to them,
        // the handler table is built after the last handler, and the class IDs are set up before
        // NewManager looks them up by slot.
        LevelTest::SetUp();
        RegisterClass_BuildSettings();
        RegisterClass_PlayerSettings();
        RegisterClass_InputManager();
        RegisterTestClasses();
        // The listener class records the application messages.
        RegisterMessageHandler(kClassTestListener, kOnApplicationPause,
            [](Object* r, int, MessageData& d) { Recorder(r).Note(d.GetBool() ? "paused" : "resumed"); },
            kMessageParameterBool);
        RegisterMessageHandler(kClassTestListener, kOnApplicationFocus,
            [](Object* r, int, MessageData& d) { Recorder(r).Note(d.GetBool() ? "focused" : "unfocused"); },
            kMessageParameterBool);
        // The message is noted before the cancel, so a cancelled quit still leaves "Listener
        // quitting" in the log. Cancelling means clearing the should-quit flag on the input
        // manager while the message is being delivered.
        RegisterMessageHandler(kClassTestListener, kOnApplicationQuit, [](Object* r, int, MessageData&) {
            Recorder(r).Note("quitting");
            if (gQuitCancels > 0)
                InputManagerInstance()->SetShouldQuit(false);
        }, 0);
        RegisterMessageHandler(kClassTestListener, kLevelWasLoaded,
            [](Object* r, int, MessageData& d) { Recorder(r).Note("level " + std::to_string(d.GetInt())); },
            kMessageParameterInt);
        BuildMessageHandlerTable();
        GlobalManagerTable::SetupClassIDs();

        m_Build = NewManager<BuildSettings>(kBuildSettingsSlot);
        // The position in this list is the level index: Title is 0, Game 1 and Results 2. The
        // tests name levels without folder and extension.
        m_Build->m_Levels = {"Assets/Scenes/Title.scene", "Assets/Scenes/Game.scene", "Assets/Scenes/Results.scene"};
        m_Build->m_Version = "4.6.3f1";
        // Called after the version is assigned. The focus test repeats this pair whenever it
        // changes the version.
        m_Build->AwakeAfterLoad(0);
        m_Player = NewManager<PlayerSettings>(kPlayerSettingsSlot);
        m_Input = NewManager<InputManager>(kInputManagerSlot);
        CreateScreenManager();
        ResetPlayerState();
        ResetLoadedLevelState(-1);
        gQuitCancels = 0;

        m_Listener = NewObject("Listener");
        Add<TestListener>(m_Listener, kClassTestListener);
        // Cleared last, so that nothing logged while the scene was being built counts towards a
        // test's first check.
        SceneLog().clear();
    }
    void TearDown() override
    {
        DestroyScreenManager();
        ResetPlayerState();
        ResetLoadedLevelState(-1);
        // Tests put their own lambdas and startup functions into these tables, so they are emptied
        // here to keep them out of the next test.
        Registered<PlayerLoopHooks>() = {};
        Registered<InputStartupSlots>() = {};
        Registered<PlayerStartupSlots>() = {};
        LevelTest::TearDown();
    }
    template<class T>
    T* NewManager(int slot)
    {
        T* manager = static_cast<T*>(
            Object::CreateByClassID(GlobalManagerTableInstance().classIDs[slot], 0, kMemManager, kCreateObjectDefault));
        manager->ResetToDefaults();
        SetGlobalManagerSlot(slot, manager);
        return manager;
    }
    // Returns the lines logged since the last call and empties the log, so consecutive checks
    // don't see each other's messages. Some tests call it just to throw away the messages of their
    // preparation.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log = SceneLog();
        SceneLog().clear();
        return log;
    }

    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Player = nullptr;
    InputManager* m_Input = nullptr;
    Qorta::GameObject* m_Listener = nullptr;
};
} // namespace

// State 2 is paused and 0 is running. A message goes out when the state changes, not on each call:
// {2, 2} logs one "Listener paused", because the second call finds the player already paused.
TEST_F(PlayerStateTest, PauseChangesSendOneMessageEach)
{
    typedef std::vector<std::string> Log;
    struct Case
    {
        const char* name;
        std::vector<int> states;
        Log expected;
        int finalState;
    };
    const Case cases[] = {
        {"pause twice", {2, 2}, {"Listener paused"}, 2},
        {"resume while running", {0}, {}, 0},
        {"pause then resume", {2, 0}, {"Listener paused", "Listener resumed"}, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (int state : test.states)
            SetPlayerPause(state);
        EXPECT_EQ(TakeLog(), test.expected);
        EXPECT_EQ(GetPlayerPause(), test.finalState);
        EXPECT_EQ(EngineIsPaused(), test.finalState == 2);
        // Returns to running without logging. Otherwise "pause twice" would leave state 2 behind,
        // and the next case would log "Listener resumed" where it expects nothing.
        SetPlayerPauseQuietly(0);
    }

    // With the build settings slot empty, the pause request is ignored altogether: the state stays
    // 0 and no message is sent.
    SetGlobalManagerSlot(kBuildSettingsSlot, nullptr);
    SetPlayerPause(2);
    EXPECT_EQ(GetPlayerPause(), 0) << "nothing changes before the build settings are loaded";
    EXPECT_TRUE(TakeLog().empty());
}

// The cut lies between two neighbouring builds: 2.6.1f3 gets no focus messages and 2.6.1f4 does.
// The comparison therefore has to reach the last number of the version, not just its first three
// parts.
TEST_F(PlayerStateTest, FocusMessagesOnlyForContentNewerThanTheGateVersion)
{
    struct Case
    {
        const char* version;
        bool delivered;
    };
    for (const Case& test : {Case{"4.6.3f1", true}, Case{"2.6.1f4", true}, Case{"2.6.1f3", false}, Case{"2.5.0f5", false}})
    {
        SCOPED_TRACE(test.version);
        // Makes the player forget the gate it computed for the previous version. Without this, the
        // 2.6.1f3 round would inherit the positive answer of 2.6.1f4 and fail.
        ResetPlayerState();
        m_Build->m_Version = test.version;
        m_Build->AwakeAfterLoad(0);
        SetPlayerFocus(true);
        SetPlayerFocus(false);
        const std::vector<std::string> expected =
            test.delivered ? std::vector<std::string>{"Listener focused", "Listener unfocused"} : std::vector<std::string>{};
        EXPECT_EQ(TakeLog(), expected);
        // The gate is computed once: a later version in the data changes nothing.
        m_Build->m_Version = test.delivered ? "1.0.0f1" : "9.0.0f1";
        m_Build->AwakeAfterLoad(0);
        SetPlayerFocus(true);
        // The version now lies on the other side of the cut, yet the count follows the earlier
        // answer: one "focused" line for delivered content, none for the rest.
        EXPECT_EQ(TakeLog().size(), test.delivered ? 1u : 0u);
    }
}

TEST_F(PlayerStateTest, StartupOrientationFollowsTheDefaultOrientation)
{
    // Indexed by the setting. The mapping is not simply the setting plus one: setting 2 gives 4
    // and setting 3 gives 3, so the two middle values are crossed over.
    const int expected[] = {1, 2, 4, 3, 5};
    for (int setting = 0; setting < 5; ++setting)
    {
        SCOPED_TRACE(setting);
        CreateScreenManager();
        m_Player->m_DefaultScreenOrientation = setting;
        // One flag of each pair is on and the other off, so a mix-up of portrait with upside down,
        // or of left with right, shows in the mask below.
        m_Player->m_AllowedAutorotateToPortrait = true;
        m_Player->m_AllowedAutorotateToPortraitUpsideDown = false;
        m_Player->m_AllowedAutorotateToLandscapeRight = true;
        m_Player->m_AllowedAutorotateToLandscapeLeft = false;
        ApplyStartupScreenOrientation();
        EXPECT_EQ(ScreenManagerInstance().GetRequestedOrientation(), expected[setting]);
        // The allowed mask is checked for all five settings, so it has to be applied whichever
        // orientation is requested.
        EXPECT_EQ(ScreenManagerInstance().GetAllowedOrientations(), kAutorotateToPortrait | kAutorotateToLandscapeRight);
    }
}

// Switching the option from off to on resumes a paused player and sends the resume message. The
// resume hangs on the change of the option: setting it to true again leaves state 2 alone, and so
// does switching it off.
TEST_F(PlayerStateTest, RunInBackgroundResumesAPausedPlayer)
{
    EXPECT_FALSE(GetRunInBackground());
    SetPlayerPause(2);
    // Drops the "paused" line, so the next check sees what the option change itself sends.
    TakeLog();
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"Listener resumed"});

    SetPlayerPause(2);
    TakeLog();
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerPause(), 2) << "no change, no resume";
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), 2);
}

// The quit message is sent in all three cases, forced or not. Force affects the result: with one
// cancel, the unforced request returns false and the forced one returns true.
TEST_F(PlayerStateTest, ACancelledQuitSurvivesOnlyWhenNotForced)
{
    struct Case
    {
        const char* name;
        int cancels;
        bool force;
        bool quits;
    };
    const Case cases[] = {
        {"cancelled, not forced", 1, false, false},
        {"cancelled, forced", 1, true, true},
        {"not cancelled", 0, false, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        gQuitCancels = test.cancels;
        // The handler cancels through this flag, so each round starts with it clear, whatever the
        // previous round left in it.
        m_Input->SetShouldQuit(false);
        EXPECT_EQ(PlayerRequestQuit(test.force), test.quits);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"Listener quitting"});
    }

    // The full quit pauses while it asks and runs again when cancelled.
    gQuitCancels = 1;
    // The result is false because the listener cancelled. The state is back at 0 afterwards, and
    // the log holds just the quit line, so the pause around the question must be a quiet one that
    // scripts don't hear about.
    EXPECT_FALSE(PlayerQuit(true, false));
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_TRUE(TakeLog() == std::vector<std::string>{"Listener quitting"}) << "no pause message";
    EXPECT_NE(BuildSettingsInstance(), nullptr) << "nothing was cleaned up";
}

TEST_F(PlayerStateTest, APausedPlayerRunsNoFrameAndNoInputStep)
{
    // Static, so that the captureless lambdas below can count in them. They keep their values
    // between runs of the test, which is why they are set to zero explicitly.
    static int frames = 0;
    static int inputSteps = 0;
    frames = inputSteps = 0;
    Registered<PlayerLoopHooks>().hooks[kHookAfterTimeUpdate] = [] { ++frames; };
    Registered<InputStartupSlots>().AdvanceTouchFrame = [] { ++inputSteps; };
    SetPlayerPause(2);
    EngineUpdateInput();
    // A paused player's frame call returns 2, the same number as the pause state, and returns
    // before the hook after the time update is reached.
    EXPECT_EQ(EngineRunFrame(), 2);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(inputSteps, 0);

    // Resuming through the engine entry point lets the same input call through, which shows that
    // the pause held it back and not a missing slot.
    EngineSetPaused(false);
    EngineUpdateInput();
    EXPECT_EQ(inputSteps, 1);
}

// The listener is marked to be kept and "Dropped" is not. After the load the kept object and the
// loaded one each get the level message with index 2, in that order, and the dropped one is gone
// without a message.
TEST_F(PlayerStateTest, AReplacedLevelTellsEveryActiveObjectItsIndex)
{
    Qorta::GameObject* stored = NewObject("Loaded");
    Add<TestListener>(stored, kClassTestListener);
    WriteLevel("level1", {stored});
    KeepObjectOnLoad(*m_Listener);
    Qorta::GameObject* dropped = NewObject("Dropped");
    Add<TestListener>(dropped, kClassTestListener);
    // Taken now because the pointer is no longer valid after the load. The ID can still be looked
    // up and then gives null.
    const int droppedID = dropped->GetInstanceID();

    // Through the loading thread, as a script's LoadLevel would.
    const SavedPlayerStartupSlots saved;
    InstallPlayerStartupSlots();
    SceneLog().clear();
    // File and index belong together: index 0 is mainData and index n is level(n-1), so index 2
    // goes with "level1". The message argument and the level name "Results" both come from the
    // index.
    PreloadLevelOperation* operation =
        PreloadLevelOperation::Create("level1", "", 2, PreloadLevelOperation::kLoadLevel, true);
    // Runs the load to its end. The test gives up its own reference only after that.
    PreloadManagerInstance().WaitUntilIdle();
    operation->DropReference();

    std::vector<std::string> log = TakeLog();
    std::vector<std::string> levelMessages;
    // The log may hold lines of other kinds too, so the level messages are picked out before the
    // order is compared.
    for (const std::string& line : log)
        if (line.find(" level ") != std::string::npos)
            levelMessages.push_back(line);
    EXPECT_EQ(levelMessages, (std::vector<std::string>{"Listener level 2", "Loaded level 2"}));
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(droppedID), nullptr);
    EXPECT_EQ(GetLoadedLevelIndex(), 2);
    EXPECT_EQ(GetLoadedLevelName(), "Results");
    EXPECT_EQ(m_Listener->GetFlags() & kKeepOnLoadFlag, 0u) << "the keep bit lasts only while the load runs";
}

TEST_F(PlayerStateTest, TheKeepListIsPrunedAndWhatKeptObjectsReferenceSurvives)
{
    WriteLevel("level1", {NewPlainObject("Loaded")});
    Qorta::GameObject* kept = NewObject("Kept");
    Transform* child = NewChild(TransformOf(kept), "Child of kept");
    // Hide flags of the kept object's own and of its component's choosing.
    const int keptHideFlags = 2, componentHideFlags = 1;
    kept->ApplyHideFlags(keptHideFlags);
    TestPlain* component = Add<TestPlain>(kept, kClassTestPlain);
    component->ApplyHideFlags(componentHideFlags);
    Qorta::GameObject* gone = NewObject("Destroyed before the load");
    Qorta::GameObject* dropped = NewObject("Dropped");
    const int childID = child->GetGameObjectPtr()->GetInstanceID();
    const int droppedID = dropped->GetInstanceID();
    KeepObjectOnLoad(*gone);
    KeepObjectOnLoad(*kept);
    DestroyGameObjectHierarchy(*gone);
    // Destroying a kept object doesn't take its ID off the list, so both entries are still there.
    // The load prunes the list to the one that is alive.
    ASSERT_EQ(KeptObjectIDs().size(), 2u);

    const SavedPlayerStartupSlots saved;
    InstallPlayerStartupSlots();
    PreloadLevelOperation* operation =
        PreloadLevelOperation::Create("level1", "", 2, PreloadLevelOperation::kLoadLevel, true);
    PreloadManagerInstance().WaitUntilIdle();
    operation->DropReference();

    EXPECT_EQ(KeptObjectIDs(), std::vector<int>{kept->GetInstanceID()}) << "the destroyed entry is pruned";
    // KeepObjectOnLoad was called for the parent alone. The child lives on because the kept object
    // refers to it, and "Dropped", which nothing kept refers to, does not.
    Object* survivingChild = Object::InstanceIDToObjectNoLock(childID);
    ASSERT_NE(survivingChild, nullptr) << "the child is referenced by the kept object";
    EXPECT_EQ(survivingChild->GetFlags() & kKeepOnLoadFlag, 0u) << "the bit this load set is cleared again";
    EXPECT_EQ(kept->GetFlags() & kKeepOnLoadFlag, 0u);
    EXPECT_EQ(kept->GetHideFlags(), keptHideFlags);
    EXPECT_EQ(component->GetHideFlags(), componentHideFlags) << "marking the game object leaves its components' flags";
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(droppedID), nullptr);
    EXPECT_NE(FindLive("Loaded"), nullptr);
}

// Being kept protects an object from a level load, not from quitting. The managers go as well, so
// m_Build, m_Player and m_Input must not be used after the call.
TEST_F(PlayerStateTest, QuittingDestroysEveryObjectAndEmptiesTheManagerTable)
{
    Qorta::GameObject* kept = NewObject("Kept");
    NewChild(TransformOf(kept), "Child");
    KeepObjectOnLoad(*kept);
    NewObject("Scene object");

    DestroyAllObjectsAtQuit();

    std::vector<int> live;
    Object::FindAllDerivedObjects(kClassObject, &live, 0);
    EXPECT_TRUE(live.empty()) << live.size() << " objects left";
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        EXPECT_EQ(GlobalManagerAt(slot), nullptr) << slot;
}

TEST_F(PlayerStateTest, QuittingSurvivesDestructionThatDestroysMore)
{
    // A scene object whose deactivation destroys another scene object and a
    // plain object, and plain objects whose destruction frees the next one:
    // each goes exactly once, whichever pass reaches it first.
    TestReceiver* freedByScene = NewTestObject<TestReceiver>(kClassTestReceiver);
    Qorta::GameObject* victim = NewObject("Victim");
    Qorta::GameObject* destroyer = NewObject("Destroyer");
    // Static for the same captureless use as elsewhere, and assigned separately so that a repeated
    // run gets fresh IDs.
    static int victimID, freedID;
    victimID = victim->GetInstanceID();
    freedID = freedByScene->GetInstanceID();
    Add<TestPlain>(destroyer, kClassTestPlain)->onDeactivate = [](TestPlain&) {
        // Looks the victim up by ID instead of holding a pointer, since the quit may have
        // destroyed it before this object is deactivated.
        if (Object* object = Object::InstanceIDToObjectNoLock(victimID))
            DestroyObjectWithChecks(object, 0);
        DestroyObjectNoChecks(Object::InstanceIDToObjectNoLock(freedID));
    };
    std::vector<TestReceiver*> chain;
    for (int i = 0; i < 4; ++i)
        chain.push_back(NewTestObject<TestReceiver>(kClassTestReceiver));
    // The ID of the next object travels in the callback's user data, cast through intptr_t to
    // pointer size and back.
    auto freeNext = [](void* next, Object*, int) { DestroyObjectNoChecks(Object::InstanceIDToObjectNoLock((int)(intptr_t)next)); };
    // The first three objects get a callback and the last has no successor. Destroying chain[0]
    // therefore destroys 1, 2 and 3 from within its own destruction.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        Object::AddEventCallback(chain[i], freeNext, (void*)(intptr_t)chain[i + 1]->GetInstanceID());
    TestLog().destroyed = 0;

    DestroyAllObjectsAtQuit();

    // Five receivers: the one freed by the scene object and the four of the chain. Destroying one
    // of them twice would give a higher count.
    EXPECT_EQ(TestLog().destroyed, 5);
    std::vector<int> live;
    Object::FindAllDerivedObjects(kClassObject, &live, 0);
    EXPECT_TRUE(live.empty()) << live.size() << " objects left";
}

// An index of -1 means "find the level by name", and the name is matched without regard to case.
// Index 1 gives level0 with sharedassets1.assets: the level file's number is one lower than the
// index, the shared file's is not.
TEST_F(PlayerStateTest, LevelFilesByNameIndexOrUnknown)
{
    // Only the files for indexes 0 and 1 exist. "Results" is in the build list but its file is not
    // there, so it fails with its found index 2 in the message, while "Missing" reports -1.
    m_Folder.WriteFile("mainData", "");
    m_Folder.WriteFile("level0", "");
    struct Case
    {
        const char* name;
        int index;
        bool found;
        const char* levelPath;
        const char* sharedPath;
        int resolvedIndex;
        // Start of the one expected message, or null when nothing may be logged.
        const char* error;
    };
    const Case cases[] = {
        {"Game", -1, true, "level0", "sharedassets1.assets", 1, nullptr},
        {"game", -1, true, "level0", "sharedassets1.assets", 1, nullptr},
        {"", 1, true, "level0", "sharedassets1.assets", 1, nullptr},
        {"Title", -1, true, "mainData", "sharedassets0.assets", 0, nullptr},
        {"Results", -1, false, "", "", -1, "Level 'Results' (2) couldn't be loaded"},
        {"Missing", -1, false, "", "", -1, "Level 'Missing' (-1) couldn't be loaded"},
        {"", 7, false, "", "", -1, "Level '' (7) couldn't be loaded"},
        // Hostile names and indexes: a given index wins over the name, paths
        // are not names, and nothing outside the list is read.
        {"Results", 1, true, "level0", "sharedassets1.assets", 1, nullptr},
        {"", 3, false, "", "", -1, "Level '' (3) couldn't be loaded"},
        {"Game", -2, false, "", "", -1, "Level 'Game' (-2) couldn't be loaded"},
        {"", INT_MIN, false, "", "", -1, "Level '' (-2147483648) couldn't be loaded"},
        {"", -1, false, "", "", -1, "Level '' (-1) couldn't be loaded"},
        {"Assets/Game", -1, false, "", "", -1, "Level 'Assets/Game' (-1) couldn't be loaded"},
        {"../level0", -1, false, "", "", -1, "Level '../level0' (-1) couldn't be loaded"},
        {"level0", -1, false, "", "", -1, "Level 'level0' (-1) couldn't be loaded"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.name) + " " + std::to_string(test.index));
        LogCapture capture;
        // Filled with leftovers on purpose: a failed lookup has to overwrite them with empty paths
        // and -1, not leave them as they were.
        EngineString levelPath = "stale", sharedPath = "stale";
        int resolved = 99;
        EXPECT_EQ(ResolveLevelFiles(test.name, test.index, levelPath, sharedPath, resolved), test.found);
        EXPECT_EQ(levelPath, test.levelPath);
        EXPECT_EQ(sharedPath, test.sharedPath);
        EXPECT_EQ(resolved, test.resolvedIndex);
        std::vector<std::string> messages = capture.Messages();
        if (test.error == nullptr)
            EXPECT_TRUE(messages.empty());
        else
        {
            ASSERT_EQ(messages.size(), 1u);
            // A find result of 0 means that the message begins with this text.
            EXPECT_EQ(messages[0].find(test.error), 0u) << messages[0];
            EXPECT_NE(messages[0].find("has not been added to the build settings.\nTo add a level"), std::string::npos);
        }
    }
    // Being in the build settings doesn't make "Game" a bundle level. The count below covers the
    // whole list, including the level without a file.
    EXPECT_FALSE(HasBundleLevel("Game"));
    EXPECT_EQ(GetLevelCount(), 3);
}
