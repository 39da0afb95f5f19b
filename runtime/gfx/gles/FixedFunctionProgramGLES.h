// A program linked from a generated fixed-function vertex and fragment
// shader. The shaders belong to the shader caches that made them; the program
// owns only its GL program, its parameter layout and its uniform cache.
#pragma once

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"
#include "runtime/gfx/gles/ProgramUniformsGLES.h"
#include "runtime/gfx/gles/UniformValueCache.h"

#include <cstdint>

struct BuiltinShaderParamValues;

class FixedFunctionProgramGLES
{
public:
    // Links at once; a failed link leaves the GL program 0 (and is logged).
    FixedFunctionProgramGLES(uint32_t vertexShader, uint32_t fragmentShader);
    // Deletes the GL program, never the shaders.
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    uint32_t GetProgram() const { return m_Program; }
    // The context that owned the name is gone: the destructor then deletes nothing.
    void ForgetProgram() { m_Program = 0; }
    uint32_t GetVertexShader() const { return m_VertexShader; }
    uint32_t GetFragmentShader() const { return m_FragmentShader; }
    GpuProgramParamLayout& GetParamLayout() { return m_ParamLayout; }
    const GpuProgramParamLayout& GetParamLayout() const { return m_ParamLayout; }
    UniformValueCache& GetUniformCache() { return m_UniformCache; }

private:
    friend uint32_t LinkFixedFunctionProgram(FixedFunctionProgramGLES& program);

    UniformValueCache m_UniformCache;
    uint32_t m_Program = 0;
    uint32_t m_VertexShader = 0;
    uint32_t m_FragmentShader = 0;
    GpuProgramParamLayout m_ParamLayout;
};

// Binds the attribute scheme, links, reflects the uniforms (no sampler
// binding), points "u_sampler0".."u_sampler7" at units 0-7, registers the
// constant buffers and sizes the uniform cache. The GL program, or 0.
uint32_t LinkFixedFunctionProgram(FixedFunctionProgramGLES& program);

// Makes the program current and sends its built-in values. The constant
// buffers' bindings are reset when programs take them (may be null).
void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& builtins,
                               ConstantBufferTableGLES* constantBuffers);
// The same for a program known to be current already (inline: a run of draws
// in one state reuses its program and comes here at every draw).
inline void ApplyCurrentFixedFunctionProgram(FixedFunctionProgramGLES& program,
                                             const BuiltinShaderParamValues& builtins,
                                             ConstantBufferTableGLES* constantBuffers)
{
    if (GetGfxCaps().programsTakeConstantBuffers && constantBuffers != nullptr)
        constantBuffers->ResetBindings();
    // Most generated programs read all their values from uniform blocks.
    if (!program.GetParamLayout().GetValueParams().empty())
        ApplyProgramUniforms(program.GetUniformCache(), program.GetParamLayout(), &builtins, nullptr);
}
