// Shader passes that need an option the current quality level turns off
// (soft vegetation) are refused before they are applied.
#pragma once

namespace Qorta
{
class Material;
}

// The current quality level's "softVegetation"; false without quality settings.
bool QualitySoftVegetationEnabled();
// Whether pass passIndex of the active subshader of the material's shader
// (the error shader when it has none) may be drawn now. Only the low 16 bits
// of the pass's required options count. A pass index outside the subshader
// is refused.
bool ShouldRenderPass(int passIndex, Qorta::Material& material);
