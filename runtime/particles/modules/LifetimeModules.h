// The stored settings of the modules that change particles over their life
// or by their speed (size, rotation, colour, sheet animation, velocity,
// force, external forces, velocity limit and the by-speed modules), each a
// module base followed by its curves, with the consistency rules that keep
// loaded values in range, and their per-particle updates: the rotation,
// velocity, force and limit modules in the simulation step, the size and
// colour modules on the render copies of sizes and colours.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/particles/MinMaxCurve.h"
#include "runtime/particles/ParticleBuffer.h"
#include "runtime/particles/ParticleRandom.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/ParticleSystemModule.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ActiveWindZoneList;
#include "runtime/transfer/MathTransfer.h"

// One curve over the particle's normalised age.
template<const char* const* Name>
class SingleCurveModule : public ParticleSystemModule
{
public:
    SingleCurveModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return *Name; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
    }
    MinMaxCurve curve;
};

// One curve over the speed time of the range.
template<const char* const* Name>
class BySpeedCurveModule : public ParticleSystemModule
{
public:
    BySpeedCurveModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return *Name; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
    MinMaxCurve curve;
    Vector2f range{ 0.0f, 1.0f };
};

extern const char* const kSizeModuleName;
extern const char* const kRotationModuleName;
extern const char* const kSizeBySpeedModuleName;
extern const char* const kRotationBySpeedModuleName;

// Scales the render sizes by a curve over the particles' age.
class SizeModule : public SingleCurveModule<&kSizeModuleName>
{
public:
    // ages: the particles' normalized ages indexed like the buffer, when the
    // caller has them for several modules; null to take them from the buffer.
    void Update(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end, const float* ages = nullptr);
};

// Adds an angular velocity (radians per second) that follows the particles' age.
class RotationModule : public SingleCurveModule<&kRotationModuleName>
{
public:
    // ages as for SizeModule::Update; overwrite as for VelocityModule::Update,
    // for the rotational speeds.
    void Update(ParticleBuffer& buffer, size_t first, size_t end, const float* ages = nullptr, bool overwrite = false);
    // The rotation from birth to the present age, over every particle.
    void StepProcedural(ParticleBuffer& buffer);
};

class SizeBySpeedModule : public BySpeedCurveModule<&kSizeBySpeedModuleName>
{
public:
    // range.x stays below range.y.
    void CheckConsistency();
    void Update(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end);
};

class RotationBySpeedModule : public BySpeedCurveModule<&kRotationBySpeedModuleName>
{
public:
    // range.y stays above range.x.
    void CheckConsistency();
    void Update(ParticleBuffer& buffer, size_t first, size_t end);
};

// Multiplies packed colours channel by channel: ((g + 1) * c) >> 8.
// Inline, as the next: the colour loops call them once per particle.
inline ColorRGBA32 TintParticleColor(ColorRGBA32 color, ColorRGBA32 tint)
{
    auto mul = [](uint8_t c, uint8_t g) { return uint8_t(((uint32_t(g) + 1u) * c) >> 8); };
    return ColorRGBA32(mul(color.r, tint.r), mul(color.g, tint.g), mul(color.b, tint.b), mul(color.a, tint.a));
}
// The colour of a merged-key table at a 16-bit time (opaque white below two keys).
inline ColorRGBA32 LookupGradientTable(const OptimizedGradient& table, uint32_t time16)
{
    const uint32_t n = std::min<uint32_t>(table.m_Count, OptimizedGradient::kMaxEntries);
    if (n < 2)
        return ColorRGBA32(255, 255, 255, 255);
    const uint32_t t = std::clamp(time16, table.m_Times[0], table.m_Times[n - 1]);
    uint32_t k = 1;
    while (k < n - 1 && table.m_Times[k] < t)
        ++k;
    const uint32_t w = (table.m_Multipliers[k] * (t - table.m_Times[k - 1])) >> 16;
    const ColorRGBA32 a = ColorRGBA32::FromUInt32(table.m_Colors[k - 1]);
    const ColorRGBA32 b = ColorRGBA32::FromUInt32(table.m_Colors[k]);
    // The weight reaches 256 at a key: the blend then gives that key.
    auto mix = [w](uint8_t x, uint8_t y) { return uint8_t(int(x) + ((int(y) - int(x)) * int(w) >> 8)); };
    return ColorRGBA32(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
    }
    // ages as for SizeModule::Update.
    void Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end,
                const float* ages = nullptr) const;
    MinMaxGradient gradient;
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
    void CheckConsistency();
    void Update(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end) const;
    MinMaxGradient gradient;
    Vector2f range{ 0.0f, 1.0f };
};

class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.AlignTo4();
    }
    void CheckConsistency();
    void GetTiles(int& x, int& y) const { x = tilesX, y = tilesY; }
    // The sheet frames (0 to 1 over the whole sheet) of [first, end).
    void Update(const ParticleBuffer& buffer, float* frames, size_t first, size_t end);

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = 0;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.AlignTo4();
    }
    // Adds this step's velocity to the animated velocities of [first, end);
    // ages as for SizeModule::Update. With overwrite the animated velocities
    // are taken as +0 (the step's clearing left to this pass) and not read.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                ParticleBuffer& buffer, size_t first, size_t end, const float* ages = nullptr,
                bool overwrite = false);
    // The displacement from birth to the present age and the present
    // velocity, over every particle.
    void StepProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                        ParticleBuffer& buffer);
    // The box of displacements over a life of L in the emitter's space.
    void EstimateDisplacementBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& emitter, float L) const;
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
};

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.AlignTo4();
    }
    // Accelerates the own velocities of [first, end) over dt; ages as for
    // SizeModule::Update.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                ParticleBuffer& buffer, size_t first, size_t end, float dt, const float* ages = nullptr);
    // The velocity and position gained from birth to the present age, over
    // every particle (always with the particles' own draws).
    void StepProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                        ParticleBuffer& buffer);
    void EstimateDisplacementBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& emitter, float L) const;
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    // Per-frame random forces draw from it; it is never reseeded.
    ParticleRandomGenerator random;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
    // The frame's records of the active zones at time (seconds since the
    // level was loaded); on the main thread before the steps.
    static void PrepareWindZones(ParticleSystemRunState& state, const ActiveWindZoneList& zones, float time);
    static void ReleaseWindZones(ParticleSystemRunState& state);
    // Every record's push on the velocities of [first, end) over dt.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                ParticleBuffer& buffer, size_t first, size_t end, float dt) const;
    static void ApplyDirectionalZone(ParticleBuffer& buffer, size_t first, size_t end, const Vector3f& direction,
                                     float strength, float dt);
    static void ApplySphericalZone(ParticleBuffer& buffer, size_t first, size_t end, const Vector3f& centre,
                                   float radius, float strength, float dt);
    float multiplier = 1.0f;
};

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.AlignTo4();
        transfer.Transfer(dampen, "dampen");
    }
    void CheckConsistency();
    // Limits the total velocities of [first, end), correcting the own
    // velocity; ages as for SizeModule::Update.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                ParticleBuffer& buffer, size_t first, size_t end, const float* ages = nullptr);
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis = false;
    bool inWorldSpace = false;
    float dampen = 1.0f;
};
