// The sampling settings every texture stores ("GLTextureSettings"): filter,
// anisotropy, mip bias and wrap mode, and how they reach the device.
#pragma once

#include "runtime/transfer/SerializeTraits.h"

#include <cstdint>

struct TextureSettings
{
    enum FilterMode { kFilterNearest = 0, kFilterBilinear = 1, kFilterTrilinear = 2 };
    enum WrapMode { kWrapRepeat = 0, kWrapClamp = 1 };

    int32_t m_FilterMode = kFilterBilinear;
    int32_t m_Aniso = 1;      // 0 and 1 mean none
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = kWrapRepeat;

    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() { *this = TextureSettings(); }
    // Stored data may hold any number: filter into 0..2, wrap into 0..1.
    void CheckConsistency();
    // The anisotropy the device is sent: 1 without filtering or anisotropy,
    // else m_Aniso within the effective limits.
    int EffectiveAnisotropy() const;
    // Hands the settings to the current device; nothing without one. The
    // not-power-of-two flag is accepted for the callers' sake and unused.
    void ApplyToDevice(int textureID, int dimension, bool hasMipMaps, int colorSpace, bool notPowerOfTwo) const;
};

template<class TransferFunction>
void TextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
}
