// Scenes whose script components hold field values and references to each
// other, written by the engine's own write pass and loaded as a game loads
// them (also on the loading thread): Awake sees the stored values, and a
// reference to a behaviour stored later in the file loads it on demand. Two
// threads transferring one new script class end up sharing one set of lists.
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/player/LevelLoading.h"
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/tests/ScriptFieldTestSupport.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>
#include <thread>

namespace
{
class ScriptFieldSceneConcurrency : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        PathNamePersistentManager::Create();
        SetBaseDirectory(m_Folder.Path());
        GlobalManagerTable::SetupClassIDs();
    }
    void TearDown() override
    {
        // The base tear-down runs while the persistent manager and the base directory are still in
        // place; both are taken away only afterwards.
        ScriptFieldTest::TearDown();
        PersistentManager::DestroyGlobal();
        ClearBaseDirectory();
    }

    MonoBehaviour* NewLinked(Qorta::GameObject* gameObject, MonoScript* script)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, 0));
        behaviour->SetEnabledStored(true);
        gameObject->AddComponentInternal(behaviour);
        // The behaviour is already a component of its game object when the script reference is
        // set. WriteScene uses GetInstance right after this, so the managed instance must exist by
        // the time the call returns.
        behaviour->SetScriptReference(script->GetInstanceID(), nullptr);
        return behaviour;
    }

    // "a" refers to "b" and holds three values, "b" holds none and refers to
    // a's transform; b is stored after a, so reading a's reference loads b on
    // demand, and b's reference reaches an object read before it.
    void WriteScene(const char* fileName)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
        script->Init(EngineString(), "Linked", "FieldFixtures", "ScriptFieldsFixture.dll", false);
        script->AwakeAfterLoad(kDidLoadFromDisk);
        Qorta::GameObject* a = NewObject("a");
        Qorta::GameObject* b = NewObject("b");
        MonoBehaviour* first = NewLinked(a, script);
        MonoBehaviour* second = NewLinked(b, script);
        ASSERT_NE(first->GetInstance(), nullptr);
        SetObject(first->GetInstance(), "label", (MonoObject*)ScriptStringNewUTF8("a"));
        SetObject(second->GetInstance(), "label", (MonoObject*)ScriptStringNewUTF8("b"));
        SetObject(first->GetInstance(), "partner", second->GetInstance());
        SetObject(second->GetInstance(), "anchor", GetOrCreateManagedWrapper(TransformOf(a)));
        SetObject(first->GetInstance(), "values", (MonoObject*)NewArray(mono_get_int32_class(), 3));

        SerializedFileWriter writer;
        // Local IDs run from 1 in file order: the script is 1, a is 2, a's components follow from
        // 3, and b with its components comes last.
        int localID = 0;
        writer.AddObject(++localID, *script);
        for (Qorta::GameObject* gameObject : {a, b})
        {
            writer.AddObject(++localID, *gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
        }
        m_Folder.WriteFile(fileName, writer.Build());
        // The file is written by now, so the originals can go, and what a test finds after loading
        // comes from the file. Clearing the journal last drops whatever the originals wrote to it.
        DestroyGameObjectHierarchy(*a);
        DestroyGameObjectHierarchy(*b);
        DestroyObjectWithChecks(script, 0);
        SetStaticString(FieldClass("Linked"), "journal", "");
    }

    void DestroyScene()
    {
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(kClassGameObject, &live, 0);
        // The scene's two objects have no parent, so destroying the hierarchy of one leaves the
        // pointer to the other in this list usable.
        for (Object* object : live)
            DestroyGameObjectHierarchy(*static_cast<Qorta::GameObject*>(object));
        live.clear();
        Object::FindAllDerivedObjectPointers(kClassMonoScript, &live, 0);
        for (Object* script : live)
            DestroyObjectWithChecks(script, 0);
    }

    TemporaryFolder m_Folder;
};

TEST_F(ScriptFieldSceneConcurrency, LoadedBehavioursHoldTheirStoredFieldsWhenTheyWake)
{
    // The first part needs b's label and a's three values, with no anchor set; the second has no
    // partner, no values and a's transform as anchor. Since a's entry names b, the fields of b
    // must have been read before a wakes.
    const char* expected = "a->b:3:free;b->null:0:anchored;";
    for (bool loadingThread : {false, true})
    {
        SCOPED_TRACE(loadingThread ? "level load on the loading thread" : "read on the main thread");
        const std::string fileName = loadingThread ? "fields-level" : "fields-main";
        WriteScene(fileName.c_str());
        if (!loadingThread)
        {
            DynamicArray<int> instanceIDs(kMemTempAlloc);
            PersistentManager& persistent = PersistentManagerInstance();
            ASSERT_EQ(0, persistent.LoadObjectsForIntegration(fileName.c_str(), nullptr, instanceIDs, -1, true, nullptr));
            LoadedObjectQueues queues;
            queues.Init(kMemTempAlloc);
            // Loading leaves the new objects pending in the manager. They are moved into the
            // queues first, and the integration then works from those queues, so these steps
            // cannot be swapped.
            persistent.MovePendingToQueues(queues);
            IntegrateAdditiveLevel(fileName.c_str(), queues);
            queues.ClearAll();
        }
        else
        {
            PreloadLevelOperation* operation =
                PreloadLevelOperation::Create(fileName.c_str(), "", 1, PreloadLevelOperation::kLoadLevel, true);
            // One frame has to be enough to load and integrate the level; the next line checks
            // that it was. The operation is held until then and its reference given back after the
            // check.
            RunFrame();
            EXPECT_TRUE(operation->QueryIsDone());
            operation->DropReference();
        }
        EXPECT_EQ(expected, StaticString(FieldClass("Linked"), "journal"));
        for (const RecordedLogEntry& entry : LogEntries())
            EXPECT_EQ(std::string::npos, entry.text.find("corrupted")) << entry.text;
        // The next round writes and loads the same two objects again, so nothing of this round may
        // stay alive.
        DestroyScene();
    }
}

TEST_F(ScriptFieldSceneConcurrency, TwoThreadsTransferringOneNewClassShareOneCache)
{
    MonoClass* klass = FieldClass("BenchFields");
    MonoScriptCache* cache = MonoScriptCache::Build(klass, false, nullptr);
    ASSERT_NE(cache, nullptr);
    // Building the cache does not build the field lists; the first transfer does. Starting from
    // none is what lets both threads meet an unbuilt class.
    ASSERT_EQ(nullptr, cache->GetFieldCommands());
    MonoObject* first = NewInstance("BenchFields");
    MonoObject* second = NewInstance("BenchFields");
    MonoDomain* domain = mono_domain_get();
    std::string written[2];
    auto transfer = [&](int index, MonoObject* instance) {
        // A thread has to be attached to the runtime before it touches managed objects, and is
        // detached before it ends. Each thread writes its own element of written, so the strings
        // need no lock.
        MonoThread* attached = ScriptAttachCurrentThread(domain);
        written[index] = Write(instance, cache);
        ScriptDetachThread(attached);
    };
    std::thread one(transfer, 0, first);
    std::thread two(transfer, 1, second);
    one.join();
    two.join();
    // Read only after both joins, when no thread can still be changing the cache. Whichever
    // thread's lists were kept, both must have produced the same bytes.
    void* published = cache->GetFieldCommands();
    EXPECT_NE(nullptr, published);
    EXPECT_EQ(written[0], written[1]);
    // A later write has to reuse the published lists: the same bytes come out, and the pointer
    // compared below has not moved.
    EXPECT_EQ(written[0], Write(first, cache));
    EXPECT_EQ(published, cache->GetFieldCommands());
    MonoScriptCache::Release(cache);
}
} // namespace
