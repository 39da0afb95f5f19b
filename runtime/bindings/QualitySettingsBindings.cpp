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
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_names", &QualitySettings_get_names),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::GetQualityLevel", &QualitySettings_GetQualityLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::SetQualityLevel", &QualitySettings_SetQualityLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_currentLevel", &QualitySettings_GetQualityLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_currentLevel", &QualitySettings_set_currentLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::IncreaseLevel", &QualitySettings_IncreaseLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::DecreaseLevel", &QualitySettings_DecreaseLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_pixelLightCount", &QualitySettings_get_pixelLightCount),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_pixelLightCount", &QualitySettings_set_pixelLightCount),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_shadowProjection", &QualitySettings_get_shadowProjection),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_shadowProjection", &QualitySettings_set_shadowProjection),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_shadowCascades", &QualitySettings_get_shadowCascades),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_shadowCascades", &QualitySettings_set_shadowCascades),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_shadowDistance", &QualitySettings_get_shadowDistance),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_shadowDistance", &QualitySettings_set_shadowDistance),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_masterTextureLimit", &QualitySettings_get_masterTextureLimit),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_masterTextureLimit", &QualitySettings_set_masterTextureLimit),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_anisotropicFiltering", &QualitySettings_get_anisotropicFiltering),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_anisotropicFiltering", &QualitySettings_set_anisotropicFiltering),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_lodBias", &QualitySettings_get_lodBias),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_lodBias", &QualitySettings_set_lodBias),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_maximumLODLevel", &QualitySettings_get_maximumLODLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_maximumLODLevel", &QualitySettings_set_maximumLODLevel),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_particleRaycastBudget", &QualitySettings_get_particleRaycastBudget),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_particleRaycastBudget", &QualitySettings_set_particleRaycastBudget),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_softVegetation", &QualitySettings_get_softVegetation),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_softVegetation", &QualitySettings_set_softVegetation),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_maxQueuedFrames", &QualitySettings_get_maxQueuedFrames),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_maxQueuedFrames", &QualitySettings_set_maxQueuedFrames),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_vSyncCount", &QualitySettings_get_vSyncCount),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_vSyncCount", &QualitySettings_set_vSyncCount),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_antiAliasing", &QualitySettings_get_antiAliasing),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_antiAliasing", &QualitySettings_set_antiAliasing),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_desiredColorSpace", &QualitySettings_get_desiredColorSpace),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_activeColorSpace", &QualitySettings_get_activeColorSpace),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::get_blendWeights", &QualitySettings_get_blendWeights),
    INTERNAL_CALL_ROW("QortaEngine.QualitySettings::set_blendWeights", &QualitySettings_set_blendWeights),
};
} // namespace

InternalCallGroup QualitySettingsBindingRows() { return MakeInternalCallGroup(kQualitySettingsRows); }
