// The build from text: default properties, fallbacks, dependencies, pass
// reuse, shaders left with nothing to run, and the parameter hash of a pass.
#include "runtime/shaders/tests/ShaderBuildTestSupport.h"

#include "testing/ShaderTextCorpus.h"

#include <cmath>

namespace
{
using namespace Tintwork;

// Adds nothing to ShaderBuildTest; the empty subclass only gives the TEST_F cases below a suite
// name of their own.
class BuildShaderTest : public ShaderBuildTest
{
};

// _Value is declared twice, first as a Float of 3 and then as a Range with 7. The build accepts
// both and the later one wins, so 7 is expected in the sheet and again in the copy.
TEST_F(BuildShaderTest, DefaultPropertiesFromTheDeclarations)
{
    const BuiltShader built = Build(R"(Shader "Props" {
Properties {
    _Color ("Color", Color) = (1, 0.5, 0.25, 0.75)
    _Value ("Value", Float) = 3
    _Value ("Again", Range (0, 10)) = 7
    _Vec ("Vec", Vector) = (1, 2, 3, 4)
    _MainTex ("Base", 2D) = "white" { TexGen SphereMap }
}
SubShader { Pass { } } })");
    ASSERT_NE(nullptr, built.shader);
    const PropertySheet& sheet = *built.shader->defaultProperties;
    // Colors and vectors are both read back through GetVector, so this flag is what tells _Color
    // from _Vec.
    EXPECT_TRUE(sheet.IsColorProperty(FastPropertyName("_Color")));
    EXPECT_FLOAT_EQ(0.75f, sheet.GetVector(FastPropertyName("_Color"))[3]);
    EXPECT_FLOAT_EQ(7.0f, *sheet.GetFloat(FastPropertyName("_Value")));
    EXPECT_FLOAT_EQ(4.0f, sheet.GetVector(FastPropertyName("_Vec"))[3]);
    const TexturePropertyEntry* texture = sheet.FindTextureEntry(FastPropertyName("_MainTex"));
    ASSERT_NE(nullptr, texture);
    // The "2D" of the declaration is kept as dimension 2, separately from the name of the default
    // texture.
    EXPECT_EQ(2, texture->m_DeclaredDimension);
    EXPECT_EQ(FastPropertyName("white"), texture->m_DefaultTextureName);
    EXPECT_NE(0, texture->m_TexGenMode);

    // A material's sheet starts as a copy of the defaults.
    PropertySheet* copy = built.shader->MakePropertySheet();
    EXPECT_FLOAT_EQ(7.0f, *copy->GetFloat(FastPropertyName("_Value")));
    // MakePropertySheet hands its caller a reference, which must be given back here.
    copy->Release();
}

TEST_F(BuildShaderTest, FallbackChainAndSelfReference)
{
    // Fallbacks are looked up by name while a shader is built, so the chain has to be built from
    // its far end: C, then B, then A.
    ASSERT_NE(nullptr, Build("Shader \"C\" { SubShader { Tags { \"Which\" = \"c\" } Pass { } } }").shader);
    ASSERT_NE(nullptr, Build("Shader \"B\" { SubShader { Tags { \"Which\" = \"b\" } Pass { } } Fallback \"C\" }").shader);
    const BuiltShader a = Build("Shader \"A\" { SubShader { Tags { \"Which\" = \"a\" } Pass { } } Fallback \"B\" }");
    ASSERT_NE(nullptr, a.shader);
    // A holds its own subshader followed by those of B, and B had already taken in C's. One level
    // of fallback therefore yields the whole chain a, b, c, in the order in which subshaders are
    // tried.
    ASSERT_EQ(3u, a.shader->subShaders.size());
    const int which = ShaderTagIDForName("Which");
    const char* expected[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ShaderTagIDForName(expected[i]), a.shader->subShaders[i]->FindTag(which)) << i;
    // The copies share the fallback's passes.
    EXPECT_EQ(KnownShaders()["C"]->subShaders[0]->passes[0], a.shader->subShaders[2]->passes[0]);
    // One pass object is held three times: by C's own subshader, by B's copy and by A's copy.
    EXPECT_EQ(3, a.shader->subShaders[2]->passes[0]->referenceCount);

    // A shader that names itself as fallback still builds; the reference is dropped with a
    // warning.
    const BuiltShader self = Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }");
    ASSERT_NE(nullptr, self.shader);
    EXPECT_EQ("", self.shader->fallbackName);
    EXPECT_TRUE(self.HasError("W can't fallback to the same shader name 'Self'"));
    // A name differing in letter case is looked up like any other.
    const BuiltShader other = Build("Shader \"Case\" { SubShader { Pass { } } Fallback \"case\" }");
    // "case" is not equal to "Case", so the self-reference check lets it through. The lookup then
    // finds nothing, the build still succeeds and the name is kept.
    ASSERT_NE(nullptr, other.shader);
    EXPECT_EQ("case", other.shader->fallbackName);
    EXPECT_EQ("Shader 'Case': fallback shader 'case' not found\n", other.console);
}

// An unresolved dependency costs neither the shader nor the entry: the name stays stored under its
// key. Comparing the whole console text also shows that nothing else was printed.
TEST_F(BuildShaderTest, MissingDependencyIsOnlyPrinted)
{
    const BuiltShader built =
        Build("Shader \"D\" { SubShader { Pass { } } Dependency \"BaseMapShader\" = \"Nowhere\" }");
    ASSERT_NE(nullptr, built.shader);
    EXPECT_EQ("Shader 'D': dependency 'BaseMapShader' shader 'Nowhere' not found\n", built.console);
    ASSERT_NE(nullptr, built.shader->FindDependency("BaseMapShader"));
    EXPECT_EQ("Nowhere", *built.shader->FindDependency("BaseMapShader"));
}

TEST_F(BuildShaderTest, UsePassResolution)
{
    // Four passes, two of them with the same name and one with none, so that a reference can match
    // several, one or no pass.
    ASSERT_NE(nullptr, Build(R"(Shader "Lib/Base" { SubShader {
        Pass { Name "base" } Pass { Name "base" } Pass { } Pass { Name "Other" } } })").shader);
    struct Case
    {
        const char* reference;
        int passes;         // taken into the first subshader; -1 left out
        const char* error;  // "" none
    };
    // The last slash separates shader from pass, so "Lib/Base/BASE" means pass "BASE" of
    // "Lib/Base". Upper case finds both passes written as "base" while lower case finds none:
    // references must be given in upper case. A reference ending in the slash takes the one
    // unnamed pass. "/BASE" has a slash but no shader part, so it fails like "NoSlash".
    const Case cases[] = {
        {"Lib/Base/BASE", 2, ""},
        {"Lib/Base/base", -1, ""},
        {"Lib/Base/", 1, ""},
        {"Lib/Base/OTHER", 1, ""},
        {"Nowhere/BASE", -1, ""},
        {"NoSlash", -1, "E UsePass: unable to separate shader/passname part in 'NoSlash'"},
        {"/BASE", -1, "E UsePass: unable to separate shader/passname part in '/BASE'"},
    };
    for (const Case& c : cases)
    {
        // The second subshader can always run. It keeps the shader alive when UsePass brings in
        // nothing, so the cases can be told apart by the number of subshaders.
        const BuiltShader built = Build(std::string("Shader \"User\" { SubShader { UsePass \"") + c.reference +
                                        "\" } SubShader { Pass { } } }");
        ASSERT_NE(nullptr, built.shader) << c.reference;
        // A subshader whose only UsePass resolves to nothing is left out, and just the plain one
        // remains.
        if (c.passes < 0)
        {
            EXPECT_EQ(1u, built.shader->subShaders.size()) << c.reference;
        }
        else
        {
            ASSERT_EQ(2u, built.shader->subShaders.size()) << c.reference;
            EXPECT_EQ(size_t(c.passes), built.shader->subShaders[0]->passes.size()) << c.reference;
            EXPECT_EQ(c.passes, built.shader->subShaders[0]->activePassCount) << c.reference;
        }
        if (c.error[0] != '\0')
        {
            EXPECT_TRUE(built.HasError(c.error)) << c.reference;
        }
    }

    // Shader names hold at most 255 characters: a longer shader part finds
    // nothing, even when a shader of that name was built.
    for (size_t length : {size_t(255), size_t(256), size_t(300)})
    {
        // The limit counts the shader part alone: at 255 the whole reference with "/P" is 257
        // characters long and still resolves.
        const std::string name(length, 'x');
        ASSERT_NE(nullptr, Build("Shader \"" + name + "\" { SubShader { Pass { Name \"P\" } } }").shader);
        const BuiltShader use =
            Build("Shader \"LongUser\" { SubShader { UsePass \"" + name + "/P\" } SubShader { Pass { } } }");
        ASSERT_NE(nullptr, use.shader) << length;
        EXPECT_EQ(length <= 255 ? 2u : 1u, use.shader->subShaders.size()) << length;
    }
}

TEST_F(BuildShaderTest, ShadersWithNothingToRun)
{
    // With no fixed function, a Pass without programs cannot run, which leaves these shaders
    // without a usable subshader.
    GetGfxCaps().hasFixedFunction = 0;
    struct Case
    {
        const char* text;
        bool warning;
    };
    // Both texts end with no shader. "Fallback Off" states that this is acceptable and silences
    // the warning, while a fallback that cannot be found does not.
    const Case cases[] = {
        {"Shader \"Off\" { SubShader { Pass { } } Fallback Off }", false},
        {"Shader \"Lost\" { SubShader { Pass { } } Fallback \"Missing\" }", true},
    };
    for (const Case& c : cases)
    {
        const BuiltShader built = Build(c.text);
        EXPECT_EQ(nullptr, built.shader) << c.text;
        EXPECT_EQ(c.warning, built.HasError("W No subshaders can run on this graphics card")) << c.text;
    }
    // A text with an error builds nothing.
    EXPECT_EQ(nullptr, Build("Shader \"Bad\" { SubShader { } }").shader);
}

TEST_F(BuildShaderTest, LookupModes)
{
    // A null entry serves as a marker: its survival shows whether Build touched the list. The
    // dependencies mode leaves it in place, and the by-name mode empties the list first.
    m_Dependencies.push_back(nullptr);
    Build("Shader \"Kept\" { SubShader { Pass { } } }", kShaderLookupDependencies);
    EXPECT_EQ(1u, m_Dependencies.size());
    Build("Shader \"Emptied\" { SubShader { Pass { } } }", kShaderLookupByName);
    EXPECT_EQ(0u, m_Dependencies.size());
}

TEST_F(BuildShaderTest, ParameterHashFollowsTheValues)
{
    // Enough vectors to need more than the stack buffer (16 bytes each).
    std::string vectors;
    // 130 vectors of 16 bytes make 2080 bytes of values.
    for (int i = 0; i < 130; ++i)
        vectors += "Vector " + std::to_string(i) + " [_V" + std::to_string(i) + "] ";
    // Raised well above 130 so that this cap does not get in the way of the long program.
    GetGfxCaps().maxProgramValueParams = 1000;
    // The same checks run with a single vector and with all 130, covering both ways of getting a
    // buffer.
    for (const std::string& declarations : {std::string("Vector 0 [_V0] "), vectors})
    {
        const BuiltShader built = Build("Shader \"H\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { " +
                                        declarations + "\"!!GLES v\" } } } } }");
        ASSERT_NE(nullptr, built.shader);
        ShaderPass& pass = Pass(built);
        PropertySheet* a = built.shader->MakePropertySheet();
        PropertySheet* b = built.shader->MakePropertySheet();
        const float one[4] = {1, 2, 3, 4};
        const float two[4] = {1, 2, 3, 5};
        a->SetVectorProperty(FastPropertyName("_V0"), one);
        b->SetVectorProperty(FastPropertyName("_V0"), one);
        // Two separate sheets with equal values must hash alike, so the hash may depend on the
        // values but not on which sheet holds them.
        EXPECT_EQ(pass.ComputeParameterHash(1, a), pass.ComputeParameterHash(1, b)) << declarations.size();
        // The first argument takes part in the hash as well: the same sheet gives different
        // results for 1 and 2.
        EXPECT_NE(pass.ComputeParameterHash(1, a), pass.ComputeParameterHash(2, a)) << declarations.size();
        // Only the last component changes, from 4 to 5, so a hash that skipped the end of a vector
        // would fail here.
        b->SetVectorProperty(FastPropertyName("_V0"), two);
        EXPECT_NE(pass.ComputeParameterHash(1, a), pass.ComputeParameterHash(1, b)) << declarations.size();
        a->Release();
        b->Release();
    }
}

// There is no expectation on Apply itself: the test passes when every pass of every built shader
// can be applied with its default properties without crashing.
TEST_F(BuildShaderTest, EveryCorpusTextBuildsAndAppliesOnTheNullDevice)
{
    StartDevice(kGfxRendererNull);
    for (const ShaderTextCorpusEntry& entry : kShaderTextCorpus)
    {
        const BuiltShader built = Build(entry.text);
        // Texts marked as not parsing must give no shader at all, not a partial one.
        if (!entry.parses)
        {
            EXPECT_EQ(nullptr, built.shader) << entry.name;
            continue;
        }
        // Nothing left to run (with or without the warning) draws nothing.
        if (built.shader == nullptr)
            continue;
        for (SubShader* subShader : built.shader->subShaders)
            for (ShaderPass* pass : subShader->passes)
                pass->Apply(0, built.shader->defaultProperties, nullptr);
    }
}

TEST_F(BuildShaderTest, StatePropertyHash)
{
    PropertySheet* sheet = QORTA_NEW(PropertySheet, kMemShader)();
    PropertyNameList names(kMemShader);
    // With no names listed there is nothing to hash and the result is 0, whatever the sheet
    // contains.
    EXPECT_EQ(0u, ComputeStatePropertyHash(names, sheet));
    names.push_back(FastPropertyName("_A"));
    sheet->SetFloatProperty(FastPropertyName("_A"), 1.0f);
    const uint32_t first = ComputeStatePropertyHash(names, sheet);
    sheet->SetFloatProperty(FastPropertyName("_A"), 2.0f);
    EXPECT_NE(first, ComputeStatePropertyHash(names, sheet));
    // Going from 1 to 2 and back must restore the first hash: it reflects the current values, not
    // how often they were written.
    sheet->SetFloatProperty(FastPropertyName("_A"), 1.0f);
    EXPECT_EQ(first, ComputeStatePropertyHash(names, sheet));
    sheet->Release();
}
} // namespace
