// Objects, components and game objects as scripts see them: equality and
// liveness of handles, cloning, the component that lost its game object,
// tags and their searches, creation and adding components, the enabled flag.
#include "runtime/bindings/GameObjectScriptQueries.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Passes managed handles of native objects to a probe class and checks the text, bool or int that
// comes back, often beside the state of the native object. Most tests go through Call, which
// pushes the arguments and fails the test if an exception escapes; expected exceptions are
// therefore returned by the probe as text. The handles differ in what stands behind them: a live
// object, an object known by ID only, or one already destroyed. SetUp extends the base fixture
// with tag tables and one additional class, which the tag and shortcut tests depend on.
const uint32_t kEnemyTag = kFirstUserTag;
// SetUp gives this tag no name, and it has to stay that way: the tag test expects a game object
// carrying it to raise "undefined tag".
const uint16_t kUnnamedTag = kFirstUserTag + 7;

// A class derived from Rigidbody2D, for the shortcut that wants the exact class.
const ClassID kClassDerivedRigidbody2D = 230; // free in this test program

// Natively this derives from Component alone; its tie to the 2D body comes from the base class ID
// 50 given at registration in SetUp. DynamicClassID has to return the same ID that the class is
// registered under.
class DerivedRigidbody2D : public Qorta::Component
{
public:
    DerivedRigidbody2D(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassDerivedRigidbody2D; }
};

class SceneScriptingTest : public BindingsTest
{
protected:

    void SetUp() override
    {
        BindingsTest::SetUp();
        // The tables come first, since the default tags and then "Enemy" are entered into them.
        TagManager::CreateTables();
        TagManager::RegisterDefaultTagsAndLayers();
        TagManager::RegisterTag(kEnemyTag, "Enemy");
        // The callback has to be in place before RegisterAllClasses runs, and the requirement
        // table is built once the classes are known. The lambda captures nothing, so it can be
        // passed as a plain function pointer.
        RegisterClassCallbacks(kClassDerivedRigidbody2D, [] {
            RegisterClassWithBase(kClassDerivedRigidbody2D, 50, nullptr, "DerivedRigidbody2D", sizeof(DerivedRigidbody2D),
                                  ProduceObject<DerivedRigidbody2D>, false);
        }, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        BuildComponentRequirementTable();
    }

    // Calls a SceneProbe method with objects (null allowed), then texts, then ints.
    MonoObject* Call(const char* method, std::vector<MonoObject*> objects, std::vector<const char*> texts = {},
                     std::vector<int> ints = {})
    {
        ScriptingInvocation call(FixtureClass("SceneProbe"), method);
        for (MonoObject* object : objects)
            call.arguments.PushObject(object);
        for (const char* text : texts)
            call.arguments.PushString(text);
        for (int value : ints)
            call.arguments.PushInt(value);
        // An exception that leaves the probe lands here and is reported under the method's name,
        // and the caller still gets the result to compare.
        MonoObject* exception = nullptr;
        MonoObject* result = call.Call(&exception);
        EXPECT_EQ(exception, nullptr) << method;
        return result;
    }
    // A missing answer reads "(none)", which keeps it apart from "null", the text the probe itself
    // returns for a null object.
    std::string Text(MonoObject* result)
    {
        return result != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(result)).c_str() : "(none)";
    }
    // The answer is a boxed bool, so it is read through the pointer to the value inside the box. A
    // missing answer counts as false.
    bool Bool(MonoObject* result) { return result != nullptr && *static_cast<MonoBoolean*>(ScriptObjectUnbox(result)) != 0; }
    // The odd fallback keeps a missing answer from passing as a plausible number such as 0.
    int Int(MonoObject* result) { return result != nullptr ? *static_cast<int32_t*>(ScriptObjectUnbox(result)) : -12345; }

    // A second handle of the object: same ID, no cached pointer.
    MonoObject* SecondHandle(Object* object, const char* className)
    {
        // Allocated directly instead of through Wrap, so it is a separate managed object and
        // equality with the first handle cannot come from comparing references.
        MonoObject* wrapper = ScriptObjectNew(EngineClass(className));
        ScriptObjectSetInstanceIDField(wrapper, object->GetInstanceID());
        return wrapper;
    }
    MonoObject* Wrap(Object* object) { return GetOrCreateManagedWrapper(object); }
    MonoObject* DestroyedHandle(const char* name)
    {
        // The object is wrapped before it is destroyed; what remains is a handle that still
        // carries an ID with no live object behind it.
        MonoObject* wrapper = Wrap(NewObject(name));
        DestroyObjectImmediateFromScript(ScriptingObjectToObjectForTest(wrapper));
        return wrapper;
    }
    static Object* ScriptingObjectToObjectForTest(MonoObject* wrapper)
    {
        // Goes by the ID field and not by the cached pointer, so a handle that holds only an ID
        // can be resolved too.
        return Object::InstanceIDToObjectNoLock(ScriptObjectInstanceIDField(wrapper));
    }
};
} // namespace

TEST_F(SceneScriptingTest, EqualityFollowsLivenessThenInstanceID)
{
    Qorta::GameObject* live = NewObject("live");
    MonoObject* liveHandle = Wrap(live);
    MonoObject* other = Wrap(NewObject("other"));
    MonoObject* gone = DestroyedHandle("gone");
    MonoObject* goneToo = DestroyedHandle("gone too");
    // A script component's handle lives only through its cached pointer: a
    // second handle by ID never brings it back.
    StandInScript* script = NewScript(live, FixtureClass("PlainScript"));
    // Liveness is settled first: the two destroyed objects have different IDs and are still equal,
    // because both count as null. Between live handles the ID decides, so a second handle of the
    // same game object is equal and the handle of another object is not.
    struct Case
    {
        const char* name;
        MonoObject* a;
        MonoObject* b;
        bool equal;
    } cases[] = {
        {"null and null", nullptr, nullptr, true},
        {"destroyed and null", gone, nullptr, true},
        {"null and destroyed", nullptr, gone, true},
        {"two destroyed objects", gone, goneToo, true},
        {"two handles of one game object", liveHandle, SecondHandle(live, "GameObject"), true},
        {"live and destroyed", liveHandle, gone, false},
        {"destroyed and live", gone, liveHandle, false},
        {"two live objects", liveHandle, other, false},
        {"script by ID only and null", SecondHandle(script, "MonoBehaviour"), nullptr, true},
        {"script's own handle and null", Wrap(script), nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bool(Call("Equal", {c.a, c.b})), c.equal) << c.name;

    EXPECT_FALSE(Bool(Call("EqualsThree", {liveHandle}))) << "a live object never equals a non-object";
    // A value that is no engine object counts as null in the comparison, which is why the dead
    // handle equals it and the live one above does not.
    EXPECT_TRUE(Bool(Call("EqualsThree", {gone}))) << "a dead one compares as null";
    EXPECT_TRUE(Bool(Call("Alive", {liveHandle})));
    EXPECT_FALSE(Bool(Call("Alive", {gone})));
}

TEST_F(SceneScriptingTest, ADestroyedHandleKeepsItsHashAndID)
{
    Qorta::GameObject* gameObject = NewObject("doomed");
    // Read before the destroy call, after which gameObject must not be used.
    const int instanceID = gameObject->GetInstanceID();
    MonoObject* handle = Wrap(gameObject);
    DestroyObjectImmediateFromScript(gameObject);
    // The hash is the instance ID, so it stays the same after destruction and a managed hash table
    // keyed by the handle can still find its entry.
    EXPECT_EQ(Int(Call("Hash", {handle})), instanceID);
    EXPECT_EQ(Int(Call("ID", {handle})), instanceID);
    // Destruction clears the cached pointer and leaves the ID, so the two fields together tell a
    // dead handle from one that never had an object.
    EXPECT_EQ(ScriptObjectCachedPtr(handle), nullptr);
}

TEST_F(SceneScriptingTest, DisplayTextIsNullForDeadHandlesElseNameAndType)
{
    Qorta::GameObject* gameObject = NewObject("Hero");
    EXPECT_EQ(Text(Call("Text", {Wrap(gameObject)})), "Hero (QortaEngine.GameObject)");
    // A component has no name of its own here: it shows that of its game object, followed by its
    // own type.
    EXPECT_EQ(Text(Call("Text", {Wrap(TransformOf(gameObject))})), "Hero (QortaEngine.Transform)");
    EXPECT_EQ(Text(Call("Text", {DestroyedHandle("gone")})), "null");
}

TEST_F(SceneScriptingTest, CloningChecksTheSourceThenCopiesTheHierarchy)
{
    Qorta::GameObject* source = NewObject("A");
    NewChild(TransformOf(source), "Part");
    // Null and destroyed sources are refused at different points and so give different exceptions.
    // The last two rows clone the same object, once directly and once through its transform, and
    // get the same name.
    struct Case
    {
        const char* name;
        MonoObject* source;
        const char* expected;
    } cases[] = {
        {"null source: the managed test", nullptr, "ArgumentException 'The Object you want to instantiate is null.'"},
        {"destroyed source: the engine's checked lookup", DestroyedHandle("gone"), "NullReferenceException ''"},
        {"a game object", Wrap(source), "A(Clone)"},
        {"a component clones its game object", Wrap(TransformOf(source)), "A(Clone)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Call("Clone", {c.source})), c.expected) << c.name;

    MonoObject* placed = nullptr;
    {
        // Written out because Call has no list for floats; the order is the source, then x, y and
        // z.
        ScriptingInvocation call(FixtureClass("SceneProbe"), "CloneAt");
        call.arguments.PushObject(Wrap(source));
        call.arguments.PushFloat(1.0f);
        call.arguments.PushFloat(2.0f);
        call.arguments.PushFloat(3.0f);
        placed = call.Call();
    }
    Qorta::GameObject* clone = ScriptingObjectToGameObject(placed);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetObjectName(), "A(Clone)");
    Vector3f position = TransformOf(clone)->WorldPosition();
    Quaternionf rotation = TransformOf(clone)->WorldRotation();
    EXPECT_NEAR(position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(position.z, 3.0f, 1e-5f);
    // 0.7071 is sin(45°), the y part of a quaternion for a quarter turn about the y axis. The sign
    // is dropped because q and -q describe the same rotation.
    EXPECT_NEAR(std::fabs(rotation.y), 0.70710678f, 1e-5f);
    // Checked before ChildAt(0) is used. The child keeps the name "Part": only the root of the
    // copy gets "(Clone)".
    ASSERT_EQ(TransformOf(clone)->GetChildrenCount(), 1);
    EXPECT_STREQ(TransformOf(clone)->ChildAt(0)->GetGameObjectPtr()->GetObjectName(), "Part");
}

TEST_F(SceneScriptingTest, AComponentWithoutGameObjectRaisesButForGameObjectAndActive)
{
    // Created straight from its class ID, so no game object ever owns this transform.
    Transform* loose = static_cast<Transform*>(Object::CreateByClassID(kClassTransform, 0, kMemBaseObject, 0));
    const std::string notAttached = "QortaException 'The component is not attached to any game object!'";
    MonoArray* answers = reinterpret_cast<MonoArray*>(Call("ComponentCalls", {Wrap(loose)}));
    // One line for each call, in the order the probe makes them. Only gameObject and active give a
    // plain answer; the others raise the same exception.
    std::vector<std::string> expected = {
        "transform: " + notAttached, "gameObject: null",   "active: False",
        "GetComponent: " + notAttached, "tag: " + notAttached, "camera: " + notAttached,
        "SendMessage: " + notAttached,
    };
    // The loop indexes both lists by the same counter, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(ScriptArrayLength(answers), (int)expected.size());
    for (int i = 0; i < (int)expected.size(); ++i)
        EXPECT_EQ(Text(ScriptArrayGetObject(answers, i)), expected[i]);
    // With no game object to take it along when destroyed, the transform has to be removed by
    // hand.
    DestroyObjectImmediateFromScript(loose);
}

TEST_F(SceneScriptingTest, TagsByNameAndTheSearchesSeeActiveObjectsOnly)
{
    Qorta::GameObject* first = NewObject("first");
    Qorta::GameObject* hidden = NewObject("hidden", false);
    Qorta::GameObject* second = NewObject("second");
    Qorta::GameObject* unnamed = NewObject("unnamed");
    // Set natively by number, as this tag has no name that a script could pass.
    unnamed->SetTag(kUnnamedTag);
    // The refused name is tried on the object that the first row has already tagged "Enemy", so
    // the check after the loop can tell an untouched tag from a cleared one.
    struct SetCase
    {
        const char* name;
        MonoObject* target;
        const char* tag;
        const char* expected;
    } sets[] = {
        {"game object", Wrap(first), "Enemy", "tagged"},
        {"through a component", Wrap(TransformOf(second)), "Enemy", "tagged"},
        {"inactive object", Wrap(hidden), "Enemy", "tagged"},
        {"unknown name", Wrap(first), "Nope", "QortaException 'Tag: Nope is not defined!'"},
    };
    for (const SetCase& c : sets)
        EXPECT_EQ(Text(Call("SetTag", {c.target}, {c.tag})), c.expected) << c.name;
    EXPECT_EQ(first->GetTag(), kEnemyTag) << "a refused name leaves the tag";

    EXPECT_EQ(Text(Call("TagOf", {Wrap(first)})), "Enemy");
    EXPECT_EQ(Text(Call("TagOf", {Wrap(unnamed)})), "QortaException 'GameObject has undefined tag!'");
    EXPECT_EQ(Text(Call("CompareTag", {Wrap(TransformOf(second))}, {"Enemy"})), "True");
    EXPECT_EQ(Text(Call("CompareTag", {Wrap(TransformOf(second))}, {"Player"})), "False");
    // An undefined name raises, whereas a defined one that does not match, such as "Player",
    // answers False.
    EXPECT_EQ(Text(Call("CompareTag", {Wrap(TransformOf(second))}, {"Nope"})), "QortaException 'Tag: Nope is not defined!'");

    // The hidden object was tagged "Enemy" as well, yet it is missing from the list. With no match
    // the single search gives "null" and the list search an empty array, shown as the bare
    // "GameObject:".
    struct FindCase
    {
        const char* tag;
        const char* one;
        const char* all;
    } finds[] = {
        {"Enemy", "first", "GameObject: first second"},
        {"Player", "null", "GameObject:"},
        {"Nope", "QortaException 'Tag: Nope is not defined!'", "QortaException 'Tag: Nope is not defined!'"},
    };
    for (const FindCase& c : finds)
    {
        EXPECT_EQ(Text(Call("FindWithTag", {}, {c.tag})), c.one) << c.tag;
        EXPECT_EQ(Text(Call("FindAllWithTag", {}, {c.tag})), c.all) << c.tag;
    }
}

TEST_F(SceneScriptingTest, CreationFindingAndTheFixedAnswers)
{
    EXPECT_EQ(Text(Call("Create", {}, {"Made"})), "Made transform True found True");
    // The braces hold one null object, not an empty list: it is pushed where the name belongs, and
    // a null name yields the default one.
    EXPECT_EQ(Text(Call("Create", {nullptr})), "New Game Object transform True found True");

    Qorta::GameObject* plain = NewObject("plain");
    EXPECT_EQ(Text(Call("Shortcuts", {Wrap(plain)})), "TrueTrueTrueTrue") << "shortcuts of missing classes answer null";
    EXPECT_EQ(Text(Call("SetStatic", {Wrap(plain)})), "False");
    EXPECT_EQ(Text(Call("SetLayer", {Wrap(plain)}, {}, {31})), "31");
    std::string log;
    // The call runs inside Output so that its log text is captured. Layer 32 is one past the
    // range, so it is refused and the 31 set before stays.
    log = Output([&] { EXPECT_EQ(Text(Call("SetLayer", {Wrap(plain)}, {}, {32})), "31"); });
    EXPECT_NE(log.find("The layer needs to be in the range [0...31]"), std::string::npos) << log;

    log = Output([&] { EXPECT_EQ(Text(Call("AddByName", {Wrap(plain)}, {"NoSuchClass"})), "null"); });
    EXPECT_NE(log.find("Can't add component because class 'NoSuchClass' doesn't exist!"), std::string::npos) << log;
    EXPECT_EQ(Text(Call("AddByType", {Wrap(plain), nullptr})), "null") << "a null type adds nothing";
    // The count is still 1 after both failed additions, so neither left a component behind.
    EXPECT_EQ(plain->GetComponentCount(), 1);

    MonoObject* gone = DestroyedHandle("gone");
    EXPECT_EQ(Text(Call("Shortcuts", {gone})), "NullReferenceException ''");
    // "Transform" names an existing class, so the exception comes from the dead handle and not
    // from the name.
    EXPECT_EQ(Text(Call("AddByName", {gone}, {"Transform"})), "NullReferenceException ''");
}

TEST_F(SceneScriptingTest, EnabledAndActiveAndEnabled)
{
    Qorta::GameObject* gameObject = NewObject("holder");
    StandInScript* script = NewScript(gameObject, FixtureClass("PlainScript"));
    // A separate invocation, since Call has no list for bools. The answer is two words: the
    // enabled flag, then whether the script is both active and enabled.
    auto setEnabled = [&](bool value) {
        ScriptingInvocation call(FixtureClass("SceneProbe"), "SetEnabled");
        call.arguments.PushObject(Wrap(script));
        call.arguments.PushBool(value);
        return Text(call.Call());
    };
    EXPECT_EQ(setEnabled(false), "False False");
    EXPECT_FALSE(script->IsJoined());
    EXPECT_EQ(setEnabled(true), "True True");
    gameObject->SetActive(false);
    EXPECT_EQ(setEnabled(true), "True False") << "enabled on an inactive game object gets no updates";
    EXPECT_EQ(Text(Call("Activity", {Wrap(gameObject)})), "False False");
}

TEST_F(SceneScriptingTest, ShortcutsMatchExactOrDerivedClassesInListOrder)
{
    Qorta::GameObject* gameObject = NewObject("equipped");
    Object* derivedBody2D = Add<Object>(gameObject, kClassDerivedRigidbody2D);
    Object* boxCollider = Add<Object>(gameObject, 65);
    Object* camera = Add<Object>(gameObject, 20);
    // The two shortcuts treat inheritance differently: the collider one accepts a derived class,
    // while the 2D body one wants the exact class and so answers null for the object's only 2D
    // body.
    struct Case
    {
        const char* name;
        ComponentShortcut shortcut;
        Object* expected;
    } cases[] = {
        {"collider finds a class derived from it", kShortcutCollider, boxCollider},
        {"rigidbody2D ignores a derived class", kShortcutRigidbody2D, nullptr},
        {"camera, exact", kShortcutCamera, camera},
        {"light, none", kShortcutLight, nullptr},
    };
    // Had the derived component not been added, the row expecting null would pass without testing
    // anything.
    ASSERT_NE(derivedBody2D, nullptr);
    for (const Case& c : cases)
    {
        MonoObject* found = ComponentShortcutOf(*gameObject, c.shortcut);
        // The shortcut answers with a handle, so it is resolved by ID back to the native object
        // and compared by address; a null handle stays null.
        EXPECT_EQ(found != nullptr ? Object::InstanceIDToObjectNoLock(ScriptObjectInstanceIDField(found)) : nullptr,
                  c.expected)
            << c.name;
    }
    // The counterpart to the null row: with a component of exactly class 50, the same shortcut
    // finds it.
    Qorta::GameObject* plainBody = NewObject("plain body");
    Object* body2D = Add<Object>(plainBody, 50);
    ASSERT_NE(body2D, nullptr);
    MonoObject* found = ComponentShortcutOf(*plainBody, kShortcutRigidbody2D);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(ScriptObjectInstanceIDField(found)), body2D);
}

TEST_F(SceneScriptingTest, KeepOnLoadTakesLiveObjectsOnlyAndHideFlagsRoundTrip)
{
    Qorta::GameObject* kept = NewObject("kept");
    // Compared against a copy taken beforehand, so objects already on the list do not disturb the
    // test.
    const std::vector<int> before = KeptObjectIDs();
    Call("KeepOnLoad", {nullptr});
    Call("KeepOnLoad", {DestroyedHandle("gone")});
    EXPECT_EQ(KeptObjectIDs(), before) << "null and dead handles are ignored";
    Call("KeepOnLoad", {Wrap(kept)});
    // The repeated call must not add a second entry; the size check below allows growth by one
    // only.
    Call("KeepOnLoad", {Wrap(kept)});
    std::vector<int> after = KeptObjectIDs();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), kept->GetInstanceID()) << "kept once however often asked";

    EXPECT_EQ(Text(Call("SetHideFlags", {Wrap(kept)}, {}, {13})), "13");
    // The text above is what the script reads back; this confirms that the same value reached the
    // native object.
    EXPECT_EQ(kept->GetHideFlags(), 13);
    EXPECT_EQ(Text(Call("SetHideFlags", {DestroyedHandle("gone too")}, {}, {1})), "NullReferenceException ''");
}
