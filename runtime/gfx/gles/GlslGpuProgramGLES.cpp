// GLSL programs: building the variants, the binary cache around linking, and
// applying a variant before a draw.
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/GlslAttributeBindings.h"
#include "runtime/gfx/gles/GlslProgramText.h"
#include "runtime/gfx/gles/GlslShaderCompile.h"
#include "runtime/gfx/gles/GlslUniformReflection.h"
#include "runtime/gfx/gles/ProgramUniformsGLES.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/glsl/ShaderFogPatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Turns one GLSL text into up to four linked GL programs and applies one of them before a draw.
// The constructor splits the text, links variant 0 and reflects its uniforms into a layout and a
// value cache; PrepareFogVariant later patches the two kept texts and sends them through the same
// CompileAndLinkVariant, which tries a stored binary before compiling. Variant 0 must come first,
// because the others copy its attribute bindings. ApplyGlslProgram walks the packed values with a
// single cursor, so they must lie in exactly the layout's order.
const char kCreationFailedMessage[] = "Warning: Creation of shader '%s' failed.\n";
const char kTooManySamplersMessage[] =
    "Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n";
const char kFogPatchFailedMessage[] = "failed to patch fog code into shader\n";
const char kFogParamsUniform[] = "_qorta_FogParams";
const char kFogColorUniform[] = "_qorta_FogColor";
// Fog parameters as the patched shaders read them: density scaled for exp2
// (1/ln 2) and for exp2 of the squared form (sqrt(1/ln 2)).
const float kFogDensityExp2Scale = 1.2011224f;
const float kFogDensityExpScale = 1.442695f;
// Linear ranges this short or shorter are not divided by; the linear terms then stay zero.
const float kFogMinimumLinearRange = 0.0001f;
const int kFogModeLinear = 1;


// Serves both ways of filling a program: GL sets the link status after glLinkProgram and after
// glProgramBinary alike.
bool IsLinked(uint32_t program)
{
    GLint linked = 0;
    GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0;
}

// A plain text search, so a mention in a comment counts too. Both words are needed, since
// "texture2D" does not contain "tex2D"; longer names such as "texture2DLod" match through their
// beginning.
bool UsesVertexTextures(const char* vertexText)
{
    return std::strstr(vertexText, "texture2D") != nullptr || std::strstr(vertexText, "tex2D") != nullptr;
}

// Fog is patched into the program texts by the core runtime's shader fog
// patcher: per vertex when the device has room for its two varyings.
bool PatchFogIntoProgramTexts(EngineString& vertexText, EngineString& fragmentText, int fogMode,
                              bool roomForVaryings)
{
    return PatchShaderFog(vertexText, fragmentText, fogMode, roomForVaryings ? 1 : 0);
}

// Counts matches that do not overlap. The word must not be empty: the search resumes at found +
// length, which would then never move on.
int CountOccurrences(const EngineString& text, const char* word)
{
    int count = 0;
    const size_t length = std::strlen(word);
    for (size_t found = text.find(word); found != EngineString::npos; found = text.find(word, found + length))
        ++count;
    return count;
}

// Tries to fill the program from a stored binary. False means that the caller should compile
// instead, into the same program object, so a failure here costs time but loses nothing.
bool LinkFromBinaryFile(GlslGpuProgramGLES& program, int variant, uint32_t glProgram, const char* vertexText,
                        const EngineString& path, ShaderChannelBinding& binding)
{
    ProgramBinary binary;
    if (!ReadProgramBinaryFile(path, binary))
        return false;
    auto programBinary = gActiveGlesExtensionTable != nullptr
                             ? gActiveGlesExtensionTable->Get<PFNGLPROGRAMBINARYPROC>(kGlesProgramBinary)
                             : nullptr;
    if (programBinary == nullptr)
        return false;
    // Variant 0 works its attribute locations out from the vertex text; the fog variants take over
    // those of variant 0, so that one channel binding fits every variant.
    if (variant == 0)
    {
        if (!BindVertexAttributes(vertexText, binding, glProgram))
            return false;
    }
    else
        CopyAttributeBindings(glProgram, program.GetGLProgram(0));
    // A driver may refuse a binary it wrote earlier, for instance after a driver update. That
    // shows up only as a link status of zero, hence the check that follows.
    programBinary(glProgram, binary.format, binary.bytes.data(), GLint(binary.bytes.size()));
    return IsLinked(glProgram);
}

// Storing is optional: without the entry point or without any bytes from the driver, no file is
// written and the freshly linked program is used as it is.
void WriteBinaryFile(uint32_t glProgram, const EngineString& path)
{
    auto getProgramBinary = gActiveGlesExtensionTable != nullptr
                                ? gActiveGlesExtensionTable->Get<PFNGLGETPROGRAMBINARYPROC>(kGlesGetProgramBinary)
                                : nullptr;
    if (getProgramBinary == nullptr)
        return;
    GLint length = 0;
    GL().glGetProgramiv(glProgram, GL_PROGRAM_BINARY_LENGTH, &length);
    // A length of zero means that the driver has no binary to give for this program.
    if (length <= 0)
        return;
    EngineString bytes(size_t(length), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    getProgramBinary(glProgram, length, &written, &format, bytes.data());
    if (written <= 0)
        return;
    // The format is stored with the bytes because glProgramBinary needs both, and the size is what
    // the driver wrote, not the length it announced.
    WriteProgramBinaryFile(path, format, bytes.data(), size_t(written));
}

// Works on the caller's own fields and zeroes them, so a second call does nothing and GetGLProgram
// reports the variant as missing.
void DeleteVariantObjects(uint32_t& vertexShader, uint32_t& fragmentShader, int32_t& glProgram)
{
    if (vertexShader != 0)
        GL().glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        GL().glDeleteShader(fragmentShader);
    if (glProgram != 0)
    {
        GL().glDeleteProgram(uint32_t(glProgram));
        // GL may hand the deleted name out again for a new program. Without this reset the
        // recorded current program could match that new name although it was never made current.
        if (gDeviceStateGLES != nullptr && gDeviceStateGLES->currentProgram == glProgram)
            gDeviceStateGLES->currentProgram = -1;
    }
    vertexShader = fragmentShader = 0;
    glProgram = 0;
}

// Constant-buffer values are laid out as std140 places them: a vector at its
// offset, a matrix as columns of four floats. Only this program's buffers stay
// bound: another program's block at the same binding point (the fixed-function
// programs' at 0) would otherwise be bound after it, if registered later.
const uint8_t* WriteConstantBufferValues(const GpuProgramParamLayout& layout, const uint8_t* cursor)
{
    // Without a device state nothing is written, but the loops still run, because the returned
    // cursor must stand behind the buffer values where the texture records begin.
    ConstantBufferTableGLES* table = gDeviceStateGLES != nullptr ? &gDeviceStateGLES->constantBuffers : nullptr;
    if (table != nullptr)
        table->ResetBindings();
    for (const GpuProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
    {
        const int index = table != nullptr ? table->FindAndSetBinding(uint32_t(buffer.m_Name.index),
                                                                      buffer.m_BindIndex, uint32_t(buffer.m_Size))
                                           : -1;
        for (const GpuProgramParamLayout::ValueParam& param : buffer.m_ValueParams)
        {
            if (param.m_RowCount == 1)
            {
                // Only the components in use are written, while the cursor always moves by the
                // full packed vector size. A three-component vector writes 12 bytes, leaving
                // whatever follows it in the buffer untouched.
                if (index >= 0)
                    table->WriteBytes(index, param.m_Index, cursor, param.m_ColCount * 4);
                cursor += GpuProgramParamLayout::kVectorValueBytes;
                continue;
            }
            // A matrix is packed as a word count followed by that many floats. The count is copied
            // out with memcpy, as the cursor need not be aligned for an int.
            int32_t wordCount = 0;
            std::memcpy(&wordCount, cursor, sizeof(wordCount));
            const uint8_t* matrix = cursor + sizeof(wordCount);
            // Columns lie 16 bytes apart in the source and in the buffer. A 3x3 matrix thus writes
            // 12 bytes at offsets 0, 16 and 32, and fewer than 16 words would not cover the
            // columns read here.
            if (index >= 0 && wordCount >= 16)
                for (int column = 0; column < param.m_ColCount; ++column)
                    table->WriteBytes(index, param.m_Index + column * 16, matrix + column * 16, param.m_RowCount * 4);
            // The step follows the packed count, not the parameter's shape: 16 words move the
            // cursor 4 + 64 bytes. A negative count moves it past the count alone.
            cursor = matrix + size_t(std::max(0, int(wordCount))) * sizeof(float);
        }
    }
    return cursor;
}
} // namespace

// The object is always constructed; success is reported through m_NotSupported, which is set
// before the build and cleared only at the very end, so each early return after that point leaves
// the program unusable.
GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, GpuProgramSetup& setup)
{
    m_ProgramKind = kProgramKind;
    // Replaces the low byte only; the upper bits of the word keep what the setup already held.
    setup.m_ImplementationWord = (setup.m_ImplementationWord & ~0xFFu) | 1u;
    if (text == nullptr || text[0] == '\0')
        return;

    m_NotSupported = 1;
    ShaderChannelBinding& binding = setup.CreateChannelBinding();
    if (!CompileAndLinkFromSource(*this, text, binding))
    {
        PrintConsole(kCreationFailedMessage, CurrentLoadingShaderName());
        return;
    }
    GpuProgramParamLayout& layout = setup.CreateParamLayout();
    ReflectProgram(GetGLProgram(0), layout, nullptr);
    layout.SortAndSeal();
    // The cache is created from the sealed layout, so reflecting and sorting have to be finished.
    // Variant 0 has no fog uniforms, hence the two locations of -1.
    UniformValueCache::Create(m_UniformCaches[0], layout, -1, -1);
    // Reflection gives each texture parameter a unit of its own, so the number of parameters is
    // the number of units needed. With 8 units, 8 textures pass and 9 do not.
    if (int(layout.GetTextureParams().size()) > GetGfxCaps().maxTextureImageUnits)
    {
        PrintConsole(kTooManySamplersMessage, CurrentLoadingShaderName());
        return;
    }
    m_NotSupported = 0;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int variant = 0; variant < kVariantCount; ++variant)
    {
        // Once the GL function table is gone no GL call can be made, but the uniform caches still
        // have to be destroyed.
        if (gGLFunctions != nullptr)
            DeleteVariantObjects(m_VertexShaders[variant], m_FragmentShaders[variant], m_GLObjects[variant]);
        UniformValueCache::Destroy(m_UniformCaches[variant]);
    }
}

// Each block is cut out of the common text in turn, so what remains after both calls belongs to
// both stages and is put in front of each. The texts are kept only on success; PrepareFogVariant
// takes an empty source text as a sign that there is nothing to patch.
bool CompileAndLinkFromSource(GlslGpuProgramGLES& program, const char* text, ShaderChannelBinding& binding)
{
    program.m_GLObjects[0] = int32_t(GL().glCreateProgram());
    EngineString common(text);
    EngineString vertexSection;
    EngineString fragmentSection;
    ExtractShaderSection(vertexSection, "VERTEX", common, &common);
    ExtractShaderSection(fragmentSection, "FRAGMENT", common, &common);
    const EngineString vertexText = common + vertexSection;
    const EngineString fragmentText = common + fragmentSection;
    if (!CompileAndLinkVariant(program, 0, vertexText.c_str(), fragmentText.c_str(), binding))
    {
        PrintShaderLog(program.GetGLProgram(0), kGlslProgram, nullptr);
        return false;
    }
    program.m_VertexText = vertexText;
    program.m_SourceText = fragmentText;
    return true;
}

// Expects the variant's GL program to exist already. On failure the shaders made so far stay in
// the program's fields, to be deleted by PrepareFogVariant for a fog variant or by the destructor.
bool CompileAndLinkVariant(GlslGpuProgramGLES& program, int variant, const char* vertexText, const char* fragmentText,
                           ShaderChannelBinding& binding)
{
    const GfxCaps& caps = GetGfxCaps();
    const uint32_t glProgram = program.GetGLProgram(variant);
    // The precision statement goes into a copy made for this compile. The kept fragment text stays
    // without it, so a patched fog text does not receive it twice.
    const EngineString fragmentWithPrecision =
        InsertFragmentPrecision(EngineString(fragmentText), caps.highPrecisionFragmentShaders != 0);

    // The file is named after what is compiled, precision statement included.
    const bool useBinaries = caps.hasProgramBinaries != 0 && !ShaderCacheFolder().empty();
    const EngineString binaryPath = useBinaries ? ProgramBinaryPath(vertexText, fragmentWithPrecision) : EngineString();
    if (useBinaries && LinkFromBinaryFile(program, variant, glProgram, vertexText, binaryPath, binding))
        return true;

    if (caps.maxVertexTextureUnits == 0 && UsesVertexTextures(vertexText))
    {
        LogStringFormat(kLogModeError, 0, "GLES20: %s:\n", CurrentLoadingShaderName());
        LogString(kLogModeError, "GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    program.m_VertexShaders[variant] = GL().glCreateShader(GL_VERTEX_SHADER);
    // A used attribute beyond the device's limit would read nothing.
    if (variant == 0)
    {
        // Attribute locations take effect at the next link, so they must be set before
        // glLinkProgram.
        if (!BindVertexAttributes(vertexText, binding, glProgram))
            return false;
    }
    else
        CopyAttributeBindings(glProgram, program.GetGLProgram(0));
    if (!CompileShaderSource(program.m_VertexShaders[variant], kGlslVertexShader, vertexText))
        return false;

    program.m_FragmentShaders[variant] = GL().glCreateShader(GL_FRAGMENT_SHADER);
    if (!CompileShaderSource(program.m_FragmentShaders[variant], kGlslFragmentShader, fragmentWithPrecision.c_str()))
        return false;

    GL().glAttachShader(glProgram, program.m_VertexShaders[variant]);
    GL().glAttachShader(glProgram, program.m_FragmentShaders[variant]);
    GL().glLinkProgram(glProgram);
    if (!IsLinked(glProgram))
    {
        PrintShaderLog(glProgram, kGlslProgram, nullptr);
        return false;
    }
    // Reached only after a successful link from source, so the file name computed before compiling
    // now gets a binary that belongs to exactly these texts.
    if (useBinaries)
        WriteBinaryFile(glProgram, binaryPath);
    return true;
}

void ReflectProgram(uint32_t glProgram, GpuProgramParamLayout& layout, PropertyUsageCollector* collector)
{
    if (glProgram == 0)
        return;
    // Reflection sets sampler units with glUniform1i, which acts on the current program, so the
    // program has to be current first.
    UseProgramGLES(glProgram);
    ReflectUniforms(glProgram, layout, collector, true);
    if (HasCurrentGfxDevice())
        for (const GpuProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
            RenderThreadGfxDevice().RegisterConstantBuffer(buffer.m_Name.index, buffer.m_Size);
}

// Makes a fog variant at most once. Patching or linking that fails is remembered in m_PatchFailed,
// so later calls return 0 at once instead of compiling again for each draw.
int PrepareFogVariant(GlslGpuProgramGLES& program, int fogMode, GpuProgramParamLayout& layout,
                      ShaderChannelBinding& binding, uint32_t unusedVariants)
{
    (void)unusedVariants;
    if (fogMode <= 0 || fogMode >= GlslGpuProgramGLES::kVariantCount || program.m_PatchFailed[fogMode] != 0 ||
        program.m_SourceText.empty())
        return 0;
    // A variant made earlier is returned without touching the layout, which is filled only by the
    // call that makes the variant.
    if (program.m_GLObjects[fogMode] != 0)
        return fogMode;

    EngineString vertexText = program.m_VertexText;
    EngineString fragmentText = program.m_SourceText;
    // Fog needs two varyings on top of those counted in the vertex text. With 6 declarations a
    // device limit of 8 is enough; a limit of 7 is not, and the patcher is told so.
    const bool roomForVaryings = GetGfxCaps().maxVaryingVectors >= CountOccurrences(vertexText, "varying ") + 2;
    if (!PatchFogIntoProgramTexts(vertexText, fragmentText, fogMode, roomForVaryings))
    {
        PrintConsole("%s", kFogPatchFailedMessage);
        program.m_PatchFailed[fogMode] = 1;
        return 0;
    }

    program.m_GLObjects[fogMode] = int32_t(GL().glCreateProgram());
    if (!CompileAndLinkVariant(program, fogMode, vertexText.c_str(), fragmentText.c_str(), binding))
    {
        // Clearing the GL name matters as much as freeing the objects: ApplyGlslProgram sees zero
        // for this variant and falls back to variant 0.
        DeleteVariantObjects(program.m_VertexShaders[fogMode], program.m_FragmentShaders[fogMode],
                             program.m_GLObjects[fogMode]);
        program.m_PatchFailed[fogMode] = 1;
        return 0;
    }
    const uint32_t glProgram = program.GetGLProgram(fogMode);
    ReflectProgram(glProgram, layout, nullptr);
    // GL answers -1 when the linker dropped a uniform that is not used; ApplyGlslProgram checks
    // for that before it sets either one.
    program.m_FogParamsLocations[fogMode] = GL().glGetUniformLocation(glProgram, kFogParamsUniform);
    program.m_FogColorLocations[fogMode] = GL().glGetUniformLocation(glProgram, kFogColorUniform);
    layout.SortAndSeal();
    UniformValueCache::Create(program.m_UniformCaches[fogMode], layout, program.m_FogParamsLocations[fogMode],
                              program.m_FogColorLocations[fogMode]);
    return fogMode;
}

// Does not make missing variants itself, so PrepareFogVariant has to run before the draw for fog
// to appear. The layout must be the one the values were packed with.
int ApplyGlslProgram(GlslGpuProgramGLES& program, GpuProgramParamLayout& layout, const uint8_t* packedValues)
{
    if (program.GetGLProgram(0) == 0)
        return 0;
    GfxDevice* device = HasCurrentGfxDevice() ? &RenderThreadGfxDevice() : nullptr;
    int variant = device != nullptr ? device->GetFogParams().mode : 0;
    // A mode whose variant could not be made draws without fog.
    if (variant < 0 || variant >= GlslGpuProgramGLES::kVariantCount || program.GetGLProgram(variant) == 0)
        variant = 0;
    UseProgramGLES(program.GetGLProgram(variant));

    layout.EnsureSorted();
    UniformValueCache& cache = program.GetUniformCache(variant);
    // The packed block is read in three stretches: plain uniforms, constant buffers, then
    // textures. Each step hands on the cursor where the next begins, so none may be skipped.
    const uint8_t* cursor = ApplyProgramUniforms(cache, layout, nullptr, packedValues);
    cursor = WriteConstantBufferValues(layout, cursor);
    for (const GpuProgramParamLayout::TextureParam& param : layout.GetTextureParams())
    {
        TextureBindingRecord record;
        std::memcpy(&record, cursor, sizeof(record));
        // The cursor moves even when there is no device to bind the texture on, keeping each
        // record paired with its parameter.
        cursor += GpuProgramParamLayout::kTextureValueBytes;
        if (device != nullptr)
            BindTextureAndTransform(param.m_Index, param.m_SamplerIndex, record);
    }

    // Reflection leaves the fog uniforms out of the layout, so they are not among the packed
    // values and are set here from the device's current fog state.
    if (variant > 0 && device != nullptr)
    {
        const GfxFogParams& fog = device->GetFogParams();
        if (program.GetFogColorLocation(variant) >= 0)
            cache.Set4(false, program.GetFogColorLocation(variant), fog.color.GetPtr());
        if (program.GetFogParamsLocation(variant) >= 0)
        {
            float z = 0.0f;
            float w = 0.0f;
            const float range = fog.end - fog.start;
            if (variant == kFogModeLinear && std::fabs(range) > kFogMinimumLinearRange)
            {
                // Chosen so that distance * z + w is 1 at the fog start and 0 at its end. For
                // start 10 and end 50 the range is 40, z is -0.025 and w is 1.25: distance 10
                // gives 1, distance 50 gives 0.
                z = -1.0f / range;
                w = fog.end / range;
            }
            const float params[4] = {fog.density * kFogDensityExp2Scale, fog.density * kFogDensityExpScale, z, w};
            cache.Set4(false, program.GetFogParamsLocation(variant), params);
        }
    }
    return variant;
}

// A text that fails to build still yields an object, one whose m_NotSupported stays set.
GpuProgram* MakeGlslGpuProgramGLES(const char* text, GpuProgramSetup& setup)
{
    return QORTA_NEW(GlslGpuProgramGLES, kMemGfxDevice)(text, setup);
}
