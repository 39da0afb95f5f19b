// Component searches over one hierarchy: up the parents, down the children
// with and without inactive objects, by exact class, and by script class.
#include "runtime/scripting/ComponentSearches.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
// A small tree that gives each search something to leave out. The subtree of a is inactive while
// root and b are active, and TestListener derives from TestPlain, so a search for TestPlain by
// derivation also returns the listeners, which the exact search skips.
class ComponentSearchesTest : public SceneTest
{
protected:
    // root (plain, listener)
    //   a (inactive; listener)
    //     a1 (plain)
    //   b (plain)
    void SetUp() override
    {
        SceneTest::SetUp();
        root = NewObject("root");
        rootPlain = Add<TestPlain>(root, kClassTestPlain);
        rootListener = Add<TestListener>(root, kClassTestListener);
        a = NewChild(TransformOf(root), "a")->GetGameObjectPtr();
        aListener = Add<TestListener>(a, kClassTestListener);
        a1 = NewChild(TransformOf(a), "a1")->GetGameObjectPtr();
        a1Plain = Add<TestPlain>(a1, kClassTestPlain);
        b = NewChild(TransformOf(root), "b")->GetGameObjectPtr();
        bPlain = Add<TestPlain>(b, kClassTestPlain);
        // Only a is switched off. a1 keeps its own setting but counts as inactive because its
        // parent is.
        a->Deactivate(0);
    }

    Qorta::GameObject *root, *a, *a1, *b;
    Qorta::Component *rootPlain, *rootListener, *aListener, *a1Plain, *bPlain;
};

TEST_F(ComponentSearchesTest, SearchesDownTheHierarchy)
{
    typedef std::vector<Qorta::Component*> List;
    struct Case
    {
        const char* name;
        std::function<void(List&)> search;
        // Order matters in the comparison. The walk goes depth first, with an object's components
        // ahead of its children's, so a1Plain comes before bPlain. Starting from the inactive a
        // without asking for inactive objects yields nothing, not even a's own listener.
        List expected;
    } cases[] = {
        {"derived, active only", [&](List& out) { CollectComponentsInChildren(*root, false, kClassTestPlain, out); },
         {rootPlain, rootListener, bPlain}},
        {"derived, inactive too", [&](List& out) { CollectComponentsInChildren(*root, true, kClassTestPlain, out); },
         {rootPlain, rootListener, aListener, a1Plain, bPlain}},
        {"from an inactive object", [&](List& out) { CollectComponentsInChildren(*a, false, kClassTestPlain, out); }, {}},
        {"exact class, active or not", [&](List& out) { CollectComponentsOfExactClassInChildren(*root, kClassTestPlain, out); },
         {rootPlain, a1Plain, bPlain}},
    };
    for (const Case& c : cases)
    {
        // A new list for each case keeps one search's results out of the next comparison.
        List found;
        c.search(found);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST_F(ComponentSearchesTest, SearchesUpTheParentsAndByClass)
{
    // a1 has no listener, so the search climbs. It returns the nearest one, on a, although a is
    // inactive; skipping inactive parents would give rootListener instead.
    EXPECT_EQ(FindComponentInParents(*a1, kClassTestListener), aListener);
    EXPECT_EQ(FindComponentInParents(*b, kClassTestListener), rootListener);
    EXPECT_EQ(FindComponentInParents(*a1, kClassTestBehaviour), nullptr);
    // Without a script the class alone decides, and the first match in component order wins:
    // rootPlain was added before rootListener.
    EXPECT_EQ(FindComponentOfClassOrScript(*root, kClassTestPlain, nullptr), rootPlain);
    EXPECT_EQ(FindComponentOfClassOrScript(*root, kClassMonoBehaviour, nullptr), nullptr) << "no script";
    Qorta::GameObject* bare = NewBareObject("bare");
    EXPECT_EQ(FindComponentInParents(*bare, kClassTestPlain), nullptr);
}
} // namespace

// What a change moves besides the shared count: the own count of each object
// whose components or activity in the hierarchy it changes, and no other's.
TEST_F(ComponentSearchesTest, AChangeMovesTheOwnCountsOfTheObjectsItChangesAlone)
{
    // Index i ties this array to names and to before, so a further object has to be added to both
    // arrays and to the three places that say 4.
    Qorta::GameObject* const all[] = {root, a, a1, b};
    const char* const names[] = {"root", "a", "a1", "b"};
    // The cases run in order on one hierarchy and build on each other. a is activated in the
    // second, so a1 is already active when it moves under b, and only its own count changes, not
    // that of the old or the new parent. For the same reason the last case finds four active
    // objects to switch off.
    struct Case
    {
        const char* name;
        // A failed ASSERT_NE leaves just the lambda, and the counts are still compared afterwards.
        std::function<void()> change;
        std::vector<Qorta::GameObject*> moved;
    } cases[] = {
        {"a component added to b", [&] { ASSERT_NE(Add<TestListener>(b, kClassTestListener), nullptr); }, {b}},
        {"a activated, under an active root", [&] { a->Activate(); }, {a, a1}},
        {"a1 moved under b", [&] { TransformOf(a1)->SetParent(TransformOf(b)); }, {a1}},
        {"root deactivated", [&] { root->Deactivate(0); }, {root, a, a1, b}},
    };
    for (const Case& c : cases)
    {
        uint32_t before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = all[i]->OwnComponentSetChanges();
        c.change();
        for (int i = 0; i < 4; ++i)
        {
            // Objects missing from the list are checked too: their counts must stay equal. For the
            // listed ones a difference is enough, whatever its size.
            const bool expected = std::find(c.moved.begin(), c.moved.end(), all[i]) != c.moved.end();
            EXPECT_EQ(all[i]->OwnComponentSetChanges() != before[i], expected) << c.name << ": " << names[i];
        }
    }
}
