// The stored forms of game objects, components, transforms, behaviours and
// the manager bases: bytes checked against the field tables by hand, layouts,
// references under the remap pass, and scene files written by the fixture
// writer loaded back through the persistent manager.
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

using Qorta::GameObject;

namespace
{
// Stored bytes written by hand, field by field, as the tables give them.
struct StoredBytes
{
    // Holds one body from its first byte. Text pads by the length of this string, so a body must
    // be built from its start and not pieced together from separately built parts.
    std::string bytes;

    // Appends the value as it lies in memory, with no padding, so the type alone decides the
    // width. Callers name it for narrow fields: a plain Put(0) would add four bytes where
    // Put<uint16_t>(0) adds two.
    template<class T>
    StoredBytes& Put(T value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    StoredBytes& Int(int32_t value) { return Put(value); }
    StoredBytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            Put(value);
        return *this;
    }
    StoredBytes& Reference(int32_t fileID, int32_t pathID) { return Int(fileID).Int(pathID); }
    // Length, the bytes, zeros up to the next multiple of 4.
    StoredBytes& Text(const std::string& text)
    {
        Int((int32_t)text.size());
        bytes += text;
        // After two ints and the text "A" the size is 8 + 4 + 1 = 13, so three zeros follow. With
        // "Cube" it is already 16, and the outer remainder turns the 4 into 0 so that no padding
        // is added.
        bytes.append((4 - bytes.size() % 4) % 4, '\0');
        return *this;
    }
    // Lets a chain of calls stand directly as the expected string in the case tables.
    operator std::string() const { return bytes; }
};

// Notes each ID and its flags in the order the pass visits them, and answers with the ID moved by
// a fixed shift. Two passes with opposite shifts therefore cancel out.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    explicit RecordingFunctor(int shift) : m_Shift(shift) {}
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        // A null link stays null. Without this a shift of 2 would turn an empty father link into a
        // reference to ID 2.
        return instanceID == 0 ? 0 : instanceID + m_Shift;
    }
    std::vector<std::pair<int, uint32_t>> seen;

private:
    int m_Shift;
};

// Layout bits that the layout pass sets by itself.
const uint32_t kAlignBits = kAlignAfterFieldMeta | kChildAlignsMeta;

class StoredForms : public StoredSceneTest
{
protected:
    // Registers classes 5 and 104 so that the layout test can create them by ID. They add no
    // fields of their own, which is why that test expects the type names of their bases and empty
    // layouts.
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.push_back({5, kClassGlobalGameManager, "TimeManager", false});
        standIns.push_back({104, kClassLevelGameManager, "RenderSettings", false});
    }

    // Root "Root" (layer 3, at (1, 2, 3), with an enabled behaviour), its child
    // "Child" and under it "Leaf", whose own flag is off; the two lower ones
    // carry a recording component. Written under the name and destroyed
    // again; returns the root game object's local ID.
    int64_t WriteHierarchy(const char* name)
    {
        GameObject* root = NewObject("Root");
        root->SetLayer(3);
        TransformOf(root)->SetLocalPosition(Vector3f(1, 2, 3));
        Add<TestBehaviour>(root, kClassTestBehaviour)->ChangeEnabled(true);
        Transform* child = NewChild(TransformOf(root), "Child");
        Add<TestPlain>(&child->GetGameObject(), kClassTestPlain);
        Transform* leaf = NewChild(child, "Leaf", false);
        Add<TestPlain>(&leaf->GetGameObject(), kClassTestPlain);

        SerializedFileWriter writer;
        // Each game object is followed by its components: Root takes 1 to 3, Child 4 to 6 and Leaf
        // 7 to 9.
        int64_t localID = 0;
        for (GameObject* gameObject : {root, &child->GetGameObject(), &leaf->GetGameObject()})
        {
            writer.AddObject(++localID, *gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
        }
        // Building the file reads the live objects, so it comes before their destruction. The log
        // is emptied last, so that a test sees only the entries its own load causes.
        WriteFixture(name, writer);
        DestroyGameObjectHierarchy(*root);
        SceneLog().clear();
        // The root is the first object added, so its ID is the first one given out.
        return 1;
    }

    static std::vector<std::string> ChildNames(Transform* transform)
    {
        std::vector<std::string> names;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            names.push_back(transform->ChildAt(i)->GetGameObject().GetObjectName());
        return names;
    }
};
} // namespace

// Bare objects have no components, so each expected body starts with a list count of 0, followed
// by layer, name, tag and active flag. The cases cover a padded name, one that needs no padding
// and an empty one.
TEST_F(StoredForms, WrittenBytesOfAGameObjectFollowTheFieldTable)
{
    struct Case { const char* name; uint32_t layer; uint16_t tag; bool active; std::string expected; } cases[] = {
        {"A", 0, 0, false, StoredBytes().Int(0).Int(0).Text("A").Put<uint16_t>(0).Put<uint8_t>(0)},
        {"A", 31, 0x102, true, StoredBytes().Int(0).Int(31).Text("A").Put<uint16_t>(0x102).Put<uint8_t>(1)},
        {"Cube", 7, 1, true, StoredBytes().Int(0).Int(7).Text("Cube").Put<uint16_t>(1).Put<uint8_t>(1)},
        {"", 0, 0, false, StoredBytes().Int(0).Int(0).Text("").Put<uint16_t>(0).Put<uint8_t>(0)},
    };
    // Checks the helper against literal bytes, so that a mistake in it can't hide an equal one in
    // the writer. The sum is 4 + 4 + (4 + 1 + 3) + 2 + 1 = 19; the length is passed because the
    // literal contains zeros and would otherwise end at the first one.
    EXPECT_EQ(cases[0].expected, std::string("\0\0\0\0\0\0\0\0\1\0\0\0A\0\0\0\0\0\0", 19)) << "the hand-written form itself";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* gameObject = NewBareObject(c.name);
        gameObject->SetLayer(c.layer);
        gameObject->SetTag(c.tag);
        // The inactive cases rely on a bare object starting with its own flag off.
        if (c.active)
            gameObject->Activate();
        EXPECT_EQ(SerializedFileWriter().WriteBody(*gameObject), c.expected);
    }
}

TEST_F(StoredForms, WrittenLinksBecomeReferencesIntoTheFile)
{
    GameObject* parent = NewObject("P");
    TestPlain* plain = Add<TestPlain>(parent, kClassTestPlain);
    Transform* child = NewChild(TransformOf(parent), "C");
    child->SetLocalScale(Vector3f(2, 3, 4));
    GameObject* outsider = NewObject("outside the file");
    // This entry names a component that is never added to the writer. It must still be counted and
    // keep its class ID, but be written with the null reference (0, 0).
    parent->ComponentEntries().push_back({kClassTestPlain, TaggedReference::FromInstanceID(
                                                               Add<TestPlain>(outsider, kClassTestPlain)->GetInstanceID())});

    // Every object has its local ID before the first body is written, since the links run both
    // ways: the parent transform names 5 as its child, and the child names 2 as its father.
    SerializedFileWriter writer;
    writer.AddObject(1, *parent);
    writer.AddObject(2, *TransformOf(parent));
    writer.AddObject(3, *plain);
    writer.AddObject(4, child->GetGameObject());
    writer.AddObject(5, *child);

    // A link within the file is written as file ID 0 and the local ID of its target. The ten
    // floats of a transform are rotation (x, y, z, w), position and scale. Then come the child
    // count, the children and the father, which is (0, 0) for a root.
    struct Case { const char* name; Object* object; std::string expected; } cases[] = {
        {"game object", parent,
         StoredBytes().Int(3).Int(kClassTransform).Reference(0, 2).Int(kClassTestPlain).Reference(0, 3)
             .Int(kClassTestPlain).Reference(0, 0).Int(0).Text("P").Put<uint16_t>(0).Put<uint8_t>(1)},
        {"component", plain, StoredBytes().Reference(0, 1)},
        {"parent transform", TransformOf(parent),
         StoredBytes().Reference(0, 1).Floats({0, 0, 0, 1, 0, 0, 0, 1, 1, 1}).Int(1).Reference(0, 5).Reference(0, 0)},
        {"child transform", child,
         StoredBytes().Reference(0, 4).Floats({0, 0, 0, 1, 0, 0, 0, 2, 3, 4}).Int(0).Reference(0, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writer.WriteBody(*c.object), c.expected);
    }
    // The extra entry refers to a component that belongs to the other game object, so it is taken
    // out before the hierarchies are torn down.
    parent->ComponentEntries().pop_back();
}

// With the copy flag the component list, the game object link, the children and the father are
// left out of the bytes. What remains are the plain values, so a component without any writes
// nothing at all.
TEST_F(StoredForms, InMemoryCopiesLeaveOutTheSceneLinks)
{
    GameObject* gameObject = NewObject("A");
    TestBehaviour* behaviour = Add<TestBehaviour>(gameObject, kClassTestBehaviour);
    behaviour->ChangeEnabled(true);
    TestPlain* plain = Add<TestPlain>(gameObject, kClassTestPlain);
    NewChild(TransformOf(gameObject), "child");

    // The game object's body starts with the layer, without a component count before it, and the
    // transform's is just its ten floats, 40 bytes. The behaviour keeps its padded flag.
    struct Case { const char* name; Object* object; std::string expected; } cases[] = {
        {"game object", gameObject, StoredBytes().Int(0).Text("A").Put<uint16_t>(0).Put<uint8_t>(1)},
        {"transform", TransformOf(gameObject), StoredBytes().Floats({0, 0, 0, 1, 0, 0, 0, 1, 1, 1})},
        {"component", plain, ""},
        {"behaviour", behaviour, StoredBytes().Put<uint8_t>(1).Put<uint8_t>(0).Put<uint16_t>(0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestBlockWriter writer(16);
        // The copy flag is given to the transfer itself; the objects are written through the same
        // call as for a file.
        BinaryWriteTransfer transfer(kTransferInMemoryCopy);
        transfer.GetCursor().Begin(writer);
        c.object->SerializeWrite(transfer);
        ASSERT_TRUE(transfer.GetCursor().Finish());
        EXPECT_EQ(writer.Bytes(), c.expected);
    }

    // Reading a copy keeps the links the object already has.
    ReadWithBody(*gameObject, StoredBytes().Int(9).Text("B").Put<uint16_t>(0).Put<uint8_t>(1), kTransferInMemoryCopy);
    // The bytes read carry no component list, so the count of 3 (Transform, TestBehaviour,
    // TestPlain) can only be the list the object had before. The layer and the name do change.
    EXPECT_EQ(gameObject->GetComponentCount(), 3);
    EXPECT_EQ(gameObject->GetLayer(), 9u);
    EXPECT_STREQ(gameObject->GetObjectName(), "B");
    EXPECT_EQ(plain->GetGameObjectPtr(), gameObject);
}

TEST_F(StoredForms, EnabledIsOneBytePaddedToFour)
{
    GameObject* gameObject = NewObject("A");
    TestBehaviour* behaviour = Add<TestBehaviour>(gameObject, kClassTestBehaviour);
    SerializedFileWriter writer;
    writer.AddObject(1, *gameObject);
    // The body is 8 bytes of reference, the flag and three zero bytes, 12 in all. Both values are
    // tried, so a flag that is always written as 1 would show.
    for (bool enabled : {true, false})
    {
        behaviour->ChangeEnabled(enabled);
        std::string expected = StoredBytes().Reference(0, 1).Put<uint8_t>(enabled).Put<uint8_t>(0).Put<uint16_t>(0);
        EXPECT_EQ(writer.WriteBody(*behaviour), expected) << enabled;
    }

    // Whatever the padding holds, reading takes the flag and skips three bytes.
    TestBehaviour* read = static_cast<TestBehaviour*>(Object::CreateByClassID(kClassTestBehaviour, 0, kMemBaseObject, 0));
    // The three padding bytes are not zero, and a further int follows the body. A result of 12 out
    // of 16 bytes shows that reading stops right after the padding: 9 would mean it was not
    // skipped, 16 that the int was taken too.
    std::string stored = StoredBytes().Reference(0, 0).Put<uint8_t>(1).Put<uint8_t>(0xAA).Put<uint16_t>(0xCCBB).Int(77);
    EXPECT_EQ(ReadWithBody(*read, stored), 12u);
    EXPECT_TRUE(read->GetEnabled());
    EXPECT_FALSE(read->IsJoined()) << "reading joins no update list";
}

// Builds the layout tree of each object and looks fields up by dotted path. The first table checks
// single nodes, the second the root node and its number of direct fields.
TEST_F(StoredForms, LayoutsNameEveryFieldWithItsTypeAndFlags)
{
    GameObject* gameObject = NewObject("A");
    TestBehaviour* behaviour = Add<TestBehaviour>(gameObject, kClassTestBehaviour);
    GameObject* ui = NewBareObject("ui");
    Object* rectTransform = Add<Object>(ui, kClassRectTransform);
    Object* timeManager = Object::CreateByClassID(5, 0, kMemBaseObject, 0);
    Object* renderSettings = Object::CreateByClassID(104, 0, kMemBaseObject, 0);

    // A null type means that the path must not exist, which is how the links left out of in-memory
    // copies are checked. A size of -1 stands for content of variable length; fixed sizes add up,
    // as in the pair of an int and a reference, 4 + 8 = 12. The nodes below a link are expected to
    // carry the same flags as the link.
    struct Case { Object* object; uint32_t flags; const char* path; const char* type; uint32_t meta; int32_t size; } cases[] = {
        {gameObject, 0, "m_Component", "vector", 0x10041, -1},
        {gameObject, 0, "m_Component.Array.data", "pair", 0x10041, 12},
        {gameObject, 0, "m_Component.Array.data.first", "int", 0x10041, 4},
        {gameObject, 0, "m_Component.Array.data.second", "PPtr<Component>", 0x10041, 8},
        {gameObject, 0, "m_Layer", "unsigned int", 0, 4},
        {gameObject, 0, "m_Name", "string", 0, -1},
        {gameObject, 0, "m_Name.Array", "Array", 0x1, -1},
        {gameObject, 0, "m_Name.Array.data", "char", 0x1, 1},
        {gameObject, 0, "m_Tag", "UInt16", 0, 2},
        {gameObject, 0, "m_IsActive", "bool", 0, 1},
        {gameObject, kTransferInMemoryCopy, "m_Component", nullptr, 0, 0},
        {behaviour, 0, "m_GameObject", "PPtr<GameObject>", 0x10041, 8},
        {behaviour, 0, "m_GameObject.m_PathID", "int", 0x10041, 4},
        {behaviour, 0, "m_Enabled", "UInt8", 0x101, 1},
        {behaviour, kTransferInMemoryCopy, "m_GameObject", nullptr, 0, 0},
        {TransformOf(gameObject), 0, "m_LocalRotation", "Quaternionf", 0x200800, 16},
        {TransformOf(gameObject), 0, "m_LocalRotation.w", "float", 0x200800, 4},
        {TransformOf(gameObject), 0, "m_LocalPosition", "Vector3f", 0x200800, 12},
        {TransformOf(gameObject), 0, "m_LocalScale.z", "float", 0x200800, 4},
        {TransformOf(gameObject), 0, "m_Children", "vector", 0x10041, -1},
        {TransformOf(gameObject), 0, "m_Children.Array.data", "PPtr<Transform>", 0x10041, 8},
        {TransformOf(gameObject), 0, "m_Father", "PPtr<Transform>", 0x10001, 8},
        {TransformOf(gameObject), 0, "m_Father.m_FileID", "int", 0x10001, 4},
        {TransformOf(gameObject), kTransferInMemoryCopy, "m_Children", nullptr, 0, 0},
        {TransformOf(gameObject), kTransferInMemoryCopy, "m_Father", nullptr, 0, 0},
        {TransformOf(gameObject), kTransferInMemoryCopy, "m_LocalScale", "Vector3f", 0x200800, 12},
        {rectTransform, 0, "m_Father", "PPtr<Transform>", 0x10001, 8},
    };
    for (const Case& c : cases)
    {
        // Names class and path in a failure, and marks the copy cases, since the same path occurs
        // with and without the copy flag.
        SCOPED_TRACE(std::string(Object::ClassName(c.object)) + " " + c.path + (c.flags != 0 ? " (copy)" : ""));
        TypeTree layout;
        BuildObjectLayout(*c.object, layout, c.flags);
        const TypeTree* node = TypeTree::FindByPath(layout, c.path);
        if (c.type == nullptr)
        {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Type, c.type);
        // The alignment bits are masked out here because the layout pass adds them itself. The
        // checks at the end of the test cover them for the name and the enabled flag.
        EXPECT_EQ(node->m_MetaFlag & ~kAlignBits, c.meta);
        EXPECT_EQ(node->m_ByteSize, c.size);
        // Only direct fields of the object are held to having an offset; nodes nested deeper, such
        // as array elements, are not checked for one.
        if (node->m_Father == &layout)
        {
            EXPECT_GE(node->m_ByteOffset, 0) << "described at the field's own address";
        }
    }

    // The field counts include the inherited ones: a Transform has its game object link, rotation,
    // position, scale, children and father, 6 in all, and a RectTransform adds 5 to these. The
    // managers have none.
    struct Root { Object* object; const char* type; int version; size_t fields; } roots[] = {
        {gameObject, "GameObject", 4, 5},        {behaviour, "TestBehaviour", 1, 2},
        {TransformOf(gameObject), "Transform", 1, 6}, {rectTransform, "RectTransform", 1, 11},
        {timeManager, "GlobalGameManager", 1, 0}, {renderSettings, "LevelGameManager", 1, 0},
    };
    for (const Root& r : roots)
    {
        SCOPED_TRACE(r.type);
        TypeTree layout;
        BuildObjectLayout(*r.object, layout, 0);
        EXPECT_EQ(layout.m_Name, "Base");
        EXPECT_EQ(layout.m_Type, r.type);
        EXPECT_EQ(layout.m_Version, r.version);
        EXPECT_EQ(layout.m_Children.size(), r.fields);
    }

    // Alignment: after the name's bytes and after the enabled flag.
    TypeTree layout;
    BuildObjectLayout(*gameObject, layout, 0);
    // Looks at the full flags without the mask. The bit sits on the array inside the name, not on
    // the name node itself.
    EXPECT_NE(TypeTree::FindByPath(layout, "m_Name.Array")->m_MetaFlag & kAlignAfterFieldMeta, 0u);
    BuildObjectLayout(*behaviour, layout, 0);
    EXPECT_NE(TypeTree::FindByPath(layout, "m_Enabled")->m_MetaFlag & kAlignAfterFieldMeta, 0u);
}

// First a pass that only looks, to compare the visited links, then two passes that store the new
// IDs.
TEST_F(StoredForms, TheRemapPassVisitsEveryLinkWithItsFlags)
{
    GameObject* parent = NewObject("P");
    TestPlain* plain = Add<TestPlain>(parent, kClassTestPlain);
    Transform* transform = TransformOf(parent);
    Transform* child = NewChild(transform, "C");

    // Links are expected in stored order: components as listed, and for a transform the game
    // object, the children and the father. The father of a root is visited too, with ID 0, and its
    // flags differ from those of the other links.
    struct Case { const char* name; Object* object; std::vector<std::pair<int, uint32_t>> seen; } cases[] = {
        {"game object", parent, {{transform->GetInstanceID(), 0x10041}, {plain->GetInstanceID(), 0x10041}}},
        {"component", plain, {{parent->GetInstanceID(), 0x10041}}},
        {"transform", transform, {{parent->GetInstanceID(), 0x10041}, {child->GetInstanceID(), 0x10041}, {0, 0x10001}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingFunctor look(2);
        // The functor still answers with shifted IDs here, but the second argument is false, so
        // the transfer must drop them.
        ReferenceRemapTransfer lookOnly(0, false);
        lookOnly.SetGenerateIDFunctor(&look);
        c.object->SerializeRemapReferences(lookOnly);
        EXPECT_EQ(look.seen, c.seen);
    }
    EXPECT_FALSE(transform->ChildrenReferences()[0].IsInstanceID()) << "without store-back nothing changes";

    // Store-back puts the new IDs in place; remapping back restores the links.
    for (int shift : {2, -2})
    {
        RecordingFunctor functor(shift);
        ReferenceRemapTransfer remap(0, true);
        remap.SetGenerateIDFunctor(&functor);
        transform->SerializeRemapReferences(remap);
        parent->SerializeRemapReferences(remap);
    }
    // The links have been through store-back by now, and following them must still lead to the
    // same objects as before.
    EXPECT_EQ(transform->ChildAt(0), child);
    EXPECT_EQ(transform->GetGameObjectPtr(), parent);
    EXPECT_EQ(parent->ComponentAtIndex(1), plain);
    // The father link was 0 in both rounds and the functor keeps 0, so it has to be null still.
    EXPECT_TRUE(transform->FatherReference().IsNull());
}

// Covers the whole path of a scene: loading, integration, awakening, then activating and
// deactivating parts of it.
TEST_F(StoredForms, ASceneFileLoadsThroughThePersistentManagerAndActivates)
{
    WriteHierarchy("level0");
    ConsoleCapture console;
    DynamicArray<int> instanceIDs;
    // With no ID list and a count of -1 the whole file is loaded, as the checks below on all three
    // game objects show. The objects are awake only after the integration that follows.
    ASSERT_EQ(PersistentManagerInstance().LoadObjectsForIntegration("level0", nullptr, instanceIDs, -1, true, nullptr), 0);
    PersistentManagerInstance().IntegrateAllThreadedObjects();
    EXPECT_EQ(console.Finish(), "") << "every body reads exactly its stored bytes";

    Transform* root = FindSceneTransformByPath("/Root");
    ASSERT_NE(root, nullptr) << "the loaded root is active and in the active lists";
    GameObject& rootObject = root->GetGameObject();
    EXPECT_FALSE(rootObject.IsPersistent()) << "scene objects are no stored objects";
    EXPECT_EQ(rootObject.GetLayer(), 3u);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(root->WorldPosition(), Vector3f(1, 2, 3));
    ASSERT_EQ(rootObject.GetComponentCount(), 2);
    EXPECT_EQ(rootObject.ComponentClassIDAtIndex(1), kClassTestBehaviour);
    TestBehaviour* behaviour = static_cast<TestBehaviour*>(rootObject.ComponentAtIndex(1));
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_TRUE(behaviour->IsJoined()) << "an enabled behaviour of an active object joins its lists on awake";

    EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Child"});
    Transform* child = root->ChildAt(0);
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(ChildNames(child), std::vector<std::string>{"Leaf"});
    // The search from a transform finds the inactive leaf, while the search by scene path below
    // does not, because that one covers active objects only.
    Transform* leaf = root->FindByPath("Child/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(child->GetGameObject().IsActiveInHierarchy());
    EXPECT_FALSE(leaf->GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(FindSceneTransformByPath("Root/Child/Leaf"), nullptr);
    // Only the TestPlain components write to this log, so the root with its behaviour leaves no
    // entry. The leaf gets its awake call although it is inactive.
    EXPECT_EQ(SceneLog(), (std::vector<std::string>{"Child awake 3", "Leaf awake 3"}));

    // Emptied so that the next comparison holds nothing but the calls made by the activation and
    // deactivation below.
    SceneLog().clear();
    leaf->GetGameObject().Activate();
    EXPECT_EQ(FindSceneTransformByPath("Root/Child/Leaf"), leaf);
    rootObject.Deactivate(0);
    // The leaf can become active because both objects above it are. Switching off the root then
    // reaches the whole branch, with the leaf told before its parent.
    EXPECT_EQ(SceneLog(), (std::vector<std::string>{"Leaf awake 8", "Leaf deactivate 0", "Child deactivate 0"}));
    EXPECT_FALSE(behaviour->IsJoined());
}

// Takes the same hierarchy as the scene test but loads it by resolving an instance ID, without
// integration. That makes the objects persistent, and persistent objects keep their stored flags
// without taking part in the scene.
TEST_F(StoredForms, ObjectsStoredInFilesAreNeverActive)
{
    int64_t rootLocalID = WriteHierarchy("prefab.assets");
    GameObject* root = Qorta::AsGameObject(PPtrResolve(PersistentManagerInstance().InstanceIdFor("prefab.assets", rootLocalID)));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsPersistent());
    EXPECT_TRUE(root->IsSelfActive()) << "the stored flag says active";
    EXPECT_FALSE(root->IsActiveInHierarchy());
    EXPECT_FALSE(root->IsInActiveList());
    // The object's own flag is already on, so this call must not be a way into the active lists
    // for a persistent object either.
    root->Activate();
    EXPECT_FALSE(root->IsActiveInHierarchy());
    EXPECT_EQ(FindSceneTransformByPath("/Root"), nullptr);

    // The stored links resolve (and load) on first use.
    EXPECT_EQ(ChildNames(TransformOf(root)), std::vector<std::string>{"Child"});
    TestBehaviour* behaviour = static_cast<TestBehaviour*>(root->FindComponentExactClass(kClassTestBehaviour));
    ASSERT_NE(behaviour, nullptr);
    // The enabled flag is read as stored, but unlike in the scene test the behaviour joins no
    // lists, since its game object is not active in the hierarchy.
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsJoined());
}

// Reading and repairing are separate steps: the load has to keep the broken values, and only
// CheckConsistency replaces them.
TEST_F(StoredForms, NonFiniteStoredValuesAreReadAsStoredAndClearedByTheRepair)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SerializedFileWriter writer;
    // The body is given as raw bytes, so the values reach the file exactly as listed: rotation
    // (nan, 0, 0, 0), position (inf, 1, 2) and scale (1, nan, -inf), with no children and no
    // links.
    writer.AddObjectBytes(1, kClassTransform,
                          StoredBytes().Reference(0, 0).Floats({nan, 0, 0, 0, inf, 1, 2, 1, nan, -inf}).Int(0).Reference(0, 0));
    WriteFixture("broken.assets", writer);
    Transform* transform = dynamic_cast<Transform*>(PPtrResolve(PersistentManagerInstance().InstanceIdFor("broken.assets", 1)));
    ASSERT_NE(transform, nullptr);
    // NaN compares unequal even to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(transform->GetLocalScale().y));
    EXPECT_TRUE(std::isinf(transform->GetLocalPosition().x));

    // Each broken number becomes 0 and the sound ones stay: the position turns into (0, 1, 2) and
    // the scale into (1, 0, 0). The rotation would be left as four zeros, which describes no
    // rotation, so it needs a fallback of its own.
    transform->CheckConsistency();
    EXPECT_EQ(transform->GetLocalRotation(), Quaternionf::Identity()) << "a rotation of zeros falls back to identity";
    EXPECT_EQ(transform->GetLocalPosition(), Vector3f(0, 1, 2));
    EXPECT_EQ(transform->GetLocalScale(), Vector3f(1, 0, 0)) << "0, not 1, on the broken axes";
}
