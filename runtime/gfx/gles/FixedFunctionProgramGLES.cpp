// Linking generated fixed-function shaders. The built-in values these
// programs read are all named built-ins, so the program's layout holds no
// material properties and is applied from the device's built-in values.
#include "runtime/gfx/gles/FixedFunctionProgramGLES.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlslAttributeBindings.h"
#include "runtime/gfx/gles/GlslShaderCompile.h"
#include "runtime/gfx/gles/GlslUniformReflection.h"
#include "runtime/gfx/gles/ProgramUniformsGLES.h"

#include <cstdio>

namespace
{
const int kFixedFunctionSamplers = 8;
} // namespace

FixedFunctionProgramGLES::FixedFunctionProgramGLES(uint32_t vertexShader, uint32_t fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    // All members are constructed by now, which matters because linking fills the layout and the
    // uniform cache through this reference.
    m_Program = LinkFixedFunctionProgram(*this);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program != 0 && gGLFunctions != nullptr)
    {
        GL().glDeleteProgram(m_Program);
        // GL may hand the freed name out again, so a record still holding it could match a
        // different program.
        if (gDeviceStateGLES != nullptr && gDeviceStateGLES->currentProgram == int32_t(m_Program))
            gDeviceStateGLES->currentProgram = -1;
    }
    UniformValueCache::Destroy(m_UniformCache);
}

uint32_t LinkFixedFunctionProgram(FixedFunctionProgramGLES& program)
{
    const GLuint glProgram = GL().glCreateProgram();
    const int maxAttributes = GetGfxCaps().maxVertexAttributes;
    // Attribute locations take effect at the next link, so they are bound before it. Rows at or
    // beyond the device's limit are left out because GL rejects such an index.
    for (const GlslAttributeRow& row : kGlslAttributeRows)
        if (row.location >= 0 && row.location < maxAttributes)
            GL().glBindAttribLocation(glProgram, GLuint(row.location), row.name);

    GL().glAttachShader(glProgram, program.m_VertexShader);
    GL().glAttachShader(glProgram, program.m_FragmentShader);
    GL().glLinkProgram(glProgram);
    GLint linked = 0;
    GL().glGetProgramiv(glProgram, GL_LINK_STATUS, &linked);
    // On failure the layout stays unsealed and no uniform cache is created; the 0 returned here
    // becomes m_Program.
    if (linked == 0)
    {
        PrintShaderLog(glProgram, kGlslProgram, nullptr);
        GL().glDeleteProgram(glProgram);
        return 0;
    }

    // glUniform1i writes to the current program, so this one is made current before the samplers
    // are set. It is still current when the constructor returns.
    UseProgramGLES(glProgram);
    ReflectUniforms(glProgram, program.m_ParamLayout, nullptr, false);
    for (int unit = 0; unit < kFixedFunctionSamplers; ++unit)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "u_sampler%d", unit);
        const GLint location = GL().glGetUniformLocation(glProgram, name);
        // Units the program does not sample have no location: with two units, u_sampler2 to
        // u_sampler7 give -1. GL stores the value in the program, so setting it once is enough.
        if (location != -1)
            GL().glUniform1i(location, unit);
    }
    if (HasCurrentGfxDevice())
        for (const GpuProgramParamLayout::ConstantBuffer& buffer : program.m_ParamLayout.GetConstantBuffers())
            RenderThreadGfxDevice().RegisterConstantBuffer(buffer.m_Name.index, buffer.m_Size);
    // The cache is created from the layout, so reflection and sealing have to come first.
    program.m_ParamLayout.SortAndSeal();
    UniformValueCache::Create(program.m_UniformCache, program.m_ParamLayout, -1, -1);
    return glProgram;
}

void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& builtins,
                               ConstantBufferTableGLES* constantBuffers)
{
    UseProgramGLES(program.GetProgram());
    ApplyCurrentFixedFunctionProgram(program, builtins, constantBuffers);
}
