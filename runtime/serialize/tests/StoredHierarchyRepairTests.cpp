// Stored hierarchies whose links loop (a transform that is its own parent,
// parents of each other, a child list that reaches back up) and stored layers
// out of range, written by the fixture writer and loaded both ways: as a
// scene integrated after the loading thread, and object by object on first
// use; the same loops read from memory and awoken outside any file load;
// a stored chain far deeper than any stack, walked every way the engine
// walks a hierarchy.
#include "runtime/scene/clone/CloneObject.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <iterator>

using Qorta::GameObject;

namespace
{
// These texts are looked up as substrings of the captured log. The three about transforms each
// hold the capitalised word "Transform" exactly once, which the scene test uses to count whatever
// else was reported.
const char kParentLoop[] = "Transform parent chain loops back on itself";
const char kChildListLoop[] = "Transform child list contains the transform itself or one of its parents";
const char kAnotherParent[] = "CheckConsistency: Transform child has another parent";
const char kLayerOutOfRange[] = "A game object can only be in one layer. The layer needs to be in the range [0...31]";

// Node i is game object (local ID 2i + 1) with its transform (2i + 2).
int64_t GameObjectID(int node) { return 2 * node + 1; }
// Local IDs start at 1, so 0 stays free to mean no object: node 0 takes 1 and 2, node 1 takes 3
// and 4. A test that adds another object must pick an ID above 2n for n nodes.
int64_t TransformID(int node) { return 2 * node + 2; }

// Eight bytes: a zero word, then the low 32 bits of the local ID. StoredReference(0) is the null
// reference, used for a transform without a father.
std::string StoredReference(int64_t localID) { return Word(0) + Word((uint32_t)localID); }

// Builds a game object that holds one component, its own transform. The field order has to match
// what the engine reads, because the bytes carry no field names.
std::string StoredGameObject(const std::string& name, int node, uint32_t layer)
{
    // One component entry (class ID, then reference), the layer and the padded name. Str pads to 4
    // bytes, so "N0" takes 4 + 2 bytes and is filled up to 8.
    std::string bytes = Word(1) + Word(kClassTransform) + StoredReference(TransformID(node)) + Word(layer) + Str(name);
    uint16_t tag = 0;
    // The tag takes two bytes and the active flag follows at once with no padding between, so the
    // object ends on an odd size: 31 bytes for the name "N0".
    bytes.append(reinterpret_cast<const char*>(&tag), 2);
    bytes += '\1';
    return bytes;
}

// Identity pose moved by x; children and the father as nodes (-1: none).
std::string StoredTransform(int node, float x, const std::vector<int>& children, int father)
{
    // The game object reference comes first, then ten floats: rotation (0, 0, 0, 1), position (x,
    // 0, 0), scale (1, 1, 1). With no children the whole transform is 8 + 40 + 4 + 8 = 60 bytes.
    std::string bytes = StoredReference(GameObjectID(node));
    for (float value : {0.0f, 0.0f, 0.0f, 1.0f, x, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    bytes += Word((uint32_t)children.size());
    for (int child : children)
        bytes += StoredReference(TransformID(child));
    // Children and father are written just as given, with no check that they agree. That is how a
    // test stores a loop or a one-sided link.
    bytes += father >= 0 ? StoredReference(TransformID(father)) : StoredReference(0);
    return bytes;
}

// One node's links by node index. The same type describes both what is stored and what is expected
// after loading, with father -1 for a root.
struct StoredNode
{
    int father;
    std::vector<int> children;
};

// stored and integrated are parallel: entry i of each is node i, so both must have the same
// length. An empty messages list says that the load has to stay silent about transforms.
struct LoopCase
{
    const char* name;
    std::vector<StoredNode> stored;
    std::vector<const char*> messages; // as often as each is reported
    std::vector<StoredNode> integrated; // the shape after a scene load
};

// Example, "a loop above a sound child": nodes 1 and 2 name each other as father and node 0 hangs
// under 1. Node 2 loses its father and node 1 drops 2 from its list, which leaves 2 > 1 > 0 after
// a single parent loop message.
const LoopCase kLoopCases[] = {
    {"its own parent", {{0, {0}}}, {kParentLoop}, {{-1, {}}}},
    {"its own parent, listed twice", {{0, {0, 0}}}, {kParentLoop, kChildListLoop}, {{-1, {}}}},
    {"parents of each other", {{1, {1}}, {0, {0}}}, {kParentLoop}, {{1, {}}, {-1, {0}}}},
    {"a loop above a sound child", {{1, {}}, {2, {0, 2}}, {1, {1}}}, {kParentLoop}, {{1, {}}, {2, {0}}, {-1, {1}}}},
    {"a child list that reaches the root", {{-1, {1}}, {0, {2}}, {1, {0}}}, {kChildListLoop},
     {{-1, {1}}, {0, {2}}, {1, {}}}},
    {"a root that lists itself", {{-1, {0}}}, {kChildListLoop}, {{-1, {}}}},
    {"roots that list each other", {{-1, {1}}, {-1, {0}}}, {kAnotherParent, kAnotherParent}, {{-1, {}}, {-1, {}}}},
    // Not a loop, but the child would outlive its parent's destruction.
    {"a child its parent does not list", {{1, {}}, {-1, {}}}, {}, {{1, {}}, {-1, {0}}}},
    {"a sound hierarchy", {{-1, {1, 2}}, {0, {}}, {0, {}}}, {}, {{-1, {1, 2}}, {0, {}}, {0, {}}}},
};

// Counts the places where part starts, moving on one character after each hit. The match is case
// sensitive, so "transform" inside a message does not count as "Transform".
size_t CountOf(const std::string& text, const char* part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Adds to the scene fixture a writer for whole node tables and checks that can be run on a
// hierarchy that may still be broken.
class StoredHierarchyRepair : public StoredSceneTest
{
protected:
    // Writes a game object and a transform for each node. The name "N" plus the index lets a test
    // map a loaded object back to its node.
    void WriteNodes(const std::string& file, const std::vector<StoredNode>& nodes)
    {
        SerializedFileWriter writer;
        for (int node = 0; node < (int)nodes.size(); ++node)
        {
            writer.AddObjectBytes(GameObjectID(node), kClassGameObject, StoredGameObject("N" + std::to_string(node), node, 0));
            // Local x is the node index plus one, so no node sits at its parent's origin and a
            // parent lost or added shows up in world positions.
            writer.AddObjectBytes(TransformID(node), kClassTransform,
                                  StoredTransform(node, (float)node + 1.0f, nodes[node].children, nodes[node].father));
        }
        WriteFixture(file, writer);
    }

    // Goes through the file's instance ID, so an object not yet in memory is loaded by this call.
    // The result is null if nothing was resolved or the object is not a transform.
    Transform* LoadedTransform(const std::string& file, int node)
    {
        Object* object = PPtrResolve(PersistentManagerInstance().InstanceIdFor(file, (int)TransformID(node)));
        return dynamic_cast<Transform*>(object);
    }

    // The invariants every walk relies on, checked with walks that cannot run away.
    static void ExpectSoundHierarchy(const std::vector<Transform*>& transforms)
    {
        // The asserts in this helper leave only the helper. A caller that goes on to unbounded
        // walks must test HasFatalFailure first, or a loop that was left in place would hang the
        // test.
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "node " << i);
            Transform* transform = transforms[i];
            const Transform* walk = transform;
            size_t steps = 0;
            // A sound chain among n transforms reaches null in at most n steps. The bound allows n
            // + 1, so a walk that is still not null afterwards has gone round a loop.
            while (walk != nullptr && steps <= transforms.size())
            {
                walk = walk->GetParent();
                ++steps;
            }
            ASSERT_EQ(walk, nullptr) << "the parent chain ends";
            if (Transform* parent = transform->GetParent())
            {
                // A slot below the child count is taken as found. Together with the check on each
                // child below, this ties the links both ways: the parent lists the child and the
                // child names that parent.
                EXPECT_LT(parent->FindChildSlot(transform), parent->GetChildrenCount()) << "its parent lists it";
            }
            for (int c = 0; c < transform->GetChildrenCount(); ++c)
            {
                Transform* child = transform->ChildAt(c);
                ASSERT_NE(child, nullptr);
                EXPECT_EQ(child->GetParent(), transform) << "child " << c << " names its list's owner";
                // Comparing each slot with the later ones finds a child listed twice, which the
                // parent check alone would let through.
                for (int d = c + 1; d < transform->GetChildrenCount(); ++d)
                    EXPECT_NE(transform->ChildAt(d), child) << "slots " << c << " and " << d;
            }
        }
    }

    // Turns a child list into node indices in slot order, so that it can be compared with the
    // expected children, order included. A child that is not among transforms adds no entry.
    static std::vector<int> NodesOf(const std::vector<Transform*>& transforms, Transform* transform)
    {
        std::vector<int> nodes;
        for (int c = 0; c < transform->GetChildrenCount(); ++c)
            for (size_t n = 0; n < transforms.size(); ++n)
                if (transforms[n] == transform->ChildAt(c))
                    nodes.push_back((int)n);
        return nodes;
    }
};
} // namespace

// Runs each table row as a scene: load, integrate, check that the links are sound, then compare
// messages and shape, and last run the engine's own walks, which need a hierarchy without loops.
TEST_F(StoredHierarchyRepair, LoopsInAnIntegratedSceneAreBrokenOnceWithAnError)
{
    int index = 0;
    for (const LoopCase& test : kLoopCases)
    {
        SCOPED_TRACE(test.name);
        std::string file = "level" + std::to_string(index++);
        WriteNodes(file, test.stored);
        // The capture starts before the load and ends after integration, so a message counts
        // whichever of the two steps reports it.
        ConsoleCapture console;
        DynamicArray<int> instanceIDs;
        ASSERT_EQ(PersistentManagerInstance().LoadObjectsForIntegration(file, nullptr, instanceIDs, -1, true, nullptr), 0);
        PersistentManagerInstance().IntegrateAllThreadedObjects();
        std::string log = console.Finish();

        // Scene objects leave their file: they are found by their names.
        std::vector<Transform*> transforms(test.stored.size(), nullptr);
        // The instance IDs cover game objects as well, and the cast drops those. Skipping the
        // leading "N" leaves the index: "N2" goes to transforms[2]. The null check that follows
        // proves that each node turned up.
        for (int instanceID : instanceIDs)
            if (Transform* transform = dynamic_cast<Transform*>(PPtrResolve(instanceID)))
                transforms[(size_t)std::stoi(transform->GetGameObject().GetObjectName() + 1)] = transform;
        for (Transform* transform : transforms)
            ASSERT_NE(transform, nullptr);
        ExpectSoundHierarchy(transforms);
        // Has to come before the walks below, which have no step limit of their own.
        if (HasFatalFailure())
            return;

        // The count compares pointers, which works because the table names the shared message
        // arrays. For "roots that list each other" the same message stands twice, so two hits in
        // the log are expected.
        for (const char* message : test.messages)
            EXPECT_EQ(CountOf(log, message), (size_t)std::count(test.messages.begin(), test.messages.end(), message))
                << message << "\n" << log;
        // The messages in the table contain "Transform" once each, so the total has to equal the
        // number of messages. One extra report of another kind about a transform makes it larger.
        EXPECT_EQ(CountOf(log, "Transform"), test.messages.size()) << "nothing else is reported:\n" << log;
        for (size_t node = 0; node < transforms.size(); ++node)
        {
            SCOPED_TRACE(testing::Message() << "node " << node);
            const StoredNode& expected = test.integrated[node];
            Transform* parent = transforms[node]->GetParent();
            EXPECT_EQ(parent, expected.father >= 0 ? transforms[(size_t)expected.father] : nullptr);
            EXPECT_EQ(NodesOf(transforms, transforms[node]), expected.children);

            // The walks that would have run forever now end.
            GameObject& gameObject = transforms[node]->GetGameObject();
            EXPECT_TRUE(gameObject.IsActiveInHierarchy());
            Matrix4x4f world = transforms[node]->GetLocalToWorldMatrix();
            // The position taken from the cached matrix path has to agree with the one from
            // WorldPosition. The two are compared with each other and not with a fixed number.
            EXPECT_FLOAT_EQ(world.GetPosition().x, transforms[node]->WorldPosition().x);
        }
        // Starting at the roots sends the change down the child lists. The call has to return,
        // which it could not do if a list still led back up.
        for (Transform* transform : transforms)
            if (transform->GetParent() == nullptr)
                transform->SendTransformChanged(Transform::kPoseChanged);
    }
}

// Here objects are loaded one at a time, and which node comes first decides where a loop is
// entered. Each node therefore takes a turn as the entry point.
TEST_F(StoredHierarchyRepair, LoopsInObjectsLoadedOnFirstUseAreBroken)
{
    int index = 0;
    for (const LoopCase& test : kLoopCases)
    {
        SCOPED_TRACE(test.name);
        ++index;
        for (int first = 0; first < (int)test.stored.size(); ++first)
        {
            // Each node in turn is the first one asked for, from a file of its own.
            SCOPED_TRACE(testing::Message() << "first asked: node " << first);
            std::string file = "prefab" + std::to_string(index) + "_" + std::to_string(first) + ".assets";
            WriteNodes(file, test.stored);
            ConsoleCapture console;
            std::vector<Transform*> transforms(test.stored.size(), nullptr);
            // This first request decides the load order. The loop after it asks for all nodes
            // again, which fetches the rest and finds the first one already loaded.
            transforms[(size_t)first] = LoadedTransform(file, first);
            for (int node = 0; node < (int)test.stored.size(); ++node)
                transforms[(size_t)node] = LoadedTransform(file, node);
            std::string log = console.Finish();
            for (Transform* transform : transforms)
                ASSERT_NE(transform, nullptr);
            ExpectSoundHierarchy(transforms);
            if (HasFatalFailure())
                return;
            // Compares only whether anything was reported. Which link is cut and how often a
            // message appears are left open here, unlike in the scene test, because they may
            // depend on the node asked for first.
            EXPECT_EQ(test.messages.empty(), log.find("Transform") == std::string::npos) << log;
            for (Transform* transform : transforms)
            {
                EXPECT_FALSE(transform->GetGameObject().IsActiveInHierarchy()) << "stored objects stay asleep";
                // The result is not used: the call walks up the parent chain and just has to come
                // back.
                transform->GetLocalToWorldMatrix();
            }
        }
    }
}

TEST_F(StoredHierarchyRepair, StoredLayersOutOfRangeAreRefusedAsSetLayerRefusesThem)
{
    struct Case
    {
        uint32_t stored;
        uint32_t loaded;
        bool reported;
    };
    // 31 is the highest valid layer. Cutting a value down to its low five bits would turn
    // 0x80000001 into 1 and 0xFFFFFFFF into 31, so an expected 0 tells a refused layer from a
    // masked one. Both values are also negative when read as signed.
    const Case cases[] = {{0, 0, false}, {31, 31, false}, {32, 0, true}, {0x80000001u, 0, true}, {0xFFFFFFFFu, 0, true}};
    SerializedFileWriter writer;
    for (int node = 0; node < (int)std::size(cases); ++node)
    {
        writer.AddObjectBytes(GameObjectID(node), kClassGameObject, StoredGameObject("L", node, cases[node].stored));
        writer.AddObjectBytes(TransformID(node), kClassTransform, StoredTransform(node, 0.0f, {}, -1));
    }
    WriteFixture("layers", writer);
    for (int node = 0; node < (int)std::size(cases); ++node)
    {
        SCOPED_TRACE(testing::Message() << "stored layer " << cases[node].stored);
        // A capture for each node ties a message to the one game object resolved under it,
        // although all nodes share a file.
        ConsoleCapture console;
        int instanceID = PersistentManagerInstance().InstanceIdFor("layers", (int)GameObjectID(node));
        GameObject* gameObject = Qorta::AsGameObject(PPtrResolve(instanceID));
        std::string log = console.Finish();
        ASSERT_NE(gameObject, nullptr);
        EXPECT_EQ(gameObject->GetLayer(), cases[node].loaded);
        EXPECT_EQ(CountOf(log, kLayerOutOfRange), cases[node].reported ? 1u : 0u) << log;
        EXPECT_STREQ(gameObject->GetObjectName(), "L") << "the fields after the layer are read as stored";
        EXPECT_TRUE(gameObject->IsSelfActive());
    }
}

TEST_F(StoredHierarchyRepair, TheRepairOnRequestBreaksAParentLoopToo)
{
    Transform* a = TransformOf(NewObject("A"));
    Transform* b = NewChild(a, "B");
    // The links are written straight into the references, and in both directions: A names B as
    // father and B lists A. The loop A > B > A is then consistent link by link, and only the chain
    // as a whole is wrong.
    a->FatherReference().SetObject(b);
    b->ChildrenReferences().push_back(TaggedReference(a));
    std::string log = Output([&] { a->CheckConsistency(); });
    EXPECT_EQ(CountOf(log, kParentLoop), 1u) << log;
    // Seen from A the chain goes to B and then back to A, so B's father link is the one to cut.
    // What remains is B as the root with A as its only child.
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(b->GetParent(), nullptr) << "the transform that closed the loop seen from A is detached";
    EXPECT_EQ(a->GetChildrenCount(), 0);
    EXPECT_EQ(b->GetChildrenCount(), 1);
    EXPECT_EQ(b->FindRoot(), b);
}

TEST_F(StoredHierarchyRepair, LoopsReadFromMemoryAreBrokenOnAnyAwake)
{
    // A new transform X is read from memory with links into a live chain
    // A > B > C, or to itself, then awoken in a mode no file load uses.
    const int kSelf = 3;
    struct Case
    {
        const char* name;
        std::vector<int> children; // 0 A, 1 B, 2 C, 3 X
        int father;                // -1: none
        const char* message;
    };
    const Case cases[] = {
        {"lists itself", {kSelf}, -1, kChildListLoop},
        {"lists itself under a parent", {kSelf}, 2, kChildListLoop},
        {"lists its parent", {2}, 2, kChildListLoop},
        {"lists the root above its parent", {0}, 2, kChildListLoop},
        {"is its own father", {}, kSelf, kParentLoop},
        {"is its own father and child", {kSelf, kSelf}, kSelf, kParentLoop},
    };
    // Two awake modes with six cases each give twelve runs, and each run builds its own chain and
    // destroys it at the end.
    for (int mode : {kDefaultAwakeFromLoad, kActivateAwakeFromLoad})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(testing::Message() << test.name << ", awake mode " << mode);
            std::vector<Transform*> nodes = {TransformOf(NewObject("A"))};
            nodes.push_back(NewChild(nodes[0], "B"));
            nodes.push_back(NewChild(nodes[1], "C"));
            Transform* x = static_cast<Transform*>(Object::CreateByClassID(kClassTransform, 0, kMemBaseObject, 0));
            x->ResetToDefaults();
            nodes.push_back(x);

            // X gets the bad links just long enough to be written to memory. They are cleared
            // again afterwards, so the loop can only come back through the read.
            for (int child : test.children)
                x->ChildrenReferences().push_back(TaggedReference(nodes[(size_t)child]));
            x->FatherReference().SetObject(test.father >= 0 ? nodes[(size_t)test.father] : nullptr);
            DynamicArray<UInt8> data(kMemTempAlloc);
            WriteObjectToMemory(*x, data, 0);
            x->ChildrenReferences().clear();
            x->FatherReference().SetObject(nullptr);

            ConsoleCapture console;
            ReadObjectFromMemory(*x, data, 0);
            // The read alone restores the links and the awake follows it, as in a load. The
            // capture spans both and expects the message once.
            x->AwakeAfterLoad(mode);
            std::string log = console.Finish();
            EXPECT_EQ(CountOf(log, test.message), 1u) << log;
            ExpectSoundHierarchy(nodes);
            // Both calls go down from the root through the child lists, so they have to end for
            // each node, X included, whether it was left as a root or under C.
            for (Transform* transform : nodes)
            {
                transform->FindRoot()->SendTransformChanged(Transform::kPoseChanged);
                transform->FindRoot()->InvalidateMatrixCacheRecursive();
            }

            // X goes first, so the second check shows that the live chain has kept no link to it.
            // Destroying A's game object then takes B and C along before the next run.
            DestroyObjectWithChecks(x, 0);
            ExpectSoundHierarchy({nodes[0], nodes[1], nodes[2]});
            DestroyObjectWithChecks(nodes[0]->GetGameObjectPtr(), 0);
        }
}

TEST_F(StoredHierarchyRepair, AStoredChainFarDeeperThanTheStackIsWalkedEveryWay)
{
    // Node i is the only child of node i - 1, one unit along x from it.
    const int kDepth = 100000;
    {
        // The writer sits in a block of its own, so it is destroyed before the load begins. It
        // holds 200000 objects, two for each node.
        SerializedFileWriter writer;
        for (int node = 0; node < kDepth; ++node)
        {
            writer.AddObjectBytes(GameObjectID(node), kClassGameObject, StoredGameObject("N" + std::to_string(node), node, 0));
            std::vector<int> children;
            if (node + 1 < kDepth)
                children.push_back(node + 1);
            // For node 0 the father is -1, which StoredTransform writes as a null reference. The
            // last node gets an empty child list.
            writer.AddObjectBytes(TransformID(node), kClassTransform, StoredTransform(node, 1.0f, children, node - 1));
        }
        WriteFixture("level0", writer);
    }
    ConsoleCapture console;
    DynamicArray<int> instanceIDs;
    ASSERT_EQ(PersistentManagerInstance().LoadObjectsForIntegration("level0", nullptr, instanceIDs, -1, true, nullptr), 0);
    PersistentManagerInstance().IntegrateAllThreadedObjects();
    std::string log = console.Finish();
    EXPECT_EQ(log.find("Transform"), std::string::npos) << "a sound chain needs no repair";

    Transform* root = nullptr;
    Transform* leaf = nullptr;
    for (int instanceID : instanceIDs)
        if (Transform* transform = dynamic_cast<Transform*>(PPtrResolve(instanceID)))
        {
            std::string name = transform->GetGameObject().GetObjectName();
            if (name == "N0")
                root = transform;
            else if (name == "N" + std::to_string(kDepth - 1))
                leaf = transform;
        }
    ASSERT_NE(root, nullptr);
    ASSERT_NE(leaf, nullptr);
    GameObject& rootObject = root->GetGameObject();
    GameObject& leafObject = leaf->GetGameObject();

    // The depth counts parents, so the root has 0 and the leaf 99999.
    EXPECT_EQ(leaf->HierarchyDepth(), kDepth - 1);
    EXPECT_EQ(leaf->FindRoot(), root);
    EXPECT_TRUE(leafObject.IsActiveInHierarchy());
    EXPECT_TRUE(leafObject.IsInActiveList());
    EXPECT_EQ(root->FindDescendantByName(leafObject.GetObjectName()), leaf);

    // World values: integer sums stay exact in floats.
    const float kLeafX = (float)kDepth;
    // The root is at x = 1 as well, so the leaf ends at 100000 and not 99999. Floats hold whole
    // numbers exactly up to 2^24, which is why plain equality is used.
    EXPECT_EQ(leaf->GetLocalToWorldMatrix().GetPosition().x, kLeafX);
    EXPECT_EQ(leaf->WorldPosition().x, kLeafX);
    EXPECT_EQ(leaf->InverseTransformPointRecursive(Vector3f(kLeafX, 0, 0)).x, 0.0f);
    EXPECT_EQ(leaf->InverseTransformVector(Vector3f(1, 0, 0)).x, 1.0f);
    EXPECT_EQ(leaf->WorldToLocalMatrix().GetPosition().x, -kLeafX);
    EXPECT_EQ(leaf->WorldRotationScaleMatrix().Get(0, 0), 1.0f);
    // The leaf's parent is at 99999, so a world x of 100001 gives a local x of 2.
    leaf->SetWorldPosition(Vector3f(kLeafX + 1.0f, 0, 0));
    EXPECT_EQ(leaf->GetLocalPosition().x, 2.0f);

    // Changes reach the leaf.
    root->SetLocalPosition(Vector3f(2, 0, 0));
    // Has to be checked before the matrix is asked for, since that fills the cache again. The root
    // moved from 1 to 2 and the leaf is at local 2, each one more than stored, so the sum is
    // 100002.
    EXPECT_FALSE(leaf->IsMatrixCacheValid());
    EXPECT_EQ(leaf->GetLocalToWorldMatrix().GetPosition().x, kLeafX + 2.0f);
    // The deferred setter leaves the change pending on the leaf. Flushing from the root has to
    // reach it through the whole chain and clear its mask.
    leaf->SetLocalPositionDeferred(Vector3f(1, 0, 0));
    root->FlushPendingChanges();
    EXPECT_EQ(leaf->GetPendingChangeMask(), 0);
    root->SendParentChangingToHierarchy();
    root->InvalidateMatrixCacheRecursive();

    // The activation walk goes through the whole chain both ways. Each
    // transform whose object becomes active is awoken and announces the
    // change to its whole subtree, so with the second object switched off
    // only the root changes state and the announcements stay linear.
    GameObject& second = root->ChildAt(0)->GetGameObject();
    second.SetActive(false);
    EXPECT_FALSE(leafObject.IsActiveInHierarchy());
    EXPECT_FALSE(leafObject.IsInActiveList());
    rootObject.Deactivate(0);
    EXPECT_FALSE(rootObject.IsActiveInHierarchy());
    rootObject.Activate();
    EXPECT_TRUE(rootObject.IsActiveInHierarchy());
    EXPECT_FALSE(leafObject.IsActiveInHierarchy());
    // The leaf's own flag is still set although it is inactive in the hierarchy. The recursive
    // call below clears the flag itself, so this has to be checked first.
    EXPECT_TRUE(leafObject.IsSelfActive());
    rootObject.SetActiveRecursively(false);
    EXPECT_FALSE(leafObject.IsSelfActive());
    EXPECT_FALSE(rootObject.IsInActiveList());

    // The clones are made and copied at full depth. Their awake announces
    // the change to each clone's whole subtree, which is quadratic in the
    // depth: the cloning tests awake a shallower chain.
    TempRemapTable table;
    GameObject* clone = Qorta::AsGameObject(CloneObjectImpl(&rootObject, table));
    ASSERT_NE(clone, nullptr);
    // One entry for each game object and one for each transform in the chain: 200000.
    EXPECT_EQ(table.size(), 2u * kDepth);
    int cloneDepth = 0;
    int misplaced = 0;
    // Follows the first child with a loop, since recursion at this depth would exhaust the stack.
    for (Transform* walk = clone->FindTransformComponent(); walk != nullptr;
         walk = walk->GetChildrenCount() > 0 ? walk->ChildAt(0) : nullptr)
    {
        // Mismatches are added up and checked once after the walk, so a broken clone gives one
        // failure and not one for each node. The depth test in the next statement also keeps the
        // clone's root, which has no parent, from being dereferenced.
        misplaced += walk->GetGameObject().GetObjectName() != "N" + std::to_string(cloneDepth);
        misplaced += cloneDepth > 0 && walk->GetParent()->ChildAt(0) != walk;
        ++cloneDepth;
    }
    EXPECT_EQ(cloneDepth, kDepth);
    EXPECT_EQ(misplaced, 0);
    table.clear_dealloc();

    // Clone and original are separate chains, and destroying the top game object has to take
    // everything below it. Any component or game object found afterwards was missed by that walk.
    DestroyObjectWithChecks(clone, 0);
    DestroyObjectWithChecks(&rootObject, 0);
    std::vector<int> left;
    Object::FindAllDerivedObjects(kClassComponent, &left, 0);
    Object::FindAllDerivedObjects(kClassGameObject, &left, 0);
    EXPECT_TRUE(left.empty()) << left.size() << " objects left";
}

TEST_F(StoredHierarchyRepair, AStoredChainFarDeeperThanTheStackLoadsOnFirstUse)
{
    // Each awake of a loaded object loads the next one up or down the chain;
    // the root also holds a recording component, loaded far from the first load.
    const int kDepth = 100000;
    // The chain uses the IDs 1 to 200000, so 200001 is the first free one.
    const int64_t kPlainID = 2 * kDepth + 1;
    struct Case
    {
        const char* name;
        int64_t firstAsked;
    };
    // The two starting points make the loading run through the chain in opposite directions: from
    // the leaf up and from the root down.
    const Case cases[] = {{"the leaf's transform", TransformID(kDepth - 1)}, {"the root game object", GameObjectID(0)}};
    int index = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::string file = "chain" + std::to_string(index++) + ".assets";
        {
            SerializedFileWriter writer;
            // Written by hand because the root has two components. The last three bytes are the
            // tag and the active flag. Their length is given explicitly, since the literal starts
            // with zero bytes and would otherwise be taken as empty.
            std::string root = Word(2) + Word(kClassTransform) + StoredReference(TransformID(0)) + Word(kClassTestPlain) +
                StoredReference(kPlainID) + Word(0) + Str("N0") + std::string("\0\0\1", 3);
            writer.AddObjectBytes(GameObjectID(0), kClassGameObject, root);
            for (int node = 0; node < kDepth; ++node)
            {
                if (node > 0)
                    writer.AddObjectBytes(GameObjectID(node), kClassGameObject,
                                          StoredGameObject("N" + std::to_string(node), node, 0));
                std::vector<int> children;
                if (node + 1 < kDepth)
                    children.push_back(node + 1);
                writer.AddObjectBytes(TransformID(node), kClassTransform, StoredTransform(node, 1.0f, children, node - 1));
            }
            writer.AddObjectBytes(kPlainID, kClassTestPlain, StoredReference(GameObjectID(0)));
            WriteFixture(file, writer);
        }
        // Empties the recorder before each case, so that the comparison below sees this load
        // alone.
        SceneLog().clear();
        ConsoleCapture console;
        Object* first = PPtrResolve(PersistentManagerInstance().InstanceIdFor(file, (int)test.firstAsked));
        std::string log = console.Finish();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(log.find("Transform"), std::string::npos) << log;
        // Every awake has run by the time the first load returns.
        EXPECT_EQ(SceneLog(), std::vector<std::string>{"N0 awake 1"});

        Transform* leaf = LoadedTransform(file, kDepth - 1);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->HierarchyDepth(), kDepth - 1);
        EXPECT_EQ(leaf->WorldPosition().x, (float)kDepth);
        Transform* root = leaf->FindRoot();
        // Looking up node 0 in the file must return the very object reached by walking up from the
        // leaf, which shows that the root was not loaded twice.
        EXPECT_EQ(root, LoadedTransform(file, 0));
        EXPECT_FALSE(leaf->GetGameObject().IsActiveInHierarchy()) << "stored objects stay asleep";

        // Removes the whole chain, which is checked before the next case loads another one of the
        // same size.
        DestroyObjectWithChecks(&root->GetGameObject(), 0);
        std::vector<int> left;
        Object::FindAllDerivedObjects(kClassComponent, &left, 0);
        Object::FindAllDerivedObjects(kClassGameObject, &left, 0);
        EXPECT_TRUE(left.empty()) << left.size() << " objects left";
    }
}

TEST_F(StoredHierarchyRepair, ComponentsTheirGameObjectDoesNotHoldDoNotOutliveItPointingAtIt)
{
    // A parent P (node 0) and a child C (node 1) whose game object's stored
    // component list is given here; P's list is sound. Extra is a TestPlain
    // (local ID 100) that names the game object of "plainOwner".
    struct Case
    {
        const char* name;
        std::vector<int64_t> childList; // local IDs in C's game object's list
        int plainOwner;                 // node the extra component names
        const char* message;
        bool childTransformKept;        // C's transform outlives P's destruction
    };
    const char kNotListed[] = "is not listed by the game object it names";
    const char kRemoved[] = "Failed to load component";
    // In the first two cases C's transform is missing from the list, so destroying C's game object
    // does not take it along. In the last two it is listed, the faulty entry is dropped with a
    // message, and the transform goes with its game object.
    const Case cases[] = {
        {"the child's transform is not listed", {}, 1, kNotListed, true},
        {"only another component is listed", {100}, 1, kNotListed, true},
        {"a component of the parent is listed", {TransformID(1), 100}, 0, kRemoved, false},
        {"the transform is listed twice", {TransformID(1), TransformID(1)}, 1, kRemoved, false},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SerializedFileWriter writer;
        writer.AddObjectBytes(GameObjectID(0), kClassGameObject, StoredGameObject("P", 0, 0));
        // P lists C and C names P as its father in each case, so the transform links are sound and
        // only the component lists are at fault.
        writer.AddObjectBytes(TransformID(0), kClassTransform, StoredTransform(0, 0.0f, {1}, -1));
        std::string childObject = Word((uint32_t)test.childList.size());
        // Each entry is a class ID and a reference. For {4, 100} the bytes are a count of 2, a
        // transform entry for ID 4 and a TestPlain entry for ID 100.
        for (int64_t localID : test.childList)
            childObject += Word(localID == 100 ? (int)kClassTestPlain : (int)kClassTransform) + StoredReference(localID);
        childObject += Word(0) + Str("C") + std::string("\0\0\1", 3);
        writer.AddObjectBytes(GameObjectID(1), kClassGameObject, childObject);
        writer.AddObjectBytes(TransformID(1), kClassTransform, StoredTransform(1, 0.0f, {}, 0));
        writer.AddObjectBytes(100, kClassTestPlain, StoredReference(GameObjectID(test.plainOwner)));
        std::string file = "level" + std::to_string(index++);
        WriteFixture(file, writer);

        ConsoleCapture console;
        DynamicArray<int> instanceIDs;
        ASSERT_EQ(PersistentManagerInstance().LoadObjectsForIntegration(file, nullptr, instanceIDs, -1, true, nullptr), 0);
        PersistentManagerInstance().IntegrateAllThreadedObjects();
        std::string log = console.Finish();
        EXPECT_NE(log.find(test.message), std::string::npos) << log;

        GameObject* parent = nullptr;
        Transform* childTransform = nullptr;
        for (int instanceID : instanceIDs)
        {
            Object* object = PPtrResolve(instanceID);
            if (GameObject* gameObject = Qorta::AsGameObject(object))
                if (strcmp(gameObject->GetObjectName(), "P") == 0)
                    parent = gameObject;
            // P's transform is stored as a root, so the one with a parent is C's.
            if (Transform* transform = dynamic_cast<Transform*>(object))
                if (transform->GetParent() != nullptr)
                    childTransform = transform;
        }
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(childTransform, nullptr);
        // The ID is kept because the pointer may dangle once P is destroyed. Looking the ID up
        // afterwards gives null if the transform went too.
        int childTransformID = childTransform->GetInstanceID();

        DestroyObjectWithChecks(parent, 0);
        Transform* kept = dynamic_cast<Transform*>(Object::InstanceIDToObjectNoLock(childTransformID));
        EXPECT_EQ(kept != nullptr, test.childTransformKept);
        // Whatever is left holds no link to what went.
        std::vector<int> left;
        Object::FindAllDerivedObjects(kClassComponent, &left, 0);
        for (int instanceID : left)
        {
            Qorta::Component* component = Qorta::AsComponent(Object::InstanceIDToObjectNoLock(instanceID));
            ASSERT_NE(component, nullptr);
            // A survivor may have no game object at all or one that still resolves. A reference
            // that is set but leads to nothing is the failure looked for here.
            EXPECT_EQ(component->GameObjectReference().IsNull() || component->GetGameObjectPtr() != nullptr, true);
            if (Transform* transform = dynamic_cast<Transform*>(component))
            {
                EXPECT_EQ(transform->FatherReference().IsNull(), true) << "its parent went";
            }
        }
        // Removes the survivors without a game object before the next case. Each ID is looked up
        // again, since an earlier destruction in this loop may have taken the object already.
        for (int instanceID : left)
        {
            Object* object = Object::InstanceIDToObjectNoLock(instanceID);
            if (object != nullptr && Qorta::AsComponent(object)->GetGameObjectPtr() == nullptr)
                DestroyObjectWithChecks(object, 0);
        }
    }
}
