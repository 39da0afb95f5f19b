// Object cloning: game object hierarchies with references inside and outside
// the copy, components that clone their whole game object, single assets and
// their names, hide flags, placement of instantiated clones, the script seam
// and components whose class cannot be made.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/clone/CloneObject.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
enum : ClassID
{
    kClassCloneLink = 233,  // base Component: two references and a number
    kClassCloneAsset = 234, // base NamedObject: a named asset with a number and a reference
    kClassCloneGreedy = 235, // base NamedObject: reads a field it never writes
};

// Cleared by a test to make the link class refuse to be created.
bool gCloneLinkCreatable = true;
// Set by a test to make every link destroy its game object when it wakes.
bool gCloneLinkDestroysOnAwake = false;

// The component most clone tests look at. It carries two references that cloning may have to
// redirect and a number that must arrive unchanged, and it records the mode of each awake call it
// gets.
class CloneLink : public Qorta::Component
{
public:
    CloneLink(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassCloneLink; }
    void AwakeAfterLoad(int mode) override
    {
        // The base awakes first and the mode is recorded before the object may be destroyed.
        // Destroying the game object takes this component with it, so no member may be touched
        // after that call.
        Qorta::Component::AwakeAfterLoad(mode);
        awakeModes.push_back(mode);
        if (gCloneLinkDestroysOnAwake)
            if (Qorta::GameObject* gameObject = GetGameObjectPtr())
                DestroyObjectWithChecks(gameObject, 0);
    }
    // Registered as the class factory in place of ProduceObject, so clearing the flag makes a
    // later creation of this class return null while links that already exist stay usable.
    static Object* Produce(MemoryLabel label, int mode)
    {
        return gCloneLinkCreatable ? ProduceObject<CloneLink>(label, mode) : nullptr;
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(CloneLink)

    PPtr<Object> m_Target;
    PPtr<Object> m_Other;
    int32_t m_Value = 0;
    // Not part of Transfer: a clone starts with an empty list, which then holds its own awake
    // calls and none of the source's.
    std::vector<int> awakeModes;
};

// The base goes first and the fields follow in a fixed order. Reading and writing share this one
// function, so the order here is also the order of the copied bytes.
template<class TransferFunction>
void CloneLink::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    // Only this reference is marked strong. The tests expect both references to follow the same
    // rule when cloned, so the mark must make no difference there.
    transfer.Transfer(m_Target, "m_Target", kStrongReferenceMeta);
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Value, "m_Value");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(CloneLink)

class CloneAsset : public NamedObject
{
public:
    CloneAsset(MemoryLabel label, int mode) : NamedObject(label, mode) {}
    int DynamicClassID() const override { return kClassCloneAsset; }
    // Records the mode and does nothing else; a single entry after cloning shows that an asset is
    // awoken once.
    void AwakeAfterLoad(int mode) override { awakeModes.push_back(mode); }

    QORTA_DECLARE_OBJECT_SERIALIZE(CloneAsset)

    int32_t m_Value = 0;
    PPtr<Object> m_Reference;
    // Like the link's list, this stays out of Transfer and so is not copied to a clone.
    std::vector<int> awakeModes;
};

template<class TransferFunction>
void CloneAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Reference, "m_Reference");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)

// A class whose read pass wants more than its write pass gave.
class CloneGreedy : public NamedObject
{
public:
    CloneGreedy(MemoryLabel label, int mode) : NamedObject(label, mode) {}
    int DynamicClassID() const override { return kClassCloneGreedy; }

    QORTA_DECLARE_OBJECT_SERIALIZE(CloneGreedy)

    int32_t m_Value = 0;
    int32_t m_Extra = 0;
};

template<class TransferFunction>
void CloneGreedy::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    // Decided at compile time: a pass that reads asks for four more bytes than the writing pass
    // produced, so reading back this object's own bytes must run past their end.
    if constexpr (TransferFunction::kIsReading)
        transfer.Transfer(m_Extra, "m_Extra");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(CloneGreedy)

// A script component for the scripting seam: the engine's class ID 114.
class CloneScript : public TestBehaviour
{
public:
    CloneScript(MemoryLabel label, int mode) : TestBehaviour(label, mode) {}
    int DynamicClassID() const override { return kClassMonoBehaviour; }

    QORTA_DECLARE_OBJECT_SERIALIZE(CloneScript)

    int32_t m_Field = 0;
    // This and the next field are filled by the test's adopt hook and left out of Transfer, so
    // copying the data cannot overwrite them.
    int m_AdoptedFrom = 0;
    // Starts at -1, a value m_Field does not hold in these tests, so a 0 found here later proves
    // that the hook ran and what it saw.
    int32_t m_FieldWhenAdopted = -1;
};

template<class TransferFunction>
void CloneScript::Transfer(TransferFunction& transfer)
{
    TestBehaviour::Transfer(transfer);
    transfer.Transfer(m_Field, "m_Field");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(CloneScript)

class CloneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The scene's own set-up comes first. The callbacks for the extra classes are then added,
        // and RegisterAllClasses runs after the last of them, so that these classes are registered
        // too.
        SceneTest::SetUp();
        gCloneLinkCreatable = true;
        // The link class is registered with its own Produce function, which is how the creatable
        // flag takes effect in every creation by class ID.
        RegisterClassCallbacks(kClassCloneLink, [] {
            RegisterClassWithBase(kClassCloneLink, kClassComponent, nullptr, "CloneLink", sizeof(CloneLink), CloneLink::Produce, false);
        }, nullptr, nullptr, nullptr);
        // The asset classes below name NamedObject as their base, so it gets its callback as well.
        RegisterClassCallbacks(kClassNamedObject, NamedObject::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassCloneAsset, [] {
            RegisterClassWithBase(kClassCloneAsset, kClassNamedObject, NamedObject::RegisterClass, "CloneAsset",
                                  sizeof(CloneAsset), ProduceObject<CloneAsset>, false);
        }, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassCloneGreedy, [] {
            RegisterClassWithBase(kClassCloneGreedy, kClassNamedObject, NamedObject::RegisterClass, "CloneGreedy",
                                  sizeof(CloneGreedy), ProduceObject<CloneGreedy>, false);
        }, nullptr, nullptr, nullptr);
        // CloneScript takes the place of the engine's script class, with that class's ID and name
        // but its own size and factory. A component created with this ID is therefore a
        // CloneScript, which makes the casts in the tests valid.
        RegisterClassCallbacks(kClassMonoBehaviour, [] {
            RegisterClassWithBase(kClassMonoBehaviour, kClassBehaviour, nullptr, "MonoBehaviour", sizeof(CloneScript),
                                  ProduceObject<CloneScript>, false);
        }, nullptr, nullptr, nullptr);
        RegisterAllClasses();
    }
    void TearDown() override
    {
        // The hook and the two flags are global and would outlive the test. They are reset before
        // the base tears the scene down, so nothing set here reaches the next test.
        Registered<ScriptBehaviourSlots>().adoptScriptForClone = nullptr;
        gCloneLinkCreatable = true;
        gCloneLinkDestroysOnAwake = false;
        SceneTest::TearDown();
    }

    CloneLink* Link(Qorta::GameObject* gameObject) { return Add<CloneLink>(gameObject, kClassCloneLink); }
    static CloneLink* LinkOf(Qorta::GameObject* gameObject)
    {
        // The lookup is by exact class ID, so the result is a CloneLink and the cast holds.
        return static_cast<CloneLink*>(gameObject->FindComponentExactClass(kClassCloneLink));
    }
    static Qorta::GameObject* GameObjectOf(Transform* transform) { return transform->GetGameObjectPtr(); }
    CloneAsset* NewAsset(const char* name)
    {
        CloneAsset* asset = static_cast<CloneAsset*>(Object::CreateByClassID(kClassCloneAsset, 0, kMemBaseObject, 0));
        asset->SetObjectName(name);
        return asset;
    }
};

// Root R (Transform, CloneLink) with child C (Transform, CloneLink) with child G (Transform).
struct Hierarchy
{
    Qorta::GameObject* root;
    Qorta::GameObject* child;
    Qorta::GameObject* grandchild;
};
} // namespace

// Wires two references that stay within the copied hierarchy and two that leave it, then checks
// the shape of the clone, its components and where each reference leads.
TEST_F(CloneTest, AHierarchyCloneKeepsInternalReferencesInsideAndExternalOnesOutside)
{
    Hierarchy source{NewObject("R"), nullptr, nullptr};
    source.child = GameObjectOf(NewChild(TransformOf(source.root), "C"));
    source.grandchild = GameObjectOf(NewChild(TransformOf(source.child), "G"));
    Qorta::GameObject* outsider = NewObject("X");
    CloneAsset* asset = NewAsset("Asset");
    CloneLink* rootLink = Link(source.root);
    CloneLink* childLink = Link(source.child);
    rootLink->m_Value = 11;
    childLink->m_Value = 22;
    // Inside the copy: this and the child's reference to the root's Transform must come out
    // pointing at the clones. The asset and the outsider are not part of the hierarchy, so
    // references to them must stay as they are.
    rootLink->m_Target = PPtr<Object>(source.grandchild);
    rootLink->m_Other = PPtr<Object>(asset);
    childLink->m_Target = PPtr<Object>(TransformOf(source.root));
    childLink->m_Other = PPtr<Object>(outsider);
    // Forgets the awake calls from building the source, so an empty list at the end shows that
    // cloning did not wake it.
    rootLink->awakeModes.clear();

    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(source.root));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, source.root);
    Transform* cloneTransform = TransformOf(clone);
    ASSERT_NE(cloneTransform, nullptr);
    EXPECT_EQ(cloneTransform->GetParent(), nullptr);
    // Asserted because the following lines fetch child 0, which must exist; the same holds one
    // level further down.
    ASSERT_EQ(cloneTransform->GetChildrenCount(), 1);
    Qorta::GameObject* cloneChild = GameObjectOf(cloneTransform->ChildAt(0));
    ASSERT_EQ(TransformOf(cloneChild)->GetChildrenCount(), 1);
    Qorta::GameObject* cloneGrandchild = GameObjectOf(TransformOf(cloneChild)->ChildAt(0));
    EXPECT_EQ(cloneTransform->ChildAt(0)->GetParent(), cloneTransform);

    struct Pair
    {
        const char* name;
        Qorta::GameObject* source;
        Qorta::GameObject* clone;
    };
    // For each pair the components must be of the same classes in the same order, yet be different
    // objects, and each must point back to the cloned game object instead of the source.
    for (const Pair& pair : {Pair{"root", source.root, clone}, Pair{"child", source.child, cloneChild},
                             Pair{"grandchild", source.grandchild, cloneGrandchild}})
    {
        SCOPED_TRACE(pair.name);
        EXPECT_NE(pair.clone, pair.source);
        // The loop uses one index for both objects, so the counts must agree before it starts.
        ASSERT_EQ(pair.clone->GetComponentCount(), pair.source->GetComponentCount());
        for (int i = 0; i < pair.clone->GetComponentCount(); ++i)
        {
            EXPECT_EQ(pair.clone->ComponentClassIDAtIndex(i), pair.source->ComponentClassIDAtIndex(i));
            EXPECT_NE(pair.clone->ComponentAtIndex(i), pair.source->ComponentAtIndex(i));
            EXPECT_EQ(pair.clone->ComponentAtIndex(i)->GetGameObjectPtr(), pair.clone);
        }
    }

    CloneLink* cloneRootLink = LinkOf(clone);
    CloneLink* cloneChildLink = LinkOf(cloneChild);
    struct Reference
    {
        const char* name;
        PPtr<Object> reference;
        Object* expected;
    };
    // References are compared by instance ID, which needs no resolving. The last row looks at the
    // source again: redirecting must change the copy's reference and not the one it was copied
    // from.
    for (const Reference& test : {Reference{"root to grandchild, inside", cloneRootLink->m_Target, cloneGrandchild},
                                  Reference{"root to asset, outside", cloneRootLink->m_Other, asset},
                                  Reference{"child to root transform, inside", cloneChildLink->m_Target, cloneTransform},
                                  Reference{"child to another object, outside", cloneChildLink->m_Other, outsider},
                                  Reference{"source untouched", rootLink->m_Target, source.grandchild}})
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.reference.GetInstanceID(), test.expected->GetInstanceID());
    }
    EXPECT_EQ(cloneRootLink->m_Value, 11);
    EXPECT_EQ(cloneChildLink->m_Value, 22);
    // Exactly one awake call, with mode 4.
    EXPECT_EQ(cloneRootLink->awakeModes, std::vector<int>{4});
    EXPECT_EQ(rootLink->awakeModes, std::vector<int>{}) << "the source is not awoken again";
    EXPECT_EQ(TransformOf(source.root)->GetChildrenCount(), 1) << "the source hierarchy keeps its children";
}

TEST_F(CloneTest, CloningAComponentClonesItsGameObjectFromThereDown)
{
    Qorta::GameObject* root = NewObject("R");
    Qorta::GameObject* child = GameObjectOf(NewChild(TransformOf(root), "C"));
    GameObjectOf(NewChild(TransformOf(child), "G"));
    CloneLink* childLink = Link(child);
    // The parent is above the cloned object and so not copied, which makes this a reference out of
    // the copy, although it points to an object of the same hierarchy.
    childLink->m_Target = PPtr<Object>(root);

    // The result is the copy of the component that was passed in, not its game object, so it can
    // be cast to the same class.
    CloneLink* clone = static_cast<CloneLink*>(CloneObject(childLink));
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetClassID(), kClassCloneLink);
    EXPECT_NE(clone, childLink);
    Qorta::GameObject* cloneObject = clone->GetGameObjectPtr();
    ASSERT_NE(cloneObject, nullptr);
    EXPECT_NE(cloneObject, child);
    EXPECT_EQ(TransformOf(cloneObject)->GetParent(), nullptr) << "a cloned child becomes a root";
    EXPECT_EQ(TransformOf(cloneObject)->GetChildrenCount(), 1) << "its descendants come along";
    EXPECT_EQ(clone->m_Target.GetInstanceID(), root->GetInstanceID()) << "the parent is outside the copy";
    std::string name = cloneObject->GetObjectName();
    // "(Clone)" has 7 characters. For "C(Clone)", with 8, the comparison starts at position 1; a
    // name shorter than 7 would make the start wrap around and substr throw.
    EXPECT_EQ(name.substr(name.size() - 7), "(Clone)") << "the game object is renamed, not the component";
    EXPECT_EQ(TransformOf(root)->GetChildrenCount(), 1);
}

TEST_F(CloneTest, ClonedGameObjectsKeepLayerTagAndActiveFlag)
{
    struct Case
    {
        const char* name;
        uint32_t layer;
        uint16_t tag;
        bool active;
    };
    const Case cases[] = {
        {"Plain", 0, 0, true},
        {"Tagged", 31, 7, true},
        {"Asleep", 5, 0, false},
        {"AsleepTagged", 8, 20000, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Qorta::GameObject* source = NewObject(test.name, test.active);
        source->SetLayer(test.layer);
        source->SetTag(test.tag);
        TestBehaviour* behaviour = Add<TestBehaviour>(source, kClassTestBehaviour);
        // Enabled on active and inactive sources alike, so whether the copy joins depends on its
        // object's activity alone.
        behaviour->ChangeEnabled(true);

        Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(source));
        ASSERT_NE(clone, nullptr);
        // Cloning the clone shows that copied values survive a second pass and that a name already
        // ending in the suffix gets another one.
        Qorta::GameObject* cloneOfClone = Qorta::AsGameObject(CloneObject(clone));
        ASSERT_NE(cloneOfClone, nullptr);
        EXPECT_STREQ(clone->GetObjectName(), (std::string(test.name) + "(Clone)").c_str());
        EXPECT_STREQ(cloneOfClone->GetObjectName(), (std::string(test.name) + "(Clone)(Clone)").c_str());
        EXPECT_STREQ(source->GetObjectName(), test.name);
        for (Qorta::GameObject* copy : {clone, cloneOfClone})
        {
            EXPECT_EQ(copy->GetLayer(), test.layer);
            EXPECT_EQ(copy->GetTag(), test.tag);
            EXPECT_EQ(copy->IsSelfActive(), test.active);
            EXPECT_EQ(copy->IsActiveInHierarchy(), test.active);
            EXPECT_EQ(copy->IsInActiveList(), test.active) << "awakening links an active clone into its list";
            TestBehaviour* copied = static_cast<TestBehaviour*>(copy->FindComponentExactClass(kClassTestBehaviour));
            ASSERT_NE(copied, nullptr);
            EXPECT_TRUE(copied->GetEnabled());
            EXPECT_EQ(copied->IsJoined(), test.active) << "an enabled behaviour joins only on an active clone";
        }
        // The clone of the clone has one suffix more, so this path fits the first clone alone. A
        // path lookup finds active objects; an inactive clone gives null.
        std::string path = std::string("/") + test.name + "(Clone)";
        EXPECT_EQ(FindSceneTransformByPath(path.c_str()), test.active ? TransformOf(clone) : nullptr);
    }
}

TEST_F(CloneTest, ACloneOfAChildIsARootAtTheChildsLocalPose)
{
    // The clone's links are built, not copied: its stored local values are
    // all it keeps of its place, so they become world values.
    struct Case
    {
        const char* name;
        bool parentActive;
    };
    const Case cases[] = {{"under an active parent", true}, {"under an inactive parent", false}};
    const Quaternionf localRotation = Quaternionf::FromEulerRadians(Vector3f(0.3f, 0.2f, 0.1f));
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Qorta::GameObject* parent = NewObject("P", test.parentActive);
        // A parent far away, turned and scaled by two puts the child's world pose well away from
        // its local one. A clone that kept the world pose would fail the checks below, as its x
        // would be near 100 and not 1.
        TransformOf(parent)->SetLocalTRS(Vector3f(100, 0, 0), Quaternionf::FromEulerRadians(Vector3f(0, 1.5f, 0)),
                                         Vector3f(2, 2, 2));
        Transform* child = NewChild(TransformOf(parent), "C");
        child->SetLocalTRS(Vector3f(1, 2, 3), localRotation, Vector3f(1, 2, 3));
        Transform* grandchild = NewChild(child, "G");
        grandchild->SetLocalPosition(Vector3f(0, 0, 5));
        // Makes sure the two cases really differ: in the second one the child's own flag is on,
        // but its parent keeps it inactive.
        ASSERT_EQ(child->GetGameObjectPtr()->IsActiveInHierarchy(), test.parentActive);

        Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(child->GetGameObjectPtr()));
        ASSERT_NE(clone, nullptr);
        Transform* transform = TransformOf(clone);
        EXPECT_EQ(transform->GetParent(), nullptr);
        EXPECT_EQ(transform->GetLocalPosition(), Vector3f(1, 2, 3));
        // Without a parent, local and world position are the same value.
        EXPECT_EQ(transform->WorldPosition(), Vector3f(1, 2, 3));
        EXPECT_EQ(transform->GetLocalRotation(), localRotation);
        EXPECT_EQ(transform->GetLocalScale(), Vector3f(1, 2, 3));
        EXPECT_EQ(transform->GetScaleKind(), Transform::kNonUniformScale) << "the scale kind follows the copied scale";
        EXPECT_TRUE(clone->IsActiveInHierarchy()) << "a root answers to its own flag only";

        ASSERT_EQ(transform->GetChildrenCount(), 1);
        Transform* cloneGrandchild = transform->ChildAt(0);
        EXPECT_STREQ(cloneGrandchild->GetGameObjectPtr()->GetObjectName(), "G") << "only the cloned root is renamed";
        EXPECT_EQ(cloneGrandchild->GetLocalPosition(), Vector3f(0, 0, 5));
        // The expected position is computed through the cloned root, whose rotation and
        // non-uniform scale both act on the (0, 0, 5) offset.
        EXPECT_EQ(cloneGrandchild->WorldPosition(), transform->TransformPoint(Vector3f(0, 0, 5)));
        EXPECT_TRUE(cloneGrandchild->GetGameObjectPtr()->IsActiveInHierarchy());

        EXPECT_EQ(child->GetParent(), TransformOf(parent)) << "the source keeps its place";
        EXPECT_EQ(TransformOf(parent)->GetChildrenCount(), 1);
        EXPECT_EQ(grandchild->GetParent(), child);
    }
}

TEST_F(CloneTest, ClonedHierarchiesKeepChildOrderAndEachChildsOwnFlag)
{
    Qorta::GameObject* root = NewObject("R");
    // Only the middle child is inactive, so both a changed order and a flag copied to the wrong
    // child would show.
    for (const char* name : {"A", "B", "C"})
        NewChild(TransformOf(root), name, name[0] != 'B');

    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(root));
    ASSERT_NE(clone, nullptr);
    Transform* transform = TransformOf(clone);
    ASSERT_EQ(transform->GetChildrenCount(), 3);
    struct Case
    {
        const char* name;
        bool active;
    };
    const Case cases[] = {{"A", true}, {"B", false}, {"C", true}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(cases[i].name);
        Transform* child = transform->ChildAt(i);
        EXPECT_EQ(child->GetParent(), transform);
        EXPECT_STREQ(child->GetGameObjectPtr()->GetObjectName(), cases[i].name);
        EXPECT_EQ(child->GetGameObjectPtr()->IsActiveInHierarchy(), cases[i].active);
        // The clone's children must be new objects; equal names and flags alone would also fit
        // children shared with the source.
        EXPECT_NE(child, TransformOf(root)->ChildAt(i));
    }
}

TEST_F(CloneTest, ClonedAssetsAppendTheSuffixEachTime)
{
    CloneAsset* rock = NewAsset("Rock");
    CloneAsset* other = NewAsset("Other");
    rock->m_Value = 5;
    rock->m_Reference = PPtr<Object>(rock);
    struct Case
    {
        const char* name;
        PPtr<Object> reference;
        bool toClone;
    };
    // The same field is tried with a reference into the copy and one out of it. For a single asset
    // the copy is just the asset itself, so a reference to itself must follow to the clone.
    const Case cases[] = {{"to itself", PPtr<Object>(rock), true}, {"to another asset", PPtr<Object>(other), false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Set anew for each case; the clones made in the previous round keep their own references.
        rock->m_Reference = test.reference;
        CloneAsset* clone = static_cast<CloneAsset*>(CloneObject(rock));
        ASSERT_NE(clone, nullptr);
        EXPECT_STREQ(clone->GetObjectName(), "Rock(Clone)");
        EXPECT_EQ(clone->m_Value, 5);
        EXPECT_EQ(clone->m_Reference.GetInstanceID(), test.toClone ? clone->GetInstanceID() : other->GetInstanceID());
        EXPECT_EQ(clone->awakeModes, std::vector<int>{4});

        // The suffix is added to the name the source has at that moment, so "Rock(Clone)" becomes
        // "Rock(Clone)(Clone)", while the first source stays "Rock".
        CloneAsset* cloneOfClone = static_cast<CloneAsset*>(CloneObject(clone));
        ASSERT_NE(cloneOfClone, nullptr);
        EXPECT_STREQ(cloneOfClone->GetObjectName(), "Rock(Clone)(Clone)");
        EXPECT_STREQ(rock->GetObjectName(), "Rock");
    }
}

TEST_F(CloneTest, AReadPastTheCopiedBytesIsReportedOnceAndYieldsZeros)
{
    // The copy shares its writer's blocks with the objects copied before it;
    // the read of each object ends where its own bytes end.
    CloneGreedy* source = static_cast<CloneGreedy*>(Object::CreateByClassID(kClassCloneGreedy, 0, kMemBaseObject, 0));
    source->SetObjectName("Greedy");
    source->m_Value = 17;
    // This value is never written to the copied bytes. The clone's 0 therefore comes from the
    // failed read, and a 23 would mean the field had been taken over in some other way.
    source->m_Extra = 23;
    // Must exist before the clone is made, or the message would be missed.
    LogCapture log;
    CloneGreedy* clone = static_cast<CloneGreedy*>(CloneObject(source));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_Value, 17);
    EXPECT_EQ(clone->m_Extra, 0);
    size_t reports = 0;
    // Counts the messages that contain this text, so other log lines do not matter, but a second
    // report of the same kind does.
    for (const std::string& message : log.Messages())
        reports += message.find("is corrupted!") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1u);
}

TEST_F(CloneTest, ClonesHaveNoHideFlags)
{
    Qorta::GameObject* hidden = NewObject("Hidden");
    Link(hidden);
    hidden->ApplyHideFlags(3);
    CloneAsset* asset = NewAsset("HiddenAsset");
    asset->ApplyHideFlags(9);
    // Confirms that the flags reached the component as well; without that, the loop below would
    // find zeros that prove nothing about cloning.
    ASSERT_EQ(LinkOf(hidden)->GetHideFlags(), 3);

    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(hidden));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 0);
    // Checks every component of the clone, the Transform included, because the source's flags had
    // been applied to the components too.
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        EXPECT_EQ(clone->ComponentAtIndex(i)->GetHideFlags(), 0) << "component " << i;
    Object* assetClone = CloneObject(asset);
    ASSERT_NE(assetClone, nullptr);
    EXPECT_EQ(assetClone->GetHideFlags(), 0);
    EXPECT_EQ(hidden->GetHideFlags(), 3) << "the source keeps its flags";
}

TEST_F(CloneTest, InstantiatePlacesTheRootAtTheGivenPose)
{
    struct Case
    {
        const char* name;
        Quaternionf rotation;
        Quaternionf expected;
    };
    // The sine and cosine of 45 degrees, so (0, half, 0, half) is a unit quaternion that turns by
    // 90 degrees about the y axis.
    const float half = 0.70710678f;
    // A rotation of length zero has no direction to normalize and must come out as the identity;
    // one of length two is scaled back to length one; a unit rotation passes unchanged.
    const Case cases[] = {
        {"zero rotation", Quaternionf(0, 0, 0, 0), Quaternionf::Identity()},
        {"scaled identity", Quaternionf(0, 0, 0, 2), Quaternionf::Identity()},
        {"quarter turn", Quaternionf(0, half, 0, half), Quaternionf(0, half, 0, half)},
    };
    Qorta::GameObject* parent = NewObject("P");
    // The given pose is a world pose and the clone a root. Had the clone stayed under this parent
    // with the pose taken as local, its x would be 101 instead of 1.
    TransformOf(parent)->SetLocalPosition(Vector3f(100, 0, 0));
    Transform* child = NewChild(TransformOf(parent), "C");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Qorta::GameObject* clone = Qorta::AsGameObject(InstantiateObject(GameObjectOf(child), Vector3f(1, 2, 3), test.rotation));
        ASSERT_NE(clone, nullptr);
        Transform* transform = TransformOf(clone);
        EXPECT_EQ(transform->GetParent(), nullptr);
        Vector3f position = transform->WorldPosition();
        EXPECT_FLOAT_EQ(position.x, 1);
        EXPECT_FLOAT_EQ(position.y, 2);
        EXPECT_FLOAT_EQ(position.z, 3);
        Quaternionf rotation = transform->WorldRotation();
        // Compared component by component, so the negated quaternion, which describes the same
        // rotation, would not pass.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(rotation[k], test.expected[k], 1e-6f) << "component " << k;
    }
}

TEST_F(CloneTest, ScriptComponentsAdoptTheirScriptBeforeTheDataArrives)
{
    // Static so that the hook below, a lambda without captures, can reach it. It outlives the test
    // body, which is why it is cleared before use.
    static std::vector<std::pair<Object*, Object*>> adopted;
    adopted.clear();
    Registered<ScriptBehaviourSlots>().adoptScriptForClone = [](Object& clone, Object& source) {
        adopted.push_back({&clone, &source});
        CloneScript& script = static_cast<CloneScript&>(clone);
        script.m_AdoptedFrom = source.GetInstanceID();
        // Takes a picture of the field at the moment of adoption: 0 means the copied data had not
        // arrived yet, 42 that it had.
        script.m_FieldWhenAdopted = script.m_Field;
    };
    Qorta::GameObject* holder = NewObject("H");
    CloneScript* script = Add<CloneScript>(holder, kClassMonoBehaviour);
    ASSERT_NE(script, nullptr);
    script->m_Field = 42;
    // A component that is not a script, added to show that the hook is not called for it.
    Link(holder);

    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(holder));
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(adopted.size(), 1u) << "only script components adopt a script";
    CloneScript* cloneScript = static_cast<CloneScript*>(clone->FindComponentExactClass(kClassMonoBehaviour));
    // The hook gets the clone first and the source second; a swapped pair would let the wrong
    // object adopt the script.
    EXPECT_EQ(adopted[0].first, cloneScript);
    EXPECT_EQ(adopted[0].second, script);
    EXPECT_EQ(cloneScript->m_FieldWhenAdopted, 0);
    EXPECT_EQ(cloneScript->m_Field, 42);
}

TEST_F(CloneTest, ComponentsWhoseClassCannotBeMadeAreLeftOut)
{
    Qorta::GameObject* holder = NewObject("H");
    // Both links are created while the class can still be made; the flag is cleared afterwards, so
    // the failure strikes during cloning and not while the source is built.
    CloneLink* first = Link(holder);
    CloneLink* second = static_cast<CloneLink*>(Object::CreateByClassID(kClassCloneLink, 0, kMemBaseObject, 0));
    holder->AddComponentInternal(second);
    gCloneLinkCreatable = false;

    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(holder));
    ASSERT_NE(clone, nullptr);
    // Of the source's three components only the Transform is left: a component that cannot be made
    // is dropped and its game object is cloned all the same.
    ASSERT_EQ(clone->GetComponentCount(), 1);
    EXPECT_EQ(clone->ComponentClassIDAtIndex(0), kClassTransform);

    // The source's own clone cannot be made: the game object and transform
    // made before it are not left in the object map.
    std::vector<int> before;
    // Taken after the clone above, so that clone is in both lists and the comparison covers just
    // the two failing calls.
    Object::FindAllDerivedObjects(kClassObject, &before, 1);
    EXPECT_EQ(CloneObject(first), nullptr) << "a component never makes a clone without its game object";
    TempRemapTable table;
    // This variant leaves the awake calls to the caller, who finds the new objects in the table.
    // After a failure the table must be empty, because its entries would name clones that no
    // longer exist.
    EXPECT_EQ(InstantiateObjectNoAwake(first, Vector3f(), Quaternionf::Identity(), table), nullptr);
    EXPECT_EQ(table.size(), 0u) << "nothing is left for the caller to awake";
    std::vector<int> after;
    Object::FindAllDerivedObjects(kClassObject, &after, 1);
    EXPECT_EQ(after, before);
}

TEST_F(CloneTest, ClonesAreMadeInHierarchyOrderAndADeepChainClonesWhole)
{
    // R with children A (with child A1) and B: each game object before its
    // components, each child's subtree before the next child.
    Qorta::GameObject* root = NewObject("R");
    Transform* a = NewChild(TransformOf(root), "A");
    NewChild(a, "A1");
    NewChild(TransformOf(root), "B");
    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(root));
    ASSERT_NE(clone, nullptr);
    std::vector<std::pair<int, std::string>> made;
    // Walks the clone with a stack of its own instead of recursion and lists each game object
    // followed by its Transform.
    std::vector<Transform*> pending = {TransformOf(clone)};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        made.push_back({transform->GetGameObject().GetInstanceID(), transform->GetGameObject().GetObjectName()});
        made.push_back({transform->GetInstanceID(), std::string(transform->GetGameObject().GetObjectName()) + ".T"});
        // Children are pushed from last to first, so the first child is popped next and its
        // subtree is finished before its sibling: R, A, A1, B.
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            pending.push_back(transform->ChildAt(i));
    }
    // IDs fall as objects are made, so sorting from high to low gives the order of creation. If
    // the sort changes nothing, creation followed the walk above.
    std::vector<std::pair<int, std::string>> byID = made;
    // Objects made at run time get ever lower instance IDs.
    std::sort(byID.begin(), byID.end(), std::greater<>());
    EXPECT_EQ(byID, made) << "instance IDs follow the hierarchy's pre-order";
    // Both hierarchies go now, because the last check of this test expects no game object or
    // component to be left.
    DestroyObjectWithChecks(clone, 0);
    DestroyObjectWithChecks(root, 0);

    // A chain made of links directly: the awake of every clone announces the
    // change to its whole subtree, so cloning a chain takes time quadratic in
    // its depth; this depth stays near a second.
    const int kDepth = 7000;
    Qorta::GameObject* top = NewObject("N0");
    Transform* last = TransformOf(top);
    for (int node = 1; node < kDepth; ++node)
    {
        Transform* child = TransformOf(NewObject(("N" + std::to_string(node)).c_str()));
        // The link is stored on both sides, the father in the child and the child in the father's
        // list, and the two must agree for walks up and down to work.
        child->FatherReference().SetObject(last);
        last->ChildrenReferences().push_back(TaggedReference(child));
        last = child;
    }
    // Only the top is moved. The leaf's world x is 1 if the chain of fathers reaches all the way
    // up; a break on the way would leave it at 0.
    TransformOf(top)->SetLocalPosition(Vector3f(1, 0, 0));
    Qorta::GameObject* chainClone = Qorta::AsGameObject(CloneObject(top));
    ASSERT_NE(chainClone, nullptr);
    int depth = 0;
    int misplaced = 0;
    Transform* leaf = nullptr;
    for (Transform* walk = TransformOf(chainClone); walk != nullptr;
         walk = walk->GetChildrenCount() > 0 ? walk->ChildAt(0) : nullptr)
    {
        // Each comparison adds 1 when it fails, so the whole chain is judged by one expectation
        // after the loop instead of thousands of messages. Node 0 is the cloned root and the only
        // one with the suffix: "N0(Clone)", then "N1", "N2" and so on.
        misplaced += walk->GetGameObject().GetObjectName() != "N" + std::to_string(depth) + (depth == 0 ? "(Clone)" : "");
        misplaced += !walk->GetGameObject().IsActiveInHierarchy();
        // Remembers the last node visited, because the walk itself ends on null.
        leaf = walk;
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(leaf->WorldPosition().x, 1.0f);

    DestroyObjectWithChecks(chainClone, 0);
    DestroyObjectWithChecks(top, 0);
    std::vector<int> left;
    Object::FindAllDerivedObjects(kClassComponent, &left, 0);
    Object::FindAllDerivedObjects(kClassGameObject, &left, 0);
    EXPECT_TRUE(left.empty()) << left.size() << " objects left";
}

TEST_F(CloneTest, NothingComesOfNothing)
{
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    EXPECT_EQ(InstantiateObject(nullptr, Vector3f(), Quaternionf::Identity()), nullptr);
}

// There is no Transform to take the position and rotation passed in; the clone must be made
// regardless, with its reference to its own game object redirected.
TEST_F(CloneTest, AGameObjectWithoutATransformIsClonedWithItsComponents)
{
    Qorta::GameObject* bare = NewBareObject("Bare");
    CloneLink* link = static_cast<CloneLink*>(Object::CreateByClassID(kClassCloneLink, 0, kMemBaseObject, 0));
    // Attached directly to an object that has no Transform, so the link is its one component,
    // which the count below relies on.
    bare->AddComponentInternal(link);
    link->m_Target = PPtr<Object>(bare);

    Qorta::GameObject* clone = Qorta::AsGameObject(InstantiateObject(bare, Vector3f(1, 1, 1), Quaternionf::Identity()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(TransformOf(clone), nullptr);
    ASSERT_EQ(clone->GetComponentCount(), 1);
    EXPECT_EQ(LinkOf(clone)->m_Target.GetInstanceID(), clone->GetInstanceID());
    DestroyGameObjectHierarchy(*clone);
    DestroyGameObjectHierarchy(*bare);
}

namespace
{
// Builds on the stored scene fixture instead of CloneTest, so the set-up that registers the link
// and asset classes does not run; the test gets by with TestBehaviour.
class ClonePrefab : public StoredSceneTest
{
};
} // namespace

TEST_F(ClonePrefab, AHierarchyLoadedFromAFileClonesIntoTheScene)
{
    // Written from live objects, destroyed, then read back object by object on first use.
    {
        Qorta::GameObject* root = NewObject("Prefab");
        root->SetLayer(4);
        TransformOf(root)->SetLocalPosition(Vector3f(1, 2, 3));
        Add<TestBehaviour>(root, kClassTestBehaviour)->ChangeEnabled(true);
        Transform* part = NewChild(TransformOf(root), "Part");
        part->SetLocalPosition(Vector3f(0, 1, 0));
        SerializedFileWriter writer;
        // Local IDs count up from 1 in the order of writing: the root is 1, its Transform and
        // behaviour 2 and 3, the part 4 and its Transform 5. The lookup below asks for 1 and so
        // gets the root.
        int64_t localID = 0;
        for (Qorta::GameObject* gameObject : {root, part->GetGameObjectPtr()})
        {
            writer.AddObject(++localID, *gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
        }
        WriteFixture("prefab.assets", writer);
        // With the live objects gone, the prefab found below can only come from the file. The file
        // must be written before this.
        DestroyGameObjectHierarchy(*root);
    }
    Qorta::GameObject* prefab =
        Qorta::AsGameObject(PPtrResolve(PersistentManagerInstance().InstanceIdFor("prefab.assets", 1)));
    ASSERT_NE(prefab, nullptr);
    // Confirms that the source belongs to a file, without which the clone's lack of one would show
    // nothing.
    ASSERT_TRUE(prefab->IsPersistent());

    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(prefab));
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsPersistent()) << "a clone belongs to no file";
    EXPECT_STREQ(clone->GetObjectName(), "Prefab(Clone)");
    EXPECT_EQ(clone->GetLayer(), 4u);
    EXPECT_TRUE(clone->IsActiveInHierarchy()) << "the stored flag counts once the object is out of the file";
    EXPECT_EQ(FindSceneTransformByPath("/Prefab(Clone)/Part"), TransformOf(clone)->ChildAt(0));
    EXPECT_EQ(TransformOf(clone)->WorldPosition(), Vector3f(1, 2, 3));
    // The root is neither turned nor scaled, so the part's offset is simply added: (1, 2, 3) + (0,
    // 1, 0).
    EXPECT_EQ(TransformOf(clone)->ChildAt(0)->WorldPosition(), Vector3f(1, 3, 3));
    TestBehaviour* behaviour = static_cast<TestBehaviour*>(clone->FindComponentExactClass(kClassTestBehaviour));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(behaviour->IsJoined());

    // The stored flags are on, yet the object in the file counts as inactive and its behaviour has
    // not joined, before and after cloning; only the clone takes part in the scene.
    EXPECT_FALSE(prefab->IsActiveInHierarchy()) << "the prefab stays asleep in its file";
    TestBehaviour* stored = static_cast<TestBehaviour*>(prefab->FindComponentExactClass(kClassTestBehaviour));
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->IsJoined());
}

TEST(TempRemapTable, KeepsOnePairPerSourceInOrder)
{
    TempRemapTable table;
    // Inserted out of order and with source 8 twice. The table keeps its pairs sorted by source,
    // and the second insert for 8 changes nothing: 80 stays and 99 is dropped.
    for (auto [source, clone] : std::vector<std::pair<int, int>>{{8, 80}, {-4, -40}, {2, 20}, {8, 99}, {0, 1}})
        table.insert(source, clone);
    std::vector<TempRemapTable::Pair> pairs(table.begin(), table.end());
    EXPECT_EQ(pairs, (std::vector<TempRemapTable::Pair>{{-4, -40}, {0, 1}, {2, 20}, {8, 80}}));
    RemapFunctorTempRemapTable functor(table);
    struct Case
    {
        int id;
        int mapped;
    };
    // An ID without a pair is returned unchanged, which is what leaves outside references alone.
    // The absent ones lie in a gap (6), past the last source (100) and before the first (-100).
    for (const Case& test : {Case{8, 80}, Case{-4, -40}, Case{6, 6}, Case{100, 100}, Case{-100, -100}})
    {
        SCOPED_TRACE(test.id);
        EXPECT_EQ(functor.GenerateInstanceID(test.id, 0), test.mapped);
    }
    table.clear_dealloc();
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(CloneTest, ACloneThatDestroysItselfWhenItWakesComesBackNull)
{
    Qorta::GameObject* source = NewObject("Fragile");
    CloneLink* link = Link(source);
    // Kept so that the source can be looked up by ID at the end, which shows that it is still
    // registered; comparing the old pointer alone would not.
    const int sourceID = source->GetInstanceID();
    // Set after the source's link is in place, or adding that link could already have destroyed
    // the source.
    gCloneLinkDestroysOnAwake = true;
    // The clones are made while this array is initialized, one after the other and with the flag
    // set. Each entry point must notice that its object died during the awake call and return null
    // instead of a dangling pointer.
    struct Case
    {
        const char* name;
        Object* clone;
    } cases[] = {
        {"clone of the game object", CloneObject(source)},
        {"clone of a component", CloneObject(link)},
        {"clone at a pose", CloneObjectAt(source, Vector3f(1, 2, 3), Quaternionf::Identity())},
        {"instantiated", InstantiateObject(link, Vector3f(1, 2, 3), Quaternionf::Identity())},
    };
    gCloneLinkDestroysOnAwake = false;
    for (const Case& c : cases)
        EXPECT_EQ(c.clone, nullptr) << c.name;
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(sourceID), source) << "the source stays";
}
