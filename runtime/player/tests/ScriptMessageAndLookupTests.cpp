// Script methods called by name (the argument matched to the parameter, the
// hierarchy walks) and components found by managed type.
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/scripting/ComponentLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/SendScriptMessage.h"

#include <gtest/gtest.h>
#include <limits>
#include <mono/metadata/object.h>

namespace
{
// These tests drive native entry points that call script methods by name or look up components by
// managed type, and compare what the fixture scripts did with expected text. The message tests
// build a small hierarchy, send one message and read the journal, which TakeJournal returns and
// empties, so each check sees just the calls since the last one. The search tests turn the
// returned arrays of wrappers back into object names, so order and count are checked in one
// string. Case tables carry the variations; each row is traced so that a failure names it.
class ScriptMessages : public ScriptBehaviourTest
{
};

// Each row sends one boxed value to a method F whose parameter type differs by target. A boxed int
// 3 reaches a float parameter as 3, and a boxed float 2.7 reaches an int parameter as 2, the
// fraction being dropped.
TEST_F(ScriptMessages, SendMessageMatchesTheArgumentToTheParameter)
{
    struct Case
    {
        const char* target;
        const char* argumentKind; // "int", "float", "string" or "none"
        bool active;
        // True means an active object had a method of that name, not that the call succeeded: the
        // rows that log an error still expect true. Only the inactive row expects false.
        bool received;
        const char* journal;
        const char* error; // a logged text, "" for none
    };
    const Case cases[] = {
        {"FloatTarget", "int", true, true, "float 3", ""},
        {"DoubleTarget", "int", true, true, "double 3", ""},
        {"IntTarget", "float", true, true, "int 2", ""},
        // Beyond the int range the value saturates; NaN gives 0.
        {"IntTarget", "huge", true, true, "int 2147483647", ""},
        {"IntTarget", "-huge", true, true, "int -2147483648", ""},
        {"IntTarget", "nan", true, true, "int 0", ""},
        // Conversions the engine does not make go through managed reflection.
        {"LongTarget", "int", true, true, "long 3", ""},
        {"StringTarget", "int", true, true, "", "MissingMethodException"},
        {"StringTarget", "string", true, true, "string hello", ""},
        {"IntTarget", "none", true, true, "",
         "Failed to call function F of class IntTarget\nCalling function F with no parameters but the function requires 1."},
        {"NoArgumentTarget", "int", true, true, "none", ""},
        {"FloatTarget", "int", false, false, "", ""},
    };
    // Each round creates its own target and destroys it at the end, so no earlier script can
    // answer a later message.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.target) + " with " + c.argumentKind + (c.active ? "" : " (inactive)"));
        Qorta::GameObject* object = NewObject("target");
        AddScript(object, c.target);
        if (!c.active)
            object->Deactivate(0);
        const std::string kind = c.argumentKind;
        // "huge" boxes 3e9, above the int maximum of 2147483647, and "-huge" its negative, so both
        // hit the saturating conversion. "none" falls through to a null argument, which stands for
        // a call without parameters.
        MonoObject* argument = kind == "int"      ? Box(3)
                               : kind == "float"  ? Box(2.7f)
                               : kind == "huge"   ? Box(3e9f)
                               : kind == "-huge"  ? Box(-3e9f)
                               : kind == "nan"    ? Box(std::numeric_limits<float>::quiet_NaN())
                               : kind == "string" ? reinterpret_cast<MonoObject*>(ScriptStringNewUTF8("hello"))
                                                  : nullptr;
        // Clearing just before the call means a text found afterwards comes from this message and
        // not from building the object.
        LogEntries().clear();
        EXPECT_EQ(c.received, SendMessageToScripts(*object, "F", argument));
        EXPECT_EQ(c.journal, TakeJournal());
        bool logged = false;
        // The first test of c.error matters: searching for an empty string succeeds at position 0,
        // which would make rows without an expected error count as logged.
        for (const RecordedLogEntry& entry : LogEntries())
            logged = logged || (c.error[0] != '\0' && entry.text.find(c.error) != std::string::npos);
        EXPECT_EQ(c.error[0] != '\0', logged);
        DestroyGameObjectHierarchy(*object);
    }
}

// The script on the first child destroys the second child while the broadcast is still going
// through the root's children. The walk must neither touch the destroyed objects nor stop short of
// the third child.
TEST_F(ScriptMessages, BroadcastGoesOnPastAChildDestroyedDuringTheWalk)
{
    Qorta::GameObject* root = NewObject("root");
    Transform* first = NewChild(TransformOf(root), "first");
    Transform* second = NewChild(TransformOf(root), "second");
    Transform* third = NewChild(TransformOf(root), "third");
    Transform* grandchild = NewChild(second, "grandchild");
    AddScript(&first->GetGameObject(), "Killer");
    AddScript(&second->GetGameObject(), "Pinged");
    AddScript(&grandchild->GetGameObject(), "Pinged");
    AddScript(&third->GetGameObject(), "Pinged");
    // The victim has to be set before the broadcast, because the script on the first child acts on
    // it during its own call.
    SetJournalVictim(&second->GetGameObject());

    // Three objects carry Pinged, yet one entry is expected: the second child and the grandchild
    // are gone by the time the walk would reach them, which leaves the third child.
    EXPECT_TRUE(BroadcastMessageToScripts(*root, "Ping", nullptr));
    // The second child and its child went with the first child's call.
    EXPECT_EQ("Killer,Pinged", TakeJournal());
}

// The middle object has no script, so the message has to pass through it to reach the root.
TEST_F(ScriptMessages, SendMessageUpwardsReachesTheObjectThenItsAncestors)
{
    Qorta::GameObject* root = NewObject("root");
    Transform* middle = NewChild(TransformOf(root), "middle");
    Transform* leaf = NewChild(middle, "leaf");
    AddScript(root, "Pinged");
    AddScript(&leaf->GetGameObject(), "Pinged");
    EXPECT_TRUE(SendMessageUpwardsToScripts(leaf->GetGameObject(), "Ping", nullptr));
    EXPECT_EQ("Pinged,Pinged", TakeJournal());
    // Starting at the middle covers an object without scripts and a root whose script lacks the
    // method; with no receiver on the whole path the result is false.
    EXPECT_FALSE(SendMessageUpwardsToScripts(middle->GetGameObject(), "Missing", nullptr));
}

// Lookups are compared as text, so one expected string fixes the number of matches, their order
// and any empty slots.
class ComponentSearch : public ScriptBehaviourTest
{
protected:
    // The wrapped components' names: "<game object>:<kind>" each.
    std::string Names(MonoArray* array)
    {
        std::string names;
        for (int i = 0; i < ScriptArrayLength(array); ++i)
        {
            MonoObject* wrapper = ScriptArrayGetObject(array, i);
            // A null array slot is told apart from a wrapper whose native pointer is null only
            // here; both print as "null", which lets the list test show cleared slots.
            Object* object = wrapper != nullptr ? static_cast<Object*>(ScriptObjectCachedPtr(wrapper)) : nullptr;
            names += (names.empty() ? "" : " ") + std::string(object != nullptr ? object->GetObjectName() : "null");
        }
        return names;
    }
};

// One hierarchy of three objects, the last inactive, serves all rows, so a row differs only in its
// start, type, flags and direction.
TEST_F(ComponentSearch, FindsByEngineClassOrScriptClassOverTheHierarchy)
{
    // root (Derived) -> child (Base) -> inactive grandchild (Derived)
    Qorta::GameObject* root = NewObject("root");
    Transform* child = NewChild(TransformOf(root), "child");
    Transform* grandchild = NewChild(child, "grandchild", false);
    AddScript(root, "DerivedScript");
    AddScript(&child->GetGameObject(), "BaseScript");
    AddScript(&grandchild->GetGameObject(), "DerivedScript");

    struct Case
    {
        const char* what;
        Qorta::GameObject* from;
        MonoObject* type;
        bool recursive;
        bool includeInactive;
        int direction;
        const char* expected;
    };
    // Each object has a transform and one script, so a search for Component gives every name
    // twice: from the child upwards that is "child child root root". A search for BaseScript gives
    // each name once, as DerivedScript counts as a match.
    const Case cases[] = {
        {"Behaviour finds a script component", root, EngineTypeObject("Behaviour"), false, false, kSearchChildren, "root"},
        {"a script base class finds its derived scripts", root, TypeObject("BaseScript"), true, false, kSearchChildren,
         "root child"},
        {"a derived class skips its base", root, TypeObject("DerivedScript"), true, false, kSearchChildren, "root"},
        {"inactive objects included on request", root, TypeObject("DerivedScript"), true, true, kSearchChildren,
         "root grandchild"},
        {"the parents search starts with the object itself", &child->GetGameObject(), TypeObject("BaseScript"), true,
         false, kSearchParents, "child root"},
        {"Component by class ID: every component, transforms included", &child->GetGameObject(),
         EngineTypeObject("Component"), true, false, kSearchParents, "child child root root"},
        {"not recursive: this object's matches only", &child->GetGameObject(), EngineTypeObject("Component"), false,
         false, kSearchParents, "child child"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonoArray* found = GetComponentsOfTypeArray(*c.from, c.type, true, c.recursive, c.includeInactive, c.direction);
        EXPECT_EQ(c.expected, Names(found));
    }

    MonoObject* single = GetByManagedType(child->GetGameObject(), TypeObject("BaseScript"), false);
    ASSERT_NE(single, nullptr);
    // Index 1 is the script, added after the transform the object was created with. Comparing
    // native pointers shows that the wrapper stands for that very component.
    EXPECT_EQ(child->GetGameObject().ComponentAtIndex(1), ScriptObjectCachedPtr(single));
}

// Filling a caller's list must reuse its backing array when the result fits. Here two matches go
// into room for eight.
TEST_F(ComponentSearch, AListLongerThanTheResultKeepsItsArray)
{
    Qorta::GameObject* root = NewObject("root");
    AddScript(root, "BaseScript");
    AddScript(root, "DerivedScript");

    // A List<Component> with room for 8, holding five stale entries.
    Qorta::GameObject* stale = NewObject("stale");
    // The wrapper is a reference type, so its pointer goes into the argument array directly,
    // without another level of address.
    void* arguments[] = {GetOrCreateManagedWrapper(TransformOf(stale))};
    MonoObject* exception = nullptr;
    MonoObject* list = ScriptMethodInvokeArgs(
        ScriptClassFindMethodByName(FixtureClass("Journal"), "StaleList", 1).method, nullptr, arguments, &exception);
    ASSERT_NE(list, nullptr);
    // The list's private fields are read by name, since reading through its public members would
    // not reveal whether the array was replaced.
    auto field = [&](const char* name) { return mono_class_get_field_from_name(ScriptObjectGetClass(list), name); };
    MonoArray* itemsBefore = nullptr;
    int32_t versionBefore = 0;
    mono_field_get_value(list, field("_items"), &itemsBefore);
    mono_field_get_value(list, field("_version"), &versionBefore);

    GetComponentsOfTypeIntoList(*root, TypeObject("BaseScript"), EngineTypeObject("Component"), false, false,
                                kSearchChildren, list);
    MonoArray* items = nullptr;
    int32_t size = 0;
    int32_t version = 0;
    mono_field_get_value(list, field("_items"), &items);
    mono_field_get_value(list, field("_size"), &size);
    mono_field_get_value(list, field("_version"), &version);
    // The same array pointer shows that nothing was reallocated.
    EXPECT_EQ(itemsBefore, items);
    EXPECT_EQ(2, size);
    // The version rises by exactly one for the whole fill, not once per item; managed enumerators
    // compare it to notice a changed list.
    EXPECT_EQ(versionBefore + 1, version);
    // The whole array is printed, not just the first two items. Slots 2 to 4 held stale wrappers,
    // and had they stayed they would keep their objects reachable for the garbage collector.
    EXPECT_EQ("root root null null null null null null", Names(items));

}
} // namespace
