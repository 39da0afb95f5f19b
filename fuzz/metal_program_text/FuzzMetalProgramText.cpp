// Metal program text from bundles ("metal_vs"/"metal_fs", a separator, the
// source) as the Metal device reads it: the fog patches of every mode, then
// the layer's translation of the unpatched and the patched sources. A patch
// must either refuse or leave text that still holds what it inserted; the
// translation must refuse with a line of the text or yield whole functions.
#include "fuzz/FuzzProcess.h"

#include "platform/gpu/metal/MetalShaderTranslator.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "testing/MetalSourceWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void ProgramTextFault(const char* what, size_t size)
{
    fprintf(stderr, "Metal program text fault: %s (text of %zu bytes)\n", what, size);
    abort();
}

void CheckTranslation(const std::string& source, size_t size)
{
    const MetalTranslation result = TranslateMetalSource(source);
    if (result.errorLine)
    {
        const int lines = int(std::count(source.begin(), source.end(), '\n')) + 1;
        if (result.errorLine < 1 || result.errorLine > lines || result.error.empty() || !result.functions.empty())
            ProgramTextFault("a refusal without a line of the text", size);
        return;
    }
    for (const auto& function : result.functions)
        if (function->glsl.rfind("#version 300 es\n", 0) != 0 || function->name.empty())
            ProgramTextFault("a translation without its frame", size);
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("vertex", "metal_vs\n" + metal_samples::TranslatedVertexSource(false));
    FuzzSeeds::Add("fragment", "metal_fs\n" + metal_samples::TranslatedFragmentSource(false));
    FuzzSeeds::Add("volume-fragment", "metal_fs\n" + metal_samples::VolumeFragmentSource());
    FuzzSeeds::Add("short", std::string("metal_vs"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.size() < 9)
        return 0;
    const bool vertex = text.compare(0, 8, "metal_vs") == 0;
    CheckTranslation(text.substr(9), size);
    for (int mode = vertex ? 1 : 0; mode <= (vertex ? 3 : 0); ++mode)
    {
        std::string patched = text;
        const bool ok = vertex ? PatchMetalVertexFog(patched, mode) : PatchMetalFragmentFog(patched);
        if (!ok)
            continue;
        if (patched.find("metalFogStruct") == std::string::npos || patched.find("half fogVar;") == std::string::npos)
            ProgramTextFault("a patch that reported success without its insertions", size);
        if (patched.size() >= 9)
            CheckTranslation(patched.substr(9), size);
    }
    return 0;
}
