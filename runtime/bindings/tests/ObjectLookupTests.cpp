// From managed references to engine objects: the plain lookup's rules, and the
// checked lookup seen from a script, which gets an empty NullReferenceException
// and changes nothing.
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
// Supplies both ends of a lookup: wrappers with chosen fields for the native functions, and calls
// into the fixture's Probe class to see the same lookup from a script.
class ObjectLookupTest : public BindingsTest
{
protected:
    // A wrapper made by hand: any ID, any cached pointer.
    MonoObject* Wrapper(int instanceID, void* cached)
    {
        MonoObject* wrapper = ScriptObjectNew(EngineClass("Object"));
        ScriptObjectSetInstanceIDField(wrapper, instanceID);
        ScriptObjectSetCachedPtr(wrapper, cached);
        return wrapper;
    }

    // What a probe of the fixture answered.
    std::string CallProbe(const char* method, MonoObject* target, const char* text = nullptr)
    {
        // Arguments are pushed in parameter order. The text is pushed only when given, so the same
        // helper serves probe methods with one parameter and with two.
        ScriptingInvocation call(FixtureClass("Probe"), method);
        call.arguments.PushObject(target);
        if (text != nullptr)
            call.arguments.PushString(text);
        MonoObject* returned = call.Call();
        // "(none)" keeps a null return apart from an empty string.
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }
};
} // namespace

TEST_F(ObjectLookupTest, PlainLookupFollowsIDPointerAndClass)
{
    Qorta::GameObject* gameObject = NewObject("a");
    Transform* transform = TransformOf(gameObject);
    Object* light = Add<Object>(gameObject, 108);
    Object* camera = Add<Object>(gameObject, 20);
    // The cases fix the order of the rules. ID 0 gives null even with a pointer set. A cached
    // pointer is returned with no class test, so a light asked for as class 20 still comes back.
    // Without the pointer the same light is found by its ID, fails the class test and gives null.
    // A subclass passes that test: a transform is accepted as a component.
    struct Case
    {
        const char* name;
        MonoObject* reference;
        ClassID wanted;
        Object* expected;
    } cases[] = {
        {"null reference", nullptr, kClassObject, nullptr},
        {"ID 0 with a cached pointer", Wrapper(0, gameObject), kClassGameObject, nullptr},
        {"cached pointer, no class test", Wrapper(light->GetInstanceID(), light), 20, light},
        {"ID of a camera", Wrapper(camera->GetInstanceID(), nullptr), 20, camera},
        {"ID of a light wanted as camera", Wrapper(light->GetInstanceID(), nullptr), 20, nullptr},
        {"ID of a transform wanted as component", Wrapper(transform->GetInstanceID(), nullptr), kClassComponent, transform},
        {"ID naming nothing", Wrapper(-987654, nullptr), kClassObject, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptingObjectToObjectOfClass(c.reference, c.wanted), c.expected) << c.name;

    // No pointer is cached, so each typed lookup below has to go through the ID and its own class
    // test.
    MonoObject* transformWrapper = Wrapper(transform->GetInstanceID(), nullptr);
    EXPECT_EQ(ScriptingObjectToTransform(transformWrapper), transform);
    EXPECT_EQ(ManagedObjectToNative(transformWrapper), transform);
    EXPECT_EQ(ScriptingObjectToGameObject(transformWrapper), nullptr);
    EXPECT_EQ(ScriptingObjectToBehaviour(transformWrapper), nullptr);
    EXPECT_EQ(ScriptingObjectToGameObject(Wrapper(gameObject->GetInstanceID(), nullptr)), gameObject);
    EXPECT_EQ(ScriptingObjectToInstanceID(transformWrapper), transform->GetInstanceID());
    EXPECT_EQ(ScriptingObjectToInstanceID(nullptr), 0);
}

TEST_F(ObjectLookupTest, CheckedLookupRaisesAnEmptyNullReferenceAndChangesNothing)
{
    Qorta::GameObject* gameObject = NewObject("before");
    Qorta::GameObject* gone = NewObject("gone");
    // The wrapper is made while the object still exists; the destroyed case needs a reference that
    // outlives its object.
    MonoObject* goneWrapper = GetOrCreateManagedWrapper(gone);
    DestroyObjectImmediateFromScript(gone);
    // renamed is the expected answer of Rename and named that of NameOf. The order matters: only
    // the last case may change the object, and its "name after" depends on the Rename call just
    // before it.
    struct Case
    {
        const char* name;
        MonoObject* target;
        std::string renamed, named;
    } cases[] = {
        {"ID 0 with a cached pointer", Wrapper(0, gameObject), "NullReferenceException ''", "NullReferenceException ''"},
        {"destroyed object", goneWrapper, "NullReferenceException ''", "NullReferenceException ''"},
        {"uncached wrapper of a live object", Wrapper(gameObject->GetInstanceID(), nullptr), "renamed", "name after"},
    };
    for (const Case& c : cases)
    {
        // Checked before the case runs, so a failure here points to an earlier one.
        EXPECT_STREQ(gameObject->GetObjectName(), "before") << c.name << ": changed by an earlier case";
        EXPECT_EQ(CallProbe("Rename", c.target, "after"), c.renamed) << c.name;
        EXPECT_EQ(CallProbe("NameOf", c.target), c.named) << c.name;
    }
    // The last wrapper had no cached pointer, so this rename reached the object through its ID.
    EXPECT_STREQ(gameObject->GetObjectName(), "after");
}

TEST_F(ObjectLookupTest, ScriptsSeeADestroyedObjectAsNull)
{
    Qorta::GameObject* gameObject = NewObject("a");
    MonoObject* wrapper = GetOrCreateManagedWrapper(gameObject);
    ScriptingInvocation isNull(FixtureClass("Probe"), "IsNull");
    isNull.arguments.PushObject(wrapper);
    EXPECT_FALSE(ScriptObjectIsBoxedTrue(isNull.Call()));
    DestroyObjectImmediateFromScript(gameObject);
    ScriptingInvocation isNullAfter(FixtureClass("Probe"), "IsNull");
    // The same wrapper as before: the reference is still non-null to the runtime, and only the
    // state of the engine object behind it has changed.
    isNullAfter.arguments.PushObject(wrapper);
    EXPECT_TRUE(ScriptObjectIsBoxedTrue(isNullAfter.Call()));
}
