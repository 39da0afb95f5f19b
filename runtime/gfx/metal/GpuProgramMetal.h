// A GPU program of the Metal device: one function of a compiled library.
// The fixed-function emulation makes these from generated source; the
// shader programs of Metal text and their fog-patched variants come with the
// device's program support.
#pragma once

#include "runtime/gfx/GpuProgram.h"

#include <string>

class MTLDevice;
class MTLFunction;
class MTLLibrary;

class GpuProgramMetal : public GpuProgram
{
public:
    static constexpr int kProgramKindMetal = 16;

    ~GpuProgramMetal() override;
    void ApplyParameters(const uint8_t*) override {}

    // Null (with the compile error on the console) when the source does not
    // compile or lacks the entry point.
    static GpuProgramMetal* CreateFromSource(MTLDevice& device, const std::string& source, int stage,
                                             const char* entryPoint);
    static GpuProgramMetal* CreateFromLibrary(MTLLibrary& library, int stage, const char* entryPoint);
    // Compiles source into a library (count 1), or null with the error on
    // the console.
    static MTLLibrary* CompileMetalLibrary(MTLDevice& device, const std::string& source);

    // The function a pipeline uses for the fog variant; variants below 1 use
    // the unpatched one, and so do all until fog patching exists.
    MTLFunction* FunctionForFogMode(int variant) const;
    MTLFunction* Function() const { return m_Function; }
    int Stage() const { return m_Stage; }
    const std::string& Name() const { return m_Name; }

private:
    GpuProgramMetal(MTLFunction* function, int stage, const char* name);
    MTLFunction* m_Function; // retained
    int m_Stage;
    std::string m_Name;
};
