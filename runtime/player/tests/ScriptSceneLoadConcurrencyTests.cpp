// A stored scene with script components, loaded as a game loads levels: the
// scripts resolve and the behaviours build their instances where the scene is
// read (on the loading thread for level loads), then the frames bring Awake,
// OnEnable, Start and Update in the engine's order. A script whose class is
// gone is reported and leaves the others running.
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/player/LevelLoading.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace
{
const char kFixtureAssembly[] = "BehaviourFixture.dll";
const char kFixtureNamespace[] = "BehaviourFixtures";
const char kMissingMessage[] = "The referenced script on this Behaviour is missing!";

class ScriptSceneLoadConcurrency : public ScriptBehaviourTest
{
protected:
    enum LoadMode
    {
        kReadOnMainThread,  // the objects read by the main thread itself
        kLoadLevel,         // the loading thread reads; the frame that asks finishes it
        kLoadLevelAsync,    // read while frames run, activated once allowed
    };

    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // The assemblies are loaded: the scenes live in a folder of their own.
        PathNamePersistentManager::Create();
        SetBaseDirectory(m_Folder.Path());
        // A replacing load fills the manager slots again from the live
        // managers of each slot's class.
        GlobalManagerTable::SetupClassIDs();
    }
    void TearDown() override
    {
        ScriptBehaviourTest::TearDown();
        PersistentManager::DestroyGlobal();
        ClearBaseDirectory();
    }

    MonoScript* NewScript(const char* className)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
        script->Init(EngineString(), className, kFixtureNamespace, kFixtureAssembly, false);
        return script;
    }

    // A game object whose script components refer to the scripts; the
    // components are only bound, never awakened, before they are stored.
    Qorta::GameObject* NewScriptedObject(const char* name, const std::vector<MonoScript*>& scripts)
    {
        Qorta::GameObject* gameObject = NewObject(name);
        for (MonoScript* script : scripts)
        {
            MonoBehaviour* behaviour =
                static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, 0));
            behaviour->SetEnabledStored(true);
            gameObject->AddComponentInternal(behaviour);
            behaviour->SetScriptReference(script->GetInstanceID(), nullptr);
        }
        return gameObject;
    }

    // "a" with SceneScript, "b" with OtherSceneScript then SceneScript, and
    // "c" whose script names a class the assembly does not have; the three
    // scripts are stored before or after the game objects.
    void WriteScene(const char* fileName, bool scriptsFirst)
    {
        std::vector<MonoScript*> scripts = {NewScript("SceneScript"), NewScript("OtherSceneScript"),
                                            NewScript("RemovedScript")};
        for (MonoScript* script : scripts)
            script->AwakeAfterLoad(kDidLoadFromDisk);
        std::vector<Qorta::GameObject*> objects = {NewScriptedObject("a", {scripts[0]}),
                                                   NewScriptedObject("b", {scripts[1], scripts[0]}),
                                                   NewScriptedObject("c", {scripts[2]})};
        SerializedFileWriter writer;
        int localID = 0;
        auto addScripts = [&] {
            for (MonoScript* script : scripts)
                writer.AddObject(++localID, *script);
        };
        if (scriptsFirst)
            addScripts();
        for (Qorta::GameObject* gameObject : objects)
        {
            writer.AddObject(++localID, *gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
        }
        if (!scriptsFirst)
            addScripts();
        m_Folder.WriteFile(fileName, writer.Build());
        for (Qorta::GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        for (MonoScript* script : scripts)
            DestroyObjectWithChecks(script, 0);
        TakeJournal();
        LogEntries().clear();
    }

    // Loads the scene; for the asynchronous load, the journal of the frames
    // before activation goes to beforeActivation.
    void Load(LoadMode mode, const char* fileName, std::string* beforeActivation)
    {
        if (mode == kReadOnMainThread)
        {
            DynamicArray<int> instanceIDs(kMemTempAlloc);
            PersistentManager& persistent = PersistentManagerInstance();
            ASSERT_EQ(0, persistent.LoadObjectsForIntegration(fileName, nullptr, instanceIDs, -1, true, nullptr));
            LoadedObjectQueues queues;
            queues.Init(kMemTempAlloc);
            persistent.MovePendingToQueues(queues);
            IntegrateAdditiveLevel(fileName, queues);
            queues.ClearAll();
            return;
        }
        const bool async = mode == kLoadLevelAsync;
        PreloadLevelOperation* operation = PreloadLevelOperation::Create(
            fileName, "", 1, async ? PreloadLevelOperation::kLoadLevelAdditive : PreloadLevelOperation::kLoadLevel,
            !async);
        if (async)
        {
            operation->AssignAllowSceneActivation(false);
            PreloadManager& manager = PreloadManagerInstance();
            while (manager.WaitingOperation() != operation && !operation->QueryIsDone())
            {
                RunFrame();
                Thread::SleepSeconds(0.002);
            }
            ASSERT_EQ(operation, manager.WaitingOperation()) << "the loading thread never finished reading";
            RunFrame();
            *beforeActivation = TakeJournal();
            operation->AssignAllowSceneActivation(true);
        }
        EXPECT_FALSE(operation->QueryIsDone());
        RunFrame();
        EXPECT_TRUE(operation->QueryIsDone());
        operation->DropReference();
    }

    static std::vector<Object*> Live(ClassID classID)
    {
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(classID, &live, 0);
        return live;
    }

    void DestroyScene()
    {
        for (Object* object : Live(kClassGameObject))
            DestroyGameObjectHierarchy(*static_cast<Qorta::GameObject*>(object));
        for (Object* script : Live(kClassMonoScript))
            DestroyObjectWithChecks(script, 0);
        TakeJournal();
        LogEntries().clear();
    }

    TemporaryFolder m_Folder;
};

TEST_F(ScriptSceneLoadConcurrency, LoadedScriptsRunTheirLifeCycleInTheEngineOrder)
{
    // Constructors run where the scene is read; Awake and OnEnable come with
    // each behaviour's awake in the scene's order, Start before the first
    // Update, and the frame that makes the scene live runs them all.
    const char* constructed = "new SceneScript on %s,new OtherSceneScript on %s,new SceneScript on %s";
    const std::string firstFrame = "a Awake,a OnEnable,b other Awake,b other OnEnable,b Awake,b OnEnable,"
                                   "a Start,b other Start,b Start,a Update,b other Update,b Update";
    const std::string nextFrame = "a Update,b other Update,b Update";
    struct Case
    {
        const char* name;
        LoadMode mode;
        bool scriptsFirst;
        const char* thread;
    };
    const Case cases[] = {
        {"read on the main thread", kReadOnMainThread, true, "main"},
        {"level load, scripts stored first", kLoadLevel, true, "loading"},
        {"level load, scripts read on demand", kLoadLevel, false, "loading"},
        {"asynchronous level load, scripts stored first", kLoadLevelAsync, true, "loading"},
        {"asynchronous level load, scripts read on demand", kLoadLevelAsync, false, "loading"},
    };
    int level = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string fileName = "level" + std::to_string(++level);
        WriteScene(fileName.c_str(), c.scriptsFirst);
        char expectedConstructed[160];
        snprintf(expectedConstructed, sizeof expectedConstructed, constructed, c.thread, c.thread, c.thread);

        std::string beforeActivation;
        Load(c.mode, fileName.c_str(), &beforeActivation);
        if (c.mode == kReadOnMainThread)
        {
            EXPECT_EQ(std::string(expectedConstructed) + ",a Awake,a OnEnable,b other Awake,b other OnEnable,b Awake,b OnEnable",
                      TakeJournal());
            RunFrame();
            EXPECT_EQ("a Start,b other Start,b Start,a Update,b other Update,b Update", TakeJournal());
        }
        else if (c.mode == kLoadLevelAsync)
        {
            EXPECT_EQ(expectedConstructed, beforeActivation) << "instances are built on the loading thread, awake waits";
            EXPECT_EQ(firstFrame, TakeJournal());
        }
        else
            EXPECT_EQ(std::string(expectedConstructed) + "," + firstFrame, TakeJournal());
        RunFrame();
        EXPECT_EQ(nextFrame, TakeJournal());

        // The loaded script's cache was built by a thread the runtime knew
        // (its per-frame slot has the unmanaged entry), and both components
        // of its class share it.
        MonoScript* sceneScript = nullptr;
        for (Object* object : Live(kClassMonoScript))
            if (static_cast<MonoScript*>(object)->GetScriptClassName() == "SceneScript")
                sceneScript = static_cast<MonoScript*>(object);
        ASSERT_NE(nullptr, sceneScript);
        ASSERT_NE(nullptr, sceneScript->GetScriptCache());
        EXPECT_NE(nullptr, sceneScript->GetScriptCache()->GetSlots()[kSlotUpdate].thunk);
        int sharing = 0;
        for (Object* object : Live(kClassMonoBehaviour))
            if (static_cast<MonoBehaviour*>(object)->GetScriptCache() == sceneScript->GetScriptCache())
                ++sharing;
        EXPECT_EQ(2, sharing);

        // The component whose class is gone says so once, under its own ID,
        // and stays without an instance.
        std::vector<RecordedLogEntry> missing;
        for (const RecordedLogEntry& entry : LogEntries())
            if (entry.text.find(kMissingMessage) != std::string::npos)
                missing.push_back(entry);
        ASSERT_EQ(1u, missing.size());
        EXPECT_NE(0, missing[0].mode & kLogModeWarning);
        MonoBehaviour* lost = nullptr;
        for (Object* object : Live(kClassMonoBehaviour))
            if (std::string(object->GetObjectName()) == "c")
                lost = AsMonoBehaviour(object);
        ASSERT_NE(nullptr, lost);
        EXPECT_EQ(lost->GetInstanceID(), missing[0].instanceID);
        EXPECT_EQ(nullptr, lost->GetInstance());
        EXPECT_NE(0, lost->GetScriptInstanceID()) << "the reference to the script is kept";

        DestroyScene();
    }
}
} // namespace
