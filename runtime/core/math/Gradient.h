// The colour-over-time value: up to eight colour keys and eight alpha keys on a
// 0..1 time axis, kept as bytes and 16-bit times, and flattened into a merged
// table of packed colours for per-particle evaluation.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"

#include <cstddef>
#include <cstdint>

struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// The flattened gradient: colour i holds r in bits 0-7 ... a in bits 24-31 at
// the merged time i; multiplier i (i >= 1) is floor(2^24 / (time i - time i-1)) + 1,
// so a sampler divides by the span with a multiply and a shift.
struct OptimizedGradient
{
    static constexpr int kMaxEntries = 16;
    uint32_t m_Colors[kMaxEntries];
    uint32_t m_Times[kMaxEntries];
    uint32_t m_Multipliers[kMaxEntries]; // entry 0 is never written
    uint32_t m_Count;
};
static_assert(sizeof(OptimizedGradient) == 49 * 4);

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;
    static constexpr int kMinKeys = 2;

    Gradient() { SetDefaultKeys(); }
    ~Gradient() {}

    // Two white, opaque keys at times 0 and 1.
    void SetDefaultKeys();
    // At most eight keys are taken; fewer than two repeat the first key over the
    // whole range. Keys are sorted by time, equal times keeping their order.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount);

    void BuildOptimized(OptimizedGradient& out) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    // Slot i: colour key i in r, g, b and alpha key i in a.
    const PackedColor32& GetKey(int index) const { return m_Keys[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }

    // A float in 0..1 as an integer in 0..maxValue, rounded; NaN and negatives give 0.
    static uint32_t Quantize(float value, uint32_t maxValue);

    // Containing classes name the field's type; the particle system's colours
    // use this one.
    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr size_t kMinStoredSize = 68;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template<class TransferFunction>
    static void TransferKey(TransferFunction& transfer, PackedColor32& key, const char* name);
    // Fewer than two keys: slot 0's value over the whole range.
    void PadColorKeys();
    void PadAlphaKeys();
    // Stored counts outside 2..8 are brought into that range, so that later
    // use never reads past the eight keys.
    void ValidateAfterRead();

    PackedColor32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

// Each key is stored as a "ColorRGBA" holding one 32-bit "rgba" word (r in the
// low byte), whatever the byte order of the host.
template<class TransferFunction>
void Gradient::TransferKey(TransferFunction& transfer, PackedColor32& key, const char* name)
{
    if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.BeginField(name, "ColorRGBA", &key, 0);
        transfer.BeginField("rgba", "unsigned int", &key, 0);
        transfer.SetActiveByteSize(4);
        transfer.EndField();
        transfer.EndField();
    }
    else
    {
        uint32_t rgba = key.GetUInt32();
        transfer.Transfer(rgba, "rgba");
        if constexpr (TransferFunction::kIsReading)
            key = PackedColor32::FromUInt32(rgba);
    }
}

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = { "key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7" };
    static const char* const kColorTimeNames[kMaxKeys] = { "ctime0", "ctime1", "ctime2", "ctime3",
                                                           "ctime4", "ctime5", "ctime6", "ctime7" };
    static const char* const kAlphaTimeNames[kMaxKeys] = { "atime0", "atime1", "atime2", "atime3",
                                                           "atime4", "atime5", "atime6", "atime7" };
    for (int i = 0; i < kMaxKeys; ++i)
        TransferKey(transfer, m_Keys[i], kKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
        ValidateAfterRead();
}
