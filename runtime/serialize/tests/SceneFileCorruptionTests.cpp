// A written scene file (game objects, their component lists, transforms with
// children and father links) swept with every truncation and every
// single-bit flip, loaded both ways: as a scene integrated after the loading
// thread, and object by object on first use. Whatever the bytes, loading,
// awakening, walking and destroying the result end without a fault.
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/serialize/tests/CorruptionSweep.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "tools/writers/SerializedFileWriter.h"

#include <set>

using Qorta::GameObject;

namespace
{
const char kSceneFile[] = "level0";

class SceneFileCorruption : public StoredSceneTest
{
protected:
    // Root (Transform, TestBehaviour, TestPlain) with children A (Transform,
    // TestPlain) and B (Transform); A holds an inactive Leaf (Transform,
    // TestPlain). Returns the file's bytes and how many objects it holds.
    std::string WriteScene(int& objectCount)
    {
        GameObject* root = NewObject("Root");
        TransformOf(root)->SetLocalPosition(Vector3f(1, 2, 3));
        Add<TestBehaviour>(root, kClassTestBehaviour)->ChangeEnabled(true);
        Add<TestPlain>(root, kClassTestPlain);
        Transform* a = NewChild(TransformOf(root), "A");
        Add<TestPlain>(&a->GetGameObject(), kClassTestPlain);
        Transform* b = NewChild(TransformOf(root), "B");
        Transform* leaf = NewChild(a, "Leaf", false);
        Add<TestPlain>(&leaf->GetGameObject(), kClassTestPlain);

        SerializedFileWriter writer;
        int64_t localID = 0;
        for (GameObject* gameObject : {root, &a->GetGameObject(), &b->GetGameObject(), &leaf->GetGameObject()})
        {
            writer.AddObject(++localID, *gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
        }
        std::string bytes = writer.Build();
        DestroyGameObjectHierarchy(*root);
        SceneLog().clear();
        objectCount = (int)localID;
        return bytes;
    }

    // The walks every frame makes over what was loaded.
    static void WalkEverything()
    {
        std::vector<Object*> transforms;
        Object::FindAllDerivedObjectPointers(kClassTransform, &transforms, 0);
        for (Object* object : transforms)
        {
            Transform* transform = static_cast<Transform*>(object);
            transform->GetLocalToWorldMatrix();
            if (Qorta::Component* component = transform)
                if (GameObject* gameObject = component->GetGameObjectPtr())
                    gameObject->IsActiveInHierarchy();
        }
    }

    // Destroys what the load made: whole hierarchies from their roots first,
    // then whatever is left outside them.
    static void DestroyLoaded(const std::set<Object*>& before)
    {
        std::vector<int> gameObjects;
        Object::FindAllDerivedObjects(kClassGameObject, &gameObjects, 0);
        for (int instanceID : gameObjects)
        {
            GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
            Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
            if (gameObject != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
                DestroyGameObjectHierarchy(*gameObject);
        }
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(kClassObject, &live, 0);
        for (Object* object : live)
            if (before.count(object) == 0)
                DestroyObjectNoChecks(object);
    }

    static std::set<Object*> LiveObjects()
    {
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(kClassObject, &live, 0);
        return std::set<Object*>(live.begin(), live.end());
    }

    void LoadAsScene()
    {
        DynamicArray<int> instanceIDs;
        PersistentManagerInstance().LoadObjectsForIntegration(kSceneFile, nullptr, instanceIDs, -1, true, nullptr);
        PersistentManagerInstance().IntegrateAllThreadedObjects();
    }

    void LoadOnFirstUse(int objectCount)
    {
        for (int local = 1; local <= objectCount; ++local)
            PPtrResolve(PersistentManagerInstance().InstanceIdFor(kSceneFile, local));
    }
};
} // namespace

TEST_F(SceneFileCorruption, EveryCutAndBitFlipLoadsAwakesAndDestroysCleanly)
{
    int objectCount = 0;
    const std::string valid = WriteScene(objectCount);
    const std::set<Object*> before = LiveObjects();
    for (bool asScene : {true, false})
    {
        int loadedWhole = 0;
        SweepCorruptions(valid, [&](const std::string& bytes, const std::string& what) {
            SCOPED_TRACE(testing::Message() << (asScene ? "scene " : "first use ") << what);
            // Held in memory blocks as a downloaded container holds its files.
            TestMemoryBlocks blocks(bytes, kSerializedFileMemoryBlockSize);
            PersistentManagerInstance().LoadStreamFromMemory(kSceneFile, blocks.BlockAddresses(), 0, bytes.size());
            {
                ConsoleCapture console;
                if (asScene)
                    LoadAsScene();
                else
                    LoadOnFirstUse(objectCount);
                WalkEverything();
                std::vector<int> gameObjects;
                Object::FindAllDerivedObjects(kClassGameObject, &gameObjects, 0);
                loadedWhole += gameObjects.size() == 4 ? 1 : 0;
                DestroyLoaded(before);
                console.Finish();
            }
            EXPECT_EQ(LiveObjects(), before) << "nothing of the load is left";
            PersistentManagerInstance().ForgetFileInstanceIDs(kSceneFile);
            PersistentManagerInstance().CloseStream(kSceneFile);
            SceneLog().clear();
        });
        EXPECT_GT(loadedWhole, 0) << "flips inside bodies leave the scene loadable";
    }
}

TEST_F(SceneFileCorruption, AComponentEntryStoredUnderABaseClassTakesItsComponentsClass)
{
    GameObject* root = NewObject("Root");
    Transform* child = NewChild(TransformOf(root), "Child");
    GameObject& childObject = child->GetGameObject();
    SerializedFileWriter writer;
    writer.AddObject(1, *root);
    writer.AddObject(2, *TransformOf(root));
    writer.AddObject(3, childObject);
    writer.AddObject(4, *child);
    // Bodies are written when the file is built.
    childObject.ComponentEntries()[0].classID = kClassComponent;
    WriteFixture(kSceneFile, writer);
    childObject.ComponentEntries()[0].classID = kClassTransform;
    DestroyGameObjectHierarchy(*root);

    LoadAsScene();
    std::vector<Object*> transforms;
    Object::FindAllDerivedObjectPointers(kClassTransform, &transforms, 0);
    ASSERT_EQ(transforms.size(), 2u);
    Transform* loadedChild = static_cast<Transform*>(transforms[0]);
    if (loadedChild->GetParent() == nullptr)
        loadedChild = static_cast<Transform*>(transforms[1]);
    Transform* loadedRoot = loadedChild->GetParent();
    ASSERT_NE(loadedRoot, nullptr);
    GameObject& loadedChildObject = loadedChild->GetGameObject();
    EXPECT_EQ(loadedChildObject.ComponentClassIDAtIndex(0), kClassTransform);
    EXPECT_EQ(loadedChildObject.FindTransformComponent(), loadedChild);

    // Destroying the child unlinks it from its parent.
    DestroyGameObjectHierarchy(loadedChildObject);
    EXPECT_EQ(loadedRoot->GetChildrenCount(), 0);
}

// Stored component lists that name one component more than once, in one game
// object or in two: after the load each component is listed once, by the
// game object it refers back to, so that destroying the hierarchies frees
// each component once and leaves no list holding a freed one.
TEST_F(SceneFileCorruption, AComponentListedTwiceEndsUpListedOnce)
{
    struct Case
    {
        const char* name;
        bool secondListsIt; // else the first game object lists it twice
        bool refersToSecond;
    } cases[] = {
        {"listed twice by its game object", false, false},
        {"listed by another game object too", true, false},
        {"listed by the game object it does not refer to first", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::set<Object*> before = LiveObjects();
        GameObject* first = NewObject("First");
        GameObject* second = NewObject("Second");
        TestPlain* shared = Add<TestPlain>(first, kClassTestPlain);
        if (c.refersToSecond)
            shared->SetGameObjectInternal(second);
        SerializedFileWriter writer;
        writer.AddObject(1, *first);
        writer.AddObject(2, *TransformOf(first));
        writer.AddObject(3, *shared);
        writer.AddObject(4, *second);
        writer.AddObject(5, *TransformOf(second));
        GameObject* extraLister = c.secondListsIt ? second : first;
        extraLister->ComponentEntries().push_back(first->ComponentEntries()[1]);
        WriteFixture(kSceneFile, writer);
        extraLister->ComponentEntries().pop_back();
        shared->SetGameObjectInternal(first);
        DestroyGameObjectHierarchy(*first);
        DestroyGameObjectHierarchy(*second);

        {
            ConsoleCapture console;
            LoadAsScene();
            console.Finish();
        }
        std::vector<Object*> loaded;
        Object::FindAllDerivedObjectPointers(kClassGameObject, &loaded, 0);
        ASSERT_EQ(loaded.size(), 2u);
        std::vector<Object*> plains;
        Object::FindAllDerivedObjectPointers(kClassTestPlain, &plains, 0);
        ASSERT_EQ(plains.size(), 1u);
        Qorta::Component* component = static_cast<Qorta::Component*>(plains[0]);
        int listings = 0;
        for (Object* object : loaded)
        {
            GameObject* gameObject = static_cast<GameObject*>(object);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                if (gameObject->ComponentAtIndex(i) == component)
                {
                    ++listings;
                    EXPECT_EQ(component->GetGameObjectPtr(), gameObject) << "listed by the game object it refers to";
                }
        }
        ASSERT_EQ(listings, 1);

        for (Object* object : loaded)
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        EXPECT_EQ(LiveObjects(), before);
        PersistentManagerInstance().ForgetFileInstanceIDs(kSceneFile);
        PersistentManagerInstance().CloseStream(kSceneFile);
        SceneLog().clear();
    }
}
