// Shader assets: the error-form fallback and its warnings, level of detail,
// parsing on demand for another shader's build, missing programs, reloads,
// the stored form; and lookup by name with old names, duplicates, the two
// lookup modes and the limit on nested builds.
#include "runtime/shaders/tests/ShaderAssetTestSupport.h"

#include "runtime/gfx/CurrentLoadingShader.h"

#include "tools/writers/SerializedFileWriter.h"

#include <climits>

namespace
{
// Builds shader assets from short texts and checks their runtime forms, name lookups, stored bytes
// and console output. NewShader builds at once, while LoadedShader leaves the parse pending until
// something needs the shader. A shader whose text cannot be built points at the error shader's own
// form, so failure shows as equality with ErrorShaderForm() and not as null. The fixture takes the
// error shader out of m_Shaders, so index 0 is the test's own first shader. TearDown resets hooks
// and the global level of detail, but static counters inside tests must be reset by the test.
class ShaderAssets : public ShaderAssetTest {};

TEST_F(ShaderAssets, TextThatCannotBuildDrawsTheErrorFormWithAWarning)
{
    const struct
    {
        const char* text;
        bool supported;
        const char* name;
        const char* console;
    } cases[] = {
        {"Shader \"Good\" { SubShader { Pass { } } }", true, "Good", ""},
        {"Shader \"Bad\" { SubShader { } }", false, "Bad", "WARNING: Shader Unsupported: 'Bad' - Setting to default shader.\n"},
        {"Shader \"Nothing\" { }", false, "Nothing",
         "WARNING: Shader Unsupported: 'Nothing' - Setting to default shader.\n"},
    };
    for (const auto& c : cases)
    {
        Shader* shader = nullptr;
        const std::string console = CapturedOutput([&] { shader = NewShader(c.text); });
        EXPECT_EQ(c.supported, shader->IsSupported()) << c.text;
        // A shader that failed to build still has a form to draw with, the shared error one, so
        // null would be the wrong thing to test for.
        EXPECT_EQ(c.supported, shader->GetRuntimeShader() != ErrorShaderForm()) << c.text;
        EXPECT_STREQ(c.name, shader->GetObjectName());
        EXPECT_NE(std::string::npos, console.find(c.console)) << console;
        if (c.supported)
        {
            // Finding an expected piece of text says nothing about extra output, so the supported
            // case also checks that no warning was printed.
            EXPECT_EQ(std::string::npos, console.find("Unsupported")) << console;
        }
    }
    // The error shader's text builds, yet it counts as unsupported, since the form it draws with
    // is the error form itself.
    EXPECT_FALSE(m_ErrorShader->IsSupported());
    Shader* good = m_Shaders[0];
    // New text that cannot be built replaces the working form with the error form; the shader does
    // not keep its last good one.
    EXPECT_FALSE(good->AssignScript("Shader \"Now bad\" { SubShader { } }"));
    EXPECT_EQ(ErrorShaderForm(), good->GetRuntimeShader());
}

TEST_F(ShaderAssets, GlobalLevelOfDetailReselectsEveryShader)
{
    // The two shaders differ in their second subshader, 200 against 50, so a limit of 100 rules
    // out both subshaders of the first and leaves one for the second.
    Shader* shader = NewShader("Shader \"Lod\" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } } }");
    Shader* low = NewShader("Shader \"Low\" { SubShader { LOD 300 Pass { } } SubShader { LOD 50 Pass { } } }");
    EXPECT_EQ(INT_MAX, Shader::GetGlobalMaximumLOD());
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    Shader::SetGlobalMaximumLOD(100);
    EXPECT_EQ(100, Shader::GetGlobalMaximumLOD());
    // No subshader is within the limit: subshader 0 draws, no render path has one.
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    // The active index 0 alone cannot tell "subshader 0 fits" from "none fits"; the -1 entries in
    // the render path table can.
    for (int path : shader->GetRuntimeShader()->renderPathSubShader)
        EXPECT_EQ(-1, path);
    EXPECT_EQ(1, low->GetActiveSubShaderIndex());
    // The shader's own limit takes the place of the global 100: 300 is above 250 and 200 is within
    // it, so subshader 1 is picked. Under the smaller of the two limits neither would fit.
    shader->SetMaximumLOD(250);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    EXPECT_EQ(250, shader->GetMaximumLOD());
}

TEST_F(ShaderAssets, ALevelOfDetailOnAShaderThatFellBackLeavesTheSharedErrorFormAlone)
{
    Shader* bad = NewShader("Shader \"Bad\" { SubShader { } }");
    ASSERT_EQ(ErrorShaderForm(), bad->GetRuntimeShader());
    const int before = m_ErrorShader->GetMaximumLOD();
    // The entries are copied because the array lives inside the shared form; a pointer to it would
    // show a change on both sides of the later comparison.
    const std::vector<int> paths(std::begin(ErrorShaderForm()->renderPathSubShader),
                                 std::end(ErrorShaderForm()->renderPathSubShader));
    // If every path were already -1, a limit that wrongly reached the shared form could change
    // nothing here and the test would pass without proving anything.
    ASSERT_NE(std::vector<int>(paths.size(), -1), paths);
    bad->SetMaximumLOD(-2);
    EXPECT_EQ(before, m_ErrorShader->GetMaximumLOD());
    EXPECT_EQ(paths, std::vector<int>(std::begin(ErrorShaderForm()->renderPathSubShader),
                                      std::end(ErrorShaderForm()->renderPathSubShader)));
}

TEST_F(ShaderAssets, ALoadedShaderParsesWhenAnotherBuildFindsIt)
{
    Shader* inner = LoadedShader("Shader \"Inner\" { SubShader { Tags { \"Queue\" = \"Overlay\" } Pass { } } }", "Inner");
    EXPECT_TRUE(inner->IsParsePending());
    EXPECT_EQ(nullptr, inner->GetRuntimeShader());
    // Building Outer looks up its fallback by name, finds Inner with its parse pending and parses
    // it in the middle of Outer's own build.
    Shader* outer = NewShader("Shader \"Outer\" { SubShader { Pass { } } Fallback \"Inner\" }");
    EXPECT_FALSE(inner->IsParsePending());
    EXPECT_TRUE(inner->IsSupported());
    EXPECT_STREQ("Inner", inner->GetObjectName());
    EXPECT_STREQ("Outer", outer->GetObjectName());
    ASSERT_EQ(1u, outer->GetDependencies().size());
    EXPECT_EQ(inner->GetInstanceID(), outer->GetDependencies()[0].GetInstanceID());
    // Inner's build ran inside Outer's, so the current name must be back to Outer afterwards, or
    // later messages would name the wrong shader.
    EXPECT_STREQ("Outer", CurrentLoadingShaderName());
    // EnsureParsed of a parsed shader does nothing and keeps the name.
    Tintwork::RuntimeShader* form = inner->GetRuntimeShader();
    inner->EnsureParsed();
    EXPECT_EQ(form, inner->GetRuntimeShader());
}

TEST_F(ShaderAssets, MissingProgramsSwitchToTheErrorFormAtTheFallbackStep)
{
    // Being static, the counter can be used in the hook's lambda without a capture. It also keeps
    // its value if the test is repeated in one process, hence the reset that follows.
    static int released = 0;
    released = 0;
    GetShaderAssetHooks().releaseMaterialPassStates = [] { ++released; };
    Shader* shader = NewShader("Shader \"Missing\" { SubShader { Tags { \"LightMode\" = \"ShadowCaster\" } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }");
    ASSERT_TRUE(shader->IsSupported());
    FallbackShadersWithMissingPrograms();
    EXPECT_EQ(0, released); // nothing recorded, nothing done
    RecordShaderMissingPrograms(shader);
    EXPECT_TRUE(shader->IsSupported()); // only at the frame's fallback step
    FallbackShadersWithMissingPrograms();
    EXPECT_FALSE(shader->IsSupported());
    // The shadow pass belonged to the shader's own form; the error form it now uses has a single
    // plain pass, so no caster is found.
    EXPECT_EQ(nullptr, shader->GetShadowCasterPass(0));
    EXPECT_EQ(1, released);
    // The first step used up the record, so another step with nothing new recorded must not
    // release the pass states again.
    FallbackShadersWithMissingPrograms();
    EXPECT_EQ(1, released);
}

TEST_F(ShaderAssets, ReloadParsesEveryShaderButTheErrorShaderAgain)
{
    static std::vector<std::string> calls;
    calls.clear();
    GetShaderAssetHooks().releaseMaterialPassStates = [] { calls.push_back("release"); };
    GetShaderAssetHooks().rebuildMaterialShaderData = [] { calls.push_back("rebuild"); };
    Shader* good = NewShader("Shader \"Good\" { SubShader { Pass { } } }");
    Shader* bad = NewShader("Shader \"Bad\" { SubShader { } }");
    Tintwork::RuntimeShader* errorForm = ErrorShaderForm();
    good->SetMaximumLOD(5); // a mark on the old form
    ReloadAllShaders();
    // A rebuilt form has the limit -1, so losing the 5 proves the rebuild. Comparing pointers
    // would not, because a new form may be placed at the freed address of the old one.
    EXPECT_EQ(-1, good->GetMaximumLOD());
    EXPECT_TRUE(good->IsSupported());
    EXPECT_FALSE(good->IsParsePending());
    // The error form must keep its address through a reload, since shaders that fell back share
    // that pointer.
    EXPECT_EQ(errorForm, bad->GetRuntimeShader());
    EXPECT_EQ(errorForm, m_ErrorShader->GetRuntimeShader());
    EXPECT_EQ(errorForm, ErrorShaderForm());
    // Each hook runs once for the whole reload, not once per shader, with the release first. The
    // extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ((std::vector<std::string>{"release", "rebuild"}), calls);
}

TEST_F(ShaderAssets, ShutDownLeavesShadersOnTheErrorFormWithoutAForm)
{
    Shader* bad = NewShader("Shader \"Bad\" { SubShader { } }");
    ASSERT_EQ(ErrorShaderForm(), bad->GetRuntimeShader());
    // TearDown calls this again, so shutting down twice must work.
    ShutdownShaders();
    // The form is gone: the shader must not keep it (nor destroy it again).
    EXPECT_EQ(nullptr, bad->GetRuntimeShader());
    EXPECT_EQ(nullptr, m_ErrorShader->GetRuntimeShader());
}

// Without fixed-function passes, a subshader left with its shadow pass alone
// draws the error shader's pass first; the pass outlives the shader by exactly
// the reference the subshader took.
TEST_F(ShaderAssets, AnInsertedErrorPassIsReferencedOncePerSubShader)
{
    Tintwork::ShaderPass* errorPass = ErrorShaderForm()->GetActiveSubShader().passes[0];
    const int references = errorPass->referenceCount;
    GetGfxCaps().hasFixedFunction = 0;
    Shader* shader = nullptr;
    const std::string console = CapturedOutput([&] {
        shader = NewShader(R"(Shader "ShadowsOnly" { SubShader { Pass { Color (1, 1, 1, 1) }
Pass { Tags { "LightMode" = "ShadowCaster" } } } })");
    });
    EXPECT_NE(std::string::npos, console.find("Unsupported: 'ShadowsOnly' - Inserting default pass.")) << console;
    ASSERT_EQ(errorPass, shader->GetRuntimeShader()->subShaders[0]->passes[0]);
    EXPECT_EQ(references + 1, errorPass->referenceCount);
    // Destroying early lets the count be read while the error shader is still alive, as it is not
    // in the list. The list is emptied too, so TearDown's own call finds nothing left to destroy.
    DestroyObjects();
    EXPECT_EQ(references, errorPass->referenceCount);
    GetGfxCaps().hasFixedFunction = 1;
}

TEST_F(ShaderAssets, ShadowPassesFollowTheSubShaders)
{
    Shader* shader = NewShader(R"(Shader "Shadows" {
SubShader { Tags { "ForceNoShadowCasting" = "True" } Pass { } }
SubShader { Pass { } Pass { Tags { "LightMode" = "ShadowCaster" } } Pass { Tags { "LightMode" = "ShadowCollector" } } }
})");
    Tintwork::ShaderPass* caster = shader->GetRuntimeShader()->subShaders[1]->passes[1];
    Tintwork::ShaderPass* collector = shader->GetRuntimeShader()->subShaders[1]->passes[2];
    // Subshader 0 has no shadow passes of its own. Its tag keeps it from taking the caster of
    // subshader 1, but does not concern collectors, so collector lookup at index 0 still yields
    // the later subshader's pass.
    EXPECT_EQ(nullptr, shader->GetShadowCasterPass(0));
    EXPECT_EQ(caster, shader->GetShadowCasterPass(1));
    EXPECT_EQ(collector, shader->GetShadowCollectorPass(0));
    EXPECT_EQ(collector, shader->GetShadowCollectorPass(1));
}

TEST_F(ShaderAssets, StoredFormAddsDependenciesAndAlwaysWritesBaked)
{
    Shader* dependency = NewShader("Shader \"Dep\" { SubShader { Pass { } } }");
    Shader* shader = NewShader("Shader \"S\" { SubShader { Pass { } } Fallback \"Dep\" }");
    ASSERT_FALSE(shader->IsBaked());
    SerializedFileWriter writer;
    // Gives the dependency path 7 in the file, which is how the reference to it appears in the
    // expected bytes.
    writer.AddObject(7, *dependency);
    // Name (empty: the stored name is the text asset's), text, path name,
    // one reference (file 0, path 7), the baked byte padded to 4.
    const std::string text = "Shader \"S\" { SubShader { Pass { } } Fallback \"Dep\" }";
    std::string padded = text;
    // Strings are stored with their true length and then zeros up to a multiple of 4. This text
    // has 52 characters, so (52 + 3) / 4 * 4 is 52 and nothing is added; 53 would grow to 56.
    padded.resize((text.size() + 3) / 4 * 4, '\0');
    // The baked byte is 1 although IsBaked() was false just before. The explicit length 4 is
    // needed because the literal holds zero bytes, at which a plain conversion would stop.
    EXPECT_EQ(Words({0, int32_t(text.size())}) + padded + Words({0, 1, 0, 7}) + std::string("\x01\0\0\0", 4),
              writer.WriteBody(*shader));

    // Read back with the mark cleared: the next build looks up by name again.
    const std::string stored = Words({0, 0, 0, 0}) + std::string("\0\0\0\0", 4);
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    // Set first, so that the false seen after reading must come from the stored data and not from
    // the earlier state.
    shader->SetBaked(true);
    ReadObjectFromMemory(*shader, data, 0);
    EXPECT_FALSE(shader->IsBaked());
    // The stored count of zero replaces the dependency that the build had found.
    EXPECT_TRUE(shader->GetDependencies().empty());
}

// ------------------------------------------------------------ lookup

class ShaderLookup : public ShaderAssetTest {};

TEST_F(ShaderLookup, OldNamesResolveToTheirCurrentNames)
{
    Shader* specular = NewShader("Shader \"Specular\" { SubShader { Pass { } } }");
    // The leading space belongs to the name: it makes this an old name, which is distinct from
    // "Diffuse".
    Shader* diffuse = NewShader("Shader \" Diffuse\" { SubShader { Pass { } } }");
    const struct
    {
        const char* name;
        Shader* found;
    } cases[] = {
        {" Glossy", specular}, {"Specular", specular}, {"Glossy", nullptr},
        {" Diffuse", diffuse}, // the old name itself wins while a shader has it
        {"Diffuse", nullptr}, {"Alpha/Glossy", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, m_Mapper->FindShaderByName(c.name)) << c.name;
    // RenamedShaderName consults the rename table alone, so it answers although no shader with the
    // new name exists here; null means the name was not renamed.
    EXPECT_STREQ("Transparent/Bumped Specular", RenamedShaderName("Alpha/BumpedSpecular"));
    EXPECT_STREQ("Nature/Terrain/Diffuse", RenamedShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"));
    EXPECT_EQ(nullptr, RenamedShaderName("Glossy"));
}

TEST_F(ShaderLookup, EqualNamesPreferTheHigherIdUnlessItIsHiddenAndUnsaved)
{
    Shader* a = NewShader("Shader \"Twin\" { SubShader { Pass { } } }");
    Shader* b = NewShader("Shader \"Twin\" { SubShader { Pass { } } }");
    // Sorted by the actual IDs, so the test does not depend on later objects getting higher ones.
    Shader* higher = a->GetInstanceID() > b->GetInstanceID() ? a : b;
    Shader* lower = higher == a ? b : a;
    EXPECT_EQ(higher, m_Mapper->FindShaderByName("Twin"));
    higher->ApplyHideFlags(1 | 4); // hidden, not saved, but editable
    EXPECT_EQ(higher, m_Mapper->FindShaderByName("Twin"));
    // 13 is the 1 and 4 used above plus 8; it takes all three bits together for the higher ID to
    // lose its preference.
    higher->ApplyHideFlags(13);
    EXPECT_EQ(lower, m_Mapper->FindShaderByName("Twin"));
    lower->ApplyHideFlags(13);
    EXPECT_EQ(lower, m_Mapper->FindShaderByName("Twin")); // the first found stays
}

TEST_F(ShaderLookup, ModesByNameAndByDependencyList)
{
    Shader* specular = NewShader("Shader \"Specular\" { SubShader { Pass { } } }");
    Tintwork::ShaderDependencyList list(kMemShader);
    // In this mode just the list is searched. It is still empty, so the shader is not found
    // although the mapper knows it.
    EXPECT_EQ(nullptr, FindShaderForBuild("Specular", list, Tintwork::kShaderLookupDependencies));
    EXPECT_EQ(specular, FindShaderForBuild("Specular", list, Tintwork::kShaderLookupByName));
    EXPECT_EQ(specular, FindShaderForBuild(" Glossy", list, Tintwork::kShaderLookupByName));
    // Lookup by name adds what it finds to the list, but the second hit, through the old name, is
    // the same shader and is not added twice.
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(specular, list[0]);
    // Old names are resolved in the dependency mode too: the list holds the shader called
    // "Specular".
    EXPECT_EQ(specular, FindShaderForBuild(" Glossy", list, Tintwork::kShaderLookupDependencies));
    EXPECT_EQ(nullptr, FindShaderForBuild("Diffuse", list, Tintwork::kShaderLookupDependencies));
    EXPECT_EQ(1u, list.size());
}

TEST_F(ShaderLookup, ALongFallbackChainStopsAfterSixtyFourNestedBuilds)
{
    const int kChain = 100;
    std::vector<Shader*> chain;
    for (int i = 0; i < kChain; ++i)
    {
        const std::string name = "Chain/" + std::to_string(i);
        std::string text = "Shader \"" + name + "\" { SubShader { Pass { } } ";
        if (i + 1 < kChain)
            text += "Fallback \"Chain/" + std::to_string(i + 1) + "\" ";
        // The parses must stay pending. With NewShader each shader would be built on the spot,
        // before its fallback exists, and no builds would nest.
        chain.push_back(LoadedShader(text + "}", name));
    }
    // Waking shader 0 sets off the chain, as each build parses its fallback before it can finish
    // itself.
    const std::string console = CapturedOutput([&] { chain[0]->AwakeAfterLoad(kDidLoadFromDisk); });
    EXPECT_NE(std::string::npos, console.find("LOG Shader 'Chain/65' not looked up: shader builds nest more than 64 deep"))
        << console;
    // Shader 64 sits at nesting depth 64, the last one allowed. Its lookup of shader 65 is
    // refused, yet it still builds with its own subshader, so reaching the limit costs the
    // fallback and not the shader.
    EXPECT_FALSE(chain[64]->IsParsePending());
    EXPECT_TRUE(chain[64]->IsSupported());
    EXPECT_TRUE(chain[65]->IsParsePending());
    EXPECT_STREQ("Chain/0", chain[0]->GetObjectName());
    // Shader 0 holds its own subshader and the 64 of the chain it reached.
    EXPECT_EQ(65u, chain[0]->GetRuntimeShader()->subShaders.size());
}

TEST_F(ShaderLookup, StoredNameMapKeepsTheFirstOfEqualReferences)
{
    // Left out of the mapper so that the AddShader call below makes its single entry.
    Shader* shader = NewShader("Shader \"Stored\" { SubShader { Pass { } } }", false);
    SerializedFileWriter writer;
    writer.AddObject(3, *shader);
    m_Mapper->AddShader(shader, "Stored");
    // One entry: the reference as file 0 and path 3, then the name's length 6 and its letters
    // padded to 8 bytes.
    EXPECT_EQ(Words({1, 0, 3, 6}) + std::string("Stored\0\0", 8), writer.WriteBody(*m_Mapper));

    const int id = shader->GetInstanceID();
    const std::string stored =
        Words({2, id, 0, 1}) + std::string("A\0\0\0", 4) + Words({id, 0, 1}) + std::string("B\0\0\0", 4);
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    // Both stored entries refer to the same shader, here by its instance ID in place of a file
    // number. The map is keyed by shader, so "A" goes in and "B" finds the key taken. Reading also
    // drops the old content, including "Stored".
    ReadObjectFromMemory(*m_Mapper, data, 0);
    ASSERT_EQ(1u, m_Mapper->GetShaders().objectToName.size());
    EXPECT_EQ(shader, m_Mapper->FindShaderByName("A"));
    EXPECT_EQ(nullptr, m_Mapper->FindShaderByName("B"));
    EXPECT_EQ(nullptr, m_Mapper->FindShaderByName("Stored"));
}
} // namespace
