#include "runtime/gfx/metal/GpuProgramMetal.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"

GpuProgramMetal::GpuProgramMetal(MTLFunction* function, int stage, const char* name)
    : m_Function(function), m_Stage(stage), m_Name(name ? name : "")
{
    m_ProgramKind = kProgramKindMetal;
}

GpuProgramMetal::~GpuProgramMetal()
{
    if (m_Function != nullptr)
        m_Function->release();
}

MTLLibrary* GpuProgramMetal::CompileMetalLibrary(MTLDevice& device, const std::string& source)
{
    NSString* text = NSString::stringWithUTF8String(source.c_str());
    NSError* error = nullptr;
    MTLLibrary* library = device.newLibraryWithSource(text, nullptr, &error);
    text->release();
    if (error != nullptr)
    {
        PrintConsole("Metal: Error compiling shader: %s\n%s\n", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
        error->release();
    }
    return library;
}

GpuProgramMetal* GpuProgramMetal::CreateFromLibrary(MTLLibrary& library, int stage, const char* entryPoint)
{
    NSString* name = NSString::stringWithUTF8String(entryPoint);
    MTLFunction* function = library.newFunctionWithName(name);
    name->release();
    if (function == nullptr)
    {
        PrintConsole("Metal: no function %s in the library\n", entryPoint);
        return nullptr;
    }
    return new GpuProgramMetal(function, stage, entryPoint);
}

GpuProgramMetal* GpuProgramMetal::CreateFromSource(MTLDevice& device, const std::string& source, int stage,
                                                   const char* entryPoint)
{
    MTLLibrary* library = CompileMetalLibrary(device, source);
    if (library == nullptr)
        return nullptr;
    GpuProgramMetal* program = CreateFromLibrary(*library, stage, entryPoint);
    library->release();
    return program;
}

MTLFunction* GpuProgramMetal::FunctionForFogMode(int) const
{
    return m_Function;
}
