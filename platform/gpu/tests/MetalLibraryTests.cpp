// The Metal layer's library compile: texts of the defined subset are
// translated and compiled by Mesa; anything else is refused with its line
// and no library.
#include "platform/gpu/metal/MetalExecutor.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/gpu/metal/MetalShaderTranslator.h"
#include "testing/MetalSourceWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using metal_samples::FixedFunctionSample;

// Every test compiles shader text on a real device from the layer and is held to two rules in
// TearDown: each object it took must be released, and the layer must have recorded no error. A
// test that returns while still holding a library, function or string therefore fails there as
// well, even if its own checks passed.
class MetalLibraryTest : public ::testing::Test
{
protected:
    // Mesa reads these variables from the environment, so they are set once here, before the first
    // SetUp creates a device. They select software rendering and two llvmpipe worker threads, and
    // the final 1 overwrites values inherited from the shell.
    static void SetUpTestSuite()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
    }
    void SetUp() override
    {
        // Waiting comes before clearing, so that work still running from an earlier test cannot
        // add an error or change the object count after this test's baseline is taken.
        MetalLayerWaitIdle();
        ClearMetalLayerErrors();
        m_Device = MTLCreateSystemDefaultDevice();
        // Counted after the device exists, so the device is part of the baseline. Moving this
        // above its creation would make TearDown report one leaked object.
        m_LiveAtStart = NSObject::LiveObjectCount();
    }
    void TearDown() override
    {
        MetalLayerWaitIdle();
        // Compared while the device is still alive, since the baseline includes it. The wait above
        // lets pending work finish before the count is read.
        EXPECT_EQ(NSObject::LiveObjectCount(), m_LiveAtStart) << "objects leaked by the test or the layer";
        // This holds for the refusal test too: a refused text must be reported through its NSError
        // alone and leave nothing in the layer's error list.
        EXPECT_TRUE(MetalLayerErrors().empty());
        m_Device->release();
    }

    // The library of the text (null when refused), with the error's reason.
    MTLLibrary* Compile(const std::string& text, std::string& reason)
    {
        // The source string and any error are released in this helper, so the returned library is
        // the one object the caller has to release.
        NSString* source = NSString::stringWithUTF8String(text.c_str());
        NSError* error = nullptr;
        MTLLibrary* library = m_Device->newLibraryWithSource(source, nullptr, &error);
        source->release();
        // Callers reuse one string for several compiles, and clearing it keeps the reason of an
        // earlier refusal from showing up after a success.
        reason.clear();
        if (error)
        {
            // A non-fatal check, because GoogleTest's ASSERT macros return void and cannot be used
            // in a function that returns a library. The description is the same for every refusal;
            // the line and cause are in the failure reason.
            EXPECT_EQ(error->localizedDescription(), "Compilation failed");
            reason = error->localizedFailureReason();
            error->release();
        }
        return library;
    }

    MTLDevice* m_Device = nullptr;
    // Live objects at the end of SetUp, the device included.
    int m_LiveAtStart = 0;
};

// One text that must compile. The name labels the failing row in the test output, and the
// functions are listed in the order the library must report them, because the two vectors are
// compared whole.
struct AcceptedText
{
    const char* name;
    std::string text;
    std::vector<std::string> functions;
};

// Starts from the default sample and applies one edit, so a table row states just what differs
// from the default. The parameter is a plain function pointer, which a lambda converts to only if
// it captures nothing.
FixedFunctionSample Sample(void (*edit)(FixedFunctionSample&))
{
    FixedFunctionSample k;
    edit(k);
    return k;
}

// Vertex function first, then fragment, matching the order in which the library reports them.
const char* const kFfpFunctions[] = {"ffpMtlVProgMain", "ffpMtlFShaderMain"};

std::vector<AcceptedText> AcceptedTexts()
{
    using metal_samples::FixedFunctionSource;
    const std::vector<std::string> ffp(std::begin(kFfpFunctions), std::end(kFfpFunctions));
    std::vector<AcceptedText> texts = {
        {"unlit vertex colours", FixedFunctionSource({}), ffp},
        {"constant colour", FixedFunctionSource(Sample([](FixedFunctionSample& k) { k.vertexColour = false; })), ffp},
        {"lit without a normal", FixedFunctionSource(Sample([](FixedFunctionSample& k) { k.lighting = true; })), ffp},
        {"four lights of every kind with specular",
         FixedFunctionSource(Sample([](FixedFunctionSample& k) {
             k.lighting = k.specular = k.normal = true;
             k.lightCount = 4;
         })),
         ffp},
        {"two textures, cube and sphere map, fog 3, alpha greater",
         FixedFunctionSource(Sample([](FixedFunctionSample& k) {
             // Two units make indices 0 and 1 both valid: the generated coordinates go to the
             // first and the cube map to the second, so one text covers both kinds of lookup.
             k.unitCount = 2;
             k.cube[1] = true;
             k.texGen[0] = 1;
             k.fogMode = 3;
             k.alphaFunc = 5;
         })),
         ffp},
        {"projected texture, linear fog, never passes",
         FixedFunctionSource(Sample([](FixedFunctionSample& k) {
             k.unitCount = 1;
             k.texGen[0] = 2;
             k.fogMode = 1;
             k.alphaFunc = 1;
         })),
         ffp},
        {"exponential fog", FixedFunctionSource(Sample([](FixedFunctionSample& k) { k.fogMode = 2; })), ffp},
        {"translated vertex", metal_samples::TranslatedVertexSource(false), {"xlatMtlMain"}},
        {"translated vertex with fog", metal_samples::TranslatedVertexSource(true), {"xlatMtlMain"}},
        {"translated fragment", metal_samples::TranslatedFragmentSource(false), {"xlatMtlMain"}},
        {"translated fragment with fog", metal_samples::TranslatedFragmentSource(true), {"xlatMtlMain"}},
        {"every combiner form the generator writes",
         "#include <metal_stdlib>\nusing namespace metal;\n"
         "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n\tfloat2 texcoord0;\n};\n"
         "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n"
         "struct ffpMtlFShaderUniform\n{\n\tfloat4\ttextureEnvColor0;\n\tfloat4\talphaTestReference;\n};\n"
         "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
         "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
         "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
         "    float4 color = mtl_i.v_color;\n    {\n        /* Combiner 0 */\n"
         "\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0.xy);\n"
         "\t\tfloat4 prev = mtl_i.v_color;\n\t\t(void)prev;\n"
         "        color = (texture).rgba;\n"
         "        color = (texture).rgba * (prev).rgba;\n"
         "        color = ((texture).rgba + (prev).rgba);\n"
         "        color = ((texture).rgba + (prev).rgba - float4(0.5));\n"
         "        color.rgb = ((texture).rgb - (float4(1.0) - prev).rgb);\n"
         "        color.a = mix((prev).a, (texture).a, (mtl_u.textureEnvColor0).a);\n"
         "        color = mix((prev).rgba, (texture).rgba, (float4(1.0) - texture).a);\n"
         "        color = float4(float3(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5))), "
         "(texture).a);\n"
         "        color.rgb = float3(4.0* dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"
         "        color.a = float(4.0 * dot((texture).rgb - float3(0.5), (prev).rgb - float3(0.5)));\n"
         "        color = ((texture).rgba * (mtl_i.v_color).rgba + (prev).rgba) * float(2.0);\n"
         "        color = ((texture).rgba * (float4(1.0) - texture).aaaa - (prev).rgba);\n"
         "        color.rgb = (float4(1.0)).rgb;\n        color.a = float(1.0);\n    }\n"
         "    if(color.a < mtl_u.alphaTestReference.a)\n        discard_fragment();\n"
         "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n",
         {"ffpMtlFShaderMain"}},
        {"empty input and uniform structs",
         "#include <metal_stdlib>\nusing namespace metal;\nstruct In {\n};\nstruct U {\n};\n"
         "struct Out { half4 c [[color(0)]]; };\n"
         "fragment Out f(In i [[stage_in]], constant U& u [[buffer(0)]]) { Out o; o.c = half4(1.0h); return o; }\n",
         {"f"}},
        {"a float4 position, a half colour, if/else, for, swizzles, casts",
         "#include <metal_stdlib>\nusing namespace metal;\n"
         "struct In { float2 p [[attribute(3)]]; };\n"
         "vertex float4 v(In i [[stage_in]]) { float4 r = float4(i.p, 0.5f, 1.0);\n"
         "  for (int k = 0; k < 2; ++k) { if (k == 1) { r.x += 0.0h; } else r.yx = r.xy; }\n"
         "  return r; }\n"
         "fragment half4 f() { half x = (half)1; return half4(saturate(x * 2.0h), fmod(3.0, 2.0), "
         "rsqrt(4.0), metal::max(0.5, 0.25)); }\n",
         {"v", "f"}},
    };
    return texts;
}

// Takes each text through the whole path: compile, list the functions, look each one up by name,
// then look up a name that no text declares.
TEST_F(MetalLibraryTest, TheSubsetCompilesAndNamesItsFunctions)
{
    for (const AcceptedText& accepted : AcceptedTexts())
    {
        SCOPED_TRACE(accepted.name);
        std::string reason;
        MTLLibrary* library = Compile(accepted.text, reason);
        // Fatal, since the lines below use the library. The first refused text ends the test, and
        // its reason is printed with the row's name.
        ASSERT_NE(library, nullptr) << reason;
        EXPECT_EQ(library->functionNames(), accepted.functions);
        for (const std::string& name : accepted.functions)
        {
            NSString* text = NSString::stringWithUTF8String(name.c_str());
            MTLFunction* function = library->newFunctionWithName(text);
            text->release();
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function->name(), name);
            function->release();
        }
        // An unknown name must give null and create no object, so there is nothing to release but
        // the string.
        NSString* missing = NSString::stringWithUTF8String("main0");
        EXPECT_EQ(library->newFunctionWithName(missing), nullptr);
        missing->release();
        library->release();
    }
}

// Calls the translator directly and looks at the GLSL it writes, so a wrong offset shows up here
// as text and not as a wrong picture.
TEST_F(MetalLibraryTest, ConstantsAreReadAtTheirMetalOffsets)
{
    // float3 takes 16 bytes, half 2, a float array 4 an element; the struct
    // rounds up to its 16-byte alignment.
    const MetalTranslation translation = TranslateMetalSource(metal_samples::TranslatedVertexSource(false));
    ASSERT_EQ(translation.errorLine, 0) << translation.error;
    ASSERT_EQ(translation.functions.size(), 1u);
    const MetalShaderFunction& f = *translation.functions[0];
    ASSERT_EQ(f.buffers.size(), 1u);
    EXPECT_EQ(f.buffers[0].index, 0u);
    EXPECT_EQ(f.buffers[0].size, 112u); // 64 + 16 + 16 (_Tint) + 2 (_Strength), padded to 4, + 12, to 112
    // _Tint at 80, _Strength the low half of word 96, _Scales from 100.
    EXPECT_NE(f.glsl.find("m_mtl_u._Tint = vec3(uintBitsToFloat(q_vbuf0_w[5].x), uintBitsToFloat(q_vbuf0_w[5].y), "
                          "uintBitsToFloat(q_vbuf0_w[5].z));"),
              std::string::npos);
    // The block is read as 16-byte elements of four words, so a byte offset divides into element
    // and component. Offset 80 is element 5 from x, and 96 is element 6, x. The half fills the low
    // 16 bits of that word, which is what the x of unpackHalf2x16 returns.
    EXPECT_NE(f.glsl.find("m_mtl_u._Strength = float(unpackHalf2x16(q_vbuf0_w[6].x).x);"), std::string::npos);
    // The array starts at 100 = 6 * 16 + 4, hence y of element 6. Its third entry lies at 108 = 6
    // * 16 + 12, hence w.
    EXPECT_NE(f.glsl.find("m_mtl_u._Scales[0] = float(uintBitsToFloat(q_vbuf0_w[6].y));"), std::string::npos);
    EXPECT_NE(f.glsl.find("m_mtl_u._Scales[2] = float(uintBitsToFloat(q_vbuf0_w[6].w));"), std::string::npos);

    const MetalTranslation ffp = TranslateMetalSource(metal_samples::FixedFunctionSource({}));
    ASSERT_EQ(ffp.errorLine, 0) << ffp.error;
    ASSERT_EQ(ffp.functions.size(), 2u);
    // The vertex function comes first and the fragment function second, each with the size of its
    // own constant buffer.
    EXPECT_EQ(ffp.functions[0]->buffers[0].size, 1424u);
    EXPECT_EQ(ffp.functions[1]->buffers[0].size, 80u);
}

// Checks what a caller can learn from a compiled function without its source: argument order,
// kinds, names and indices, and the layout of the buffer's members.
TEST_F(MetalLibraryTest, FunctionsReflectTheirBuffersMembersTexturesAndSamplers)
{
    std::string reason;
    MTLLibrary* library = Compile(metal_samples::TranslatedVertexSource(false) + "\n", reason);
    ASSERT_NE(library, nullptr) << reason;
    // The same entry name is looked up in both libraries, so this string is released at the very
    // end.
    NSString* name = NSString::stringWithUTF8String("xlatMtlMain");
    MTLFunction* vertex = library->newFunctionWithName(name);
    ASSERT_NE(vertex, nullptr);
    const std::vector<MTLArgument> arguments = vertex->arguments();
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0].type, MTLArgumentTypeBuffer);
    EXPECT_EQ(arguments[0].name, "_mtl_u");
    EXPECT_EQ(arguments[0].index, 0u);
    EXPECT_EQ(arguments[0].bufferDataSize, 112u);
    // One expected buffer member. An array length of 0 marks a member that is not an array.
    struct Row
    {
        const char* name;
        uint32_t offset;
        MTLDataType type;
        uint32_t arrayLength;
    };
    // Vector types are written as the scalar type plus the component count less one: + 3 is a
    // float4 and + 2 a float3. The offsets are the ones the generated GLSL reads in the previous
    // test.
    const Row rows[] = {{"glstate_matrix_mvp", 0, MTLDataTypeFloat4x4, 0},
                        {"_MainTex_ST", 64, MTLDataType(MTLDataTypeFloat + 3), 0},
                        {"_Tint", 80, MTLDataType(MTLDataTypeFloat + 2), 0},
                        {"_Strength", 96, MTLDataTypeHalf, 0},
                        {"_Scales", 100, MTLDataTypeFloat, 3}};
    // Fatal, so that the loop below cannot index past the reflected members.
    ASSERT_EQ(arguments[0].members.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const MTLStructMember& member = arguments[0].members[i];
        EXPECT_EQ(member.name, rows[i].name);
        EXPECT_EQ(member.offset, rows[i].offset) << rows[i].name;
        EXPECT_EQ(member.dataType, rows[i].type) << rows[i].name;
        EXPECT_EQ(member.arrayLength, rows[i].arrayLength) << rows[i].name;
    }
    vertex->release();
    library->release();

    library = Compile(metal_samples::TranslatedFragmentSource(false) + "\n", reason);
    ASSERT_NE(library, nullptr) << reason;
    MTLFunction* fragment = library->newFunctionWithName(name);
    ASSERT_NE(fragment, nullptr);
    const std::vector<MTLArgument> fragmentArguments = fragment->arguments();
    ASSERT_EQ(fragmentArguments.size(), 3u);
    EXPECT_EQ(fragmentArguments[0].members[0].dataType, MTLDataType(MTLDataTypeHalf + 3)); // half4 _Color
    EXPECT_EQ(fragmentArguments[1].type, MTLArgumentTypeTexture);
    // The texture and its sampler are reported under one name, so the argument's type is what
    // tells them apart.
    EXPECT_EQ(fragmentArguments[1].name, "_MainTex");
    EXPECT_EQ(fragmentArguments[1].textureType, MTLTextureType2D);
    EXPECT_EQ(fragmentArguments[2].type, MTLArgumentTypeSampler);
    EXPECT_EQ(fragmentArguments[2].name, "_MainTex");
    fragment->release();
    library->release();
    name->release();
}

// One text that must be refused. The line counts from the start of the full source, so the two
// lines of the shared head make a row's own first line number 3. The reason is a fragment that
// must occur in the message.
struct RefusedText
{
    std::string text;
    int line;
    const char* reason;
};

TEST_F(MetalLibraryTest, TextsOutsideTheSubsetAreRefusedWithTheirLine)
{
    const std::string head = "#include <metal_stdlib>\nusing namespace metal;\n";
    const std::string vin = "struct V { float4 p [[position]]; };\n";
    // Hostile shapes: casts nested in brackets (each cast reads ahead to
    // its bracket), and constants whose unpacking would swell past 8 MB.
    std::string nestedCasts = "vertex float4 v() { float a[2]; return float4(";
    // Opens 80 brackets, which the next statement closes again. The text stays balanced, so it is
    // the depth that gets it refused and not a missing bracket.
    for (int i = 0; i < 80; ++i)
        nestedCasts += "(float)a[";
    nestedCasts += "0" + std::string(80, ']') + "); }\n";
    std::string swollen = "struct S { bool4 a[4096]; };\nfragment float4 f(";
    for (int i = 0; i < 12; ++i)
        swollen += (i ? ", constant S& b" : "constant S& b") + std::to_string(i) + " [[buffer(" + std::to_string(i) + ")]]";
    swollen += ") { return float4(1); }\n";
    // Where two places could be blamed, the rows fix which one is: a repeated function is reported
    // at its second definition, and an unclosed comment at the line where it opens, not at the end
    // of the text.
    const RefusedText refused[] = {
        {nestedCasts, 3, "nested deeper"},
        {swollen, 4, "8 MB"},
        {"kernel void k() {}\n", 3, "kernel"},
        {"#define X 1\n", 3, "preprocessor"},
        {"vertex float4 v() {\n  float4 r = float4(0);\n  while (true) {}\n  return r;\n}\n", 5, "'while'"},
        {"vertex float4 v(device float4* p [[buffer(0)]]) { return p[0]; }\n", 3, "device"},
        {"vertex float4 v() { return float4(noise(1.0)); }\n", 3, "'noise'"},
        {"fragment float4 f(texture2d<float> t [[texture(0)]]) {\n  return t.read(uint2(0));\n}\n", 4, "'t'"},
        {"fragment float4 f(texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) {\n  sampler c = s;\n"
         "  return t.sample(c, float2(0));\n}\n",
         4, "sampler"},
        {vin + "vertex V v() { V o; o.p = float4(0); return o; }\nfragment float4 f(V i [[stage_in]], uint id "
               "[[sample_id]]) { return i.p; }\n",
         5, "'id'"},
        {"struct V { float4 p; };\nvertex V v() { V o; o.p = float4(0); return o; }\n", 4, "[[position]]"},
        {"vertex float4 v() { float a[2] = {1.0, 2.0}; return float4(a[0]); }\n", 3, "brace"},
        {"vertex float4 v() { return float4(0); }\nvertex float4 v() { return float4(1); }\n", 4, "twice"},
        {"vertex float4 v() { return float4(0) /* never closed\n}\n", 3, "comment"},
        {"vertex float4 v() { return float4(0.5x); }\n", 3, "number"},
        {"fragment float4 f() { discard_fragment(); return float4(0); }\nvertex float4 v() { "
         "discard_fragment(); return float4(0); }\n",
         4, "discard_fragment"},
        {"template <typename T> T id(T x) { return x; }\n", 3, "template"},
        // Passes the translator's checks but not Mesa's: an int where GLSL wants a float.
        {"vertex float4 v() {\n  float x = 1;\n  return float4(x);\n}\n", 4, "does not compile"},
    };
    // The checks in this loop are non-fatal, so one wrong row does not hide the rows after it.
    for (const RefusedText& r : refused)
    {
        SCOPED_TRACE(r.text);
        std::string reason;
        EXPECT_EQ(Compile(head + r.text, reason), nullptr);
        EXPECT_EQ(reason.rfind("line " + std::to_string(r.line) + ": ", 0), 0u) << reason;
        EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
    }
}
} // namespace
