/*
 * Pins down which components can be added to a game object, which objects may be destroyed, and
 * the text reported on refusal. Adds by name report failure through an EngineString that the tests
 * compare in full, while destroy refusals show up in output captured by Output and searched for
 * the expected sentence. Both table-driven tests build a new object per row, so no row depends on
 * what another left behind. The last test covers a permitted destruction and checks deletion order
 * and the notice to the former parent.
 */
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

using Qorta::GameObject;

namespace
{
class ComponentRules : public SceneTest
{
protected:
    // Names come back in index order with repeats kept, so comparing the result checks the order
    // of components as well as their presence.
    static std::vector<std::string> ClassNames(GameObject* object)
    {
        std::vector<std::string> names;
        for (int i = 0; i < object->GetComponentCount(); ++i)
            names.push_back(Object::ClassNameForID(object->ComponentClassIDAtIndex(i)));
        return names;
    }
};
} // namespace

TEST_F(ComponentRules, TheTableExpandsRowsToDerivedClasses)
{
    ClassID meshRenderer = Object::ClassIDForName("MeshRenderer");
    EXPECT_EQ(FindRequiredComponents(meshRenderer), ClassIDList{kClassTransform}) << "inherited from Renderer";
    // List equality is ordered: Transform must come before MeshRenderer. MeshRenderer's own need
    // for Transform does not make it appear twice.
    EXPECT_EQ(FindRequiredComponents(Object::ClassIDForName("TextMesh")), (ClassIDList{kClassTransform, meshRenderer}));
    // The lookup is made with BoxCollider although the row belongs to Collider, so this fails if
    // conflicts stop being inherited.
    EXPECT_EQ(ComponentConflictClasses(Object::ClassIDForName("BoxCollider")), (ClassIDList{50, 53})) << "Collider's row";
    EXPECT_TRUE(ComponentConflictClasses(kClassTransform).empty());
    EXPECT_TRUE(IsMultipleInclusionAllowed(Object::ClassIDForName("BoxCollider")));
    EXPECT_FALSE(IsMultipleInclusionAllowed(Object::ClassIDForName("Rigidbody")));
}

TEST_F(ComponentRules, AddingComponents)
{
    struct Case
    {
        const char* name;
        // Added in this order before the tested add. Transform is left out because a new object
        // already has one, which is why an empty list still ends as {"Transform"} after a refusal.
        std::vector<const char*> existing;
        // On success this is also the expected class name of the returned component, so write the
        // plain class name without a namespace.
        const char* added;
        bool succeeds;
        // For a refused add this equals the starting components: nothing may be left half added.
        // With SpriteRenderer present, adding TextMesh fails on its MeshRenderer requirement, and
        // the list stays Transform, SpriteRenderer.
        std::vector<std::string> componentsAfter;
        // The whole text, not a fragment; empty when the add succeeds.
        const char* error;
    } cases[] = {
        {"requirements are created first", {}, "TextMesh", true, {"Transform", "MeshRenderer", "TextMesh"}, ""},
        {"an abstract requirement names its concrete classes", {}, "AudioLowPassFilter", false, {"Transform"},
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object "
         "'G' first."},
        {"a requirement on a base class is met by a derived one", {"AudioSource"}, "AudioLowPassFilter", true,
         {"Transform", "AudioSource", "AudioLowPassFilter"}, ""},
        {"3D and 2D physics conflict", {"BoxCollider"}, "Rigidbody2D", false, {"Transform", "BoxCollider"},
         "Can't add component 'Rigidbody2D' to G because it conflicts with the existing 'BoxCollider' derived component!"},
        {"renderers conflict", {"SpriteRenderer"}, "TextMesh", false, {"Transform", "SpriteRenderer"},
         "Can't add component 'MeshRenderer' to G because it conflicts with the existing 'SpriteRenderer' derived component!"},
        {"multiple inclusion", {"BoxCollider"}, "BoxCollider", true, {"Transform", "BoxCollider", "BoxCollider"}, ""},
        {"single inclusion", {"Rigidbody"}, "Rigidbody", false, {"Transform", "Rigidbody"},
         "Can't add component 'Rigidbody' to G because such a component is already added to the game object!"},
        {"a second transform", {}, "Transform", false, {"Transform"},
         "Can't add component 'Transform' to G because such a component is already added to the game object!"},
        {"an abstract class", {}, "Collider", false, {"Transform"},
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead."},
        {"not a component", {}, "GameObject", false, {"Transform"},
         "Can't add component because 'GameObject' is not derived from Component."},
        {"a rectangle transform replaces the transform", {}, "RectTransform", true, {"RectTransform"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The name matters, since the expected messages contain 'G'.
        GameObject* object = NewObject("G");
        // A failed setup add ends the whole test, so the remaining rows would not run.
        for (const char* existing : c.existing)
            ASSERT_NE(AddComponentByClassID(*object, Object::ClassIDForName(existing), nullptr, nullptr), nullptr);
        EngineString error;
        Qorta::Component* added = AddComponentByName(*object, c.added, error);
        EXPECT_EQ(added != nullptr, c.succeeds);
        // Checks that the caller gets the component it asked for and not a requirement created on
        // the way: adding TextMesh also creates MeshRenderer, yet TextMesh must be returned.
        EXPECT_STREQ(added != nullptr ? Object::ClassName(added) : "", c.succeeds ? c.added : "");
        EXPECT_EQ(ClassNames(object), c.componentsAfter);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ComponentRules, AddingByNameAndCreatingObjectsWithComponents)
{
    GameObject* object = NewObject("G");
    EngineString error;
    // A name qualified with the QortaEngine namespace is accepted too.
    EXPECT_NE(AddComponentByName(*object, "QortaEngine.Light", error), nullptr);
    EXPECT_EQ(AddComponentByName(*object, "NoSuchClass", error), nullptr);
    EXPECT_EQ(error, "Can't add component because class 'NoSuchClass' doesn't exist!");

    GameObject* made = nullptr;
    // The null pointer ends the list of names. The unknown name is reported in the output and
    // skipped, and the object is still created with the others. Naming Transform does not give a
    // second one.
    std::string output = Output([&] { made = NewGameObjectWithComponents("made", "Transform", "Camera", "Nothing", nullptr); });
    EXPECT_EQ(ClassNames(made), (std::vector<std::string>{"Transform", "Camera"}));
    EXPECT_TRUE(made->IsActiveInHierarchy());
    EXPECT_NE(output.find("Can't add component because class 'Nothing' doesn't exist!"), std::string::npos);
}

// Adding and destroying treat base class requirements differently: AudioLowPassFilter accepts
// AudioSource as meeting its requirement, but AudioSource can then be destroyed without a refusal.
TEST_F(ComponentRules, DestroyRefusals)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> components;
        const char* destroyed;
        int occurrence;
        bool destroyedAfter;
        // An empty message means the call must print nothing at all, not merely that the text is
        // ignored.
        const char* message;
    } cases[] = {
        {"a transform", {}, "Transform", 0, false,
         "Can't destroy Transform component of 'G'. If you want to destroy the game object, please call 'Destroy' on "
         "the game object instead. Destroying the transform component is not allowed."},
        {"a component another needs", {"TextMesh"}, "MeshRenderer", 0, false,
         "Can't remove MeshRenderer because TextMesh depends on it"},
        {"a requirement on a base class is no dependency", {"AudioSource", "AudioLowPassFilter"}, "AudioSource", 0, true, ""},
        {"one of two of the needed class", {"TextMesh", "MeshRenderer"}, "MeshRenderer", 0, true, ""},
        {"a free component", {"Light"}, "Light", 0, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* object = NewObject("G");
        for (const char* name : c.components)
        {
            // TextMesh already brings a MeshRenderer, so the unchecked add makes two. Destroying
            // one is then allowed, because the other still meets TextMesh's need.
            EngineString error;
            // A second MeshRenderer is added past the rules, as stored data could hold one.
            if (std::string(name) == "MeshRenderer")
                AddComponentUnchecked(*object, Object::ClassIDForName(name), nullptr, error);
            else
                AddComponentByName(*object, name, error);
        }
        Qorta::Component* target = object->FindComponentExactClass(Object::ClassIDForName(c.destroyed));
        ASSERT_NE(target, nullptr);
        // Taken before the call, because the target pointer may no longer be valid afterwards.
        // Looking up the ID gives null once the object is gone.
        int id = target->GetInstanceID();
        std::string output = Output([&] { DestroyObjectWithChecks(target, 0); });
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(id) == nullptr, c.destroyedAfter);
        if (c.message[0] != '\0')
        {
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        }
        else
        {
            EXPECT_EQ(output, "");
        }
    }
}

TEST_F(ComponentRules, DestroyRefusalsForObjectsAndCallbacks)
{
    GameObject* object = NewObject("G");
    RectTransform* rect = static_cast<RectTransform*>(AddComponentByClassID(*object, kClassRectTransform, nullptr, nullptr));
    ASSERT_NE(rect, nullptr);
    // Passes 1 where the other calls pass 0, to show that the transform refusal holds for both
    // values.
    std::string output = Output([&] { DestroyObjectWithChecks(rect, 1); });
    EXPECT_NE(output.find("Can't destroy RectTransform component of 'G'."), std::string::npos) << "whatever the flag";

    Object* bundle = Object::CreateByClassID(142, 0, kMemBaseObject, 0);
    output = Output([&] { DestroyObjectWithChecks(bundle, 0); });
    EXPECT_NE(output.find("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                          "asset bundle."),
              std::string::npos);

    // This setting outlives the call, so it is switched off straight afterwards; left on, it would
    // affect the later destroy calls.
    SetDestroyImmediateForbidden(true);
    output = Output([&] { DestroyObjectWithChecks(object, 0); });
    SetDestroyImmediateForbidden(false);
    EXPECT_NE(output.find("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead."),
              std::string::npos);

    // Reuses the object, which must have survived the refusal above.
    object->MarkBeingDestroyed();
    output = Output([&] { DestroyObjectWithChecks(object, 0); });
    EXPECT_NE(output.find("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
                          "or OnDestroy."),
              std::string::npos);

    // A game object whose parent is in the middle of its deactivation.
    GameObject* parent = NewObject("parent");
    Transform* child = NewChild(TransformOf(parent), "child");
    TestPlain* plain = Add<TestPlain>(parent, kClassTestPlain);
    // Runs while the parent is deactivating, so the child is asked to go while its hierarchy is
    // changing.
    plain->onDeactivate = [&](TestPlain&) { DestroyObjectWithChecks(child->GetGameObjectPtr(), 0); };
    output = Output([&] { parent->Deactivate(0); });
    // The lambda refers to locals of this test, so it is cleared before a later deactivation could
    // run it again.
    plain->onDeactivate = nullptr;
    EXPECT_NE(output.find("Cannot destroy GameObject while it is being activated or deactivated."), std::string::npos);
    EXPECT_EQ(TransformOf(parent)->GetChildrenCount(), 1);
}

TEST_F(ComponentRules, DestroyingAHierarchyDeletesDeepestFirstEachObjectAfterItsComponents)
{
    GameObject* root = NewObject("root");
    Transform* child = NewChild(TransformOf(root), "child");
    NewChild(child, "grandchild");
    GameObject* other = NewObject("other");
    // Gives root a parent that survives, so its child count and notification can be checked after
    // the destruction.
    TransformOf(root)->SetParent(TransformOf(other));

    std::vector<std::string> order;
    // The lambda captures nothing; the vector reaches it through the untyped first argument, which
    // must be the same pointer at registration and removal.
    auto record = [](void* log, Object* object, int) {
        static_cast<std::vector<std::string>*>(log)->push_back(std::string(Object::ClassName(object)) + " " +
                                                               object->GetObjectName());
    };
    std::vector<int> ids;
    Object::FindAllDerivedObjects(kClassObject, &ids, 0);
    for (int id : ids)
        Object::AddEventCallback(Object::InstanceIDToObjectNoLock(id), record, &order);
    // Added after the IDs were collected, so the listener itself has no recording callback.
    TestListener* listener = Add<TestListener>(other, kClassTestListener);

    DestroyObjectWithChecks(root, 0);
    // The surviving parent also has a callback, so an entry for "other" here would mean the
    // destruction went too far.
    EXPECT_EQ(order, (std::vector<std::string>{"Transform grandchild", "GameObject grandchild", "Transform child",
                                               "GameObject child", "Transform root", "GameObject root"}));
    EXPECT_EQ(TransformOf(other)->GetChildrenCount(), 0);
    // Three levels are deleted, but the parent hears once, for the loss of its one direct child.
    EXPECT_EQ(listener->childrenChanged, 1) << "the former parent hears of it";
    // Goes by ID because the destroyed objects now resolve to null and are passed over. Survivors
    // must drop the callback, since it points at a local vector that ends with this test.
    for (int id : ids)
        if (Object* object = Object::InstanceIDToObjectNoLock(id))
            Object::RemoveEventCallback(object, record, &order);
}
