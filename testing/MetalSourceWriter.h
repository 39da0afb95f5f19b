// Metal source texts shaped as the engine's Metal device writes them: the
// fixed-function generator's vertex and fragment parts for a small key, and
// translated shader texts with their fog patches. The Metal layer's tests
// and its translator's fuzz target use them as their accepted texts.
#pragma once

#include <sstream>
#include <string>

namespace metal_samples
{
// The key from which both generator parts are written; the same value must go to both so that
// their structs agree. The defaults give an unlit, untextured shader with vertex colours. Every
// combination is built by appending text, without checking the key.
struct FixedFunctionSample
{
    bool lighting = false;
    bool specular = false;
    bool vertexColour = true; // false: the constant colour
    // Lights contribute only when this is set along with lighting; a lit key without normals gets
    // just the emissive and ambient terms.
    bool normal = false;
    int lightCount = 0;
    int lightTypes[4] = {1, 2, 0, 2}; // 0 spot, 1 directional, other point
    // At most 2, the size of the two arrays below that are indexed by unit.
    int unitCount = 0;
    bool cube[2] = {false, false};
    int texGen[2] = {0, 0}; // 0 none, 1 sphere map, 2 object linear
    // 0 none, 1 linear, 2 exponential, 3 exponential squared; these are the values the vertex part
    // has a formula for.
    int fogMode = 0;
    int alphaFunc = 0; // 0 none, 1 never, 5 greater
};

inline void WriteUniformMember(std::ostringstream& s, const char* type, const std::string& name)
{
    s << "\t" << type << "\t" << name << ";\n";
}

// Appends the text in the order Metal needs it, with types before their use: input and output
// structs, light structs, lighting helpers, uniforms, then the entry function.
inline std::string FixedFunctionVertexPart(const FixedFunctionSample& k)
{
    std::ostringstream s;
    const bool litOnly = k.lighting;
    s << "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n";
    // Numbers are handed out only to the attributes written, so they have no gaps. Vertex colour,
    // normal and two units give 1, 2, 3 and 4; with lighting the colour is left out and the normal
    // moves up to 1.
    int attribute = 1;
    if (!litOnly && k.vertexColour)
        s << "\tfloat4 color [[attribute(" << attribute++ << ")]];\n";
    if (k.normal)
        s << "\tfloat3 normal [[attribute(" << attribute++ << ")]];\n";
    // Inputs are float3 for every unit, whatever the lookup, because cube, sphere-map and
    // object-linear units all read three components; a plain unit uses only xy.
    for (int u = 0; u < k.unitCount; ++u)
        s << "\tfloat3 texcoord" << u << " [[attribute(" << attribute++ << ")]];\n";
    s << "};\n";
    s << "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    // Object-linear coordinates keep all four components since the fragment part divides by w.
    // That part chooses its input types with the same expression, so the two must be changed
    // together.
    for (int u = 0; u < k.unitCount; ++u)
        s << (k.texGen[u] == 2 ? "\tfloat4 texcoord" : k.cube[u] ? "\tfloat3 texcoord" : "\tfloat2 texcoord") << u
          << ";\n";
    if (k.fogMode)
        s << "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    s << "\tfloat\tpoint_sz [[point_size]];\n};\n\n";
    s << "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n\tfloat3\t"
         "spotDirection;\n};\nstruct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\t"
         "shininess;\n};\n\n";
    // Each helper's signature is one string used for both the prototype and the definition, so the
    // two cannot drift apart.
    if (k.lighting)
    {
        const char* lighting = "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 "
                               "eyeNormal, MaterialParameters mat)";
        const char* dir = "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)";
        const char* point = "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 "
                            "eyeNormal, MaterialParameters mat)";
        const char* spot = "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
                           "MaterialParameters mat)";
        s << "float3 direction(float4 from, float4 to);\n"
          << lighting << ";\n" << dir << ";\n" << point << ";\n" << spot << ";\n";
        // Subtracting with crossed w factors handles homogeneous positions: a target with w = 0
        // yields its own xyz, scaled by the other point's w, and so acts as a direction.
        s << "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n";
        s << lighting << "\n{\n\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n\tfloat3 color = NdotL * "
                         "mat.diffuse.rgb * light.diffuse.rgb;\n";
        // The highlight is added only on the lit side. Its half vector uses a fixed viewer
        // direction of (0, 0, 1) in eye space, so it does not depend on the vertex position.
        if (k.specular)
            s << "\tif (NdotL > 0.0)\n\t{\n\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n\t\tfloat "
                 "HdotN = max(dot(eyeNormal, h), 0.0);\n\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * "
                 "light.diffuse.rgb;\n    }\n";
        s << "\treturn color;\n}\n\n";
        s << dir << "\n{\n    float3 dirToLight = light.position.xyz;\n    return clamp(computeLighting(light, "
                    "dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
        // Shared by point and spot lights. The squared distance is taken before the vector is
        // normalised, as the attenuation needs it: with atten.z = 0.25 and a distance of 2 the
        // factor is 1 / (1 + 1) = 0.5.
        const char* pointBody = "    float3 dirToLight = direction(eyePosition, light.position);\n    float distSqr = "
                                "dot(dirToLight, dirToLight);\n    float att = 1.0 / (1.0 + light.atten.z * "
                                "distSqr);\n    dirToLight *= rsqrt(distSqr);\n";
        s << point << "\n{\n" << pointBody
          << "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
        // The cone fades linearly from the cosine in atten.x at the rate in atten.y: with 0.5 and
        // 4, a rho of 0.625 gives 0.5 and anything from 0.75 up gives 1.
        s << spot << "\n{\n" << pointBody
          << "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n    float spotAtt = (rho - "
             "light.atten.x) * light.atten.y;\n    spotAtt = clamp(spotAtt, 0.0, 1.0);\n    return clamp(att * "
             "spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n";
    }
    // The uniform struct is written in full for every key, with all eight matrices and eight
    // lights even when unused, so its layout does not change with the key.
    s << "struct ffpMtlVProgUniform\n{\n";
    for (const char* m : {"mvp", "mv", "mv_invt", "normalMatrix"})
        WriteUniformMember(s, "float4x4", m);
    for (int t = 0; t < 8; ++t)
        WriteUniformMember(s, "float4x4", "matrix_texture" + std::to_string(t));
    for (const char* m : {"fogColor", "fogParams", "lightmodel_ambient", "ff_color", "mat_ambient", "mat_diffuse",
                          "mat_specular", "mat_shininess", "mat_emission"})
        WriteUniformMember(s, "float4", m);
    // Members are grouped by part and not by light: the eight Diffuse entries come first, then the
    // eight Position entries, and so on. Swapping the loops would change the layout.
    for (const char* part : {"Diffuse", "Position", "SpotDirection", "Atten"})
        for (int l = 0; l < 8; ++l)
            WriteUniformMember(s, "float4", "light" + std::to_string(l) + part);
    s << "};\n";
    s << "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
         "mtl_u [[buffer(0)]])\n{\n\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\t"
         "mtl_o.point_sz = 1.0f;\n";
    // The eye-space position is written only when something reads it: lighting with at least one
    // light, or a sphere-mapped unit.
    bool eye = k.lighting && k.lightCount > 0;
    for (int u = 0; u < k.unitCount; ++u)
        eye = eye || k.texGen[u] == 1;
    if (eye)
        s << "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
    for (int u = 0; u < k.unitCount; ++u)
    {
        // Sphere mapping takes its normal from the texture coordinate input, not from the normal
        // attribute. A reflection of (0, 0, 1) becomes (0, 0, 2), m is 0.25 and the coordinate is
        // the centre (0.5, 0.5). The block has its own braces so that n, refl and m can be
        // declared again for a second unit.
        if (k.cube[u])
            s << "\tmtl_o.texcoord" << u << " = (mtl_u.matrix_texture" << u << " * float4(mtl_i.texcoord" << u
              << ", 0)).xyz;\n";
        else if (k.texGen[u] == 1)
            s << "{\n    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" << u
              << ", 0));\n    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n    "
                 "float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n    float2 texCoord = refl.xy * m + float2(0.5, "
                 "0.5);\n    mtl_o.texcoord"
              << u << " = (mtl_u.matrix_texture" << u << " * float4(texCoord, 0, 0)).xy;\n}\n";
        else if (k.texGen[u] == 2)
            s << "    mtl_o.texcoord" << u << " = mtl_u.matrix_texture" << u << " * float4(mtl_i.texcoord" << u
              << ", 1);\n";
        else
            s << "\tmtl_o.texcoord" << u << " = mtl_i.texcoord" << u << ".xy;\n";
    }
    // Unlit shaders pass a colour through unchanged, from the vertex or from the constant; lit
    // ones compute v_color from the material below.
    if (!litOnly)
        s << (k.vertexColour ? "\tfloat4 vertexColor = mtl_i.color;\n" : "\tfloat4 vertexColor = mtl_u.ff_color;\n");
    if (k.lighting)
    {
        s << "\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * mtl_u.lightmodel_ambient.rgb;\n";
        if (k.lightCount > 0 && k.normal)
        {
            s << "\tMaterialParameters mat;\n\tmat.diffuse = mtl_u.mat_diffuse;\n\tmat.specular = "
                 "mtl_u.mat_specular;\n\tmat.shininess = mtl_u.mat_shininess.x;\n\tfloat3 eyeNormal = "
                 "normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            for (int l = 0; l < k.lightCount; ++l)
            {
                s << "\tLightSourceParameters light" << l << ";\n";
                for (const char* part : {"diffuse", "position", "spotDirection", "atten"})
                {
                    std::string upper = part;
                    // Uniform members carry the field name with a capital, so spotDirection of
                    // light 0 is read from light0SpotDirection. That one also needs .xyz, since
                    // the struct field is a float3 and the uniform a float4.
                    upper[0] = char(upper[0] - 'a' + 'A');
                    s << "\tlight" << l << "." << part << " = mtl_u.light" << l << upper
                      << (std::string(part) == "spotDirection" ? ".xyz" : "") << ";\n";
                }
                // The four types repeat, so light 4 has the type of light 0.
                const int type = k.lightTypes[l % 4];
                if (type == 0)
                    s << "\tcolor += computeSpotLight(light" << l << ", eyePosition, eyeNormal, mat);\n";
                else if (type == 1)
                    s << "\tcolor += computeDirLight(light" << l << ", eyeNormal, mat);\n";
                else
                    s << "\tcolor += computePointLight(light" << l << ", eyePosition, eyeNormal, mat);\n";
            }
        }
        // Alpha comes from the diffuse material alone; adding lights does not change it.
        s << "    float alpha = mtl_u.mat_diffuse.a;\n    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
        s << "    mtl_o.v_color = vertexColor;\n";
    // Needs screen_pos, which the entry function writes first. If the scaled depth is 2, the
    // exponential mode gives exp2(-2) = 0.25 and the squared mode exp2(-4) = 0.0625; 1 means no
    // fog.
    if (k.fogMode == 3)
        s << "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n\t_patchFog = _patchFog * _patchFog;\n\t"
             "mtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    else if (k.fogMode == 2)
        s << "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n\tmtl_o.fogVar = float4(clamp "
             "(exp2(-_patchFog), 0.0, 1.0));\n";
    else if (k.fogMode == 1)
        s << "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, "
             "1.0));\n";
    // Alpha of fogVar is set to 1 before the premultiplied colour is formed, which makes that
    // colour's alpha 0. The fragment part's multiply and add then leave the fragment's alpha as it
    // was.
    if (k.fogMode)
        s << "\tmtl_o.fogVar.a = 1.0;\n\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
    s << "\treturn mtl_o;\n};\n";
    return s.str();
}

// Writes the counterpart to FixedFunctionVertexPart. The input struct repeats the varyings by
// name, leaving out position and point size, which this stage does not read.
inline std::string FixedFunctionFragmentPart(const FixedFunctionSample& k)
{
    std::ostringstream s;
    s << "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    for (int u = 0; u < k.unitCount; ++u)
        s << (k.texGen[u] == 2 ? "\tfloat4 texcoord" : k.cube[u] ? "\tfloat3 texcoord" : "\tfloat2 texcoord") << u
          << ";\n";
    if (k.fogMode)
        s << "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    s << "};\nstruct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    s << "struct ffpMtlFShaderUniform\n{\n";
    // Four constant colours are declared whatever the unit count; combiner number u reads the one
    // with its own number.
    for (int t = 0; t < 4; ++t)
        WriteUniformMember(s, "float4", "textureEnvColor" + std::to_string(t));
    WriteUniformMember(s, "float4", "alphaTestReference");
    s << "};\nfragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Texture and sampler slots both equal the unit number. Each line ends in a comma because the
    // uniform buffer always follows as the last parameter.
    for (int u = 0; u < k.unitCount; ++u)
        s << "\t" << (k.cube[u] ? "texturecube<float>" : "texture2d<float>") << " tex" << u << " [[texture(" << u
          << ")]], sampler smp" << u << " [[sampler(" << u << ")]],\n";
    s << "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n    float4 color = "
         "mtl_i.v_color;\n";
    // Each combiner has its own braces, so texture and prev can be declared again in the next. The
    // first starts from the vertex colour, later ones from the result so far.
    for (int u = 0; u < k.unitCount; ++u)
    {
        s << "    {\n        /* Combiner " << u << " */\n";
        // Only object-linear 2D units are divided by w; the sample call then names the divided
        // local variable instead of the input member.
        const bool projected = !k.cube[u] && k.texGen[u] == 2;
        if (projected)
            s << "\tfloat2 texCoord" << u << " = mtl_i.texcoord" << u << ".xy / mtl_i.texcoord" << u << ".w;\n";
        s << "\t\tfloat4 texture = tex" << u << ".sample(smp" << u << ", " << (projected ? "texCoord" : "mtl_i.texcoord")
          << u << "." << (k.cube[u] ? "xyz" : "xy") << ");\n";
        s << "\t\tfloat4 prev = " << (u == 0 ? "mtl_i.v_color" : "color") << ";\n\t\t(void)prev;\n";
        // Colour: modulate with scale 2; alpha: interpolate by the constant colour.
        s << "        color.rgb = (texture).rgb * (prev).rgb * float(2.0);\n";
        s << "        color.a = mix((prev).a, (texture).a, (mtl_u.textureEnvColor" << u << ").a);\n";
        s << "    }\n";
    }
    // Fog comes before the alpha test, but since it keeps alpha unchanged the test sees the
    // combiners' value.
    if (k.fogMode)
        s << "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Mode 1 discards every fragment. Mode 5 keeps only alpha strictly greater than the reference,
    // so 0.5 against 0.5 is discarded. Any other value writes no test.
    if (k.alphaFunc == 1)
        s << "        discard_fragment();\n";
    else if (k.alphaFunc == 5)
        s << "    if(color.a <= mtl_u.alphaTestReference.a)\n        discard_fragment();\n";
    s << "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
    return s.str();
}

// Joins both stages into one library text with a single header. Their struct and entry names
// differ, so they can share it.
inline std::string FixedFunctionSource(const FixedFunctionSample& k)
{
    return "#include <metal_stdlib>\nusing namespace metal;\n\n\n/* Vertex Program */\n\n" + FixedFunctionVertexPart(k) +
           "\n\n/* Fragment Shader */\n\n" + FixedFunctionFragmentPart(k);
}

// A translated shader pair as shader bundles carry it (entry "xlatMtlMain"),
// without and with the device's fog patches.
inline std::string TranslatedVertexSource(bool fog)
{
    // With fog, four pieces are patched in that depend on each other: the fogVar output, the fog
    // struct, its buffer parameter and the computation. Adding only some of them would leave
    // undeclared names or an unset output.
    std::string s = "#include <metal_stdlib>\n#pragma clang diagnostic ignored \"-Wparentheses-equality\"\n"
                    "using namespace metal;\n"
                    "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n  float4 _glesMultiTexCoord0 "
                    "[[attribute(1)]];\n};\n"
                    "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n  float2 xlv_TEXCOORD0;\n";
    if (fog)
        s += "  half fogVar;\n";
    // Mixes a matrix, float4, float3, half and an array, so that readers of the uniform layout
    // meet members of different size and alignment.
    s += "};\nstruct xlatMtlShaderUniform {\n  float4x4 glstate_matrix_mvp;\n  float4 _MainTex_ST;\n  float3 "
         "_Tint;\n  half _Strength;\n  float _Scales[3];\n};\n";
    if (fog)
        s += "struct metalFogStruct { float4 fogParams; };\n";
    s += "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], ";
    // Goes ahead of the uniform parameter, so its trailing comma is valid and the list without fog
    // needs no change. Slot 6 keeps it apart from the uniforms in slot 0.
    if (fog)
        s += "constant metalFogStruct& _mtl_fog [[buffer(6)]], ";
    s += "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n{\n  xlatMtlShaderOutput _mtl_o;\n  float4 tmpvar_1;\n"
         "  tmpvar_1.w = 1.0;\n  tmpvar_1.xyz = _mtl_i._glesVertex.xyz;\n"
         "  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * tmpvar_1);\n"
         "  float2 uv = ((_mtl_i._glesMultiTexCoord0.xy * _mtl_u._MainTex_ST.xy) + _mtl_u._MainTex_ST.zw);\n"
         "  for (int i = 0; i < 3; i++) {\n    uv = uv * _mtl_u._Scales[i];\n  }\n"
         "  _mtl_o.xlv_TEXCOORD0 = uv * (float)_mtl_u._Strength;\n";
    // Reads gl_Position.z, so it must follow the line that writes the position.
    if (fog)
        s += "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n  _mtl_o.fogVar = saturate "
             "(exp2(-_patchFog));\n";
    s += "  return _mtl_o;\n}\n";
    return s;
}

// Has the same entry name and struct names as the vertex text, so the two are separate sources and
// cannot be joined as the fixed-function parts are.
inline std::string TranslatedFragmentSource(bool fog)
{
    std::string s = "#include <metal_stdlib>\nusing namespace metal;\n"
                    "struct xlatMtlShaderInput {\n  float2 xlv_TEXCOORD0;\n";
    if (fog)
        s += "  half fogVar;\n";
    s += "};\nstruct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
         "struct xlatMtlShaderUniform {\n  half4 _Color;\n  float _Cutoff;\n};\n";
    // The name matches the vertex text's struct but the content differs: here it holds the fog
    // colour, there the parameters. It is bound to slot 1 in this stage.
    if (fog)
        s += "struct metalFogStruct { half4 fogColor; };\n";
    s += "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], ";
    if (fog)
        s += "constant metalFogStruct& _mtl_fog [[buffer(1)]], ";
    // Discards alpha strictly below the cutoff, so a value equal to it is kept.
    s += "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]\n  ,   texture2d<half> _MainTex [[texture(0)]], sampler "
         "_mtlsmp__MainTex [[sampler(0)]])\n{\n  xlatMtlShaderOutput _mtl_o;\n"
         "  half4 tmpvar_1 = _MainTex.sample(_mtlsmp__MainTex, (float2)(_mtl_i.xlv_TEXCOORD0));\n"
         "  half4 c = (tmpvar_1 * _mtl_u._Color);\n"
         "  if (((float)c.w < _mtl_u._Cutoff)) {\n    discard_fragment();\n  }\n"
         "  _mtl_o._glesFragData_0 = c;\n";
    // Blends towards the fog colour as fogVar falls: 1 keeps the shaded colour, 0 gives pure fog.
    // Only rgb is written, so alpha stays.
    if (fog)
        s += "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
             "_mtl_i.fogVar);\n";
    s += "  return _mtl_o;\n}\n";
    return s;
}
// A fragment function sampling a volume texture at a 3D coordinate.
inline std::string VolumeFragmentSource()
{
    // Has no uniform buffer at all; its only resources are the volume and its sampler, both in
    // slot 0, and the varying is a float3 because the lookup needs three coordinates.
    return "#include <metal_stdlib>\nusing namespace metal;\n"
           "struct xlatMtlShaderInput {\n  float3 xlv_TEXCOORD0;\n};\n"
           "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
           "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]],\n"
           "  texture3d<half> _Volume [[texture(0)]], sampler _mtlsmp__Volume [[sampler(0)]])\n{\n"
           "  xlatMtlShaderOutput _mtl_o;\n"
           "  _mtl_o._glesFragData_0 = _Volume.sample(_mtlsmp__Volume, _mtl_i.xlv_TEXCOORD0);\n"
           "  return _mtl_o;\n}\n";
}
} // namespace metal_samples
