// Physics2DSettings: the global manager with the 2D world's gravity, solver
// iterations, tuning values, query and message flags, default material and
// the 32 x 32 layer collision matrix. Its class set-up makes the 2D world.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

// Holds the 2D world's settings in one global object and moves them to and from stored data.
// Getters read plain fields. The three flags and the default material are stored inline, while
// gravity, iterations, tuning values and layer pairs go through setters defined out of line,
// beside the steps that carry values on to the physics library. Transfer is a single template for
// reading and writing alike, so the order of its calls fixes the stored layout. Callers reach the
// object through Physics2DSettingsInstance and must expect null.
enum : ClassID
{
    kClassPhysics2DSettings = 19,
};

class PhysicsMaterial2D;
// Gives PPtr the class name while PhysicsMaterial2D is still only forward declared, so this header
// need not include the material's own. The specialization has to stand before the first use that
// would instantiate the general template.
template<>
struct PPtrClassName<PhysicsMaterial2D>
{
    static const char* Get() { return "PhysicsMaterial2D"; }
};

namespace Box2DAdapter
{
struct TuningValues;
}

// The fields are public along with everything else, so code can write them directly. Such a write
// skips the setter and whatever it does besides storing; go through the setter for values the
// library also holds.
class Physics2DSettings : public GlobalGameManager
{
public:
    // One uint32_t has a bit for each of the 32 layers, so 32 words can hold the full matrix. The
    // type does not fix the length, though: a vector can have any size until something sets it.
    typedef std::vector<uint32_t, StlAllocator<uint32_t, kMemPhysics>> LayerMatrix;
    enum { kLayerCount = 32 };

    Physics2DSettings(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassPhysics2DSettings; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // Transfer is declared nowhere else in the class, so this macro has to supply the declaration
    // that the template at the end of the header defines.
    QORTA_DECLARE_OBJECT_SERIALIZE(Physics2DSettings)

    static const char* GetClassStringStatic() { return "Physics2DSettings"; }
    static void RegisterClass();
    // Records the field rename and makes the world; clean-up ends it.
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetVelocityIterations(int value);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetPositionIterations(int value);

    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    void SetVelocityThreshold(float value);
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    void SetMaxLinearCorrection(float value);
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    void SetMaxAngularCorrection(float value);
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    void SetMaxTranslationSpeed(float value);
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    void SetMaxRotationSpeed(float value);
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetMinPenetrationForPenalty(float value);
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    void SetBaumgarteScale(float value);
    float GetBaumgarteTimeOfImpactScale() const { return m_BaumgarteTimeOfImpactScale; }
    void SetBaumgarteTimeOfImpactScale(float value);
    float GetTimeToSleep() const { return m_TimeToSleep; }
    void SetTimeToSleep(float value);
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    void SetLinearSleepTolerance(float value);
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    void SetAngularSleepTolerance(float value);

    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    // A plain store, with no push to the library: the new value counts from the next time someone
    // asks the getter.
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }

    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // A reference to the live vector, not a snapshot. Don't keep it, or pointers into it, across a
    // load that can refill the vector.
    const LayerMatrix& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // Gravity into the world, waking sleeping bodies when it is not zero.
    void ApplyGravity();
    // The tuning values into the library.
    void PushTuningValues();
    // The return type is only forward declared above, so code that defines or calls this needs the
    // full definition first.
    Box2DAdapter::TuningValues MakeTuningValues() const;

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    // The number and flag fields from here on have no initialiser, so they hold nothing usable
    // until construction, a reset or a load has set them.
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    LayerMatrix m_LayerCollisionMatrix;
};

// The manager in slot 16 of the global manager table, null when there is none.
Physics2DSettings* Physics2DSettingsInstance();

void RegisterClass_Physics2DSettings();

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    // The base part comes first in the stored layout; moving it would shift all that follows.
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // Three flags precede this. At one byte each they end three bytes past a 4-byte boundary, so
    // one byte of padding brings the matrix back onto it. Adding a flag changes the padding, and
    // dropping the call would misplace the matrix.
    transfer.AlignTo4();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMetaFlag1);
}
