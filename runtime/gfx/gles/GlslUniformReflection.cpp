// Uniform reflection. Names come from the driver but were written in shader
// text that may come from downloaded bundles: every name buffer keeps room
// for the element suffix written after the longest name the driver returns.
#include "runtime/gfx/gles/GlslUniformReflection.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <cstdio>
#include <cstring>

namespace
{
// Lists a linked program's active uniforms and adds them to a parameter layout as vectors,
// matrices, textures and constant buffers. ReflectUniforms drives it: uniform blocks are
// registered first, then each uniform is named, located, renamed if it is an array, and handed on
// by its GL type. The name buffer is shared state: the array helpers overwrite its tail for each
// element, so a location has to be asked for before the name is rewritten. When samplers are
// bound, the program must already be current.
struct BuiltinAlias
{
    const char* glslName;
    const char* engineName;
};

// Searched in order; the engine names are built-in parameter names.
const BuiltinAlias kBuiltinAliases[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_NormalMatrix", "_glesNormalMatrix"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"gl_TextureMatrix0", "glstate_matrix_texture0"},
    {"gl_TextureMatrix1", "glstate_matrix_texture1"},
    {"gl_TextureMatrix2", "glstate_matrix_texture2"},
    {"gl_TextureMatrix3", "glstate_matrix_texture3"},
    {"gl_TextureMatrix4", "glstate_matrix_texture4"},
    {"gl_TextureMatrix5", "glstate_matrix_texture5"},
    {"gl_TextureMatrix6", "glstate_matrix_texture6"},
    {"gl_TextureMatrix7", "glstate_matrix_texture7"},
    {"_glesLightSource[0].diffuse", "qorta_LightColor0"},
    {"_glesLightSource[1].diffuse", "qorta_LightColor1"},
    {"_glesLightSource[2].diffuse", "qorta_LightColor2"},
    {"_glesLightSource[3].diffuse", "qorta_LightColor3"},
    {"_glesLightSource[0].position", "qorta_LightPosition0"},
    {"_glesLightSource[1].position", "qorta_LightPosition1"},
    {"_glesLightSource[2].position", "qorta_LightPosition2"},
    {"_glesLightSource[3].position", "qorta_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "qorta_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "qorta_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "qorta_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "qorta_SpotDirection3"},
    {"_glesLightSource[0].atten", "qorta_LightAtten0"},
    {"_glesLightSource[1].atten", "qorta_LightAtten1"},
    {"_glesLightSource[2].atten", "qorta_LightAtten2"},
    {"_glesLightSource[3].atten", "qorta_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Located by the fog variants themselves.
const char* const kFogUniforms[] = {"_qorta_FogParams", "_qorta_FogColor"};
const char kArraySuffix[] = "[0]";
// The length without the terminator, as the suffix is compared in the middle of a buffer.
const size_t kArraySuffixLength = 3;
const char kTooLargeArrayMessage[] = "GLSL: array sizes larger than 99 not supported";

enum SamplerDimension
{
    kSampler2D = 2,
    kSampler3D = 3,
    kSamplerCube = 4
};

// Numbers the layout's constant buffers exactly as GL numbers the program's blocks and gives each
// block the binding point of the same number.
void ReflectUniformBlocks(uint32_t program, GpuProgramParamLayout& layout)
{
    const GlesExtensionTable* table = gActiveGlesExtensionTable;
    if (table == nullptr)
        return;
    auto blockName = table->Get<PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC>(kGlesGetActiveUniformBlockName);
    auto blockInteger = table->Get<PFNGLGETACTIVEUNIFORMBLOCKIVPROC>(kGlesGetActiveUniformBlockiv);
    auto blockBinding = table->Get<PFNGLUNIFORMBLOCKBINDINGPROC>(kGlesUniformBlockBinding);
    // The three functions are needed together, so if one is missing the layout's buffers are left
    // as they were.
    if (blockName == nullptr || blockInteger == nullptr || blockBinding == nullptr)
        return;
    GLint blockCount = 0;
    GL().glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    // Value parameters name their block by its index, which must be the
    // buffer's number in the layout.
    layout.ClearConstantBuffers();
    for (GLint block = 0; block < blockCount; ++block)
    {
        char name[kUniformNameBufferSize] = {};
        GLsizei length = 0;
        blockName(program, GLuint(block), kUniformNameBufferSize, &length, name);
        GLint size = 0;
        blockInteger(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        layout.AddConstantBuffer(name, size, block);
        // Block 2, for example, is bound to point 2, the same number that was just given to the
        // layout for it.
        blockBinding(program, GLuint(block), GLuint(block));
    }
}

// The fog variants look these two up themselves, so they must not become ordinary parameters that
// expect a packed value.
bool IsFogUniform(const char* name)
{
    for (const char* fog : kFogUniforms)
        if (std::strcmp(name, fog) == 0)
            return true;
    return false;
}

// The length must exceed the suffix, so a bare "[0]" without a name in front does not count.
bool EndsWithArraySuffix(const char* name, size_t length)
{
    return length > kArraySuffixLength && std::memcmp(name + length - kArraySuffixLength, kArraySuffix,
                                                      kArraySuffixLength) == 0;
}

// Writes "[index]" at the index position and asks for that element's location.
int ElementLocation(uint32_t program, char* nameBuffer, int indexPosition, int element)
{
    // GL knows an element by its bracketed name. With "colors" and position 6, element 2 is looked
    // up as "colors[2]". The print is bounded by the room reserved for the suffix.
    std::snprintf(nameBuffer + indexPosition, kUniformArrayIndexRoom, "[%d]", element);
    return GL().glGetUniformLocation(program, nameBuffer);
}

// Overwrites the same tail with the bare number, turning "colors[2]" into "colors2", the name the
// layout gets. It has to run after ElementLocation, since GL would not find the element under this
// form.
void WriteElementName(char* nameBuffer, int indexPosition, int element)
{
    std::snprintf(nameBuffer + indexPosition, kUniformArrayIndexRoom, "%d", element);
}

// Float, int and bool scalars and vectors: the value type and component count.
bool VectorKind(GLenum type, int& valueType, int& components)
{
    // Types missing from this table, matrices and samplers among them, answer false and leave both
    // outputs unchanged.
    struct Kind { GLenum type; int valueType; int components; };
    static const Kind kKinds[] = {
        {GL_FLOAT, kShaderParamFloat, 1}, {GL_FLOAT_VEC2, kShaderParamFloat, 2},
        {GL_FLOAT_VEC3, kShaderParamFloat, 3}, {GL_FLOAT_VEC4, kShaderParamFloat, 4},
        {GL_INT, kShaderParamInt, 1}, {GL_INT_VEC2, kShaderParamInt, 2},
        {GL_INT_VEC3, kShaderParamInt, 3}, {GL_INT_VEC4, kShaderParamInt, 4},
        {GL_BOOL, kShaderParamBool, 1}, {GL_BOOL_VEC2, kShaderParamBool, 2},
        {GL_BOOL_VEC3, kShaderParamBool, 3}, {GL_BOOL_VEC4, kShaderParamBool, 4},
    };
    for (const Kind& kind : kKinds)
        if (kind.type == type)
        {
            valueType = kind.valueType;
            components = kind.components;
            return true;
        }
    return false;
}
} // namespace

// Matches the whole name, so it has to be asked with the driver's spelling, before an array suffix
// is rewritten. The result points into the static table and stays valid when the caller's name
// buffer changes.
const char* LookupBuiltinAlias(const char* glslName)
{
    for (const BuiltinAlias& alias : kBuiltinAliases)
        if (std::strcmp(alias.glslName, glslName) == 0)
            return alias.engineName;
    return nullptr;
}

void AddVectorUniform(GpuProgramParamLayout& layout, int valueType, uint32_t program, int componentCount, int location,
                      int elementCount, int blockIndex, const char* paramName, char* nameBuffer, int indexPosition,
                      PropertyUsageCollector* collector)
{
    // A single value keeps the location and the name that the caller worked out, including an
    // alias if there is one.
    if (elementCount <= 1)
    {
        layout.AddVectorParam(location, ShaderParamType(valueType), componentCount, paramName, blockIndex, collector);
        return;
    }
    for (int element = 0; element < elementCount; ++element)
    {
        // The order within the loop is fixed: the lookup writes the bracketed form into the
        // buffer, then the parameter name replaces it. An array of 3 at "colors" adds colors0,
        // colors1 and colors2, each with its own location.
        const int elementLocation = ElementLocation(program, nameBuffer, indexPosition, element);
        WriteElementName(nameBuffer, indexPosition, element);
        layout.AddVectorParam(elementLocation, ShaderParamType(valueType), componentCount, nameBuffer, blockIndex,
                              collector);
    }
}

// Follows the same scheme as AddVectorUniform, with one matrix parameter per array element; values
// are registered as floats.
void AddMatrixUniform(GpuProgramParamLayout& layout, uint32_t program, int rows, int columns, int location,
                      int elementCount, int blockIndex, const char* paramName, char* nameBuffer, int indexPosition,
                      PropertyUsageCollector* collector)
{
    if (elementCount <= 1)
    {
        layout.AddMatrixParam(location, kShaderParamFloat, paramName, rows, columns, blockIndex, collector);
        return;
    }
    for (int element = 0; element < elementCount; ++element)
    {
        const int elementLocation = ElementLocation(program, nameBuffer, indexPosition, element);
        WriteElementName(nameBuffer, indexPosition, element);
        layout.AddMatrixParam(elementLocation, kShaderParamFloat, nameBuffer, rows, columns, blockIndex, collector);
    }
}

// Adds to the layout without sealing it, so the caller must call SortAndSeal once everything is
// reflected.
void ReflectUniforms(uint32_t program, GpuProgramParamLayout& layout, PropertyUsageCollector* collector,
                     bool bindSamplers)
{
    // Blocks come first because parameters found below refer to their buffer by block index.
    if (GetGfxCaps().programsTakeConstantBuffers)
        ReflectUniformBlocks(program, layout);

    auto uniformsInteger = gActiveGlesExtensionTable != nullptr
                               ? gActiveGlesExtensionTable->Get<PFNGLGETACTIVEUNIFORMSIVPROC>(kGlesGetActiveUniformsiv)
                               : nullptr;
    GLint uniformCount = 0;
    GL().glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint uniform = 0; uniform < uniformCount; ++uniform)
    {
        // The driver writes at most kUniformNameBufferSize bytes; the element
        // suffix goes after them.
        char name[kUniformNameBufferSize + kUniformArrayIndexRoom] = {};
        GLsizei nameLength = 0;
        GLint elementCount = 0;
        GLenum type = 0;
        // GL reports an array of a basic type as one active uniform with its element count,
        // usually under the name of its first element, such as "colors[0]".
        GL().glGetActiveUniform(program, GLuint(uniform), kUniformNameBufferSize, &nameLength, &elementCount, &type,
                                name);
        name[kUniformNameBufferSize - 1] = '\0';
        if (IsFogUniform(name))
            continue;
        const char* alias = LookupBuiltinAlias(name);
        // GLSL's own state uniforms have no location that could be set, so they add no parameter.
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;

        // Asked while the name still has the driver's spelling; the rewriting below would make the
        // lookup fail.
        int location = GL().glGetUniformLocation(program, name);
        int blockIndex = -1;
        // A location of -1 is also what GL answers for members of a uniform block. A member at
        // byte 64 of block 1 ends up with location 64 and block index 1; a uniform outside any
        // block gets -1 for both.
        if (location == -1 && uniformsInteger != nullptr)
        {
            // A uniform-block member: its offset in the block stands in for the location.
            const GLuint index = GLuint(uniform);
            GLint offset = -1;
            GLint block = -1;
            uniformsInteger(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            uniformsInteger(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            location = offset;
            blockIndex = block;
        }

        const size_t length = std::strlen(name);
        int indexPosition = 0;
        const bool endsInFirstElement = EndsWithArraySuffix(name, length);
        // An array of one element also reports the "[0]" suffix, so the suffix is checked as well
        // as the count.
        if (elementCount > 1 || endsInFirstElement)
        {
            if (elementCount > kMaxReflectedArraySize)
            {
                LogString(kLogModeError, kTooLargeArrayMessage);
                // Elements beyond the limit are dropped with an error in the log; the first ones
                // remain usable. The limit also keeps the index short enough for the room behind
                // the name.
                elementCount = kMaxReflectedArraySize;
            }
            if (endsInFirstElement)
            {
                // colors[0] becomes colors0: the element parameters' names.
                indexPosition = int(length - kArraySuffixLength);
                // For "colors[0]" the length is 9 and the position 6: the '0' lands on the bracket
                // and the terminator behind it, giving "colors0". A one-element array is added
                // under just this name.
                name[indexPosition] = '0';
                name[indexPosition + 1] = '\0';
            }
            else
                indexPosition = int(length);
        }
        // An alias wins over the GLSL name. Otherwise this points into the name buffer itself, so
        // it shows whatever the buffer holds at the time it is read.
        const char* paramName = alias != nullptr ? alias : name;

        int vectorType = -1;
        int components = 0;
        if (VectorKind(type, vectorType, components))
        {
            AddVectorUniform(layout, vectorType, program, components, location, elementCount, blockIndex, paramName,
                             name, indexPosition, collector);
            continue;
        }
        // Only square matrices of size 3 and 4 are taken over; each array element becomes a
        // parameter of its own.
        switch (type)
        {
        case GL_FLOAT_MAT3:
            AddMatrixUniform(layout, program, 3, 3, location, elementCount, blockIndex, paramName, name, indexPosition,
                             collector);
            break;
        case GL_FLOAT_MAT4:
            AddMatrixUniform(layout, program, 4, 4, location, elementCount, blockIndex, paramName, name, indexPosition,
                             collector);
            break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_CUBE_SHADOW:
        {
            // Without sampler binding no texture parameter is added either, as the two share the
            // unit number.
            if (!bindSamplers)
                break;
            // Shadow samplers count as the plain sampler of the same shape, so a 2D shadow map is
            // recorded as 2D.
            const int dimension = (type == GL_SAMPLER_3D) ? kSampler3D
                                  : (type == GL_SAMPLER_CUBE || type == GL_SAMPLER_CUBE_SHADOW) ? kSamplerCube
                                                                                                 : kSampler2D;
            // The next free unit is the number of textures added so far: with two already in the
            // layout this one gets unit 2. Units therefore run without gaps, which lets the
            // constructor compare the count with the device limit.
            const int unit = int(layout.GetTextureParams().size());
            // Sets the sampler in whichever program is current, which is why ReflectProgram makes
            // this one current first.
            GL().glUniform1i(location, unit);
            layout.AddTextureParam(unit, -1, paramName, dimension, collector);
            break;
        }
        default:
            break; // mat2 and the other types carry no engine property
        }
    }
}
