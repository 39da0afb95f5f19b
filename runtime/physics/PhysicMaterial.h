// PhysicMaterial: the asset with a 3D surface's frictions, bounciness and
// combine modes. Each owns one kit material in the main scene; colliders name
// it by the kit material index. The manager's default material is mirrored
// into the scene's material 0.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/PhysicsManager.h" // the stored name of PPtr<PhysicMaterial>
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

namespace qphys
{
class Material;
struct MaterialDesc;
} // namespace qphys

enum : ClassID
{
    kClassPhysicMaterial = 134,
};

class PhysicMaterial : public NamedObject
{
public:
    PhysicMaterial(MemoryLabel label, int creationMode);
    ~PhysicMaterial() override;

    int DynamicClassID() const override { return kClassPhysicMaterial; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    bool ReleaseMainThreadResources() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(PhysicMaterial)

    static const char* GetClassStringStatic() { return "PhysicMaterial"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value);
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const { return m_StaticFriction2; }
    void SetStaticFriction2(float value);
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& direction);
    // Combine modes in the scripts' numbering; stored in the kit's.
    int GetFrictionCombine() const;
    void SetFrictionCombine(int mode);
    int GetBounceCombine() const;
    void SetBounceCombine(int mode);
    int GetStoredFrictionCombine() const { return m_FrictionCombine; }
    int GetStoredBounceCombine() const { return m_BounceCombine; }

    // -1 until the kit material exists.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    qphys::Material* GetKitMaterial() const { return m_KitMaterial; }
    // Makes the kit material when there is none yet (a collider that loads
    // before its material needs an index).
    void EnsureKitMaterial();
    void UpdateAnisotropy();
    void CopyToSceneDefault();
    void SyncSceneDefault();
    int GetOwner() const { return m_Owner; }

    // The scene rebuild: the description is kept, the kit material released,
    // then a new one made from it (index 0 and a logged error when refused).
    void DetachKitMaterial(qphys::MaterialDesc& saved);
    void RebuildKitMaterial(const qphys::MaterialDesc& saved);

    // The collider's own copy: the material itself when the collider owns it,
    // else a new material with its values (or the defaults without one).
    static PhysicMaterial* GetInstanceForCollider(PhysicMaterial* material, Object& collider);

    // Combine mode conversion both ways (values outside 0..3 become 0).
    static int ConvertCombineMode(int mode);

private:
    void BuildDesc(qphys::MaterialDesc& desc) const;
    // Stores the tested value and logs the refusal.
    float Validated(float value, float low, float high, const char* field);

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine = 0;
    int m_BounceCombine = 0;
    float m_DynamicFriction = 0.4f;
    float m_StaticFriction = 0.4f;
    float m_Bounciness = 0.0f;
    float m_DynamicFriction2 = 0.0f;
    float m_StaticFriction2 = 0.0f;
    int m_MaterialIndex = -1;
    qphys::Material* m_KitMaterial = nullptr;
    int m_Owner = 0;
};

void RegisterClass_PhysicMaterial();

// Values that are not numbers (stored data from anywhere) read as 0.
inline float FiniteOrZero(float value) { return std::isnan(value) ? 0.0f : value; }

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kMetaFlag800);
    transfer.Transfer(m_StaticFriction, "staticFriction", kMetaFlag800);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaFlag800);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
    if constexpr (TransferFunction::kIsReading)
    {
        for (float* value : {&m_DynamicFriction, &m_StaticFriction, &m_Bounciness, &m_DynamicFriction2,
                             &m_StaticFriction2, &m_FrictionDirection2.x, &m_FrictionDirection2.y,
                             &m_FrictionDirection2.z})
            *value = FiniteOrZero(*value);
    }
}
