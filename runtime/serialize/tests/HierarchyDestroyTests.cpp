// Destroying a hierarchy leaves nothing behind: objects added by destroy
// callbacks go with the rest, and components whose game object does not
// list them (stored that way) neither outlive it pointing at freed objects
// nor take others with them.
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>

using Qorta::GameObject;

namespace
{
// Live objects of a class and its derived classes.
std::vector<int> LiveObjects(ClassID classID)
{
    std::vector<int> objects;
    Object::FindAllDerivedObjects(classID, &objects, 0);
    return objects;
}

// A stored reference to a local ID of the same file.
std::string Reference(int64_t localID) { return Word(0) + Word((uint32_t)localID); }

// Stored bodies of a game object (its component entries and name, active)
// and of a transform at the origin, by local ID.
std::string GameObjectBytes(const std::vector<std::pair<ClassID, int64_t>>& list, const char* name)
{
    std::string bytes = Word((uint32_t)list.size());
    for (const auto& entry : list)
        bytes += Word((uint32_t)entry.first) + Reference(entry.second);
    return bytes + Word(0) + Str(name) + std::string("\0\0\1", 3);
}

std::string TransformBytes(int64_t gameObjectID, const std::vector<int64_t>& children, int64_t father)
{
    std::string bytes = Reference(gameObjectID);
    for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    bytes += Word((uint32_t)children.size());
    for (int64_t child : children)
        bytes += Reference(child);
    return bytes + Reference(father);
}

class HierarchyDestroy : public SceneTest
{
protected:
    void TearDown() override
    {
        Registered<GameObjectDestroySlots>().aboutToDestroy = nullptr;
        SceneTest::TearDown();
    }
};

// What the destroy callback of the first test does.
const char* gToldOf = nullptr;
GameObject* gAddTarget = nullptr;
} // namespace

TEST_F(HierarchyDestroy, ComponentsAddedByDestroyCallbacksGoWithTheHierarchy)
{
    // Each case: which game object the callback adds a component to when
    // it is told of the named one.
    struct Case
    {
        const char* toldOf;
        const char* addedTo;
    };
    const Case cases[] = {
        {"child", "root"},      // counted before the callback ran
        {"grandchild", "child"},
        {"root", "root"},       // counted after
        {"grandchild", "grandchild"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "told of " << test.toldOf << ", adds to " << test.addedTo);
        GameObject* root = NewObject("root");
        Transform* child = NewChild(TransformOf(root), "child");
        NewChild(child, "grandchild");
        Add<TestPlain>(root, kClassTestPlain);

        gToldOf = test.toldOf;
        gAddTarget = nullptr;
        std::vector<int> objects = LiveObjects(kClassGameObject);
        for (int id : objects)
        {
            GameObject* object = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(id));
            if (strcmp(object->GetObjectName(), test.addedTo) == 0)
                gAddTarget = object;
        }
        ASSERT_NE(gAddTarget, nullptr);
        Registered<GameObjectDestroySlots>().aboutToDestroy = [](GameObject& gameObject) {
            if (strcmp(gameObject.GetObjectName(), gToldOf) == 0)
                AddComponentByClassID(*gAddTarget, kClassTestPlain, nullptr, nullptr);
        };

        DestroyObjectWithChecks(root, 0);
        Registered<GameObjectDestroySlots>().aboutToDestroy = nullptr;
        EXPECT_TRUE(LiveObjects(kClassGameObject).empty());
        EXPECT_TRUE(LiveObjects(kClassComponent).empty()) << "the added component went too";
    }
}

// A deactivation handler below a game object mid-activation destroys the
// root above it: the game object is kept, detached, and must not go on
// naming the freed root as its parent.
TEST_F(HierarchyDestroy, GameObjectKeptMidActivationForgetsItsFreedParent)
{
    GameObject* root = NewObject("root");
    Transform* child = NewChild(TransformOf(root), "child");
    Transform* grandchild = NewChild(child, "grandchild");
    TestPlain* handler = Add<TestPlain>(grandchild->GetGameObjectPtr(), kClassTestPlain);
    int rootID = root->GetInstanceID();
    handler->onDeactivate = [root](TestPlain&) { DestroyObjectWithChecks(root, 0); };

    std::string output = Output([&] { child->GetGameObjectPtr()->SetActive(false); });
    EXPECT_NE(output.find("Cannot destroy GameObject while it is being activated or deactivated."), std::string::npos);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(rootID), nullptr);
    EXPECT_TRUE(child->FatherReference().IsNull());
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetChildrenCount(), 1);
    EXPECT_FALSE(child->GetGameObjectPtr()->IsActiveInHierarchy());
}

namespace
{
class StoredHierarchyDestroy : public StoredSceneTest
{
};
} // namespace

// An earlier awake of a load (a script) can destroy a game object whose own
// awake has not yet checked its stored component list: a component listed
// twice, or one listed by two game objects, still goes only once.
TEST_F(StoredHierarchyDestroy, AGameObjectDestroyedBeforeItsAwakeFreesEachComponentOnce)
{
    // Parent P: game object 1, transform 2, plain 5. Child C: game object 3,
    // transform 4 under P. Each case gives C's stored component list.
    struct Case
    {
        const char* name;
        std::vector<std::pair<ClassID, int64_t>> childList;
    };
    const Case cases[] = {
        {"its transform listed twice", {{kClassTransform, 4}, {kClassTransform, 4}}},
        {"a component of the parent listed", {{kClassTransform, 4}, {kClassTestPlain, 5}}},
        {"a plain component listed twice", {{kClassTransform, 4}, {kClassTestPlain, 6}, {kClassTestPlain, 6}}},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SerializedFileWriter writer;
        writer.AddObjectBytes(1, kClassGameObject, GameObjectBytes({{kClassTransform, 2}, {kClassTestPlain, 5}}, "P"));
        writer.AddObjectBytes(2, kClassTransform, TransformBytes(1, {4}, 0));
        writer.AddObjectBytes(3, kClassGameObject, GameObjectBytes(test.childList, "C"));
        writer.AddObjectBytes(4, kClassTransform, TransformBytes(3, {}, 2));
        writer.AddObjectBytes(5, kClassTestPlain, Reference(1));
        writer.AddObjectBytes(6, kClassTestPlain, Reference(3));
        std::string file = "level" + std::to_string(index++);
        WriteFixture(file, writer);

        LoadedObjectQueues queues;
        LoadSceneIntoQueues(file.c_str(), queues);
        std::vector<int> gameObjects;
        Object::FindAllDerivedObjects(kClassGameObject, &gameObjects, 0);
        GameObject* parent = nullptr;
        for (int id : gameObjects)
            if (GameObject* object = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(id)))
                if (strcmp(object->GetObjectName(), "P") == 0)
                    parent = object;
        ASSERT_NE(parent, nullptr);
        ConsoleCapture console;
        DestroyObjectWithChecks(parent, 0);
        queues.AwakeAll(kDidLoadThreaded);
        console.Finish();
        EXPECT_TRUE(LiveObjects(kClassGameObject).empty());
        std::vector<int> left = LiveObjects(kClassComponent);
        for (int id : left)
        {
            Qorta::Component* component = Qorta::AsComponent(Object::InstanceIDToObjectNoLock(id));
            ASSERT_NE(component, nullptr);
            // Left unresolved (an instance ID) or cleared, never an address of what went.
            const TaggedReference& reference = component->GameObjectReference();
            EXPECT_TRUE(reference.IsNull() || reference.IsInstanceID()) << Object::ClassName(component);
            EXPECT_EQ(component->GetGameObjectPtr(), nullptr);
            DestroyObjectWithChecks(component, 0);
        }
    }
}

// Stored links can name an object of the wrong kind: a component entry that
// names a game object, a child slot that names a game object, a component
// whose game object is a transform. Such a link is no link, but it must not
// keep the object's address either: nothing clears it when the object goes.
TEST_F(StoredHierarchyDestroy, LinksToObjectsOfTheWrongKindOutliveThemSafely)
{
    // P: game object 1 (transform 2, and an entry naming game object Q),
    // transform 2 (a child slot naming Q). Q: game object 3, transform 4.
    // Plain 5 names transform 2 as its game object.
    SerializedFileWriter writer;
    writer.AddObjectBytes(1, kClassGameObject, GameObjectBytes({{kClassTransform, 2}, {kClassTestPlain, 3}}, "P"));
    writer.AddObjectBytes(2, kClassTransform, TransformBytes(1, {3}, 0));
    writer.AddObjectBytes(3, kClassGameObject, GameObjectBytes({{kClassTransform, 4}}, "Q"));
    writer.AddObjectBytes(4, kClassTransform, TransformBytes(3, {}, 0));
    writer.AddObjectBytes(5, kClassTestPlain, Reference(2));
    WriteFixture("level0", writer);

    ConsoleCapture console;
    DynamicArray<int> instanceIDs;
    ASSERT_EQ(PersistentManagerInstance().LoadObjectsForIntegration("level0", nullptr, instanceIDs, -1, true, nullptr), 0);
    PersistentManagerInstance().IntegrateAllThreadedObjects();
    console.Finish();
    GameObject* p = nullptr;
    GameObject* q = nullptr;
    TestPlain* plain = nullptr;
    for (int id : instanceIDs)
    {
        Object* object = Object::InstanceIDToObjectNoLock(id);
        if (GameObject* found = Qorta::AsGameObject(object))
            (strcmp(found->GetObjectName(), "P") == 0 ? p : q) = found;
        if (object != nullptr && object->GetClassID() == kClassTestPlain)
            plain = static_cast<TestPlain*>(object);
    }
    ASSERT_TRUE(p != nullptr && q != nullptr && plain != nullptr);
    Transform* pTransform = TransformOf(p);
    ASSERT_NE(pTransform, nullptr);
    // Every way the links are read.
    for (int i = 0; i < p->GetComponentCount(); ++i)
        EXPECT_NE((Object*)p->ComponentAtIndex(i), (Object*)q);
    for (int i = 0; i < pTransform->GetChildrenCount(); ++i)
        EXPECT_EQ(pTransform->ChildAt(i), nullptr);
    EXPECT_EQ(plain->GetGameObjectPtr(), nullptr);
    p->IsActiveInHierarchy();

    DestroyObjectWithChecks(q, 0);
    // What named Q or a transform by address would now name freed memory.
    for (const auto& entry : p->ComponentEntries())
        EXPECT_TRUE(entry.component.IsInstanceID() || entry.component.RawValue() == (uintptr_t)pTransform);
    for (const TaggedReference& slot : pTransform->ChildrenReferences())
        EXPECT_TRUE(slot.IsInstanceID() || slot.IsNull());
    for (int i = 0; i < p->GetComponentCount(); ++i)
        p->ComponentAtIndex(i);
    for (int i = 0; i < pTransform->GetChildrenCount(); ++i)
        EXPECT_EQ(pTransform->ChildAt(i), nullptr);
    DestroyObjectWithChecks(p, 0);
    EXPECT_TRUE(plain->GameObjectReference().IsInstanceID() || plain->GameObjectReference().IsNull());
    EXPECT_EQ(plain->GetGameObjectPtr(), nullptr);
    DestroyObjectWithChecks(plain, 0);
    EXPECT_TRUE(LiveObjects(kClassGameObject).empty());
    EXPECT_TRUE(LiveObjects(kClassComponent).empty());
}
