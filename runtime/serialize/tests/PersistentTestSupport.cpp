/*
 * Sets up what the persistent manager's tests run on: a fresh class registry, one stored class
 * registered under many class IDs, and files built from its 12-byte bodies. A test writes entries
 * with AddStoredEntry and WriteFixture, then loads them through the manager. Reading goes through
 * Transfer, and the awake methods report to the log that StoredLog returns. That log is shared by
 * the whole process, so SetUp clears it before a test can look at it. Objects, classes and the
 * manager are taken down in that order after the test.
 */
#include "runtime/serialize/tests/PersistentTestSupport.h"

#include "runtime/core/threads/ThreadID.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"
#include "testing/StandInClasses.h"

#include <mutex>

StoredObjectLog& StoredLog()
{
    static StoredObjectLog log;
    return log;
}

namespace
{
// The lookup of a reference met while reading: off the main thread's read
// (loading-thread flag) the object comes from the map or the loading
// thread's own loads, never from the main thread's.
Object* ResolveWhileReading(int instanceID, uint32_t transferFlags)
{
    // Without the flag the ordinary resolve is used, which may load the object through the
    // manager.
    if ((transferFlags & kTransferOnLoadingThread) == 0)
        return PPtrResolve(instanceID);
    if (instanceID == 0)
        return nullptr;
    if (Object* mapped = Object::InstanceIDToObjectLocked(instanceID))
        return mapped;
    ObjectPersistence* persistence = GetObjectPersistence();
    return persistence != nullptr ? persistence->LoadObjectById(instanceID) : nullptr;
}
} // namespace

template<class TransferFunction>
void StoredTestObject::Transfer(TransferFunction& transfer)
{
    // The order of these two calls is the stored order, and StoredTestBody must write its words to
    // match.
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Reference, "m_Reference");
    // Passes that do not read have no use for this branch, and it is left out of them at compile
    // time. It comes after m_Reference has been transferred, since it needs the ID just read.
    if constexpr (TransferFunction::kIsReading)
        if (StoredLog().resolveOnRead)
            m_ResolvedOnRead = ResolveWhileReading(m_Reference.GetInstanceID(), transfer.GetFlags());
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(StoredTestObject)

void StoredTestObject::AwakeAfterLoad(int mode)
{
    // Logged before the reference is resolved, because resolving may load and awaken a neighbour
    // inside this call. The log thus lists an object ahead of those it pulls in.
    StoredLog().awakened.push_back(GetInstanceID());
    StoredLog().awakeModes.push_back(mode);
    if (StoredLog().onAwake != nullptr)
        StoredLog().onAwake(this);
    if (m_ResolveOnAwake)
        m_Reference.Resolve();
}

void StoredTestObject::AwakeOnLoadingThread()
{
    // Reads done by the main thread are left out, so a test can compare the count with its batch
    // size to prove that the loading thread read everything.
    if (!CurrentThreadIsMainThread())
        StoredLog().loadingThreadAwakes++;
    if (StoredLog().onLoadingThreadAwake != nullptr)
        StoredLog().onLoadingThreadAwake(this);
}

namespace
{
// Bases are registered ahead of the classes that name them, for example Component, then Animator,
// then TestAnimatorSubclass. Keep that order when adding a class.
void RegisterStoredTestClasses()
{
    EditorExtension::RegisterClass();
    AddStandInClass<StoredTestObject, kClassGameObject>(kClassEditorExtension, "GameObject");
    AddStandInClass<StoredTestObject, kClassComponent>(kClassEditorExtension, "Component");
    AddStandInClass<StoredTestObject, kClassGameManager>(kClassEditorExtension, "GameManager");
    AddStandInClass<StoredTestObject, kClassTestManager>(kClassGameManager, "TestManager");
    AddStandInClass<StoredTestObject, kClassTestComponent>(kClassComponent, "TestComponent");
    AddStandInClass<StoredTestObject, kClassTestAsset>(kClassEditorExtension, "TestAsset");
    AddStandInClass<StoredTestObject, kClassTestRigidbody2D>(kClassComponent, "Rigidbody2D");
    AddStandInClass<StoredTestObject, kClassTestRigidbody>(kClassComponent, "Rigidbody");
    AddStandInClass<StoredTestObject, kClassTestAnimator>(kClassComponent, "Animator");
    AddStandInClass<StoredTestObject, kClassTestAnimatorSubclass>(kClassTestAnimator, "TestAnimatorSubclass");
    AddStandInClass<StoredTestObject, kClassTestTerrainData>(kClassEditorExtension, "TerrainData");
    AddStandInClass<StoredTestObject, kClassTestCanvas>(kClassComponent, "Canvas");
    AddStandInClass<StoredTestObject, kClassMonoBehaviour>(kClassComponent, "MonoBehaviour");
    // Recorded directly, not through AddStandInClass, so the class is known by ID but abstract and
    // its objects are not loadable.
    Object::AddClassRecord(kClassTestAbstract, kClassEditorExtension, "TestAbstract", sizeof(StoredTestObject),
                           nullptr, true);
}
} // namespace

Object* NewUnregisteredStoredObject(ClassID classID, int instanceID)
{
    return Object::CreateByClassID(classID, instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
}

void StoredObjectTest::SetUp()
{
    CleanupAllClasses();
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    // One callback registers the whole family, although it is hooked to a single class ID. It has
    // to be in place before RegisterAllClasses.
    RegisterClassCallbacks(kClassTestAsset, RegisterStoredTestClasses, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    StoredLog().awakened.clear();
    StoredLog().awakeModes.clear();
    StoredLog().loadingThreadAwakes = 0;
    StoredLog().onLoadingThreadAwake = nullptr;
    StoredLog().onAwake = nullptr;
    StoredLog().resolveOnRead = false;
}

void StoredObjectTest::TearDown()
{
    // The objects are collected first and deleted afterwards, so the search does not run over a
    // registry that is changing. This happens while their classes are still registered.
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassObject, &live, 0);
    for (Object* object : live)
        Object::DeleteObjectLocked(object);
    CleanupAllClasses();
}

// Three 4-byte words in the machine's own byte order. A value of 5 with no reference gives 12
// bytes: 5, 0, 0.
std::string StoredTestBody(int32_t value, int32_t fileID, int32_t pathID)
{
    std::string bytes;
    for (int32_t word : {value, fileID, pathID})
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    return bytes;
}

void AddStoredEntry(SerializedFileWriter& writer, int64_t localID, ClassID classID, int32_t value, int32_t fileID,
                    int32_t pathID)
{
    writer.AddObjectBytes(localID, classID, StoredTestBody(value, fileID, pathID));
}

void PersistentManagerTest::SetUp()
{
    StoredObjectTest::SetUp();
    m_Manager = PathNamePersistentManager::Create();
}

void PersistentManagerTest::TearDown()
{
    // Objects go first, while the manager they were loaded through still exists.
    StoredObjectTest::TearDown();
    PersistentManager::DestroyGlobal();
}

std::string PersistentManagerTest::WriteFixture(const std::string& name, const SerializedFileWriter& writer)
{
    m_Folder.WriteFile(name, writer.Build());
    return m_Folder / name;
}
