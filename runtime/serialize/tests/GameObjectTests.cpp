/*
 * Builds small scenes and checks how game objects keep activity, tags, layers, component lists and
 * message delivery in step. Most tests create objects through the fixture, change one of them and
 * then compare its state, the global active lists or the shared scene log with the expected
 * outcome. The log is cleared right before the step under test wherever its exact content matters,
 * because setup can write to it too. The consistency tests skip the normal attach path: they write
 * component entries and back references by hand, so that each side of the link can be damaged on
 * its own before the repair runs.
 */
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/modules/EngineModules.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

using Qorta::GameObject;

namespace
{
// Adds access to the global active lists. The tests compare names in list order, so a change in
// where an object is inserted fails them as much as a change in membership does.
class GameObjects : public SceneTest
{
protected:
    // Names of the game objects in one global active list, in list order.
    static std::vector<std::string> ListNames(Qorta::ActiveListNode& sentinel)
    {
        std::vector<std::string> names;
        // The list is a ring closed by its sentinel, so the walk ends on coming back to it. The
        // sentinel has no owner to name and must not be visited.
        for (Qorta::ActiveListNode* node = sentinel.Next(); node != &sentinel; node = node->Next())
            names.push_back(node->owner->GetObjectName());
        return names;
    }
    static Qorta::ActiveGameObjectLists& Lists() { return *Qorta::ActiveGameObjectListsInstance(); }
};
} // namespace

TEST_F(GameObjects, ANewObjectIsInactiveUntilActivatedAndThenAwakesItsComponentsWithMode8)
{
    GameObject* object = NewObject("A", false);
    Add<TestPlain>(object, kClassTestPlain);
    EXPECT_FALSE(object->IsSelfActive());
    EXPECT_EQ(object->ActivityCache(), 0) << "asked once while adding components";
    EXPECT_FALSE(object->IsInActiveList());

    // Creation and adding the component happen before this point, so the single line expected
    // below can come only from Activate.
    SceneLog().clear();
    object->Activate();
    EXPECT_TRUE(object->IsActiveInHierarchy());
    EXPECT_EQ(ListNames(Lists().untagged), std::vector<std::string>{"A"});
    EXPECT_EQ(SceneLog(), std::vector<std::string>{"A awake 8"});
}

TEST_F(GameObjects, DeactivationReachesChildrenBeforeTheirParentAndActivationAwakesAfterCollectingAll)
{
    GameObject* root = NewObject("root");
    Transform* child = NewChild(TransformOf(root), "child");
    NewChild(child, "grandchild");
    // Covers root, child and grandchild, the last reached as the child's first child. One
    // TestPlain on each gives exactly one log line per object and event, which makes the log a
    // record of the visiting order.
    for (Transform* t : {TransformOf(root), child, child->ChildAt(0)})
        Add<TestPlain>(t->GetGameObjectPtr(), kClassTestPlain);

    SceneLog().clear();
    root->Deactivate(0);
    EXPECT_EQ(SceneLog(), (std::vector<std::string>{"grandchild deactivate 0", "child deactivate 0", "root deactivate 0"}));
    // Only the root was told to deactivate. The child leaves the active list because activity
    // depends on the ancestors as well as on its own flag.
    EXPECT_FALSE(child->GetGameObjectPtr()->IsInActiveList());

    SceneLog().clear();
    root->Activate();
    // The walk collects children before their parents and awakes nothing
    // until the whole subtree is active again.
    EXPECT_EQ(SceneLog(), (std::vector<std::string>{"grandchild awake 8", "child awake 8", "root awake 8"}));
    EXPECT_TRUE(child->ChildAt(0)->GetGameObjectPtr()->IsActiveInHierarchy());
}

TEST_F(GameObjects, AnInactiveParentKeepsItsChildInactiveUntilItIsActivated)
{
    GameObject* parent = NewObject("parent", false);
    Transform* child = NewChild(TransformOf(parent), "child", false);
    GameObject* childObject = child->GetGameObjectPtr();

    // Sets the child's own flag only. With the parent still inactive, the child is self-active but
    // not active in the hierarchy, and so it stays out of the active lists.
    childObject->Activate();
    EXPECT_TRUE(childObject->IsSelfActive());
    EXPECT_FALSE(childObject->IsActiveInHierarchy());
    EXPECT_FALSE(childObject->IsInActiveList());

    // The child is not called again: its stored flag is enough for the parent's activation to
    // bring it in.
    parent->Activate();
    EXPECT_TRUE(childObject->IsActiveInHierarchy());
    EXPECT_TRUE(childObject->IsInActiveList());
}

TEST_F(GameObjects, DeactivatingAnInactiveObjectOnlyClearsItsFlag)
{
    GameObject* parent = NewObject("parent", false);
    // The child starts with its own flag set although its parent is inactive, so Deactivate has a
    // flag to clear but no active state to leave, and TestPlain hears nothing.
    Transform* child = NewChild(TransformOf(parent), "child");
    Add<TestPlain>(child->GetGameObjectPtr(), kClassTestPlain);
    SceneLog().clear();
    child->GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(child->GetGameObjectPtr()->IsSelfActive());
    EXPECT_TRUE(SceneLog().empty());
}

TEST_F(GameObjects, SetActiveRecursivelyStoresTheFlagOnEveryDescendant)
{
    GameObject* root = NewObject("root", false);
    Transform* child = NewChild(TransformOf(root), "child", false);
    // Both objects were created with their flags off. A plain Activate on the root would leave the
    // child's flag as it was, so the child's self-active state is what tells the two calls apart.
    root->SetActiveRecursively(true);
    EXPECT_TRUE(child->GetGameObjectPtr()->IsSelfActive());
    EXPECT_TRUE(child->GetGameObjectPtr()->IsActiveInHierarchy());
}

TEST_F(GameObjects, LayersOutsideTheRangeAreRefused)
{
    // 31 and 32 sit on either side of the limit. The layer is unsigned, so -1 arrives as
    // 4294967295 and is refused as too large, not as negative.
    struct Case { uint32_t layer; bool accepted; } cases[] = {{0, true}, {31, true}, {32, false}, {(uint32_t)-1, false}};
    GameObject* object = NewObject("A");
    Add<TestListener>(object, kClassTestListener);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        // 7 is none of the tested layers: an accepted 0 or 31 is a real change, and a refused 32
        // must leave 7 in place. The log is cleared after this call so that its own notification
        // is not counted.
        object->SetLayer(7);
        SceneLog().clear();
        std::string output = Output([&] { object->SetLayer(c.layer); });
        EXPECT_EQ(object->GetLayer(), c.accepted ? c.layer : 7u);
        // Compares two booleans, so the message must appear for 32 and must also be absent for 31.
        EXPECT_EQ(output.find("A game object can only be in one layer. The layer needs to be in the range [0...31]") !=
                      std::string::npos,
                  !c.accepted);
        EXPECT_EQ(SceneLog().size(), c.accepted ? 1u : 0u) << "OnLayersChanged only for an accepted layer";
    }
}

TEST_F(GameObjects, ChangingTheTagMovesAnActiveObjectBetweenTheLists)
{
    GameObject* a = NewObject("a");
    GameObject* b = NewObject("b");
    GameObject* c = NewObject("c");
    // All three objects start active and untagged. A nonzero tag takes c out of the untagged list,
    // and a and b keep their order there.
    c->SetTag(5);
    EXPECT_EQ(ListNames(Lists().tagged), std::vector<std::string>{"c"});
    EXPECT_EQ(ListNames(Lists().untagged), (std::vector<std::string>{"a", "b"}));

    // a joins behind c although it was created first: the tagged list follows the order in which
    // objects entered it, not creation order or tag value.
    a->SetTag(3);
    EXPECT_EQ(ListNames(Lists().tagged), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(ListNames(Lists().untagged), std::vector<std::string>{"b"});

    // Deactivating takes b out of the untagged list. The later tag change must then only store the
    // tag, since linking b into the tagged list would make an inactive object count as active.
    b->Deactivate(0);
    b->SetTag(2);
    EXPECT_EQ(ListNames(Lists().tagged), (std::vector<std::string>{"c", "a"})) << "inactive objects are in no list";
}

TEST_F(GameObjects, ConsistencyRepairOfStoredComponentLists)
{
    // Each value names one way a stored list can disagree with the objects it refers to. The table
    // gives the expected message, the number of entries left after the repair, and the class that
    // must then be first.
    enum Damage { kMissingComponent, kBrokenBackReference, kForeignComponent, kNoTransform, kRectBesideTransform, kEntryOfAnotherClass };
    struct Case
    {
        Damage damage;
        const char* message;
        int componentsAfter;
        ClassID firstClass;
    } cases[] = {
        {kMissingComponent, "Component TestPlain could not be loaded when loading game object. Cleaning up!", 1, kClassTransform},
        {kBrokenBackReference, "Component (TestPlain) has a broken GameObject reference. Fixing!", 2, kClassTransform},
        {kForeignComponent, "Failed to load component (TestPlain)! Removing it!", 1, kClassTransform},
        {kNoTransform, "Transform component could not be found on game object. Adding one!", 2, kClassTransform},
        {kRectBesideTransform, "", 1, kClassRectTransform},
        {kEntryOfAnotherClass, "Failed to load component (Transform)! Removing it!", 1, kClassTransform},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A bare object starts without a transform, so the entries pushed below are its whole
        // list.
        GameObject* object = NewBareObject("stored");
        GameObject::Container& entries = object->ComponentEntries();
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassTransform, 0, kMemBaseObject, 0));
        // Sets only the component's side of the link; the entry is pushed separately in each case.
        // The transform always points back at its object, while the plain component's reference is
        // set per case.
        transform->SetGameObjectInternal(object);
        TestPlain* plain = static_cast<TestPlain*>(Object::CreateByClassID(kClassTestPlain, 0, kMemBaseObject, 0));
        GameObject* other = NewBareObject("other");
        Transform* grandchild = nullptr;
        switch (c.damage)
        {
        case kMissingComponent:
            // No live object has this ID. The bad entry comes first, so removing it must also move
            // the transform up to index 0.
            entries.push_back({kClassTestPlain, TaggedReference::FromInstanceID(-123456)});
            entries.push_back({kClassTransform, TaggedReference(transform)});
            break;
        case kBrokenBackReference:
            entries.push_back({kClassTransform, TaggedReference(transform)});
            // plain was never given a game object. The entry is kept and the missing back
            // reference is filled in, so the count stays at 2.
            entries.push_back({kClassTestPlain, TaggedReference(plain)});
            break;
        case kForeignComponent:
            // plain belongs to another game object, so here the entry is what gives way: the list
            // shrinks from 2 to 1 instead of plain being taken over.
            plain->SetGameObjectInternal(other);
            entries.push_back({kClassTransform, TaggedReference(transform)});
            entries.push_back({kClassTestPlain, TaggedReference(plain)});
            break;
        case kNoTransform:
            plain->SetGameObjectInternal(object);
            entries.push_back({kClassTestPlain, TaggedReference(plain)});
            // This case needs no transform, so the one made above is freed. The repair adds a new
            // one ahead of plain: one entry becomes two, with the transform at index 0.
            DestroyObjectNoChecks(transform);
            transform = nullptr;
            break;
        case kRectBesideTransform:
        {
            RectTransform* rect = static_cast<RectTransform*>(Object::CreateByClassID(kClassRectTransform, 0, kMemBaseObject, 0));
            rect->SetGameObjectInternal(object);
            // Both transforms are valid and point back at the object. The rectangle transform
            // survives even though it is listed second, leaving one entry.
            entries.push_back({kClassTransform, TaggedReference(transform)});
            entries.push_back({kClassRectTransform, TaggedReference(rect)});
            // Hung under the transform that will be dropped, so the checks after the repair can
            // see whether its children were handed over.
            grandchild = NewChild(transform, "child");
            break;
        }
        case kEntryOfAnotherClass:
            // Stored data can name any object under any class: the entry must not be taken for a transform.
            plain->SetGameObjectInternal(object);
            entries.push_back({kClassTransform, TaggedReference(plain)});
            entries.push_back({kClassTransform, TaggedReference(transform)});
            // Checked before the repair runs, because lookups can meet such an entry first.
            // Treating plain as a Transform would read memory with the wrong layout.
            EXPECT_EQ(object->ComponentAtIndex(0), nullptr);
            EXPECT_NE(object->FindTransformComponent(), static_cast<Object*>(plain));
            break;
        }
        std::string output = Output([&] { object->CheckConsistency(); });
        // The rectangle case has an empty message and is judged by its resulting list alone.
        if (c.message[0] != '\0')
        {
                EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
        EXPECT_EQ(object->GetComponentCount(), c.componentsAfter);
        EXPECT_EQ(object->ComponentClassIDAtIndex(0), c.firstClass);
        if (c.damage == kForeignComponent)
        {
                EXPECT_EQ(plain->GetHideFlags(), 13);
        }
        if (c.damage == kBrokenBackReference)
        {
                EXPECT_EQ(plain->GetGameObjectPtr(), object);
        }
        if (grandchild != nullptr)
        {
            // Both directions are checked: the child must name the survivor as its parent, and the
            // survivor must list the child.
            EXPECT_EQ(grandchild->GetParent(), object->FindTransformComponent()) << "children move to the survivor";
            EXPECT_EQ(object->FindTransformComponent()->GetChildrenCount(), 1);
        }
        if (c.damage == kMissingComponent || c.damage == kForeignComponent || c.damage == kEntryOfAnotherClass)
            DestroyObjectNoChecks(plain);
    }
}

TEST_F(GameObjects, AStoredObjectWithTwoTransformsIsLeftUnchanged)
{
    GameObject* object = NewBareObject("prefab");
    for (ClassID classID : {kClassTransform, kClassRectTransform})
    {
        Transform* t = static_cast<Transform*>(Object::CreateByClassID(classID, 0, kMemBaseObject, 0));
        t->SetGameObjectInternal(object);
        object->ComponentEntries().push_back({classID, TaggedReference(t)});
    }
    // The same pair of transforms is reduced to one on an ordinary object. The persistent flag
    // makes the check keep both, and it is set only for the duration of the check.
    Object::SetPersistentFlag(object, true);
    object->CheckConsistency();
    Object::SetPersistentFlag(object, false);
    ASSERT_EQ(object->GetComponentCount(), 2);
    EXPECT_EQ(object->ComponentClassIDAtIndex(0), kClassTransform);
}

TEST_F(GameObjects, AComponentItsObjectDoesNotListIsAttached)
{
    GameObject* object = NewObject("A");
    TestPlain* plain = static_cast<TestPlain*>(Object::CreateByClassID(kClassTestPlain, 0, kMemBaseObject, 0));
    // The component knows its object, but the object has no entry for it. This time the check runs
    // from the component's side and appends the entry, at index 1 behind the transform.
    plain->SetGameObjectInternal(object);
    std::string output = Output([&] { plain->CheckConsistency(); });
    EXPECT_NE(output.find("CheckConsistency: GameObject does not reference component TestPlain. Fixing."), std::string::npos);
    EXPECT_EQ(object->FindComponentIndex(plain), 1);
}

TEST_F(GameObjects, TheMessageMaskTellsTransformsWhetherAnyoneListens)
{
    GameObject* object = NewObject("A");
    Transform* transform = TransformOf(object);
    EXPECT_FALSE(transform->WantsTransformChanged());
    Add<TestListener>(object, kClassTestListener);
    EXPECT_EQ(object->GetMessageMask(), 8u);
    EXPECT_TRUE(transform->WantsTransformChanged());
    // The listener is still attached, so the zero mask comes from the destruction mark and not
    // from a lack of handlers.
    object->MarkBeingDestroyed();
    object->UpdateMessageMask();
    EXPECT_EQ(object->GetMessageMask(), 0u) << "a game object being destroyed collects nothing";
}

TEST_F(GameObjects, ComponentsAreNamedAfterTheirObjectOrTheirClass)
{
    GameObject* object = NewObject("Named");
    EXPECT_STREQ(TransformOf(object)->GetObjectName(), "Named");
    // Renaming through the component changes the game object's name; the component keeps no
    // separate one.
    TransformOf(object)->SetObjectName("Renamed");
    EXPECT_STREQ(object->GetObjectName(), "Renamed");
    // Never attached to a game object, so the class name is the only name it can give.
    TestPlain* loose = static_cast<TestPlain*>(Object::CreateByClassID(kClassTestPlain, 0, kMemBaseObject, 0));
    EXPECT_STREQ(loose->GetObjectName(), "TestPlain");
}

TEST_F(ObjectModelTest, TheUIModuleListRegistersTheRectangleTransform)
{
    // A context that module records of other tests may read as text.
    RegisterModuleClasses((void*)"");
    RegisterAllClasses();
    EXPECT_EQ(Object::ClassIDForName("RectTransform"), kClassRectTransform);
    EXPECT_EQ(Object::BaseClassIDOf(kClassRectTransform), kClassTransform);
}

TEST_F(GameObjects, AnEntryResolvesOnlyToAComponentOfItsClass)
{
    // objectClass is what the listed object really is, entryClass what the entry claims. The entry
    // resolves when the object is a component of the claimed class or of one derived from it.
    struct Case
    {
        const char* what;
        ClassID objectClass;
        ClassID entryClass;
        bool resolves;
    } cases[] = {
        {"exactly the entry's class", kClassTransform, kClassTransform, true},
        {"a class derived from the entry's", kClassRectTransform, kClassTransform, true},
        {"a base of the entry's class", kClassTransform, kClassRectTransform, false},
        {"a component of an unrelated class", kClassTestPlain, kClassTransform, false},
        {"no component, listed under its own class", kClassGameObject, kClassGameObject, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject* object = NewBareObject("listed");
        Object* listed = Object::CreateByClassID(c.objectClass, 0, kMemBaseObject, 0);
        object->ComponentEntries().push_back({c.entryClass, TaggedReference(listed)});
        // The transform lookup's shortcut for a first entry held by address
        // answers as resolving the entry does.
        const bool transformEntry = c.entryClass == kClassTransform || c.entryClass == kClassRectTransform;
        // Runs before ResolveAt so that the entry is still held by address when the lookup reads
        // it. A rectangle entry holding a plain Transform must give null here too.
        EXPECT_EQ(object->FindTransformComponent(), transformEntry && c.resolves ? listed : nullptr);
        EXPECT_EQ(object->ResolveAt(0), c.resolves ? listed : nullptr);
        EXPECT_EQ(object->ComponentEntries()[0].component.IsInstanceID(), !c.resolves)
            << "a refused object is named by its ID";
        // The entry goes first, since the object it names is freed on the next line.
        object->ComponentEntries().clear();
        DestroyObjectNoChecks(listed);
    }
}

namespace
{
// The first listener to hear the message destroys its game object outright.
class DestroyingHandlers : public SceneTest
{
protected:
    void RegisterMoreHandlers() override
    {
        RegisterMessageHandler(kClassTestListener, kForceRecreateCollider, [](Object* r, int, MessageData&) {
            auto& listener = *static_cast<TestListener*>(r);
            // Must come before the destruction, which frees this listener along with its game
            // object; nothing may touch it afterwards.
            listener.Note("heard");
            DestroyObjectWithChecks(&listener.GetGameObject(), 0);
        }, 0);
    }
};
} // namespace

TEST_F(DestroyingHandlers, AHandlerDestroyingItsGameObjectEndsTheDelivery)
{
    GameObject* object = NewObject("A");
    Add<TestListener>(object, kClassTestListener);
    Add<TestListener>(object, kClassTestListener);
    GameObject* other = NewObject("B");
    Add<TestListener>(other, kClassTestListener);
    // Taken now because the delivery frees the object, and its pointer cannot be read after that.
    const int id = object->GetInstanceID();
    SceneLog().clear();
    MessageData data;
    object->SendMessageToComponents(kForceRecreateCollider, data);
    // Keeps only the handler's own lines, so whatever else is logged while the objects are
    // destroyed does not affect the comparison.
    auto heard = [] {
        std::vector<std::string> lines;
        for (const std::string& line : SceneLog())
            if (line.find(" heard") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(heard(), std::vector<std::string>{"A heard"}) << "the second listener went with its object";
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr);
    // A game object gone before a delivery starts does not cut another one short.
    other->SendMessageToComponents(kForceRecreateCollider, data);
    EXPECT_EQ(heard(), (std::vector<std::string>{"A heard", "B heard"}));
}
