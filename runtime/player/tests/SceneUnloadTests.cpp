// Destroying the scene that a load replaces: what is kept, the two passes,
// the scene managers, the hook and the timing line; unloading a file's objects.
#include "runtime/player/tests/LevelTestFixture.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/serialize/PersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"

#include <regex>

namespace
{
int gSceneUnloadedHooks = 0;
void CountSceneUnloaded() { ++gSceneUnloadedHooks; }

// Names are kept instead of pointers, since the objects are gone by the time a test reads the
// list.
std::vector<std::string> gDestroyedNames;
void RecordDestroyed(Qorta::GameObject& gameObject) { gDestroyedNames.push_back(gameObject.GetObjectName()); }

void MarkKept(Object* object)
{
    // The keep flag is defined by its place in a wider flag word, so it is shifted down to its
    // place among the hide flags. The OR leaves flags that are already set in force.
    object->ApplyHideFlags(object->GetHideFlags() | (int)(kKeepOnLoadFlag >> Object::kHideFlagsShift));
}

class SceneUnload : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // The counter and the list are globals that outlive a test, so they start afresh here.
        gSceneUnloadedHooks = 0;
        gDestroyedNames.clear();
        EventHookList::Register(EngineEventHooksInstance().lists[kHookSceneUnloaded], CountSceneUnloaded);
        Registered<GameObjectDestroySlots>().aboutToDestroy = RecordDestroyed;
    }
    void TearDown() override
    {
        // Both callbacks are removed before the base fixture tears down, so objects it destroys
        // aren't recorded and no callback stays registered for other tests.
        Registered<GameObjectDestroySlots>().aboutToDestroy = nullptr;
        EventHookList::Unregister(EngineEventHooksInstance().lists[kHookSceneUnloaded], CountSceneUnloaded);
        LevelTest::TearDown();
    }
};
} // namespace

TEST_F(SceneUnload, KeepsMarkedAndStoredObjectsAndDestroysTheRestInTwoPasses)
{
    Qorta::GameObject* kept = NewPlainObject("kept");
    Transform* keptChild = NewChild(TransformOf(kept), "kept/child kept");
    NewChild(TransformOf(kept), "kept/child unkept");
    Qorta::GameObject* gone = NewPlainObject("gone");
    NewChild(TransformOf(gone), "gone/child");
    Qorta::GameObject* stored = NewObject("stored");
    // The mark is set on the parent and on one child separately. The other child stays unmarked,
    // to show that a kept parent doesn't protect its children.
    MarkKept(kept);
    MarkKept(&keptChild->GetGameObject());
    // This object has no keep mark; the persistent flag alone must save it.
    Object::SetPersistentFlag(stored, true);
    PreloadData* asset = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
    const int assetID = asset->GetInstanceID();
    Object* sceneManager = Object::CreateByClassID(kClassStandInRenderSettings, 0, kMemBaseObject, 0);
    // The manager is placed in its slot so that the test can check both effects: the object is
    // destroyed and the slot is emptied. Its ID was needed for that, as the pointer is no longer
    // valid after the unload.
    SetGlobalManagerSlot(kRenderSettingsSlot, static_cast<GameManager*>(sceneManager));
    const int sceneManagerID = sceneManager->GetInstanceID();

    const std::string output = Output([] { DestroyPreviousSceneObjects(); });

    struct Case
    {
        const char* name;
        bool alive;
    };
    const Case cases[] = {
        {"kept", true},      {"kept/child kept", true}, {"kept/child unkept", false},
        {"gone", false},     {"gone/child", false},     {"stored", true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(FindLive(test.name) != nullptr, test.alive) << test.name;
    ASSERT_NE(FindLive("kept"), nullptr);
    // The parent began with two children, so a count of 1 shows that the destroyed child was also
    // taken out of its list.
    EXPECT_EQ(TransformOf(FindLive("kept"))->GetChildrenCount(), 1);
    EXPECT_EQ(FindLive("kept")->GetComponentCount(), 2) << "a kept object keeps its components";
    EXPECT_NE(Object::InstanceIDToObjectNoLock(assetID), nullptr) << "assets are not scene objects";
    ASSERT_FALSE(gDestroyedNames.empty());
    // Only the last name is checked, so the order within the first pass is left open.
    EXPECT_EQ(gDestroyedNames.back(), "kept/child unkept") << "a child under a kept parent goes in the second pass";

    EXPECT_EQ(Object::InstanceIDToObjectNoLock(sceneManagerID), nullptr);
    EXPECT_EQ(GlobalManagerAt(kRenderSettingsSlot), nullptr);
    EXPECT_EQ(gSceneUnloadedHooks, 1);
    // The pattern must match the whole output, so a second line or any other print fails the test.
    // A line such as "UnloadTime: 0.125000 ms" passes.
    EXPECT_TRUE(std::regex_match(output, std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n"))) << output;
    Object::SetPersistentFlag(FindLive("stored"), false);
}

TEST_F(SceneUnload, AnEmptySceneStillReportsItsUnloadTime)
{
    const std::string output = Output([] { DestroyPreviousSceneObjects(); });
    EXPECT_TRUE(std::regex_match(output, std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n"))) << output;
    // The hook is due once even when the test has put nothing in the scene.
    EXPECT_EQ(gSceneUnloadedHooks, 1);
}

TEST_F(SceneUnload, UnloadingAFileDeletesItsLiveObjectsAndForgetsItsIDs)
{
    PreloadData* first = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
    PreloadData* second = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
    SerializedFileWriter writer;
    writer.AddObject(1, *first);
    writer.AddObject(2, *second);
    WriteFixture("bundlefile", writer);
    // The originals served only to fill the file. With them gone, the objects resolved below have
    // to come from the file.
    DestroyObjectWithChecks(first, 0);
    DestroyObjectWithChecks(second, 0);

    PersistentManager& persistent = PersistentManagerInstance();
    const int firstID = persistent.InstanceIdFor("bundlefile", 1);
    const int secondID = persistent.InstanceIdFor("bundlefile", 2);
    // Both objects must be live first, or the null checks after the unload would prove nothing.
    ASSERT_NE(PPtrResolve(firstID), nullptr);
    ASSERT_NE(PPtrResolve(secondID), nullptr);

    UnloadAllObjectsOfFile("bundlefile");
    // This lookup doesn't load anything, so the check can't bring the object back.
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(firstID), nullptr);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(secondID), nullptr);
    // Asking for the same path and local ID again must give another instance ID, which shows that
    // the old mapping was dropped along with the object.
    EXPECT_NE(persistent.InstanceIdFor("bundlefile", 1), firstID) << "a new load makes new objects";
}
