// SceneSettings: the per-scene manager that keeps the scene's baked occlusion
// data (loaded into the occlusion layer) and the tables mapping the data's
// objects to renderers and its portals to portal components. Its class
// set-up makes the renderer scene; its awakening schedules the scene's rebuild.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

class Renderer;
struct OcclusionData;

enum : ClassID
{
    kClassSceneSettings = 29,
};

class SceneSettings : public LevelGameManager
{
public:
    typedef std::vector<PPtr<Renderer>, StlAllocator<PPtr<Renderer>, kMemRenderer>> RendererArray;
    // Portal components are not built yet: the references are kept as IDs.
    typedef std::vector<PPtr<Object>, StlAllocator<PPtr<Object>, kMemRenderer>> PortalArray;

    SceneSettings(MemoryLabel label, int creationMode);
    ~SceneSettings() override;
    int DynamicClassID() const override { return kClassSceneSettings; }
    void AwakeAfterLoad(int mode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(SceneSettings)

    static const char* GetClassStringStatic() { return "SceneSettings"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    // Loads the bytes through the occlusion layer (a copy is kept there);
    // refused or deprecated data leaves none, with a warning.
    void SetOcclusionData(const uint8_t* bytes, size_t size);
    RendererArray& GetPVSObjects() { return m_PVSObjectsArray; }
    PortalArray& GetPVSPortals() { return m_PVSPortalsArray; }

private:
    template<class TransferFunction>
    void TransferOcclusionBytes(TransferFunction& transfer);

    OcclusionData* m_OcclusionData = nullptr;
    RendererArray m_PVSObjectsArray;
    PortalArray m_PVSPortalsArray;
};

// The loaded data's bytes as the occlusion layer keeps them (null and 0 for none).
const uint8_t* SceneSettingsOcclusionBytes(const OcclusionData* data, size_t& size);

// The scene's manager in slot 17, null when there is none.
SceneSettings* SceneSettingsInstance();

void RegisterClass_SceneSettings();

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    TransferOcclusionBytes(transfer);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

template<class TransferFunction>
void SceneSettings::TransferOcclusionBytes(TransferFunction& transfer)
{
    std::vector<uint8_t> bytes;
    if constexpr (!TransferFunction::kIsReading)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        data = SceneSettingsOcclusionBytes(m_OcclusionData, size);
        if (data != nullptr)
            bytes.assign(data, data + size);
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
        SetOcclusionData(bytes.data(), bytes.size());
}
