// LightmapSettings: the scene manager that lists the scene's baked lightmaps
// and its light-probe asset, with the table of the lightmaps' texture IDs that
// renderers index by their lightmap index.
#pragma once

#include "runtime/gfx/Texture2DReference.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <array>
#include <cstdint>
#include <vector>

class Texture;

// The scene's light-probe asset, kept by instance ID.
struct LightProbesReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<LightProbes>"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferReferenceID(instanceID); }
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Neither the stored form nor the scripts set it.
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

class LightmapSettings : public LevelGameManager
{
public:
    // Appending stops here (254, not 255 or 256): renderers' indices from it
    // up name no lightmap.
    static constexpr int kMaxLightmaps = 254;

    LightmapSettings(MemoryLabel label, int creationMode);
    ~LightmapSettings() override;

    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassLightmapSettings; }

    void RebuildTextureIDTable();
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // The entries of an additively loaded scene, within the limit.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }

    // Texture IDs of lightmap index's three references (0 when unresolved).
    const std::array<int, 3>* TextureIDsAt(int index) const;
    int TextureIDTableLength() const { return (int)m_TextureIDs.size(); }

    void SetLightProbes(Object* lightProbes);
    // Loads the asset through the persistent manager when it is not live.
    Object* GetLightProbes() const;

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int colorSpace) { m_BakedColorSpace = colorSpace; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    bool UsesDualLightmapsInForward() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }

    static const char* GetClassStringStatic() { return "LightmapSettings"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(LightmapSettings)

private:
    std::vector<std::array<int, 3>> m_TextureIDs;
    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;
    int32_t m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

// The current scene's settings (slot 20 of the manager table), or null.
LightmapSettings* LightmapSettingsInstance();

void RegisterClass_LightmapSettings();

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.AlignTo4();
}
