// The stored settings of the modules that change particles over their life
// or by their speed (size, rotation, colour, sheet animation, velocity,
// force, external forces, velocity limit and the by-speed modules), each a
// module base followed by its curves, with the consistency rules that keep
// loaded values in range. Their per-particle updates join later.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/particles/MinMaxCurve.h"
#include "runtime/particles/ParticleSystemModule.h"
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

typedef SingleCurveModule<&kSizeModuleName> SizeModule;
typedef SingleCurveModule<&kRotationModuleName> RotationModule;

class SizeBySpeedModule : public BySpeedCurveModule<&kSizeBySpeedModuleName>
{
public:
    // range.x stays below range.y.
    void CheckConsistency();
};

class RotationBySpeedModule : public BySpeedCurveModule<&kRotationBySpeedModuleName>
{
public:
    // range.y stays above range.x.
    void CheckConsistency();
};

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
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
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
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis = false;
    bool inWorldSpace = false;
    float dampen = 1.0f;
};
