// A GPU program of the Metal device: one function of a compiled library.
// Shader programs arrive as translated Metal text ("metal_vs"/"metal_fs",
// a separator, then the source; entry point "xlatMtlMain"), kept so that fog
// can be patched into it: Metal has no fixed-function fog, so up to three
// further variants (linear, exponential, exponential squared) are compiled on
// first use. The fixed-function emulation makes programs from generated source.
#pragma once

#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/ShaderChannelBinding.h"

#include <cstdint>
#include <string>

class GpuProgramParamLayout;
class GpuProgramParameters;
class MTLDevice;
class MTLFunction;
class MTLLibrary;

class GpuProgramMetal : public GpuProgram
{
public:
    static constexpr int kProgramKindMetal = 16;
    static constexpr int kFogVariantCount = 4;

    // A program from shader text; it stays (not usable) when variant 0 does
    // not compile.
    explicit GpuProgramMetal(const char* text);
    ~GpuProgramMetal() override;
    // Writes the stage's constants from the value stream into the draw's
    // constant block and binds the stream's textures.
    void ApplyParameters(const uint8_t* values) override;

    // Null (with the compile error on the console) when the source does not
    // compile or lacks the entry point.
    static GpuProgramMetal* CreateFromSource(MTLDevice& device, const std::string& source, int stage,
                                             const char* entryPoint);
    static GpuProgramMetal* CreateFromLibrary(MTLLibrary& library, int stage, const char* entryPoint);
    // Compiles source into a library (count 1), or null with the error and
    // the source on the console.
    static MTLLibrary* CompileMetalLibrary(MTLDevice& device, const std::string& source);

    // The function of a fog variant, patched and compiled on first use; a
    // variant that cannot be made falls back to the unpatched function for good.
    MTLFunction* FunctionForFogMode(int variant);
    MTLFunction* Function() const { return m_Functions[0]; }
    int Stage() const { return m_Stage; }
    // The entry point's name (the pipeline's label).
    const std::string& Name() const { return m_Name; }
    const std::string& Text() const { return m_Text; }
    uint32_t FailedVariants() const { return m_FailedVariants; }
    // The engine inputs a translated vertex function reads ("_glesVertex",
    // "_glesColor", "_glesNormal", "_glesMultiTexCoord0-7" in its input
    // struct): what immediate-mode vertices feed it, since no mesh binding
    // comes with them. Empty for other programs.
    const ShaderChannelBinding& InputChannels() const { return m_InputChannels; }
    // Constants of the layout's first constant buffer: from the value cursor
    // (which advances) or, without one, the parameters named after built-in
    // vectors and matrices from those arrays (4 and 16 floats each).
    void WriteConstants(const GpuProgramParamLayout& layout, const float* builtinVectors,
                        const float* builtinMatrices, const uint8_t** cursor);
    // The parameter layout of the unpatched function from its reflection:
    // the [[buffer(0)]] struct's members as values of constant buffer 0 (the
    // per-object matrices fill the built-in table), its textures with their
    // samplers. Null when the program has no function.
    GpuProgramParameters* MakeParameters() const;

private:
    GpuProgramMetal(MTLFunction* function, int stage);
    bool CompileFunction(const std::string& source, const char* entryName, int variant);
    bool LoadFunction(MTLLibrary& library, const char* entryName, int variant);
    MTLFunction* MakeFogVariant(int variant);

    MTLFunction* m_Functions[kFogVariantCount] = {}; // retained
    int m_Stage = 2;
    std::string m_Text;
    std::string m_Name;
    uint32_t m_FailedVariants = 0;
    ShaderChannelBinding m_InputChannels;
};

// The factory of "metal_vs"/"metal_fs" text (registered with the device).
GpuProgram* MakeGpuProgramMetal(const char* programText, GpuProgramSetup& setup);

// Writes n values at destination + offset as the value type stores them:
// 0 floats, 1 (and unknown types) 32-bit integers, 2 bytes (1 for non-zero),
// 3 halves, 4 16-bit integers; integers truncate towards zero (and saturate).
void WriteMetalParam(uint8_t* destination, int type, int offset, const float* values, int count);

// Fog patches of translated text; false (text partly patched: discard it)
// when an anchor is missing.
bool PatchMetalVertexFog(std::string& text, int fogMode);
bool PatchMetalFragmentFog(std::string& text);
bool AddMetalFogVarying(std::string& text, bool output);
