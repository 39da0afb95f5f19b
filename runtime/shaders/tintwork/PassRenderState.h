// The render state of a normal pass: blend, alpha test, depth, cull, offset
// and stencil settings (constants or material properties), fixed-function
// lighting, material colours and fog, and one program per shader stage. The
// settings become the device's shared state objects once per set of property
// values (a state hash), and applying the state binds them with the program
// variants chosen for the global keyword set.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/shaders/tintwork/ParserShader.h"

#include <cstdint>

class PropertyUsageCollector;
class ShaderChannelBinding;
class Shader;

namespace Tintwork
{
class PropertySheet;
class Program;
class SubProgram;

typedef DynamicArray<FastPropertyName> PropertyNameList;

struct StencilFaceValues
{
    FloatValue comp, pass, fail, zFail;

    // Compare Always and three Keep operations, all constants.
    bool IsUnset() const;
};

struct DeviceStateSet
{
    int stateHash;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    const DeviceStencilState* stencil;
};

// Evaluated in the sheet: the constant, or the named float property.
float EvaluateFloat(const FloatValue& value, const PropertySheet* sheet);
// An enumeration or count from a float: NaN gives 0, values past the int
// range saturate, then the result is clamped to low..high.
int FloatToClampedInt(float value, int low, int high);

// Records that a pass reads a property: into the pass's usage (bytes counted
// once per name) and the subshader's list. Unset and built-in names are ignored.
void NotePropertyUse(PropertyNameList& subShaderNames, PropertyUsageCollector& passUsage, int name, int bytes);

class PassRenderState
{
public:
    PassRenderState();
    // Drops the program references; the device keeps its state objects.
    ~PassRenderState();
    PassRenderState(const PassRenderState&) = delete;
    PassRenderState& operator=(const PassRenderState&) = delete;

    // Converts the parsed settings, notes the properties read at draw time
    // and makes the first state set from the global sheet (state hash 0).
    void BuildFromParsed(const ParserRenderState& parsed, PropertyNameList& subShaderNames,
                         PropertyUsageCollector& passUsage);
    // Makes the device objects for the state hash unless a set has it.
    void FindOrMakeDeviceStates(int stateHash, const PropertySheet* sheet);
    // Which registered properties the device state settings read; adds them
    // to the shader's list.
    void CollectStateProperties(const PropertySheet* defaultSheet, PropertyNameList& shaderNames);
    // The program's vertex channels; 0 and nothing attached for null or an
    // unsupported program (which marks the state).
    uint32_t AttachStageProgram(int stage, Program* program);
    // The variants for the global keyword set; a fragment GLSL program
    // without its vertex program is replaced by the error shader's programs.
    void SelectStagePrograms(const Shader* shader, SubProgram* out[kShaderStageCount]) const;
    // Binds fog, programs, lighting, colours and the state objects; the
    // vertex variant's channels, or null without one.
    const ShaderChannelBinding* Apply(int stateHash, const PropertySheet* sheet, const Shader* shader);
    bool UsesShadowKeywords() const;
    void ReleaseStagePrograms();
    // Whether the device supports the blend settings of the first state set
    // (and the state holds no unusable program).
    bool IsBlendSupported() const;

    // The device descriptions of the settings evaluated in the sheet.
    GfxBlendStateDesc MakeBlendDesc(const PropertySheet* sheet) const;
    GfxDepthStateDesc MakeDepthDesc(const PropertySheet* sheet) const;
    GfxRasterStateDesc MakeRasterDesc(const PropertySheet* sheet) const;
    GfxStencilStateDesc MakeStencilDesc(const PropertySheet* sheet) const;

    const DynamicArray<DeviceStateSet>& GetDeviceStates() const { return deviceStates; }
    Program* GetProgram(int stage) const { return programs[stage]; }
    bool HasUnusableProgram() const { return hasUnusableProgram; }
    bool NeedsOwnStateHash() const { return needsOwnStateHash; }
    const PropertyNameList& GetDeviceStatePropertyNames() const { return deviceStatePropertyNames; }

    DynamicArray<DeviceStateSet> deviceStates{kMemShader};
    FloatValue alphaTestRef, shininess;
    VectorValue color, diffuse, ambient, specular, emission;
    FloatValue stencilRef;
    bool lighting = false;
    bool separateSpecular = false;
    FloatValue fogRangeStart, fogRangeEnd, fogDensity;
    VectorValue fogColor;
    int fogMode = 0;
    int colorMaterial = 0;
    Program* programs[kShaderStageCount] = {};
    bool hasUnusableProgram = false;
    PropertyNameList deviceStatePropertyNames{kMemShader};
    bool needsOwnStateHash = false;
    FloatValue blendSrc, blendDst, blendSrcAlpha, blendDstAlpha, blendOp, blendOpAlpha, colorMask;
    FloatValue alphaTestFunc, alphaToMask, zWrite, zTest, cull, offsetBias, offsetFactor;
    FloatValue stencilReadMask, stencilWriteMask;
    StencilFaceValues stencil, stencilFront, stencilBack;
};

// A pass's parsed float setting as the runtime keeps it: a property name
// gives value 0.
FloatValue ConvertFloatValue(const FloatValue& parsed);
VectorValue ConvertVectorValue(const VectorValue& parsed);
} // namespace Tintwork
