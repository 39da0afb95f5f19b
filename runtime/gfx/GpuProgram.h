// GPU programs made from the program text a shader pass carries for each
// graphics API, the record that creation fills beside the program, and the
// recognition of program text by its prefix. The programs themselves come
// from the back ends, which register a factory per kind of text.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>

class GpuProgramParamLayout;
class ShaderChannelBinding;
namespace Tintwork
{
class ShaderErrors;
}
using Tintwork::ShaderErrors;

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Uploads a packed parameter buffer that the program's layout gathered.
    virtual void ApplyParameters(const uint8_t* values) = 0;
    virtual bool IsUsable() const { return m_NotSupported == 0; }

    int GetProgramKind() const { return m_ProgramKind; }
    // The shader build refuses a program the device cannot feed (too many values).
    void MarkNotSupported() { m_NotSupported = 1; }

protected:
    int32_t m_ProgramKind = -1; // the implementation sets it (6: OpenGL ES)
    // Set while a back end compiles; cleared when compiling succeeded.
    uint8_t m_NotSupported = 0;
    uint8_t m_Reserved = 0;
    int32_t m_ReservedValue = 0;
};

// Programs made from GLSL text keep the text and room for the back end's
// object names.
class GpuProgramGL : public GpuProgram
{
public:
    const EngineString& GetSourceText() const { return m_SourceText; }

protected:
    EngineString m_SourceText;
    int32_t m_GLObjects[4] = {0, 0, 0, 0};
};

// What MakeGpuProgram fills beside the program: the parameter layout, the
// compile errors and the vertex channel binding, each made on demand. The
// shader's sub-program copies the layout and binding out and merges the errors.
class GpuProgramSetup
{
public:
    GpuProgramSetup() = default;
    ~GpuProgramSetup();
    GpuProgramSetup(const GpuProgramSetup&) = delete;
    GpuProgramSetup& operator=(const GpuProgramSetup&) = delete;

    GpuProgramParamLayout& CreateParamLayout();
    ShaderChannelBinding& CreateChannelBinding();
    ShaderErrors& CreateErrors();

    GpuProgramParamLayout* GetParamLayout() const { return m_ParamLayout; }
    ShaderChannelBinding* GetChannelBinding() const { return m_ChannelBinding; }
    ShaderErrors* GetErrors() const { return m_Errors; }

    // The implementation's word; the OpenGL ES programs set its first byte to 1.
    uint32_t m_ImplementationWord = 0;

private:
    GpuProgramParamLayout* m_ParamLayout = nullptr;
    ShaderErrors* m_Errors = nullptr;
    ShaderChannelBinding* m_ChannelBinding = nullptr;
};

// The kinds of program text that a back end turns into programs.
enum GpuProgramFactoryKind
{
    kGpuProgramFactoryGLES = 0,  // "!!GLES" and "!!GLES3": given the text after the prefix
    kGpuProgramFactoryMetal = 1, // "metal_vs" and "metal_fs": given the whole text
    kGpuProgramFactoryCount
};

// Makes a program from text; may answer null (and report through the setup).
typedef GpuProgram* (*GpuProgramFactory)(const char* programText, GpuProgramSetup& setup);

// A back end registers its factory when it is linked; null unregisters.
void RegisterGpuProgramFactory(GpuProgramFactoryKind kind, GpuProgramFactory factory);
GpuProgramFactory GetGpuProgramFactory(GpuProgramFactoryKind kind);

// The whole of GfxDevice::MakeGpuProgram for a device of the given renderer
// kind (the render-thread device's): null for text of another API, for an
// unregistered factory, and for unknown or empty text (which adds an error to
// the setup, or prints a line for "!!error").
GpuProgram* MakeGpuProgramForRenderer(int rendererKind, const char* source, GpuProgramSetup& setup);

// Whether a device of that kind can use the text; the shader loader chooses
// among a pass's programs with it.
bool CanUseProgramSourceForRenderer(int rendererKind, const char* source);
// The same for the current device.
bool CanUseProgramSource(const char* source);
