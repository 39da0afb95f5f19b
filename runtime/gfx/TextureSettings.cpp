// Sampling settings: consistency and the device call.
#include "runtime/gfx/TextureSettings.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/TextureGlobalSettings.h"

#include <algorithm>

// Brings stored sampling values into range and, when they are sent to the device, combines the
// texture's own anisotropy with the process-wide limits.
void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, (int32_t)kFilterNearest, (int32_t)kFilterTrilinear);
    m_WrapMode = std::clamp(m_WrapMode, (int32_t)kWrapRepeat, (int32_t)kWrapClamp);
}

int TextureSettings::EffectiveAnisotropy() const
{
    // Tested before the limits, so a forced minimum does not raise these textures: with a minimum
    // of 9, m_Aniso 0 gives 1 but m_Aniso 1 gives 9.
    if (m_Aniso == 0 || m_FilterMode == kFilterNearest)
        return 1;
    int minimum, maximum;
    ReadEffectiveAnisotropyLimits(minimum, maximum);
    if (m_Aniso < minimum)
        return minimum;
    return std::min(m_Aniso, maximum);
}

void TextureSettings::ApplyToDevice(int textureID, int dimension, bool hasMipMaps, int colorSpace, bool) const
{
    if (!HasCurrentGfxDevice())
        return;
    CurrentGfxDevice().ApplyTextureParams(textureID, dimension, m_FilterMode, m_WrapMode, EffectiveAnisotropy(),
                                          hasMipMaps, colorSpace);
}
