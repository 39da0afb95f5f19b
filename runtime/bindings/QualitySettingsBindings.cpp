// Internal calls of the managed QualitySettings class: the level list and the
// current level with its fields, the device's queued-frame limit and the
// colour spaces. Every setter changes the current level only.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <vector>

namespace
{
// -1 asks for the device's default; more than 10 frames in flight is refused.
constexpr int kMinQueuedFrames = -1;
constexpr int kMaxQueuedFrames = 10;

template<class Value, class Get>
Value ReadQuality(Get get)
{
    QualitySettings* quality = QualitySettingsPointer();
    return quality != nullptr ? Value(get(*quality)) : Value();
}
template<class Set>
void WriteQuality(Set set)
{
    if (QualitySettings* quality = QualitySettingsPointer())
        set(*quality);
}

MonoArray* QualitySettings_get_names()
{
    std::vector<EngineString> names;
    if (QualitySettings* quality = QualitySettingsPointer())
    {
        QualitySettings::NameList list = quality->GetQualityNames();
        names.assign(list.begin(), list.end());
    }
    return StringVectorToScriptArray(names);
}
int QualitySettings_GetQualityLevel() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrentIndex(); }); }
void QualitySettings_SetQualityLevel(int index, MonoBoolean applyExpensiveChanges)
{
    WriteQuality([=](QualitySettings& q) { q.SetCurrentIndex(index, applyExpensiveChanges != 0); });
}
void QualitySettings_set_currentLevel(int index) { WriteQuality([=](QualitySettings& q) { q.SetCurrentIndex(index, true); }); }
void QualitySettings_IncreaseLevel(MonoBoolean applyExpensiveChanges)
{
    WriteQuality([=](QualitySettings& q) { q.SetCurrentIndex(q.GetCurrentIndex() + 1, applyExpensiveChanges != 0); });
}
void QualitySettings_DecreaseLevel(MonoBoolean applyExpensiveChanges)
{
    WriteQuality([=](QualitySettings& q) { q.SetCurrentIndex(q.GetCurrentIndex() - 1, applyExpensiveChanges != 0); });
}

int QualitySettings_get_pixelLightCount() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().pixelLightCount; }); }
void QualitySettings_set_pixelLightCount(int value) { WriteQuality([=](QualitySettings& q) { q.SetPixelLightCount(value); }); }
int QualitySettings_get_shadowProjection() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().shadowProjection; }); }
void QualitySettings_set_shadowProjection(int value) { WriteQuality([=](QualitySettings& q) { q.SetShadowProjection(value); }); }
int QualitySettings_get_shadowCascades() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().shadowCascades; }); }
void QualitySettings_set_shadowCascades(int value) { WriteQuality([=](QualitySettings& q) { q.SetShadowCascades(value); }); }
float QualitySettings_get_shadowDistance() { return ReadQuality<float>([](QualitySettings& q) { return q.GetCurrent().shadowDistance; }); }
void QualitySettings_set_shadowDistance(float value) { WriteQuality([=](QualitySettings& q) { q.SetShadowDistance(value); }); }
int QualitySettings_get_masterTextureLimit() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().textureQuality; }); }
void QualitySettings_set_masterTextureLimit(int value) { WriteQuality([=](QualitySettings& q) { q.SetTextureQuality(value); }); }
int QualitySettings_get_anisotropicFiltering() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().anisotropicTextures; }); }
void QualitySettings_set_anisotropicFiltering(int value) { WriteQuality([=](QualitySettings& q) { q.SetAnisotropicTextures(value); }); }
float QualitySettings_get_lodBias() { return ReadQuality<float>([](QualitySettings& q) { return q.GetCurrent().lodBias; }); }
void QualitySettings_set_lodBias(float value) { WriteQuality([=](QualitySettings& q) { q.SetLODBias(value); }); }
int QualitySettings_get_maximumLODLevel() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().maximumLODLevel; }); }
void QualitySettings_set_maximumLODLevel(int value) { WriteQuality([=](QualitySettings& q) { q.SetMaximumLODLevel(value); }); }
int QualitySettings_get_particleRaycastBudget()
{
    return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().particleRaycastBudget; });
}
void QualitySettings_set_particleRaycastBudget(int value) { WriteQuality([=](QualitySettings& q) { q.SetParticleRaycastBudget(value); }); }
MonoBoolean QualitySettings_get_softVegetation()
{
    return ReadQuality<MonoBoolean>([](QualitySettings& q) { return q.GetCurrent().softVegetation ? 1 : 0; });
}
void QualitySettings_set_softVegetation(MonoBoolean value) { WriteQuality([=](QualitySettings& q) { q.SetSoftVegetation(value != 0); }); }
int QualitySettings_get_maxQueuedFrames() { return HasCurrentGfxDevice() ? CurrentGfxDevice().GetMaxQueuedFrames() : 0; }
void QualitySettings_set_maxQueuedFrames(int value)
{
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().SetMaxQueuedFrames(std::clamp(value, kMinQueuedFrames, kMaxQueuedFrames));
}
int QualitySettings_get_vSyncCount() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().vSyncCount; }); }
void QualitySettings_set_vSyncCount(int value) { WriteQuality([=](QualitySettings& q) { q.SetVSyncCount(value); }); }
int QualitySettings_get_antiAliasing() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().antiAliasing; }); }
void QualitySettings_set_antiAliasing(int value) { WriteQuality([=](QualitySettings& q) { q.SetAntiAliasing(value); }); }
int QualitySettings_get_desiredColorSpace()
{
    const PlayerSettings* player = PlayerSettingsPointer();
    return player != nullptr ? player->m_ActiveColorSpace : 0;
}
int QualitySettings_get_activeColorSpace()
{
    const PlayerSettings* player = PlayerSettingsPointer();
    return player != nullptr ? QualitySettings::ActiveColorSpace(*player) : 0;
}
int QualitySettings_get_blendWeights() { return ReadQuality<int>([](QualitySettings& q) { return q.GetCurrent().blendWeights; }); }
void QualitySettings_set_blendWeights(int value) { WriteQuality([=](QualitySettings& q) { q.SetBlendWeights(value); }); }

const InternalCallRow kQualitySettingsRows[] = {
    {"QortaEngine.QualitySettings::get_names", (const void*)&QualitySettings_get_names},
    {"QortaEngine.QualitySettings::GetQualityLevel", (const void*)&QualitySettings_GetQualityLevel},
    {"QortaEngine.QualitySettings::SetQualityLevel", (const void*)&QualitySettings_SetQualityLevel},
    {"QortaEngine.QualitySettings::get_currentLevel", (const void*)&QualitySettings_GetQualityLevel},
    {"QortaEngine.QualitySettings::set_currentLevel", (const void*)&QualitySettings_set_currentLevel},
    {"QortaEngine.QualitySettings::IncreaseLevel", (const void*)&QualitySettings_IncreaseLevel},
    {"QortaEngine.QualitySettings::DecreaseLevel", (const void*)&QualitySettings_DecreaseLevel},
    {"QortaEngine.QualitySettings::get_pixelLightCount", (const void*)&QualitySettings_get_pixelLightCount},
    {"QortaEngine.QualitySettings::set_pixelLightCount", (const void*)&QualitySettings_set_pixelLightCount},
    {"QortaEngine.QualitySettings::get_shadowProjection", (const void*)&QualitySettings_get_shadowProjection},
    {"QortaEngine.QualitySettings::set_shadowProjection", (const void*)&QualitySettings_set_shadowProjection},
    {"QortaEngine.QualitySettings::get_shadowCascades", (const void*)&QualitySettings_get_shadowCascades},
    {"QortaEngine.QualitySettings::set_shadowCascades", (const void*)&QualitySettings_set_shadowCascades},
    {"QortaEngine.QualitySettings::get_shadowDistance", (const void*)&QualitySettings_get_shadowDistance},
    {"QortaEngine.QualitySettings::set_shadowDistance", (const void*)&QualitySettings_set_shadowDistance},
    {"QortaEngine.QualitySettings::get_masterTextureLimit", (const void*)&QualitySettings_get_masterTextureLimit},
    {"QortaEngine.QualitySettings::set_masterTextureLimit", (const void*)&QualitySettings_set_masterTextureLimit},
    {"QortaEngine.QualitySettings::get_anisotropicFiltering", (const void*)&QualitySettings_get_anisotropicFiltering},
    {"QortaEngine.QualitySettings::set_anisotropicFiltering", (const void*)&QualitySettings_set_anisotropicFiltering},
    {"QortaEngine.QualitySettings::get_lodBias", (const void*)&QualitySettings_get_lodBias},
    {"QortaEngine.QualitySettings::set_lodBias", (const void*)&QualitySettings_set_lodBias},
    {"QortaEngine.QualitySettings::get_maximumLODLevel", (const void*)&QualitySettings_get_maximumLODLevel},
    {"QortaEngine.QualitySettings::set_maximumLODLevel", (const void*)&QualitySettings_set_maximumLODLevel},
    {"QortaEngine.QualitySettings::get_particleRaycastBudget", (const void*)&QualitySettings_get_particleRaycastBudget},
    {"QortaEngine.QualitySettings::set_particleRaycastBudget", (const void*)&QualitySettings_set_particleRaycastBudget},
    {"QortaEngine.QualitySettings::get_softVegetation", (const void*)&QualitySettings_get_softVegetation},
    {"QortaEngine.QualitySettings::set_softVegetation", (const void*)&QualitySettings_set_softVegetation},
    {"QortaEngine.QualitySettings::get_maxQueuedFrames", (const void*)&QualitySettings_get_maxQueuedFrames},
    {"QortaEngine.QualitySettings::set_maxQueuedFrames", (const void*)&QualitySettings_set_maxQueuedFrames},
    {"QortaEngine.QualitySettings::get_vSyncCount", (const void*)&QualitySettings_get_vSyncCount},
    {"QortaEngine.QualitySettings::set_vSyncCount", (const void*)&QualitySettings_set_vSyncCount},
    {"QortaEngine.QualitySettings::get_antiAliasing", (const void*)&QualitySettings_get_antiAliasing},
    {"QortaEngine.QualitySettings::set_antiAliasing", (const void*)&QualitySettings_set_antiAliasing},
    {"QortaEngine.QualitySettings::get_desiredColorSpace", (const void*)&QualitySettings_get_desiredColorSpace},
    {"QortaEngine.QualitySettings::get_activeColorSpace", (const void*)&QualitySettings_get_activeColorSpace},
    {"QortaEngine.QualitySettings::get_blendWeights", (const void*)&QualitySettings_get_blendWeights},
    {"QortaEngine.QualitySettings::set_blendWeights", (const void*)&QualitySettings_set_blendWeights},
};
} // namespace

InternalCallGroup QualitySettingsBindingRows() { return MakeInternalCallGroup(kQualitySettingsRows); }
