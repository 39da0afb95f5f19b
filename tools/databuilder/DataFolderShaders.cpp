// The shader texts the data builder stores: the built-in table's, the demo's
// materials' and their GLSL ES 3.0 and Metal twins.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/player/ResourceManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/ShaderErrors.h"
#include "tools/writers/UiKitShaderText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

namespace
{
// One GLSL pass body: the vertex position through the matrix and the given
// fragment colour expression.
std::string GlslProgram(const std::string& fragmentColor, const std::string& uniforms)
{
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n#ifdef FRAGMENT\n" +
           uniforms + "void main() { gl_FragColor = " + fragmentColor + "; }\n#endif\n\" } }\n";
}

// Metal twins, hand-written in the form the shader translator gives: entry
// "xlatMtlMain", the structs xlatMtlShaderInput, xlatMtlShaderOutput and
// xlatMtlShaderUniform bound as _mtl_i, _mtl_o and _mtl_u, the colour in
// "_glesFragData_0" and a single "return _mtl_o;", which is where the Metal
// device patches fog in. Every function takes its uniform struct (even an
// empty one) at buffer 0, since the fog patches anchor on that parameter.
// They compute what the GLSL beside them computes. Metal's attributes are
// numbered in the order of the bound engine inputs (position, colour, normal,
// then texture coordinates).
std::string MetalVertexSource(const std::string& inputs, const std::string& outputs, const std::string& uniforms,
                              const std::string& body)
{
    return "#include <metal_stdlib>\nusing namespace metal;\nstruct xlatMtlShaderInput {\n" + inputs +
           "};\nstruct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n" + outputs +
           "};\nstruct xlatMtlShaderUniform {\n  float4x4 glstate_matrix_mvp;\n" + uniforms +
           "};\nvertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant "
           "xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n{\n  xlatMtlShaderOutput _mtl_o;\n"
           "  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n" +
           body + "  return _mtl_o;\n}\n";
}

std::string MetalFragmentSource(const std::string& inputs, const std::string& uniforms, const std::string& resources,
                                const std::string& body)
{
    return "#include <metal_stdlib>\nusing namespace metal;\nstruct xlatMtlShaderInput {\n" + inputs +
           "};\nstruct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
           "struct xlatMtlShaderUniform {\n" + uniforms +
           "};\nfragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant "
           "xlatMtlShaderUniform& _mtl_u [[buffer(0)]]" + resources + ")\n{\n  xlatMtlShaderOutput _mtl_o;\n" +
           body + "  return _mtl_o;\n}\n";
}

// A fragment twin: its declarations (keywords among them for a variant) and
// its source.
struct MetalFragmentTwin
{
    std::string declarations;
    std::string source;
};

// The vertex program block with its Metal twin added (before the block's
// closing brace), then the fragment block: the OpenGL ES programs' fragment
// halves live in their vertex texts, so their fragment sub-programs are empty.
// The vertex declarations bind the inputs and place the constants; the
// matrix "glstate_matrix_mvp" always opens the vertex constants.
std::string WithMetalTwins(const std::string& vertexBlock, const std::string& vertexDeclarations,
                           const std::string& vertexSource, const std::vector<MetalFragmentTwin>& fragments)
{
    const size_t close = vertexBlock.rfind('}');
    if (close == std::string::npos)
        return vertexBlock;
    std::string text = vertexBlock.substr(0, close) + "SubProgram \"metal \" { " + vertexDeclarations +
                       " \"metal_vs\n" + vertexSource + "\" }\n" + vertexBlock.substr(close) +
                       "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } SubProgram \"gles3\" { \"!!GLES3\" }\n";
    for (const MetalFragmentTwin& fragment : fragments)
        text += "SubProgram \"metal \" { " + fragment.declarations + " \"metal_fs\n" + fragment.source + "\" }\n";
    return text + "}\n";
}

std::string WithMetalTwin(const std::string& vertexBlock, const std::string& vertexDeclarations,
                          const std::string& vertexSource, const std::string& fragmentDeclarations,
                          const std::string& fragmentSource)
{
    return WithMetalTwins(vertexBlock, vertexDeclarations, vertexSource, {{fragmentDeclarations, fragmentSource}});
}

const char kMetalPositionInput[] = "  float4 _glesVertex [[attribute(0)]];\n";

// A flat colour on the position alone (the error shader, the sky's faces).
std::string FlatColorPrograms(const std::string& glslColor, const std::string& metalColor)
{
    return WithMetalTwin(GlslProgram(glslColor, ""),
                         "Bind \"vertex\" Vertex ConstBuffer \"$Globals\" 64 Matrix 0 [glstate_matrix_mvp] "
                         "BindCB \"$Globals\" 0",
                         MetalVertexSource(kMetalPositionInput, "", "", ""), "",
                         MetalFragmentSource("", "", "", "  _mtl_o._glesFragData_0 = " + metalColor + ";\n"));
}
} // namespace

namespace DataFolderParts
{
// Both faces: whatever falls back to it shows, however it is wound (the
// immediate-mode triangles of pixel-space draws among them).
std::string ErrorShaderText()
{
    return "Shader \"Hidden/InternalErrorShader\" {\nSubShader { Pass {\nCull Off\n" +
           FlatColorPrograms("vec4(1.0, 0.0, 1.0, 1.0)", "half4(1.0h, 0.0h, 1.0h, 1.0h)") + "} }\nFallback Off\n}\n";
}

// Pass k writes colour when bit 0 of k is set, depth for bit 1, stencil for
// bit 2; the colour is the vertices' (the quad clear gives its colour to the
// immediate-mode vertices).
std::string ClearShaderText()
{
    const std::string program =
        "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\nuniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 color;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n#endif\n"
        "#ifdef FRAGMENT\nvarying lowp vec4 color;\nvoid main() { gl_FragColor = color; }\n#endif\n\" } }\n";
    const std::string programs = WithMetalTwin(
        program,
        "Bind \"vertex\" Vertex Bind \"color\" Color ConstBuffer \"$Globals\" 64 Matrix 0 [glstate_matrix_mvp] "
        "BindCB \"$Globals\" 0",
        MetalVertexSource(std::string(kMetalPositionInput) + "  float4 _glesColor [[attribute(1)]];\n",
                          "  half4 color;\n", "", "  _mtl_o.color = half4(_mtl_i._glesColor);\n"),
        "", MetalFragmentSource("  half4 color;\n", "", "", "  _mtl_o._glesFragData_0 = _mtl_i.color;\n"));
    std::string text = "Shader \"Hidden/Internal-Clear\" {\nSubShader {\n";
    for (int k = 0; k < 8; ++k)
    {
        text += "Pass { ZTest Always Cull Off";
        text += (k & 1) != 0 ? " ColorMask RGBA" : " ColorMask 0";
        text += (k & 2) != 0 ? " ZWrite On" : " ZWrite Off";
        if ((k & 4) != 0)
            text += " Stencil { Ref 0 Comp Always Pass Replace }";
        text += "\n" + programs + "}\n";
    }
    return text + "}\nFallback Off\n}\n";
}
} // namespace DataFolderParts

namespace
{
// The final pass's program; the HDR variant (keyword "HDR_LIGHT_PREPASS_ON")
// reads the light itself, the LDR one unpacks 2^-light.
std::string PrePassFinalProgram(bool hdr)
{
    return std::string("SubProgram \"gles \" {") + (hdr ? " Keywords { \"HDR_LIGHT_PREPASS_ON\" }" : "") +
           " \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform sampler2D _LightBuffer;\n"
           "uniform highp vec4 _ScreenParams;\nuniform mediump vec4 qorta_SHAr;\nuniform mediump vec4 qorta_SHAg;\n"
           "uniform mediump vec4 qorta_SHAb;\n"
           "void main() { mediump vec4 stored = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);\n" +
           (hdr ? "  mediump vec3 light = stored.rgb;\n"
                : "  mediump vec3 light = -log2(max(stored.rgb, vec3(1.0 / 1024.0)));\n") +
           "  mediump vec3 ambient = vec3(qorta_SHAr.w, qorta_SHAg.w, qorta_SHAb.w);\n"
           "  gl_FragColor = vec4(_Color.rgb * (ambient + light), 1.0); }\n#endif\n\" }\n";
}

// The deferred lighting pair of the "Diffuse" shader. The base pass writes
// the world normal (packed into 0..1) for the light buffer; the final pass
// reads the light buffer at its own pixel (the light buffer stores
// 2^-light for LDR, so -log2 unpacks it; HDR stores the light itself) and
// draws the colour times (ambient + light): the forward pass's colour.
std::string PrePassBaseAndFinalPasses()
{
    const std::string mvp = "ConstBuffer \"$Globals\" 64 Matrix 0 [glstate_matrix_mvp] BindCB \"$Globals\" 0";
    const std::string finalUniforms = "ConstBuffer \"$Globals\" 80 VectorHalf 0 [_Color] 4 Vector 16 [_ScreenParams] "
                                      "Vector 32 [qorta_SHAr] Vector 48 [qorta_SHAg] Vector 64 [qorta_SHAb] "
                                      "BindCB \"$Globals\" 0 SetTexture 0 [_LightBuffer] 2D 0";
    const auto finalSource = [](bool hdr) {
        return MetalFragmentSource(
            "  float4 position [[position]];\n",
            "  half4 _Color;\n  float4 _ScreenParams;\n  float4 qorta_SHAr;\n  float4 qorta_SHAg;\n  float4 qorta_SHAb;\n",
            ", texture2d<half> _LightBuffer [[texture(0)]], sampler _mtlsmp__LightBuffer [[sampler(0)]]",
            "  half4 stored = _LightBuffer.sample(_mtlsmp__LightBuffer, _mtl_i.position.xy / _mtl_u._ScreenParams.xy);\n" +
                std::string(hdr ? "  float3 light = float3(stored.xyz);\n"
                                : "  float3 light = -log2(max(float3(stored.xyz), float3(1.0 / 1024.0)));\n") +
                "  float3 ambient = float3(_mtl_u.qorta_SHAr.w, _mtl_u.qorta_SHAg.w, _mtl_u.qorta_SHAb.w);\n"
                "  _mtl_o._glesFragData_0 = half4(half3(float3(_mtl_u._Color.xyz) * (ambient + light)), 1.0h);\n");
    };
    return "Pass {\nTags { \"LightMode\" = \"PrePassBase\" }\nCull Back\n" +
           WithMetalTwin(
               "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n"
           "varying mediump vec3 xlv_NORMAL;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  xlv_NORMAL = normalize(mat3(_Object2World) * _glesNormal); }\n"
           "#endif\n#ifdef FRAGMENT\nvarying mediump vec3 xlv_NORMAL;\n"
           "void main() { gl_FragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 1.0); }\n#endif\n\" } }\n",
               "Bind \"vertex\" Vertex Bind \"normal\" Normal ConstBuffer \"$Globals\" 128 Matrix 0 [glstate_matrix_mvp] "
               "Matrix 64 [_Object2World] BindCB \"$Globals\" 0",
               MetalVertexSource(std::string(kMetalPositionInput) + "  float3 _glesNormal [[attribute(1)]];\n",
                                 "  half3 xlv_NORMAL;\n", "  float4x4 _Object2World;\n",
                                 "  _mtl_o.xlv_NORMAL = half3(normalize((_mtl_u._Object2World * "
                                 "float4(_mtl_i._glesNormal, 0.0)).xyz));\n"),
               "",
               MetalFragmentSource("  half3 xlv_NORMAL;\n", "", "",
                                   "  _mtl_o._glesFragData_0 = half4(normalize(_mtl_i.xlv_NORMAL) * 0.5h + 0.5h, 1.0h);\n")) +
           "}\n"
           "Pass {\nTags { \"LightMode\" = \"PrePassFinal\" }\nCull Back\nZTest LEqual\n" +
           WithMetalTwins("Program \"vp\" {\n" + PrePassFinalProgram(false) + PrePassFinalProgram(true) + "}\n",
                          "Bind \"vertex\" Vertex " + mvp, MetalVertexSource(kMetalPositionInput, "", "", ""),
                          {{finalUniforms, finalSource(false)},
                           {"Keywords { \"HDR_LIGHT_PREPASS_ON\" } " + finalUniforms, finalSource(true)}}) +
           "}\n";
}

std::string Glsl300Program(const std::string& body);

// The deferred lighting light shader. Each light is drawn over the pixels
// its stencil class lets through (a quad over the screen, or its volume
// mesh); the pixel's normal comes from the base pass's normals texture, read
// at the pixel itself. A directional light adds its colour times
// max(0, n·l), with l against its forward axis. Point and spot lights rebuild
// the pixel's position from the depth texture (eye depth from the depth
// buffer's value through "_ZBufferParams", then x and y through the camera's
// projection scales in "_CameraRayScale", then to the world by
// "_CameraToWorld"); l points from there to the light, and the light fades
// with the squared distance over the squared range ("_LightPos".w) along the
// curve the attenuation texture holds, evaluated here at full precision (the
// texture's 8 or 16 bits, and its byte layout on the 3.0 device, would only
// blur it). A spot light also takes its cookie (alpha) at the pixel's
// place in "_LightMatrix0"'s projection, in front of the light only; cookies
// of point (a cube, by direction) and directional lights multiply alike. The
// main directional light's collected screen-space shadow darkens it (faded
// out towards the shadow distance by "_LightShadowData" z and w). A shadowed
// spot light reads its map at the pixel's place in "_World2Shadow": on the
// 2.0 device a depth texture compared here, on the 3.0 device a shadow map
// compared in the sampler. A shadowed point light reads its colour cube map,
// which holds the distance from the light over the range
// ("_LightPositionRange".w) packed into four bytes, in the direction from the
// light. Where the map holds something nearer the light, the light keeps
// 1 - strength ("_LightShadowData".x), faded out as the screen-space one is.
// "_LightColor" (colour x intensity x 2) is halved back to the forward
// pass's colour x intensity. Pass 0 (LDR) multiplies 2^-light into a buffer
// cleared to white, so that lights add up in the exponent; pass 1 (HDR) adds
// the light into a buffer cleared to black.
// Each variant comes twice: the GLSL ES 1.0 program and its 3.00 twin for the
// OpenGL ES 3.0 device (keyword variants get no twin of their own), except
// where the devices' variants differ (devices says which it is for).
enum class ProgramDevices
{
    Both,
    Gles20Only,
    Gles30Only,
};

std::string PrePassLightProgram(const std::string& keywords, bool hdr, ProgramDevices devices = ProgramDevices::Both)
{
    const bool positioned = keywords.find("POINT") != std::string::npos ||
                            keywords.find("SPOT") != std::string::npos ||
                            keywords.find("COOKIE") != std::string::npos;
    std::string defines;
    for (const char* word : {"DIRECTIONAL_COOKIE", "DIRECTIONAL", "POINT_COOKIE", "POINT", "SPOT", "SHADOWS_SCREEN",
                             "SHADOWS_DEPTH", "SHADOWS_CUBE", "SHADOWS_NATIVE"})
    {
        const std::string quoted = std::string("\"") + word + "\"";
        if (keywords.find(quoted) != std::string::npos)
            defines += std::string("#define ") + word + " 1\n";
    }
    std::string text = defines +
                       "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nuniform sampler2D _CameraNormalsTexture;\nuniform highp sampler2D _CameraDepthTexture;\n"
                       "uniform highp vec4 _ScreenParams;\nuniform highp vec4 _ZBufferParams;\n"
                       "uniform highp vec4 _CameraRayScale;\nuniform highp mat4 _CameraToWorld;\n"
                       "uniform highp vec4 _LightPos;\nuniform mediump vec4 _LightDir;\nuniform mediump vec4 _LightColor;\n"
                       "uniform highp mat4 _LightMatrix0;\n"
                       "uniform highp vec4 _LightShadowData;\n"
                       "#if defined(SHADOWS_CUBE)\nuniform highp samplerCube _ShadowMapTexture;\n"
                       "uniform highp vec4 _LightPositionRange;\n"
                       "#elif defined(SHADOWS_NATIVE)\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
                       "uniform highp mat4 _World2Shadow;\n"
                       "#elif defined(SHADOWS_DEPTH)\nuniform highp sampler2D _ShadowMapTexture;\n"
                       "uniform highp mat4 _World2Shadow;\n"
                       "#else\nuniform sampler2D _ShadowMapTexture;\n#endif\n"
                       "#ifdef POINT_COOKIE\nuniform samplerCube _LightTexture0;\n#else\nuniform sampler2D _LightTexture0;\n#endif\n"
                       "mediump vec3 Light() {\n"
                       "  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
                       "  mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0);\n"
                       "  highp float eye = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);\n";
    if (positioned)
        text += "  highp vec2 ndc = uv * 2.0 - 1.0;\n"
                "  highp vec3 cam = vec3((ndc.x + _CameraRayScale.z) * _CameraRayScale.x, (ndc.y + _CameraRayScale.w) * _CameraRayScale.y, 1.0) * eye;\n"
                "  highp vec3 world = (_CameraToWorld * vec4(cam, 1.0)).xyz;\n";
    text += "#if defined(POINT) || defined(POINT_COOKIE) || defined(SPOT)\n"
            "  highp vec3 toLight = _LightPos.xyz - world;\n"
            "  highp float d2 = dot(toLight, toLight) * _LightPos.w;\n"
            "  mediump vec3 l = normalize(toLight);\n"
            "  highp float atten = d2 < 0.64000005 ? 1.0 / (1.0 + 25.0 * d2)\n"
            "      : max(0.0, (d2 - 0.64000005) / -0.35999995 + 1.0) / (1.0 + 25.0 * d2);\n"
            "#else\n  mediump vec3 l = -_LightDir.xyz;\n  mediump float atten = 1.0;\n#endif\n"
            "#ifdef SPOT\n  highp vec4 c = _LightMatrix0 * vec4(world, 1.0);\n"
            "  atten *= c.w < 0.0 ? texture2D(_LightTexture0, c.xy / c.w).a : 0.0;\n#endif\n"
            "#ifdef POINT_COOKIE\n  atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).a;\n#endif\n"
            "#ifdef DIRECTIONAL_COOKIE\n  atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;\n#endif\n"
            "  highp float fade = clamp(eye * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);\n"
            "#ifdef SHADOWS_SCREEN\n  atten *= min(1.0, texture2D(_ShadowMapTexture, uv).r + fade);\n#endif\n"
            "#ifdef SHADOWS_CUBE\n  highp vec3 fromLight = world - _LightPositionRange.xyz;\n"
            "  highp float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"
            "  atten *= min(1.0, (stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0) + fade);\n"
            "#elif defined(SHADOWS_DEPTH)\n  highp vec4 s = _World2Shadow * vec4(world, 1.0);\n  highp vec3 sc = s.xyz / s.w;\n"
            "#ifdef SHADOWS_NATIVE\n  atten *= min(1.0, mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, sc)) + fade);\n"
            "#else\n  atten *= min(1.0, (texture2D(_ShadowMapTexture, sc.xy).r < sc.z ? _LightShadowData.x : 1.0) + fade);\n#endif\n"
            "#endif\n"
            "  return _LightColor.rgb * 0.5 * max(0.0, dot(n, l)) * atten; }\n";
    text += hdr ? "void main() { gl_FragColor = vec4(Light(), 1.0); }\n" : "void main() { gl_FragColor = vec4(exp2(-Light()), 1.0); }\n";
    text += "#endif\n";
    const std::string head = " { Keywords { " + keywords + " } ";
    std::string programs;
    if (devices != ProgramDevices::Gles30Only)
        programs += "SubProgram \"gles \"" + head + "\"!!GLES\n" + text + "\" }\n";
    if (devices != ProgramDevices::Gles20Only)
        programs += "SubProgram \"gles3\"" + head + "\"!!GLES3\n" + Glsl300Program(text) + "\" }\n";
    return programs;
}
} // namespace

namespace DataFolderParts
{
std::string PrePassLightingShaderText()
{
    static const char* const kVariants[] = {"\"DIRECTIONAL\"", "\"DIRECTIONAL\" \"SHADOWS_SCREEN\"",
                                            "\"DIRECTIONAL_COOKIE\"", "\"POINT\"", "\"POINT_COOKIE\"", "\"SPOT\""};
    std::string text = "Shader \"Hidden/Internal-PrePassLighting\" {\nSubShader {\n";
    for (bool hdr : {false, true})
    {
        text += hdr ? "Pass { ZWrite Off Blend One One\nProgram \"vp\" {\n"
                    : "Pass { ZWrite Off Blend DstColor Zero\nProgram \"vp\" {\n";
        for (const char* keywords : kVariants)
            text += PrePassLightProgram(keywords, hdr);
        // Shadowed spot lights: the 2.0 device compares a depth texture
        // itself, the 3.0 device's maps compare in the sampler.
        text += PrePassLightProgram("\"SPOT\" \"SHADOWS_DEPTH\"", hdr, ProgramDevices::Gles20Only);
        text += PrePassLightProgram("\"SPOT\" \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", hdr, ProgramDevices::Gles30Only);
        for (const char* keywords : {"\"POINT\" \"SHADOWS_CUBE\"", "\"POINT_COOKIE\" \"SHADOWS_CUBE\""})
            text += PrePassLightProgram(keywords, hdr);
        text += "}\n}\n";
    }
    return text + "}\nFallback Off\n}\n";
}

// The pre-pass's screen-space shadow of the main directional light: each
// pixel's camera-space position rebuilt from the depth texture as the light
// shader does (the quad's far-plane corner normals are not needed for it),
// taken to the world by "_CameraToWorld" and to the shadow map by
// "_World2Shadow"; where the map holds something nearer the light, the light
// keeps 1 - strength ("_LightShadowData".x).
std::string PrePassCollectShadowsShaderText()
{
    const std::string body =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2D _ShadowMapTexture;\n"
        "uniform highp vec4 _ScreenParams;\nuniform highp vec4 _ZBufferParams;\nuniform highp vec4 _CameraRayScale;\n"
        "uniform highp mat4 _CameraToWorld;\nuniform highp mat4 _World2Shadow;\nuniform highp vec4 _LightShadowData;\n"
        "void main() { highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
        "  highp float eye = 1.0 / (_ZBufferParams.z * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.w);\n"
        "  highp vec2 ndc = uv * 2.0 - 1.0;\n"
        "  highp vec3 cam = vec3((ndc.x + _CameraRayScale.z) * _CameraRayScale.x, (ndc.y + _CameraRayScale.w) * _CameraRayScale.y, 1.0) * eye;\n"
        "  highp vec4 s = _World2Shadow * (_CameraToWorld * vec4(cam, 1.0));\n"
        "  highp vec3 c = s.xyz / s.w;\n"
        "  highp float shadow = texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;\n"
        "  gl_FragColor = vec4(shadow); }\n#endif\n";
    // The 3.0 device's shadow maps compare in the sampler.
    std::string native = Glsl300Program(body);
    const auto replace = [&native](const std::string& from, const std::string& to) {
        const size_t at = native.find(from);
        if (at != std::string::npos)
            native.replace(at, from.size(), to);
    };
    replace("uniform highp sampler2D _ShadowMapTexture;", "uniform highp sampler2DShadow _ShadowMapTexture;");
    replace("  highp float shadow = texture(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;\n",
            "  highp float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));\n");
    return "Shader \"Hidden/Internal-PrePassCollectShadows\" {\nSubShader {\n"
           "Pass { ZTest Always Cull Off ZWrite Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body + "\" }\n"
           "SubProgram \"gles3\" { \"!!GLES3\n" + native + "\" } }\n}\n"
           "}\nFallback Off\n}\n";
}

// The depth-normals texture from the pre-pass's two: the world normal turned
// into the view (x, y through the stereographic projection, scaled by
// 1 / 1.7777 and packed into 0..1) in r and g, the depth as a 0..1 fraction
// of the far plane (through "_ZBufferParams") split over b and a in steps of
// 1/255.
std::string CombineDepthNormalsShaderText()
{
    return "Shader \"Hidden/Internal-CombineDepthNormals\" {\nSubShader {\n"
           "Pass { ZTest Always Cull Off ZWrite Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "uniform mat4 glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\nuniform sampler2D _CameraNormalsTexture;\n"
           "uniform highp vec4 _ScreenParams;\nuniform highp vec4 _ZBufferParams;\nuniform highp mat4 qorta_MatrixV;\n"
           "void main() { highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
           "  mediump vec3 n = normalize((qorta_MatrixV * vec4(texture2D(_CameraNormalsTexture, uv).rgb * 2.0 - 1.0, 0.0)).xyz);\n"
           "  mediump vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
           "  highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);\n"
           "  highp vec2 depthBytes = fract(vec2(1.0, 255.0) * depth);\n"
           "  depthBytes.x -= depthBytes.y / 255.0;\n"
           "  gl_FragColor = vec4(enc, depthBytes); }\n#endif\n\" } }\n}\n"
           "}\nFallback Off\n}\n";
}
} // namespace DataFolderParts

namespace
{
// The colour times the ambient (from the spherical-harmonics constants) plus
// the main directional light's colour times n·l, per vertex; alpha 1; back
// faces culled.
// The demo's "Diffuse": white times the ambient plus the main light's colour
// times n·l. Its base pass has a shadowed form (used while a shadow map is
// bound) that reads the map through "_World2Shadow" and darkens the light term
// to 1 - strength where something nearer the light was drawn; the forward
// loop asks for it by the depth keyword, or by the screen keyword where no
// screen-space collection exists (all back ends here). The caster pass draws
// back faces, so that lit faces never shadow themselves.
std::string DiffuseBaseProgram(bool shadowed)
{
    std::string text = "\"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                       "attribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n"
                       "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform vec4 qorta_SHAr;\n"
                       "uniform vec4 qorta_SHAg;\nuniform vec4 qorta_SHAb;\n";
    if (!shadowed)
        return text +
               "varying lowp vec3 xlv_LIGHT;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
               "  vec3 n = normalize(mat3(_Object2World) * _glesNormal); vec4 n1 = vec4(n, 1.0);\n"
               "  vec3 ambient = vec3(dot(qorta_SHAr, n1), dot(qorta_SHAg, n1), dot(qorta_SHAb, n1));\n"
               "  xlv_LIGHT = ambient + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)); }\n"
               "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvarying lowp vec3 xlv_LIGHT;\n"
               "void main() { gl_FragColor = vec4(_Color.rgb * xlv_LIGHT, 1.0); }\n#endif\n\"";
    return text +
           "uniform mat4 _World2Shadow;\n"
           "varying lowp vec3 xlv_AMBIENT;\nvarying lowp vec3 xlv_LIGHT;\nvarying highp vec4 xlv_SHADOW;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  vec3 n = normalize(mat3(_Object2World) * _glesNormal); vec4 n1 = vec4(n, 1.0);\n"
           "  xlv_AMBIENT = vec3(dot(qorta_SHAr, n1), dot(qorta_SHAg, n1), dot(qorta_SHAb, n1));\n"
           "  xlv_LIGHT = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
           "  xlv_SHADOW = _World2Shadow * (_Object2World * _glesVertex); }\n"
           "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 _LightShadowData;\n"
           "uniform highp sampler2D _ShadowMapTexture;\n"
           "varying lowp vec3 xlv_AMBIENT;\nvarying lowp vec3 xlv_LIGHT;\nvarying highp vec4 xlv_SHADOW;\n"
           "void main() { highp vec3 c = xlv_SHADOW.xyz / xlv_SHADOW.w;\n"
           "  highp float stored = texture2D(_ShadowMapTexture, c.xy).r;\n"
           "  lowp float lit = stored < c.z ? _LightShadowData.x : 1.0;\n"
           "  gl_FragColor = vec4(_Color.rgb * (xlv_AMBIENT + xlv_LIGHT * lit), 1.0); }\n#endif\n\"";
}

// The shadowed program for the OpenGL ES 3.0 device, whose shadow maps
// compare in the sampler: the same light, darkened by the comparison's result.
std::string DiffuseNativeShadowProgram()
{
    const std::string text = DiffuseBaseProgram(true);
    const std::string body = text.substr(std::strlen("\"!!GLES\n"), text.size() - std::strlen("\"!!GLES\n") - 1);
    std::string program = Glsl300Program(body);
    const auto replace = [&program](const std::string& from, const std::string& to) {
        const size_t at = program.find(from);
        if (at != std::string::npos)
            program.replace(at, from.size(), to);
    };
    replace("uniform highp sampler2D _ShadowMapTexture;", "uniform highp sampler2DShadow _ShadowMapTexture;");
    replace("  highp float stored = texture(_ShadowMapTexture, c.xy).r;\n"
            "  lowp float lit = stored < c.z ? _LightShadowData.x : 1.0;\n",
            "  lowp float lit = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));\n");
    return "\"!!GLES3\n" + program + "\"";
}

// A point light's shadow map is a colour cube map: the caster writes the
// distance from the light over its range ("_LightPositionRange".w), kept
// below 1, packed into four bytes (each the next 255th of the remainder), so
// that the cube's clear (1, 1, 1, 1) reads as farther than anything drawn.
std::string DiffuseCubeCasterPrograms()
{
    const std::string body =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n"
        "uniform highp vec4 _LightPositionRange;\nvarying highp vec3 xlv_FROMLIGHT;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "  xlv_FROMLIGHT = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform highp vec4 _LightPositionRange;\nvarying highp vec3 xlv_FROMLIGHT;\n"
        "void main() { highp float d = min(length(xlv_FROMLIGHT) * _LightPositionRange.w, 0.999);\n"
        "  highp vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);\n"
        "  bytes -= bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);\n"
        "  gl_FragColor = bytes; }\n#endif\n";
    return "SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES\n" + body +
           "\" }\nSubProgram \"gles3\" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES3\n" + Glsl300Program(body) + "\" }";
}

// The unshadowed base pass on Metal (the shadowed forms have no twin: on
// Metal the cube's light is never darkened by a map).
std::string DiffuseMetalTwin(const std::string& vertexBlock)
{
    return WithMetalTwin(
        vertexBlock,
        "Bind \"vertex\" Vertex Bind \"normal\" Normal ConstBuffer \"$Globals\" 208 Matrix 0 [glstate_matrix_mvp] "
        "Matrix 64 [_Object2World] Vector 128 [_WorldSpaceLightPos0] Vector 144 [_LightColor0] Vector 160 [qorta_SHAr] "
        "Vector 176 [qorta_SHAg] Vector 192 [qorta_SHAb] BindCB \"$Globals\" 0",
        MetalVertexSource(std::string(kMetalPositionInput) + "  float3 _glesNormal [[attribute(1)]];\n",
                          "  half3 xlv_LIGHT;\n",
                          "  float4x4 _Object2World;\n  float4 _WorldSpaceLightPos0;\n  float4 _LightColor0;\n"
                          "  float4 qorta_SHAr;\n  float4 qorta_SHAg;\n  float4 qorta_SHAb;\n",
                          "  float3 n = normalize((_mtl_u._Object2World * float4(_mtl_i._glesNormal, 0.0)).xyz);\n"
                          "  float4 n1 = float4(n, 1.0);\n"
                          "  float3 ambient = float3(dot(_mtl_u.qorta_SHAr, n1), dot(_mtl_u.qorta_SHAg, n1), "
                          "dot(_mtl_u.qorta_SHAb, n1));\n"
                          "  _mtl_o.xlv_LIGHT = half3(ambient + _mtl_u._LightColor0.xyz * max(0.0, dot(n, "
                          "_mtl_u._WorldSpaceLightPos0.xyz)));\n"),
        "ConstBuffer \"$Globals\" 16 VectorHalf 0 [_Color] 4 BindCB \"$Globals\" 0",
        MetalFragmentSource("  half3 xlv_LIGHT;\n", "  half4 _Color;\n", "",
                            "  _mtl_o._glesFragData_0 = half4(_mtl_u._Color.xyz * _mtl_i.xlv_LIGHT, 1.0h);\n"));
}
} // namespace

namespace DataFolderParts
{
std::string DiffuseShaderText()
{
    return "Shader \"Diffuse\" {\nProperties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n"
           "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass {\nTags { \"LightMode\" = \"ForwardBase\" }\nCull Back\n" +
           DiffuseMetalTwin("Program \"vp\" { SubProgram \"gles \" { " +
           DiffuseBaseProgram(false) +
           " }\n"
           "SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } " +
           DiffuseBaseProgram(true) +
           " }\n"
           "SubProgram \"gles \" { Keywords { \"SHADOWS_SCREEN\" } " +
           DiffuseBaseProgram(true) +
           " }\n"
           "SubProgram \"gles3\" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } " +
           DiffuseNativeShadowProgram() +
           " }\n"
           "SubProgram \"gles3\" { Keywords { \"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\" } " +
           DiffuseNativeShadowProgram() + " } }\n") +
           "}\n"
           "Pass {\nName \"ShadowCaster\"\nTags { \"LightMode\" = \"ShadowCaster\" }\nCull Front\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "uniform mat4 glstate_matrix_mvp;\nuniform vec4 qorta_LightShadowBias;\n"
           "void main() { vec4 p = glstate_matrix_mvp * _glesVertex; p.z += qorta_LightShadowBias.x;\n"
           "  p.z = mix(p.z, max(p.z, -p.w), qorta_LightShadowBias.y); gl_Position = p; }\n"
           "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0); }\n#endif\n\" }\n" +
           DiffuseCubeCasterPrograms() + " }\n"
           "}\n" + PrePassBaseAndFinalPasses() + "}\nFallback Off\n}\n";
}

// The vertices' own colour, unlit, both faces, depth tested: lines and
// immediate-mode drawing in one flat colour.
std::string VertexColorShaderText()
{
    return "Shader \"Unlit/Vertex Color\" {\nSubShader { Pass {\nCull Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\nuniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 xlv_COLOR;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n#endif\n"
           "#ifdef FRAGMENT\nvarying lowp vec4 xlv_COLOR;\nvoid main() { gl_FragColor = xlv_COLOR; }\n#endif\n\" } }\n"
           "} }\nFallback Off\n}\n";
}

// The first scene's sky: six passes, one flat colour per cube face (+z, -z,
// +x, -x, +y, -y).
std::string SixSidedSkyShaderText()
{
    static const char* const kFaceColors[6] = {"0.4, 0.6, 0.9, 1.0", "0.3, 0.5, 0.8, 1.0", "0.5, 0.7, 1.0, 1.0",
                                               "0.2, 0.4, 0.7, 1.0", "0.7, 0.8, 1.0, 1.0", "0.3, 0.3, 0.3, 1.0"};
    std::string text = "Shader \"Skybox/Flat Faces\" {\nSubShader { Tags { \"Queue\" = \"Background\" }\n";
    for (const char* color : kFaceColors)
        text += "Pass { ZWrite Off Cull Off\n" +
                FlatColorPrograms(std::string("vec4(") + color + ")", std::string("half4(") + color + ")") + "}\n";
    return text + "}\nFallback Off\n}\n";
}

// A shader drawing its texture times the vertex colour, alpha-blended over
// the scene without writing depth: the particles' own and the sprites' default.
std::string TextureTimesVertexColorShaderText(const char* name, const char* textureLabel)
{
    return std::string("Shader \"") + name + "\" {\nProperties { _MainTex (\"" + textureLabel +
           "\", 2D) = \"white\" {} }\n"
           "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass {\n"
           "Blend SrcAlpha OneMinusSrcAlpha\nZWrite Off\nCull Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
           "varying lowp vec4 xlv_COLOR;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
           "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n"
           "varying lowp vec4 xlv_COLOR;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n#endif\n\" } }\n"
           "} }\nFallback Off\n}\n";
}
} // namespace DataFolderParts

namespace
{
bool IsGlslNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether a whole name of the given length starts at position.
bool IsGlslNameAt(const std::string& text, size_t position, size_t length)
{
    return (position == 0 || !IsGlslNameChar(text[position - 1])) &&
           (position + length >= text.size() || !IsGlslNameChar(text[position + length]));
}

// Every whole-name occurrence of word replaced (names that merely contain it
// stay).
std::string ReplaceGlslName(const std::string& text, const std::string& word, const std::string& replacement)
{
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    {
        if (!IsGlslNameAt(text, at, word.size()))
            continue;
        result.append(text, from, at - from).append(replacement);
        from = at + word.size();
    }
    return result.append(text, from, std::string::npos);
}

// Lookups texture2D, texture2DLod, textureCubeProj ... as the overloaded
// texture, textureLod, textureProj (only where a call follows).
std::string OverloadedTextureLookups(const std::string& text)
{
    static const char* const kStems[] = {"texture2D", "textureCube"};
    static const char* const kSuffixes[] = {"ProjLod", "Proj", "Lod", ""};
    std::string result;
    size_t from = 0;
    for (size_t at = text.find("texture"); at != std::string::npos; at = text.find("texture", at + 1))
    {
        if (at > 0 && IsGlslNameChar(text[at - 1]))
            continue;
        for (const char* stem : kStems)
        {
            if (text.compare(at, std::strlen(stem), stem) != 0)
                continue;
            for (const char* suffix : kSuffixes)
            {
                const size_t suffixAt = at + std::strlen(stem);
                const size_t end = suffixAt + std::strlen(suffix);
                if (text.compare(suffixAt, std::strlen(suffix), suffix) != 0 || !IsGlslNameAt(text, at, end - at))
                    continue;
                const size_t call = text.find_first_not_of(" \t\r\n", end);
                if (call == std::string::npos || text[call] != '(')
                    break;
                result.append(text, from, at - from).append("texture").append(suffix);
                from = end;
                break;
            }
            break;
        }
    }
    return result.append(text, from, std::string::npos);
}

// The OpenGL ES 3.0 device runs only "!!GLES3" programs: the same GLSL in
// its 3.00 dialect (attributes and varyings as in and out, the fragment
// colour an out variable, texture lookups overloaded).
std::string Glsl300Program(const std::string& body)
{
    const size_t fragment = std::min(body.find("#ifdef FRAGMENT\n"), body.size());
    std::string vertexPart = body.substr(0, fragment);
    std::string fragmentPart = body.substr(fragment);
    vertexPart = ReplaceGlslName(ReplaceGlslName(vertexPart, "attribute", "in"), "varying", "out");
    fragmentPart = ReplaceGlslName(ReplaceGlslName(fragmentPart, "varying", "in"), "gl_FragColor", "qorta_FragColor");
    if (!fragmentPart.empty())
        fragmentPart.insert(std::strlen("#ifdef FRAGMENT\n"), "out mediump vec4 qorta_FragColor;\n");
    return "#version 300 es\n" + OverloadedTextureLookups(vertexPart + fragmentPart);
}
} // namespace

// Every "!!GLES" sub-program of a shader text without keywords gets an
// "!!GLES3" twin beside it, so that the shader runs on either OpenGL ES
// device. Keyword variants get none: they may differ between the devices (the
// shadowed "Diffuse" compares in the sampler on ES 3.0), so a shader writes
// its own "gles3" ones. The sub-program's text ends at the next quote (shader
// texts have no escapes); the twin goes after the brace that closes the
// sub-program.
std::string WithGles3Programs(const std::string& text)
{
    static const char kOpen[] = "SubProgram \"gles \" { \"!!GLES\n";
    static const char kOwnTwin[] = "SubProgram \"gles3\"";
    std::string result;
    size_t from = 0;
    for (size_t open; (open = text.find(kOpen, from)) != std::string::npos;)
    {
        const size_t bodyStart = open + std::strlen(kOpen);
        const size_t bodyEnd = text.find('"', bodyStart);
        const size_t brace = bodyEnd == std::string::npos ? bodyEnd : text.find_first_not_of(" \t\r\n", bodyEnd + 1);
        if (brace == std::string::npos || text[brace] != '}')
            break;
        const size_t end = brace + 1;
        result.append(text, from, end - from);
        // A sub-program followed by a 3.0 one of its own keeps that.
        const size_t next = text.find_first_not_of(" \t\r\n", end);
        if (next == std::string::npos || text.compare(next, std::strlen(kOwnTwin), kOwnTwin) != 0)
            result += " SubProgram \"gles3\" { \"!!GLES3\n" + Glsl300Program(text.substr(bodyStart, bodyEnd - bodyStart)) + "\" }";
        from = end;
    }
    return result.append(text, from, std::string::npos);
}

namespace DataFolderParts
{
// The blit copy: the source (_MainTex) sampled at the quad's texture
// coordinate and written unchanged, every fragment, without depth.
std::string BlitCopyShaderText()
{
    return "Shader \"Hidden/BlitCopy\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
           "SubShader { Pass {\nZTest Always Cull Off ZWrite Off\n" +
           WithMetalTwin(
               "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
           "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0); }\n#endif\n\" } }\n",
               "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 ConstBuffer \"$Globals\" 64 "
               "Matrix 0 [glstate_matrix_mvp] BindCB \"$Globals\" 0",
               MetalVertexSource(std::string(kMetalPositionInput) + "  float4 _glesMultiTexCoord0 [[attribute(1)]];\n",
                                 "  float2 xlv_TEXCOORD0;\n", "",
                                 "  _mtl_o.xlv_TEXCOORD0 = _mtl_i._glesMultiTexCoord0.xy;\n"),
               "SetTexture 0 [_MainTex] 2D 0",
               MetalFragmentSource("  float2 xlv_TEXCOORD0;\n", "",
                                   ", texture2d<half> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]]",
                                   "  _mtl_o._glesFragData_0 = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.xlv_TEXCOORD0);\n")) +
           "} }\nFallback Off\n}\n";
}

// The UI kit's base shader (texture times vertex colour, alpha-blended) with
// its Metal twin beside its GLSL. Without one, Metal draws the kit through
// the error shader, which declares no "_MainTex": a material made at run time
// then keeps no texture, and the kit's sprites, which build their geometry
// only from a textured material, draw nothing at all.
std::string UiKitBaseShaderText()
{
    std::string text;
    for (const UiKitShader& kit : UiKitShaderTexts())
        if (kit.name == kUiKitBaseShaderName)
            text = kit.text;
    // The vertex program block, up to the brace that closes it.
    const size_t start = text.find("Program \"vp\"");
    const size_t end = start == std::string::npos ? start : text.find("\" } }\n", start);
    if (end == std::string::npos)
        return text;
    const size_t close = end + 5;
    return text.substr(0, start) +
           WithMetalTwin(text.substr(start, close - start),
                         "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0 ConstBuffer "
                         "\"$Globals\" 64 Matrix 0 [glstate_matrix_mvp] BindCB \"$Globals\" 0",
                         MetalVertexSource(std::string(kMetalPositionInput) +
                                               "  float4 _glesColor [[attribute(1)]];\n"
                                               "  float4 _glesMultiTexCoord0 [[attribute(2)]];\n",
                                           "  half4 color;\n  float2 uv;\n", "",
                                           "  _mtl_o.color = half4(_mtl_i._glesColor);\n"
                                           "  _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;\n"),
                         "SetTexture 0 [_MainTex] 2D 0",
                         MetalFragmentSource("  half4 color;\n  float2 uv;\n", "",
                                             ", texture2d<half> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex "
                                             "[[sampler(0)]]",
                                             "  _mtl_o._glesFragData_0 = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * "
                                             "_mtl_i.color;\n")) +
           text.substr(close);
}
} // namespace DataFolderParts

std::vector<std::pair<std::string, std::string>> ShadersWithMetalTwins()
{
    return {{"Hidden/InternalErrorShader", ErrorShaderText()},
            {"Hidden/Internal-Clear", ClearShaderText()},
            {"Skybox/Flat Faces", SixSidedSkyShaderText()},
            {"Diffuse", DiffuseShaderText()},
            {"Hidden/BlitCopy", BlitCopyShaderText()},
            {kUiKitBaseShaderName, UiKitBaseShaderText()}};
}

namespace DataFolderParts
{
// An opaque unlit texture: the texel at the mesh's first uv, both faces.
std::string UnlitTextureShaderText()
{
    return "Shader \"Unlit/Texture\" {\nProperties { _MainTex (\"Base (RGB)\", 2D) = \"white\" {} }\n"
           "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass {\nCull Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
           "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_FragColor = vec4(texture2D(_MainTex, xlv_TEXCOORD0).rgb, 1.0); }\n#endif\n\" } }\n"
           "} }\nFallback Off\n}\n";
}

// An opaque unlit texture tinted by _Color (texel times colour), both faces.
std::string TintedTextureShaderText()
{
    return "Shader \"Unlit/Tinted Texture\" {\nProperties { _MainTex (\"Base (RGB)\", 2D) = \"white\" {} "
           "_Color (\"Tint\", Color) = (1, 1, 1, 1) }\n"
           "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass {\nCull Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
           "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\n"
           "varying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_FragColor = vec4(texture2D(_MainTex, xlv_TEXCOORD0).rgb * _Color.rgb, 1.0); }\n"
           "#endif\n\" } }\n"
           "} }\nFallback Off\n}\n";
}
Shader* NewShaderAsset(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
    if (shader != nullptr)
        shader->SetScriptRaw(EngineString(WithGles3Programs(text).c_str()));
    return shader;
}

// A written shader is baked: the player looks the shaders it names (its
// dependencies and fallback) up in its stored list only, never by name. The
// script mapper is made after the shaders, so nothing fills that list when
// they are made: it is filled here from the names their texts give.
void StoreNamedShaderDependencies(const std::vector<std::pair<Shader*, std::string>>& named)
{
    std::map<std::string, Shader*> byName;
    for (const std::pair<Shader*, std::string>& entry : named)
        byName.emplace(entry.second, entry.first);
    const std::string savedName = CurrentLoadingShaderName();
    for (const std::pair<Shader*, std::string>& entry : named)
    {
        const EngineString& text = entry.first->GetScript();
        Tintwork::ShaderErrors errors;
        std::unique_ptr<Tintwork::ParserShader> tree(Tintwork::ParseShaderText(text.data(), text.size(), 0, errors));
        if (tree == nullptr)
            continue;
        std::vector<std::string> names;
        for (const std::pair<std::string, std::string>& dependency : tree->dependencies)
            names.push_back(dependency.second);
        if (!tree->fallbackOff && !tree->fallback.empty())
            names.push_back(tree->fallback);
        Shader::DependencyList& stored = entry.first->GetDependencies();
        for (const std::string& name : names)
        {
            const auto found = byName.find(name);
            if (found != byName.end() && found->second != entry.first &&
                std::find(stored.begin(), stored.end(), PPtr<Shader>(found->second)) == stored.end())
                stored.push_back(PPtr<Shader>(found->second));
        }
    }
    Tintwork::SetCurrentShaderName(savedName.c_str());
}
} // namespace DataFolderParts
