// The 3D physics fixture: scene classes, the physics module and its manager.
#include "runtime/physics/tests/PhysicsTestFixture.h"

#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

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
    RegisterAllClasses();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
}

void PhysicsTest::SetUp()
{
    ObjectModelTest::SetUp();
    SetUpClassesForTest();
    m_Manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetGlobalManagerSlot(kPhysicsManagerSlot, m_Manager);
    m_Manager->AwakeAfterLoad(0);
}

void PhysicsTest::TearDown()
{
    DestroyRootHierarchies();
    ObjectModelTest::TearDown();
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
}

Qorta::GameObject* PhysicsTest::NewObject(const char* name, const Vector3f& position)
{
    Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    TransformOf(gameObject)->SetWorldPosition(position);
    return gameObject;
}

BoxCollider* PhysicsTest::AddBox(Qorta::GameObject* gameObject, const Vector3f& size)
{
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
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}

void LoadBytes(Object& object, const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    ReadObjectFromMemory(object, data, 0);
}
