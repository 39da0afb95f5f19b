// Destroying a hierarchy leaves nothing behind: objects added by destroy
// callbacks go with the rest, and components whose game object does not
// list them (stored that way) neither outlive it pointing at freed objects
// nor take others with them.
#include "runtime/core/tests/SceneTestFixture.h"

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

class HierarchyDestroy : public SceneTest
{
protected:
    void TearDown() override
    {
        SetGameObjectDestroyCallback(nullptr);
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
        SetGameObjectDestroyCallback([](GameObject& gameObject) {
            if (strcmp(gameObject.GetObjectName(), gToldOf) == 0)
                AddComponentByClassID(*gAddTarget, kClassTestPlain, nullptr, nullptr);
        });

        DestroyObjectWithChecks(root, 0);
        SetGameObjectDestroyCallback(nullptr);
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
