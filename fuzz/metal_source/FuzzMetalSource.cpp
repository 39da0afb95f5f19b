// Metal shader text as the Metal layer's library compile reads it: the
// translation either refuses the text with a line inside it or yields
// functions whose GLSL is whole. Anything else is a fault, reported by
// aborting. (Mesa's compile of the result runs in the layer's tests; the
// target covers the translator, which sees the outside text.)
#include "fuzz/FuzzProcess.h"

#include "platform/gpu/metal/MetalShaderTranslator.h"
#include "testing/MetalSourceWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void Fault(const char* what, size_t size)
{
    fprintf(stderr, "Metal translation fault: %s (text of %zu bytes)\n", what, size);
    abort();
}
} // namespace

void WriteFuzzSeeds()
{
    using metal_samples::FixedFunctionSample;
    FuzzSeeds::Add("unlit", metal_samples::FixedFunctionSource({}));
    FixedFunctionSample lit;
    lit.lighting = lit.specular = lit.normal = true;
    lit.lightCount = 4;
    lit.fogMode = 3;
    FuzzSeeds::Add("lit-fog", metal_samples::FixedFunctionSource(lit));
    FixedFunctionSample textured;
    textured.unitCount = 2;
    textured.cube[1] = true;
    textured.texGen[0] = 2;
    textured.alphaFunc = 5;
    FuzzSeeds::Add("textured", metal_samples::FixedFunctionSource(textured));
    FuzzSeeds::Add("translated-vertex", metal_samples::TranslatedVertexSource(true));
    FuzzSeeds::Add("translated-fragment", metal_samples::TranslatedFragmentSource(true));
    FuzzSeeds::Add("volume-fragment", metal_samples::VolumeFragmentSource());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const MetalTranslation result = TranslateMetalSource(text);
    if (result.errorLine)
    {
        const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
        if (result.errorLine < 1 || result.errorLine > lines || result.error.empty() || !result.functions.empty())
            Fault("a refusal without a line of the text", size);
        return 0;
    }
    for (const auto& function : result.functions)
        if (function->glsl.rfind("#version 300 es\n", 0) != 0 || function->glsl.find("void main() {") == std::string::npos ||
            function->name.empty())
            Fault("a translation without its frame", size);
    return 0;
}
