// The 2D physics fixture: scene classes, time manager, settings and world.
#include "runtime/physics2d/tests/Physics2DTestFixture.h"

#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/CollisionListener2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

// Holds the shared state and scene set-up that the 2D physics tests run on. The recorder's logs
// are function-local statics, so every recorder component writes to the same ones through Record,
// in the order the messages arrive. SetUp registers classes and handlers, builds the lookup
// tables, creates the managers and only then fetches the manager and world pointers. The object
// helpers and Step depend on that order having run. TearDown destroys the scene first and clears
// the global slots afterwards.
std::vector<std::string>& ContactRecorder2D::Log()
{
    static std::vector<std::string> log;
    return log;
}
std::vector<Vector2f>& ContactRecorder2D::Normals()
{
    static std::vector<Vector2f> normals;
    return normals;
}
std::vector<Vector2f>& ContactRecorder2D::RelativeVelocities()
{
    static std::vector<Vector2f> velocities;
    return velocities;
}

std::function<void(const std::string&)>& ContactRecorder2D::AfterRecord()
{
    static std::function<void(const std::string&)> after;
    return after;
}

namespace
{
// Gives "null" for a null pointer, for an object that is not a component and for a component with
// no game object, because dynamic_cast turns the first two into a null pointer.
std::string NameOf(Object* object)
{
    Qorta::Component* component = dynamic_cast<Qorta::Component*>(object);
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetObjectName()
                                                                             : "null";
}

// The one handler behind all six messages: messageIndex gives the name, and data.type tells a
// collision record from a trigger's object argument.
void Record(Object* receiver, int messageIndex, MessageData& data)
{
    const char* message = MessageHandlerTableInstance()->MessageName(messageIndex);
    std::string other;
    if (data.type == kMessageParameterCollision2D)
    {
        const ContactRecord& record = *reinterpret_cast<const ContactRecord*>(data.data);
        // The record is stored from one side and both receivers may see it. Side A gets the
        // vectors negated, so a stored normal of (0, 1) is logged as (0, -1) for A and unchanged
        // for B.
        const bool fromA = record.seenFromA != 0;
        other = NameOf(fromA ? record.colliderB : record.colliderA);
        ContactRecorder2D::Normals().push_back(fromA ? -record.normal : record.normal);
        ContactRecorder2D::RelativeVelocities().push_back(fromA ? -record.relativeVelocity : record.relativeVelocity);
    }
    else
        other = NameOf(data.GetObject());
    ContactRecorder2D::Log().push_back(NameOf(receiver) + " " + message + " " + other);
    // The line is already in the log when the callback runs, so the callback may inspect the log
    // including its own entry. The test for an empty function matters because calling one throws
    // std::bad_function_call.
    if (ContactRecorder2D::AfterRecord())
        ContactRecorder2D::AfterRecord()(ContactRecorder2D::Log().back());
}

void RegisterContactRecorder()
{
    RegisterClassWithBase(kClassContactRecorder2D, kClassComponent, Qorta::Component::RegisterClass,
                          "ContactRecorder2D", sizeof(ContactRecorder2D), ProduceObject<ContactRecorder2D>, false);
}
} // namespace

double& Physics2DTest::Clock()
{
    static double now = 0.0;
    return now;
}

void Physics2DTest::SetUp()
{
    ObjectModelTest::SetUp();
    Clock() = 0.0;
    // The lambda reads Clock() on each call, so a test moves time by assigning to Clock(); nothing
    // here advances it.
    SetTimeManagerClock([] { return Clock(); });
    CreateMessageHandlerTable();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterGameManagerClassCallbacks();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClass_TimeManager();
    RegisterPhysics2DModuleClasses(nullptr);
    RegisterClassCallbacks(kClassContactRecorder2D, RegisterContactRecorder, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    InitializeAllClasses();
    for (MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D, &kOnTriggerEnter2D,
                                       &kOnTriggerStay2D, &kOnTriggerExit2D})
        RegisterMessageHandler(kClassContactRecorder2D, *message, Record, 0);
    BuildMessageHandlerTable();
    // The statics outlive a test. Without this reset a test would see lines from the one before,
    // and an old callback could run with captures that no longer exist.
    ContactRecorder2D::Log().clear();
    ContactRecorder2D::Normals().clear();
    ContactRecorder2D::RelativeVelocities().clear();
    ContactRecorder2D::AfterRecord() = nullptr;
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();

    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
    m_Settings = static_cast<Physics2DSettings*>(
        Object::CreateByClassID(kClassPhysics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    SetGlobalManagerSlot(kPhysics2DSettingsSlot, m_Settings);
    m_Settings->AwakeAfterLoad(0);
    // Fetched after class initialization and after the settings are in their slot, since the
    // settings' class set-up is what makes the world.
    m_Manager = GetPhysics2DManager();
    m_World = GetPhysics2DWorld();
}

void Physics2DTest::TearDown()
{
    // The hierarchies go while the manager slots are still filled. The slots are emptied last, so
    // no pointer from this test is left for the next.
    DestroyRootHierarchies();
    ObjectModelTest::TearDown();
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    SetTimeManagerClock(nullptr);
}

Qorta::GameObject* Physics2DTest::NewObject(const char* name, float x, float y)
{
    // Created with mode 0, unlike the managers above, and then given its defaults explicitly. The
    // transform has to be added before TransformOf is used to place the object.
    Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    TransformOf(gameObject)->SetWorldPosition(Vector3f(x, y, 0.0f));
    return gameObject;
}

Transform* Physics2DTest::NewChild(Transform* parent, const char* name)
{
    Transform* child = TransformOf(NewObject(name));
    child->SetParent(parent, 0);
    return child;
}

// Lets the header's AddComponent template work without including AddComponent.h. The template
// casts the result with static_cast, which checks nothing, so the class ID must belong to the
// requested type.
Object* AddComponentOfClass(Qorta::GameObject* gameObject, ClassID classID)
{
    return AddComponentByClassID(*gameObject, classID, nullptr, nullptr);
}

Rigidbody2D* Physics2DTest::AddRigidbody(Qorta::GameObject* gameObject)
{
    return AddComponent<Rigidbody2D>(gameObject, kClassRigidbody2D);
}

BoxCollider2D* Physics2DTest::AddBox(Qorta::GameObject* gameObject, Vector2f size)
{
    BoxCollider2D* box = AddComponent<BoxCollider2D>(gameObject, kClassBoxCollider2D);
    box->SetSize(size);
    return box;
}

EdgeCollider2D* Physics2DTest::AddGround(Qorta::GameObject* gameObject, const std::vector<Vector2f>& points)
{
    EdgeCollider2D* edge = AddComponent<EdgeCollider2D>(gameObject, kClassEdgeCollider2D);
    edge->SetPoints(points.data(), (int)points.size());
    return edge;
}

void Physics2DTest::Step(int count)
{
    // Calls FixedUpdate directly and leaves Clock() alone; a count of zero or less does nothing.
    for (int i = 0; i < count; ++i)
        m_Manager->FixedUpdate();
}
