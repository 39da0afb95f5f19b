#include "runtime/serialize/tests/SceneTestFixture.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"

#include <map>

namespace
{
// Keyed by class ID and refilled by each SetUp. The registration functions take no arguments, so
// this is how they get their row.
std::map<ClassID, StandInClass> gStandIns;

// One registered class whose ID, base and name come from the stand-in table.
class StandInComponent : public Qorta::Component
{
public:
    StandInComponent(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    ClassID m_ClassID = kClassComponent;
};

class StandInManager : public GlobalGameManager
{
public:
    StandInManager(MemoryLabel label, int mode) : GlobalGameManager(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    ClassID m_ClassID = kClassGlobalGameManager;
};

class StandInLevelManager : public LevelGameManager
{
public:
    StandInLevelManager(MemoryLabel label, int mode) : LevelGameManager(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    ClassID m_ClassID = kClassLevelGameManager;
};

template<class T, ClassID ID>
Object* ProduceStandIn(MemoryLabel label, int mode)
{
    T* object = static_cast<T*>(ProduceObject<T>(label, mode));
    object->m_ClassID = ID;
    return object;
}

template<ClassID ID>
ObjectFactory FactoryFor(ClassID baseClassID)
{
    // Checked before the wider game manager test, which would also take any level manager base
    // that derives from kClassGameManager.
    if (Object::IsDerivedFromClassID(baseClassID, kClassLevelGameManager) || baseClassID == kClassLevelGameManager)
        return ProduceStandIn<StandInLevelManager, ID>;
    if (Object::IsDerivedFromClassID(baseClassID, kClassGameManager) || baseClassID == kClassGlobalGameManager)
        return ProduceStandIn<StandInManager, ID>;
    // Everything else becomes a component. MeshRenderer (23) has base 25, which is no manager, so
    // it lands here; so does AssetBundle (142), whose registered base is kClassObject although the
    // C++ object is a Component.
    return ProduceStandIn<StandInComponent, ID>;
}

template<ClassID ID>
void RegisterStandInClass()
{
    const StandInClass& c = gStandIns[ID];
    // The base's record must exist first; stand-ins name engine bases or earlier stand-ins.
    ObjectFactory factory = c.isAbstract ? nullptr : FactoryFor<ID>(c.baseClassID);
    RegisterClassWithBase(ID, c.baseClassID, nullptr, c.name, sizeof(StandInManager), factory, c.isAbstract);
}

// Stand-in IDs are compile-time constants of their factories.
#define STAND_IN(ID) {ID, RegisterStandInClass<ID>}
struct StandInRegistration
{
    ClassID classID;
    void (*registerClass)();
};
const StandInRegistration kStandInRegistrations[] = {
    STAND_IN(5),   STAND_IN(13),  STAND_IN(20),  STAND_IN(23),  STAND_IN(25),  STAND_IN(30),  STAND_IN(33),
    STAND_IN(47),  STAND_IN(50),  STAND_IN(53),  STAND_IN(54),  STAND_IN(56),  STAND_IN(65),  STAND_IN(78),
    STAND_IN(81),  STAND_IN(82),  STAND_IN(102), STAND_IN(104), STAND_IN(108), STAND_IN(129), STAND_IN(141),
    STAND_IN(142), STAND_IN(169), STAND_IN(180), STAND_IN(212),
};
#undef STAND_IN

void RegisterTestPlain()
{
    RegisterClassWithBase(kClassTestPlain, kClassComponent, Qorta::Component::RegisterClass, "TestPlain",
                          sizeof(TestPlain), ProduceObject<TestPlain>, false);
}

void RegisterTestListener()
{
    RegisterClassWithBase(kClassTestListener, kClassTestPlain, RegisterTestPlain, "TestListener", sizeof(TestListener),
                          ProduceObject<TestListener>, false);
}

void RegisterTestBehaviour()
{
    RegisterClassWithBase(kClassTestBehaviour, kClassBehaviour, Behaviour::RegisterClass, "TestBehaviour",
                          sizeof(TestBehaviour), ProduceObject<TestBehaviour>, false);
}

// The cast is unchecked, so this may only be used in handlers registered for kClassTestListener.
TestListener& Listener(Object* receiver) { return *static_cast<TestListener*>(receiver); }
} // namespace

// The log outlives a single test, so SetUp empties it.
std::vector<std::string>& SceneLog()
{
    static std::vector<std::string> log;
    return log;
}

// A component that is not attached to a game object is logged under "?". On an object named "Box",
// AwakeAfterLoad(3) gives "Box awake 3".
void TestPlain::Note(const std::string& what) const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    SceneLog().push_back(std::string(gameObject != nullptr ? gameObject->GetObjectName() : "?") + " " + what);
}

void TestPlain::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    Note("awake " + std::to_string(mode));
}

void TestPlain::OnDeactivate(int mode)
{
    // Logged before the callback runs, so anything the callback logs comes after this entry.
    Note("deactivate " + std::to_string(mode));
    if (onDeactivate)
        onDeactivate(*this);
}

void TestBehaviour::FrameUpdate()
{
    SceneLog().push_back(std::string(GetObjectName()) + " update");
    if (onUpdate)
        onUpdate(*this);
}

void TestBehaviour::JoinUpdateLists()
{
    ++joins;
    // The queue is read at this moment, so a test must set it before the behaviour joins.
    BehaviourManagerInstance().AddBehaviour(m_Node, queue);
}

void TestBehaviour::LeaveUpdateLists()
{
    ++leaves;
    // Removal goes by the node alone, so changing queue after joining does not affect it.
    BaseBehaviourManager::RemoveBehaviour(m_Node);
}

void SceneTest::SetUp()
{
    ObjectModelTest::SetUp();
    SceneLog().clear();
    // A base must stand above the rows that use it, as 25 does above 23 and 212, because
    // registration follows this order. Rows added by AddStandIns follow the same rule. Names are
    // kept as bare pointers, so they should be string literals.
    std::vector<StandInClass> standIns = {
        {25, kClassComponent, "Renderer", true},        {23, 25, "MeshRenderer", false},
        {212, 25, "SpriteRenderer", false},             {33, kClassComponent, "MeshFilter", false},
        {102, kClassComponent, "TextMesh", false},      {180, kClassComponent, "AudioBehaviour", true},
        {81, 180, "AudioListener", false},              {82, 180, "AudioSource", false},
        {169, kClassComponent, "AudioLowPassFilter", false}, {54, kClassComponent, "Rigidbody", false},
        {56, kClassComponent, "Collider", true},        {65, 56, "BoxCollider", false},
        {50, kClassComponent, "Rigidbody2D", false},    {53, kClassComponent, "Collider2D", true},
        {20, kClassComponent, "Camera", false},         {108, kClassComponent, "Light", false},
        {142, kClassObject, "AssetBundle", false},
    };
    AddStandIns(standIns);
    gStandIns.clear();
    for (const StandInClass& c : standIns)
        gStandIns[c.classID] = c;

    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_RectTransform();
    RegisterClass_Behaviour();
    RegisterGameManagerClassCallbacks();
    RegisterLevelGameManagerClassCallbacks();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClassCallbacks(kClassTestPlain, RegisterTestPlain, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassTestListener, RegisterTestListener, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassTestBehaviour, RegisterTestBehaviour, nullptr, nullptr, nullptr);
    RegisterAllClasses(); // the engine bases first: stand-ins register after them
    // In table order: every stand-in's base is registered before it.
    for (const StandInClass& c : standIns)
        for (const StandInRegistration& r : kStandInRegistrations)
            if (r.classID == c.classID)
                r.registerClass();
    RegisterAllClasses(); // rebuilds the derivation matrix with the stand-ins
    InitializeAllClasses();

    CreateMessageHandlerTable();
    // Keeps each mask in order of arrival, while the parent and children handlers below only count
    // and ignore their data.
    RegisterMessageHandler(kClassTestListener, kTransformChanged,
                           [](Object* r, int, MessageData& d) { Listener(r).changedMasks.push_back(d.GetInt()); },
                           kMessageParameterInt);
    RegisterMessageHandler(kClassTestListener, kTransformParentChanged,
                           [](Object* r, int, MessageData&) { Listener(r).parentChanged++; }, 0);
    RegisterMessageHandler(kClassTestListener, kTransformChildrenChanged,
                           [](Object* r, int, MessageData&) { Listener(r).childrenChanged++; }, 0);
    RegisterMessageHandler(kClassTestListener, kBeforeTransformParentChanged,
                           [](Object* r, int, MessageData&) { Listener(r).beforeParentChanged++; }, 0);
    RegisterMessageHandler(kClassTestListener, kLayersChanged,
                           [](Object* r, int, MessageData&) { Listener(r).Note("layers changed"); }, 0);
    RegisterMoreHandlers();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
}

void DestroyRootHierarchies()
{
    // The IDs are collected first and looked up again one by one, because destroying a root also
    // removes children still in the list. With root A and child B, the order A, B destroys both at
    // A and finds null for B; the order B, A skips B for having a parent and destroys it with A.
    // An object without a transform counts as a root.
    std::vector<int> objects;
    Object::FindAllDerivedObjects(kClassGameObject, &objects, 0);
    for (int instanceID : objects)
    {
        Qorta::GameObject* object = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
        Transform* transform = object != nullptr ? object->FindTransformComponent() : nullptr;
        if (object != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
            DestroyGameObjectHierarchy(*object);
    }
}

void SceneTest::TearDown()
{
    // Scene objects first, before the object model goes.
    DestroyRootHierarchies();
    ObjectModelTest::TearDown();
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
}

// The object has no Transform and is not activated. The name is set after the reset, so the reset
// cannot replace it.
Qorta::GameObject* SceneTest::NewBareObject(const char* name)
{
    Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    return gameObject;
}

Qorta::GameObject* SceneTest::NewObject(const char* name, bool active)
{
    Qorta::GameObject* gameObject = NewBareObject(name);
    // The Transform is attached before activation, so the object never becomes active without one.
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    if (active)
        gameObject->Activate();
    return gameObject;
}

Transform* SceneTest::NewChild(Transform* parent, const char* name, bool active)
{
    Transform* child = TransformOf(NewObject(name, active));
    // An active child has already been activated as a root by now, so a listener can be added
    // beforehand only by building the objects by hand.
    child->SetParent(parent, 0);
    return child;
}

// GoogleTest allows one stdout capture at a time, so the call must not use Output itself.
std::string SceneTest::Output(const std::function<void()>& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

void StoredSceneTest::SetUp()
{
    SceneTest::SetUp();
    PathNamePersistentManager::Create();
    SetBaseDirectory(m_Folder.Path());
}

void StoredSceneTest::TearDown()
{
    // Stored objects detach from their files as they go, so the manager outlives them.
    SceneTest::TearDown();
    PersistentManager::DestroyGlobal();
    ClearBaseDirectory();
}

void StoredSceneTest::WriteFixture(const std::string& name, const SerializedFileWriter& writer)
{
    m_Folder.WriteFile(name, writer.Build());
}

void StoredSceneTest::LoadSceneIntoQueues(const char* name, LoadedObjectQueues& queues)
{
    DynamicArray<int> instanceIDs;
    // ASSERT_EQ leaves only this function. After a failed load the queues have not been
    // initialised here, yet the calling test carries on unless it checks for a fatal failure.
    ASSERT_EQ(PersistentManagerInstance().LoadObjectsForIntegration(name, nullptr, instanceIDs, -1, true, nullptr), 0);
    // The queues are initialised before the pending objects move in, and RegisterAll comes last
    // because it works on what was moved.
    queues.Init(kMemTempAlloc);
    PersistentManagerInstance().MovePendingToQueues(queues);
    queues.RegisterAll();
}
