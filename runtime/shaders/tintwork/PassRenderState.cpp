// Pass render state: conversion from the parse tree, device state objects per
// state hash, property usage, program attachment and selection, and apply.
#include "runtime/shaders/tintwork/PassRenderState.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/PropertyRefAppliers.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/PropertyUsageCollector.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderBuildHooks.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/ShaderProgram.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Tintwork
{
namespace
{
// The program kind of a combined GLSL text on the OpenGL ES devices.
constexpr int kGlslProgramKind = 6;

// -1 stands for no property. Built-in names are refused as well, so they enter neither the usage
// lists nor the names behind a pass's state hash.
bool NamesProperty(int name) { return name != -1 && !FastPropertyName(name).IsBuiltin(); }

bool IsConstant(const FloatValue& value, float constant)
{
    // A value bound to a property is never constant, even if the property happens to hold the same
    // number at the moment.
    return value.propertyName == -1 && value.value == constant;
}

GfxPropertyRef ToRef(const FloatValue& value) { return GfxPropertyRef{value.value, value.propertyName}; }

GfxColorRef ToColorRef(const VectorValue& value)
{
    // Carries both forms, the four components and the name of a whole-vector property. When that
    // name is set, ConvertVectorValue has left the components at their defaults.
    GfxColorRef ref;
    ref.channel[0] = ToRef(value.x);
    ref.channel[1] = ToRef(value.y);
    ref.channel[2] = ToRef(value.z);
    ref.channel[3] = ToRef(value.w);
    ref.vectorName = value.propertyName;
    return ref;
}

void NoteVectorUse(PropertyNameList& names, PropertyUsageCollector& usage, const VectorValue& value)
{
    // A vector property is noted once with 16 bytes and its components are not looked at.
    // Otherwise a color with properties for x and y only notes two names of 4 bytes each.
    if (value.propertyName != -1)
    {
        NotePropertyUse(names, usage, value.propertyName, 16);
        return;
    }
    for (const FloatValue* component : {&value.x, &value.y, &value.z, &value.w})
        NotePropertyUse(names, usage, component->propertyName, 4);
}

void AddUnique(PropertyNameList& names, FastPropertyName name)
{
    // A linear search that keeps the names in the order in which they were first added.
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// Unlike the other stencil settings, masks wrap instead of being limited to a top value. Negative
// values are raised to 0 first, so -1 gives 0 and not 255.
uint8_t MaskByte(float value)
{
    // The low 8 bits of the truncated value: 511 is 255, 256 is 0.
    return uint8_t(FloatToClampedInt(value, 0, INT_MAX) & 0xFF);
}

void FillStencilFace(GfxStencilStateDesc::Faces& face, const StencilFaceValues& values, const PropertySheet* sheet)
{
    // Each value is limited before it is narrowed to a byte: a comparison of 300 becomes 8, where
    // a bare cast would wrap it to 44.
    face.func = uint8_t(FloatToClampedInt(EvaluateFloat(values.comp, sheet), 0, 8));
    face.pass = uint8_t(FloatToClampedInt(EvaluateFloat(values.pass, sheet), 0, 7));
    face.fail = uint8_t(FloatToClampedInt(EvaluateFloat(values.fail, sheet), 0, 7));
    face.zFail = uint8_t(FloatToClampedInt(EvaluateFloat(values.zFail, sheet), 0, 7));
}

// The gathered values of one Apply: kept for the process and only grown, so
// that applying a pass does not allocate once warm.
struct GatherScratch
{
    uint8_t* data = nullptr;
    size_t size = 0;

    // Growing frees the old block without copying it, so earlier contents and pointers are lost. A
    // caller therefore reserves the full size once and only then hands out parts of it. Growth at
    // least doubles: with 100 bytes held, a request for 120 allocates 200.
    uint8_t* Reserve(size_t bytes)
    {
        if (bytes > size)
        {
            if (data != nullptr)
                QORTA_FREE(kMemShader, data);
            size = std::max(bytes, size * 2);
            data = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemShader, size, 16));
        }
        return data;
    }
};

GatherScratch& ApplyScratch()
{
    // One block serves every Apply, so gathered values last only until the next one writes over
    // them.
    static GatherScratch scratch;
    return scratch;
}

// 20 becomes 32 and 16 stays 16.
size_t AlignTo16(size_t bytes) { return (bytes + 15) & ~size_t(15); }

int FogSlotForDevice(const GfxDevice& device)
{
    // On these renderers, prepared parameters are kept per fog mode. The mode is clamped so that
    // it always picks one of the variant's kFogModeCount slots; the other renderers share slot 0.
    switch (int(device.GetRenderer()))
    {
    case 0:
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES20Desktop:
    case kGfxRendererOpenGLES30: return std::clamp(int(device.GetFogParams().mode), 0, SubProgram::kFogModeCount - 1);
    default: return 0;
    }
}

// Hands the chosen variants to the device. A device that is not threadable gets the programs and
// the sheet itself. For a threadable one the values are read from the sheet here, in two steps:
// the first loop settles parameters, layouts and offsets, the second gathers into one block, so
// that the call at the end needs no sheet.
void BindPrograms(GfxDevice& device, SubProgram* const variants[kShaderStageCount], const PropertySheet* sheet)
{
    GpuProgram* gpuPrograms[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (variants[stage] != nullptr)
            gpuPrograms[stage] = variants[stage]->GetGpuProgram();
    if (!device.IsThreadable())
    {
        device.SetShadersMainThread(gpuPrograms, parameters, sheet);
        return;
    }
    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    const int fogSlot = FogSlotForDevice(device);
    GpuProgramParamLayout* layouts[kShaderStageCount] = {};
    size_t offsets[kShaderStageCount] = {};
    size_t total = 0;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        SubProgram* variant = variants[stage];
        if (variant == nullptr)
            continue;
        // A reference to the variant's own slot, so the assignment below caches the result for
        // later applies. If the device prepares nothing, the slot stays null and the device is
        // asked again next time.
        GpuProgramParameters*& prepared = variant->PreparedParameters(fogSlot);
        if (prepared == nullptr && variant->GetGpuProgram() != nullptr)
            prepared = threadable.PrepareProgramParameters(variant->GetGpuProgram(), fogSlot);
        // A device that prepares nothing for the program (Metal, for one
        // without a compiled function) gets the declared layout, by which it
        // writes the gathered values and binds the textures.
        parameters[stage] = prepared != nullptr                     ? prepared
                            : variant->GetGpuProgram() != nullptr ? &variant->DeclaredParameters()
                                                                  : nullptr;
        // The layout that belongs to the prepared parameters takes precedence, since the values
        // must lie where those parameters expect them; the variant's declared layout is the
        // fallback.
        GpuProgramParamLayout* layout = prepared != nullptr ? prepared->GetGatherLayout() : nullptr;
        if (layout == nullptr)
            layout = &variant->GetLayout();
        // Done before the size is read and before any values are gathered by this layout.
        layout->EnsureSorted();
        if (layout->GetValuesSize() >= 1)
        {
            // Stages without values keep a null layout and take no room. Sizes of 20 and 40 bytes
            // give offsets 0 and 32 and a total of 32 + 48 = 80, so each stage starts on a 16-byte
            // boundary.
            layouts[stage] = layout;
            offsets[stage] = total;
            total += AlignTo16(size_t(layout->GetValuesSize()));
        }
    }
    const uint8_t* values[kShaderStageCount] = {};
    // Without a sheet the global one supplies the values. If there is none either, the value
    // pointers stay null and the programs are still set.
    const PropertySheet* gatherSheet = sheet != nullptr ? sheet : GlobalPropertySheet();
    if (total > 0 && gatherSheet != nullptr)
    {
        uint8_t* block = ApplyScratch().Reserve(total);
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            if (layouts[stage] == nullptr)
                continue;
            uint8_t* destination = block + offsets[stage];
            layouts[stage]->GatherValues(*gatherSheet, destination, destination, nullptr, nullptr);
            values[stage] = destination;
        }
    }
    threadable.SetShadersOnRenderThread(gpuPrograms, parameters, values);
}
} // namespace

bool StencilFaceValues::IsUnset() const
{
    // Only literal values count as unset. A face with a property in any of the four settings is
    // treated as set, whatever that property holds.
    return IsConstant(comp, 8.0f) && IsConstant(pass, 0.0f) && IsConstant(fail, 0.0f) && IsConstant(zFail, 0.0f);
}

float EvaluateFloat(const FloatValue& value, const PropertySheet* sheet)
{
    if (value.propertyName == -1)
        return value.value;
    PropertySource source;
    return *LookupFloat(sheet, FastPropertyName(value.propertyName), &source);
}

// Truncates toward zero and then limits to the range: with 0 to 8, 3.9 gives 3, 1e10 gives 8 and
// -5 gives 0. NaN and values outside the int range are caught first, since converting them to int
// is undefined. The upper test uses 2147483648 because INT_MAX has no exact float form.
int FloatToClampedInt(float value, int low, int high)
{
    int whole;
    if (std::isnan(value))
        whole = 0;
    else if (value >= 2147483648.0f)
        whole = INT_MAX;
    else if (value <= -2147483648.0f)
        whole = INT_MIN;
    else
        whole = int(value);
    return std::clamp(whole, low, high);
}

FloatValue ConvertFloatValue(const FloatValue& parsed)
{
    // Once a property is named, the literal is dropped, so two settings bound to the same property
    // come out equal.
    FloatValue converted = parsed;
    if (converted.propertyName != -1)
        converted.value = 0.0f;
    return converted;
}

VectorValue ConvertVectorValue(const VectorValue& parsed)
{
    VectorValue converted;
    converted.propertyName = parsed.propertyName;
    // A property for the whole vector replaces the components, including any properties they name
    // themselves; they stay at their defaults.
    if (parsed.propertyName != -1)
        return converted;
    converted.x = ConvertFloatValue(parsed.x);
    converted.y = ConvertFloatValue(parsed.y);
    converted.z = ConvertFloatValue(parsed.z);
    converted.w = ConvertFloatValue(parsed.w);
    return converted;
}

void NotePropertyUse(PropertyNameList& subShaderNames, PropertyUsageCollector& passUsage, int name, int bytes)
{
    if (!NamesProperty(name))
        return;
    // The bytes are added only when the pass's collector takes the name as new, so a property used
    // by two float settings costs 4 bytes, not 8. The size given with its first use is the one
    // that counts.
    if (passUsage.Insert(FastPropertyName(name)))
        passUsage.AddBytes(bytes);
    // Done even if the pass already knew the name; the list belongs to the whole sub-shader and
    // does its own check for duplicates.
    AddUnique(subShaderNames, FastPropertyName(name));
}

PassRenderState::PassRenderState() = default;

PassRenderState::~PassRenderState() { ReleaseStagePrograms(); }

// Works in three steps that must keep this order: convert all settings, note the properties they
// name, then make the first device states from the converted members. Properties of settings that
// go into device state objects are not noted here; CollectStateProperties gathers those.
void PassRenderState::BuildFromParsed(const ParserRenderState& parsed, PropertyNameList& subShaderNames,
                                      PropertyUsageCollector& passUsage)
{
    alphaTestRef = ConvertFloatValue(parsed.alphaTestRef);
    shininess = ConvertFloatValue(parsed.shininess);
    color = ConvertVectorValue(parsed.color);
    diffuse = ConvertVectorValue(parsed.diffuse);
    ambient = ConvertVectorValue(parsed.ambient);
    specular = ConvertVectorValue(parsed.specular);
    emission = ConvertVectorValue(parsed.emission);
    stencilRef = ConvertFloatValue(parsed.stencilRef);
    lighting = parsed.lighting;
    separateSpecular = parsed.separateSpecular;
    fogRangeStart = ConvertFloatValue(parsed.fogRangeStart);
    fogRangeEnd = ConvertFloatValue(parsed.fogRangeEnd);
    fogDensity = ConvertFloatValue(parsed.fogDensity);
    fogColor = ConvertVectorValue(parsed.fogColor);
    fogMode = parsed.fogMode;
    colorMaterial = parsed.colorMaterial;
    blendSrc = ConvertFloatValue(parsed.blendSrc);
    blendDst = ConvertFloatValue(parsed.blendDst);
    blendSrcAlpha = ConvertFloatValue(parsed.blendSrcAlpha);
    blendDstAlpha = ConvertFloatValue(parsed.blendDstAlpha);
    blendOp = ConvertFloatValue(parsed.blendOp);
    blendOpAlpha = ConvertFloatValue(parsed.blendOpAlpha);
    colorMask = ConvertFloatValue(parsed.colorMask);
    alphaTestFunc = ConvertFloatValue(parsed.alphaTestFunc);
    alphaToMask = ConvertFloatValue(parsed.alphaToMask);
    zWrite = ConvertFloatValue(parsed.zWrite);
    zTest = ConvertFloatValue(parsed.zTest);
    cull = ConvertFloatValue(parsed.cull);
    offsetBias = ConvertFloatValue(parsed.offsetBias);
    offsetFactor = ConvertFloatValue(parsed.offsetFactor);
    stencilReadMask = ConvertFloatValue(parsed.stencilReadMask);
    stencilWriteMask = ConvertFloatValue(parsed.stencilWriteMask);
    // The parse tree keeps pass, fail, depth-fail, comparison.
    stencil = {ConvertFloatValue(parsed.stencilComp), ConvertFloatValue(parsed.stencilPass),
               ConvertFloatValue(parsed.stencilFail), ConvertFloatValue(parsed.stencilZFail)};
    stencilFront = {ConvertFloatValue(parsed.stencilCompFront), ConvertFloatValue(parsed.stencilPassFront),
                    ConvertFloatValue(parsed.stencilFailFront), ConvertFloatValue(parsed.stencilZFailFront)};
    stencilBack = {ConvertFloatValue(parsed.stencilCompBack), ConvertFloatValue(parsed.stencilPassBack),
                   ConvertFloatValue(parsed.stencilFailBack), ConvertFloatValue(parsed.stencilZFailBack)};

    // These values are passed on or looked up at each Apply instead of being stored in a device
    // state object, so their properties are noted as used by the pass.
    for (const FloatValue* value : {&shininess, &alphaTestRef, &stencilRef, &fogRangeStart, &fogRangeEnd, &fogDensity})
        NotePropertyUse(subShaderNames, passUsage, value->propertyName, 4);
    for (const VectorValue* value : {&color, &diffuse, &ambient, &specular, &emission, &fogColor})
        NoteVectorUse(subShaderNames, passUsage, *value);

    // The set under hash 0 comes from the global sheet. Apply falls back on the first set and
    // IsBlendSupported reads it, so every setting has to be converted before this call.
    FindOrMakeDeviceStates(0, GlobalPropertySheet());
}

GfxBlendStateDesc PassRenderState::MakeBlendDesc(const PropertySheet* sheet) const
{
    // Settings are evaluated and limited before they are narrowed, so a factor of 12 becomes 10
    // and one of -3 becomes 0. A property with an odd value thus never reaches the device out of
    // range.
    GfxBlendStateDesc desc;
    desc.srcBlend = uint8_t(FloatToClampedInt(EvaluateFloat(blendSrc, sheet), 0, 10));
    desc.dstBlend = uint8_t(FloatToClampedInt(EvaluateFloat(blendDst, sheet), 0, 10));
    desc.srcBlendAlpha = uint8_t(FloatToClampedInt(EvaluateFloat(blendSrcAlpha, sheet), 0, 10));
    desc.dstBlendAlpha = uint8_t(FloatToClampedInt(EvaluateFloat(blendDstAlpha, sheet), 0, 10));
    desc.blendOp = uint8_t(FloatToClampedInt(EvaluateFloat(blendOp, sheet), 0, 20));
    desc.blendOpAlpha = uint8_t(FloatToClampedInt(EvaluateFloat(blendOpAlpha, sheet), 0, 20));
    desc.renderTargetWriteMask = uint8_t(FloatToClampedInt(EvaluateFloat(colorMask, sheet), 0, 15));
    desc.alphaTest = uint8_t(FloatToClampedInt(EvaluateFloat(alphaTestFunc, sheet), 0, 8));
    desc.alphaToMask = EvaluateFloat(alphaToMask, sheet) != 0.0f;
    return desc;
}

GfxDepthStateDesc PassRenderState::MakeDepthDesc(const PropertySheet* sheet) const
{
    GfxDepthStateDesc desc;
    // Any value other than 0 turns depth writing on, including fractions such as 0.5, which
    // truncation would have made 0.
    desc.depthWrite = EvaluateFloat(zWrite, sheet) != 0.0f ? 1 : 0;
    desc.depthFunc = FloatToClampedInt(EvaluateFloat(zTest, sheet), 0, 8);
    return desc;
}

GfxRasterStateDesc PassRenderState::MakeRasterDesc(const PropertySheet* sheet) const
{
    GfxRasterStateDesc desc;
    desc.cullMode = FloatToClampedInt(EvaluateFloat(cull, sheet), 0, 2);
    // The range here is the whole int range, so the call only guards the conversion: 1.7 becomes 1
    // and NaN becomes 0. The slope factor stays a float.
    desc.depthBias = FloatToClampedInt(EvaluateFloat(offsetBias, sheet), INT_MIN, INT_MAX);
    desc.slopeScaledDepthBias = EvaluateFloat(offsetFactor, sheet);
    return desc;
}

GfxStencilStateDesc PassRenderState::MakeStencilDesc(const PropertySheet* sheet) const
{
    GfxStencilStateDesc desc;
    desc.readMask = MaskByte(EvaluateFloat(stencilReadMask, sheet));
    desc.writeMask = MaskByte(EvaluateFloat(stencilWriteMask, sheet));
    const int cullMode = FloatToClampedInt(EvaluateFloat(cull, sheet), 0, 2);
    const bool both = !stencil.IsUnset();
    // The both-faces settings serve the faces that are drawn.
    const StencilFaceValues& front = both && cullMode != kCullFront ? stencil : stencilFront;
    const StencilFaceValues& back = both && cullMode != kCullBack ? stencil : stencilBack;
    // An unset face keeps the defaults of the description. One set face is enough to enable the
    // stencil for the whole state.
    if (!front.IsUnset())
    {
        FillStencilFace(desc.front, front, sheet);
        desc.stencilEnable = true;
    }
    if (!back.IsUnset())
    {
        FillStencilFace(desc.back, back, sheet);
        desc.stencilEnable = true;
    }
    return desc;
}

// Keeps one set of state objects per hash. A known hash returns at once without looking at the
// sheet, so the hash must stand for all the values that the sheet supplies to these settings.
void PassRenderState::FindOrMakeDeviceStates(int stateHash, const PropertySheet* sheet)
{
    for (const DeviceStateSet& set : deviceStates)
        if (set.stateHash == stateHash)
            return;
    // Nothing is stored without a device, so that a later call with the same hash can still make
    // the states.
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    DeviceStateSet set;
    set.stateHash = stateHash;
    set.blend = device.MakeBlendState(MakeBlendDesc(sheet));
    set.depth = device.MakeDepthState(MakeDepthDesc(sheet));
    set.raster = device.MakeRasterState(MakeRasterDesc(sheet));
    set.stencil = device.MakeStencilState(MakeStencilDesc(sheet));
    deviceStates.push_back(set);
}

// Gathers the properties behind the device state objects and decides how Apply finds its states.
// The old results are cleared first, so it can be run again, and the names are added to the
// shader's list at the end.
void PassRenderState::CollectStateProperties(const PropertySheet* defaultSheet, PropertyNameList& shaderNames)
{
    deviceStatePropertyNames.clear();
    needsOwnStateHash = false;
    // Has to cover every setting that the Make...Desc methods evaluate. One left out would not
    // enter the pass's hash, and a change of its property would go on using the old state objects.
    const FloatValue* settings[] = {&alphaTestFunc, &blendSrc, &blendDst, &blendSrcAlpha, &blendDstAlpha,
                                    &colorMask, &alphaToMask, &blendOp, &blendOpAlpha, &zWrite, &zTest, &cull,
                                    &offsetBias, &offsetFactor, &stencilReadMask, &stencilWriteMask,
                                    &stencil.comp, &stencil.pass, &stencil.fail, &stencil.zFail,
                                    &stencilFront.comp, &stencilFront.pass, &stencilFront.fail, &stencilFront.zFail,
                                    &stencilBack.comp, &stencilBack.pass, &stencilBack.fail, &stencilBack.zFail};
    for (const FloatValue* setting : settings)
    {
        if (!NamesProperty(setting->propertyName))
            continue;
        const FastPropertyName name(setting->propertyName);
        AddUnique(deviceStatePropertyNames, name);
        // One property without a float in the default sheet is enough to make the pass compute its
        // own hash; otherwise Apply relies on the hash its caller gives.
        if (defaultSheet == nullptr || defaultSheet->GetFloats().find(name) == defaultSheet->GetFloats().end())
            needsOwnStateHash = true;
    }
    for (FastPropertyName name : deviceStatePropertyNames)
        AddUnique(shaderNames, name);
}

// Returns the channels the program reads, or 0 when nothing was attached. An unsupported program
// leaves the slot as it was, but sets hasUnusableProgram, which makes IsBlendSupported fail for
// this pass.
uint32_t PassRenderState::AttachStageProgram(int stage, Program* program)
{
    if (program == nullptr)
        return 0;
    if (!program->IsSupported())
    {
        hasUnusableProgram = true;
        return 0;
    }
    // Taken before the old program is released, so attaching the same program again cannot drop
    // its last reference.
    program->AddRef();
    if (programs[stage] != nullptr)
        programs[stage]->Release();
    programs[stage] = program;
    return program->ComputeChannelMask();
}

void PassRenderState::SelectStagePrograms(const Shader* shader, SubProgram* out[kShaderStageCount]) const
{
    const uint64_t keywords = GlobalShaderKeywords().mask;
    // Picks each stage's variant by the global keywords as they are now, so a keyword change takes
    // effect at the next Apply.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        out[stage] = programs[stage] != nullptr ? programs[stage]->GetVariant(keywords) : nullptr;
    const SubProgram* fragment = out[kShaderStageFragment];
    // The selection stands unless there is a fragment variant of the combined kind with no vertex
    // variant beside it. In that case all the stages are replaced below.
    if (out[kShaderStageVertex] != nullptr || fragment == nullptr || fragment->GetGpuProgram() == nullptr ||
        fragment->GetGpuProgram()->GetProgramKind() != kGlslProgramKind)
        return;
    // A combined GLSL text cannot draw its fragment half alone.
    const ShaderBuildHooks& hooks = GetShaderBuildHooks();
    // The hook, the shader, its sub-shaders and its passes may each be absent; errorPass then
    // stays null and every stage ends up without a variant.
    RuntimeShader* errorShader = hooks.errorShader != nullptr ? hooks.errorShader() : nullptr;
    const ShaderPass* errorPass = nullptr;
    if (errorShader != nullptr && !errorShader->subShaders.empty())
    {
        SubShader& active = errorShader->GetActiveSubShader();
        if (!active.passes.empty())
            errorPass = active.passes[0];
    }
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        // Takes the error program's first variant without regard to keywords. Stages that the
        // error pass lacks are cleared, so nothing of the original selection is left over.
        const Program* program = errorPass != nullptr ? errorPass->state.programs[stage] : nullptr;
        out[stage] = program != nullptr && program->GetVariantCount() > 0 ? program->GetVariantAt(0) : nullptr;
    }
    if (hooks.recordShaderMissingPrograms != nullptr)
        hooks.recordShaderMissingPrograms(shader);
}

// Sets up the device for drawing with this pass: fog, programs and their values, fixed-function
// colors, then the state objects. It needs a current device. The returned channel bindings belong
// to the selected vertex variant, and the result is null when there is none.
const ShaderChannelBinding* PassRenderState::Apply(int stateHash, const PropertySheet* sheet, const Shader* shader)
{
    GfxDevice& device = CurrentGfxDevice();
    const ShaderBuildHooks& hooks = GetShaderBuildHooks();
    // A pass fog mode of -1 defers to the global mode, and without that hook fog is off. A pass
    // mode of 0 turns fog off even when the global mode is set.
    const int mode = fogMode != -1 ? fogMode : (hooks.globalFogMode != nullptr ? hooks.globalFogMode() : 0);
    if (mode != 0)
        ApplyFogWithRefs(device, mode, ToRef(fogRangeStart), ToRef(fogRangeEnd), ToRef(fogDensity),
                         ToColorRef(fogColor), sheet);
    else
        device.TurnOffFog();

    SubProgram* variants[kShaderStageCount];
    // Selection can put the error shader's variants in place, so binding and the returned channels
    // both use this array and not the attached programs.
    SelectStagePrograms(shader, variants);
    BindPrograms(device, variants, sheet);

    device.AssignFixedFunctionLighting(lighting ? 1 : 0, separateSpecular ? 1 : 0, colorMaterial);
    // Asks for the attached program and not the selected variant, so material colors are also set
    // when no variant matched.
    if (lighting || programs[kShaderStageVertex] != nullptr)
        ApplyMaterialColorsWithRefs(device, ToColorRef(ambient), ToColorRef(diffuse), ToColorRef(specular),
                                    ToColorRef(emission), ToRef(shininess), sheet);
    ApplyConstantColorWithRef(device, ToColorRef(color), sheet);

    if (needsOwnStateHash)
    {
        // Replaces the caller's hash with one over just this pass's state properties, then makes
        // the matching states if this is the first time those values appear.
        stateHash = int(ComputeStatePropertyHash(deviceStatePropertyNames, sheet));
        FindOrMakeDeviceStates(stateHash, sheet);
    }
    // Covers a pass that was built while there was no device. After this the list has a first
    // entry to fall back on.
    if (deviceStates.empty())
        FindOrMakeDeviceStates(0, GlobalPropertySheet());
    // Taken only after the calls that may append to the list. A hash with no set of its own uses
    // the first one: if only hash 0 is stored and the caller passes 7, the set for 0 is applied.
    const DeviceStateSet* set = &deviceStates[0];
    for (const DeviceStateSet& candidate : deviceStates)
        if (candidate.stateHash == stateHash)
        {
            set = &candidate;
            break;
        }
    // The alpha reference goes along with the blend state instead of being part of it, so changing
    // it needs no new state object. The stencil reference below works the same way.
    ApplyBlendStateWithRef(device, set->blend, ToRef(alphaTestRef), sheet);
    device.ApplyDepthState(set->depth);
    device.ApplyRasterState(set->raster);
    if (IsPerPassStencilAllowed())
        device.ApplyStencilState(set->stencil, FloatToClampedInt(EvaluateFloat(stencilRef, sheet), INT_MIN, INT_MAX));
    return variants[kShaderStageVertex] != nullptr ? &variants[kShaderStageVertex]->GetChannels() : nullptr;
}

bool PassRenderState::UsesShadowKeywords() const
{
    for (const Program* program : programs)
        if (program != nullptr && program->UsesShadowKeywords())
            return true;
    return false;
}

void PassRenderState::ReleaseStagePrograms()
{
    for (Program*& program : programs)
    {
        // Gives back the references taken by AttachStageProgram. Clearing each slot makes a second
        // call harmless, such as the one from the destructor.
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// Tells whether the device can run this pass, and not only its blending: a program refused by
// AttachStageProgram fails it at once.
bool PassRenderState::IsBlendSupported() const
{
    if (hasUnusableProgram)
        return false;
    const GfxCaps& caps = GetGfxCaps();
    GfxBlendStateDesc desc;
    // Reads the first stored set, so values that properties take on later are not considered.
    // Without stored states the description is made afresh from the global sheet.
    if (!deviceStates.empty())
        desc = deviceStates[0].blend->desc;
    else
        desc = MakeBlendDesc(GlobalPropertySheet());
    // The test depends on the side: 3 and 6 count only as source factors, 2 and 4 only as
    // destination factors. A source of 2 with a destination of 3 therefore passes without the
    // capability.
    const bool colorFactors = desc.srcBlend == 3 || desc.srcBlend == 6 || desc.dstBlend == 2 || desc.dstBlend == 4;
    if (colorFactors && !caps.hasBlendOtherOperandColors)
        return false;
    // Separate alpha settings matter only when they differ from the color ones; equal values pass
    // on every device.
    if (!caps.hasSeparateAlphaBlend &&
        (desc.srcBlendAlpha != desc.srcBlend || desc.dstBlendAlpha != desc.dstBlend || desc.blendOpAlpha != desc.blendOp))
        return false;
    // Color and alpha operations are checked alike, so an unsupported one in either place rejects
    // the pass.
    for (int op : {int(desc.blendOp), int(desc.blendOpAlpha)})
    {
        if ((op == 1 || op == 2) && !caps.hasBlendSubtract)
            return false;
        if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
            return false;
    }
    if (desc.blendOp >= 5 && !caps.hasBlendLogicOps)
        return false;
    return true;
}
} // namespace Tintwork
