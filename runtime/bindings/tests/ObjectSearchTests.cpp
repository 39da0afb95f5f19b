// Finding every loaded object of a managed type: the three modes, the order
// (run-time objects first), script types and types that are no engine objects.
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ObjectSearch.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <vector>

namespace
{
class ObjectSearchTest : public BindingsTest
{
protected:
    // Turns the managed result back into engine pointers by reading each wrapper's cached pointer.
    // Comparing these addresses therefore also checks that the search returned wrappers with that
    // pointer filled in.
    std::vector<Object*> Find(MonoClass* klass, int mode)
    {
        std::vector<Object*> found;
        MonoArray* array = FindAllObjectsOfType(TypeObject(klass), mode);
        EXPECT_NE(array, nullptr);
        for (int i = 0; i < ScriptArrayLength(array); ++i)
            found.push_back(static_cast<Object*>(ScriptObjectCachedPtr(ScriptArrayGetObject(array, i))));
        return found;
    }
    // A type object of the fixture's own class instead of the runtime's. Its constructor is run by
    // hand after the allocation.
    MonoObject* UnboundType()
    {
        MonoObject* type = ScriptObjectNew(FixtureClass("UnboundType"));
        ScriptObjectRunConstructor(type);
        return type;
    }
    static bool Contains(const std::vector<Object*>& found, Object* object)
    {
        return std::find(found.begin(), found.end(), object) != found.end();
    }
};
} // namespace

TEST_F(ObjectSearchTest, ModesDecideWhichObjectsAreFound)
{
    Qorta::GameObject* active = NewObject("active");
    Qorta::GameObject* inactive = NewObject("inactive", false);
    Qorta::GameObject* stored = NewObject("stored");
    // Setting the flag is enough to make the search treat this as an object from a file; nothing
    // is loaded.
    Object::SetPersistentFlag(stored, true);
    Qorta::GameObject* dontSave = NewObject("don't save");
    dontSave->ApplyHideFlags(4);
    Qorta::GameObject* hiddenOtherwise = NewObject("hidden in the hierarchy");
    hiddenOtherwise->ApplyHideFlags(1);
    Object* onActive = Add<Object>(active, 108);
    Object* onInactive = Add<Object>(inactive, 108);
    StandInScript* script = NewScript(active, FixtureClass("PlainScript"));
    StandInScript* derivedScript = NewScript(active, FixtureClass("DerivedScript"));
    StandInScript* scriptOnInactive = NewScript(inactive, FixtureClass("PlainScript"));
    // With no script class there is no managed instance, so no mode can return this one.
    StandInScript* withoutInstance = NewScript(active, nullptr);
    // With no game object, this script is found as an Object but not as a Component.
    StandInScript* scriptable = NewScript(nullptr, FixtureClass("GameData"));

    MonoClass* object = EngineClass("Object");
    MonoClass* component = EngineClass("Component");
    MonoClass* plainScript = FixtureClass("PlainScript");
    // Mode 0 leaves out don't-save objects but keeps inactive and stored ones. Mode 1 leaves out
    // all three. Mode 2 takes them all. The type test applies in every mode: a subclass instance
    // matches its base script type, and a script without an instance is missing even from mode 2.
    struct Case
    {
        const char* name;
        Object* target;
        MonoClass* type;
        bool mode0, mode1, mode2;
    } cases[] = {
        {"active game object", active, object, true, true, true},
        {"inactive game object", inactive, object, true, false, true},
        {"object from a file", stored, object, true, false, true},
        {"don't-save object", dontSave, object, false, false, true},
        {"other hide flags", hiddenOtherwise, object, true, true, true},
        {"component of an active object", onActive, component, true, true, true},
        {"component of an inactive object", onInactive, component, true, false, true},
        {"script", script, plainScript, true, true, true},
        {"subclass of the script", derivedScript, plainScript, true, true, true},
        {"script on an inactive object", scriptOnInactive, plainScript, true, false, true},
        {"script without instance", withoutInstance, component, false, false, false},
        {"scriptable object", scriptable, object, true, true, true},
        {"component is not a script", onActive, plainScript, false, false, false},
        {"scriptable object is no component", scriptable, component, false, false, false},
        {"other script type", script, FixtureClass("OtherScript"), false, false, false},
    };
    // Only the presence of the target is tested, so other objects found by the same search do not
    // disturb a case.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Contains(Find(c.type, 0), c.target), c.mode0) << c.name << ", mode 0";
        EXPECT_EQ(Contains(Find(c.type, 1), c.target), c.mode1) << c.name << ", mode 1";
        EXPECT_EQ(Contains(Find(c.type, 2), c.target), c.mode2) << c.name << ", mode 2";
    }
}

TEST_F(ObjectSearchTest, RunTimeObjectsComeFirstInInstanceIDOrder)
{
    // The loaded objects get fixed IDs, the higher one first, and the run-time objects are made in
    // between. A result in creation order would therefore fail.
    Object* loaded = Object::CreateByClassID(kClassGameObject, 40001, kMemBaseObject, 0);
    loaded->ResetToDefaults();
    NewObject("a");
    Object* loadedEarlier = Object::CreateByClassID(kClassGameObject, 20001, kMemBaseObject, 0);
    loadedEarlier->ResetToDefaults();
    NewObject("b");
    std::vector<Object*> found = Find(EngineClass("Object"), 2);
    // The four objects made here are the minimum, and the check guards the index size() - 2 below.
    ASSERT_GE(found.size(), 4u);
    // Strictly less, so an object returned twice fails as well as one out of order.
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_LT(found[i - 1]->GetInstanceID(), found[i]->GetInstanceID()) << i;
    // 20001 comes before 40001, and both come after the objects made at run time.
    EXPECT_EQ(found[found.size() - 2], loadedEarlier);
    EXPECT_EQ(found.back(), loaded);
    EXPECT_EQ(ScriptObjectGetClass(GetOrCreateManagedWrapper(loaded)), ManagedClassForClassID(kClassGameObject));
}

TEST_F(ObjectSearchTest, TypesThatAreNoEngineObjectsLogAndGiveNull)
{
    // Two kinds of refusal: a real type of the wrong family is named in the message, without its
    // namespace (String), while a null or unbound type is only called invalid.
    struct Case
    {
        const char* name;
        MonoObject* type;
        const char* message;
    } cases[] = {
        {"plain class", TypeObject(FixtureClass("NotAnObject")),
         "FindAllObjectsOfType: The type has to be derived from QortaEngine.Object. Type is NotAnObject."},
        {"class library type", TypeObject(mono_get_string_class()),
         "FindAllObjectsOfType: The type has to be derived from QortaEngine.Object. Type is String."},
        {"no type", nullptr, "FindAllObjectsOfType: Invalid Type"},
        {"a type naming no runtime type", UnboundType(), "FindAllObjectsOfType: Invalid Type"},
    };
    for (const Case& c : cases)
    {
        // A non-null marker that is never dereferenced. The null expected below must then come
        // from the call and not from the starting value.
        MonoArray* result = reinterpret_cast<MonoArray*>(1);
        std::string output = Output([&] { result = FindAllObjectsOfType(c.type, 1); });
        EXPECT_EQ(result, nullptr) << c.name;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
    }
}

TEST_F(ObjectSearchTest, NothingMatchingGivesAnEmptyArrayOfTheType)
{
    MonoArray* array = FindAllObjectsOfType(TypeObject(FixtureClass("OtherScript")), 0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptArrayLength(array), 0);
    // The array has rank 1 and the requested element type, not Object, even though it holds
    // nothing.
    EXPECT_EQ(ScriptObjectGetClass(reinterpret_cast<MonoObject*>(array)), ScriptArrayClassGet(FixtureClass("OtherScript"), 1));
}

TEST_F(ObjectSearchTest, ManyObjectsGoThroughTheHeapBlock)
{
    // More wrappers than the stack block holds.
    std::vector<Object*> made;
    // 600 is well past the 248 references of the stack block, and the new objects are active, so
    // mode 1 has to return them all.
    for (int i = 0; i < 600; ++i)
        made.push_back(NewObject("many"));
    std::vector<Object*> found = Find(EngineClass("Object"), 1);
    for (Object* object : made)
        EXPECT_TRUE(Contains(found, object));
}

// Around the end of the stack block (248 references): every object found
// once, in order, whichever block kept them.
TEST_F(ObjectSearchTest, ResultsAroundTheStackBlockSizeAreWhole)
{
    // Each new game object brings one component, its transform.
    MonoClass* componentType = EngineClass("Component");
    // Components that exist before the loop are counted once, and the expected sizes are relative
    // to that number.
    const size_t already = Find(componentType, 2).size();
    // One below the block size, exactly at it, and one above.
    for (int count : {247, 248, 249})
    {
        std::vector<Qorta::GameObject*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(NewObject("boundary"));
        std::vector<Object*> found = Find(componentType, 2);
        // The exact size catches a lost or repeated entry at the switch between blocks; the loop
        // after it checks that each new transform is there.
        EXPECT_EQ(found.size(), already + count) << count;
        for (Qorta::GameObject* gameObject : made)
            EXPECT_TRUE(Contains(found, TransformOf(gameObject))) << count;
        // Destroying this round's objects brings the count back to already. Otherwise the second
        // round would find 247 components too many.
        for (Qorta::GameObject* gameObject : made)
            DestroyObjectImmediateFromScript(gameObject);
    }
}
