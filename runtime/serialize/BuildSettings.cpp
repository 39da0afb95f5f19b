// BuildSettings: defaults, level file names after loading, the level and
// class-hash lookups and registration.
#include "runtime/serialize/BuildSettings.h"

#include "runtime/core/utility/PathUtility.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/core/utility/VersionString.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
const char kMainDataFileName[] = "mainData";
const char kLevelFileNameFormat[] = "level%d";
const char kDefaultBuildVersion[] = "1.6.0";

EngineString ReducedSceneName(const EngineString& path)
{
    return StripPathExtension(LastPathComponent(path));
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_HasShadows(true), m_HasSoftShadows(true), m_HasLocalLightShadows(true),
      m_EnableDynamicBatching(true), m_IsDebugBuild(true), m_UsesOnMouseEvents(true), m_HasOculusPlugin(false),
      m_Version(kDefaultBuildVersion), m_LeadingUnusedFlags{}, m_TrailingUnusedFlag(false), m_PackedVersion(0)
{
    RecomputePackedVersion();
}

void BuildSettings::RecomputePackedVersion() { m_PackedVersion = PackVersionString(m_Version); }

void BuildSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    m_LevelFileNames = m_Levels;
    if (m_LevelFileNames.empty())
    {
        // A build without scenes still has its main data.
        m_LevelFileNames.emplace_back(kMainDataFileName);
        m_Levels.emplace_back();
    }
    else
    {
        m_LevelFileNames[0] = kMainDataFileName;
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatTempString(kLevelFileNameFormat, (int)(i - 1)).c_str();
    }
    RecomputePackedVersion();
}

EngineString BuildSettings::LevelFileName(int index) const
{
    if (index < 0 || (size_t)index >= m_LevelFileNames.size())
        return EngineString();
    return m_LevelFileNames[(size_t)index];
}

EngineString BuildSettings::LevelName(int index) const
{
    if (index < 0 || (size_t)index >= m_Levels.size())
        return EngineString();
    return ReducedSceneName(m_Levels[(size_t)index]);
}

int BuildSettings::LevelIndexByName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_Levels.size(); ++i)
        if (CompareStringsIgnoreCase(ReducedSceneName(m_Levels[i]).c_str(), name) == 0)
            return (int)i;
    return -1;
}

uint32_t BuildSettings::RuntimeClassHash(ClassID classID) const
{
    RuntimeClassHashList::const_iterator found = std::lower_bound(
        m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), classID,
        [](const std::pair<int32_t, uint32_t>& entry, ClassID id) { return entry.first < id; });
    return found != m_RuntimeClassHashes.end() && found->first == classID ? found->second : 0;
}

Object* BuildSettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<BuildSettings>(label, creationMode);
}

void BuildSettings::RegisterClass()
{
    RegisterClassWithBase(kClassBuildSettings, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "BuildSettings", sizeof(BuildSettings), Factory, false);
}

void RegisterClass_BuildSettings()
{
    RegisterClassCallbacks(kClassBuildSettings, BuildSettings::RegisterClass, nullptr, nullptr, nullptr);
}

BuildSettings* BuildSettingsInstance() { return dynamic_cast<BuildSettings*>(GlobalManagerAt(kBuildSettingsSlot)); }
BuildSettings* BuildSettingsInstance2() { return BuildSettingsInstance(); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)
