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
