// Defaults of a shader text's outermost scope.
#include "runtime/shaders/tintwork/DefaultRenderState.h"

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/shaders/tintwork/ParserShader.h"

namespace Tintwork
{
namespace
{
// Builds a complete render state out of two kinds of value: constants, and references to global
// properties held as a name index. A constant leaves propertyName at -1, which is what marks it as
// one. Only the fog range, density and colour are references; the rest is fixed once written.
FloatValue Constant(float value)
{
    FloatValue v;
    v.value = value;
    return v;
}

VectorValue Color(float x, float y, float z, float w)
{
    VectorValue v;
    v.x = Constant(x);
    v.y = Constant(y);
    v.z = Constant(z);
    v.w = Constant(w);
    return v;
}

int PropertyIndex(const char* name)
{
    return FastPropertyName(name).index;
}

FloatValue Property(const char* name)
{
    FloatValue v;
    v.propertyName = PropertyIndex(name);
    return v;
}
} // namespace

// The scope's name and tags and the state's channels are not touched, so the scope should come in
// freshly made.
void SetDefaultRenderState(ParserScope& scope)
{
    ParserRenderState& s = scope.state;
    s.zTest = Constant(4);
    s.zWrite = Constant(1);
    s.alphaTestFunc = Constant(0);
    s.alphaTestRef = Constant(0);
    s.shininess = Constant(0);
    s.cull = Constant(2);
    s.offsetFactor = Constant(0);
    s.offsetBias = Constant(0);
    s.lighting = false;
    s.separateSpecular = false;
    s.alphaToMask = Constant(0);
    s.blendSrc = Constant(1);
    s.blendDst = Constant(0);
    s.blendSrcAlpha = Constant(1);
    s.blendDstAlpha = Constant(0);
    s.blendOp = Constant(0);
    s.blendOpAlpha = Constant(0);
    // All four channel bits: 1 + 2 + 4 + 8.
    s.colorMask = Constant(15);
    s.color = s.diffuse = s.ambient = s.specular = s.emission = Color(0, 0, 0, 1);
    s.stencilComp = s.stencilCompFront = s.stencilCompBack = Constant(8);
    s.stencilPass = s.stencilFail = s.stencilZFail = Constant(0);
    s.stencilPassFront = s.stencilFailFront = s.stencilZFailFront = Constant(0);
    s.stencilPassBack = s.stencilFailBack = s.stencilZFailBack = Constant(0);
    s.stencilReadMask = Constant(255);
    s.stencilWriteMask = Constant(255);
    s.stencilRef = Constant(0);
    s.fogRangeStart = Property("qorta_FogStart");
    s.fogRangeEnd = Property("qorta_FogEnd");
    s.fogDensity = Property("qorta_FogDensity");
    // Clears the components and their names first; the index set next then selects the whole
    // vector.
    s.fogColor = VectorValue();
    s.fogColor.propertyName = PropertyIndex("qorta_FogColor");
    // ParserRenderState itself starts this and gpuProgramID at 0, so the -1 has to be written
    // here.
    s.fogMode = -1;
    s.gpuProgramID = -1;
    s.colorMaterial = 0;
    scope.lod = 0;
}
} // namespace Tintwork
