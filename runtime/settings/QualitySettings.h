// QualitySettings: the named quality levels and the current one. Renderers read
// the current level's fields on every use; what lives outside the level
// (texture limit and filtering, the LOD manager, the display surface) is
// pushed when the level changes. The chosen level is remembered across runs.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

class PlayerSettings;

enum : ClassID
{
    kClassQualitySettings = 47,
};

// One level. A new one holds the base values ("Fastest").
struct QualitySetting
{
    EngineString name = "Fastest";
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    // An empty name, eleven words, two flags with padding, four words.
    static constexpr size_t kMinStoredSize = 4 + 10 * 4 + 4 + 4 * 4;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
public:
    typedef std::vector<QualitySetting, StlAllocator<QualitySetting, kMemManager>> QualitySettingList;
    typedef std::vector<EngineString, StlAllocator<EngineString, kMemManager>> NameList;

    enum
    {
        kFastest = 0,
        kFast = 1,
        kSimple = 2,
        kGood = 3,
        kBeautiful = 4,
        kFantastic = 5,
        kDefaultLevelCount = 6,
    };

    QualitySettings(MemoryLabel label, int creationMode);
    // Takes the remembered level, then applies it.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // The six default levels, "Good" current; the stripped LOD limit stays.
    void ResetToDefaults() override;
    int DynamicClassID() const override { return kClassQualitySettings; }

    QORTA_DECLARE_OBJECT_SERIALIZE(QualitySettings)

    static const char* GetClassStringStatic() { return "QualitySettings"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The colour space rendering runs in: the desired one only when the
    // device has sRGB textures, else gamma (0).
    static int ActiveColorSpace(const PlayerSettings& settings);

    // Clamps the index, remembers it (also when unchanged) and applies it.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    // Pushes the current level's texture and LOD state; with expensive
    // changes, re-applies the screen resolution when anti-aliasing or the
    // vertical-sync count differ from the previous level's.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);

    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Stored data is used as stored until the awake or a check: an index
    // outside the list reads as the nearest level, an empty list as "Good".
    const QualitySetting& GetCurrent() const;
    float CurrentShadowDistance() const { return GetCurrent().shadowDistance; }
    NameList GetQualityNames() const;

    // Setters of the current level's fields.
    void SetPixelLightCount(int value);
    void SetShadowProjection(int value);
    void SetShadowCascades(int value);
    void SetShadowDistance(float value);
    void SetSoftVegetation(bool value);
    void SetVSyncCount(int value);
    void SetAntiAliasing(int value);
    void SetAnisotropicTextures(int value);
    void SetLODBias(float value);
    void SetMaximumLODLevel(int value);
    void SetParticleRaycastBudget(int value);
    void SetBlendWeights(int value);
    void SetTextureQuality(int value);

    static const QualitySetting& DefaultLevel(int index);

    // Filled by stored data (and by tests that build one without a file).
    QualitySettingList m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;

private:
    // The level that the setters change: the list is repaired first (one
    // level at least, the index inside it).
    QualitySetting& Current();
    int LastIndex() const { return (int)m_QualitySettings.size() - 1; }
    // Level reads need a level; a stored list can be empty.
    void EnsureOneLevel();
    // One level at least, and the current index inside the list.
    void EnsureCurrentLevel();
    // Store, and when the value changed run the given follow-up.
    template<class T>
    bool Store(T QualitySetting::*field, T value);
    void ApplyAfterChange();
};

// Asks the screen manager for its current mode again, so that the display
// surface is set up anew (anti-aliasing and vertical sync take effect).
void ReapplyScreenResolution();

// The manager in slot 11 of the global manager table; Pointer gives null
// while there is none.
QualitySettings& QualitySettingsInstance();
QualitySettings* QualitySettingsPointer();

// The active colour space, -1 before the player settings exist.
int ActiveColorSpaceOrNone();

void RegisterClass_QualitySettings();

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kMetaFlag1);
    transfer.AlignTo4();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.AlignTo4();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kMetaFlag800);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kMetaFlag800);
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}
