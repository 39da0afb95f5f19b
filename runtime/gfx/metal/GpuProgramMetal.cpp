/*
 * Turns translated Metal shader text, or an entry point of a compiled library, into functions for
 * a pipeline, and feeds those functions their parameters. Text is compiled as variant 0 at
 * construction; fog variants are made later from a patched copy and cached beside it. Reflection
 * of variant 0 yields a parameter layout. When parameters are applied, the device's layout for the
 * stage is walked in step with a byte stream that holds constants first, then one texture record
 * per texture parameter. The stream carries no names, so its order must match the layout's order.
 */
#include "runtime/gfx/metal/GpuProgramMetal.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/simd/FloatToHalf.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <cstring>
#include <sstream>

namespace
{
constexpr char kMetalVertexTag[] = "metal_vs";
// Length of the vertex tag without its terminator. The fragment tag is equally long, so one source
// start serves both: tag at 0 to 7, separator at 8, source from 9.
constexpr size_t kMetalTagLength = 8;
constexpr size_t kMetalSourceStart = 9; // the tag and one separator

// Conversion tables shared by the half writes. The lambda fills them on the first call, and C++
// runs that initialisation once even if threads arrive together.
FloatToHalfTables& MetalHalfTables()
{
    static FloatToHalfTables tables = [] {
        FloatToHalfTables t{};
        BuildFloatToHalfTables(t);
        return t;
    }();
    return tables;
}

// Integers of a float, truncated towards zero and held inside the type's range.
template <typename T>
T TruncatedInteger(float value)
{
    // NaN is the value that differs from itself. It has to leave here, because both range tests
    // below would be false for it and casting NaN to an integer is undefined.
    if (!(value == value))
        return 0;
    // The limits are compared as doubles because a float would round 2147483647 up to 2147483648.
    // For int16_t, 40000.7 truncates to 40000 and returns 32767, while -3.9 returns -3.
    const double limitLow = double(std::numeric_limits<T>::min()), limitHigh = double(std::numeric_limits<T>::max());
    const double v = std::trunc(double(value));
    return v <= limitLow ? std::numeric_limits<T>::min() : v >= limitHigh ? std::numeric_limits<T>::max() : T(v);
}

// Inserts directly before the first occurrence of the anchor. The anchor itself stays, and the
// text is unchanged when it is missing.
bool InsertBefore(std::string& text, const char* anchor, const std::string& insert)
{
    const size_t at = text.find(anchor);
    if (at == std::string::npos)
        return false;
    text.insert(at, insert);
    return true;
}

// The engine inputs named in the text's input struct, by the translator's
// attribute names.
ShaderChannelBinding TranslatedInputChannels(const std::string& text)
{
    ShaderChannelBinding binding;
    const size_t start = text.find("struct xlatMtlShaderInput {");
    // A missing start is carried over as npos, so the single test of end covers both an absent
    // struct and an unclosed one. Either way the binding is returned without any Bind call.
    const size_t end = start == std::string::npos ? start : text.find("};", start);
    if (end == std::string::npos)
        return binding;
    const std::string inputs = text.substr(start, end - start);
    // The character after the name must not continue an identifier; otherwise "_glesColor" would
    // be found inside a longer name such as "_glesColorScale".
    const auto names = [&inputs](const std::string& name) {
        const size_t at = inputs.find(name);
        return at != std::string::npos && at + name.size() < inputs.size() &&
               !(std::isalnum(static_cast<unsigned char>(inputs[at + name.size()])) || inputs[at + name.size()] == '_');
    };
    if (names("_glesVertex"))
        binding.Bind(kShaderChannelVertex, kVertexInputPosition);
    if (names("_glesColor"))
        binding.Bind(kShaderChannelColor, kVertexInputColor);
    if (names("_glesNormal"))
        binding.Bind(kShaderChannelNormal, kVertexInputNormal);
    // Each unit has its own input slot, but the slots share two source channels: unit 1 reads the
    // second texture coordinate channel, while unit 0 and units 2 to 7 read the first.
    for (int unit = 0; unit < 8; ++unit)
        if (names("_glesMultiTexCoord" + std::to_string(unit)))
            binding.Bind(unit == 1 ? kShaderChannelTexCoord1 : kShaderChannelTexCoord0, kVertexInputTexCoord0 + unit);
    binding.RecomputeDirectlyWired();
    return binding;
}

// Lines are numbered from 1, as in the compiler's messages, so a reported position can be looked
// up in the printed source.
void PrintSourceByLines(const std::string& source)
{
    std::istringstream lines(source);
    std::string line;
    int number = 1;
    while (std::getline(lines, line))
        PrintConsole("%4i: %s\n", number++, line.c_str());
}
} // namespace

// ---- Creation ----------------------------------------------------------------------

GpuProgramMetal::GpuProgramMetal(MTLFunction* function, int stage) : m_Stage(stage)
{
    m_ProgramKind = kProgramKindMetal;
    m_ReservedValue = 3;
    // The function is not retained here, so the caller's reference passes to the program and the
    // destructor gives it up. CreateFromLibrary passes null and fills the slot through
    // LoadFunction.
    m_Functions[0] = function;
}

// A failed compile does not throw: the object still exists, with m_NotSupported set and
// m_Functions[0] null.
GpuProgramMetal::GpuProgramMetal(const char* text)
{
    m_ProgramKind = kProgramKindMetal;
    m_ReservedValue = 3;
    m_Text = text != nullptr ? text : "";
    m_Name = "xlatMtlMain";
    // The comparison is clipped to the text's length, so a short or empty text just compares as
    // different. Whatever lacks the vertex tag becomes stage 2, the fragment stage.
    m_Stage = m_Text.compare(0, kMetalTagLength, kMetalVertexTag) == 0 ? 1 : 2;
    if (m_Stage == 1)
        m_InputChannels = TranslatedInputChannels(m_Text);
    // A text shorter than the tag and separator has no source to compile.
    if (m_Text.size() < kMetalSourceStart ||
        !CompileFunction(m_Text.substr(kMetalSourceStart), "xlatMtlMain", 0))
        m_NotSupported = 1;
}

GpuProgramMetal::~GpuProgramMetal()
{
    for (MTLFunction* function : m_Functions)
        if (function != nullptr)
            function->release();
}

// The caller owns the returned library and has to release it.
MTLLibrary* GpuProgramMetal::CompileMetalLibrary(MTLDevice& device, const std::string& source)
{
    NSString* text = NSString::stringWithUTF8String(source.c_str());
    NSError* error = nullptr;
    MTLLibrary* library = device.newLibraryWithSource(text, nullptr, &error);
    text->release();
    // An error object is not proof of failure, since Metal can also deliver warnings through it
    // beside a usable library. It is printed in both cases, and callers judge success by the
    // library pointer alone.
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription();
        PrintConsole("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(),
                     error->localizedFailureReason().c_str());
        PrintSourceByLines(source);
        error->release();
    }
    return library;
}

// Stores the entry point in the variant's slot, which then owns it. The slot's former function is
// released even if the lookup fails, and the slot is null afterwards. The variant is used as an
// index unchecked, so it must be 0 to 3.
bool GpuProgramMetal::LoadFunction(MTLLibrary& library, const char* entryName, int variant)
{
    NSString* name = NSString::stringWithUTF8String(entryName);
    MTLFunction* function = library.newFunctionWithName(name);
    name->release();
    if (m_Functions[variant] != nullptr)
        m_Functions[variant]->release();
    m_Functions[variant] = function;
    if (function == nullptr)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", entryName);
    return function != nullptr;
}

bool GpuProgramMetal::CompileFunction(const std::string& source, const char* entryName, int variant)
{
    MTLDevice* device = MetalResourceDevice();
    if (device == nullptr)
        return false;
    MTLLibrary* library = CompileMetalLibrary(*device, source);
    if (library == nullptr)
        return false;
    const bool loaded = LoadFunction(*library, entryName, variant);
    // The library was needed just for the lookup; the function is held by its own reference in
    // m_Functions.
    library->release();
    return loaded;
}

GpuProgramMetal* GpuProgramMetal::CreateFromLibrary(MTLLibrary& library, int stage, const char* entryPoint)
{
    // A stage other than 1 becomes 2. The text stays empty on this path, which is why
    // FunctionForFogMode never tries to patch such a program.
    GpuProgramMetal* program = new GpuProgramMetal(nullptr, stage == 1 ? 1 : 2);
    program->m_Name = entryPoint != nullptr ? entryPoint : "";
    if (!program->LoadFunction(library, entryPoint, 0))
    {
        delete program;
        return nullptr;
    }
    return program;
}

GpuProgramMetal* GpuProgramMetal::CreateFromSource(MTLDevice& device, const std::string& source, int stage,
                                                   const char* entryPoint)
{
    MTLLibrary* library = CompileMetalLibrary(device, source);
    if (library == nullptr)
        return nullptr;
    GpuProgramMetal* program = CreateFromLibrary(*library, stage, entryPoint);
    // The library is released whether or not a program was made, and a null program is passed on
    // to the caller.
    library->release();
    return program;
}

GpuProgram* MakeGpuProgramMetal(const char* programText, GpuProgramSetup&)
{
    return new GpuProgramMetal(programText);
}

// ---- Fog variants --------------------------------------------------------------------

MTLFunction* GpuProgramMetal::FunctionForFogMode(int variant)
{
    // Variant 0, a variant out of range and a program without text all resolve to the unpatched
    // function. That function can itself be null if the first compile failed.
    if (variant < 1 || variant >= kFogVariantCount || m_Text.empty())
        return m_Functions[0];
    if (m_Functions[variant] != nullptr)
        return m_Functions[variant];
    // One bit per variant, so a failed variant 2 is recorded as 4. Without this test, each request
    // for that mode would patch and compile again.
    if (m_FailedVariants & (1u << variant))
        return m_Functions[0];
    return MakeFogVariant(variant);
}

MTLFunction* GpuProgramMetal::MakeFogVariant(int variant)
{
    // The patches work on a copy: one that fails midway leaves its text half changed, and the
    // other variants still need the original.
    std::string copy = m_Text;
    // The mode alters the vertex text alone. The fragment patch is the same for variants 1 to 3,
    // yet each is compiled into its own slot.
    const bool patched = m_Stage == 1 ? PatchMetalVertexFog(copy, variant) : PatchMetalFragmentFog(copy);
    if (patched && copy.size() >= kMetalSourceStart &&
        CompileFunction(copy.substr(kMetalSourceStart), "xlatMtlMain", variant))
        return m_Functions[variant];
    m_FailedVariants |= 1u << variant;
    return m_Functions[0];
}

// Adds fogVar as the last member of the vertex output or the fragment input. Metal pairs these
// members by name across the stages, so both structs must get the same name and type.
bool AddMetalFogVarying(std::string& text, bool output)
{
    const size_t start = text.find(output ? "struct xlatMtlShaderOutput {" : "struct xlatMtlShaderInput {");
    if (start == std::string::npos)
        return false;
    const size_t end = text.find("};", start);
    if (end == std::string::npos)
        return false;
    text.insert(end, "  half fogVar;\n");
    return true;
}

// Makes four edits in turn: the fog struct before the function, its buffer argument before the
// uniform argument, the varying, and the fog calculation before the return. The edits rely on the
// translator's exact wording.
bool PatchMetalVertexFog(std::string& text, int fogMode)
{
    if (!InsertBefore(text, "vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    char buffer[80];
    // The trailing comma joins this argument to the uniform argument it precedes. The index is
    // compiled into the function, so the vertex fog constants must be bound at buffer 6.
    std::snprintf(buffer, sizeof buffer, "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", 6);
    if (!InsertBefore(text, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]", buffer))
        return false;
    if (!AddMetalFogVarying(text, true) || text.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    const char* body = "";
    // Linear fog takes its scale from z and its bias from w, exponential its density from y,
    // squared from x. With z = -0.01 and w = 1.5, a position z of 100 gives 0.5. A result of 1
    // means no fog.
    switch (fogMode)
    {
    case 1:
        body = "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n";
        break;
    case 2:
        body = "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
               "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    case 3:
        body = "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
               "  _patchFog = _patchFog * _patchFog;\n  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    default: break;
    }
    return InsertBefore(text, "return _mtl_o;", body);
}

bool PatchMetalFragmentFog(std::string& text)
{
    if (!InsertBefore(text, "fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    char buffer[80];
    // On the fragment side the fog constants are expected at buffer 1, not 6.
    std::snprintf(buffer, sizeof buffer, "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", 1);
    if (!InsertBefore(text, "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]", buffer))
        return false;
    if (!AddMetalFogVarying(text, false) || text.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    // mix returns the fog colour at fogVar 0 and the shaded colour at 1. Alpha is left as the
    // shader wrote it.
    return InsertBefore(text, "return _mtl_o;",
                        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
                        "_mtl_i.fogVar);\n");
}

// ---- Parameters ----------------------------------------------------------------------

void WriteMetalParam(uint8_t* destination, int type, int offset, const float* values, int count)
{
    if (destination == nullptr || values == nullptr || count <= 0 || offset < 0)
        return;
    // Values are packed tightly with a step of 4, 2 or 1 bytes by type: three halves at offset 8
    // fill bytes 8 to 13. memcpy is used for the wider types so the destination needs no
    // alignment.
    uint8_t* at = destination + offset;
    for (int i = 0; i < count; ++i)
        switch (type)
        {
        case 0: std::memcpy(at + 4 * i, &values[i], 4); break;
        case 2: at[i] = values[i] != 0.0f ? 1 : 0; break;
        case 3:
        {
            const uint16_t half = FloatToHalf(MetalHalfTables(), values[i]);
            std::memcpy(at + 2 * i, &half, 2);
            break;
        }
        case 4:
        {
            const int16_t value = TruncatedInteger<int16_t>(values[i]);
            std::memcpy(at + 2 * i, &value, 2);
            break;
        }
        default:
        {
            const int32_t value = TruncatedInteger<int32_t>(values[i]);
            std::memcpy(at + 4 * i, &value, 4);
            break;
        }
        }
}

// ApplyParameters runs this twice over the same parameters, first with the stream and then
// without. The second pass therefore overwrites stream values of parameters named after built-ins.
void GpuProgramMetal::WriteConstants(const GpuProgramParamLayout& layout, const float* builtinVectors,
                                     const float* builtinMatrices, const uint8_t** cursor)
{
    GfxDeviceMetal* device = MetalDrawDevice();
    if (device == nullptr || layout.GetConstantBuffers().empty())
        return;
    const bool fromStream = cursor != nullptr && *cursor != nullptr;
    const GpuProgramParamLayout::ConstantBuffer& buffer = layout.GetConstantBuffers()[0];
    ConstantBufferRing& ring = device->GetConstantRing();
    if (ring.CurrentBuffer() == nullptr || buffer.m_ValueParams.empty())
        return;
    for (const GpuProgramParamLayout::ValueParam& param : buffer.m_ValueParams)
    {
        // Positions and sizes come from the program's reflection: a parameter
        // is written only inside the part the ring reserved for the stage
        // (none when the ring refused the block), never past it.
        const int elementBytes = param.m_Type == kShaderParamBool                               ? 1
                                 : param.m_Type == 3 || param.m_Type == 4                       ? 2
                                                                                                : 4;
        // Vectors write at most four values and matrices always 16. A half3 thus asks the ring for
        // 6 bytes and a float4x4 for 64.
        const int columns = param.m_RowCount <= 1 ? std::min<int>(param.m_ColCount, 4) : 16;
        uint8_t* destination = ring.StageSpan(m_Stage, param.m_Index, uint32_t(elementBytes * std::max(columns, 0)));
        if (!fromStream)
        {
            // Only what the device itself holds: other values come with the stream.
            int index = -1;
            const char* name = param.m_Name.GetName();
            const bool vector = param.m_RowCount <= 1;
            // Built-in arrays are flat floats: vector 2 starts at float 8 and matrix 2 at float
            // 32. A parameter with no matching name keeps a null source and is left untouched.
            const float* source = nullptr;
            if (vector && builtinVectors != nullptr && name != nullptr && FindBuiltinVectorParam(name, index))
                source = builtinVectors + 4 * index;
            else if (!vector && builtinMatrices != nullptr && name != nullptr && FindBuiltinMatrixParam(name, index))
                source = builtinMatrices + 16 * index;
            if (source != nullptr && destination != nullptr)
                WriteMetalParam(destination, param.m_Type, 0, source, vector ? columns : 16);
            continue;
        }
        if (param.m_RowCount <= 1)
        {
            // The stream holds four floats for a vector of any width. The cursor moves 16 bytes
            // even when there is no destination, or the parameters after it would read shifted
            // data.
            float values[4];
            std::memcpy(values, *cursor, 16);
            *cursor += 16;
            if (destination != nullptr)
                WriteMetalParam(destination, param.m_Type, 0, values, columns);
        }
        else
        {
            // A matrix is stored as a count, itself a float, followed by that many floats. A count
            // of 12 consumes 4 + 48 = 52 bytes, and the last four of the 16 written values are
            // zero.
            float count = 0;
            std::memcpy(&count, *cursor, 4);
            const int n = std::clamp(int(count), 0, 16);
            float values[16] = {};
            std::memcpy(values, *cursor + 4, size_t(n) * 4);
            *cursor += 4 + size_t(n) * 4;
            if (destination != nullptr)
                WriteMetalParam(destination, param.m_Type, 0, values, 16);
        }
    }
}

void GpuProgramMetal::ApplyParameters(const uint8_t* values)
{
    GfxDeviceMetal* device = MetalDrawDevice();
    if (device == nullptr || values == nullptr)
        return;
    const GpuProgramParamLayout* layout = device->StageLayout(m_Stage);
    if (layout == nullptr)
        return;
    const uint8_t* cursor = values;
    WriteConstants(*layout, nullptr, nullptr, &cursor);
    // Built-in values (lights, fog, time) are the device's, not the material's.
    const BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
    WriteConstants(*layout, builtins.GetVectorParam(0).GetPtr(), builtins.GetMatrixParam(0).GetPtr(), nullptr);
    for (const GpuProgramParamLayout::TextureParam& texture : layout->GetTextureParams())
    {
        TextureBindingRecord record;
        // Copied out because the cursor is a plain byte position that promises no alignment for
        // the record.
        std::memcpy(&record, cursor, sizeof record);
        cursor += sizeof record;
        const int dimension = int(record.flags & TextureBindingRecord::kDimensionMask);
        device->BindTexture(m_Stage, texture.m_Index, texture.m_SamplerIndex, record.textureID, dimension,
                            m_Stage == 2 ? record.mipBias : 0.0f);
        if (m_Stage == 2 && texture.m_Index <= 7)
            device->ApplyTextureTransform(texture.m_Index, dimension,
                                          int((record.flags & TextureBindingRecord::kTexGenMask) >>
                                              TextureBindingRecord::kTexGenShift),
                                          (record.flags & TextureBindingRecord::kIdentityMatrix) != 0, record.matrix);
    }
}

// ---- Parameter layout from reflection ---------------------------------------------

namespace
{
// Carries the layout that MakeParameters fills. It is mutable because the const GetGatherLayout
// hands out a writable pointer, which is valid as long as this object lives.
class MetalProgramParameters : public GpuProgramParameters
{
public:
    GpuProgramParamLayout* GetGatherLayout() const override { return &m_Layout; }
    mutable GpuProgramParamLayout m_Layout;
};

// Value type and component count of a reflected vector or scalar; false for
// matrices, structs and anything else.
bool MetalReflectedVector(MTLDataType type, int& valueType, int& components)
{
    struct Run
    {
        uint32_t first;
        int valueType;
    };
    // Metal numbers each family consecutively from scalar to four components, so the distance from
    // the first gives the width: MTLDataTypeFloat + 2 is float3, three components. Signed and
    // unsigned integers share value type 1.
    static const Run kRuns[] = {{MTLDataTypeFloat, 0}, {MTLDataTypeHalf, 3}, {MTLDataTypeInt, 1},
                                {MTLDataTypeUInt, 1},  {MTLDataTypeBool, 2}};
    for (const Run& run : kRuns)
        if (uint32_t(type) >= run.first && uint32_t(type) < run.first + 4)
        {
            valueType = run.valueType;
            components = int(uint32_t(type) - run.first) + 1;
            return true;
        }
    return false;
}
} // namespace

GpuProgramParameters* GpuProgramMetal::MakeParameters() const
{
    if (m_Functions[0] == nullptr)
        return nullptr;
    MetalProgramParameters* parameters = new MetalProgramParameters();
    GpuProgramParamLayout& layout = parameters->m_Layout;
    const std::vector<MTLArgument> arguments = m_Functions[0]->arguments();
    for (const MTLArgument& argument : arguments)
    {
        if (argument.type != MTLArgumentTypeBuffer || argument.index != 0)
            continue;
        const int buffer = layout.AddConstantBuffer(argument.name.c_str(), int(argument.bufferDataSize), 0);
        for (const MTLStructMember& member : argument.members)
        {
            // Arrays and nested structs have no packed value form here.
            if (member.arrayLength != 0)
                continue;
            int valueType = 0, components = 0;
            // Half + 12 is the half4x4 type, as far above its scalar as MTLDataTypeFloat4x4 is
            // above MTLDataTypeFloat. Matrices of other sizes match neither branch and get no
            // parameter.
            if (MetalReflectedVector(member.dataType, valueType, components))
                layout.AddVectorParam(int(member.offset), ShaderParamType(valueType), components, member.name.c_str(),
                                      buffer, nullptr);
            else if (member.dataType == MTLDataTypeFloat4x4 || member.dataType == MTLDataType(MTLDataTypeHalf + 12))
                layout.AddMatrixParam(int(member.offset),
                                      ShaderParamType(member.dataType == MTLDataTypeFloat4x4 ? 0 : 3),
                                      member.name.c_str(), 4, 4, buffer, nullptr);
        }
    }
    for (const MTLArgument& argument : arguments)
    {
        if (argument.type != MTLArgumentTypeTexture)
            continue;
        // A sampler belongs to the texture of the same name. Without one, the texture's own index
        // is used for the sampler too.
        int sampler = int(argument.index);
        for (const MTLArgument& other : arguments)
            if (other.type == MTLArgumentTypeSampler && other.name == argument.name)
                sampler = int(other.index);
        layout.AddTextureParam(int(argument.index), sampler, argument.name.c_str(),
                               argument.textureType == MTLTextureTypeCube ? kTexDimCube
                               : argument.textureType == MTLTextureType3D ? kTexDim3D
                                                                          : kTexDim2D,
                               nullptr);
    }
    layout.SortAndSeal();
    return parameters;
}
