// PhysicMaterial: the kit material's life, the validated setters, the
// anisotropy switch, the mirroring of the manager's default into the scene's
// material 0 and a collider's own copy.
#include "runtime/physics/PhysicMaterial.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Maps the scripts' combine numbering to the kit's and back: 1 and 2 change places, 0 and 3 stay.
// The table is its own inverse, so it serves both the setters and the getters.
const int kCombineConversion[4] = {0, 2, 1, 3};
const float kIsotropicBelow = 0.1f;
} // namespace

PhysicMaterial::PhysicMaterial(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

// The kit material is held by the scene, so it must be given back here or it would stay there
// after the asset is gone.
PhysicMaterial::~PhysicMaterial() { PhysicMaterial::ReleaseMainThreadResources(); }

int PhysicMaterial::ConvertCombineMode(int mode) { return mode >= 0 && mode <= 3 ? kCombineConversion[mode] : 0; }

void PhysicMaterial::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

// Turns the stored fields into a description for the kit without changing the fields. The argument
// order of std::max matters: max(0, NaN) yields 0, while the reverse order would return the NaN.
// Direction and flags are plain values until UpdateAnisotropy sets the real ones.
void PhysicMaterial::BuildDesc(qphys::MaterialDesc& desc) const
{
    desc.dynamicFriction = std::max(0.0f, m_DynamicFriction);
    desc.staticFriction = std::max(0.0f, m_StaticFriction);
    desc.restitution = std::clamp(m_Bounciness, 0.0f, 1.0f);
    desc.dynamicFrictionV = std::max(0.0f, m_DynamicFriction2);
    desc.staticFrictionV = std::max(0.0f, m_StaticFriction2);
    desc.dirOfAnisotropy = {1.0f, 0.0f, 0.0f};
    desc.flags = 0;
    // Stored data may hold any number: the kit takes only its four modes.
    desc.frictionCombineMode = m_FrictionCombine >= 0 && m_FrictionCombine <= 3 ? m_FrictionCombine : 0;
    desc.restitutionCombineMode = m_BounceCombine >= 0 && m_BounceCombine <= 3 ? m_BounceCombine : 0;
}

// Does nothing when a kit material exists or there is no scene, so ApplyDefaultMaterial and
// AwakeAfterLoad may both call it, in either order, and still share one kit material.
void PhysicMaterial::EnsureKitMaterial()
{
    if (m_KitMaterial != nullptr)
        return;
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return;
    qphys::MaterialDesc desc;
    BuildDesc(desc);
    m_KitMaterial = scene->createMaterial(desc);
    m_MaterialIndex = m_KitMaterial != nullptr ? m_KitMaterial->getMaterialIndex() : -1;
    UpdateAnisotropy();
}

// Loading a description overwrites the direction and flags with BuildDesc's plain ones, so
// UpdateAnisotropy has to follow it. SyncSceneDefault comes last so that it copies the finished
// material.
void PhysicMaterial::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    if (m_KitMaterial != nullptr)
    {
        qphys::MaterialDesc desc;
        BuildDesc(desc);
        // Loading into the existing kit material keeps the index by which colliders name it; a new
        // one could get another.
        m_KitMaterial->loadFromDesc(desc);
    }
    else
        EnsureKitMaterial();
    UpdateAnisotropy();
    SyncSceneDefault();
}

// Returns true only when there was a kit material to drop. Without a scene just the pointer is
// cleared.
bool PhysicMaterial::ReleaseMainThreadResources()
{
    if (m_KitMaterial == nullptr)
        return false;
    if (qphys::Scene* scene = PhysicsSceneInstance())
        scene->releaseMaterial(*m_KitMaterial);
    m_KitMaterial = nullptr;
    return true;
}

// Returns the value to store; the setters do the storing. Bounciness 1.5 is logged and becomes 1,
// -0.2 is logged and becomes 0. NaN fails both comparisons, so it becomes 0 without a log entry.
// An upper bound of INFINITY leaves only the lower one in force.
float PhysicMaterial::Validated(float value, float low, float high, const char* field)
{
    if (value < low || value > high)
    {
        LogStringFormat(kLogModeError, 0, "Physics material %s cannot have %s = %f", GetObjectName(), field, (double)value);
        return std::clamp(value, low, high);
    }
    return std::isnan(value) ? 0.0f : value;
}

// Every setter mirrors into the scene's material 0 when this is the default
// material, the frictions included: otherwise colliders without a material
// would keep stale friction until some other change.
void PhysicMaterial::SetDynamicFriction(float value)
{
    m_DynamicFriction = Validated(value, 0.0f, INFINITY, "dynamicFriction");
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setDynamicFriction(m_DynamicFriction);
    SyncSceneDefault();
}

void PhysicMaterial::SetStaticFriction(float value)
{
    m_StaticFriction = Validated(value, 0.0f, INFINITY, "staticFriction");
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setStaticFriction(m_StaticFriction);
    SyncSceneDefault();
}

void PhysicMaterial::SetBounciness(float value)
{
    m_Bounciness = Validated(value, 0.0f, 1.0f, "bounciness");
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setRestitution(m_Bounciness);
    SyncSceneDefault();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    m_DynamicFriction2 = Validated(value, 0.0f, INFINITY, "dynamicFriction2");
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setDynamicFrictionV(m_DynamicFriction2);
    SyncSceneDefault();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    m_StaticFriction2 = Validated(value, 0.0f, INFINITY, "staticFriction2");
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setStaticFrictionV(m_StaticFriction2);
    SyncSceneDefault();
}

// The direction is stored as given; UpdateAnisotropy derives the unit vector for the kit, so the
// getter returns what was set.
void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    UpdateAnisotropy();
    SyncSceneDefault();
}

int PhysicMaterial::GetFrictionCombine() const { return ConvertCombineMode(m_FrictionCombine); }
int PhysicMaterial::GetBounceCombine() const { return ConvertCombineMode(m_BounceCombine); }

// The mode comes in the scripts' numbering: 1 is stored and sent to the kit as 2, and the getter
// turns 2 back into 1. A value such as 7 is stored as 0 without a log entry.
void PhysicMaterial::SetFrictionCombine(int mode)
{
    m_FrictionCombine = ConvertCombineMode(mode);
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setFrictionCombineMode(m_FrictionCombine);
    SyncSceneDefault();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = ConvertCombineMode(mode);
    if (m_KitMaterial != nullptr)
        m_KitMaterial->setRestitutionCombineMode(m_BounceCombine);
    SyncSceneDefault();
}

// Derives the kit's direction and anisotropic flag from m_FrictionDirection2 and leaves the other
// flag bits alone. (0, 0, 2) has length 2, so the kit gets (0, 0, 1) and the flag; (0.05, 0, 0) is
// shorter than 0.1 and switches anisotropy off.
void PhysicMaterial::UpdateAnisotropy()
{
    if (m_KitMaterial == nullptr)
        return;
    const float length = Magnitude(m_FrictionDirection2);
    const uint32_t flags = m_KitMaterial->getFlags();
    // Written as a negation so that a NaN length takes the isotropic branch instead of being
    // divided by.
    if (!(length >= kIsotropicBelow))
    {
        m_KitMaterial->setDirOfAnisotropy({0.0f, 0.0f, 0.0f});
        m_KitMaterial->setFlags(flags & ~(uint32_t)qphys::kMaterialAnisotropic);
    }
    else
    {
        m_KitMaterial->setDirOfAnisotropy(ToKit(m_FrictionDirection2 / length));
        m_KitMaterial->setFlags(flags | qphys::kMaterialAnisotropic);
    }
}

// Copies from the kit material and not from the fields, so a setter must update the kit material
// before it syncs.
void PhysicMaterial::CopyToSceneDefault()
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (m_KitMaterial == nullptr || scene == nullptr)
        return;
    qphys::MaterialDesc desc;
    m_KitMaterial->saveToDesc(desc);
    if (qphys::Material* sceneDefault = scene->getMaterialFromIndex(0))
        sceneDefault->loadFromDesc(desc);
}

void PhysicMaterial::SyncSceneDefault()
{
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && manager->GetResolvedDefaultMaterialID() == GetInstanceID())
        CopyToSceneDefault();
}

// First half of the scene rebuild; RebuildKitMaterial is the second and takes the same
// description. The state is saved before the release, after which there is nothing left to read it
// from. Without a kit material the fields supply the description.
void PhysicMaterial::DetachKitMaterial(qphys::MaterialDesc& saved)
{
    if (m_KitMaterial == nullptr)
    {
        BuildDesc(saved);
        return;
    }
    m_KitMaterial->saveToDesc(saved);
    ReleaseMainThreadResources();
}

void PhysicMaterial::RebuildKitMaterial(const qphys::MaterialDesc& saved)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    m_KitMaterial = scene != nullptr ? scene->createMaterial(saved) : nullptr;
    if (m_KitMaterial != nullptr)
        m_MaterialIndex = m_KitMaterial->getMaterialIndex();
    else
    {
        LogString(kLogModeError, (std::string("Invalid physics material ") + GetObjectName()).c_str());
        m_MaterialIndex = 0;
    }
    // Loads the fields over the saved description, restores the anisotropy and, for the default
    // material, refreshes material 0 of the new scene.
    AwakeAfterLoad(0);
}

// Calling it again with the returned copy and the same collider gives that copy back instead of
// making another one.
PhysicMaterial* PhysicMaterial::GetInstanceForCollider(PhysicMaterial* material, Object& collider)
{
    if (material != nullptr && material->m_Owner == collider.GetInstanceID())
        return material;
    PhysicMaterial* copy = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    copy->ResetToDefaults();
    if (material != nullptr)
    {
        copy->SetObjectName((std::string(material->GetObjectName()) + " (Instance)").c_str());
        copy->m_DynamicFriction = material->m_DynamicFriction;
        copy->m_StaticFriction = material->m_StaticFriction;
        copy->m_Bounciness = material->m_Bounciness;
        // Combine modes are copied as stored: they are already in the kit's numbering, and
        // SetFrictionCombine would convert a stored 1 to 2.
        copy->m_FrictionCombine = material->m_FrictionCombine;
        copy->m_BounceCombine = material->m_BounceCombine;
        copy->m_FrictionDirection2 = material->m_FrictionDirection2;
        copy->m_DynamicFriction2 = material->m_DynamicFriction2;
        copy->m_StaticFriction2 = material->m_StaticFriction2;
    }
    else
        copy->SetObjectName("Default (Instance)");
    copy->m_Owner = collider.GetInstanceID();
    copy->AwakeAfterLoad(0);
    return copy;
}

Object* PhysicMaterial::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<PhysicMaterial>(label, creationMode);
}

// Data that stores the value as "bouncyness" is read into the field that Transfer names
// "bounciness".
void PhysicMaterial::InitializeClass() { RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness"); }

void PhysicMaterial::RegisterClass()
{
    RegisterClassWithBase(kClassPhysicMaterial, kClassNamedObject, NamedObject::RegisterClass, "PhysicMaterial",
                          sizeof(PhysicMaterial), Factory, false);
}

void RegisterClass_PhysicMaterial()
{
    RegisterClassCallbacks(kClassPhysicMaterial, PhysicMaterial::RegisterClass, PhysicMaterial::InitializeClass,
                           nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
