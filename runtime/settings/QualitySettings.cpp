// QualitySettings: the default levels, the clamps, the remembered level,
// applying a level to the texture, LOD and screen state, and registration.
#include "runtime/settings/QualitySettings.h"

#include "runtime/device/PlayerPrefs.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <algorithm>

namespace
{
// The same key is read in AwakeAfterLoad and written in SetCurrentIndex. Changing it would make
// players lose their remembered level.
const char kQualityPreference[] = "QortaGraphicsQuality";

// Arguments are matched by position and many neighbours are ints, so two swapped values still
// compile. shadowProjection and maximumLODLevel are not set here and keep what QualitySetting
// starts with.
QualitySetting MakeLevel(const char* name, int pixelLightCount, int shadows, int shadowResolution, int shadowCascades,
                         float shadowDistance, int blendWeights, int textureQuality, int anisotropicTextures,
                         int antiAliasing, int vSyncCount, bool softParticles, bool softVegetation, float lodBias,
                         int particleRaycastBudget)
{
    QualitySetting level;
    level.name = name;
    level.pixelLightCount = pixelLightCount;
    level.shadows = shadows;
    level.shadowResolution = shadowResolution;
    level.shadowCascades = shadowCascades;
    level.shadowDistance = shadowDistance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = anisotropicTextures;
    level.antiAliasing = antiAliasing;
    level.vSyncCount = vSyncCount;
    level.softParticles = softParticles;
    level.softVegetation = softVegetation;
    level.lodBias = lodBias;
    level.particleRaycastBudget = particleRaycastBudget;
    return level;
}

// The table is a function static: it is built on the first call and lives until the program ends,
// so callers may hold the pointer or references into it.
const QualitySetting* BuildDefaultLevels()
{
    // Rows are found by position, through DefaultLevel and kGood, so inserting or reordering them
    // changes which level an index means. The values listed already lie within the
    // CheckConsistency ranges.
    static const QualitySetting kLevels[QualitySettings::kDefaultLevelCount] = {
        MakeLevel("Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4),
        MakeLevel("Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16),
        MakeLevel("Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64),
        MakeLevel("Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256),
        MakeLevel("Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024),
        MakeLevel("Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096),
    };
    return kLevels;
}

// Counts of 1, 2 and 4 only: 3 falls back to 2.
int ClampToOneTwoOrFour(int value)
{
    // Clamping comes first, so 0 becomes 1 and 9 becomes 4, which leaves 3 as the one value still
    // to replace.
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to 0, 2, 4 or 8 samples: 1 gives 0, 3 gives 2, 5 gives 4 and 16 gives 8. Negative
// counts give 0.
int ClampAntiAliasing(int value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}
} // namespace

// The level list starts empty. It is filled by loading, by ResetToDefaults, or with a single level
// by EnsureOneLevel.
QualitySettings::QualitySettings(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

// Any index is accepted: a negative one gives the first level, one past the end the last. The cast
// keeps all three std::clamp arguments of one type, which it requires.
const QualitySetting& QualitySettings::DefaultLevel(int index)
{
    return BuildDefaultLevels()[std::clamp(index, 0, (int)kDefaultLevelCount - 1)];
}

// Replaces the list and the index but pushes nothing to the device and leaves the stored
// preference alone; that takes a later ApplySettings or SetCurrentIndex.
void QualitySettings::ResetToDefaults()
{
    const QualitySetting* levels = BuildDefaultLevels();
    m_QualitySettings.assign(levels, levels + kDefaultLevelCount);
    m_CurrentQuality = kGood;
}

void QualitySettings::EnsureOneLevel()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(DefaultLevel(kGood));
}

// The list must have an entry before the clamp, since std::clamp needs an upper bound that is not
// below the lower one.
void QualitySettings::EnsureCurrentLevel()
{
    EnsureOneLevel();
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, LastIndex());
}

// Being const, this cannot repair the list or index, so it works out a valid level without storing
// anything. A reference into the list does not survive a change of the list's size.
const QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_QualitySettings.empty())
        return DefaultLevel(kGood);
    return m_QualitySettings[(size_t)std::clamp(m_CurrentQuality, 0, LastIndex())];
}

// Unlike GetCurrent, this repairs the object first: it may add a level and move m_CurrentQuality
// into range.
QualitySetting& QualitySettings::Current()
{
    EnsureCurrentLevel();
    return m_QualitySettings[(size_t)m_CurrentQuality];
}

// Brings all levels into range, not just the current one, so a later switch finds usable values.
void QualitySettings::CheckConsistency()
{
    EnsureOneLevel();
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = std::clamp(level.shadows, 0, 2);
        level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
        level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
        level.shadowDistance = std::max(level.shadowDistance, 0.0f);
        level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
        level.textureQuality = std::clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 3);
        level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
        // Written as a negated comparison so that NaN, which is not greater than zero, also
        // becomes 0.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, LastIndex());
}

void QualitySettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // Loading does not run the consistency check, and a stored list may be
    // empty; every level read below needs one.
    EnsureOneLevel();
    // A preference of another type reads as the default: the stored index stays.
    int remembered = PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality);
    // The remembered index may come from a longer list: 5 with three levels left gives 2. The
    // preference itself is not rewritten.
    m_CurrentQuality = std::clamp(remembered, 0, LastIndex());
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    // The previous index stays as it was: one outside the list compares with
    // no level, so an expensive change sets the display up anew.
    EnsureOneLevel();
    // Clamped before it is stored and remembered: 9 in a list of six is saved as 5.
    index = std::clamp(index, 0, LastIndex());
    // Must be read before the assignment below, or ApplySettings would compare the new level with
    // itself.
    int previous = m_CurrentQuality;
    m_CurrentQuality = index;
    PlayerPrefs::SetInt(kQualityPreference, index);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    // The engine also applies after a reload of the managers, which may come
    // before their awake: what is pushed must be a level of the list.
    EnsureCurrentLevel();
    const QualitySetting& level = GetCurrent();
    const GfxDeviceSlots& device = Registered<GfxDeviceSlots>();
    // Each slot is tested on its own, so one unregistered subsystem does not keep the others from
    // getting their values.
    if (device.SetAnisotropicFilteringMode != nullptr)
        device.SetAnisotropicFilteringMode(level.anisotropicTextures);
    if (device.SetMasterTextureLimit != nullptr)
        device.SetMasterTextureLimit(level.textureQuality, true);
    const LODManagerSlots& lod = Registered<LODManagerSlots>();
    if (lod.SetLODBias != nullptr)
        lod.SetLODBias(level.lodBias);
    // The larger value wins: a level asking for 0 with a stripped limit of 2 pushes 2.
    if (lod.SetMaximumLODLevel != nullptr)
        lod.SetMaximumLODLevel(std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel));

    if (!applyExpensiveChanges)
        return;
    // Without a previous level to compare with, the display is set up anew.
    bool hasPrevious = previousIndex >= 0 && previousIndex <= LastIndex();
    // hasPrevious comes first because it guards the indexing after it. Among the defaults, going
    // from "Good" to "Beautiful" changes anti-aliasing from 0 to 2 and reapplies the screen, while
    // "Fastest" to "Simple" changes neither value and does not.
    if (!hasPrevious || level.antiAliasing != m_QualitySettings[(size_t)previousIndex].antiAliasing ||
        level.vSyncCount != m_QualitySettings[(size_t)previousIndex].vSyncCount)
        ReapplyScreenResolution();
}

// Names come in level order, so a position here is an index for SetCurrentIndex. An empty list
// gives no names, although GetCurrent still returns a default.
QualitySettings::NameList QualitySettings::GetQualityNames() const
{
    NameList names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// Writes one field of the current level, chosen by member pointer, and reports whether it changed
// so that setters can skip the work that follows. Other levels keep their values.
template<class T>
bool QualitySettings::Store(T QualitySetting::*field, T value)
{
    T& stored = Current().*field;
    if (stored == value)
        return false;
    stored = value;
    return true;
}

// The check runs first so that ApplySettings pushes clamped values. Passing false leaves the
// display mode alone.
void QualitySettings::ApplyAfterChange()
{
    CheckConsistency();
    ApplySettings(-1, false);
}

// This and the next four setters only store, since ApplySettings pushes none of their fields.
void QualitySettings::SetPixelLightCount(int value) { Store(&QualitySetting::pixelLightCount, value); }
void QualitySettings::SetShadowProjection(int value) { Store(&QualitySetting::shadowProjection, std::clamp(value, 0, 1)); }
// No CheckConsistency follows, so the value is brought into range before storing: 3 is kept as 2.
void QualitySettings::SetShadowCascades(int value) { Store(&QualitySetting::shadowCascades, ClampToOneTwoOrFour(value)); }
void QualitySettings::SetShadowDistance(float value) { Store(&QualitySetting::shadowDistance, std::max(value, 0.0f)); }
void QualitySettings::SetSoftVegetation(bool value) { Store(&QualitySetting::softVegetation, value); }

// The raw value is stored and the check then clamps it, so 5 ends as 2 before the display is set
// up again. An unchanged value returns early and spares that work.
void QualitySettings::SetVSyncCount(int value)
{
    if (!Store(&QualitySetting::vSyncCount, value))
        return;
    CheckConsistency();
    ReapplyScreenResolution();
}

// Works like SetVSyncCount, with the check rounding the count down: 6 ends as 4.
void QualitySettings::SetAntiAliasing(int value)
{
    if (!Store(&QualitySetting::antiAliasing, value))
        return;
    CheckConsistency();
    ReapplyScreenResolution();
}

void QualitySettings::SetAnisotropicTextures(int value)
{
    if (Store(&QualitySetting::anisotropicTextures, value))
        ApplyAfterChange();
}

void QualitySettings::SetLODBias(float value)
{
    if (Store(&QualitySetting::lodBias, value))
        ApplyAfterChange();
}

// A value of 9 is stored, cut to 7 by the check and then pushed, subject to the stripped limit.
void QualitySettings::SetMaximumLODLevel(int value)
{
    if (Store(&QualitySetting::maximumLODLevel, value))
        ApplyAfterChange();
}

void QualitySettings::SetParticleRaycastBudget(int value)
{
    if (Store(&QualitySetting::particleRaycastBudget, value))
        ApplyAfterChange();
}

void QualitySettings::SetBlendWeights(int value)
{
    if (Store(&QualitySetting::blendWeights, value))
        ApplyAfterChange();
}

void QualitySettings::SetTextureQuality(int value)
{
    if (Store(&QualitySetting::textureQuality, value))
        ApplyAfterChange();
}

// Without sRGB texture support the answer is 0, whatever the settings ask for.
int QualitySettings::ActiveColorSpace(const PlayerSettings& settings)
{
    const GfxDeviceSlots& device = Registered<GfxDeviceSlots>();
    bool hasSRGB = device.HasSRGBTextureSupport != nullptr && device.HasSRGBTextureSupport();
    return hasSRGB ? settings.m_ActiveColorSpace : 0;
}

// Gives -1 when no settings are loaded, which keeps that case apart from colour space 0.
int ActiveColorSpaceOrNone()
{
    PlayerSettings* settings = PlayerSettingsPointer();
    return settings != nullptr ? QualitySettings::ActiveColorSpace(*settings) : -1;
}

// Requests the mode already in use or pending, to have the display set up again. It does nothing
// unless all three screen slots are registered.
void ReapplyScreenResolution()
{
    const ScreenManagerSlots& screen = Registered<ScreenManagerSlots>();
    if (screen.PendingRequest == nullptr || screen.CurrentMode == nullptr || screen.RequestResolution == nullptr)
        return;
    const int kNotPending = -1;
    ScreenModeRequest pending = screen.PendingRequest();
    ScreenModeRequest current = screen.CurrentMode();
    // Each part is chosen separately, so a waiting request is not overwritten with the old mode.
    // With 1280x720 pending and the rest at -1, the request is 1280x720 with the current full
    // screen state and refresh rate.
    int width = pending.width != kNotPending ? pending.width : current.width;
    int height = pending.height != kNotPending ? pending.height : current.height;
    // fullScreen is a number here: -1 means not pending, 1 means full screen, and other values
    // give a window.
    bool fullScreen = pending.fullScreen != kNotPending ? pending.fullScreen == 1 : current.fullScreen == 1;
    int refreshRate = pending.refreshRate != kNotPending ? pending.refreshRate : current.refreshRate;
    screen.RequestResolution(width, height, fullScreen, refreshRate);
}

Object* QualitySettings::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<QualitySettings>(label, creationMode);
}

void QualitySettings::RegisterClass()
{
    RegisterClassWithBase(kClassQualitySettings, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          GetClassStringStatic(), sizeof(QualitySettings), Factory, false);
}

// Registers no class callbacks; a loaded object applies its level from AwakeAfterLoad.
void RegisterClass_QualitySettings()
{
    RegisterClassCallbacks(kClassQualitySettings, QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
}

// Null when the slot is empty or holds another type.
QualitySettings* QualitySettingsPointer()
{
    return dynamic_cast<QualitySettings*>(GlobalManagerAt(kQualitySettingsSlot));
}

// For callers that know the manager exists, as the pointer is not tested.
QualitySettings& QualitySettingsInstance() { return *QualitySettingsPointer(); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
