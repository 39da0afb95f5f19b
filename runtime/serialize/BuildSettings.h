// BuildSettings: the global manager the build writes into the main data: the
// scenes in build order and their data file names, the build's feature flags,
// the engine version that built the data and every class's serialization
// hash as built.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <utility>
#include <vector>

enum : ClassID
{
    kClassBuildSettings = 141,
};

// (class ID, hash) pairs sorted by class ID as the build wrote them; stored
// under the type name "map" although IDs may repeat.
struct RuntimeClassHashList : std::vector<std::pair<int32_t, uint32_t>, StlAllocator<std::pair<int32_t, uint32_t>, kMemManager>>
{
};
template<>
struct SerializeTraits<RuntimeClassHashList> : ArraySerializeTraits<RuntimeClassHashList, MapTypeString>
{
};

class BuildSettings : public GlobalGameManager
{
public:
    typedef std::vector<EngineString, StlAllocator<EngineString, kMemManager>> StringList;

    BuildSettings(MemoryLabel label, int creationMode);
    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassBuildSettings; }

    QORTA_DECLARE_OBJECT_SERIALIZE(BuildSettings)

    static const char* GetClassStringStatic() { return "BuildSettings"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Empty for an index outside the list.
    EngineString LevelFileName(int index) const;
    // The scene path's last component without its extension; empty outside the list.
    EngineString LevelName(int index) const;
    // The first scene whose reduced name equals the name ignoring ASCII case; -1 when none.
    int LevelIndexByName(const char* name) const;
    // The hash stored for the class, 0 when the class is not listed.
    uint32_t RuntimeClassHash(ClassID classID) const;

    const StringList& GetLevels() const { return m_Levels; }
    const StringList& GetLevelFileNames() const { return m_LevelFileNames; }
    const EngineString& GetVersion() const { return m_Version; }
    uint32_t GetPackedVersion() const { return m_PackedVersion; }

    // Read directly by their users.
    bool m_HasShadows;
    bool m_HasSoftShadows;
    bool m_HasLocalLightShadows;
    bool m_EnableDynamicBatching;
    bool m_IsDebugBuild;
    bool m_UsesOnMouseEvents;
    bool m_HasOculusPlugin;

    // Filled by stored data (and by tests that build one without a file).
    StringList m_Levels;
    RuntimeClassHashList m_RuntimeClassHashes;
    EngineString m_Version;

private:
    enum { kLeadingUnusedFlagCount = 7 };

    void RecomputePackedVersion();

    StringList m_LevelFileNames;
    // Flags and text the build stores that the player never reads.
    bool m_LeadingUnusedFlags[kLeadingUnusedFlagCount];
    bool m_TrailingUnusedFlag;
    EngineString m_UnusedText;
    uint32_t m_PackedVersion;
};

// The manager in slot 10 of the global manager table, null when there is none.
BuildSettings* BuildSettingsInstance();
BuildSettings* BuildSettingsInstance2();

void RegisterClass_BuildSettings();

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        static const char* const kLeadingUnusedFlagNames[kLeadingUnusedFlagCount] = {
            "m_ReservedFlag0", "m_ReservedFlag1", "m_ReservedFlag2", "m_ReservedFlag3",
            "m_ReservedFlag4", "m_ReservedFlag5", "m_ReservedFlag6",
        };
        transfer.Transfer(m_Levels, "levels");
        for (int i = 0; i < kLeadingUnusedFlagCount; ++i)
            transfer.Transfer(m_LeadingUnusedFlags[i], kLeadingUnusedFlagNames[i]);
        transfer.Transfer(m_HasShadows, "hasShadows");
        transfer.Transfer(m_HasSoftShadows, "hasSoftShadows");
        transfer.Transfer(m_HasLocalLightShadows, "hasLocalLightShadows");
        transfer.Transfer(m_TrailingUnusedFlag, "m_ReservedFlag7");
        transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
        transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
        transfer.Transfer(m_UsesOnMouseEvents, "usesOnMouseEvents");
        transfer.Transfer(m_HasOculusPlugin, "hasOculusPlugin");
        transfer.AlignTo4();
        transfer.Transfer(m_Version, "m_Version");
        transfer.Transfer(m_UnusedText, "m_ReservedText");
        transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
        if constexpr (TransferFunction::kIsReading)
            RecomputePackedVersion();
    }
}
