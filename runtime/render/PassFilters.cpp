// Refusing passes whose required options are off.
#include "runtime/render/PassFilters.h"

#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPass.h"

namespace
{
// Decides whether a material's pass may be drawn by comparing the option bits it requires with
// those the quality settings grant.
constexpr int kOptionSoftVegetation = 1;
constexpr int kRequiredOptionsMask = 0xFFFF;
} // namespace

bool QualitySoftVegetationEnabled()
{
    const QualitySettings* settings = QualitySettingsPointer();
    return settings != nullptr && settings->GetCurrent().softVegetation;
}

bool ShouldRenderPass(int passIndex, Qorta::Material& material)
{
    Shader* shader = material.GetShader();
    Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (form == nullptr)
        form = ErrorShaderForm();
    if (form == nullptr || form->subShaders.empty())
        return false;
    const Tintwork::SubShader& subShader = form->GetActiveSubShader();
    if (passIndex < 0 || (size_t)passIndex >= subShader.passes.size())
        return false;
    const int required = subShader.passes[(size_t)passIndex]->lightModeFlags & kRequiredOptionsMask;
    const int available = QualitySoftVegetationEnabled() ? kOptionSoftVegetation : 0;
    // The XOR turns the available options into the missing ones. With soft vegetation on, 1 ^
    // 0xFFFF is 0xFFFE, so a pass requiring 1 is drawn and one requiring 3 is refused. With it
    // off, only a pass requiring 0 gets through.
    return (required & (available ^ kRequiredOptionsMask)) == 0;
}
