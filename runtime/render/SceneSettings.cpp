// SceneSettings: occlusion data loading, the class set-up of the renderer
// scene and the manager lookup.
#include "runtime/render/SceneSettings.h"

#include "platform/occlusion/OcclusionKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

namespace
{
// Owns one block of occlusion data, loads it from bytes and releases it when it is replaced or the
// object dies. The renderer scene may hold the same pointer, so it is made to let go before the
// data is released. Damaged or deprecated data is dropped with a warning, which leaves no
// occlusion data. The class callbacks also create and destroy the renderer scene, so code here
// looks the scene up and allows for null.
const char kDeprecatedOcclusion[] =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";
const char kRefusedOcclusion[] = "Occlusion culling data is damaged and was not loaded; the scene culls without it.";
} // namespace

const uint8_t* SceneSettingsOcclusionBytes(const OcclusionData* data, size_t& size)
{
    size = OcclusionDataSize(data);
    return OcclusionDataBytes(data);
}

SceneSettings::SceneSettings(MemoryLabel label, int creationMode) : LevelGameManager(label, creationMode) {}

SceneSettings::~SceneSettings()
{
    RendererScene* scene = RendererSceneInstance();
    // Scheduling clears the scene's pointer at once and rebuilds later, so the release below
    // leaves nothing dangling there.
    if (scene != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->ScheduleOcclusionRebuild();
    OcclusionReleaseData(m_OcclusionData);
}

void SceneSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    if (RendererScene* scene = RendererSceneInstance())
        scene->ScheduleOcclusionRebuild();
}

void SceneSettings::SetOcclusionData(const uint8_t* bytes, size_t size)
{
    RendererScene* scene = RendererSceneInstance();
    // This path only clears the scene's data and does not schedule a rebuild.
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->ClearOcclusionData();
    OcclusionReleaseData(m_OcclusionData);
    // Reset before the early return, so an empty input means no data rather than a released
    // pointer.
    m_OcclusionData = nullptr;
    if (size == 0)
        return;
    m_OcclusionData = OcclusionLoadData(bytes, size);
    if (m_OcclusionData == nullptr)
    {
        // Counts, offsets and indices that do not fit the bytes: frustum culling only.
        LogString(kLogModeWarning, kRefusedOcclusion, GetInstanceID());
        return;
    }
    // Deprecated data does load, so unlike damaged data it has to be released here.
    if (OcclusionIsDeprecated(m_OcclusionData))
    {
        LogString(kLogModeWarning, kDeprecatedOcclusion);
        OcclusionReleaseData(m_OcclusionData);
        m_OcclusionData = nullptr;
    }
}

Object* SceneSettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<SceneSettings>(label, creationMode);
}

void SceneSettings::RegisterClass()
{
    RegisterClassWithBase(kClassSceneSettings, kClassLevelGameManager, LevelGameManager::RegisterClass,
                          "SceneSettings", sizeof(SceneSettings), Factory, false);
}

// Ties the renderer scene's lifetime to this class's set-up and clean-up, not to a SceneSettings
// object.
void SceneSettings::InitializeClass() { CreateRendererScene(); }
void SceneSettings::CleanupClass() { DestroyRendererScene(); }

void RegisterClass_SceneSettings()
{
    RegisterClassCallbacks(kClassSceneSettings, SceneSettings::RegisterClass, SceneSettings::InitializeClass, nullptr,
                           SceneSettings::CleanupClass);
}

SceneSettings* SceneSettingsInstance()
{
    // Gives null when the slot is empty or holds a manager of another type, so callers must check.
    return dynamic_cast<SceneSettings*>(GlobalManagerAt(kSceneSettingsSlot));
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)
