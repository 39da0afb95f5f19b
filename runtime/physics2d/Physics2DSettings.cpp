// Physics2DSettings: defaults, clamps, the layer matrix and what reaches the
// world (gravity, tuning values). A value that is not a number takes its
// default instead of slipping past the clamps into the library.
#include "runtime/physics2d/Physics2DSettings.h"

#include "runtime/core/log/Log.h"
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// Degrees to radians, used only by MakeTuningValues: the settings keep their angles in degrees and
// the world gets radians.
const float kDegToRad = 0.017453292f;
const float kTuningMin = 0.0001f;
const float kTuningMax = 1000000.0f;
// The lower ceiling that m_MinPenetrationForPenalty gets in place of kTuningMax, both on load and
// in its setter.
const float kSkinMax = 1.0f;
const uint32_t kAllLayers = 0xFFFFFFFFu;

// The result lies between kTuningMin and upper, or is the fallback for NaN. Zero and negative
// values become 0.0001, so a tuning value can't be switched off by setting it to 0, and positive
// infinity becomes upper.
float ClampTuning(float value, float fallback, float upper = kTuningMax)
{
    // This test has to come first: comparisons with NaN are false, so it would fail the lower test
    // and std::min would then hand it back unchanged.
    if (std::isnan(value))
        return fallback;
    return value < kTuningMin ? kTuningMin : std::min(value, upper);
}
// At least one solver iteration is kept; there is no upper limit.
int ClampIterations(int value) { return value < 1 ? 1 : value; }
bool ValidLayer(int layer) { return layer >= 0 && layer < Physics2DSettings::kLayerCount; }
} // namespace

Physics2DSettings::Physics2DSettings(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode)
{
    ResetToDefaults();
}

// The numbers here are repeated as fallbacks in CheckConsistency and in the setters below, so a
// changed default must be changed in all three places.
void Physics2DSettings::ResetToDefaults()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // One word per layer with all bits set, so every pair of layers collides. assign also discards
    // whatever the matrix held before.
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    PushTuningValues();
}

// Repairs the fields only. The world sees the repaired values when AwakeAfterLoad or a setter
// pushes them.
void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_VelocityIterations = ClampIterations(m_VelocityIterations);
    m_PositionIterations = ClampIterations(m_PositionIterations);
    // One bad component replaces the whole vector, so (5, NaN) becomes (0, -9.81) and not (5,
    // -9.81).
    if (std::isnan(m_Gravity.x) || std::isnan(m_Gravity.y))
        m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityThreshold = ClampTuning(m_VelocityThreshold, 1.0f);
    m_MaxLinearCorrection = ClampTuning(m_MaxLinearCorrection, 0.2f);
    m_MaxAngularCorrection = ClampTuning(m_MaxAngularCorrection, 8.0f);
    m_MaxTranslationSpeed = ClampTuning(m_MaxTranslationSpeed, 100.0f);
    m_MaxRotationSpeed = ClampTuning(m_MaxRotationSpeed, 360.0f);
    m_MinPenetrationForPenalty = ClampTuning(m_MinPenetrationForPenalty, 0.01f, kSkinMax);
    m_BaumgarteScale = ClampTuning(m_BaumgarteScale, 0.2f);
    m_BaumgarteTimeOfImpactScale = ClampTuning(m_BaumgarteTimeOfImpactScale, 0.75f);
    m_TimeToSleep = ClampTuning(m_TimeToSleep, 0.5f);
    m_LinearSleepTolerance = ClampTuning(m_LinearSleepTolerance, 0.01f);
    m_AngularSleepTolerance = ClampTuning(m_AngularSleepTolerance, 2.0f);
    // A short stored matrix would be indexed past its end by the layer
    // operations: missing words collide with every layer, as the default does.
    if (m_LayerCollisionMatrix.size() < (size_t)kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
}

// Sends the complete loaded state to the world, gravity and tuning values by their separate
// routes.
void Physics2DSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    ApplyGravity();
    PushTuningValues();
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    if (std::isnan(m_Gravity.x) || std::isnan(m_Gravity.y))
        m_Gravity = Vector2f(0.0f, -9.81f);
    ApplyGravity();
}

// The iteration counts are not part of MakeTuningValues, so these two setters store the value and
// push nothing.
void Physics2DSettings::SetVelocityIterations(int value) { m_VelocityIterations = ClampIterations(value); }
void Physics2DSettings::SetPositionIterations(int value) { m_PositionIterations = ClampIterations(value); }

// Generates a setter that clamps, stores and then pushes the whole set of tuning values, not just
// the changed one. Default must match the field's value in ResetToDefaults, as it is what a NaN
// argument turns into.
#define QORTA_TUNING_SETTER(Name, Field, Default, Upper)                                                         \
    void Physics2DSettings::Set##Name(float value)                                                              \
    {                                                                                                            \
        Field = ClampTuning(value, Default, Upper);                                                              \
        PushTuningValues();                                                                                      \
    }
QORTA_TUNING_SETTER(VelocityThreshold, m_VelocityThreshold, 1.0f, kTuningMax)
QORTA_TUNING_SETTER(MaxLinearCorrection, m_MaxLinearCorrection, 0.2f, kTuningMax)
QORTA_TUNING_SETTER(MaxAngularCorrection, m_MaxAngularCorrection, 8.0f, kTuningMax)
QORTA_TUNING_SETTER(MaxTranslationSpeed, m_MaxTranslationSpeed, 100.0f, kTuningMax)
QORTA_TUNING_SETTER(MaxRotationSpeed, m_MaxRotationSpeed, 360.0f, kTuningMax)
QORTA_TUNING_SETTER(MinPenetrationForPenalty, m_MinPenetrationForPenalty, 0.01f, kSkinMax)
QORTA_TUNING_SETTER(BaumgarteScale, m_BaumgarteScale, 0.2f, kTuningMax)
QORTA_TUNING_SETTER(BaumgarteTimeOfImpactScale, m_BaumgarteTimeOfImpactScale, 0.75f, kTuningMax)
QORTA_TUNING_SETTER(TimeToSleep, m_TimeToSleep, 0.5f, kTuningMax)
QORTA_TUNING_SETTER(LinearSleepTolerance, m_LinearSleepTolerance, 0.01f, kTuningMax)
QORTA_TUNING_SETTER(AngularSleepTolerance, m_AngularSleepTolerance, 2.0f, kTuningMax)
#undef QORTA_TUNING_SETTER

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // Both numbers are checked before anything is touched, since they serve as an index and as a
    // shift count; a bad pair is logged and leaves the matrix as it was.
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
    {
        LogStringFormat(kLogModeError, 0, "Failed IgnoreLayerCollision : layer numbers must be between 0 and %d",
                        kLayerCount - 1);
        return;
    }
    // Repeats the repair from CheckConsistency so that the indexing below holds even if the matrix
    // is still short here.
    if (m_LayerCollisionMatrix.size() < (size_t)kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
    if (ignore)
    {
        // The matrix is kept symmetric by changing both words. Ignoring layers 3 and 5 clears bit
        // 5 (0x20) in word 3 and bit 3 (0x08) in word 5. With equal layers both lines act on the
        // same bit, which does no harm.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
    {
        LogStringFormat(kLogModeError, 0, "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                        kLayerCount - 1);
        return false;
    }
    // A const query can't grow the matrix, so a missing word is read as colliding with every
    // layer, the same meaning the resize gives it.
    if ((size_t)layer1 >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the pair collides, hence the comparison with 0. Only layer1's word is read,
    // which relies on both words of a pair agreeing.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void Physics2DSettings::ApplyGravity()
{
    // Without a world the gravity just stays in m_Gravity.
    if (b2World* world = GetPhysics2DWorld())
        Box2DAdapter::SetGravity(world, m_Gravity);
}

// Translates the fields into the adapter's terms. The three angular values are converted to
// radians: the defaults 8, 360 and 2 degrees become about 0.14, 6.28 and 0.035.
Box2DAdapter::TuningValues Physics2DSettings::MakeTuningValues() const
{
    Box2DAdapter::TuningValues values;
    // The skin radius is fed by m_MinPenetrationForPenalty, which is why that field has its own
    // upper limit.
    values.skinRadius = m_MinPenetrationForPenalty;
    values.velocityThreshold = m_VelocityThreshold;
    values.maxLinearCorrection = m_MaxLinearCorrection;
    values.maxAngularCorrection = m_MaxAngularCorrection * kDegToRad;
    values.maxTranslation = m_MaxTranslationSpeed;
    values.maxRotation = m_MaxRotationSpeed * kDegToRad;
    values.baumgarte = m_BaumgarteScale;
    values.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    values.timeToSleep = m_TimeToSleep;
    values.linearSleepTolerance = m_LinearSleepTolerance;
    values.angularSleepTolerance = m_AngularSleepTolerance * kDegToRad;
    return values;
}

void Physics2DSettings::PushTuningValues() { Box2DAdapter::PushTuningValues(GetPhysics2DWorld(), MakeTuningValues()); }

Object* Physics2DSettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<Physics2DSettings>(label, creationMode);
}

// The world is created and destroyed with the class, not with a settings object, so replacing or
// reloading the settings keeps the same world.
void Physics2DSettings::InitializeClass()
{
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    CreatePhysics2DWorld();
}

void Physics2DSettings::CleanupClass() { DestroyPhysics2DWorld(); }

void Physics2DSettings::RegisterClass()
{
    RegisterClassWithBase(kClassPhysics2DSettings, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "Physics2DSettings", sizeof(Physics2DSettings), Factory, false);
}

void RegisterClass_Physics2DSettings()
{
    RegisterClassCallbacks(kClassPhysics2DSettings, Physics2DSettings::RegisterClass,
                           Physics2DSettings::InitializeClass, nullptr, Physics2DSettings::CleanupClass);
}

// Returns null when the slot is empty or holds an object of another type, so callers must check
// the result.
Physics2DSettings* Physics2DSettingsInstance()
{
    return dynamic_cast<Physics2DSettings*>(GlobalManagerAt(kPhysics2DSettingsSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)
