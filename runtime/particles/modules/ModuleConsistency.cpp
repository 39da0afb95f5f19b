// The consistency rules that keep loaded module values in range, and the
// sub-emitter lists.
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/modules/CollisionModule.h"
#include "runtime/particles/modules/LifetimeModules.h"
#include "runtime/particles/modules/ShapeModule.h"
#include "runtime/particles/modules/SubModule.h"

#include <algorithm>
#include <cmath>

const char* const kSizeModuleName = "SizeModule";
const char* const kRotationModuleName = "RotationModule";
const char* const kSizeBySpeedModuleName = "SizeBySpeedModule";
const char* const kRotationBySpeedModuleName = "RotationBySpeedModule";

namespace
{
// 0 unless greater than 0 (NaN too).
float PositiveOrZero(float v) { return v > 0.0f ? v : 0.0f; }
} // namespace

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, 0, 9);
    placementMode = std::clamp(placementMode, 0, 2);
    angle = angle < 0.0f ? 0.0f : (angle > 90.0f ? 90.0f : angle);
    radius = radius > 0.01f ? radius : 0.01f;
    length = PositiveOrZero(length);
    boxX = PositiveOrZero(boxX);
    boxY = PositiveOrZero(boxY);
    boxZ = PositiveOrZero(boxZ);
}

void CollisionModule::CheckConsistency()
{
    dampen = dampen < 0.0f ? 0.0f : std::min(dampen, 1.0f);
    bounce = bounce < 0.0f ? 0.0f : std::min(bounce, 2.0f);
    energyLossOnCollision = energyLossOnCollision < 0.0f ? 0.0f : std::min(energyLossOnCollision, 1.0f);
    particleRadius = std::max(particleRadius, 0.01f);
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    const float whole = std::trunc(cycles);
    cycles = whole > 1.0f ? whole : 1.0f;
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    const float scalar = frameOverTime.GetScalar();
    frameOverTime.SetScalar(scalar < 0.0f ? 0.0f : std::min(scalar, 1.0f));
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = dampen < 0.0f ? 0.0f : std::min(dampen, 1.0f);
    for (MinMaxCurve* curve : { &x, &y, &z, &magnitude })
        curve->SetScalar(PositiveOrZero(curve->GetScalar()));
}

void SizeBySpeedModule::CheckConsistency()
{
    if (range.x > range.y - 0.001f)
        range.x = range.y - 0.001f;
}

void RotationBySpeedModule::CheckConsistency()
{
    if (range.y < range.x + 0.001f)
        range.y = range.x + 0.001f;
}

void ColorBySpeedModule::CheckConsistency()
{
    if (range.x > range.y - 0.001f)
        range.x = range.y - 0.001f;
}

int SubModule::GetSubEmitters(int kind, ParticleSystem* out[2]) const
{
    if (kind < kBirth || kind > kDeath)
        return 0;
    int n = 0;
    for (int slot = kind * 2; slot < kind * 2 + 2; ++slot)
        if (ParticleSystem* system = emitters[slot].Resolve())
            out[n++] = system;
    return n;
}

int SubModule::GetAllSubEmitters(ParticleSystem* out[kSlots]) const
{
    for (int i = 0; i < kSlots; ++i)
        out[i] = nullptr;
    int n = 0;
    for (int kind = kBirth; kind <= kDeath; ++kind)
        n += GetSubEmitters(kind, out + n);
    return n;
}
