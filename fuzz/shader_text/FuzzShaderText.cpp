// Shader text through the Tintwork scanner and parser, as the OpenGL ES 2.0
// and 3.0 devices parse it. A parse that gives no tree must have said why in
// the error list; the sanitizers catch what a failed parse leaves behind.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/ShaderErrors.h"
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
    return 0;
}
