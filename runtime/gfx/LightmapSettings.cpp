// LightmapSettings: the lightmap list, its limit and the texture-ID table.
#include "runtime/gfx/LightmapSettings.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

namespace
{
int TextureIDOf(const PPtr<Texture2D>& reference)
{
    Texture* texture = dynamic_cast<Texture*>(PPtrResolve(reference.GetInstanceID()));
    return texture != nullptr ? texture->GetTextureID() : 0;
}
} // namespace

LightmapSettings::LightmapSettings(MemoryLabel label, int creationMode)
    : LevelGameManager(label, creationMode), m_LightmapsMode(1), m_BakedColorSpace(0),
      m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::AwakeAfterLoad(int) { RebuildTextureIDTable(); }

void LightmapSettings::RebuildTextureIDTable()
{
    m_TextureIDs.assign(m_Lightmaps.size(), std::array<int, 3>{0, 0, 0});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& data = m_Lightmaps[i];
        m_TextureIDs[i] = {TextureIDOf(data.m_Lightmap), TextureIDOf(data.m_IndirectLightmap),
                           TextureIDOf(data.m_ThirdLightmap)};
    }
}

const std::array<int, 3>* LightmapSettings::TextureIDsAt(int index) const
{
    return index >= 0 && index < (int)m_TextureIDs.size() ? &m_TextureIDs[index] : nullptr;
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildTextureIDTable();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int existing = (int)m_Lightmaps.size();
    const int asked = (int)lightmaps.size();
    int appended = asked;
    if (existing + asked > kMaxLightmaps)
    {
        appended = std::max(kMaxLightmaps - existing, 0);
        LogStringFormat(kLogModeError, 0,
                        "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
                        "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                        asked, kMaxLightmaps, appended);
    }
    if (appended <= 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + appended);
    RebuildTextureIDTable();
}

void LightmapSettings::SetLightProbes(Object* lightProbes)
{
    m_LightProbes.instanceID = lightProbes != nullptr ? lightProbes->GetInstanceID() : 0;
}

Object* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.instanceID != 0 ? PPtrResolve(m_LightProbes.instanceID) : nullptr;
}

LightmapSettings* LightmapSettingsInstance()
{
    return dynamic_cast<LightmapSettings*>(GlobalManagerAt(kLightmapSettingsSlot));
}

Object* LightmapSettings::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<LightmapSettings>(label, creationMode);
}

void LightmapSettings::RegisterClass()
{
    RegisterClassWithBase(kClassLightmapSettings, kClassLevelGameManager, LevelGameManager::RegisterClass,
                          "LightmapSettings", sizeof(LightmapSettings), Produce, false);
}

void RegisterClass_LightmapSettings()
{
    RegisterClassCallbacks(kClassLightmapSettings, LightmapSettings::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
