/*
 * Writes Metal source text for a fixed-function pipeline state described by a FixedFunctionKey.
 * The three Generate functions put the header in front of the vertex program, the fragment shader
 * or both. The two halves meet only through matching text: the interpolated members, the uniform
 * structs and the attribute numbers must agree with each other and with the code that fills them.
 * Texture units become a chain of combiner statements in the fragment shader, while lighting,
 * texture coordinate generation and fog factors are computed per vertex. The uniform tables give
 * both the struct text and the byte offsets, so their order is the memory layout.
 */
#include "runtime/gfx/metal/FixedFunctionMetalShader.h"

#include "runtime/core/gfxutil/CombinerDescriptor.h"
#include "runtime/core/log/Log.h"

namespace
{
// Built at first use from the fixed member lists, so names, built-ins and
// offsets cannot drift apart.
struct FFMetalUniformTables
{
    // Holds 12 matrices, 9 vectors and 4 groups of 8 light vectors. The sizes here must change
    // together with the lists below and the counts returned by the two accessors.
    FixedFunctionMetalUniform vertex[53];
    FixedFunctionMetalUniform fragment[5];
    FFMetalUniformTables()
    {
        // Each pair is the member name in the generated struct, then the built-in name that
        // supplies its value.
        static const char* const kMatrices[12][2] = {
            {"mvp", "glstate_matrix_mvp"},
            {"mv", "glstate_matrix_modelview0"},
            {"mv_invt", "glstate_matrix_invtrans_modelview0"},
            {"normalMatrix", "_glesNormalMatrix"},
            {"matrix_texture0", "glstate_matrix_texture0"},
            {"matrix_texture1", "glstate_matrix_texture1"},
            {"matrix_texture2", "glstate_matrix_texture2"},
            {"matrix_texture3", "glstate_matrix_texture3"},
            {"matrix_texture4", "glstate_matrix_texture4"},
            {"matrix_texture5", "glstate_matrix_texture5"},
            {"matrix_texture6", "glstate_matrix_texture6"},
            {"matrix_texture7", "glstate_matrix_texture7"},
        };
        static const char* const kVectors[9][2] = {
            {"fogColor", "_glesFogColor"},
            {"fogParams", "_glesFogParams"},
            {"lightmodel_ambient", "glstate_lightmodel_ambient"},
            {"ff_color", "_glesFFColor"},
            {"mat_ambient", "_glesFrontMaterial.ambient"},
            {"mat_diffuse", "_glesFrontMaterial.diffuse"},
            {"mat_specular", "_glesFrontMaterial.specular"},
            {"mat_shininess", "_glesFrontMaterial.shininess"},
            {"mat_emission", "_glesFrontMaterial.emission"},
        };
        // Grouped by property and then by light, not light by light. All eight lights are declared
        // whatever the key says, so offsets are the same for every generated program.
        static const char* const kLightNames[4][8][2] = {
            {{"light0Diffuse", "qorta_LightColor0"}, {"light1Diffuse", "qorta_LightColor1"},
             {"light2Diffuse", "qorta_LightColor2"}, {"light3Diffuse", "qorta_LightColor3"},
             {"light4Diffuse", "qorta_LightColor4"}, {"light5Diffuse", "qorta_LightColor5"},
             {"light6Diffuse", "qorta_LightColor6"}, {"light7Diffuse", "qorta_LightColor7"}},
            {{"light0Position", "qorta_LightPosition0"}, {"light1Position", "qorta_LightPosition1"},
             {"light2Position", "qorta_LightPosition2"}, {"light3Position", "qorta_LightPosition3"},
             {"light4Position", "qorta_LightPosition4"}, {"light5Position", "qorta_LightPosition5"},
             {"light6Position", "qorta_LightPosition6"}, {"light7Position", "qorta_LightPosition7"}},
            {{"light0SpotDirection", "qorta_SpotDirection0"}, {"light1SpotDirection", "qorta_SpotDirection1"},
             {"light2SpotDirection", "qorta_SpotDirection2"}, {"light3SpotDirection", "qorta_SpotDirection3"},
             {"light4SpotDirection", "qorta_SpotDirection4"}, {"light5SpotDirection", "qorta_SpotDirection5"},
             {"light6SpotDirection", "qorta_SpotDirection6"}, {"light7SpotDirection", "qorta_SpotDirection7"}},
            {{"light0Atten", "qorta_LightAtten0"}, {"light1Atten", "qorta_LightAtten1"},
             {"light2Atten", "qorta_LightAtten2"}, {"light3Atten", "qorta_LightAtten3"},
             {"light4Atten", "qorta_LightAtten4"}, {"light5Atten", "qorta_LightAtten5"},
             {"light6Atten", "qorta_LightAtten6"}, {"light7Atten", "qorta_LightAtten7"}},
        };
        // Offsets are plain running sums. This matches Metal's layout because the 64-byte matrices
        // come first and float4 members follow, so no padding arises. Vectors start at 768, lights
        // at 912, and light3Position sits at 912 + 11 * 16 = 1088.
        int n = 0;
        uint32_t offset = 0;
        for (const auto& m : kMatrices)
        {
            vertex[n++] = {"float4x4", m[0], m[1], offset};
            offset += 64;
        }
        for (const auto& v : kVectors)
        {
            vertex[n++] = {"float4", v[0], v[1], offset};
            offset += 16;
        }
        for (const auto& group : kLightNames)
            for (const auto& v : group)
            {
                vertex[n++] = {"float4", v[0], v[1], offset};
                offset += 16;
            }
        static const char* const kFragment[5][2] = {
            {"textureEnvColor0", "_glesTextureEnvColor0"},
            {"textureEnvColor1", "_glesTextureEnvColor1"},
            {"textureEnvColor2", "_glesTextureEnvColor2"},
            {"textureEnvColor3", "_glesTextureEnvColor3"},
            {"alphaTestReference", "_glesAlphaTestReference"},
        };
        for (int i = 0; i < 5; ++i)
            fragment[i] = {"float4", kFragment[i][0], kFragment[i][1], uint32_t(i * 16)};
    }
};

// Built once on first call, which C++ makes thread-safe for a local static. The tables live until
// the program ends, so callers may keep the pointers.
const FFMetalUniformTables& FFMetalTables()
{
    static const FFMetalUniformTables tables;
    return tables;
}

void FFMetalNumber(std::string& out, int value)
{
    out += std::to_string(value);
}

// Writes the members in table order without explicit offsets, so the struct matches the table only
// as long as that order is kept.
void FFMetalUniformStruct(std::string& out, const char* name, const FixedFunctionMetalUniform* members, int count)
{
    out += "struct ";
    out += name;
    out += "\n{\n";
    for (int i = 0; i < count; ++i)
    {
        out += '\t';
        out += members[i].type;
        out += '\t';
        out += members[i].name;
        out += ";\n";
    }
    out += "};\n";
}

// True when lighting takes all its colours from material uniforms. The vertex program then neither
// declares the colour attribute nor a vertexColor variable.
bool FFMetalLitWithoutColorMaterial(const FixedFunctionKey& key)
{
    return (key.flags & kFFLighting) && !(key.flags & (kFFColorMaterialAmbientDiffuse | kFFColorMaterialEmission));
}

// The texture-coordinate lines shared by the vertex output and fragment input.
void FFMetalTexcoordMembers(std::string& out, const FixedFunctionKey& key)
{
    // Units whose texture isn't read get no member, which saves interpolators. Both stages call
    // this with the same key, so their lists can't differ.
    for (int u = 0; u < key.unitCount && u < FixedFunctionKey::kMaxUnits; ++u)
    {
        if (!CombinerReadsTexture(key, u))
            continue;
        // Mode 2 on a 2D texture keeps all four components because the fragment shader divides by
        // w; cube maps need a three-component direction.
        if (key.texGen[u] == 2)
            out += "\tfloat4 texcoord";
        else if (key.IsCube(u))
            out += "\tfloat3 texcoord";
        else
            out += "\tfloat2 texcoord";
        FFMetalNumber(out, u);
        out += ";\n";
    }
}

const char kFFMetalHeader[] = "#include <metal_stdlib>\nusing namespace metal;\n";

// These heads serve as both declaration and definition, so the two can't disagree.
const char kFFProtoComputeLighting[] =
    "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters mat)";
const char kFFProtoDirLight[] = "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)";
const char kFFProtoPointLight[] =
    "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)";
const char kFFProtoSpotLight[] =
    "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, MaterialParameters mat)";
} // namespace

const FixedFunctionMetalUniform* FixedFunctionMetalVertexUniforms(int& count)
{
    count = 53;
    return FFMetalTables().vertex;
}

const FixedFunctionMetalUniform* FixedFunctionMetalFragmentUniforms(int& count)
{
    count = 5;
    return FFMetalTables().fragment;
}

// Decides whether a unit gets a texture coordinate and a sample, in both stages. Colour and alpha
// combiners are checked separately, since either may be the only one reading the texture.
bool CombinerReadsTexture(const FixedFunctionKey& key, int unit)
{
    if (unit < 0 || unit >= key.unitCount || unit >= FixedFunctionKey::kMaxUnits)
        return false;
    for (uint32_t word : {key.colorCombiner[unit], key.alphaCombiner[unit]})
    {
        const CombinerDescription d = DecodeCombinerDescriptor(word, true);
        // All three source slots are tested, even those the operation ignores. At worst that
        // samples a texture whose value goes unused. Operations from 10 up read nothing.
        if (d.operation < 10 && (d.sources[0] == 1 || d.sources[1] == 1 || d.sources[2] == 1))
            return true;
    }
    return false;
}

bool CombinerUsesConstantColor(uint32_t combiner)
{
    const CombinerDescription d = DecodeCombinerDescriptor(combiner, true);
    // Unknown operations (10 and up) are written as a constant and read no source.
    if (d.operation >= 10)
        return false;
    // Counts the sources WriteCombinerStatement really emits: one for operation 0, three for 5, 8
    // and 9, two for the others. A constant colour left in an unused slot therefore doesn't count.
    const int used = d.operation == 0 ? 1 : (d.operation == 5 || d.operation >= 8) ? 3 : 2;
    for (int i = 0; i < used; ++i)
        if (d.sources[i] == 2)
            return true;
    return false;
}

// Writes one operand as a bracketed float4 expression followed by a swizzle. Selector 0 asks for
// four components, 1 for rgb and 2 for alpha. With source 1, operand 3 and selector 1 the text is
// (float4(1.0) - texture).aaa.
void WriteCombinerArgument(std::string& out, int unit, int selector, int operand, int source)
{
    out += '(';
    // Operands 2 and 3 are the complements of 0 and 1. The subtraction stays inside the brackets
    // so the swizzle applies to its result.
    if (operand == 2 || operand == 3)
        out += "float4(1.0) - ";
    switch (source)
    {
    case 0: out += "prev"; break;
    case 1: out += "texture"; break;
    case 2:
        out += "mtl_u.textureEnvColor";
        FFMetalNumber(out, unit);
        break;
    case 3: out += "mtl_i.v_color"; break;
    // An unknown source is logged and replaced by white, so the generated text still forms a valid
    // expression.
    default:
        PrintConsole("Error: Unsupported combiner source %d\n", source);
        out += "float4(1.0)";
        break;
    }
    out += ')';
    if (operand >= 0 && operand <= 3)
    {
        static const char* const kColorSwizzle[3] = {".rgba", ".rgb", ".a"};
        // Operands 1 and 3 spread alpha over as many components as the selector needs, so operand
        // types still match in the surrounding arithmetic.
        static const char* const kAlphaSwizzle[3] = {".aaaa", ".aaa", ".a"};
        const int s = selector < 0 || selector > 2 ? 0 : selector;
        out += (operand == 1 || operand == 3) ? kAlphaSwizzle[s] : kColorSwizzle[s];
    }
}

// Writes one assignment to color, or to its rgb or alpha part. Operation 1 with sources 1 and 0,
// plain operands, selector 0 and scale 2 gives color = (texture).rgba * (prev).rgba * float(2.0).
void WriteCombinerStatement(std::string& out, int unit, uint32_t combiner, int selector)
{
    static const char* const kTypes[3] = {"float4", "float3", "float"};
    static const char* const kSuffixes[3] = {"", ".rgb", ".a"};
    const int s = selector < 0 || selector > 2 ? 0 : selector;
    const char* type = kTypes[s];
    const CombinerDescription d = DecodeCombinerDescriptor(combiner, true);
    auto arg = [&](int i, int sel) { WriteCombinerArgument(out, unit, sel, d.modifiers[i], d.sources[i]); };

    out += "        color";
    out += kSuffixes[s];
    out += " = ";
    switch (d.operation)
    {
    case 0: arg(0, s); break;
    case 1:
        arg(0, s);
        out += " * ";
        arg(1, s);
        break;
    case 2:
    case 3:
    case 4:
        // The brackets matter because the scale is appended as a factor at the end and has to
        // apply to the whole sum or difference.
        out += '(';
        arg(0, s);
        out += d.operation == 4 ? " - " : " + ";
        arg(1, s);
        if (d.operation == 3)
        {
            out += " - ";
            out += type;
            out += "(0.5)";
        }
        out += ')';
        break;
    case 5:
        // mix(x, y, a) returns y at a = 1, so source 1 is written first: source 0 is weighted by
        // the alpha of source 2 and source 1 by the remainder. The weight is always requested as a
        // single component.
        out += "mix(";
        arg(1, s);
        out += ", ";
        arg(0, s);
        out += ", ";
        arg(2, 2);
        out += ')';
        break;
    case 6:
        // Operation 6 puts the dot product in rgb only. When one statement covers all four
        // components, alpha has to be taken from source 0 explicitly; operation 7 spreads the dot
        // product over alpha too.
        if (s == 0)
        {
            out += "float4(float3(4.0 * dot(";
            arg(0, 1);
            out += " - float3(0.5), ";
            arg(1, 1);
            out += " - float3(0.5))), ";
            arg(0, 2);
            out += ')';
        }
        else
        {
            out += type;
            // Colours hold vectors packed into 0..1, so 0.5 is subtracted from each, and the
            // factor 4 makes up for both being at half length. Two texels of (0.5, 0.5, 1) give 4
            // * 0.25 = 1.
            out += "(4.0* dot(";
            arg(0, 1);
            out += " - float3(0.5), ";
            arg(1, 1);
            out += " - float3(0.5)))";
        }
        break;
    case 7:
        out += type;
        out += "(4.0 * dot(";
        arg(0, 1);
        out += " - float3(0.5), ";
        arg(1, 1);
        out += " - float3(0.5)))";
        break;
    case 8:
    case 9:
        // Source 2 is the multiplier and source 1 is added or subtracted: source 0 * source 2 +
        // source 1 for operation 8, minus source 1 for operation 9.
        out += '(';
        arg(0, s);
        out += " * ";
        arg(2, s);
        out += d.operation == 8 ? " + " : " - ";
        arg(1, s);
        out += ')';
        break;
    default:
        LogStringFormat(kLogModeError, 0, "Error: Unknown combiner operation %d\n", d.operation);
        // White of the right width keeps the statement valid. CombinerReadsTexture and
        // CombinerUsesConstantColor rely on this case reading no source.
        out += type;
        out += "(1.0)";
        break;
    }
    if (d.scale != 1)
    {
        // The scale is an integer, and ".0" turns it into a float literal: 4 is written as
        // float(4.0).
        out += " * float(";
        FFMetalNumber(out, d.scale);
        out += ".0)";
    }
    out += ";\n";
}

// Appends the whole vertex stage in a fixed sequence: structs, lighting functions, then the main
// function. Each part of the body is emitted only under the same conditions as the members and
// variables it uses, so a changed condition in one place has to be followed in the others.
void WriteFixedFunctionVertexProgram(std::string& out, const FixedFunctionKey& key)
{
    const int unitCount = key.unitCount < FixedFunctionKey::kMaxUnits ? key.unitCount : FixedFunctionKey::kMaxUnits;
    const bool lighting = (key.flags & kFFLighting) != 0;
    const bool litPlain = FFMetalLitWithoutColorMaterial(key);
    const bool fog = key.fogMode > 0;
    bool reads[FixedFunctionKey::kMaxUnits];
    for (int u = 0; u < FixedFunctionKey::kMaxUnits; ++u)
        reads[u] = CombinerReadsTexture(key, u);

    // 1. Input struct: attributes numbered in order without gaps.
    int attribute = 0;
    out += "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(";
    FFMetalNumber(out, attribute++);
    out += ")]];\n";
    if (!litPlain && !(key.flags & kFFNoVertexColor))
    {
        out += "\tfloat4 color [[attribute(";
        FFMetalNumber(out, attribute++);
        out += ")]];\n";
    }
    if (key.flags & kFFMetalHasNormal)
    {
        out += "\tfloat3 normal [[attribute(";
        FFMetalNumber(out, attribute++);
        out += ")]];\n";
    }
    for (int u = 0; u < unitCount; ++u)
    {
        if (!reads[u])
            continue;
        // Always three components, since cube lookups and the generated modes use a full vector.
        out += "\tfloat3 texcoord";
        FFMetalNumber(out, u);
        out += " [[attribute(";
        FFMetalNumber(out, attribute++);
        out += ")]];\n";
    }
    out += "};\n";

    // 2. Output struct.
    out += "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    FFMetalTexcoordMembers(out, key);
    if (fog)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out += "\tfloat\tpoint_sz [[point_size]];\n};\n\n";

    // 3. Parameter structs.
    out += "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n"
           "\tfloat3\tspotDirection;\n};\n"
           "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";

    // 4. Lighting functions.
    if (lighting)
    {
        // Declared before anything else because the light functions call it. It takes homogeneous
        // points: with both w equal to 1 it is the plain difference, and its length is left for
        // the caller to normalise.
        out += "float3 direction(float4 from, float4 to);\n";
        for (const char* proto : {kFFProtoComputeLighting, kFFProtoDirLight, kFFProtoPointLight, kFFProtoSpotLight})
        {
            out += proto;
            out += ";\n";
        }
        out += "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n";
        out += kFFProtoComputeLighting;
        out += "\n{\n\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
               "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
        // The half vector takes the viewer to be along +z in eye space, so no per-vertex view
        // direction is needed. The NdotL test keeps highlights off surfaces facing away from the
        // light.
        if (key.flags & kFFSeparateSpecular)
            out += "\tif (NdotL > 0.0)\n\t{\n\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
                   "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                   "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n    }\n";
        out += "\treturn color;\n}\n\n";
        out += kFFProtoDirLight;
        out += "\n{\n    float3 dirToLight = light.position.xyz;\n"
               "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
        // Shared by point and spot lights. Attenuation uses the squared distance before the
        // direction is normalised: with atten.z = 0.25 and a squared distance of 4 it is 1 / (1 +
        // 1) = 0.5.
        static const char kPointBody[] = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                         "    float distSqr = dot(dirToLight, dirToLight);\n"
                                         "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                         "    dirToLight *= rsqrt(distSqr);\n";
        out += kFFProtoPointLight;
        out += "\n{\n";
        out += kPointBody;
        out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
        out += kFFProtoSpotLight;
        out += "\n{\n";
        out += kPointBody;
        // atten.x is the cosine where the cone fades to nothing and atten.y the slope up to full
        // strength. With 0.5 and 2, a rho of 0.75 gives 0.5, and a rho of 1 gives the full light.
        out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
               "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
               "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
               "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n";
    }

    // 5. Uniform struct.
    int count = 0;
    const FixedFunctionMetalUniform* members = FixedFunctionMetalVertexUniforms(count);
    FFMetalUniformStruct(out, "ffpMtlVProgUniform", members, count);

    // 6. Function head.
    out += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant "
           "ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n{\n\tffpMtlVProgOutput mtl_o;\n"
           "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n";

    // 7. Eye position, for non-directional lights and eye-space texgen.
    bool needEye = lighting && key.lightCount > 0 && !(key.flags & kFFAllLightsDirectional);
    // Modes 1 and 4 reflect the eye position, so they need it even without lighting.
    // kFFAllLightsDirectional has to agree with LightType, because the point and spot calls below
    // name eyePosition.
    for (int u = 0; u < unitCount; ++u)
        needEye = needEye || key.texGen[u] == 1 || key.texGen[u] == 4;
    if (needEye)
        out += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";

    // 8. Texture coordinates.
    for (int u = 0; u < unitCount; ++u)
    {
        if (!reads[u])
            continue;
        const std::string n = std::to_string(u);
        if (key.IsCube(u))
        {
            // The w of 0 treats the coordinate as a direction, so a translation in the texture
            // matrix has no effect.
            out += "\tmtl_o.texcoord" + n + " = (mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n +
                   ", 0)).xyz;\n";
            // The transformed coordinate serves as the normal here and is overwritten by the
            // reflection vector, so this line must follow the one above.
            if (key.texGen[u] == 4)
                out += "\tmtl_o.texcoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" + n +
                       ");\n";
        }
        else if (key.texGen[u] == 1)
        {
            // Sphere mapping, with the normal arriving through the texture coordinate. A
            // reflection of (0, 0, 1) becomes (0, 0, 2) after the addition, m is 0.25, and the
            // result is the map's centre, (0.5, 0.5).
            out += "{\n    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" + n + ", 0));\n"
                   "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
                   "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
                   "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n"
                   "    mtl_o.texcoord" + n + " = (mtl_u.matrix_texture" + n + " * float4(texCoord, 0, 0)).xy;\n}\n";
        }
        else if (key.texGen[u] == 2)
            out += "    mtl_o.texcoord" + n + " = mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n + ", 1);\n";
        else if (key.UsesTexMatrix(u))
        {
            out += "    float4 tmpTexCoord" + n + " = mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n +
                   ", 1);\n";
            out += "    mtl_o.texcoord" + n + " = tmpTexCoord" + n;
            // This projection divides per vertex and passes on two components, unlike mode 2,
            // which passes all four and leaves the division to the fragment shader.
            out += key.ProjectsTexMatrix(u) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n");
        }
        else
            out += "\tmtl_o.texcoord" + n + " = mtl_i.texcoord" + n + ".xy;\n";
    }

    // 9. Vertex colour.
    if (!litPlain)
        out += (key.flags & kFFNoVertexColor) ? "\tfloat4 vertexColor = mtl_u.ff_color;\n"
                                              : "\tfloat4 vertexColor = mtl_i.color;\n";

    // 10. Colour.
    if (lighting)
    {
        // With a colour-material flag the vertex colour replaces the matching material uniforms.
        // One flag covers both ambient and diffuse.
        const char* E = (key.flags & kFFColorMaterialEmission) ? "vertexColor" : "mtl_u.mat_emission";
        const char* A = (key.flags & kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "mtl_u.mat_ambient";
        const char* D = (key.flags & kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "mtl_u.mat_diffuse";
        out += std::string("\tfloat3 color = ") + E + ".rgb + " + A + ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
        // Without a normal attribute there is nothing to light with, so only the emission and
        // ambient terms remain.
        if (key.lightCount > 0 && (key.flags & kFFMetalHasNormal))
        {
            // A single material and eye normal are shared by all lights. The w of 0 keeps any
            // translation out of the normal.
            out += std::string("\tMaterialParameters mat;\n\tmat.diffuse = ") + D + ";\n" +
                   "\tmat.specular = mtl_u.mat_specular;\n\tmat.shininess = mtl_u.mat_shininess.x;\n"
                   "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            for (int k = 0; k < key.lightCount && k < FixedFunctionKey::kMaxLights; ++k)
            {
                const std::string n = std::to_string(k);
                out += "\tLightSourceParameters light" + n + ";\n";
                out += "\tlight" + n + ".diffuse = mtl_u.light" + n + "Diffuse;\n";
                out += "\tlight" + n + ".position = mtl_u.light" + n + "Position;\n";
                out += "\tlight" + n + ".spotDirection = mtl_u.light" + n + "SpotDirection.xyz;\n";
                out += "\tlight" + n + ".atten = mtl_u.light" + n + "Atten;\n";
                const int type = key.LightType(k);
                // Type 0 is a spot light and type 1 a directional one; other values are handled as
                // point lights.
                if (type == 0)
                    out += "\tcolor += computeSpotLight(light" + n + ", eyePosition, eyeNormal, mat);\n";
                else if (type == 1)
                    out += "\tcolor += computeDirLight(light" + n + ", eyeNormal, mat);\n";
                else
                    out += "\tcolor += computePointLight(light" + n + ", eyePosition, eyeNormal, mat);\n";
            }
        }
        // Alpha comes from the diffuse colour alone; the lights never change it.
        out += std::string("    float alpha = ") + D + ".a;\n    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
        out += "    mtl_o.v_color = vertexColor;\n";

    // 11. Fog, per vertex from the clip-space depth.
    switch (key.fogMode)
    {
    case 3:
        out += "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n\t_patchFog = _patchFog * _patchFog;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    case 2:
        out += "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
        break;
    case 1:
        out += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, "
               "1.0));\n";
        break;
    default: break;
    }
    // A factor of 1 in alpha also makes the alpha of fogColorPreMul zero, so fog leaves the
    // fragment's alpha untouched. For a factor of 0.25 the rgb is a quarter surface colour and
    // three quarters fog colour.
    if (key.fogMode >= 1 && key.fogMode <= 3)
        out += "\tmtl_o.fogVar.a = 1.0;\n\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";

    // 12.
    out += "\treturn mtl_o;\n};\n";
}

// Appends the fragment stage: inputs, uniforms, one scoped block per texture unit, then fog and
// the alpha test. The result travels in color, which starts as the interpolated vertex colour, so
// a key with no units outputs that colour.
void WriteFixedFunctionFragmentShader(std::string& out, const FixedFunctionKey& key)
{
    const int unitCount = key.unitCount < FixedFunctionKey::kMaxUnits ? key.unitCount : FixedFunctionKey::kMaxUnits;
    const bool fog = key.fogMode > 0;

    out += "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    // Has to mirror the vertex output's members, including the fog pair under the same condition.
    FFMetalTexcoordMembers(out, key);
    if (fog)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out += "};\n";
    out += "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    int count = 0;
    const FixedFunctionMetalUniform* members = FixedFunctionMetalFragmentUniforms(count);
    FFMetalUniformStruct(out, "ffpMtlFShaderUniform", members, count);

    out += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Every unit gets a texture and sampler argument, even if its combiner reads none, so slot
    // numbers equal unit numbers. The trailing comma is right because the uniform buffer always
    // follows.
    for (int u = 0; u < unitCount; ++u)
    {
        const std::string n = std::to_string(u);
        out += key.IsCube(u) ? "\ttexturecube<float>" : "\ttexture2d<float>";
        out += " tex" + n + " [[texture(" + n + ")]], sampler smp" + n + " [[sampler(" + n + ")]],\n";
    }
    out += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
           "    float4 color = mtl_i.v_color;\n";

    for (int u = 0; u < unitCount; ++u)
    {
        const std::string n = std::to_string(u);
        // Each unit has its own scope, so the names texture and prev can be declared again for the
        // next one.
        out += "    {\n        /* Combiner " + n + " */\n";
        if (CombinerReadsTexture(key, u))
        {
            // Cube maps are never projected; they are sampled with the three-component direction.
            const bool projected = !key.IsCube(u) && key.texGen[u] == 2;
            if (projected)
                out += "\tfloat2 texCoord" + n + " = mtl_i.texcoord" + n + ".xy / mtl_i.texcoord" + n + ".w;\n";
            out += "\t\tfloat4 texture = tex" + n + ".sample(smp" + n + ", " +
                   (projected ? "texCoord" : "mtl_i.texcoord") + n + "." + (key.IsCube(u) ? "xyz" : "xy") + ");\n";
        }
        // A copy is needed because colour and alpha may be written by two statements: the alpha
        // one must still see the previous unit's result, not the rgb just stored. Unit 0 has no
        // predecessor and starts from the vertex colour.
        out += u == 0 ? "\t\tfloat4 prev = mtl_i.v_color;\n" : "\t\tfloat4 prev = color;\n";
        // Keeps the shader compiler from warning when no source uses prev.
        out += "\t\t(void)prev;\n";
        // Equal descriptors collapse into one four-component statement; otherwise rgb and alpha
        // are assigned separately.
        if (key.colorCombiner[u] != key.alphaCombiner[u])
        {
            WriteCombinerStatement(out, u, key.colorCombiner[u], 1);
            WriteCombinerStatement(out, u, key.alphaCombiner[u], 2);
        }
        else
            WriteCombinerStatement(out, u, key.colorCombiner[u], 0);
        out += "    }\n";
    }
    // The two interpolated values already hold the blend weights, so fog costs one multiply and
    // one add here.
    if (fog)
        out += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";

    // Holds the opposite of each comparison, because the shader discards fragments that fail. With
    // alpha and reference both 0.5, function 2 (less) discards through >= while function 4 (less
    // or equal) keeps the fragment, as > is false.
    static const char* const kFailingComparison[8] = {nullptr, nullptr, " >= ", " != ", " > ", " <= ", " == ", " < "};
    // Function 1 never passes, so the discard is unconditional. Values outside 1 to 7 emit no
    // test, which also covers the two null entries in the table.
    if (key.alphaFunc == 1)
        out += "        discard_fragment();\n";
    else if (key.alphaFunc >= 2 && key.alphaFunc <= 7)
    {
        out += "    if(color.a";
        out += kFailingComparison[key.alphaFunc];
        out += "mtl_u.alphaTestReference.a)\n        discard_fragment();\n";
    }
    out += "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
}

// Both stages share one source string. That works because their structs and entry points have
// different names and the light and material structs appear only in the vertex part.
std::string GenerateFixedFunctionMetalSource(const FixedFunctionKey& key)
{
    std::string out;
    // Reserves once up front, since the text is built from many short appends; longer output still
    // grows normally.
    out.reserve(12288);
    out += kFFMetalHeader;
    out += "\n\n/* Vertex Program */\n\n";
    WriteFixedFunctionVertexProgram(out, key);
    out += "\n\n/* Fragment Shader */\n\n";
    WriteFixedFunctionFragmentShader(out, key);
    return out;
}

// For compiling the vertex stage alone; it gets its own copy of the header, as does the fragment
// version below.
std::string GenerateFixedFunctionMetalVertexSource(const FixedFunctionKey& key)
{
    std::string out = kFFMetalHeader;
    WriteFixedFunctionVertexProgram(out, key);
    return out;
}

std::string GenerateFixedFunctionMetalFragmentSource(const FixedFunctionKey& key)
{
    std::string out = kFFMetalHeader;
    WriteFixedFunctionFragmentShader(out, key);
    return out;
}
