// The 3D physics fixture: scene classes, the physics module and its manager.
#include "runtime/physics/tests/PhysicsTestFixture.h"

#include "runtime/physics/CharacterController.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PhysicsReports.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

namespace
{
// Sets up the scene that the 3D physics tests run in and records the messages physics sends there.
// SetUp registers the classes, then creates a manager and puts it in its global slot; the helpers
// add objects and components, and Step advances that manager. A message to a recorder component
// reaches RecordMessage through the handler table and becomes one text line in a log shared by all
// recorders. The log, its callback and the interest mask are statics, so the class set-up resets
// them for each test.
std::string NameOfObject(Object* object)
{
    // The cast gives null for a null object as well as for one that is no component, so both end
    // as "none", like a component without a game object.
    Qorta::Component* component = dynamic_cast<Qorta::Component*>(object);
    if (component != nullptr && component->GetGameObjectPtr() != nullptr)
        return component->GetGameObject().GetObjectName();
    return "none";
}

void RecordMessage(Object* receiver, int messageIndex, MessageData& data)
{
    // One handler serves all nine messages registered below, so the name has to come from the
    // table by index.
    const MessageIdentifier identifier = MessageHandlerTableInstance()->MessageAt(messageIndex);
    std::string line = NameOfObject(receiver) + " " + identifier.name + " ";
    if (data.type == kMessageParameterCollision)
    {
        // One record describes the contact for both sides; record.side picks the view, so each
        // receiver's line names the collider opposite it.
        const ContactRecord& record = *reinterpret_cast<const ContactRecord*>(data.data);
        line += NameOfObject(CollisionSeenBy(record, record.side).collider);
    }
    else if (data.type == kMessageParameterVelocity)
        line += std::to_string(reinterpret_cast<const Vector3f*>(data.data)->y);
    else if (data.type == kMessageParameterFloat)
        line += std::to_string(data.GetFloat());
    else if (data.type == kMessageParameterControllerColliderHit)
        line += CurrentControllerHit() != nullptr ? NameOfObject(CurrentControllerHit()->collider) : "none";
    else
        line += NameOfObject(data.GetObject());
    // Logged before the callback runs, so a callback that reads Log() finds this line at its end.
    // An empty callback is skipped, since calling an empty std::function throws.
    ContactRecorder3D::Log().push_back(line);
    if (ContactRecorder3D::AfterRecord())
        ContactRecorder3D::AfterRecord()(line);
}

void RegisterTestPhysicsClasses()
{
    RegisterClassWithBase(kClassContactRecorder3D, kClassComponent, Qorta::Component::RegisterClass,
                          "ContactRecorder3D", sizeof(ContactRecorder3D), ProduceObject<ContactRecorder3D>, false);
}
} // namespace

std::vector<std::string>& ContactRecorder3D::Log()
{
    static std::vector<std::string> log;
    return log;
}

uint32_t& ContactRecorder3D::InterestMask()
{
    // Collision messages only; a test that also wants velocity changes sets 3 | 0x20 = 0x23.
    static uint32_t mask = 3;
    return mask;
}

std::function<void(const std::string&)>& ContactRecorder3D::AfterRecord()
{
    static std::function<void(const std::string&)> after;
    return after;
}

void PhysicsTest::SetUpClassesForTest()
{
    CreateMessageHandlerTable();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterGameManagerClassCallbacks();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterPhysicsClassCallbacks(nullptr);
    RegisterClassCallbacks(kClassContactRecorder3D, RegisterTestPhysicsClasses, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    InitializeAllClasses();
    // The list holds pointers because a braced list of identifiers would hold copies, and the
    // registration would be given those instead of the global objects.
    for (MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionStay, &kOnCollisionExit, &kOnTriggerEnter,
                                       &kOnTriggerStay, &kOnTriggerExit, &kDidVelocityChange, &kOnJointBreak,
                                       &kControllerColliderHit})
        RegisterMessageHandler(kClassContactRecorder3D, *message, RecordMessage, 0);
    BuildMessageHandlerTable();
    // A callback left from an earlier test could still refer to that test's finished locals, so it
    // is dropped along with the old lines and mask.
    ContactRecorder3D::Log().clear();
    ContactRecorder3D::AfterRecord() = nullptr;
    ContactRecorder3D::InterestMask() = 3;
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
}

void PhysicsTest::SetUp()
{
    ObjectModelTest::SetUp();
    // Comes before the class set-up so that a derived fixture's classes are already known when
    // RegisterAllClasses and InitializeAllClasses run.
    RegisterMoreClasses();
    SetUpClassesForTest();
    m_Manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The slot is filled before the awake, so code run by the awake can already find the manager
    // there.
    SetGlobalManagerSlot(kPhysicsManagerSlot, m_Manager);
    m_Manager->AwakeAfterLoad(0);
}

void PhysicsTest::TearDown()
{
    // Scene objects go first, while the manager is still in its slot for their components.
    DestroyRootHierarchies();
    ObjectModelTest::TearDown();
    // The slots are global and outlast the fixture; clearing them all keeps the next test from
    // finding a manager of this one.
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
}

Qorta::GameObject* PhysicsTest::NewObject(const char* name, const Vector3f& position)
{
    Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    // The transform must be added before the position is set below, because TransformOf looks it
    // up on the object.
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    TransformOf(gameObject)->SetWorldPosition(position);
    return gameObject;
}

BoxCollider* PhysicsTest::AddBox(Qorta::GameObject* gameObject, const Vector3f& size)
{
    // The cast is unchecked, here and in the other Add helpers: the class ID and the C++ type must
    // name the same class.
    BoxCollider* box = static_cast<BoxCollider*>(AddComponentByClassID(*gameObject, kClassBoxCollider, nullptr, nullptr));
    box->SetSize(size);
    return box;
}

SphereCollider* PhysicsTest::AddSphere(Qorta::GameObject* gameObject, float radius)
{
    SphereCollider* sphere =
        static_cast<SphereCollider*>(AddComponentByClassID(*gameObject, kClassSphereCollider, nullptr, nullptr));
    sphere->SetRadius(radius);
    return sphere;
}

CapsuleCollider* PhysicsTest::AddCapsule(Qorta::GameObject* gameObject)
{
    return static_cast<CapsuleCollider*>(AddComponentByClassID(*gameObject, kClassCapsuleCollider, nullptr, nullptr));
}

Rigidbody* PhysicsTest::AddBody(Qorta::GameObject* gameObject, float mass)
{
    Rigidbody* body = static_cast<Rigidbody*>(AddComponentByClassID(*gameObject, kClassRigidbody, nullptr, nullptr));
    body->SetMass(mass);
    return body;
}

ContactRecorder3D* PhysicsTest::AddRecorder(Qorta::GameObject* gameObject)
{
    return static_cast<ContactRecorder3D*>(
        AddComponentByClassID(*gameObject, kClassContactRecorder3D, nullptr, nullptr));
}

// Calls the manager directly, so a test using ConstantForce calls its FixedStepUpdate itself. At
// 0.02 s a step, Step(100) simulates two seconds; zero or less does nothing.
void PhysicsTest::Step(int n)
{
    for (int i = 0; i < n; ++i)
        m_Manager->FixedStep();
}

PhysicMaterial* PhysicsTest::NewMaterial(const char* name)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material->ResetToDefaults();
    material->SetObjectName(name);
    material->AwakeAfterLoad(0);
    return material;
}

std::string StoredBytes(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    // The length is passed because the record may contain zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}

// Only reads the fields back; a test that needs the mends made on loading calls AwakeAfterLoad
// afterwards.
void LoadBytes(Object& object, const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    ReadObjectFromMemory(object, data, 0);
}
