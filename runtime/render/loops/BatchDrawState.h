// What the forward and vertex-lit loops both compare to decide whether a draw
// continues the previous batch; each loop's own state adds its lights.
#pragma once

#include "runtime/core/math/Vector4f.h"

#include <cstdint>

class Shader;
namespace Qorta
{
class Material;
}

struct BatchDrawState
{
    int rendererKind = -1;
    int transformType = -1;
    float scale = 0.0f;
    float lodFade = 0.0f;
    Qorta::Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    int lightmapIndex = -1;
    Vector4f lightmapScaleOffset{0, 0, 0, 0};
    uint32_t propertyBlockHash = 0;
};

// The renderer kind, transform type, material and shader: compared first, as
// they differ most often.
inline bool BatchDrawObjectEquals(const BatchDrawState& a, const BatchDrawState& b)
{
    return a.rendererKind == b.rendererKind && a.transformType == b.transformType && a.material == b.material &&
           a.shader == b.shader;
}
