// Managed wrappers: one per object, none for a script component without an
// instance or an object that is gone; destroy for scripts with and without
// delay; the engine class ID of managed classes.
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/transfer/TransferFlags.h"

#include <cmath>

namespace
{
// Checks the tie between native objects and their managed wrappers from creation to destruction.
// Wrappers are requested by object, by instance ID and by the loading-thread lookup, and these
// routes have to agree. The destroy tests schedule a removal and then run the delayed-call pass by
// hand, so that effects during the call can be told from those of the pass. The remaining tests
// cover a second wrapper offered for the same object, the mapping from managed classes to class
// IDs, and object lists turned into managed arrays.
class ManagedWrapperTest : public BindingsTest
{
};
} // namespace

TEST_F(ManagedWrapperTest, EachObjectHasOneWrapperHoldingItsIDAndPointer)
{
    Qorta::GameObject* gameObject = NewObject("a");
    struct Case
    {
        const char* name;
        Object* object;
        MonoClass* expectedClass;
    } cases[] = {
        {"game object", gameObject, ManagedClassForClassID(kClassGameObject)},
        {"transform", TransformOf(gameObject), ManagedClassForClassID(kClassTransform)},
        {"script", NewScript(gameObject, FixtureClass("PlainScript")), FixtureClass("PlainScript")},
    };
    for (const Case& c : cases)
    {
        MonoObject* wrapper = GetOrCreateManagedWrapper(c.object);
        ASSERT_NE(wrapper, nullptr) << c.name;
        // The request above may create the wrapper; this one and the two lookups by ID must find
        // that same object and not make another.
        EXPECT_EQ(GetOrCreateManagedWrapper(c.object), wrapper) << c.name;
        EXPECT_EQ(InstanceIDToScriptingObject(c.object->GetInstanceID()), wrapper) << c.name;
        EXPECT_EQ(InstanceIDToScriptingObjectForTransfer(c.object->GetInstanceID(), kTransferOnLoadingThread), wrapper) << c.name;
        EXPECT_EQ(ScriptObjectGetClass(wrapper), c.expectedClass) << c.name;
        EXPECT_EQ(ScriptObjectInstanceIDField(wrapper), c.object->GetInstanceID()) << c.name;
        EXPECT_EQ(ScriptObjectCachedPtr(wrapper), c.object) << c.name;
    }
    EXPECT_NE(ManagedClassForClassID(kClassGameObject), nullptr);
}

TEST_F(ManagedWrapperTest, NullNoInstanceAndGoneObjectsHaveNoWrapper)
{
    Qorta::GameObject* gameObject = NewObject("a");
    // A null class gives a script component without a managed instance. No substitute wrapper is
    // made for it, by whichever route it is requested.
    StandInScript* withoutInstance = NewScript(gameObject, nullptr);
    EXPECT_EQ(GetOrCreateManagedWrapper(nullptr), nullptr);
    EXPECT_EQ(InstanceIDToScriptingObject(0), nullptr);
    EXPECT_EQ(InstanceIDToScriptingObjectForTransfer(0, kTransferOnLoadingThread), nullptr);
    EXPECT_EQ(GetOrCreateManagedWrapper(withoutInstance), nullptr);
    EXPECT_EQ(InstanceIDToScriptingObjectForTransfer(withoutInstance->GetInstanceID(), kTransferOnLoadingThread), nullptr);
    // The requests above must not leave a wrapper behind on the component either.
    EXPECT_EQ(withoutInstance->GetManagedWrapper(), nullptr);

    // The wrapper outlives its object and then reads as destroyed.
    MonoObject* wrapper = GetOrCreateManagedWrapper(gameObject);
    // Read while the object exists; after the destroy below the pointer must not be used.
    int instanceID = gameObject->GetInstanceID();
    DestroyObjectImmediateFromScript(gameObject);
    // Destruction clears the wrapper's pointer but keeps its ID, so a script still holding the
    // wrapper can read which object it stood for.
    EXPECT_EQ(ScriptObjectCachedPtr(wrapper), nullptr);
    EXPECT_EQ(ScriptObjectInstanceIDField(wrapper), instanceID);
    EXPECT_EQ(InstanceIDToScriptingObject(instanceID), nullptr);
    EXPECT_EQ(InstanceIDToScriptingObjectForTransfer(instanceID, kTransferOnLoadingThread), nullptr);
}

TEST_F(ManagedWrapperTest, AttachKeepsTheWrapperAlreadyInForce)
{
    Qorta::GameObject* gameObject = NewObject("a");
    MonoObject* first = AttachManagedWrapper(ScriptObjectNew(EngineClass("Object")), gameObject);
    MonoObject* late = ScriptObjectNew(EngineClass("Object"));
    // The object offered second is turned down: the call returns the first one, and late keeps a
    // null pointer and ID 0, so two managed objects do not claim one native object. Callers must
    // go on with the returned wrapper, not the one they passed in.
    EXPECT_EQ(AttachManagedWrapper(late, gameObject), first);
    EXPECT_EQ(ScriptObjectCachedPtr(late), nullptr);
    EXPECT_EQ(ScriptObjectInstanceIDField(late), 0);
}

// Scripts' Destroy: with no delay the behaviours stop during the call (the
// game object's own and its children's, not deeper), the objects go in the
// next delayed-call pass; with a delay nothing happens before it is due. A
// delay that is not finite is no delay (it would never come due).
TEST_F(ManagedWrapperTest, DestroyFromScriptsStopsBehavioursAtOnceAndDestroysInALaterPass)
{
    struct Case
    {
        const char* name;
        bool destroyGameObject; // else the root's behaviour
        float delay;
        // Expected straight after the call, before the pass runs: 1, 1, 0 means that the root's
        // and the child's behaviours have stopped while the grandchild's still runs.
        int rootLeaves, childLeaves, grandchildLeaves;
        bool goneAfterPass;
    } cases[] = {
        {"behaviour, no delay", false, 0.0f, 1, 0, 0, true},
        {"behaviour, negative delay", false, -1.0f, 1, 0, 0, true},
        {"behaviour, delay not a number", false, std::nanf(""), 1, 0, 0, true},
        {"game object, delay not a number", true, std::nanf(""), 1, 1, 0, true},
        {"behaviour, infinite delay", false, HUGE_VALF, 1, 0, 0, true},
        {"game object, infinite delay", true, HUGE_VALF, 1, 1, 0, true},
        {"behaviour, delay minus infinity", false, -HUGE_VALF, 1, 0, 0, true},
        {"game object, no delay", true, 0.0f, 1, 1, 0, true},
        {"game object, delay", true, 5.0f, 0, 0, 0, false},
        {"behaviour, delay", false, 5.0f, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new hierarchy, so the leave counts of one case do not add to the next.
        Qorta::GameObject* root = NewObject("root");
        Transform* child = NewChild(TransformOf(root), "child");
        Transform* grandchild = NewChild(child, "grandchild");
        TestBehaviour* rootBehaviour = Add<TestBehaviour>(root, kClassTestBehaviour);
        TestBehaviour* childBehaviour = Add<TestBehaviour>(child->GetGameObjectPtr(), kClassTestBehaviour);
        TestBehaviour* grandchildBehaviour = Add<TestBehaviour>(grandchild->GetGameObjectPtr(), kClassTestBehaviour);
        for (TestBehaviour* behaviour : {rootBehaviour, childBehaviour, grandchildBehaviour})
            behaviour->ChangeEnabled(true);
        // A behaviour that never joined has nothing to leave, and the 0 expected of the grandchild
        // would then prove nothing.
        ASSERT_TRUE(grandchildBehaviour->IsJoined()) << c.name;
        // IDs are kept because the pass may free the objects; PPtrResolve can still be asked about
        // an ID whose object is gone.
        int target = c.destroyGameObject ? root->GetInstanceID() : rootBehaviour->GetInstanceID();
        int rootID = root->GetInstanceID();

        ScheduleObjectDestroy(target, c.delay);
        EXPECT_EQ(rootBehaviour->leaves, c.rootLeaves) << c.name;
        EXPECT_EQ(childBehaviour->leaves, c.childLeaves) << c.name;
        EXPECT_EQ(grandchildBehaviour->leaves, c.grandchildLeaves) << c.name;
        EXPECT_NE(PPtrResolve(target), nullptr) << c.name << ": destroyed during the call";

        RunDelayedPass();
        // With a delay of 5 nothing is due in this pass, so the target must still resolve.
        EXPECT_EQ(PPtrResolve(target) == nullptr, c.goneAfterPass) << c.name;
        // Only a destroyed game object takes its hierarchy along.
        EXPECT_EQ(PPtrResolve(rootID) == nullptr, c.goneAfterPass && c.destroyGameObject) << c.name;
        // Where the root survived, it is removed before the next case. In the delayed cases this
        // happens ahead of the scheduled destroy.
        if (PPtrResolve(rootID) != nullptr)
            DestroyObjectImmediateFromScript(root);
    }
}

TEST_F(ManagedWrapperTest, DestroyOfNothingDoesNothing)
{
    Qorta::GameObject* gameObject = NewObject("a");
    int instanceID = gameObject->GetInstanceID();
    DestroyObjectImmediateFromScript(gameObject);
    ScheduleObjectDestroy(instanceID, 0.0f);
    ScheduleObjectDestroy(0, 0.0f);
    // Neither the ID of a destroyed object nor ID 0 may queue a delayed call; both are dropped at
    // scheduling time, not left for the pass to find.
    EXPECT_EQ(m_Calls->CallCount(), 0);
    // Null is accepted here, and the test only needs the call to return.
    UnloadObjectFromScript(nullptr);
}

TEST_F(ManagedWrapperTest, ManagedClassesMapToTheEngineClassTheyStandFor)
{
    // Names alone do not decide the result. The fixture's Camera is a script and maps to
    // MonoBehaviour in spite of its name, while Light is no script and gets the engine class's ID.
    // CustomComponent and CustomBehaviour fall back to the engine base they stand on, and -1 means
    // there is no engine class at all.
    struct Case
    {
        const char* name;
        MonoClass* klass;
        int expected;
    } cases[] = {
        {"Object", EngineClass("Object"), kClassObject},
        {"Component", EngineClass("Component"), kClassComponent},
        {"Behaviour", EngineClass("Behaviour"), kClassBehaviour},
        {"MonoBehaviour", EngineClass("MonoBehaviour"), kClassMonoBehaviour},
        {"ScriptableObject", EngineClass("ScriptableObject"), kClassMonoBehaviour},
        {"script", FixtureClass("PlainScript"), kClassMonoBehaviour},
        {"script of a script", FixtureClass("DerivedScript"), kClassMonoBehaviour},
        {"script named like an engine class", FixtureClass("Camera"), kClassMonoBehaviour},
        {"scriptable object", FixtureClass("GameData"), kClassMonoBehaviour},
        {"engine-named component that is no script", FixtureClass("Light"), 108},
        {"unregistered component", FixtureClass("CustomComponent"), kClassComponent},
        {"unregistered behaviour", FixtureClass("CustomBehaviour"), kClassBehaviour},
        {"not an engine object", FixtureClass("NotAnObject"), -1},
        {"class library type", mono_get_string_class(), -1},
        {"null", nullptr, -1},
    };
    for (const Case& c : cases)
    {
        // The null row passes null on purpose. In the other rows a class that was not found must
        // stop the test, because a failed lookup would also give -1 and let "not an engine object"
        // pass for the wrong reason.
        if (c.name != std::string("null"))
        {
            ASSERT_NE(c.klass, nullptr) << c.name;
        }
        EXPECT_EQ(ManagedClassToClassId(c.klass), c.expected) << c.name;
    }
}

TEST_F(ManagedWrapperTest, ObjectListBecomesAnArrayInOrder)
{
    // The null in the middle must keep its place: the array has length 3 with null at index 1, and
    // the entries after it do not move up.
    MonoObject* objects[] = {GetOrCreateManagedWrapper(NewObject("a")), nullptr, GetOrCreateManagedWrapper(NewObject("b"))};
    MonoArray* array = ScriptArrayFromObjectList(objects, 3, EngineClass("Object"));
    ASSERT_EQ(ScriptArrayLength(array), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ScriptArrayGetObject(array, i), objects[i]) << i;
    // A count of 0 goes with a null list and gives an array of length 0.
    EXPECT_EQ(ScriptArrayLength(ScriptArrayFromObjectList(nullptr, 0, EngineClass("Object"))), 0);
}
