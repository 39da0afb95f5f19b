// The built-in terrain shaders on the OpenGL ES 2.0 device on Mesa: their
// programs build, and the splat passes take what the splat materials set.
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/shaders/RuntimeShader.h"
#include "tools/writers/TerrainDetailShaderText.h"
#include "tools/writers/TerrainShaderText.h"

#include <string>

namespace
{
using TerrainShadersMesaTest = ShaderObjectsMesaTest;

TEST_F(TerrainShadersMesaTest, ProgramsBuildAndTakeTheSplatProperties)
{
    const struct
    {
        std::string text;
        bool splats;
    } shaders[] = {
        {TerrainBaseMapShaderText(), false},
        {TerrainAddPassShaderText(), true},
        {TerrainFirstPassShaderText(), true},
    };
    for (const auto& s : shaders)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->ResetToDefaults();
        shader->AssignScript(EngineString(s.text.c_str()));
        shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(shader->IsSupported()) << shader->GetShaderName();
        Qorta::Material* material = Qorta::Material::CreateWithShader(shader, 0);
        EXPECT_EQ(material->GetTag(EngineString("SplatCount"), false, EngineString()), s.splats ? "4" : "")
            << shader->GetShaderName();
        for (const char* name : {"_Control", "_Splat0", "_Splat3"})
            EXPECT_EQ(material->HasProperty(FastPropertyName(name)), s.splats) << name;
        EXPECT_EQ(material->HasProperty(FastPropertyName("_MainTex")), !s.splats);
        DestroyObjectNoChecks(material);
        DestroyObjectNoChecks(shader);
    }
}

// The detail, billboard and tree shaders build on the device under the names
// the renderers look for, and take the atlas or imposter texture.
TEST_F(TerrainShadersMesaTest, DetailAndTreeProgramsBuild)
{
    for (const auto& [name, text] : TerrainDetailAndTreeShaderTexts())
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->ResetToDefaults();
        shader->AssignScript(EngineString(text.c_str()));
        shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_STREQ(shader->GetShaderName().c_str(), name.c_str());
        EXPECT_TRUE(shader->IsSupported()) << name;
        Qorta::Material* material = Qorta::Material::CreateWithShader(shader, 0);
        EXPECT_TRUE(material->HasProperty(FastPropertyName("_MainTex"))) << name;
        DestroyObjectNoChecks(material);
        DestroyObjectNoChecks(shader);
    }
}
} // namespace
