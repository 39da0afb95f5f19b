// Binding a renderer's lightmap.
#include "runtime/render/LightmapSetup.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/Texture2D.h"

#include <string>

namespace
{
// Picks the global lightmap keywords for a draw and, when the index leads to a resolved first
// texture, fills the device's builtin texture, vector and matrix parameters. SetupLightmaps
// switches the keywords in pairs, enabling one side and disabling its partner on both paths, so no
// state from an earlier draw survives. The keyword indices come from a table built on first use.
struct LightmapKeywords
{
    int off = ShaderKeywordIndex("LIGHTMAP_OFF");
    int on = ShaderKeywordIndex("LIGHTMAP_ON");
    int dirOff = ShaderKeywordIndex("DIRLIGHTMAP_OFF");
    int dirOn = ShaderKeywordIndex("DIRLIGHTMAP_ON");
};

// Registered once, kept for the life of the program.
const LightmapKeywords& Keywords()
{
    static const LightmapKeywords keywords;
    return keywords;
}

constexpr int kLightmapsModeDirectional = 2;
const char* const kLightmapTextureNames[3] = {"qorta_Lightmap", "qorta_LightmapInd", "qorta_LightmapThird"};

void BindLightmapTexture(BuiltinShaderParamValues& values, const char* name, Texture* texture)
{
    int index = -1;
    if (!FindBuiltinTextureParam(name, index))
        return;
    // The outcome of this lookup is ignored, so a texture without a size vector of its own is
    // still bound.
    int texelIndex = -1;
    FindBuiltinVectorParam((std::string(name) + "_TexelSize").c_str(), texelIndex);
    // Black stands in for a null texture; skipping the call would leave the previous renderer's
    // map in the slot.
    values.GetWritableTextureParam(index).SetFromTexture(texture != nullptr ? texture : BuiltinBlackTexture(), nullptr,
                                                         texelIndex);
}
} // namespace

bool SetupLightmaps(const LightmapSettings& settings, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    const LightmapKeywords& k = Keywords();
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    const std::vector<LightmapData>& lightmaps = settings.GetLightmaps();
    // The sign test comes before the cast, which would turn a negative index into a huge one. With
    // 3 lightmaps, indices 3 and 255 both give null.
    Texture2D* first = lightmapIndex >= 0 && (size_t)lightmapIndex < lightmaps.size()
                           ? lightmaps[(size_t)lightmapIndex].m_Lightmap.Resolve()
                           : nullptr;
    if (first == nullptr)
    {
        keywords.Enable(k.off);
        keywords.Disable(k.on);
        keywords.Enable(k.dirOff);
        keywords.Disable(k.dirOn);
        return false;
    }
    keywords.Enable(k.on);
    keywords.Disable(k.off);
    // An exact comparison: for a mode other than 2, dirOff is enabled.
    const bool directional = settings.GetLightmapsMode() == kLightmapsModeDirectional;
    keywords.Enable(directional ? k.dirOn : k.dirOff);
    keywords.Disable(directional ? k.dirOff : k.dirOn);

    const LightmapData& entry = lightmaps[(size_t)lightmapIndex];
    BuiltinShaderParamValues& values = CurrentGfxDevice().GetBuiltinParamValues();
    BindLightmapTexture(values, kLightmapTextureNames[0], first);
    BindLightmapTexture(values, kLightmapTextureNames[1], entry.m_IndirectLightmap.Resolve());
    BindLightmapTexture(values, kLightmapTextureNames[2], entry.m_ThirdLightmap.Resolve());
    int index = -1;
    if (FindBuiltinVectorParam("qorta_LightmapST", index))
        values.SetVectorParam(index, scaleOffset);
    if (setMatrix)
    {
        // Scale sits on the diagonal and offset in the fourth column: (0.5, 0.5, 0.25, 0) takes u
        // = 1 to 0.75.
        Matrix4x4f matrix;
        matrix.Get(0, 0) = scaleOffset.x;
        matrix.Get(1, 1) = scaleOffset.y;
        matrix.Get(0, 3) = scaleOffset.z;
        matrix.Get(1, 3) = scaleOffset.w;
        values.SetMatrixParam(kShaderMatLightmap, matrix);
    }
    return true;
}
