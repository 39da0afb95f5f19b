/*
 * Runs transform hierarchies through changes and checks that poses, child lists, cached world
 * matrices and change messages stay in step. A change walks down the subtree, where it drops
 * cached matrices, raises flags and counts, and hands listeners a mask: 1 for position, 2 for
 * rotation, 8 for scale, 32 for a new parent. Later tests cover the rigid carry anchor, by which a
 * receiver agrees not to hear moves that leave its pose relative to its parent alone. Several
 * tests compare the result with a slow model: the product of the local matrices, or a recursive
 * prediction of the walk.
 */
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

using Qorta::GameObject;

namespace
{
class Transforms : public SceneTest
{
protected:
    static void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], tolerance) << "axis " << i;
    }
    // q and -q describe the same turn and their dot products differ only in sign, so the absolute
    // value is compared with 1.
    static void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
    {
        EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-4f);
    }
    static std::vector<std::string> ChildNames(Transform* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; i < parent->GetChildrenCount(); ++i)
            names.push_back(parent->ChildAt(i)->GetObjectName());
        return names;
    }
};

Quaternionf Euler(float x, float y, float z)
{
    return Quaternionf::FromEulerRadians(Vector3f(x, y, z));
}
} // namespace

TEST_F(Transforms, ScaleKinds)
{
    // 0 is unit scale within a small tolerance, 1 uniform, 2 non-uniform, and 6 a scale with an
    // odd number of negative axes. So {1, -1, 1} mirrors and gives 6, while {-1, -1, 1} is only a
    // half turn and stays 2. {-1, -1, -1} is 6 as well, although its axes are equal.
    struct Case { Vector3f scale; int kind; } cases[] = {
        {{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{1, -1, 1}, 6}, {{-1, -1, -1}, 6}, {{-1, -1, 1}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        EXPECT_EQ(Transform::ClassifyScaleKind(c.scale), c.kind);
    }

    Transform* parent = TransformOf(NewObject("parent"));
    Transform* child = NewChild(parent, "child");
    // LocalToWorldMatrix returns the kind for the whole chain and not for the transform's own
    // scale, which alone would give 6 for the child.
    parent->SetLocalScale(Vector3f(1, -1, 1));
    child->SetLocalScale(Vector3f(1, 1, -1));
    Matrix4x4f world;
    EXPECT_EQ(child->LocalToWorldMatrix(world), 2) << "two mirrors cancel";
    EXPECT_EQ(parent->LocalToWorldMatrix(world), 6);
}

TEST_F(Transforms, ANewTransformIsTheIdentityFirstInItsObject)
{
    GameObject* object = NewObject("A");
    Transform* t = TransformOf(object);
    EXPECT_EQ(object->ComponentClassIDAtIndex(0), kClassTransform);
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::Identity());
    EXPECT_EQ(t->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(t->GetScaleKind(), 0);
    EXPECT_EQ(t->GetSiblingIndex(), 0);
    // A quaternion of zeros has no length to normalise and no direction, so setting it must end in
    // the identity.
    t->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::Identity());
}

TEST_F(Transforms, RefusedReparenting)
{
    Transform* root = TransformOf(NewObject("root"));
    Transform* child = NewChild(root, "child");
    Transform* grandchild = NewChild(child, "grandchild");
    Transform* other = TransformOf(NewObject("other"));
    Add<TestListener>(root->GetGameObjectPtr(), kClassTestListener);
    TestListener* listener = Add<TestListener>(child->GetGameObjectPtr(), kClassTestListener);

    // Both parents would close a loop in which a walk up to the root never ends. The refusal comes
    // before any message is sent or output written.
    struct Case { const char* name; Transform* target; Transform* newParent; } cases[] = {
        {"itself", child, child}, {"its descendant", child, grandchild},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        listener->beforeParentChanged = 0;
        std::string output = Output([&] { EXPECT_FALSE(c.target->SetParent(c.newParent)); });
        EXPECT_EQ(output, "");
        EXPECT_EQ(listener->beforeParentChanged, 0);
        EXPECT_EQ(child->GetParent(), root);
    }

    // The current parent in the middle of its deactivation walk.
    TestPlain* plain = listener;
    // Starts as true, so the check below also fails when the callback never runs.
    bool result = true;
    // Deactivating the root reaches child, whose component then tries to take grandchild away
    // while its own object is still being deactivated.
    plain->onDeactivate = [&](TestPlain&) { result = grandchild->SetParent(other); };
    std::string output = Output([&] { root->GetGameObjectPtr()->Deactivate(0); });
    EXPECT_FALSE(result);
    EXPECT_NE(output.find("Cannot change GameObject hierarchy while activating or deactivating the parent."), std::string::npos);
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    plain->onDeactivate = nullptr;

    other->GetGameObjectPtr()->MarkBeingDestroyed();
    EXPECT_FALSE(grandchild->SetParent(other)) << "a parent being destroyed";
    EXPECT_EQ(grandchild->GetParent(), child);
}

TEST_F(Transforms, ReparentingMessagesAndTheSameParentAgain)
{
    Transform* root = TransformOf(NewObject("root"));
    Transform* a = NewChild(root, "a");
    NewChild(root, "b");
    TestListener* listener = Add<TestListener>(a->GetGameObjectPtr(), kClassTestListener);
    TestListener* parentListener = Add<TestListener>(root->GetGameObjectPtr(), kClassTestListener);

    // 43 is 32 + 8 + 2 + 1, as the world pose may change with the parent. Option 1 keeps the world
    // pose and leaves just 32; adding option 8 sends nothing at all. The old and the new parent
    // are the same object here, which therefore counts two messages.
    struct Case { int options; std::vector<int> masks; int parentChanged; int childrenChanged; } cases[] = {
        {0, {43}, 1, 2}, {1, {32}, 1, 2}, {1 | 8, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        listener->changedMasks.clear();
        listener->parentChanged = 0;
        parentListener->childrenChanged = 0;
        ASSERT_TRUE(a->SetParent(root, c.options));
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "a"}));
        EXPECT_EQ(listener->changedMasks, c.masks);
        EXPECT_EQ(listener->parentChanged, c.parentChanged);
        EXPECT_EQ(parentListener->childrenChanged, c.childrenChanged) << "old and new parent are both told";
        EXPECT_FALSE(a->IsMatrixCacheValid());
        EXPECT_TRUE(a->GetHasChanged());
        // SetParent puts the transform at the end, so it is moved back in front to start the next
        // case from a, b. The counters are cleared after this, so its own messages do not count.
        a->SetAsFirstSibling();
    }
}

TEST_F(Transforms, KeepingTheWorldPose)
{
    Transform* parent = TransformOf(NewObject("parent"));
    // Both scales are uniform, so the world pose can be kept by a local position, rotation and
    // scale; a non-uniform parent scale could need a shear.
    parent->SetLocalTRS(Vector3f(1, 2, 3), Euler(0.3f, 0.5f, 0.1f), Vector3f(2, 2, 2));
    Transform* child = TransformOf(NewObject("child"));
    child->SetLocalTRS(Vector3f(-4, 0.5f, 7), Euler(0.2f, -0.4f, 0.9f), Vector3f(3, 3, 3));

    ASSERT_TRUE(child->SetParent(parent, Transform::kWorldPoseStays));
    ExpectNear(child->WorldPosition(), Vector3f(-4, 0.5f, 7));
    ExpectSameRotation(child->WorldRotation(), Euler(0.2f, -0.4f, 0.9f));
    // World scale 3 under a parent of scale 2: 3 / 2 = 1.5.
    ExpectNear(child->GetLocalScale(), Vector3f(1.5f, 1.5f, 1.5f));

    ASSERT_TRUE(child->SetParent(nullptr, 0));
    ExpectNear(child->GetLocalScale(), Vector3f(1.5f, 1.5f, 1.5f)); // without option 1 the local values stay
}

TEST_F(Transforms, KeepingTheWorldPoseUnderAZeroScaleAxisKeepsTheLocalScale)
{
    Transform* flat = TransformOf(NewObject("flat"));
    // The zero reaches parent's world scale, and no local y under it could give the child its
    // world scale of 3. The local scale is kept instead of becoming infinite, and the scale kind
    // must fit it: {2, 3, 4} is non-uniform, 2.
    flat->SetLocalScale(Vector3f(1, 0, 1));
    Transform* parent = NewChild(flat, "parent");
    Transform* child = TransformOf(NewObject("child"));
    child->SetLocalScale(Vector3f(2, 3, 4));

    ASSERT_TRUE(child->SetParent(parent, Transform::kWorldPoseStays));
    EXPECT_EQ(child->GetLocalScale(), Vector3f(2, 3, 4));
    EXPECT_EQ(child->GetScaleKind(), 2);
}

TEST_F(Transforms, SiblingIndices)
{
    Transform* root = TransformOf(NewObject("root"));
    for (const char* name : {"a", "b", "c", "d"})
        NewChild(root, name);
    // The listener sits on "c" alone, which is why the masks are checked only when the moved child
    // carries one.
    TestListener* listener = Add<TestListener>(root->ChildAt(2)->GetGameObjectPtr(), kClassTestListener);

    // The cases run on one list, each from the order the last one left. Indices are clamped: -1
    // means 0 and 99 the end. Moving the child already first to 0 sends nothing, while moving the
    // child already at 1 to 1 still sends the message, 128.
    struct Case { const char* child; int index; std::vector<std::string> order; bool moved; } cases[] = {
        {"c", -1, {"c", "a", "b", "d"}, true},  {"c", 0, {"c", "a", "b", "d"}, false},
        {"c", 99, {"a", "b", "d", "c"}, true},  {"c", 1, {"a", "c", "b", "d"}, true},
        {"c", 1, {"a", "c", "b", "d"}, true},   {"a", 3, {"c", "b", "d", "a"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.child << " to " << c.index);
        listener->changedMasks.clear();
        Transform* child = root->FindByPath(c.child);
        child->SetSiblingIndex(c.index);
        EXPECT_EQ(ChildNames(root), c.order);
        if (child->GetGameObjectPtr()->FindComponentExactClass(kClassTestListener) != nullptr)
        {
            EXPECT_EQ(listener->changedMasks, c.moved ? std::vector<int>{128} : std::vector<int>{});
        }
    }
    EXPECT_EQ(root->FindByPath("b")->GetSiblingIndex(), 1);
    EXPECT_EQ(root->GetSiblingIndex(), 0);
}

TEST_F(Transforms, PathSearch)
{
    Transform* root = TransformOf(NewObject("R"));
    Transform* firstA = NewChild(root, "A");
    // Two children share the name "A" and only the second has a "B", so a search that stops at the
    // first "A" would miss the path "A/B".
    Transform* secondA = NewChild(root, "A");
    Transform* b = NewChild(secondA, "B");
    Transform* sibling = NewChild(root, "S");
    Transform* cube = TransformOf(NewObject("Cube"));

    // A leading slash restarts the search among the roots, wherever the call was made: from b,
    // "/R/S" leads to sibling. The name of a path step must match in full, so "/Cube1" does not
    // find "Cube".
    struct Case { const char* name; Transform* from; const char* path; Transform* expected; } cases[] = {
        {"empty path", root, "", root},
        {".. on a root", root, "..", nullptr},
        {"..", firstA, "..", root},
        {"../sibling", firstA, "../S", sibling},
        {"duplicate names, the second matches", root, "A/B", b},
        {"first of two", root, "A", firstA},
        {"missing", root, "X", nullptr},
        {"absolute root", b, "/R", root},
        {"absolute path", b, "/R/S", sibling},
        {"absolute non-root", root, "/A", nullptr},
        {"another root", root, "/Cube", cube},
        {"longer name", root, "/Cube1", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.from->FindByPath(c.path), c.expected);
    }
    EXPECT_EQ(FindSceneTransformByPath("Cube1"), nullptr);
    EXPECT_EQ(FindSceneTransformByPath("A/B"), b) << "a relative scene search starts at any active object";
    EXPECT_EQ(root->FindDescendantByName("B"), b);
    // A built path leaves out the transform it starts from, so FindByPath can follow it from
    // there. When that one is not an ancestor, the name of the root is included.
    EXPECT_EQ(b->BuildPathFrom(root), "A/B");
    EXPECT_EQ(b->BuildPathFrom(sibling), "R/A/B") << "not an ancestor: the path runs to the root";
    EXPECT_EQ(b->BuildPathFrom(b), "");
}

TEST_F(Transforms, RepairOfStoredChildLists)
{
    Transform* parent = TransformOf(NewObject("parent"));
    Transform* child = NewChild(parent, "child");
    Transform* stranger = TransformOf(NewObject("stranger"));
    // The raw list is edited past SetParent to make what bad stored data could hold: a second link
    // to child, a link to a transform that names no parent, and an ID without an object.
    Transform::TransformChildren& children = parent->ChildrenReferences();
    children.push_back(TaggedReference(child));
    children.push_back(TaggedReference(stranger));
    children.push_back(TaggedReference::FromInstanceID(-77777));
    std::string output = Output([&] { parent->CheckConsistency(); });
    for (const char* message : {"CheckConsistency: Transform child can't be loaded",
                                "CheckConsistency: Transform child has another parent",
                                "CheckConsistency: Transform child is linked multiple times to parent; removed "
                                "extraneous links from parent"})
        EXPECT_NE(output.find(message), std::string::npos) << message;
    EXPECT_EQ(ChildNames(parent), std::vector<std::string>{"child"});

    // RemoveChild takes the slot out of the parent's list but leaves the child's own parent
    // reference, from which CheckConsistency can mend the list.
    parent->RemoveChild(child);
    child->CheckConsistency();
    EXPECT_EQ(ChildNames(parent), std::vector<std::string>{"child"}) << "a child missing from its parent is put back";
}

TEST_F(Transforms, LongStoredChildListsKeepTheFirstOfRepeatedSlots)
{
    // Repeats (the child at "repeated", inserted again before slot "at") in
    // the short scan at the head of a list and in the set beyond it, which
    // grows several times over 300 children.
    struct Repeat
    {
        int repeated;
        int at;
    };
    // The six repeats name five children, since 3 occurs twice; it must still be reported once,
    // which makes 5 reports.
    const std::vector<Repeat> repeats = {{0, 10}, {3, 100}, {3, 250}, {40, 41}, {299, 300}, {150, 151}};
    const int kChildren = 300;
    Transform* parent = TransformOf(NewObject("parent"));
    std::vector<std::string> names;
    std::vector<Transform*> children;
    for (int i = 0; i < kChildren; ++i)
    {
        names.push_back("c" + std::to_string(i));
        children.push_back(NewChild(parent, names.back().c_str()));
    }
    Transform::TransformChildren& slots = parent->ChildrenReferences();
    // An insert shifts the slots behind it. With 151 filled first, child 299 sits in slot 300 and
    // its repeat goes directly before it instead of after. The result is the same, as whichever
    // link comes first still stands between c298 and the end.
    for (auto repeat = repeats.rbegin(); repeat != repeats.rend(); ++repeat)
        slots.insert(slots.begin() + repeat->at, TaggedReference(children[(size_t)repeat->repeated]));
    ASSERT_EQ(parent->GetChildrenCount(), kChildren + (int)repeats.size());

    std::string output = Output([&] { parent->CheckConsistency(); });
    const std::string message = "Transform child is linked multiple times to parent";
    size_t reports = 0;
    for (size_t at = output.find(message); at != std::string::npos; at = output.find(message, at + 1))
        ++reports;
    EXPECT_EQ(reports, 5u) << "once for each child repeated:\n" << output;
    // The names are unique, so equality shows that each child kept one slot and that the order
    // held.
    EXPECT_EQ(ChildNames(parent), names);
}

TEST_F(Transforms, TheCachedWorldMatrixOfA40LevelChainMatchesTheNaiveProduct)
{
    std::vector<Transform*> chain{TransformOf(NewObject("0"))};
    for (int i = 1; i < 40; ++i)
        chain.push_back(NewChild(chain.back(), std::to_string(i).c_str()));
    // Small turns and near-unit scales keep 40 products well inside the float range, and a mirror
    // at every fifth level (0, 5, 10 and so on) makes the sign of the chain change on the way
    // down.
    for (int i = 0; i < 40; ++i)
        chain[i]->SetLocalTRS(Vector3f(0.5f, (float)(i % 3), -0.25f), Euler(0.01f * i, 0.02f, -0.015f * i),
                              Vector3f(1.01f, i % 5 == 0 ? -1.0f : 0.99f, 1.0f));

    // The plain definition: local matrices multiplied from the root down, with no cache involved.
    auto naive = [&](int depth) {
        Matrix4x4f product = Matrix4x4f::FromRotationTranslationScale(chain[0]->GetLocalPosition(), chain[0]->GetLocalRotation(),
                                                                      chain[0]->GetLocalScale());
        for (int i = 1; i <= depth; ++i)
        {
            Matrix4x4f local = Matrix4x4f::FromRotationTranslationScale(chain[i]->GetLocalPosition(),
                                                                        chain[i]->GetLocalRotation(), chain[i]->GetLocalScale());
            Matrix4x4f out;
            MultiplyMatrices4x4(&product, &local, &out);
            product = out;
        }
        return product;
    };
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step == 0 ? "fresh" : "after a change at level 20");
        for (int depth : {39, 35, 5})
        {
            Matrix4x4f cached;
            chain[depth]->LocalToWorldMatrix(cached);
            EXPECT_TRUE(Matrix4x4f::CompareApproximately(cached, naive(depth), 1e-3f)) << "depth " << depth;
            EXPECT_TRUE(chain[depth]->IsMatrixCacheValid());
        }
        // The second pass sets the position the transform already has, and the caches below are
        // expected to drop again.
        chain[20]->SetLocalPosition(Vector3f(3, -2, 1));
        EXPECT_FALSE(chain[39]->IsMatrixCacheValid());
        // Level 19 was never asked for its own matrix: the walk for level 39 filled its cache on
        // the way.
        EXPECT_TRUE(chain[19]->IsMatrixCacheValid()) << "above the change the cache stays";
    }
    ExpectNear(chain[39]->WorldPosition(), naive(39).GetPosition(), 1e-3f);
}

TEST_F(Transforms, ChangeMessagesReachOnlyListeningObjectsButEveryCache)
{
    Transform* root = TransformOf(NewObject("root"));
    Transform* quiet = NewChild(root, "quiet");
    Transform* loud = NewChild(quiet, "loud");
    Matrix4x4f world;
    loud->LocalToWorldMatrix(world);
    loud->SetHasChanged(false);

    // No TestListener has been added yet; cache and flag must follow anyway, since later readers
    // depend on them and not on a message.
    root->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_FALSE(loud->IsMatrixCacheValid());
    EXPECT_TRUE(loud->GetHasChanged());

    TestListener* listener = Add<TestListener>(loud->GetGameObjectPtr(), kClassTestListener);
    // A mask grows on the way down, as a parent's turn or scale also moves its children: rotation
    // 2 at the root arrives as 2 + 1 = 3. An immediate scale change sends 8 + 2 + 1 = 11.
    struct Case { const char* name; std::function<void()> change; std::vector<int> masks; } cases[] = {
        {"rotation at the root", [&] { root->SetLocalRotation(Euler(0, 1, 0)); }, {3}},
        {"scale of the parent", [&] { quiet->SetLocalScale(Vector3f(2, 2, 2)); }, {11}},
        {"own position", [&] { loud->SetLocalPosition(Vector3f(0, 1, 0)); }, {1}},
        {"deferred, then flushed once", [&] {
             // Deferred writes collect bits until the flush sends them in one message: position 1
             // and scale 8 make 9. The negated quaternion is the same turn and adds no 2.
             loud->SetLocalPositionDeferred(Vector3f(0, 2, 0));
             loud->SetLocalScaleDeferred(Vector3f(3, 3, 3));
             loud->SetLocalRotationDeferred(-loud->GetLocalRotation());
             root->FlushPendingChanges();
         }, {9}},
        {"a rotation about a null axis", [&] { loud->RotateAround(Vector3f(0, 0, 0), 1.0f); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        listener->changedMasks.clear();
        c.change();
        EXPECT_EQ(listener->changedMasks, c.masks);
    }
}

TEST_F(Transforms, WorldConversionsAndZeroScaleAxes)
{
    Transform* parent = TransformOf(NewObject("parent"));
    // The parent is flat on y, so converting a world position to local would divide by 0 there.
    parent->SetLocalTRS(Vector3f(1, 2, 3), Euler(0, 1.5707964f, 0), Vector3f(2, 0, 1));
    Transform* child = NewChild(parent, "child");
    child->SetWorldPosition(Vector3f(5, 7, 1));
    Vector3f local = child->GetLocalPosition();
    EXPECT_TRUE(std::isfinite(local.y));
    EXPECT_EQ(local.y, 0.0f) << "a zero scale axis converts to 0, not infinity";

    // Without the zero axis the conversions can be undone, so they are checked by going there and
    // back.
    parent->SetLocalScale(Vector3f(2, 2, 2));
    child->SetWorldPosition(Vector3f(5, 7, 1));
    ExpectNear(child->WorldPosition(), Vector3f(5, 7, 1));
    Matrix4x4f toLocal = child->WorldToLocalMatrix();
    ExpectNear(toLocal.MultiplyPoint3(Vector3f(5, 7, 1)), Vector3f(0, 0, 0));
    ExpectNear(child->InverseTransformPointRecursive(child->TransformPoint(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));
    EXPECT_EQ(child->HierarchyDepth(), 1);
    EXPECT_EQ(child->FindRoot(), parent);
}

// The world scale's diagonal works out only the three sums it returns: on
// random hierarchies (turns, mirrored, zero and far-off scales) each is, bit
// for bit, the diagonal of the whole scale matrix, also given the rotation
// of the pose walk.
TEST_F(Transforms, TheWorldScaleDiagonalIsBitForBitTheScaleMatrixDiagonal)
{
    // A fixed seed, so the engine gives the same numbers on each run.
    std::mt19937 random(78);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Chained down a hierarchy, the extreme factors can leave the float range: 3e18 cubed is
    // 2.7e55, past the limit of about 3.4e38. Even then both ways must agree.
    const float scales[] = {1.0f, -1.0f, 0.0f, 2.5f, -0.3f, 1e-20f, 3e18f, 1.0000001f};
    const auto scale = [&] {
        return random() % 3 == 0 ? scales[random() % 8] : unit(random) * 4.0f;
    };
    std::vector<Transform*> nodes;
    for (int i = 0; i < 200; ++i)
    {
        Transform* parent = nodes.empty() || random() % 6 == 0 ? nullptr : nodes[random() % nodes.size()];
        Transform* t = parent != nullptr ? NewChild(parent, "n") : TransformOf(NewObject("root"));
        const Quaternionf turn = random() % 4 == 0 ? Quaternionf::Identity()
                                                   : Quaternionf(unit(random), unit(random), unit(random), unit(random));
        t->SetLocalTRS(Vector3f(unit(random), unit(random), unit(random)), turn, Vector3f(scale(), scale(), scale()));
        nodes.push_back(t);
    }
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const Matrix3x3f full = nodes[i]->WorldScaleMatrixNoRotation();
        const Vector3f expected(full.Get(0, 0), full.Get(1, 1), full.Get(2, 2));
        Vector3f position;
        Quaternionf rotation;
        nodes[i]->WorldPositionAndRotation(position, rotation);
        // Compared with memcmp and not ==, since the promise is about bits: it tells 0 from -0 and
        // lets a NaN equal the same NaN.
        for (const Vector3f& got : {nodes[i]->WorldScaleDiagonal(), nodes[i]->WorldScaleDiagonal(rotation)})
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << "node " << i << " depth " << nodes[i]->HierarchyDepth() << ": " << got.x << " " << got.y << " "
                << got.z << " against " << expected.x << " " << expected.y << " " << expected.z;
    }
}

// The raise count moves once for each flag that goes from clear to set, by a
// pose change, a change of an ancestor or a plain set; a flag already set
// (nobody cleared it) does not count again.
TEST_F(Transforms, TheRaiseCountMovesOnlyWhenAClearedFlagIsSetAgain)
{
    Transform* root = TransformOf(NewObject("root"));
    Transform* child = NewChild(root, "child");
    Transform* grandchild = NewChild(child, "grandchild");
    struct Case { const char* name; std::vector<Transform*> cleared; std::function<void()> change; uint64_t raises; } cases[] = {
        {"own position", {child}, [&] { child->SetLocalPosition(Vector3f(1, 0, 0)); }, 1},
        {"an ancestor's scale", {child, grandchild}, [&] { root->SetLocalScale(Vector3f(2, 2, 2)); }, 2},
        {"only the cleared one counts", {grandchild}, [&] { root->SetLocalPosition(Vector3f(0, 3, 0)); }, 1},
        {"a plain set", {root}, [&] { root->SetHasChanged(true); }, 1},
        {"a set flag set again", {}, [&] { child->SetLocalPosition(Vector3f(5, 0, 0)); }, 0},
        {"a clear alone", {}, [&] { child->SetHasChanged(false); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Raised everywhere first, and then cleared just where the case says; the count is read
        // only after this, because raising moves it too. A root move touches three transforms, but
        // with grandchild alone cleared it counts 1.
        root->SetHasChanged(true);
        child->SetHasChanged(true);
        grandchild->SetHasChanged(true);
        for (Transform* t : c.cleared)
            t->SetHasChanged(false);
        const uint64_t before = Transform::ChangedFlagRaiseCount();
        c.change();
        EXPECT_EQ(Transform::ChangedFlagRaiseCount() - before, c.raises);
    }
}

// The change count moves on every raise of the flag, set already or not, and
// on pose writes that raise none, its own or one above; reads and clears leave it.
TEST_F(Transforms, TheChangeCountMovesOnEveryChangeOfThePoseOrAPoseAbove)
{
    Transform* root = TransformOf(NewObject("root"));
    Transform* child = NewChild(root, "child");
    Transform* other = TransformOf(NewObject("other"));
    Transform* stranger = TransformOf(NewObject("stranger"));
    // The cases build on one another: from "a new parent" on, child hangs under other, so the
    // changes above it are made there and no longer at root.
    struct Case { const char* name; std::function<void()> change; bool moves; } cases[] = {
        {"own position, flag set", [&] { child->SetLocalPosition(Vector3f(1, 0, 0)); }, true},
        {"own position, flag clear", [&] { child->SetHasChanged(false); child->SetLocalPosition(Vector3f(2, 0, 0)); }, true},
        {"an ancestor's rotation", [&] { root->SetLocalRotation(Quaternionf(0, 0, 1, 0)); }, true},
        {"a new parent", [&] { child->SetParent(other); }, true},
        {"a silent world position", [&] { child->SetWorldPositionSilently(Vector3f(0, 4, 0)); }, true},
        {"a deferred scale", [&] { child->SetLocalScaleDeferred(Vector3f(3, 3, 3)); }, true},
        {"a silent pose above", [&] { other->SetWorldPositionAndRotationSilently(Vector3f(1, 2, 3), Quaternionf(0, 0, 1, 0)); }, true},
        {"a silent world rotation above", [&] { other->SetWorldRotationSilently(Quaternionf::Identity()); }, true},
        {"a deferred position above", [&] { other->SetLocalPositionDeferred(Vector3f(7, 0, 0)); }, true},
        {"a plain set", [&] { child->SetHasChanged(true); }, true},
        {"a read", [&] { (void)child->WorldPosition(); (void)child->WorldToLocalMatrix(); }, false},
        {"a clear", [&] { child->SetHasChanged(false); }, false},
        {"another hierarchy", [&] { NewChild(stranger, "s")->SetLocalPosition(Vector3f(9, 9, 9)); stranger->SetLocalScale(Vector3f(2, 2, 2)); stranger->SetWorldPositionSilently(Vector3f(4, 0, 0)); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t before = child->GetChangeCount();
        c.change();
        EXPECT_EQ(child->GetChangeCount() != before, c.moves);
    }
}

// A receiver that keeps only its pose relative to the parent may have the
// moves of the root that carry it along rigidly kept from it; everything
// else still reaches it, and the transform's own flags, count and cache
// follow every change either way.
TEST_F(Transforms, CarriedMovesStopOnlyAtAnAgreedReceiver)
{
    struct Scene
    {
        Transform* root;
        Transform* middle; // between the root and the child when asked for
        Transform* child;
        Transform* other;  // another root
        TestListener* listener;
    };
    const auto build = [&](bool withMiddle) {
        Scene s;
        s.root = TransformOf(NewObject("root"));
        s.middle = withMiddle ? NewChild(s.root, "middle") : nullptr;
        s.child = NewChild(withMiddle ? s.middle : s.root, "child");
        s.other = TransformOf(NewObject("other"));
        s.listener = Add<TestListener>(s.child->GetGameObjectPtr(), kClassTestListener);
        return s;
    };
    struct Case
    {
        const char* name;
        bool withMiddle;
        std::function<void(Scene&)> change;
        std::vector<int> masks;
    } cases[] = {
        {"a move of the root", false, [](Scene& s) { s.root->SetWorldPosition(Vector3f(1, 2, 3)); }, {}},
        {"a turn of the root", false, [](Scene& s) { s.root->SetWorldRotation(Euler(0, 1, 0)); }, {}},
        {"a scale of the root", false, [](Scene& s) { s.root->SetLocalScale(Vector3f(2, 2, 2)); }, {11}},
        {"its own position", false, [](Scene& s) { s.child->SetLocalPosition(Vector3f(0, 1, 0)); }, {1}},
        {"a deferred position, then the root moves", false,
         [](Scene& s) {
             // A pending change means the child's relative pose is no longer what its receiver
             // last heard, so the root's move may not be kept from it. Both arrive as one message,
             // 1.
             s.child->SetLocalPositionDeferred(Vector3f(0, 1, 0));
             s.root->SetWorldPosition(Vector3f(1, 0, 0));
         },
         {1}},
        {"a silent world position, then the root moves", false,
         [](Scene& s) {
             s.child->SetWorldPositionSilently(Vector3f(0, 1, 0));
             s.root->SetWorldPosition(Vector3f(1, 0, 0));
         },
         {1}},
        {"a new parent without messages, then it moves", false,
         [](Scene& s) {
             // The agreement was made for the old parent, so it does not cover a move of the new
             // one, which is heard.
             s.child->SetParent(s.other, Transform::kDisableTransformMessages);
             s.other->SetWorldPosition(Vector3f(1, 0, 0));
         },
         {1}},
        {"a component added, then the root moves", false,
         [&](Scene& s) {
             // The agreement speaks for one component. A second one on the object has agreed to
             // nothing, so the moves come through again.
             Add<TestBehaviour>(s.child->GetGameObjectPtr(), kClassTestBehaviour);
             s.root->SetWorldPosition(Vector3f(1, 0, 0));
         },
         {1}},
        {"a move that starts below the root", true, [](Scene& s) { s.middle->SetLocalPosition(Vector3f(1, 0, 0)); }, {1}},
        {"a move of the root through a parent that stays", true,
         [](Scene& s) { s.root->SetWorldPosition(Vector3f(1, 0, 0)); },
         {}},
        {"a scale of the root, then it moves", false,
         [](Scene& s) {
             // A scale change is heard and also ends the agreement, so the plain move after it is
             // heard as well: 11, then 1.
             s.root->SetLocalScale(Vector3f(2, 2, 2));
             s.root->SetWorldPosition(Vector3f(1, 0, 0));
         },
         {11, 1}},
        {"the parent given a new parent without messages, then that moves", true,
         [](Scene& s) {
             // child stays under middle, yet middle went to another root without a message; the
             // next move has to tell the child.
             s.middle->SetParent(s.other, Transform::kDisableTransformMessages);
             s.other->SetWorldPosition(Vector3f(1, 0, 0));
         },
         {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene s = build(c.withMiddle);
        Matrix4x4f world;
        // This order makes the checks below speak of the change alone: cache filled, anchor
        // agreed, flag cleared, count read.
        s.child->LocalToWorldMatrix(world);
        ASSERT_TRUE(s.child->SetRigidCarryAnchor(s.child->GetParent(), *s.listener));
        s.child->SetHasChanged(false);
        const uint32_t count = s.child->GetChangeCount();
        c.change(s);
        EXPECT_EQ(s.listener->changedMasks, c.masks);
        // These three hold with or without a message: keeping a move from the receiver must not
        // leave a stale matrix.
        EXPECT_NE(s.child->GetChangeCount(), count);
        EXPECT_FALSE(s.child->IsMatrixCacheValid());
        EXPECT_TRUE(s.child->GetHasChanged());
    }

    // Refused: an anchor that is not the parent, or a component asking while
    // another of its game object handles the message; the receivers then
    // hear every move.
    Scene notParent = build(false);
    EXPECT_FALSE(notParent.child->SetRigidCarryAnchor(notParent.other, *notParent.listener));
    notParent.root->SetWorldPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(notParent.listener->changedMasks, std::vector<int>{1});
    Scene shared = build(false);
    // The listener already handles the message on this object, so the second component cannot
    // agree for both.
    TestBehaviour* asking = Add<TestBehaviour>(shared.child->GetGameObjectPtr(), kClassTestBehaviour);
    ASSERT_NE(asking, nullptr);
    EXPECT_FALSE(shared.child->SetRigidCarryAnchor(shared.root, *asking));
    shared.root->SetWorldPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(shared.listener->changedMasks, std::vector<int>{1});
    // Refused below a stretched scale above the parent.
    Scene stretched = build(true);
    stretched.root->SetLocalScale(Vector3f(2, 1, 1));
    EXPECT_FALSE(stretched.child->SetRigidCarryAnchor(stretched.middle, *stretched.listener));
    // The listener has already heard the stretch of the root, so its list is emptied before the
    // move.
    stretched.listener->changedMasks.clear();
    stretched.root->SetWorldPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(stretched.listener->changedMasks, std::vector<int>{1});
}

// Random forests of receivers, agreed anchors, pending changes, leaves and
// deeper subtrees, moved at random: every transform below a change gets
// exactly the messages, count, flag and cache the rules above give it, and
// nothing outside the subtree changes.
TEST_F(Transforms, RandomMovesReachExactlyWhatTheCarryRulesSay)
{
    // Children are kept as indices, because nodes grows while the forest is built and pointers
    // into it would dangle.
    struct Node
    {
        Transform* transform;
        TestListener* listener;
        std::vector<size_t> children;
        bool root;
    };
    std::mt19937 random(74);
    const auto chance = [&](int percent) { return (int)(random() % 100) < percent; };
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<Node> nodes;
        const auto add = [&](Transform* parent) {
            Transform* t = parent != nullptr ? NewChild(parent, "n") : TransformOf(NewObject("root"));
            TestListener* listener = chance(50) ? Add<TestListener>(t->GetGameObjectPtr(), kClassTestListener) : nullptr;
            nodes.push_back(Node{t, listener, {}, parent == nullptr});
            return nodes.size() - 1;
        };
        for (int r = 0; r < 2; ++r)
        {
            // Two roots with 1 to 8 children each, about a third of which get 1 to 3 children of
            // their own.
            const size_t root = add(nullptr);
            for (int c = 1 + (int)(random() % 8); c > 0; --c)
            {
                const size_t child = add(nodes[root].transform);
                nodes[root].children.push_back(child);
                for (int g = chance(35) ? 1 + (int)(random() % 3) : 0; g > 0; --g)
                {
                    const size_t grandchild = add(nodes[child].transform);
                    nodes[child].children.push_back(grandchild);
                }
            }
        }
        for (int op = 0; op < 25; ++op)
        {
            // Before each step the caches are filled, the flags clear and the lists empty, so a
            // later difference comes from this step. Nothing is flushed here; the model reads what
            // deferred changes of earlier steps have left pending.
            for (Node& n : nodes)
            {
                if (n.listener != nullptr && !n.root && chance(60))
                    n.transform->SetRigidCarryAnchor(n.transform->GetParent(), *n.listener);
                if (n.listener != nullptr)
                    n.listener->changedMasks.clear();
                Matrix4x4f world;
                n.transform->LocalToWorldMatrix(world);
                n.transform->SetHasChanged(false);
            }
            struct Expected
            {
                std::vector<int> masks;
                uint32_t count;
                // Also predicts the cache: whatever raises the flag in a step drops the cached
                // matrix too.
                bool changed = false;
                const Transform* anchor;
            };
            std::vector<Expected> expected;
            for (const Node& n : nodes)
                expected.push_back(Expected{{}, n.transform->GetChangeCount(), false, n.transform->GetRigidCarryAnchor()});
            // What the walk gives each transform of the subtree.
            std::function<void(size_t, int, const Transform*)> reach = [&](size_t i, int mask, const Transform* by) {
                // Here by is the parent when that moved rigidly, and null otherwise or at the
                // start of the walk.
                Transform* t = nodes[i].transform;
                const int pending = t->GetPendingChangeMask();
                // A message is held back only when the anchor is the very parent that moved
                // rigidly and the transform has nothing pending of its own.
                const bool carriedPast = by != nullptr && by == t->GetRigidCarryAnchor() && pending == 0;
                const int own = mask | pending;
                if (t->WantsTransformChanged() && !carriedPast)
                    expected[i].masks.push_back(own);
                expected[i].count += 1;
                expected[i].changed = true;
                // Scale and parent changes end an agreement; position and rotation leave it.
                if ((own & (Transform::kScaleChanged | Transform::kParentChanged)) != 0)
                    expected[i].anchor = nullptr;
                // A walk starts rigid only at a root and with position and rotation bits alone:
                // mask 11 fails, as 11 & ~3 is 8. Further down it stays rigid until a transform
                // with a pending change, so children below that one hear the move.
                const bool rigid = by != nullptr ? pending == 0 : ((own & ~3) == 0 && nodes[i].root);
                // Each child gets at least the position bit, so a rotation, 2, goes on as 3.
                for (size_t child : nodes[i].children)
                    reach(child, own | Transform::kPositionChanged, rigid ? t : nullptr);
            };
            std::function<void(size_t)> countBelow = [&](size_t i) {
                // A deferred write moves the counts of the subtree but sends nothing, raises no
                // flag and keeps the caches.
                expected[i].count += 1;
                for (size_t child : nodes[i].children)
                    countBelow(child);
            };
            const int kind = (int)(random() % 5);
            // World moves, kinds 0 and 1, are drawn again until they hit a root; two roots exist,
            // so the loop ends.
            size_t target = random() % nodes.size();
            if (kind < 2)
                while (!nodes[target].root)
                    target = random() % nodes.size();
            const float value = (float)(random() % 7) + 1.0f;
            // The mask each kind starts with, indexed by kind; kind 4 is deferred and sends none.
            const int masks[] = {1, 2, 11, 1};
            // The prediction has to come before the call, since it reads pending masks and anchors
            // that the call may change.
            if (kind < 4)
                reach(target, masks[kind], nullptr);
            Transform* t = nodes[target].transform;
            switch (kind)
            {
            case 0: t->SetWorldPosition(Vector3f(value, 0, 1)); break;
            case 1: t->SetWorldRotation(Euler(0, value, 0)); break;
            case 2: t->SetLocalScale(chance(50) ? Vector3f(value, value, value) : Vector3f(value, 1, 1)); break;
            case 3: t->SetLocalPosition(Vector3f(0, value, 0)); break;
            default:
                countBelow(target);
                // The receiver is not told of this write yet, so the agreement ends, unlike with
                // SetLocalPosition, which sends its message at once. The offset is at least 1, so
                // the position truly changes.
                expected[target].anchor = nullptr;
                t->SetLocalPositionDeferred(t->GetLocalPosition() + Vector3f(value, 0, 0));
                break;
            }
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                SCOPED_TRACE(testing::Message() << "op " << op << " kind " << kind << " node " << i);
                const Node& n = nodes[i];
                if (n.listener != nullptr)
                {
                    EXPECT_EQ(n.listener->changedMasks, expected[i].masks);
                }
                EXPECT_EQ(n.transform->GetChangeCount(), expected[i].count);
                EXPECT_EQ(n.transform->GetHasChanged(), expected[i].changed);
                EXPECT_EQ(n.transform->IsMatrixCacheValid(), !expected[i].changed);
                EXPECT_EQ(n.transform->GetRigidCarryAnchor(), expected[i].anchor);
            }
        }
    }
}

// A rigid move carries runs of quiet leaves (agreed receivers or none, no
// pending change, no children) in one go; each child that needs more, at the
// start, inside or at the end of a run, in the look-ahead stretch or the
// last few, is reached as if every child were walked one by one.
TEST_F(Transforms, ARunOfCarriedLeavesEndsAtEachChildThatNeedsMore)
{
    // What makes the one child at Case::at different from the agreed, quiet leaves around it.
    enum Kind
    {
        kUnagreedReceiver,
        kPendingChange,
        kWithChild,
        // A child given through the list handed out, after a move found the
        // transform a leaf.
        kWithChildThroughList,
        kNamedByID,
        kNoReceiver,
    };
    struct Case
    {
        Kind kind;
        int at;
    } cases[] = {{kUnagreedReceiver, 0}, {kUnagreedReceiver, 5},  {kUnagreedReceiver, 13}, {kPendingChange, 2},
                 {kPendingChange, 12},   {kWithChild, 0},         {kWithChild, 7},          {kWithChild, 13},
                 {kWithChildThroughList, 3}, {kWithChildThroughList, 13}, {kNamedByID, 1}, {kNamedByID, 11},
                 {kNoReceiver, 4},       {kNoReceiver, 13}};
    // With fourteen children, 0 is the first and 13 the last; the cases put the odd child at both
    // ends and at places between.
    const int kChildren = 14;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << (int)c.kind << " at " << c.at);
        Transform* root = TransformOf(NewObject("root"));
        // The factory honours the class's alignment.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(root) % alignof(Transform), 0u);
        std::vector<Transform*> children;
        std::vector<TestListener*> listeners;
        for (int i = 0; i < kChildren; ++i)
        {
            Transform* child = NewChild(root, "child");
            // Child i sits at x = i, so its final world position shows which child was moved.
            child->SetLocalPosition(Vector3f((float)i, 0, 0));
            const bool listening = !(i == c.at && c.kind == kNoReceiver);
            TestListener* listener = listening ? Add<TestListener>(child->GetGameObjectPtr(), kClassTestListener) : nullptr;
            if (listener != nullptr && !(i == c.at && c.kind == kUnagreedReceiver))
            {
                ASSERT_TRUE(child->SetRigidCarryAnchor(root, *listener));
            }
            children.push_back(child);
            listeners.push_back(listener);
        }
        Transform* grandchild = nullptr;
        TestListener* grandListener = nullptr;
        if (c.kind == kWithChild)
        {
            grandchild = NewChild(children[(size_t)c.at], "grandchild");
            grandListener = Add<TestListener>(grandchild->GetGameObjectPtr(), kClassTestListener);
            // Agreed again after grandchild was added: the child is to stay silent while the walk
            // still goes through it to the grandchild, which has no anchor and hears 1.
            ASSERT_TRUE(children[(size_t)c.at]->SetRigidCarryAnchor(root, *listeners[(size_t)c.at]));
        }
        if (c.kind == kWithChildThroughList)
        {
            // This first move lets the walk see the child as a leaf. Then both sides of the link
            // are written by hand, the parent's list and the father reference, so no SetParent
            // call announces the new child.
            root->SetWorldPosition(Vector3f(0, 1, 0));
            Transform* parent = children[(size_t)c.at];
            grandchild = TransformOf(NewObject("grandchild"));
            grandListener = Add<TestListener>(grandchild->GetGameObjectPtr(), kClassTestListener);
            parent->ChildrenReferences().push_back(TaggedReference(grandchild));
            grandchild->FatherReference().SetObject(parent);
            // Filled and cleared so the checks at the end can see this cache drop and this flag
            // rise.
            Matrix4x4f world;
            grandchild->LocalToWorldMatrix(world);
            grandchild->SetHasChanged(false);
            grandListener->changedMasks.clear();
        }
        if (c.kind == kPendingChange)
            children[(size_t)c.at]->SetLocalPositionDeferred(Vector3f((float)c.at, 1, 0));
        // The slot goes back to naming its child by instance ID, as in data just read, so the walk
        // has to resolve it.
        if (c.kind == kNamedByID)
            root->ChildrenReferences()[(size_t)c.at].SetInstanceID(children[(size_t)c.at]->GetInstanceID());
        // Counted after the set-up, whose own changes move the counts as well.
        std::vector<uint32_t> counts;
        for (size_t i = 0; i < children.size(); ++i)
        {
            Matrix4x4f world;
            children[i]->LocalToWorldMatrix(world);
            children[i]->SetHasChanged(false);
            counts.push_back(children[i]->GetChangeCount());
            if (listeners[i] != nullptr)
                listeners[i]->changedMasks.clear();
        }

        root->SetWorldPosition(Vector3f(0, 5, 0));

        for (int i = 0; i < kChildren; ++i)
        {
            SCOPED_TRACE(testing::Message() << "child " << i);
            Transform* child = children[(size_t)i];
            EXPECT_EQ(root->ChildAt(i), child);
            // Exactly one more: a child both carried in a run and walked singly would show 2.
            EXPECT_EQ(child->GetChangeCount(), counts[(size_t)i] + 1);
            EXPECT_TRUE(child->GetHasChanged());
            EXPECT_FALSE(child->IsMatrixCacheValid());
            const bool pending = i == c.at && c.kind == kPendingChange;
            // The pending child was set to y = 1 and the root moves to y = 5, so it ends at 6.
            ExpectNear(child->WorldPosition(), Vector3f((float)i, pending ? 6.0f : 5.0f, 0));
            std::vector<int> masks;
            if (i == c.at && c.kind == kUnagreedReceiver)
                masks = {Transform::kPositionChanged};
            if (pending)
                masks = {Transform::kPositionChanged};
            if (listeners[(size_t)i] != nullptr)
            {
                EXPECT_EQ(listeners[(size_t)i]->changedMasks, masks);
            }
        }
        if (grandchild != nullptr)
        {
            EXPECT_TRUE(grandchild->GetHasChanged());
            EXPECT_FALSE(grandchild->IsMatrixCacheValid());
            EXPECT_EQ(grandListener->changedMasks, std::vector<int>{Transform::kPositionChanged});
        }
    }
}

// Random hierarchies of wide roots edited between moves (children given to
// transforms a move has found to be leaves, reparented, reordered, moved
// locally): after each edit and each rigid move of a root, every cached
// world matrix is the product of the local values up the chain, and a moved
// root's whole subtree has its change flag raised.
TEST_F(Transforms, RandomEditsBetweenRigidMovesKeepEveryCachedMatrixTrue)
{
    std::mt19937 random(7474);
    const auto below = [&](int n) { return (int)(random() % (uint32_t)n); };
    // nodes and listeners run in parallel; a null listener marks a transform without one.
    std::vector<Transform*> nodes;
    std::vector<TestListener*> listeners;
    const auto add = [&](Transform* parent) {
        Transform* t = parent != nullptr ? NewChild(parent, "n") : TransformOf(NewObject("root"));
        t->SetLocalPosition(Vector3f((float)below(5), (float)below(3), 0));
        listeners.push_back(below(2) == 0 ? Add<TestListener>(t->GetGameObjectPtr(), kClassTestListener) : nullptr);
        nodes.push_back(t);
    };
    for (int r = 0; r < 3; ++r)
    {
        add(nullptr);
        Transform* root = nodes.back();
        // Each root gets 10 to 29 children, so moves meet long runs of leaves.
        for (int c = 10 + below(20); c > 0; --c)
            add(root);
    }
    // Goes upward from t, so each parent's matrix is multiplied on the left of the product so far.
    const auto naive = [](const Transform* t) {
        Matrix4x4f product = Matrix4x4f::FromRotationTranslationScale(t->GetLocalPosition(), t->GetLocalRotation(),
                                                                      t->GetLocalScale());
        for (const Transform* p = t->GetParent(); p != nullptr; p = p->GetParent())
        {
            Matrix4x4f local = Matrix4x4f::FromRotationTranslationScale(p->GetLocalPosition(), p->GetLocalRotation(),
                                                                        p->GetLocalScale());
            Matrix4x4f out;
            MultiplyMatrices4x4(&local, &product, &out);
            product = out;
        }
        return product;
    };
    // Reading the matrix also fills the cache, so an entry that a later change fails to drop shows
    // up as a wrong matrix at the next call.
    const auto expectTrue = [&](const char* when) {
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            Matrix4x4f cached;
            nodes[i]->LocalToWorldMatrix(cached);
            EXPECT_TRUE(Matrix4x4f::CompareApproximately(cached, naive(nodes[i]), 1e-3f)) << when << " node " << i;
        }
    };
    for (int op = 0; op < 400; ++op)
    {
        SCOPED_TRACE(testing::Message() << "op " << op);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // About two in three receivers below a root ask; a refused anchor only means more
            // messages, so the answer is not looked at.
            if (listeners[i] != nullptr && nodes[i]->GetParent() != nullptr && below(3) != 0)
                nodes[i]->SetRigidCarryAnchor(nodes[i]->GetParent(), *listeners[i]);
            nodes[i]->SetHasChanged(false);
        }
        Transform* t = nodes[(size_t)below((int)nodes.size())];
        Transform* other = nodes[(size_t)below((int)nodes.size())];
        switch (below(6))
        {
        case 0:
            // A parent from the transform's own subtree would be refused, as RefusedReparenting
            // shows.
            if (!other->IsDescendantOrSelfOf(t))
                t->SetParent(other, below(2) == 0 ? Transform::kWorldPoseStays : 0);
            break;
        case 1:
            if (t->GetParent() != nullptr && below(4) == 0)
                t->SetParent(nullptr);
            else if (t->GetParent() != nullptr)
                t->SetSiblingIndex(below(t->GetParent()->GetChildrenCount()));
            break;
        case 2:
            if (nodes.size() < 150)
                add(t);
            break;
        case 3: t->SetLocalPosition(Vector3f((float)below(5), 1, (float)below(3))); break;
        default:
        {
            Transform* root = t->FindRoot();
            // The caches are filled first, so the move has something to drop at each node.
            expectTrue("before the move");
            if (below(2) == 0)
                root->SetWorldPosition(Vector3f((float)below(9), (float)op, 0));
            else
                root->SetWorldRotation(Euler(0, 0.1f * (float)below(30), 0));
            // Compared for equality, which works both ways: the subtree of the root is raised and
            // no node outside it is.
            for (Transform* n : nodes)
                EXPECT_EQ(n->GetHasChanged(), n->IsDescendantOrSelfOf(root));
            break;
        }
        }
        expectTrue("after the edit");
    }
}

// Stored data names children by instance ID until a walk first resolves
// them: a walk over a wide child list so named reaches every child, and the
// look-ahead over slots not yet resolved touches none of them.
TEST_F(Transforms, AWalkOverChildrenNamedByIDReachesEachOfThem)
{
    Transform* parent = TransformOf(NewObject("parent"));
    std::vector<Transform*> children;
    for (int i = 0; i < 12; ++i)
    {
        children.push_back(NewChild(parent, "child"));
        children.back()->SetLocalPosition(Vector3f((float)i, 0, 0));
    }
    DynamicArray<UInt8> stored;
    // Writing the parent and reading it back into itself leaves its child slots naming IDs,
    // without touching the children.
    WriteObjectToMemory(*parent, stored, 0);
    ReadObjectFromMemory(*parent, stored, 0);
    // The first walk after the read, so it has to resolve the slots on its way.
    parent->SetWorldPosition(Vector3f(0, 5, 0));
    for (int i = 0; i < (int)children.size(); ++i)
    {
        EXPECT_EQ(parent->ChildAt(i), children[(size_t)i]);
        ExpectNear(children[(size_t)i]->WorldPosition(), Vector3f((float)i, 5, 0));
    }
}
