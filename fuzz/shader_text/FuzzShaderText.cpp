// Shader text through the Tintwork scanner and parser, as the OpenGL ES 2.0
// and 3.0 devices parse it, and through the whole shader build on the null
// device (which keeps every program variant). A parse that gives no tree must
// have said why in the error list; the sanitizers catch what a failed parse
// or build leaves behind.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"
#include "testing/ShaderTextCorpus.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void WriteFuzzSeeds()
{
    for (const ShaderTextCorpusEntry& entry : kShaderTextCorpus)
        FuzzSeeds::Add(entry.name, entry.text);
    std::string deep = "Shader \"Deep\" {";
    for (int i = 0; i < 3000; ++i)
        deep += "Category {";
    FuzzSeeds::Add("DeepCategories", deep);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    for (int rendererKind : {8, 11})
    {
        Tintwork::ShaderErrors errors;
        Tintwork::ParserShader* shader =
            Tintwork::ParseShaderText(reinterpret_cast<const char*>(bytes), size, rendererKind, errors);
        if (shader == nullptr && !errors.HasErrors())
        {
            fprintf(stderr, "shader text fault: no tree and no error (text of %zu bytes)\n", size);
            abort();
        }
        delete shader;
    }

    static const bool nullDevice = [] {
        if (!HasCurrentGfxDevice())
            SetCurrentGfxDevice(CreateNullGfxDevice());
        Tintwork::InitializeModule();
        // A device that runs passes without programs and grab passes, so that
        // the whole build (not only its refusals) sees the input.
        GfxCaps& caps = GetGfxCaps();
        caps.hasFixedFunction = caps.hasRenderTextures = caps.hasRenderTargetCopy = 1;
        caps.hasBlendOtherOperandColors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = 1;
        return true;
    }();
    (void)nullDevice;
    Tintwork::ShaderErrors errors;
    Tintwork::ShaderDependencyList dependencies(kMemShader);
    Tintwork::ParserShader* tree = nullptr;
    Tintwork::RuntimeShader* built =
        Tintwork::BuildShaderFromText(reinterpret_cast<const char*>(bytes), size, dependencies,
                                      Tintwork::kShaderLookupByName, &tree, errors, kGfxRendererNull, nullptr);
    if (built != nullptr)
    {
        built->SelectActiveSubShader();
        QORTA_DELETE(built, kMemShader);
    }
    delete tree;
    return 0;
}
