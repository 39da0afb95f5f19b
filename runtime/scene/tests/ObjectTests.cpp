/*
 * Exercises the life of an object from creation by class ID, through lookup, loading, events and
 * enumeration, to destruction. Each test starts with the test classes registered and a reset ID
 * counter, which is why exact runtime IDs such as -12 can be expected. What happens inside
 * callbacks and destructors is written to the shared TestLog and compared afterwards. Objects a
 * test leaves alive are destroyed by the fixture's TearDown.
 */
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/BaseAllocator.h"
#include "runtime/scene/object/ObjectMapRemovals.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/transfer/PPtr.h"

#include <set>
#include <thread>

namespace
{
class ObjectLifetime : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up empties the registry, so the classes can only be registered after it.
        ObjectModelTest::SetUp();
        RegisterTestClasses();
    }
};

// A persistent manager that can load exactly one stored ID.
struct FakePersistence : ObjectPersistence
{
    int loadableID = 600;
    int loads = 0;
    int detached = 0;
    Object* LoadObjectImmediately(int id) override
    {
        ++loads;
        // The object is created under the requested ID, so it enters the map there and the next
        // lookup of that ID finds it without another load.
        return id == loadableID ? Object::CreateByClassID(kClassTestReceiver, id, kMemBaseObject, kCreateObjectDefault) : nullptr;
    }
    Object* LoadObjectById(int id) override { return LoadObjectImmediately(id); }
    bool IsLoadableInstanceID(int id) override { return id == loadableID; }
    void DetachObjectFromFile(int, int) override { ++detached; }
    void InstanceIDToFileReference(int, FileReference&) override {}
    void FileReferenceToInstanceID(const FileReference&, int&) override {}
};

// userData is a C string that labels the entry. The map is queried while the callback runs, so the
// entry shows whether the object could still be found at that moment, as in "third code 2 in map".
void RecordEvent(void* userData, Object* object, int code)
{
    TestLog().calls.push_back(std::string(static_cast<const char*>(userData)) + " code " + std::to_string(code) +
                              (Object::InstanceIDToObjectNoLock(object->GetInstanceID()) == object ? " in map" : " gone"));
}

void RemoveSelf(void* userData, Object* object, int code)
{
    // Removes its own registration while the callbacks are being run, then still records the call.
    Object::RemoveEventCallback(object, RemoveSelf, userData);
    RecordEvent(userData, object, code);
}
} // namespace

TEST_F(ObjectLifetime, RuntimeInstanceIDsStepDownAndClamp)
{
    EXPECT_EQ(Object::CreateByClassID(kClassTestBase, 0, kMemBaseObject, 0), nullptr) << "abstract";
    EXPECT_EQ(Object::CreateByClassID(7, 0, kMemBaseObject, 0), nullptr) << "unregistered";
    EXPECT_EQ(Object::CreateByClassID(kClassGameManager, 0, kMemBaseObject, 0), nullptr);
    // Runtime IDs go down in steps of 2, and the first one after a registry reset is -12. Had the
    // three refused creations above used up IDs, the first would be -18.
    const int expected[] = {-12, -14};
    for (int id : expected)
        EXPECT_EQ(NewTestObject<TestReceiver>(kClassTestReceiver)->GetInstanceID(), id) << "the refused creations took no ID";
    // Moves the counter from -14 down to -10000, so the next ID is -10002. The second clamp finds
    // the counter already below that limit and leaves it alone, so the ID after it is simply 2
    // lower, -10004.
    Object::ClampRuntimeInstanceIDCounter();
    EXPECT_EQ(NewTestObject<TestReceiver>(kClassTestReceiver)->GetInstanceID(), -10002);
    Object::ClampRuntimeInstanceIDCounter();
    EXPECT_EQ(NewTestObject<TestReceiver>(kClassTestReceiver)->GetInstanceID(), -10004);
}

TEST_F(ObjectLifetime, GivenIDEntersTheMapByCreationMode)
{
    // Modes 0 and 2 enter the object in the map at once; mode 1 leaves it out, though the object
    // still carries ID 500.
    struct Case { int mode; bool inMap; } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Object* object = Object::CreateByClassID(kClassEditorExtension, 500, kMemBaseObject, c.mode);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetInstanceID(), 500);
        EXPECT_EQ(object->GetClassID(), kClassEditorExtension);
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(500), c.inMap ? object : nullptr);
        // An object made with mode 1 has no map entry, so it is destroyed by the call that skips
        // the removal. Each round has to free ID 500 for the next one.
        if (c.inMap)
            Object::DeleteObjectLocked(object);
        else
            Object::DestroyWithoutUnregister(object);
    }
    // An ID of 0 asks for a runtime ID. The answer is the first one, -12, because the objects
    // created with a given ID did not move the counter.
    EXPECT_EQ(Object::CreateByClassID(kClassEditorExtension, 0, kMemBaseObject, 2)->GetInstanceID(), -12);
}

TEST_F(ObjectLifetime, SecondObjectUnderAnIDLeavesTheFirstInPlace)
{
    Object* first = Object::CreateByClassID(kClassTestReceiver, 800, kMemBaseObject, 0);
    // Counted before the second object exists, so neither its creation nor its destruction may
    // change the number.
    const uint64_t removals = ObjectMapRemovalCount();
    Object* second = Object::CreateByClassID(kClassTestReceiver, 800, kMemBaseObject, 0);
    EXPECT_EQ(Object::InstanceIDToObjectLocked(800), first);
    // Both objects carry ID 800, but the entry points at the first. A removal that went by the ID
    // alone would take the first object out of the map.
    Object::DeleteObjectLocked(second);
    EXPECT_EQ(Object::InstanceIDToObjectLocked(800), first) << "destroying the other object keeps the first one's entry";
    EXPECT_EQ(ObjectMapRemovalCount(), removals) << "no entry left the map";
    Object::DeleteObjectLocked(first);
    EXPECT_EQ(ObjectMapRemovalCount(), removals + 1);
    for (int reserved : {-1, -2})
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(reserved), nullptr);
}

TEST_F(ObjectLifetime, ResolutionLoadsOnlyPositiveIDsThroughThePersistentManager)
{
    EXPECT_EQ(PPtrResolve(600), nullptr) << "nothing is loadable without a persistent manager";
    // Lives on the stack, so the global pointer to it is reset to null before the test ends.
    FakePersistence persistence;
    SetObjectPersistence(&persistence);
    // Neither 0 nor a negative runtime ID may reach the manager, which the load count of 0
    // confirms.
    EXPECT_EQ(PPtrResolve(0), nullptr);
    EXPECT_EQ(PPtrResolve(-600), nullptr);
    EXPECT_EQ(persistence.loads, 0);
    EXPECT_TRUE(IsInstanceIDLiveOrLoadable(600));
    Object* loaded = PPtrResolve(600);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(PPtrResolve(600), loaded);
    EXPECT_EQ(persistence.loads, 1) << "a live object is not loaded again";

    // The fake manager does not mark what it loads as persistent, so the flag is set by hand. It
    // is what makes the destruction below call DetachObjectFromFile.
    Object::SetPersistentFlag(loaded, true);
    DestroyObjectNoChecks(loaded);
    EXPECT_EQ(persistence.detached, 1);
    SetObjectPersistence(nullptr);
    EXPECT_FALSE(IsInstanceIDLiveOrLoadable(600));
}

TEST_F(ObjectLifetime, DestroyEventsRunNewestFirstBeforeTheMapRemoval)
{
    Object* object = NewTestObject<TestReceiver>(kClassTestReceiver);
    Object::AddEventCallback(object, RecordEvent, (void*)"first");
    Object::AddEventCallback(object, RemoveSelf, (void*)"second");
    Object::AddEventCallback(object, RecordEvent, (void*)"third");
    EXPECT_TRUE(Object::HasEventCallback(object, RemoveSelf, (void*)"second"));
    // Read now because the object may not be touched once it is destroyed.
    int id = object->GetInstanceID();
    DestroyObjectNoChecks(object);
    // "second" removes itself during the run, and "first", which comes after it, must still be
    // called. Each entry says "in map", so the object can be looked up by ID until its callbacks
    // are done.
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"third code 2 in map", "second code 2 in map", "first code 2 in map"}));
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr);
    EXPECT_EQ(TestLog().destroyed, 1);
}

TEST_F(ObjectLifetime, DestructionFreesUnderTheStoredLabel)
{
    // Each label's own allocator holds the object while it lives and gets the
    // memory back when it is destroyed; all of them keep block headers.
    const MemoryLabel labels[] = {kMemBaseObject, kMemRenderer, kMemDefault, kMemTexture};
    for (MemoryLabel label : labels)
    {
        SCOPED_TRACE(MemoryLabelName(label));
        BaseAllocator* allocator = AllocatorRouterInstance()->AllocatorForLabel(label);
        ASSERT_NE(allocator, nullptr);
        // An ID of 0 gives each object a fresh runtime ID, which the destruction below uses to
        // find it.
        Object* object = Object::CreateByClassID(kClassTestReceiver, 0, label, 0);
        EXPECT_EQ(Object::MemoryLabelOf(object), label);
        EXPECT_TRUE(object->HasAllocatorBlockHeader());
        EXPECT_TRUE(allocator->Contains(object));
        Object::DestroyByInstanceID(object->GetInstanceID());
        // The pointer dangles here and is used only as an address to ask the allocator about; it
        // must not be dereferenced.
        EXPECT_FALSE(allocator->Contains(object));
    }
    // ~TestBase logs the label it reads from the object, so this also shows that the label is
    // still readable during destruction.
    EXPECT_EQ(TestLog().destroyedLabels, std::vector<MemoryLabel>(std::begin(labels), std::end(labels)));
}

TEST_F(ObjectLifetime, HideFlagsKeepFourBitsAndLeaveTheRestOfTheFlags)
{
    // A label other than the default is used so that a write spilling out of the hide flag bits
    // would show up in the label check.
    Object* object = NewTestObject<TestReceiver>(kClassTestReceiver, kMemRenderer);
    // Only the low four bits are kept: 0x1F loses its fifth bit and becomes 0xF, 0x10 becomes 0,
    // and -1, with all bits set, becomes 0xF.
    struct Case { int given, stored; } cases[] = {{0x1F, 0xF}, {0x5, 0x5}, {0x10, 0}, {-1, 0xF}, {0, 0}};
    for (const Case& c : cases)
    {
        object->ApplyHideFlags(c.given);
        EXPECT_EQ(object->GetHideFlags(), c.stored) << c.given;
        EXPECT_EQ(Object::MemoryLabelOf(object), kMemRenderer);
        EXPECT_EQ(object->GetClassID(), kClassTestReceiver);
        EXPECT_FALSE(object->IsPersistent());
    }
}

TEST_F(ObjectLifetime, EnumerationByClassSortsByInstanceID)
{
    // A given positive ID sorts behind the runtime IDs. The next two objects get -12 and -14, so
    // the sorted list is -14, -12, 40, the reverse of the order of creation.
    Object::CreateByClassID(kClassTestDerived, 40, kMemBaseObject, 0);
    Object* a = NewTestObject<Object>(kClassTestReceiver);
    Object* b = NewTestObject<Object>(kClassTestDerived);
    NewTestObject<Object>(kClassTestHolder);
    std::vector<int> ids;
    // The count takes in the derived class; the TestHolder object is left out because its class is
    // a sibling of TestReceiver.
    EXPECT_EQ(Object::FindAllDerivedObjects(kClassTestReceiver, &ids, 1), 3);
    EXPECT_EQ(ids, (std::vector<int>{b->GetInstanceID(), a->GetInstanceID(), 40}));
    // The output list may be null when only the count is wanted.
    EXPECT_EQ(Object::FindAllDerivedObjects(kClassTestDerived, nullptr, 1), 2);

    int live[] = {a->GetInstanceID(), 12345, 40};
    // Entries that name a live object are set to 0 in place, and an ID without an object, such as
    // 12345, stays as it is.
    Object::ClearLiveInstanceIDs(live, 3);
    EXPECT_EQ(live[0], 0);
    EXPECT_EQ(live[1], 12345);
    EXPECT_EQ(live[2], 0);
}

TEST_F(ObjectLifetime, CompareBaseObjectsTreatsDestroyedObjectsAsNull)
{
    Object* liveObject = NewTestObject<Object>(kClassTestReceiver);
    Object* otherObject = NewTestObject<Object>(kClassTestReceiver);
    Object* doomed = NewTestObject<Object>(kClassTestReceiver);
    // The wrapper structs are filled by hand and passed as ScriptingObject pointers. This one has
    // both the ID and the pointer, while liveByID has only the ID, so the two can be found equal
    // only through the ID.
    NativeWrapperFields live{liveObject->GetInstanceID(), liveObject};
    NativeWrapperFields liveByID{liveObject->GetInstanceID(), nullptr};
    NativeWrapperFields other{otherObject->GetInstanceID(), otherObject};
    NativeWrapperFields dead{doomed->GetInstanceID(), doomed};
    // Ties the wrapper to the object, which lets the destruction on the next line reach it and
    // clear its cached pointer.
    Object::SetManagedWrapper(doomed, reinterpret_cast<ScriptingObject*>(&dead));
    DestroyObjectNoChecks(doomed);
    EXPECT_EQ(dead.cachedPointer, nullptr) << "destruction drops the wrapper's native pointer";

    auto W = [](NativeWrapperFields& w) { return reinterpret_cast<ScriptingObject*>(&w); };
    struct Case { const char* name; ScriptingObject* a; ScriptingObject* b; bool equal; } cases[] = {
        {"null, destroyed", nullptr, W(dead), true},  {"destroyed, null", W(dead), nullptr, true},
        {"same live object", W(live), W(liveByID), true}, {"live, null", W(live), nullptr, false},
        {"null, live", nullptr, W(live), false},      {"two live objects", W(live), W(other), false},
        {"null, null", nullptr, nullptr, true},       {"destroyed, destroyed", W(dead), W(dead), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareBaseObjects(c.a, c.b), c.equal) << c.name;
}

TEST_F(ObjectLifetime, ManagedWrappersLeadToTheirNativeObjects)
{
    Object* object = NewTestObject<Object>(kClassTestReceiver);
    Object* doomed = NewTestObject<Object>(kClassTestReceiver);
    int doomedID = doomed->GetInstanceID();
    DestroyObjectNoChecks(doomed);

    // Each wrapper offers a single way to the object: this one has a pointer but ID 0, the next an
    // ID but no pointer.
    NativeWrapperFields cached{0, object};
    NativeWrapperFields byID{object->GetInstanceID(), nullptr};
    NativeWrapperFields destroyed{doomedID, nullptr};
    NativeWrapperFields unknown{123456, nullptr};
    auto W = [](NativeWrapperFields& w) { return reinterpret_cast<ScriptingObject*>(&w); };
    struct Case { const char* name; ScriptingObject* wrapper; Object* expected; } cases[] = {
        {"null wrapper", nullptr, nullptr},
        {"cached pointer", W(cached), object},
        {"instance ID of a live object", W(byID), object},
        {"instance ID of a destroyed object", W(destroyed), nullptr},
        {"unknown instance ID", W(unknown), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManagedObjectToNative2(c.wrapper), c.expected) << c.name;
}

// A reference resolves to an object of its class or of a class derived from
// it, and to nothing for an object of a base or a sibling class.
TEST_F(ObjectLifetime, ReferenceResolvesObjectsOfItsClassAndDerivedOnes)
{
    // EditorExtension is the common ancestor of the test classes, so this object must not resolve
    // through any of the three reference types.
    Object* base = Object::CreateByClassID(kClassEditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    TestReceiver* receiver = NewTestObject<TestReceiver>(kClassTestReceiver);
    TestDerived* derived = NewTestObject<TestDerived>(kClassTestDerived);
    TestHolder* holder = NewTestObject<TestHolder>(kClassTestHolder);
    const struct
    {
        const char* name;
        int instanceID;
        // These three columns hold the pointer expected when the same ID is resolved through each
        // reference type. The holder, for example, is found as a TestBase but not as a
        // TestReceiver or TestDerived.
        TestReceiver* asReceiver;
        TestBase* asBase;
        TestDerived* asDerived;
    } cases[] = {
        {"its own class", receiver->GetInstanceID(), receiver, receiver, nullptr},
        {"a derived class", derived->GetInstanceID(), derived, derived, derived},
        {"a base class", base->GetInstanceID(), nullptr, nullptr, nullptr},
        {"a sibling class", holder->GetInstanceID(), nullptr, holder, nullptr},
        {"no object", 0, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PPtr<TestReceiver>(c.instanceID).Resolve(), c.asReceiver) << c.name;
        EXPECT_EQ(PPtr<TestBase>(c.instanceID).Resolve(), c.asBase) << c.name;
        EXPECT_EQ(PPtr<TestDerived>(c.instanceID).Resolve(), c.asDerived) << c.name;
    }
    for (Object* object : std::initializer_list<Object*>{base, receiver, derived, holder})
        Object::DestroyByInstanceID(object->GetInstanceID());
}

// Adds nothing to the set-up; it only gives the threaded test a suite name of its own.
class ObjectMapConcurrency : public ObjectLifetime {};

TEST_F(ObjectMapConcurrency, ThreadsCreateLookUpAndDestroyTheirOwnObjects)
{
    const int kThreads = 4, kPerThread = 500;
    // Sized before the threads start, so the outer vector never reallocates, and each thread
    // appends only to its own inner vector. That is why the vectors need no lock.
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(Object::CreateByClassID(kClassEditorExtension, 0, kMemBaseObject, 0)->GetInstanceID());
            // Runs after this thread's 500 creations, while other threads may still be adding and
            // removing entries, so an entry lost to a concurrent change of the map is noticed
            // here.
            for (int id : ids[t])
                if (Object::InstanceIDToObjectLocked(id) == nullptr)
                    ADD_FAILURE() << "lost " << id;
            for (int id : ids[t])
                Object::DestroyByInstanceID(id);
        });
    // The ID vectors may be read only after all threads have finished writing them.
    for (std::thread& thread : threads)
        thread.join();
    // The set folds duplicates together, so 4 threads with 500 objects each must leave 2000
    // members. An ID handed out again after its object was destroyed would also count as a
    // duplicate.
    std::set<int> unique;
    for (const std::vector<int>& perThread : ids)
        unique.insert(perThread.begin(), perThread.end());
    EXPECT_EQ((int)unique.size(), kThreads * kPerThread) << "every object got its own ID";
    EXPECT_EQ(Object::FindAllDerivedObjects(kClassObject, nullptr, 0), 0);
}
