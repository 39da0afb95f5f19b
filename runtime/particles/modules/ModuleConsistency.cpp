// The consistency rules that keep loaded module values in range, and the
// sub-emitter lists.
#include "runtime/core/math/Vector2f.h"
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
// Stored data may hold any bits: every rule below is written so that NaN
// (which fails every comparison) takes the low end, and sizes that are not
// finite count as none, where they would carry on into every particle.

// 0 unless greater than 0 (NaN too).
float PositiveOrZero(float v) { return v > 0.0f ? v : 0.0f; }

// v when finite and above the floor, else the floor.
float FiniteAbove(float v, float floor) { return v > floor && std::isfinite(v) ? v : floor; }

// In [low, high]; NaN becomes low.
float InRangeOrLow(float v, float low, float high) { return v > low ? (v < high ? v : high) : low; }

// A speed range that is not finite is the default one, 0 to 1.
void FiniteRange(Vector2f& range)
{
    if (!std::isfinite(range.x) || !std::isfinite(range.y))
        range = Vector2f(0.0f, 1.0f);
}
} // namespace

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, 0, 9);
    placementMode = std::clamp(placementMode, 0, 2);
    angle = InRangeOrLow(angle, 0.0f, 90.0f);
    radius = FiniteAbove(radius, 0.01f);
    length = FiniteAbove(length, 0.0f);
    boxX = FiniteAbove(boxX, 0.0f);
    boxY = FiniteAbove(boxY, 0.0f);
    boxZ = FiniteAbove(boxZ, 0.0f);
}

void CollisionModule::CheckConsistency()
{
    dampen = InRangeOrLow(dampen, 0.0f, 1.0f);
    bounce = InRangeOrLow(bounce, 0.0f, 2.0f);
    energyLossOnCollision = InRangeOrLow(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = FiniteAbove(particleRadius, 0.01f);
}

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, 0, 1);
    tilesX = std::max(tilesX, 1);
    tilesY = std::max(tilesY, 1);
    cycles = FiniteAbove(std::trunc(cycles), 1.0f);
    rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
    frameOverTime.SetScalar(InRangeOrLow(frameOverTime.GetScalar(), 0.0f, 1.0f));
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = InRangeOrLow(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : { &x, &y, &z, &magnitude })
        curve->SetScalar(PositiveOrZero(curve->GetScalar()));
}

void SizeBySpeedModule::CheckConsistency()
{
    FiniteRange(range);
    if (range.x > range.y - 0.001f)
        range.x = range.y - 0.001f;
}

void RotationBySpeedModule::CheckConsistency()
{
    FiniteRange(range);
    if (range.y < range.x + 0.001f)
        range.y = range.x + 0.001f;
}

void ColorBySpeedModule::CheckConsistency()
{
    FiniteRange(range);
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
