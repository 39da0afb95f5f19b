// The OpenGL ES program made from a shader pass's GLSL text: one linked
// variant per fog mode (0 none, 1 linear, 2 exponential, 3 exponential
// squared), variant 0 from construction and the others on first use, since
// fog is patched into the source text.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/gles/UniformValueCache.h"

#include <cstdint>

class GpuProgramParamLayout;
class PropertyUsageCollector;
class ShaderChannelBinding;

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    static constexpr int kProgramKind = 6;
    static constexpr int kVariantCount = 4;

    // Builds variant 0 from the text (the part after "!!GLES" or "!!GLES3"),
    // creating the channel binding and the parameter layout in the setup. The
    // program stays unusable when compiling or linking fails or it needs more
    // texture units than the device has; an empty text makes a program with
    // nothing linked that is not marked unusable.
    GlslGpuProgramGLES(const char* text, GpuProgramSetup& setup);
    ~GlslGpuProgramGLES() override;

    // The devices apply parameters through ApplyGlslProgram.
    void ApplyParameters(const uint8_t*) override {}

    uint32_t GetGLProgram(int variant) const { return uint32_t(m_GLObjects[variant]); }
    uint32_t GetVertexShader(int variant) const { return m_VertexShaders[variant]; }
    uint32_t GetFragmentShader(int variant) const { return m_FragmentShaders[variant]; }
    const EngineString& GetVertexText() const { return m_VertexText; }
    const EngineString& GetFragmentText() const { return m_SourceText; }
    UniformValueCache& GetUniformCache(int variant) { return m_UniformCaches[variant]; }
    int GetFogColorLocation(int variant) const { return m_FogColorLocations[variant]; }
    int GetFogParamsLocation(int variant) const { return m_FogParamsLocations[variant]; }
    bool HasPatchFailed(int variant) const { return m_PatchFailed[variant] != 0; }

private:
    friend bool CompileAndLinkFromSource(GlslGpuProgramGLES&, const char*, ShaderChannelBinding&);
    friend bool CompileAndLinkVariant(GlslGpuProgramGLES&, int, const char*, const char*, ShaderChannelBinding&);
    friend int PrepareFogVariant(GlslGpuProgramGLES&, int, GpuProgramParamLayout&, ShaderChannelBinding&, uint32_t);

    // The fragment text of variant 0 is the base's source text and the GL
    // program of each variant the base's object names.
    UniformValueCache m_UniformCaches[kVariantCount];
    EngineString m_VertexText;
    uint32_t m_VertexShaders[kVariantCount] = {};
    uint32_t m_FragmentShaders[kVariantCount] = {};
    int32_t m_FogColorLocations[kVariantCount] = {-1, -1, -1, -1};
    int32_t m_FogParamsLocations[kVariantCount] = {-1, -1, -1, -1};
    uint8_t m_PatchFailed[kVariantCount] = {};
};

// Splits the text into its "VERTEX" and "FRAGMENT" blocks plus the common
// part, compiles and links variant 0, and keeps both full texts.
bool CompileAndLinkFromSource(GlslGpuProgramGLES& program, const char* text, ShaderChannelBinding& binding);

// Variant v from its two full texts: from the binary cache when it holds a
// file that links, else compiled (and the binary written back).
bool CompileAndLinkVariant(GlslGpuProgramGLES& program, int variant, const char* vertexText, const char* fragmentText,
                           ShaderChannelBinding& binding);

// Reflects the uniforms of a linked program (samplers bound to units) and
// registers its constant buffers with the render-thread device.
void ReflectProgram(uint32_t glProgram, GpuProgramParamLayout& layout, PropertyUsageCollector* collector);

// The variant for a fog mode, made on first use: the variant made, or 0 when
// none can be (fog patching, linking). unusedVariants: a bit per variant
// (1 << mode) that the caller does not want made.
int PrepareFogVariant(GlslGpuProgramGLES& program, int fogMode, GpuProgramParamLayout& layout,
                      ShaderChannelBinding& binding, uint32_t unusedVariants);

// Makes the variant for the render-thread device's fog mode current and sends
// the packed values (the layout's own values, then its constant buffers'
// values, then one 80-byte texture record per texture parameter). The
// variant used; 0 also when nothing is linked.
int ApplyGlslProgram(GlslGpuProgramGLES& program, GpuProgramParamLayout& layout, const uint8_t* packedValues);

// The GpuProgram factory for OpenGL ES text; the OpenGL ES devices register it.
GpuProgram* MakeGlslGpuProgramGLES(const char* text, GpuProgramSetup& setup);
