// The demo's data, made by code: every object is an engine object written by
// its own write pass, so the player reads exactly what a build of these
// classes would store.
#include "tools/databuilder/DataFolderBuilder.h"

#include "platform/ios/DeviceBundle.h"
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/AvatarBuilder.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioReverbZone.h"
#include "runtime/audio/ReverbPresetTable.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/ios/HardwareStatsReport.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/CharacterController.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/ClothRenderer.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics/Rigidbody.h"

#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/player/PreloadData.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/AssemblyDigest.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Halo.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/text/Font.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "runtime/text/TextMeshCache.h"
#include "testing/BentStripAnimator.h"
#include "testing/BitmapFontWriter.h"
#include "testing/DemoCubeMesh.h"
#include "testing/DemoTurningClip.h"
#include "testing/FontShaderText.h"
#include "testing/GUIShaderText.h"
#include "testing/LightEffectShaderText.h"
#include "testing/NavMeshTileWriter.h"
#include "testing/TerrainDetailShaderText.h"
#include "testing/TerrainShaderText.h"
#include "runtime/terrain/TerrainData.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "testing/UIShaderText.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "testing/UiKitShaderText.h"
#include "testing/LightVolumeMeshes.h"
#include "testing/PrimitiveCapsuleMesh.h"
#include "testing/PrimitiveSphereMesh.h"
#include "testing/SerializedFileWriter.h"
#include "testing/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kPreloadDataLocalID = 1;
const char kSharedAssetsFileName[] = "sharedassets0.assets";
const char kDefaultResourcesFileName[] = "qorta default resources";
// Local IDs of the built-in table's shaders in the default resources.
const int64_t kErrorShaderLocalID = 17;
const int64_t kClearShaderLocalID = 68;
const int64_t kPrePassLightingShaderLocalID = 63;
const int64_t kPrePassCollectShadowsShaderLocalID = 64;
const int64_t kCombineDepthNormalsShaderLocalID = 65;
// The built-in table's light-volume meshes and the default spot cookie.
const int64_t kIcosphereMeshLocalID = 10211;
const int64_t kIcosahedronMeshLocalID = 10212;
const int64_t kPyramidMeshLocalID = 10213;
// The built-in table's sphere, which GameObject.CreatePrimitive draws.
const int64_t kNewSphereMeshLocalID = 10207;
const int64_t kNewCapsuleMeshLocalID = 10208;
const int64_t kSoftSpotCookieLocalID = 10001;
const int64_t kSpritesDefaultShaderLocalID = 10753;
const int64_t kSpritesDefaultMaterialLocalID = 10754;
// The immediate-mode GUI's shaders: blend (clip), clipped text, the GUI elements' texture, blit.
const int64_t kGUITextureClipShaderLocalID = 9000;
const int64_t kGUITextureClipTextShaderLocalID = 9001;
const int64_t kGUITextureShaderLocalID = 9002;
const int64_t kGUITextureBlitShaderLocalID = 9003;
// The built-in font "Arial.ttf": DejaVu Sans's bytes under the name "Arial".
const int64_t kFontMaterialLocalID = 10100;
const int64_t kFontShaderLocalID = 10101;
const int64_t kBuiltinFontLocalID = 10102;
const int64_t kFontTextureLocalID = 10103;
// After the preload list and the save kit's objects.
const int64_t kDiffuseShaderLocalID = 1000;
const int64_t kDiffuseMaterialLocalID = 1001;
const int64_t kDemoTextureLocalID = 1002;
const int64_t kDemoSpriteLocalID = 1003;
const int64_t kDemoCubemapLocalID = 1004;
const int64_t kParticleShaderLocalID = 1005;
const int64_t kParticleTextureLocalID = 1006;
const int64_t kParticleMaterialLocalID = 1007;
const int64_t kSpriteMaterialLocalID = 1008;
const int64_t kSpriteShaderLocalID = 1009;
const int64_t kLineMaterialLocalID = 1010;
const int64_t kLineShaderLocalID = 1100;
// The UI kit's shaders, then the canvas's two, one local id each from here.
const int64_t kUiKitShaderFirstLocalID = 1200;
// The built-in table's "Internal-BlitCopy.shader".
const int64_t kBlitCopyShaderLocalID = 66;
// The built-in table's "Internal-Flare.shader" and "Internal-Halo.shader".
const int64_t kFlareShaderLocalID = 102;
const int64_t kHaloShaderLocalID = 105;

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

std::vector<std::pair<std::string, std::string>> ShadersWithMetalTwins()
{
    return {{"Hidden/InternalErrorShader", ErrorShaderText()},
            {"Hidden/Internal-Clear", ClearShaderText()},
            {"Skybox/Flat Faces", SixSidedSkyShaderText()},
            {"Diffuse", DiffuseShaderText()},
            {"Hidden/BlitCopy", BlitCopyShaderText()},
            {kUiKitBaseShaderName, UiKitBaseShaderText()}};
}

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

namespace
{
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
const char kGameAssemblyName[] = "Assembly-CSharp.dll";
// The demo's scene tour: given among the game assemblies, the first scene
// gets a "Level Tour" object whose script loads the next scene in its place.
const char kDemoAssemblyName[] = "QortaDemo.dll";
const char kUiAssemblyName[] = "QortaEngine.UI.dll";
const char kPointListsAssemblyName[] = "PointLists.dll";
const char kStartupPrefabName[] = "Tolq_Prefab";
const char kStartupPrefabKey[] = "tolq_prefab";

// Written into "mainData" in this order, when their classes are registered:
// every global manager, so that the player creates none from code. The
// scripting manager comes with the game's scripts (SaveObjects).
const int kStoredManagerSlots[] = {
    kPlayerSettingsSlot, kInputManagerSlot, kTagManagerSlot, kGraphicsSettingsSlot, kTimeManagerSlot,
    kDelayedCallManagerSlot, kBuildSettingsSlot, kQualitySettingsSlot, kResourceManagerSlot,
    kAudioManagerSlot, kScriptMapperSlot, kPhysicsManagerSlot, kNetworkManagerSlot, kMasterServerInterfaceSlot,
    kNavMeshLayersSlot, kPhysics2DSettingsSlot,
};
static_assert(sizeof(kStoredManagerSlots) / sizeof(kStoredManagerSlots[0]) == kFirstLevelManagerSlot - 1,
              "every global manager but the scripting manager is stored");

// The scenes: the first lives in "mainData", the others in "level0" to "level2".
struct SceneObjects
{
    const char* fileName;
    const char* roots[3];
    const char* child; // parented to the first root, or null
};
const SceneObjects kScenes[] = {
    {"mainData", {"Main Camera", "Title", "Directional Light"}, "Button"},
    {"level0", {"Main Camera", "Player", "Ground"}, "Player Shadow"},
    {"level1", {"Main Camera", "Score Board", nullptr}, "Score Text"},
    // The terrain scene makes all of its objects (AddDemoTerrainScene).
    {"level2", {nullptr, nullptr, nullptr}, nullptr},
};
// A --plugin-tests build: the menu, then the five test screens (AddPluginTestScreen).
const SceneObjects kPluginScenes[] = {
    {"mainData", {"Main Camera", nullptr, nullptr}, nullptr}, {"level0", {"Main Camera", nullptr, nullptr}, nullptr},
    {"level1", {"Main Camera", nullptr, nullptr}, nullptr},   {"level2", {"Main Camera", nullptr, nullptr}, nullptr},
    {"level3", {"Main Camera", nullptr, nullptr}, nullptr},   {"level4", {"Main Camera", nullptr, nullptr}, nullptr},
};
// The scripts of the plug-in test scenes, one a scene in scene order.
const char* const kPluginTestScripts[] = {"PluginTestMenu",    "PluginTestScreen1", "PluginTestScreen2",
                                          "PluginTestScreen3", "PluginTestScreen4", "PluginTestScreen5"};
// A --game build: the start-up scene (its objects come from AddGameStartup) and the play field.
const SceneObjects kGameScenes[] = {
    {"mainData", {"Main Camera", nullptr, nullptr}, nullptr},
    {"level0", {"Main Camera", DataFolderGameStartup::kPlayFieldRoot, nullptr}, nullptr},
};

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), (std::streamsize)bytes.size());
    file.close();
    if (!file)
    {
        error = "could not write " + path.string();
        return false;
    }
    return true;
}

GameManager* NewManager(int slot)
{
    ClassID classID = GlobalManagerTableInstance().classIDs[slot];
    if (classID == kClassIDNone)
        return nullptr;
    Object* object = Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    object->SetObjectName(GlobalManagerClassName(slot));
    return static_cast<GameManager*>(object);
}

void ConfigureManager(int slot, GameManager& manager, const DataFolderOptions& options)
{
    // The tag manager stores the user tags registered when it is written.
    if (slot == kTagManagerSlot)
        for (size_t i = 0; i < sizeof(kDataFolderUserTags) / sizeof(kDataFolderUserTags[0]); ++i)
            if (TagManager::TagNameToID(kDataFolderUserTags[i]) < 0)
                TagManager::RegisterTag(uint32_t(kFirstUserTag + i), kDataFolderUserTags[i]);
    if (slot == kPlayerSettingsSlot)
    {
        PlayerSettings& player = static_cast<PlayerSettings&>(manager);
        player.m_CompanyName = "Qorta";
        player.m_ProductName = "Qorta Demo";
        player.m_RunInBackground = options.runInBackground;
        player.m_DefaultScreenOrientation = options.defaultScreenOrientation;
        player.m_TargetIOSGraphics = options.targetIOSGraphics;
    }
    else if (slot == kBuildSettingsSlot)
    {
        BuildSettings& build = static_cast<BuildSettings&>(manager);
        build.m_Levels.clear();
        const bool plugins = options.pluginTests && !options.game;
        for (const std::string& path : options.game ? DataFolderGameScenePaths()
                                       : plugins    ? DataFolderPluginScenePaths()
                                                    : DataFolderScenePaths())
            build.m_Levels.emplace_back(path.c_str());
        build.m_Version = options.buildVersion.c_str();
        build.m_UsesOnMouseEvents = options.usesOnMouseEvents;
    }
}

// The first frame's textures: a generated picture, a sprite on it and a cube
// map whose faces have colours of their own. Made with no device: they are
// only stored.
struct DemoTextures
{
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Cubemap* cubemap = nullptr;
};

const int kDemoTextureSize = 64;
const int kDemoCubemapSize = 16;
// Faces +x, -x, +y, -y, +z, -z.
const uint8_t kDemoFaceColors[6][4] = {{255, 0, 0, 255},   {0, 255, 255, 255}, {0, 255, 0, 255},
                                       {255, 0, 255, 255}, {0, 0, 255, 255},   {255, 255, 0, 255}};

DemoTextures MakeDemoTextures()
{
    DemoTextures demo;
    demo.texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (demo.texture == nullptr)
        return demo;
    demo.texture->SetObjectName("Demo Picture");
    demo.texture->ResetFormatAndSize(kDemoTextureSize, kDemoTextureSize, kTexFormatRGBA32, 0, 1, 0);
    // An opaque disc over a clear background, red to blue from left to right,
    // with a checker of 8-pixel cells in green.
    if (uint8_t* texels = demo.texture->GetRawImageData())
        for (int y = 0; y < kDemoTextureSize; ++y)
            for (int x = 0; x < kDemoTextureSize; ++x)
            {
                const int dx = x - kDemoTextureSize / 2, dy = y - kDemoTextureSize / 2;
                uint8_t* t = texels + ((size_t)y * kDemoTextureSize + x) * 4;
                t[0] = (uint8_t)(255 - x * 4);
                t[1] = ((x / 8 + y / 8) & 1) != 0 ? 255 : 0;
                t[2] = (uint8_t)(x * 4);
                t[3] = dx * dx + dy * dy <= 28 * 28 ? 255 : 0;
            }

    demo.sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
    if (demo.sprite != nullptr)
    {
        demo.sprite->SetObjectName("Demo Sprite");
        demo.sprite->Create(demo.texture, Rectf(0, 0, kDemoTextureSize, kDemoTextureSize), Vector2f(0.5f, 0.5f),
                            100.0f, 0, Sprite::kSpriteMeshTight, Vector4f(0, 0, 0, 0));
    }

    demo.cubemap = static_cast<Cubemap*>(Object::CreateByClassID(kClassCubemap, 0, kMemTexture, kCreateObjectDefault));
    if (demo.cubemap != nullptr)
    {
        demo.cubemap->SetObjectName("Demo Sky");
        demo.cubemap->ResetFormatAndSize(kDemoCubemapSize, kDemoCubemapSize, kTexFormatRGBA32, 0, 6, 0);
        const size_t faceBytes = (size_t)demo.cubemap->GetCompleteImageSize();
        if (uint8_t* texels = demo.cubemap->GetRawImageData())
            for (int face = 0; face < 6; ++face)
                for (size_t i = 0; i < faceBytes; i += 4)
                    memcpy(texels + face * faceBytes + i, kDemoFaceColors[face], 4);
    }
    return demo;
}

// A game object and then its components, each under the next local ID.
void WriteGameObject(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject)
{
    writer.AddObject(++localID, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(++localID, *gameObject.ComponentAtIndex(i));
}

// The particles' texture: a soft white disc (DataFolderParticleGlow).
Texture2D* MakeParticleTexture()
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    const int size = DataFolderParticleGlow::kSize;
    texture->SetObjectName("Particle Glow");
    texture->ResetFormatAndSize(size, size, kTexFormatRGBA32, 0, 1, 0);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float half = size * 0.5f;
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                uint8_t* t = texels + ((size_t)y * size + x) * 4;
                t[0] = t[1] = t[2] = 255;
                t[3] = (uint8_t)(DataFolderParticleGlow::Alpha(std::sqrt(dx * dx + dy * dy)) * 255.0f + 0.5f);
            }
    return texture;
}

// "Soft.psd", the spot lights' default cookie: a disc in alpha, full out to
// half its radius and falling linearly to nothing at its rim.
Texture2D* MakeSoftSpotCookie()
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    const int size = DataFolderSpotCookie::kSize;
    texture->SetObjectName("Soft");
    texture->ResetFormatAndSize(size, size, kTexFormatAlpha8, 0, 1, 0);
    texture->SetWrapMode(1);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float half = size * 0.5f;
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                const float alpha = DataFolderSpotCookie::Alpha(std::sqrt(dx * dx + dy * dy));
                texels[(size_t)y * size + x] = (uint8_t)(alpha * 255.0f + 0.5f);
            }
    return texture;
}

} // namespace

DataFolderParticleMaterial NewDataFolderParticleMaterial()
{
    DataFolderParticleMaterial made;
    made.shader = NewShaderAsset(TextureTimesVertexColorShaderText("Particles/Alpha Blended", "Particle Texture"));
    made.texture = made.shader != nullptr ? MakeParticleTexture() : nullptr;
    if (made.texture == nullptr)
        return made;
    made.material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    made.material->SetObjectName("Particle Glow");
    made.material->SetShader(made.shader);
    // The shader is only text here, so the material has no entries from its
    // properties yet and SetTexture would keep nothing: the stored entry is
    // what the loaded material binds.
    made.material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(made.texture);
    return made;
}

void SetDemoFountainSettings(ParticleSystem& system, Transform* floor)
{
    ParticleSimulation& sim = system.GetSimulation();
    sim.settings.looping = true;
    sim.emission.rate.SetScalar(50.0f);
    sim.initial.startSpeed.SetScalar(2.0f);
    sim.initial.startLifetime.SetScalar(2.0f);
    sim.initial.startSize.SetScalar(0.3f);
    sim.initial.gravityModifier = 0.3f;
    // Unturned quads: the stored rotation's default is a whole radian.
    sim.initial.startRotation.SetScalar(0.0f);
    sim.shape.angle = 25.0f;
    sim.shape.radius = 0.1f;
    sim.color.SetEnabled(true);
    sim.color.gradient.minMaxState = 1;
    const GradientColorKey yellowToRed[2] = { { ColorRGBAf(1, 1, 0, 1), 0.0f }, { ColorRGBAf(1, 0, 0, 1), 1.0f } };
    const GradientAlphaKey fade[2] = { { 1.0f, 0.0f }, { 0.0f, 1.0f } };
    sim.color.gradient.maxGradient.SetKeys(yellowToRed, 2, fade, 2);
    sim.size.SetEnabled(true);
    AnimationCurve& shrink = sim.size.curve.GetMaxCurve();
    shrink.GetKeys().clear();
    shrink.AddKey(Keyframe(0.0f, 1.0f, -0.7f, -0.7f));
    shrink.AddKey(Keyframe(1.0f, 0.3f, -0.7f, -0.7f));
    sim.size.curve.SetState(kMinMaxCurve);
    sim.collision.SetEnabled(floor != nullptr);
    sim.collision.planes[0] = PPtr<Transform>(floor);
    sim.collision.bounce = 0.5f;
}

void SetDemoFireworkSettings(ParticleSystem& rockets, ParticleSystem& sparks)
{
    ParticleSimulation& rocket = rockets.GetSimulation();
    rocket.settings.looping = true;
    rocket.settings.lengthInSec = 1.0f;
    rocket.emission.rate.SetScalar(0.0f);
    rocket.emission.m_BurstCount = 1;
    rocket.emission.time[0] = 0.0f;
    rocket.emission.count[0] = 3;
    rocket.initial.startSpeed.SetScalar(DataFolderFirework::kRocketSpeed);
    rocket.initial.startLifetime.SetScalar(DataFolderFirework::kRocketLifetime);
    rocket.initial.startSize.SetScalar(DataFolderFirework::kRocketSize);
    rocket.initial.startRotation.SetScalar(0.0f);
    rocket.initial.gravityModifier = 1.0f;
    const uint8_t* rocketColor = DataFolderFirework::kRocketColor;
    rocket.initial.startColor.maxColor = ColorRGBA32(rocketColor[0], rocketColor[1], rocketColor[2], 255);
    rocket.shape.angle = DataFolderFirework::kRocketAngle;
    rocket.shape.radius = DataFolderFirework::kRocketRadius;
    rocket.sub.SetEnabled(true);
    rocket.sub.emitters[SubModule::kDeath * 2] = PPtr<ParticleSystem>(&sparks);

    ParticleSimulation& spark = sparks.GetSimulation();
    // The sparks never emit on their own: the rockets' deaths start them.
    spark.settings.playOnAwake = false;
    spark.settings.moveWithTransform = false;
    spark.emission.rate.SetScalar(0.0f);
    spark.emission.m_BurstCount = 1;
    spark.emission.time[0] = 0.0f;
    spark.emission.count[0] = 6;
    spark.initial.startSpeed.SetScalar(DataFolderFirework::kSparkSpeed);
    spark.initial.startLifetime.SetScalar(DataFolderFirework::kSparkLifetime);
    spark.initial.startSize.SetScalar(DataFolderFirework::kSparkSize);
    spark.initial.startRotation.SetScalar(0.0f);
    spark.initial.gravityModifier = 2.0f;
    const uint8_t* sparkColor = DataFolderFirework::kSparkColor;
    spark.initial.startColor.maxColor = ColorRGBA32(sparkColor[0], sparkColor[1], sparkColor[2], 255);
    spark.shape.type = ShapeModule::kSphere;
    spark.shape.radius = 0.01f;
    spark.collision.SetEnabled(true);
    spark.collision.type = CollisionModule::kWorld;
    spark.collision.quality = 0;
    spark.collision.bounce = 0.5f;
}

namespace
{
// The first scene's fountain (DataFolderFountain) with the demo fountain's
// settings, drawn with the particle material.
void AddDemoFountain(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassParticleSystem) == nullptr ||
        Object::FindClassRecord(kClassParticleSystemRenderer) == nullptr)
        return;
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents("Fountain", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    roots.push_back(gameObject);
    Transform* transform = gameObject->FindTransformComponent();
    transform->SetLocalPosition(DataFolderFountain::Position());
    transform->SetLocalRotation(DataFolderFountain::Rotation());
    Qorta::GameObject* floor = NewGameObjectWithComponents("Fountain Floor", "Transform", nullptr);
    roots.push_back(floor);
    floor->FindTransformComponent()->SetLocalPosition(DataFolderFountain::FloorPosition());
    SetDemoFountainSettings(*static_cast<ParticleSystem*>(gameObject->FindComponentExactClass(kClassParticleSystem)),
                            floor->FindTransformComponent());
    auto* renderer = static_cast<ParticleSystemRenderer*>(gameObject->FindComponentExactClass(kClassParticleSystemRenderer));
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *gameObject);
    WriteGameObject(writer, localID, *floor);
}

// The second scene's firework (DataFolderFirework): the rockets, their sparks
// and the box the sparks bounce on, drawn with the particle material.
void AddDemoFirework(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassParticleSystem) == nullptr ||
        Object::FindClassRecord(kClassParticleSystemRenderer) == nullptr ||
        Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    Qorta::GameObject* rockets =
        NewGameObjectWithComponents("Firework", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    Qorta::GameObject* sparks =
        NewGameObjectWithComponents("Firework Sparks", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    Qorta::GameObject* floor = NewGameObjectWithComponents("Firework Floor", "Transform", "BoxCollider", nullptr);
    for (Qorta::GameObject* gameObject : { rockets, sparks, floor })
        roots.push_back(gameObject);
    rockets->FindTransformComponent()->SetLocalPosition(DataFolderFirework::Position());
    rockets->FindTransformComponent()->SetLocalRotation(DataFolderFountain::Rotation());
    floor->FindTransformComponent()->SetLocalPosition(DataFolderFirework::FloorCentre());
    static_cast<BoxCollider*>(floor->FindComponentExactClass(kClassBoxCollider))->SetSize(DataFolderFirework::FloorSize());
    SetDemoFireworkSettings(*static_cast<ParticleSystem*>(rockets->FindComponentExactClass(kClassParticleSystem)),
                            *static_cast<ParticleSystem*>(sparks->FindComponentExactClass(kClassParticleSystem)));
    for (Qorta::GameObject* drawn : { rockets, sparks })
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(drawn->FindComponentExactClass(kClassParticleSystemRenderer));
        if (material != nullptr)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
    }
    for (Qorta::GameObject* gameObject : { rockets, sparks, floor })
        WriteGameObject(writer, localID, *gameObject);
}

// The second scene's legacy puff (DataFolderLegacyPuff): an ellipsoid
// emitter with its animator, world collider and renderer, and the box it
// bounces on.
void AddDemoLegacyPuff(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassEllipsoidParticleEmitter) == nullptr ||
        Object::FindClassRecord(kClassParticleRenderer) == nullptr || Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    using P = DataFolderLegacyPuff;
    Qorta::GameObject* puff = NewGameObjectWithComponents("Legacy Puff", "Transform", "EllipsoidParticleEmitter",
                                                          "ParticleAnimator", "WorldParticleCollider", "ParticleRenderer",
                                                          nullptr);
    Qorta::GameObject* floor = NewGameObjectWithComponents("Legacy Puff Floor", "Transform", "BoxCollider", nullptr);
    roots.push_back(puff);
    roots.push_back(floor);
    puff->FindTransformComponent()->SetLocalPosition(P::Position());
    floor->FindTransformComponent()->SetLocalPosition(P::FloorCentre());
    static_cast<BoxCollider*>(floor->FindComponentExactClass(kClassBoxCollider))->SetSize(P::FloorSize());

    LegacyEmitter& emitter =
        static_cast<ParticleEmitter*>(puff->FindComponentDerivedFrom(kClassParticleEmitter))->Core();
    emitter.ellipsoid = Vector3f(0.12f, 0.05f, 0.12f);
    emitter.minEmission = emitter.maxEmission = P::kEmission;
    emitter.minEnergy = P::kMinEnergy, emitter.maxEnergy = P::kMaxEnergy;
    emitter.minSize = P::kMinSize, emitter.maxSize = P::kMaxSize;
    emitter.worldVelocity = Vector3f(0.0f, -P::kFallSpeed, 0.0f);
    emitter.rndVelocity = Vector3f(0.12f, 0.05f, 0.12f);
    emitter.rndRotation = true;
    emitter.rndAngularVelocity = 40.0f;

    auto* animator = static_cast<ParticleAnimator*>(puff->FindComponentExactClass(kClassParticleAnimator));
    animator->settings.force = Vector3f(0.0f, -P::kGravity, 0.0f);
    animator->settings.damping = 0.8f;
    animator->settings.sizeGrow = 0.3f;
    const ColorRGBA32 keys[5] = { { 255, 255, 255, 230 }, { 235, 235, 240, 200 }, { 215, 215, 225, 150 },
                                  { 195, 195, 210, 80 }, { 180, 180, 200, 0 } };
    std::copy(keys, keys + 5, animator->settings.colorAnimation);

    auto* collider = static_cast<WorldParticleCollider*>(puff->FindComponentExactClass(kClassWorldParticleCollider));
    collider->settings.bounceFactor = P::kBounce;

    auto* renderer = static_cast<ParticleRenderer*>(puff->FindComponentExactClass(kClassParticleRenderer));
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *puff);
    WriteGameObject(writer, localID, *floor);
}

MonoBehaviour* AddScript(Qorta::GameObject& gameObject, MonoScript& script);

// The second scene's walking character (DataFolderWalker), where its script,
// 3D physics and mesh renderers were made.
void AddDemoWalker(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   std::vector<Object*>& assets, Qorta::Material* material, MonoScript* script)
{
    if (script == nullptr || Object::FindClassRecord(kClassCharacterController) == nullptr ||
        Object::FindClassRecord(kClassMeshCollider) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    using W = DataFolderWalker;
    Mesh* cube = NewDemoCubeMesh();
    cube->SetObjectName("Walker Cube");
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* floor = NewGameObjectWithComponents("Walker Floor", "Transform", "MeshCollider", nullptr);
    floor->FindTransformComponent()->SetLocalPosition(W::FloorPosition());
    floor->FindTransformComponent()->SetLocalScale(W::FloorScale());
    static_cast<MeshCollider*>(floor->FindComponentExactClass(kClassMeshCollider))->SetSharedMesh(PPtr<Mesh>(cube));
    Qorta::GameObject* step =
        NewGameObjectWithComponents("Walker Step", "Transform", "MeshFilter", "MeshRenderer", "BoxCollider", nullptr);
    step->FindTransformComponent()->SetLocalPosition(W::StepPosition());
    step->FindTransformComponent()->SetLocalScale(W::StepScale());
    static_cast<MeshFilter*>(step->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(step->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    Qorta::GameObject* walker = NewGameObjectWithComponents("Walker", "Transform", "CharacterController", nullptr);
    walker->FindTransformComponent()->SetLocalPosition(W::Start());
    auto* controller = static_cast<CharacterController*>(walker->FindComponentExactClass(kClassCharacterController));
    controller->ResetToDefaults();
    controller->SetRadius(W::kRadius);
    controller->SetHeight(W::kHeight);
    controller->SetStepOffset(W::kStepOffset);
    controller->SetSkinWidth(W::kSkinWidth);
    AddScript(*walker, *script);
    for (Qorta::GameObject* gameObject : {floor, step, walker})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The second scene's flag (DataFolderFlag): a grid mesh facing the camera,
// the cloth pinned at its two top corners, its renderer in the white material.
void AddDemoFlag(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassInteractiveCloth) == nullptr ||
        Object::FindClassRecord(kClassClothRenderer) == nullptr || Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    using F = DataFolderFlag;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> triangles;
    for (int j = 0; j < F::kRows; ++j)
        for (int i = 0; i < F::kColumns; ++i)
        {
            const float u = float(i) / float(F::kColumns - 1), v = float(j) / float(F::kRows - 1);
            positions.emplace_back(u * F::kWidth, -v * F::kHeight, 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            uv.emplace_back(u, 1.0f - v);
        }
    // Clockwise seen from the camera: the front faces it.
    for (int j = 0; j + 1 < F::kRows; ++j)
        for (int i = 0; i + 1 < F::kColumns; ++i)
        {
            const uint32_t a = uint32_t(j * F::kColumns + i), b = a + 1, c = a + uint32_t(F::kColumns), d = c + 1;
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("Flag Mesh");
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetUV(0, uv.data(), (int)uv.size());
    mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
    assets.push_back(mesh);
    writer.AddObject(++localID, *mesh);

    std::vector<Qorta::GameObject*> pins;
    for (const auto& [name, x] : {std::pair<const char*, float>{"Flag Pin Left", 0.0f}, {"Flag Pin Right", F::kWidth}})
    {
        Qorta::GameObject* pin = NewGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        pin->FindTransformComponent()->SetLocalPosition(F::TopLeft() + Vector3f(x, 0.0f, 0.0f));
        static_cast<BoxCollider*>(pin->FindComponentExactClass(kClassBoxCollider))
            ->SetSize(Vector3f(F::kPinSize, F::kPinSize, F::kPinSize));
        pins.push_back(pin);
    }
    Qorta::GameObject* flag = NewGameObjectWithComponents("Cloth Flag", "Transform", "InteractiveCloth", "ClothRenderer", nullptr);
    flag->FindTransformComponent()->SetLocalPosition(F::TopLeft());
    auto* cloth = static_cast<InteractiveCloth*>(flag->FindComponentExactClass(kClassInteractiveCloth));
    cloth->ResetToDefaults();
    cloth->SetThickness(F::kThickness);
    cloth->SetDamping(F::kDamping);
    cloth->SetRandomAcceleration(F::RandomAcceleration());
    for (Qorta::GameObject* pin : pins)
    {
        ClothAttachment attachment;
        attachment.m_Collider = PPtr<Collider>(static_cast<Collider*>(pin->FindComponentExactClass(kClassBoxCollider)));
        cloth->m_AttachedColliders.push_back(attachment);
    }
    cloth->SetMesh(PPtr<Mesh>(mesh));
    auto* renderer = static_cast<ClothRenderer*>(flag->FindComponentExactClass(kClassClothRenderer));
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    for (Qorta::GameObject* gameObject : {pins[0], pins[1], flag})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

} // namespace

std::string DataFolderNavigation::FloorSet()
{
    NavMeshTileWriter tile;
    tile.bmin = {kMinX, kFloorY - 1.0f, kMinZ};
    tile.bmax = {kMinX + kSize, kFloorY + 1.0f, kMinZ + kSize};
    tile.walkableRadius = kAgentSize * 0.5f;
    tile.bvTree = true;
    tile.AddQuadGrid(4, 4, kFloorY, [](int c, int r) { return (c == 1 || c == 2) && (r == 1 || r == 2); });
    NavMeshSetWriter set;
    set.orig[0] = kMinX;
    set.orig[1] = kFloorY - 1.0f;
    set.orig[2] = kMinZ;
    set.tileWidth = set.tileHeight = kSize;
    set.maxTiles = 1;
    set.maxPolys = 16;
    // One tile needs no tile bits: salt 1 sits above the four polygon bits.
    set.records = {{1u << 4, tile.Build()}};
    return set.Build();
}

namespace
{
// The second scene's navigation floor, block and agents (DataFolderNavigation);
// the agents' cubes are drawn in "Diffuse" materials of their own colours.
void AddDemoNavigation(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       std::vector<Object*>& assets, Qorta::Material* material, int sharedFile, MonoScript* script)
{
    using N = DataFolderNavigation;
    if (material == nullptr || Object::FindClassRecord(NavMeshAgent::kClassID) == nullptr ||
        Object::FindClassRecord(NavMeshSettings::kClassID) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    auto* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetObjectName("Nav Floor Mesh");
    const std::string set = N::FloorSet();
    asset->SetData(reinterpret_cast<const uint8_t*>(set.data()), set.size());
    assets.push_back(asset);
    writer.AddObject(++localID, *asset);
    auto* settings = static_cast<NavMeshSettings*>(
        Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
    settings->SetNavMesh(asset);
    assets.push_back(settings);
    writer.AddObject(++localID, *settings);

    Mesh* cube = NewDemoCubeMesh();
    cube->SetObjectName("Nav Cube");
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    auto drawn = [&](const char* name, const Vector3f& position, const Vector3f& scale, Qorta::Material* with) {
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        object->FindTransformComponent()->SetLocalPosition(position);
        object->FindTransformComponent()->SetLocalScale(scale);
        static_cast<MeshFilter*>(object->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(object->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(with));
        return object;
    };
    std::vector<Qorta::GameObject*> objects;
    const float centreX = N::kMinX + N::kSize * 0.5f, centreZ = N::kMinZ + N::kSize * 0.5f;
    objects.push_back(drawn("Nav Floor", Vector3f(centreX, N::kFloorY - N::kFloorThickness * 0.5f, centreZ),
                            Vector3f(N::kSize, N::kFloorThickness, N::kSize), material));
    objects.push_back(drawn("Nav Block", Vector3f(centreX, N::kFloorY + N::kBlockHeight * 0.5f, centreZ),
                            Vector3f(2.0f, N::kBlockHeight, 2.0f), material));
    // The agents' materials use the shared "Diffuse" shader.
    if (Shader* shader = material->GetShader())
        writer.MapExternalObject(shader->GetInstanceID(), sharedFile, (int32_t)kDiffuseShaderLocalID);
    for (int i = 0; i < N::kAgentCount; ++i)
    {
        auto* coloured = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        const std::string name = "Nav Agent " + std::to_string(i);
        coloured->SetObjectName((name + " Colour").c_str());
        coloured->SetShader(material->GetShader());
        coloured->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = N::AgentColor(i);
        assets.push_back(coloured);
        writer.AddObject(++localID, *coloured);
        const float half = N::kAgentSize * 0.5f;
        Qorta::GameObject* agent = drawn(name.c_str(), N::AgentStart(i) + Vector3f(0, half, 0),
                                         Vector3f(N::kAgentSize, N::kAgentSize, N::kAgentSize), coloured);
        AddComponentsByNames(*agent, std::vector<const char*>{"NavMeshAgent", nullptr}.data());
        if (auto* component = static_cast<NavMeshAgent*>(agent->FindComponentExactClass(NavMeshAgent::kClassID)))
        {
            // In the cube's own scale: radius and height of the cube, feet at its bottom.
            component->ResetToDefaults();
            component->SetRadius(0.5f);
            component->SetHeight(1.0f);
            component->SetBaseOffset(0.5f);
        }
        objects.push_back(agent);
    }
    // The carving obstacle and the script that sends the agents and slides it in.
    if (script != nullptr && Object::FindClassRecord(NavMeshObstacle::kClassID) != nullptr)
    {
        auto* yellow = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        yellow->SetObjectName("Nav Obstacle Colour");
        yellow->SetShader(material->GetShader());
        yellow->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = N::ObstacleColor();
        assets.push_back(yellow);
        writer.AddObject(++localID, *yellow);
        Qorta::GameObject* obstacle =
            drawn("Nav Obstacle", N::ObstacleStart(), Vector3f(N::kAgentSize, N::kAgentSize, N::kAgentSize), yellow);
        AddComponentsByNames(*obstacle, std::vector<const char*>{"NavMeshObstacle", nullptr}.data());
        if (auto* component = static_cast<NavMeshObstacle*>(obstacle->FindComponentExactClass(NavMeshObstacle::kClassID)))
        {
            // The cube's own box (its renderer's bounds) is carved.
            component->ResetToDefaults();
            component->SetCarving(true);
        }
        AddScript(*obstacle, *script);
        objects.push_back(obstacle);
    }
    for (Qorta::GameObject* object : objects)
    {
        roots.push_back(object);
        WriteGameObject(writer, localID, *object);
    }
}

// The first scene's lightmap settings: one lightmap, the demo picture.
LightmapSettings* NewDemoLightmapSettings(Texture2D* lightmap)
{
    auto* settings = static_cast<LightmapSettings*>(
        Object::CreateByClassID(kClassLightmapSettings, 0, kMemManager, kCreateObjectDefault));
    if (settings == nullptr)
        return nullptr;
    settings->ResetToDefaults();
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(lightmap);
    settings->SetLightmaps({data});
    return settings;
}

// Game objects with a transform each, written with their components after
// the objects already in the writer.
void AddSceneSound(const std::vector<Qorta::GameObject*>& objects, AudioClip* tone);
void AddSceneChime(std::vector<Qorta::GameObject*>& objects, AudioClip* chime);

// The first scene's render settings: ambient (0.2, 0.2, 0.2) and the flat-faced
// sky; its shader and material are written before it.
RenderSettings* NewDemoRenderSettings(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& managers)
{
    if (Object::FindClassRecord(kClassRenderSettings) == nullptr)
        return nullptr;
    auto* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
    settings->ResetToDefaults();
    const float ambient = DataFolderDemoFrame::kAmbient;
    settings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1.0f));
    if (Shader* sky = NewShaderAsset(SixSidedSkyShaderText()))
    {
        auto* material = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        material->SetObjectName("Flat Faces Sky");
        material->SetShader(sky);
        writer.AddObject(++localID, *sky);
        writer.AddObject(++localID, *material);
        managers.push_back(sky);
        managers.push_back(material);
        settings->SetSkybox(material);
    }
    return settings;
}

// The first scene's directional light, on "Directional Light".
void AddSceneLights(const std::vector<Qorta::GameObject*>& objects, int shadowType)
{
    if (Object::FindClassRecord(kClassLight) == nullptr)
        return;
    for (Qorta::GameObject* gameObject : objects)
    {
        if (std::string(gameObject->GetObjectName()) != "Directional Light")
            continue;
        AddComponentsByNames(*gameObject, std::vector<const char*>{"Light", nullptr}.data());
        if (auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight)))
        {
            light->ResetToDefaults();
            light->SetType(kLightDirectional);
            light->SetColor(DataFolderDemoFrame::LightColor());
            light->SetIntensity(DataFolderDemoFrame::kLightIntensity);
            light->SetShadowType(shadowType);
            light->SetEnabledStored(true);
            gameObject->FindTransformComponent()->SetLocalRotation(DataFolderDemoFrame::LightRotation());
        }
    }
}

// The first scene's camera, on "Main Camera": the sky behind what it sees,
// and the lens flares over it.
void AddSceneCamera(const std::vector<Qorta::GameObject*>& objects, int renderingPath)
{
    if (Object::FindClassRecord(kClassCamera) == nullptr)
        return;
    for (Qorta::GameObject* gameObject : objects)
    {
        if (std::string(gameObject->GetObjectName()) != "Main Camera")
            continue;
        AddComponentsByNames(*gameObject, std::vector<const char*>{"Camera", nullptr}.data());
        if (auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)))
        {
            camera->ResetToDefaults();
            camera->SetClearFlags(kCameraClearSkybox);
            camera->SetCullingMask(~(1u << DataFolderUiPanel::kLayer));
            camera->SetRenderingPath(renderingPath);
            camera->SetEnabledStored(true);
        }
        // The screen-space GUI elements draw over the main camera's image.
        if (Object::FindClassRecord(GUILayer::kClassID) != nullptr)
            AddComponentsByNames(*gameObject, std::vector<const char*>{"GUILayer", nullptr}.data());
        if (Object::FindClassRecord(kClassFlareLayer) != nullptr)
            AddComponentsByNames(*gameObject, std::vector<const char*>{"FlareLayer", nullptr}.data());
    }
}

// The first scene's button: a box collider that touch rays find.
void AddSceneColliders(const std::vector<Qorta::GameObject*>& objects)
{
    if (Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    for (Qorta::GameObject* gameObject : objects)
    {
        if (std::string(gameObject->GetObjectName()) != "Button")
            continue;
        gameObject->FindTransformComponent()->SetLocalPosition(DataFolderButton::Position());
        AddComponentsByNames(*gameObject, std::vector<const char*>{"BoxCollider", nullptr}.data());
        if (auto* box = static_cast<BoxCollider*>(gameObject->FindComponentExactClass(kClassBoxCollider)))
            box->SetSize(DataFolderButton::Size());
    }
}

MonoBehaviour* AddScript(Qorta::GameObject& gameObject, MonoScript& script);

// cameraScripts (the demo's DemoTriangle and DemoGlyphText) go on the first
// scene's main camera.
// The demo's "level0" view (DataFolderLevelView) on the scene's objects, with
// "Level Light" added to them; the cube mesh goes into the scene's file.
void AddLevelView(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& objects,
                  std::vector<Object*>& assets, Qorta::Material* material)
{
    using V = DataFolderLevelView;
    if (Object::FindClassRecord(kClassCamera) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        Object::FindClassRecord(kClassLight) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* light = NewGameObjectWithComponents("Level Light", "Transform", "Light", nullptr);
    objects.push_back(light);
    if (auto* component = static_cast<Light*>(light->FindComponentExactClass(kClassLight)))
    {
        component->ResetToDefaults();
        component->SetType(kLightDirectional);
        component->SetColor(DataFolderDemoFrame::LightColor());
        component->SetIntensity(DataFolderDemoFrame::kLightIntensity);
        component->SetEnabledStored(true);
        light->FindTransformComponent()->SetLocalRotation(DataFolderDemoFrame::LightRotation());
    }
    for (Qorta::GameObject* gameObject : objects)
    {
        const std::string name = gameObject->GetObjectName();
        if (name == "Main Camera")
        {
            AddComponentsByNames(*gameObject, std::vector<const char*>{"Camera", nullptr}.data());
            if (auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)))
            {
                camera->ResetToDefaults();
                camera->SetClearFlags(kCameraClearSolidColor);
                camera->SetBackgroundColor(V::Background());
                camera->SetEnabledStored(true);
            }
            continue;
        }
        if (name != "Player" && name != "Ground")
            continue;
        AddComponentsByNames(*gameObject, std::vector<const char*>{"MeshFilter", "MeshRenderer", nullptr}.data());
        Transform* transform = gameObject->FindTransformComponent();
        transform->SetLocalPosition(name == "Player" ? V::PlayerPosition() : V::GroundPosition());
        if (name == "Ground")
            transform->SetLocalScale(V::GroundScale());
        static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        if (material != nullptr)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
    }
}

// levelView: the demo's "level0" gets its view (AddLevelView) from these.
struct LevelViewAssets
{
    std::vector<Object*>* assets = nullptr;
    Qorta::Material* material = nullptr;
};

void AddSceneObjects(SerializedFileWriter& writer, int64_t& localID, const SceneObjects& scene,
                     std::vector<Qorta::GameObject*>& roots, AudioClip* tone, AudioClip* chime, int cameraRenderingPath,
                     const std::vector<MonoScript*>& cameraScripts, int lightShadowType,
                     const LevelViewAssets& levelView = {})
{
    std::vector<Qorta::GameObject*> objects;
    for (const char* name : scene.roots)
        if (name != nullptr)
            objects.push_back(NewGameObjectWithComponents(name, "Transform", nullptr));
    // Destroying a root destroys its children with it.
    roots.insert(roots.end(), objects.begin(), objects.end());
    if (scene.child != nullptr)
    {
        Qorta::GameObject* child = NewGameObjectWithComponents(scene.child, "Transform", nullptr);
        child->FindTransformComponent()->SetParent(objects.front()->FindTransformComponent());
        objects.push_back(child);
    }
    if (tone != nullptr)
        AddSceneSound(objects, tone);
    if (chime != nullptr)
    {
        const size_t before = objects.size();
        AddSceneChime(objects, chime);
        roots.insert(roots.end(), objects.begin() + (std::ptrdiff_t)before, objects.end());
    }
    if (levelView.assets != nullptr && std::string(scene.fileName) == "level0")
    {
        const size_t before = objects.size();
        AddLevelView(writer, localID, objects, *levelView.assets, levelView.material);
        roots.insert(roots.end(), objects.begin() + (std::ptrdiff_t)before, objects.end());
    }
    AddSceneColliders(objects);
    AddSceneLights(objects, lightShadowType);
    if (std::string(scene.fileName) == "mainData")
    {
        AddSceneCamera(objects, cameraRenderingPath);
        for (Qorta::GameObject* gameObject : objects)
            if (std::string(gameObject->GetObjectName()) == "Main Camera")
                for (MonoScript* cameraScript : cameraScripts)
                    AddScript(*gameObject, *cameraScript);
    }
    for (Qorta::GameObject* gameObject : objects)
    {
        WriteGameObject(writer, localID, *gameObject);
    }

}

// The first scene's pendulum: a box on a 2D body hung from the ground by a
// hinge limited to 30 degrees either way, over a concave polygon floor.
void AddDemoPendulum(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Sprite* sprite, Qorta::Material* spriteMaterial)
{
    if (Object::FindClassRecord(kClassHingeJoint2D) == nullptr || Object::FindClassRecord(kClassPolygonCollider2D) == nullptr)
        return;
    Qorta::GameObject* floor = NewGameObjectWithComponents("Pendulum Floor", "Transform", "PolygonCollider2D", nullptr);
    const Vector2f outline[] = {Vector2f(-6, -5), Vector2f(6, -5), Vector2f(6, -3), Vector2f(3, -3.5f),
                                Vector2f(-3, -3.5f), Vector2f(-6, -3)};
    static_cast<PolygonCollider2D*>(floor->FindComponentExactClass(kClassPolygonCollider2D))
        ->GetPolygonForEdit()
        .SetOnePath(outline, 6);
    // The swinging box shows the demo sprite where sprite renderers exist.
    const bool drawn = sprite != nullptr && Object::FindClassRecord(kClassSpriteRenderer) != nullptr;
    Qorta::GameObject* box =
        drawn ? NewGameObjectWithComponents("Pendulum", "Transform", "Rigidbody2D", "BoxCollider2D", "HingeJoint2D",
                                            "SpriteRenderer", nullptr)
              : NewGameObjectWithComponents("Pendulum", "Transform", "Rigidbody2D", "BoxCollider2D", "HingeJoint2D", nullptr);
    if (drawn)
    {
        auto* renderer = static_cast<SpriteRenderer*>(box->FindComponentExactClass(kClassSpriteRenderer));
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
        if (spriteMaterial != nullptr)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(spriteMaterial));
        }
    }
    box->FindTransformComponent()->SetLocalPosition(Vector3f(1.5f, 0.0f, 0.0f));
    auto* hinge = static_cast<HingeJoint2D*>(box->FindComponentExactClass(kClassHingeJoint2D));
    hinge->SetAnchor(Vector2f(-1.5f, 0.0f));
    hinge->SetConnectedAnchor(Vector2f(0.0f, 0.0f));
    hinge->SetLimits(JointAngleLimit2D{-30.0f, 30.0f});
    for (Qorta::GameObject* gameObject : {floor, box})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's cube: its mesh, then a game object that draws it with the
// diffuse material (when there is one).
void AddDemoCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* gameObject = NewGameObjectWithComponents("Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(gameObject);
    gameObject->FindTransformComponent()->SetLocalPosition(DataFolderDemoFrame::CubePosition());
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *gameObject);

    // The ground under the cube: the same mesh, flattened.
    Qorta::GameObject* ground = NewGameObjectWithComponents("Demo Ground", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(ground);
    ground->FindTransformComponent()->SetLocalPosition(DataFolderDemoFrame::GroundPosition());
    ground->FindTransformComponent()->SetLocalScale(DataFolderDemoFrame::GroundScale());
    static_cast<MeshFilter*>(ground->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(ground->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *ground);

    // A copy that falls onto a floor under 3D physics.
    if (Object::FindClassRecord(kClassRigidbody) == nullptr)
        return;
    // The floor collides with the hull of the demo's cube mesh, scaled to its
    // size: a box landing on the inner diagonal of a triangle face would be
    // pushed aside by Bullet's one-point triangle contacts.
    Qorta::GameObject* floor = NewGameObjectWithComponents("Floor", "Transform", "MeshCollider", nullptr);
    floor->FindTransformComponent()->SetLocalPosition(DataFolderFallingCube::FloorPosition());
    floor->FindTransformComponent()->SetLocalScale(DataFolderFallingCube::FloorSize());
    MeshCollider* floorCollider = static_cast<MeshCollider*>(floor->FindComponentExactClass(kClassMeshCollider));
    floorCollider->SetConvex(true);
    floorCollider->SetSharedMesh(PPtr<Mesh>(cube));
    Qorta::GameObject* falling = NewGameObjectWithComponents("Falling Cube", "Transform", "MeshFilter", "MeshRenderer",
                                                             "BoxCollider", "Rigidbody", nullptr);
    falling->FindTransformComponent()->SetLocalPosition(DataFolderFallingCube::Start());
    static_cast<MeshFilter*>(falling->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(falling->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    for (Qorta::GameObject* added : {floor, falling})
    {
        roots.push_back(added);
        WriteGameObject(writer, localID, *added);
    }
}

// The first scene's door on a hinge, pushed open by a falling box (see
// DataFolderDoor); the cube mesh is the demo cube's.
void AddDemoDoor(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material)
{
    using D = DataFolderDoor;
    if (Object::FindClassRecord(kClassHingeJoint) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    // A null joint ends the component list early.
    auto drawnBody = [&](const char* name, const Vector3f& position, const Vector3f& scale, float mass, const char* joint) {
        Qorta::GameObject* body = NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", "BoxCollider",
                                                              "Rigidbody", joint, nullptr);
        body->FindTransformComponent()->SetLocalPosition(position);
        body->FindTransformComponent()->SetLocalScale(scale);
        static_cast<MeshFilter*>(body->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        if (material != nullptr)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(body->FindComponentExactClass(kClassMeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
        static_cast<Rigidbody*>(body->FindComponentExactClass(kClassRigidbody))->SetMass(mass);
        return body;
    };
    Qorta::GameObject* door = drawnBody("Door", D::DoorCenter(), D::DoorSize(), D::kDoorMass, "HingeJoint");
    door->FindTransformComponent()->SetLocalRotation(D::Rotation());
    auto* hinge = static_cast<HingeJoint*>(door->FindComponentExactClass(kClassHingeJoint));
    // In the door's local space (scaled): the middle of its lower edge.
    hinge->SetAnchor(Vector3f(0.0f, -0.5f, 0.0f));
    hinge->SetAxis(Vector3f(0.0f, 0.0f, -1.0f));
    JointLimits limits;
    limits.min = 0.0f;
    limits.max = D::kLimit;
    hinge->SetLimits(limits);
    hinge->SetUseLimits(true);
    const float box = D::kBoxSize;
    Qorta::GameObject* pusher = drawnBody("Door Box", D::BoxStart(), Vector3f(box, box, box), D::kBoxMass, nullptr);
    Qorta::GameObject* stop = NewGameObjectWithComponents("Door Catch", "Transform", "BoxCollider", nullptr);
    stop->FindTransformComponent()->SetLocalPosition(D::CatchCenter());
    static_cast<BoxCollider*>(stop->FindComponentExactClass(kClassBoxCollider))->SetSize(D::CatchSize());
    Qorta::GameObject* wall = NewGameObjectWithComponents("Door Wall", "Transform", "BoxCollider", nullptr);
    wall->FindTransformComponent()->SetLocalPosition(D::WallCenter());
    static_cast<BoxCollider*>(wall->FindComponentExactClass(kClassBoxCollider))->SetSize(D::WallSize());
    for (Qorta::GameObject* added : {door, pusher, stop, wall})
    {
        roots.push_back(added);
        WriteGameObject(writer, localID, *added);
    }
}

// The first scene's wall for the point and spot lights (layer-limited, so
// that they light nothing else), and the small boxes whose shadows they
// throw onto it.
void AddDemoLitWall(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, Qorta::Material* material, int shadowType)
{
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr || Object::FindClassRecord(kClassLight) == nullptr)
        return;
    Mesh* mesh = NewDemoCubeMesh();
    assets.push_back(mesh);
    writer.AddObject(++localID, *mesh);
    Qorta::GameObject* wall = NewGameObjectWithComponents("Lit Wall", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    wall->SetLayer(DataFolderLitWall::kLayer);
    wall->FindTransformComponent()->SetLocalPosition(DataFolderLitWall::WallCenter());
    wall->FindTransformComponent()->SetLocalScale(DataFolderLitWall::WallScale());
    static_cast<MeshFilter*>(wall->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(wall->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    std::vector<Qorta::GameObject*> added{wall};
    const struct
    {
        const char* name;
        Vector3f position;
        float size;
    } casters[] = {{"Wall Point Caster", DataFolderLitWall::PointCasterPosition(), DataFolderLitWall::kPointCasterSize},
                   {"Wall Spot Caster", DataFolderLitWall::SpotCasterPosition(), DataFolderLitWall::kSpotCasterSize}};
    for (const auto& entry : casters)
    {
        Qorta::GameObject* caster =
            NewGameObjectWithComponents(entry.name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        caster->SetLayer(DataFolderLitWall::kLayer);
        caster->FindTransformComponent()->SetLocalPosition(entry.position);
        caster->FindTransformComponent()->SetLocalScale(Vector3f(entry.size, entry.size, entry.size));
        static_cast<MeshFilter*>(caster->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
        if (material != nullptr)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(caster->FindComponentExactClass(kClassMeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
        added.push_back(caster);
    }
    const struct
    {
        const char* name;
        int type;
        Vector3f position;
        ColorRGBAf color;
        float intensity, range;
    } lights[] = {{"Wall Point Light", kLightPoint, DataFolderLitWall::PointPosition(), DataFolderLitWall::PointColor(),
                   DataFolderLitWall::kPointIntensity, DataFolderLitWall::kPointRange},
                  {"Wall Spot Light", kLightSpot, DataFolderLitWall::SpotPosition(), DataFolderLitWall::SpotColor(),
                   DataFolderLitWall::kSpotIntensity, DataFolderLitWall::kSpotRange}};
    for (const auto& entry : lights)
    {
        Qorta::GameObject* gameObject = NewGameObjectWithComponents(entry.name, "Transform", "Light", nullptr);
        gameObject->FindTransformComponent()->SetLocalPosition(entry.position);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight));
        light->ResetToDefaults();
        light->SetType(entry.type);
        light->SetColor(entry.color);
        light->SetIntensity(entry.intensity);
        light->SetRange(entry.range);
        light->SetSpotAngle(DataFolderLitWall::kSpotAngle);
        light->SetCullingMask(1u << DataFolderLitWall::kLayer);
        light->SetShadowType(shadowType);
        light->SetEnabledStored(true);
        added.push_back(gameObject);
    }
    for (Qorta::GameObject* gameObject : added)
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's glowing light: "Halo Light", a short-range point light
// on the sky low in the frame with a halo and a flare of two elements (layout
// 2 over a soft disc the builder draws); "Main Camera" draws flares through
// its FlareLayer (AddSceneCamera).
// The scene's HaloManager is written first, so that the light finds it.
void AddDemoHaloLight(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets)
{
    if (Object::FindClassRecord(kClassLight) == nullptr || Object::FindClassRecord(kClassHaloManager) == nullptr ||
        Object::FindClassRecord(kClassFlare) == nullptr || Object::FindClassRecord(kClassFlareLayer) == nullptr)
        return;
    Object* manager = Object::CreateByClassID(kClassHaloManager, 0, kMemManager, kCreateObjectDefault);
    Texture2D* disc = NewTexture2D(kMemTexture, kCreateObjectDefault);
    auto* flare = static_cast<Flare*>(Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
    if (manager == nullptr || disc == nullptr || flare == nullptr)
        return;
    assets.push_back(manager);
    writer.AddObject(++localID, *manager);

    const int size = DataFolderHaloLight::kDiscSize;
    disc->SetObjectName("Flare Disc");
    disc->ResetFormatAndSize(size, size, kTexFormatRGBA32, 0, 1, 0);
    disc->SetWrapMode(1);
    if (uint8_t* texels = disc->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float half = size * 0.5f;
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                const float r2 = dx * dx + dy * dy;
                const uint8_t value = r2 >= 1.0f ? 0 : (uint8_t)((1.0f - r2) * 255.0f + 0.5f);
                uint8_t* texel = texels + ((size_t)y * size + x) * 4;
                texel[0] = texel[1] = texel[2] = texel[3] = value;
            }
    assets.push_back(disc);
    writer.AddObject(++localID, *disc);

    flare->ResetToDefaults();
    flare->SetObjectName("Halo Light Flare");
    flare->m_FlareTexture = PPtr<Texture>(disc);
    flare->m_TextureLayout = 2;
    flare->m_UseFog = false;
    flare->m_Elements.assign(2, FlareElement());
    for (int i = 0; i < 2; ++i)
    {
        FlareElement& element = flare->m_Elements[size_t(i)];
        element.m_Position = DataFolderHaloLight::ElementPosition(i);
        element.m_Size = DataFolderHaloLight::ElementSize(i);
        element.m_Color = ColorRGBAf(1, 1, 1, 1);
        element.m_Zoom = false;
    }
    assets.push_back(flare);
    writer.AddObject(++localID, *flare);

    Qorta::GameObject* gameObject = NewGameObjectWithComponents("Halo Light", "Transform", "Light", nullptr);
    gameObject->FindTransformComponent()->SetLocalPosition(DataFolderHaloLight::Position());
    auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight));
    light->ResetToDefaults();
    light->SetType(kLightPoint);
    light->SetColor(DataFolderHaloLight::Color());
    light->SetRange(DataFolderHaloLight::kRange);
    light->SetDrawHalo(true);
    light->SetFlare(flare);
    light->SetCullingMask(1u << DataFolderLitWall::kLayer);
    light->SetEnabledStored(true);
    roots.push_back(gameObject);
    WriteGameObject(writer, localID, *gameObject);
}

// The first scene's second view of the cube: a camera drawing into a render
// texture that an unlit quad in front of the main camera shows.
void AddDemoCubeView(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets)
{
    if (Object::FindClassRecord(kClassCamera) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        Object::FindClassRecord(kClassRenderTexture) == nullptr)
        return;
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(kClassRenderTexture, 0, kMemTexture, kCreateObjectDefault));
    Shader* shader = NewShaderAsset(UnlitTextureShaderText());
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (texture == nullptr || shader == nullptr || material == nullptr)
        return;
    texture->SetObjectName("Cube View");
    texture->SetWidth(DataFolderCubeView::kTextureSize);
    texture->SetHeight(DataFolderCubeView::kTextureSize);
    texture->SetDepthFormat(kDepthFormat24);
    material->SetObjectName("Cube View");
    material->SetShader(shader);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture);

    // The quad: two triangles wound clockwise seen from -z (the main camera).
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                   Vector3f(0.5f, -0.5f, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    Mesh* quad = Mesh::CreateForScript();
    quad->SetObjectName("Cube View Quad");
    quad->SetVertices(positions, 4);
    quad->SetNormals(normals, 4);
    quad->SetUV(0, uv, 4);
    quad->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
    for (Object* object : std::initializer_list<Object*>{texture, shader, material, quad})
    {
        assets.push_back(object);
        writer.AddObject(++localID, *object);
    }

    Qorta::GameObject* viewer = NewGameObjectWithComponents("Cube Camera", "Transform", "Camera", nullptr);
    if (auto* camera = static_cast<Camera*>(viewer->FindComponentExactClass(kClassCamera)))
    {
        camera->ResetToDefaults();
        camera->SetClearFlags(kCameraClearSkybox);
        camera->SetFieldOfView(DataFolderCubeView::kFieldOfView);
        camera->SetDepth(-1.0f);
        camera->SetCullingMask(~(1u << DataFolderCubeView::kQuadLayer));
        camera->SetTargetTexture(PPtr<RenderTexture>(texture));
        camera->SetEnabledStored(true);
    }
    Qorta::GameObject* shown = NewGameObjectWithComponents("Cube View Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    shown->SetLayer(DataFolderCubeView::kQuadLayer);
    Transform* transform = shown->FindTransformComponent();
    transform->SetLocalPosition(DataFolderCubeView::QuadCenter());
    const float size = DataFolderCubeView::kQuadSize;
    transform->SetLocalScale(Vector3f(size, size, 1.0f));
    static_cast<MeshFilter*>(shown->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(shown->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    for (Qorta::GameObject* added : {viewer, shown})
    {
        roots.push_back(added);
        WriteGameObject(writer, localID, *added);
    }
}

// The first scene's turning cube: another copy of the demo cube whose
// Animation plays the stored looping turn about y (rotation stored compressed).
void AddDemoTurningCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        std::vector<Object*>& assets, Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr || Object::FindClassRecord(kClassAnimation) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    AnimationClip* turn = NewDemoTurningClip();
    for (Object* asset : std::initializer_list<Object*>{cube, turn})
    {
        assets.push_back(asset);
        writer.AddObject(++localID, *asset);
    }
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents("Turning Cube", "Transform", "MeshFilter", "MeshRenderer", "Animation", nullptr);
    roots.push_back(gameObject);
    Transform* transform = gameObject->FindTransformComponent();
    transform->SetLocalPosition(DataFolderTurningCube::Position());
    transform->SetLocalScale(Vector3f(DataFolderTurningCube::kSize, DataFolderTurningCube::kSize, DataFolderTurningCube::kSize));
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    Animation* animation = static_cast<Animation*>(gameObject->FindComponentExactClass(kClassAnimation));
    animation->SetClip(turn);
    animation->SetClips(Animation::ClipReferences{PPtr<AnimationClip>(turn)});
    animation->SetPlayAutomatically(true);
    WriteGameObject(writer, localID, *gameObject);
}

// The first scene's scripted quad: its material and renderer come from
// here; its mesh, texture and tint from the demo's script (without it the
// filter holds no mesh and nothing is drawn).
void AddDemoMeshQuad(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets, MonoScript* script)
{
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    Shader* shader = NewShaderAsset(TintedTextureShaderText());
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (shader == nullptr || material == nullptr)
        return;
    material->SetObjectName("Demo Mesh Quad");
    material->SetShader(shader);
    for (Object* asset : std::initializer_list<Object*>{shader, material})
    {
        assets.push_back(asset);
        writer.AddObject(++localID, *asset);
    }
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents("Demo Mesh Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(gameObject);
    gameObject->SetLayer(DataFolderCubeView::kQuadLayer);
    gameObject->FindTransformComponent()->SetLocalPosition(DataFolderMeshQuad::Position());
    MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    if (script != nullptr)
        AddScript(*gameObject, *script);
    WriteGameObject(writer, localID, *gameObject);
}

// The overlay canvas (DataFolderDemoCanvas), where its script was made: its
// three renderers hold nothing until the script feeds them at start.
void AddDemoCanvas(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots, MonoScript* script)
{
    if (script == nullptr || Object::FindClassRecord(UI::Canvas::kClassID) == nullptr)
        return;
    Qorta::GameObject* root = NewGameObjectWithComponents("Demo Canvas", "RectTransform", "Canvas", nullptr);
    roots.push_back(root);
    auto* canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(UI::Canvas::kClassID));
    canvas->SetRenderMode(UI::kRenderModeOverlay);
    canvas->SetSortingOrder(DataFolderDemoCanvas::kSortingOrder);
    AddScript(*root, *script);
    Transform* rootTransform = root->FindTransformComponent();
    std::vector<Qorta::GameObject*> objects = {root};
    auto child = [&](const char* name, Transform* parent, const char* component) {
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "RectTransform", component, nullptr);
        object->FindTransformComponent()->SetParent(parent, 0);
        objects.push_back(object);
        return object;
    };
    child("Red Quad", rootTransform, "CanvasRenderer");
    child("Green Quad", rootTransform, "CanvasRenderer");
    Qorta::GameObject* faded = child("Faded", rootTransform, "CanvasGroup");
    static_cast<UI::CanvasGroup*>(faded->FindComponentExactClass(UI::CanvasGroup::kClassID))
        ->SetAlpha(DataFolderDemoCanvas::kFadedAlpha);
    child("Blue Quad", faded->FindTransformComponent(), "CanvasRenderer");
    for (Qorta::GameObject* object : objects)
        WriteGameObject(writer, localID, *object);
}

// A scripted cube of the first scene in a white "Unlit/Tinted Texture"
// material (its own texture and material, named as the object), with a box
// collider when asked, where its script was made.
void AddDemoScriptedCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         std::vector<Object*>& assets, MonoScript* script, const char* name, const Vector3f& position,
                         const Vector3f& scale, bool collider)
{
    if (script == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        (collider && Object::FindClassRecord(kClassBoxCollider) == nullptr))
        return;
    Shader* shader = NewShaderAsset(TintedTextureShaderText());
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    Texture2D* white = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (shader == nullptr || material == nullptr || white == nullptr)
        return;
    white->SetObjectName(name);
    white->ResetFormatAndSize(1, 1, kTexFormatRGBA32, 0, 1, 0);
    if (uint8_t* texel = white->GetRawImageData())
        texel[0] = texel[1] = texel[2] = texel[3] = 255;
    material->SetObjectName(name);
    material->SetShader(shader);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(white);
    Mesh* cube = NewDemoCubeMesh();
    for (Object* asset : std::initializer_list<Object*>{shader, white, material, cube})
    {
        assets.push_back(asset);
        writer.AddObject(++localID, *asset);
    }
    Qorta::GameObject* gameObject =
        collider ? NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", "BoxCollider", nullptr)
                 : NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(gameObject);
    gameObject->FindTransformComponent()->SetLocalPosition(position);
    gameObject->FindTransformComponent()->SetLocalScale(scale);
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    AddScript(*gameObject, *script);
    WriteGameObject(writer, localID, *gameObject);
}

// The touch cube (DataFolderTouchCube).
void AddDemoTouchCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets, MonoScript* script)
{
    const float size = DataFolderTouchCube::kSize;
    AddDemoScriptedCube(writer, localID, roots, assets, script, "Touch Cube", DataFolderTouchCube::Position(),
                        Vector3f(size, size, size), true);
}

// The web-cam quad and the gyroscope cube (DataFolderSensorDemo).
void AddDemoSensorObjects(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                          std::vector<Object*>& assets, MonoScript* webCamScript, MonoScript* gyroScript)
{
    const Vector3f quad = DataFolderSensorDemo::QuadSize();
    AddDemoScriptedCube(writer, localID, roots, assets, webCamScript, "WebCam Quad", DataFolderSensorDemo::QuadPosition(),
                        quad, false);
    const float side = DataFolderSensorDemo::kGyroCubeSize;
    AddDemoScriptedCube(writer, localID, roots, assets, gyroScript, "Gyro Cube", DataFolderSensorDemo::GyroCubePosition(),
                        Vector3f(side, side, side), false);
}

// The procedural quad (DataFolderProceduralQuad), where its script was made:
// the archive's package is the kit writer's checker, and the material lists
// the package's inputs under the same identifiers, so linking finds them.
void AddDemoProceduralQuad(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                           std::vector<Object*>& assets, MonoScript* script)
{
    using Quad = DataFolderProceduralQuad;
    if (script == nullptr || Object::FindClassRecord(ProceduralMaterial::kClassID) == nullptr ||
        Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    auto unit = [](uint8_t byte) { return byte / 255.0f; };
    ProceduralPackage::Package package;
    package.AddInput("$outputsize", 11, kProceduralKitInteger2, (float)Quad::kSizeLog2, (float)Quad::kSizeLog2);
    const uint32_t a = package.AddInput("colorA", 12, kProceduralKitFloat4, unit(Quad::kColorA[0]), unit(Quad::kColorA[1]),
                                        unit(Quad::kColorA[2]), 1.0f);
    const uint32_t b = package.AddInput("colorB", 13, kProceduralKitFloat4, unit(Quad::kColorB[0]), unit(Quad::kColorB[1]),
                                        unit(Quad::kColorB[2]), 1.0f);
    const uint32_t checker = package.AddNode(ProceduralPackage::kNodeChecker);
    package.BindParam(checker, 0, a);
    package.BindParam(checker, 1, b);
    package.SetParam(checker, 2, (float)Quad::kCells, (float)Quad::kCells);
    package.AddOutput(Quad::kOutputUID, checker);
    const std::vector<uint8_t> bytes = package.Write();

    auto* archive = static_cast<SubstanceArchive*>(
        Object::CreateByClassID(SubstanceArchive::kClassID, 0, kMemShader, kCreateObjectDefault));
    auto* texture = static_cast<ProceduralTexture*>(
        Object::CreateByClassID(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    auto* material = static_cast<ProceduralMaterial*>(
        Object::CreateByClassID(ProceduralMaterial::kClassID, 0, kMemShader, kCreateObjectDefault));
    Shader* shader = NewShaderAsset(UnlitTextureShaderText());
    if (archive == nullptr || texture == nullptr || material == nullptr || shader == nullptr)
        return;
    archive->ResetToDefaults();
    archive->SetObjectName("Procedural Checker Archive");
    archive->SetPackageData(bytes.data(), bytes.size());

    texture->ResetToDefaults();
    texture->SetObjectName("Procedural Checker_diffuse");
    texture->m_Format = 1; // RAW
    texture->m_Mipmaps = 0;
    texture->m_AlphaSourceIsGrayscale = false;
    texture->SetPackageUID(Quad::kOutputUID);
    texture->AccessSettings().m_FilterMode = TextureSettings::kFilterNearest;
    texture->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material);

    material->ResetToDefaults();
    material->SetObjectName("Procedural Checker");
    material->SetShader(shader);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture);
    material->m_PrototypeName = "checker";
    material->m_SubstancePackage = PPtr<SubstanceArchive>(archive);
    material->m_Textures.push_back(PPtr<ProceduralTexture>(texture));
    material->m_Width = material->m_Height = Quad::kSizeLog2;
    material->m_GenerateMipmaps = false;
    material->m_LoadingBehavior = 1; // generated at load
    auto input = [](const char* name, int kind, uint32_t uid, uint32_t index, float x, float y, float z, float w) {
        SubstanceInput made;
        made.name = made.label = name;
        made.internalType = kind;
        made.type = kind == kProceduralKitInteger2 ? 2 : 1;
        made.internalIdentifier = uid;
        made.internalIndex = index;
        made.value.scalar[0] = x, made.value.scalar[1] = y, made.value.scalar[2] = z, made.value.scalar[3] = w;
        made.alteredTexturesUID.insert(DataFolderProceduralQuad::kOutputUID);
        return made;
    };
    material->m_Inputs.push_back(input("$outputsize", kProceduralKitInteger2, 11, 0, (float)Quad::kSizeLog2, (float)Quad::kSizeLog2, 0, 0));
    material->m_Inputs.push_back(input("colorA", kProceduralKitFloat4, 12, 1, unit(Quad::kColorA[0]), unit(Quad::kColorA[1]),
                                       unit(Quad::kColorA[2]), 1.0f));
    material->m_Inputs.push_back(input("colorB", kProceduralKitFloat4, 13, 2, unit(Quad::kColorB[0]), unit(Quad::kColorB[1]),
                                       unit(Quad::kColorB[2]), 1.0f));

    // A unit quad facing -z, uv (0, 0) at its lower left.
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                   Vector3f(0.5f, -0.5f, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    Mesh* quad = Mesh::CreateForScript();
    quad->SetObjectName("Procedural Quad");
    quad->SetVertices(positions, 4);
    quad->SetNormals(normals, 4);
    quad->SetUV(0, uv, 4);
    quad->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
    for (Object* object : std::initializer_list<Object*>{archive, shader, texture, material, quad})
    {
        assets.push_back(object);
        writer.AddObject(++localID, *object);
    }
    Qorta::GameObject* shown = NewGameObjectWithComponents("Procedural Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    shown->SetLayer(DataFolderCubeView::kQuadLayer);
    Transform* transform = shown->FindTransformComponent();
    transform->SetLocalPosition(Quad::Center());
    transform->SetLocalScale(Vector3f(Quad::Side(), Quad::Side(), 1.0f));
    static_cast<MeshFilter*>(shown->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(shown->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    AddScript(*shown, *script);
    roots.push_back(shown);
    WriteGameObject(writer, localID, *shown);
}

// The ledge that the primitive sphere falls onto (DataFolderPrimitiveSphere),
// where its script and 3D physics were made. Its collider is a triangle mesh
// (a sphere's contact with a face is one point, which holds it), cooked
// privately under the ledge's scale.
void AddDemoPrimitiveSphere(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                            std::vector<Object*>& assets, Qorta::Material* material, MonoScript* script)
{
    if (script == nullptr || material == nullptr || Object::FindClassRecord(kClassMeshCollider) == nullptr ||
        Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* ledge =
        NewGameObjectWithComponents("Sphere Ledge", "Transform", "MeshFilter", "MeshRenderer", "MeshCollider", nullptr);
    roots.push_back(ledge);
    ledge->FindTransformComponent()->SetLocalPosition(DataFolderPrimitiveSphere::LedgePosition());
    ledge->FindTransformComponent()->SetLocalScale(DataFolderPrimitiveSphere::LedgeScale());
    static_cast<MeshFilter*>(ledge->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(ledge->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    static_cast<MeshCollider*>(ledge->FindComponentExactClass(kClassMeshCollider))->SetSharedMesh(PPtr<Mesh>(cube));
    AddScript(*ledge, *script);
    WriteGameObject(writer, localID, *ledge);
}

// The first scene's batches: twenty small copies of the cube sharing one
// mesh and the diffuse material (one dynamic batch), and two sprite renderers
// sharing the demo sprite (one sprite batch).
const int kDemoBatchedCubes = 20;

void AddDemoBatches(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, Qorta::Material* material, Sprite* sprite,
                    Qorta::Material* spriteMaterial)
{
    auto addObject = [&](Qorta::GameObject* gameObject) {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    };
    if (Object::FindClassRecord(kClassMeshRenderer) != nullptr)
    {
        Mesh* cube = NewDemoCubeMesh();
        cube->SetObjectName("Small Cube");
        assets.push_back(cube);
        writer.AddObject(++localID, *cube);
        for (int i = 0; i < kDemoBatchedCubes; ++i)
        {
            Qorta::GameObject* gameObject =
                NewGameObjectWithComponents("Small Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            Transform* transform = gameObject->FindTransformComponent();
            transform->SetLocalPosition(Vector3f(-1.9f + 0.2f * (float)i, -1.2f, 0.0f));
            transform->SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
            static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
            if (material != nullptr)
            {
                MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
                renderer->SetMaterialCount(1);
                renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
            }
            addObject(gameObject);
        }
    }
    if (sprite == nullptr || Object::FindClassRecord(kClassSpriteRenderer) == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
    {
        Qorta::GameObject* gameObject = NewGameObjectWithComponents("Demo Sprite", "Transform", "SpriteRenderer", nullptr);
        gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(i == 0 ? -1.0f : 1.0f, 1.0f, 0.0f));
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(gameObject->FindComponentExactClass(kClassSpriteRenderer));
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
        if (spriteMaterial != nullptr)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(spriteMaterial));
        }
        addObject(gameObject);
    }
}

} // namespace

// The strip's Animator: a generic avatar of its hierarchy, the two turn
// clips and the stored controller that bends it from an eighth of a second on.
Animator* AddBentStripAnimator(Qorta::GameObject& strip, std::vector<Object*>& assets)
{
    tavrine::memory::ChainedAllocator scratch(1 << 16, kMemTempAlloc);
    Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->SetObjectName("Bent Strip Avatar");
    const std::string problem =
        AvatarBuilder::BuildAvatar(*avatar, strip, HumanDescription(), AvatarBuilder::kGeneric, AvatarBuilder::kUseCurrentPose);
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    AnimationClip* clips[2];
    for (int k = 0; k < 2; ++k)
    {
        clips[k] = static_cast<AnimationClip*>(
            Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        clips[k]->SetObjectName(k == 0 ? "Strip Straight" : "Strip Bent");
        clips[k]->SetAnimationType(kClipTypeGeneric);
        clips[k]->SetMuscleClip(*bentstrip::TurnClip(k == 0 ? 0.0f : 90.0f, scratch));
        clips[k]->GetBindingConstant().genericBindings.push_back(bentstrip::BoneRotation());
    }
    bentstrip::Controller made = bentstrip::BuildController(scratch);
    AnimationClipReferences list;
    for (int k : made.clipOrder)
        list.push_back(PPtr<AnimationClip>(clips[k]));
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetObjectName("Bent Strip Controller");
    controller->SetController(*made.constant, made.names.GetTable(), list);
    for (Object* asset : std::initializer_list<Object*>{avatar, clips[0], clips[1], controller})
        assets.push_back(asset);
    Animator* animator = static_cast<Animator*>(AddComponentByClassID(strip, kClassAnimator, nullptr, nullptr));
    if (animator == nullptr)
        return nullptr;
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    return animator;
}

namespace
{
// The first scene's bent strip: a skinned mesh of two quads over three
// columns of vertices, the middle column shared half and half by two bone
// transforms (children of the strip); its Animator bends it at its
// middle (without one, the second bone is turned 45 degrees) and the script
// DemoAnimatorDriver drives the Animator. Both faces are drawn.
void AddDemoBentStrip(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets, Qorta::Material* material, MonoScript* driver)
{
    if (Object::FindClassRecord(kClassSkinnedMeshRenderer) == nullptr)
        return;
    const float kLength = DataFolderBentStrip::kLength, kHeight = DataFolderBentStrip::kHeight;
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row)
        {
            positions.push_back(Vector3f(kLength * (float)column, kHeight * (float)row, 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
            BoneInfluence influence;
            influence.weight[0] = column == 1 ? 0.5f : 1.0f;
            influence.boneIndex[0] = column == 2 ? 1 : 0;
            influence.weight[1] = column == 1 ? 0.5f : 0.0f;
            influence.boneIndex[1] = 1;
            skin.push_back(influence);
        }
    std::vector<uint32_t> triangles;
    for (uint32_t quad = 0; quad < 2; ++quad)
    {
        const uint32_t a = quad * 2, b = a + 2, c = a + 3, d = a + 1;
        triangles.insert(triangles.end(), {a, b, c, a, c, d, a, c, b, a, d, c});
    }
    const Matrix4x4f bindPoses[2] = {Matrix4x4f::Identity(), Matrix4x4f::FromTranslation(Vector3f(-kLength, 0, 0))};
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("Bent Strip");
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
    mesh->SetBindposes(bindPoses, 2);
    mesh->SetBoneWeights(skin.data(), (int)skin.size());
    assets.push_back(mesh);
    writer.AddObject(++localID, *mesh);

    Qorta::GameObject* strip = NewGameObjectWithComponents("Bent Strip", "Transform", "SkinnedMeshRenderer", nullptr);
    strip->FindTransformComponent()->SetLocalPosition(DataFolderBentStrip::Position());
    Qorta::GameObject* bones[2] = {NewGameObjectWithComponents("Strip Bone 0", "Transform", nullptr),
                                   NewGameObjectWithComponents("Strip Bone 1", "Transform", nullptr)};
    SkinnedMeshRenderer::BoneArray boneArray;
    for (int b = 0; b < 2; ++b)
    {
        Transform* bone = bones[b]->FindTransformComponent();
        bone->SetParent(strip->FindTransformComponent());
        bone->SetLocalPosition(Vector3f(kLength * (float)b, 0.0f, 0.0f));
        boneArray.push_back(PPtr<Transform>(bone));
    }
    // Without the animator the strip is shown at its final bend.
    const bool animated = Object::FindClassRecord(kClassAnimator) != nullptr &&
                          Object::FindClassRecord(kClassAnimatorController) != nullptr &&
                          Object::FindClassRecord(kClassAvatar) != nullptr;
    if (!animated)
        bones[1]->FindTransformComponent()->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    else
    {
        std::vector<Object*> made;
        Animator* animator = AddBentStripAnimator(*strip, made);
        for (Object* asset : made)
        {
            assets.push_back(asset);
            writer.AddObject(++localID, *asset);
        }
        if (animator != nullptr && driver != nullptr)
            AddScript(*strip, *driver);
    }
    auto* renderer = static_cast<SkinnedMeshRenderer*>(strip->FindComponentExactClass(kClassSkinnedMeshRenderer));
    renderer->SetMesh(mesh);
    renderer->SetBones(boneArray);
    renderer->SetQuality(2);
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    roots.push_back(strip);
    for (Qorta::GameObject* gameObject : {strip, bones[0], bones[1]})
    {
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's text and line: "Qorta" in the built-in font above a red
// line. The font is still blank here (it is filled when the default
// resources are written), so setting the text renders no glyph.
MonoBehaviour* AddScript(Qorta::GameObject& gameObject, MonoScript& script);

// With the demo's scripts, both objects carry DemoBoundMembers, which sets the
// line's colours and the text through the script members at start.
void AddDemoTextAndLine(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        Font* font, Qorta::Material* fontMaterial, Qorta::Material* lineMaterial, MonoScript* boundMembers)
{
    if (Object::FindClassRecord(kClassTextMesh) == nullptr || Object::FindClassRecord(kClassLineRenderer) == nullptr)
        return;
    Qorta::GameObject* text = NewGameObjectWithComponents("Qorta", "Transform", "MeshRenderer", "TextMesh", nullptr);
    roots.push_back(text);
    text->FindTransformComponent()->SetLocalPosition(Vector3f(-1.25f, 2.0f, 5.0f));
    auto* textRenderer = static_cast<MeshRenderer*>(text->FindComponentExactClass(kClassMeshRenderer));
    textRenderer->SetMaterialCount(1);
    textRenderer->SetMaterialSlot(0, PPtr<Qorta::Material>(fontMaterial));
    auto* textMesh = static_cast<TextMesh*>(text->FindComponentExactClass(kClassTextMesh));
    textMesh->SetFont(PPtr<Font>(font));
    textMesh->SetCharacterSize(0.5f);
    textMesh->SetText(EngineString("Qorta"));

    Qorta::GameObject* line = NewGameObjectWithComponents("Line", "Transform", "LineRenderer", nullptr);
    roots.push_back(line);
    auto* lineRenderer = static_cast<LineRenderer*>(line->FindComponentExactClass(kClassLineRenderer));
    lineRenderer->SetUseWorldSpace(true);
    lineRenderer->SetVertexCount(2);
    lineRenderer->SetPosition(0, DataFolderDemoLine::Start());
    lineRenderer->SetPosition(1, DataFolderDemoLine::End());
    lineRenderer->SetWidth(DataFolderDemoLine::kWidth, DataFolderDemoLine::kWidth);
    lineRenderer->SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));
    if (lineMaterial != nullptr)
    {
        lineRenderer->SetMaterialCount(1);
        lineRenderer->SetMaterialSlot(0, PPtr<Qorta::Material>(lineMaterial));
    }
    for (Qorta::GameObject* gameObject : { text, line })
    {
        if (boundMembers != nullptr)
            AddScript(*gameObject, *boundMembers);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's sound: the camera hears, the title plays the tone clip.
AudioClip* NewToneClip()
{
    if (Object::FindClassRecord(kClassAudioClip) == nullptr)
        return nullptr;
    std::vector<float> tone = MakeSineTone(DataFolderTone::kFrequency, DataFolderTone::kPeak,
                                           DataFolderTone::kSampleRate, 1, DataFolderTone::kSampleRate);
    std::string wav = BuildWavFile(tone, 1, DataFolderTone::kSampleRate, WavSampleFormat::kPcm16);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetObjectName("Tone");
    clip->SetStoredForm(0, kAudioTypeWAV, true, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    return clip;
}

// The chime's clip: the low and the high sine summed, one channel.
AudioClip* NewChimeClip()
{
    using C = DataFolderChime;
    const size_t frames = size_t(C::kSeconds * DataFolderTone::kSampleRate);
    std::vector<float> chime = MakeSineTone(C::kLow, C::kPeak, DataFolderTone::kSampleRate, 1, frames);
    const std::vector<float> high = MakeSineTone(C::kHigh, C::kPeak, DataFolderTone::kSampleRate, 1, frames);
    for (size_t i = 0; i < frames; ++i)
        chime[i] += high[i];
    std::string wav = BuildWavFile(chime, 1, DataFolderTone::kSampleRate, WavSampleFormat::kPcm16);
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetObjectName("Chime");
    clip->SetStoredForm(0, kAudioTypeWAV, true, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    return clip;
}

// "Filtered Chime" and "Reverb Zone" (DataFolderChime), new roots of the scene.
void AddSceneChime(std::vector<Qorta::GameObject*>& objects, AudioClip* chime)
{
    using C = DataFolderChime;
    Qorta::GameObject* source =
        NewGameObjectWithComponents("Filtered Chime", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    source->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, C::kDistance));
    if (auto* audio = static_cast<AudioSource*>(source->FindComponentExactClass(kClassAudioSource)))
    {
        audio->SetEnabledStored(true);
        audio->Settings().clip = PPtr<AudioClip>(chime);
        audio->Settings().loop = false;
    }
    if (auto* lowPass = static_cast<AudioLowPassFilter*>(source->FindComponentExactClass(kClassAudioLowPassFilter)))
    {
        lowPass->SetEnabledStored(true);
        lowPass->SetField(0, C::kCutoff);
        // The distance curve starts at the cutoff too.
        lowPass->GetCustomLowpassLevelCurve().GetKeys().clear();
        lowPass->CheckConsistency();
    }
    Qorta::GameObject* zone = NewGameObjectWithComponents("Reverb Zone", "Transform", "AudioReverbZone", nullptr);
    if (auto* reverb = static_cast<AudioReverbZone*>(zone->FindComponentExactClass(kClassAudioReverbZone)))
    {
        reverb->SetEnabledStored(true);
        // The user preset keeps the zone's own properties.
        reverb->m_ReverbPreset = kReverbPresetUser;
        reverb->m_Room = 0;
        reverb->m_RoomHF = 0;
        reverb->m_Reflections = -10000;
        reverb->m_ReflectionsDelay = C::kReflectionsDelay;
        reverb->m_Reverb = 0;
        reverb->m_ReverbDelay = C::kReverbDelay;
        reverb->m_DecayTime = C::kDecayTime;
    }
    objects.push_back(source);
    objects.push_back(zone);
}

void AddSceneSound(const std::vector<Qorta::GameObject*>& objects, AudioClip* tone)
{
    for (Qorta::GameObject* gameObject : objects)
    {
        const std::string name = gameObject->GetObjectName();
        if (name == "Main Camera")
        {
            AddComponentsByNames(*gameObject, std::vector<const char*>{"AudioListener", nullptr}.data());
            if (auto* listener = static_cast<AudioListener*>(gameObject->FindComponentExactClass(kClassAudioListener)))
                listener->SetEnabledStored(true);
        }
        else if (name == "Title")
        {
            AddComponentsByNames(*gameObject, std::vector<const char*>{"AudioSource", nullptr}.data());
            gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, DataFolderTone::kSourceDistance));
            if (auto* source = static_cast<AudioSource*>(gameObject->FindComponentExactClass(kClassAudioSource)))
            {
                source->SetEnabledStored(true);
                source->Settings().clip = PPtr<AudioClip>(tone);
                source->Settings().loop = true;
                // Heard as it is: its level is the distance model's alone.
                source->Settings().bypassReverbZones = true;
            }
        }
    }
}
// A script component's fields in the stored form the engine's script-field
// write pass gives them: texts as length, UTF-8 bytes and padding to four,
// 32-bit numbers as they are, a bool as one byte padded to four.
class ScriptFieldBytes
{
public:
    ScriptFieldBytes& Text(const std::string& text)
    {
        Int((int32_t)text.size());
        m_Bytes += text;
        Pad();
        return *this;
    }
    ScriptFieldBytes& Int(int32_t value) { return Raw(&value, sizeof(value)); }
    ScriptFieldBytes& Float(float value) { return Raw(&value, sizeof(value)); }
    // An object reference: the file (0 this one) and the object's local identifier.
    ScriptFieldBytes& Reference(int32_t fileID, int32_t pathID) { return Int(fileID).Int(pathID); }
    ScriptFieldBytes& Texts(const std::vector<std::string>& texts)
    {
        Int((int32_t)texts.size());
        for (const std::string& text : texts)
            Text(text);
        return *this;
    }
    ScriptFieldBytes& Ints(const std::vector<int32_t>& values)
    {
        Int((int32_t)values.size());
        for (int32_t value : values)
            Int(value);
        return *this;
    }
    ScriptFieldBytes& Floats(const std::vector<float>& values)
    {
        Int((int32_t)values.size());
        for (float value : values)
            Float(value);
        return *this;
    }
    ScriptFieldBytes& Vector(const Vector3f& v) { return Float(v.x).Float(v.y).Float(v.z); }
    ScriptFieldBytes& Bool(bool value)
    {
        m_Bytes += (char)(value ? 1 : 0);
        Pad();
        return *this;
    }
    const std::string& Bytes() const { return m_Bytes; }

private:
    ScriptFieldBytes& Raw(const void* value, size_t size)
    {
        m_Bytes.append(static_cast<const char*>(value), size);
        return *this;
    }
    void Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes += '\0';
    }
    std::string m_Bytes;
};

// The built-in GUI skin "GameSkin/GameSkin.guiskin": a GUISkin script object
// whose styles draw generated 16 x 16 flat fills with a one-texel frame at
// half the fill, borders 3 and no font of their own (the built-in one).
const int64_t kGameSkinLocalID = 11000;
const int64_t kGameSkinScriptLocalID = 12001;
// The textures' object names, in their local-ID order.
const char* const kGameSkinTextureNames[26] = {
    "box", "button active", "button hover", "button on hover", "button on", "button",
    "horizontal scrollbar thumb", "horizontal scrollbar", "horizontalslider", "slider thumb active", "slider thumb",
    "slidert humb hover", "toggle active", "toggle hover", "toggle on hover", "toggle on", "toggle on active",
    "toggle", "vertical scrollbar thumb", "vertical scrollbar", "verticalslider", "window on", "window",
    "textfield", "textfield on", "textfield hover"};
// The fills of textures 11001..11026, in their local-ID order.
const ColorRGBAf kGameSkinFills[26] = {
    {0.30f, 0.30f, 0.30f, 1.0f}, // box
    {0.60f, 0.45f, 0.15f, 1.0f}, // button active
    {0.90f, 0.70f, 0.30f, 1.0f}, // button hover
    {0.30f, 0.90f, 0.30f, 1.0f}, // button on hover
    {0.20f, 0.80f, 0.20f, 1.0f}, // button on
    {0.80f, 0.60f, 0.20f, 1.0f}, // button
    {0.80f, 0.80f, 0.80f, 1.0f}, // horizontal scrollbar thumb
    {0.20f, 0.20f, 0.20f, 1.0f}, // horizontal scrollbar
    {0.20f, 0.20f, 0.20f, 1.0f}, // horizontalslider
    {0.60f, 0.60f, 0.60f, 1.0f}, // slider thumb active
    {0.80f, 0.80f, 0.80f, 1.0f}, // slider thumb
    {0.90f, 0.90f, 0.90f, 1.0f}, // slider thumb hover
    {0.30f, 0.30f, 0.30f, 1.0f}, // toggle active
    {0.50f, 0.50f, 0.50f, 1.0f}, // toggle hover
    {0.30f, 0.90f, 0.30f, 1.0f}, // toggle on hover
    {0.20f, 0.80f, 0.20f, 1.0f}, // toggle on
    {0.10f, 0.60f, 0.10f, 1.0f}, // toggle on active
    {0.40f, 0.40f, 0.40f, 1.0f}, // toggle
    {0.80f, 0.80f, 0.80f, 1.0f}, // vertical scrollbar thumb
    {0.20f, 0.20f, 0.20f, 1.0f}, // vertical scrollbar
    {0.20f, 0.20f, 0.20f, 1.0f}, // verticalslider
    {0.30f, 0.50f, 0.70f, 1.0f}, // window on
    {0.20f, 0.40f, 0.60f, 1.0f}, // window
    {0.10f, 0.10f, 0.10f, 1.0f}, // textfield
    {0.15f, 0.15f, 0.25f, 1.0f}, // textfield on
    {0.15f, 0.15f, 0.15f, 1.0f}, // textfield hover
};

Texture2D* MakeGameSkinTexture(const char* name, const ColorRGBAf& fill)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    const int size = 16;
    texture->SetObjectName(name);
    texture->ResetFormatAndSize(size, size, kTexFormatRGBA32, 0, 1, 0);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    auto byte = [](float value) { return (uint8_t)(value * 255.0f + 0.5f); };
    if (uint8_t* texel = texture->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, texel += 4)
            {
                const bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                const float scale = frame ? 0.5f : 1.0f;
                texel[0] = byte(fill.r * scale);
                texel[1] = byte(fill.g * scale);
                texel[2] = byte(fill.b * scale);
                texel[3] = byte(fill.a);
            }
    return texture;
}

// One stored style: its name, the textures (local IDs, 0 none) of its eight
// states normal, hover, active, focused and their "on" forms, and its layout.
struct GameSkinStyle
{
    const char* name;
    int64_t states[8];
    int32_t margin, padding, alignment;
    float fixedWidth, fixedHeight;
    bool stretchWidth, stretchHeight;
};

// The skin's twenty slots, in the order GUISkin stores them.
const GameSkinStyle kGameSkinStyles[20] = {
    {"box", {11001, 11001, 11001, 11001, 11001, 11001, 11001, 11001}, 4, 4, 1, 0, 0, true, false},
    {"button", {11006, 11003, 11002, 11006, 11005, 11004, 11002, 11005}, 4, 4, 4, 0, 0, true, false},
    {"toggle", {11018, 11014, 11013, 11018, 11016, 11015, 11017, 11016}, 4, 4, 4, 0, 0, true, false},
    {"label", {0, 0, 0, 0, 0, 0, 0, 0}, 4, 3, 0, 0, 0, true, false},
    {"textfield", {11024, 11026, 11025, 11025, 11025, 11025, 11025, 11025}, 4, 3, 0, 0, 0, true, false},
    {"textarea", {11024, 11026, 11025, 11025, 11025, 11025, 11025, 11025}, 4, 3, 0, 0, 0, true, false},
    {"window", {11023, 11023, 11023, 11023, 11022, 11022, 11022, 11022}, 0, 8, 1, 0, 0, true, false},
    {"horizontalslider", {11009, 11009, 11009, 11009, 11009, 11009, 11009, 11009}, 4, 0, 0, 0, 12, true, false},
    {"horizontalsliderthumb", {11011, 11012, 11010, 11011, 11011, 11012, 11010, 11011}, 0, 0, 0, 10, 12, false, false},
    {"verticalslider", {11021, 11021, 11021, 11021, 11021, 11021, 11021, 11021}, 4, 0, 0, 12, 0, false, true},
    {"verticalsliderthumb", {11011, 11012, 11010, 11011, 11011, 11012, 11010, 11011}, 0, 0, 0, 12, 10, false, false},
    {"horizontalscrollbar", {11008, 11008, 11008, 11008, 11008, 11008, 11008, 11008}, 4, 0, 0, 0, 16, true, false},
    {"horizontalscrollbarthumb", {11007, 11007, 11007, 11007, 11007, 11007, 11007, 11007}, 0, 0, 0, 0, 16, false, false},
    {"horizontalscrollbarleftbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"horizontalscrollbarrightbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"verticalscrollbar", {11020, 11020, 11020, 11020, 11020, 11020, 11020, 11020}, 4, 0, 0, 16, 0, false, true},
    {"verticalscrollbarthumb", {11019, 11019, 11019, 11019, 11019, 11019, 11019, 11019}, 0, 0, 0, 16, 0, false, false},
    {"verticalscrollbarupbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"verticalscrollbardownbutton", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
    {"scrollview", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, true, false},
};

// A style in the native style's stored form.
void AppendGameSkinStyle(ScriptFieldBytes& bytes, const GameSkinStyle& style)
{
    bytes.Text(style.name);
    for (int64_t texture : style.states)
        bytes.Reference(0, (int32_t)texture).Float(0.9f).Float(0.9f).Float(0.9f).Float(1.0f);
    const int32_t border = style.states[0] != 0 ? 3 : 0;
    for (int32_t offset : {border, style.margin, style.padding, 0})
        bytes.Int(offset).Int(offset).Int(offset).Int(offset);
    bytes.Reference(0, 0).Int(0).Int(0).Int(style.alignment);
    // Word wrap off and rich text on share one aligned word.
    bytes.Int(0x0100);
    bytes.Int(0).Int(0).Float(0).Float(0).Float(style.fixedWidth).Float(style.fixedHeight);
    bytes.Int((style.stretchWidth ? 1 : 0) | (style.stretchHeight ? 0x100 : 0));
}

// Adds the skin's textures, its script and the skin itself to the built-in resources.
void AddBuiltinGUISkin(SerializedFileWriter& resources, std::vector<Object*>& managers)
{
    for (int i = 0; i < 26; ++i)
    {
        if (Texture2D* texture = MakeGameSkinTexture(kGameSkinTextureNames[i], kGameSkinFills[i]))
        {
            resources.AddObject(kGameSkinLocalID + 1 + i, *texture);
            managers.push_back(texture);
        }
    }
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetObjectName("GUISkin");
    script->Init(EngineString(), "GUISkin", "QortaEngine", "QortaEngine.dll", false);
    resources.AddObject(kGameSkinScriptLocalID, *script);
    managers.push_back(script);

    MonoBehaviour* skin = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    skin->SetEnabledStored(true);
    skin->SetObjectName("GameSkin");
    skin->SetStoredScriptReference(script->GetInstanceID());
    managers.push_back(skin);
    ScriptFieldBytes fields;
    fields.Reference(0, 0); // m_Font: none, the built-in font draws
    for (const GameSkinStyle& style : kGameSkinStyles)
        AppendGameSkinStyle(fields, style);
    fields.Int(0); // no custom styles
    // Settings: double and triple click select, white cursor, the system's blink, blue selection.
    fields.Bool(true).Bool(true).Float(1).Float(1).Float(1).Float(1).Float(-1);
    fields.Float(0.5f).Float(0.5f).Float(1).Float(1);
    resources.AddObjectBytes(kGameSkinLocalID, kClassMonoBehaviour, resources.WriteBody(*skin) + fields.Bytes());
}

// The engine's capture-permission window: the engine adds it by the built-in
// script's name, which is not its class's.
const int64_t kAuthorizationPromptScriptLocalID = 11999;

void AddBuiltinAuthorizationPromptScript(SerializedFileWriter& resources, std::vector<Object*>& managers)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetObjectName("UserAuthorizationDialog");
    script->Init(EngineString(), "AuthorizationPrompt", "QortaEngine", "QortaEngine.dll", false);
    resources.AddObject(kAuthorizationPromptScriptLocalID, *script);
    managers.push_back(script);
}

// The terrain component is a behaviour running this built-in script: scenes
// refer to it in the default resources, and the player knows a terrain by it
// (lightmap offsets on additive loads).
const int64_t kTerrainScriptLocalID = 12000;

void AddBuiltinTerrainScript(SerializedFileWriter& resources, std::vector<Object*>& managers)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    script->SetObjectName("Terrain");
    script->Init(EngineString(), "Terrain", "QortaEngine", "QortaEngine.dll", false);
    resources.AddObject(kTerrainScriptLocalID, *script);
    managers.push_back(script);
}

// The save kit's objects: the game's scripts, the start-up prefab (stored in
// the shared assets) and the first scene's legacy save defaults. The builder
// runs no managed code, so the behaviours have no instance: their own fields
// come from their write pass and the script fields are appended in order.
// The start-up scene's game scripts (a --game build).
const char* const kGameStartupScripts[] = {"AppConfigHolder", "VariantSettingsTable", "LanguageController", "UIFontAsset",
                                           "LanguageFontTable", "RemoteDataController", "AdController", "SaveDataController",
                                           "StartupLoader"};

// The play field's scripts (a --game build), besides the save controller the
// start-up scene already lists.
const char* const kPlayFieldScripts[] = {"UIScreenRoot", "UICamera", "UIPanel", "UISpriteWidget", "UIPositionTween",
                                         "UISpriteAtlas", "CreaturesResponseController", "CreatureTapRelay",
                                         "GameDirector", "CreatureSpawnController", "StageCelebration",
                                         "CatchController", "UITextWidget", "UIAlphaTween", "UIScaleTween",
                                         "MarkerBehaviour", "ValueBar", "UILocalizedValue", "ProgressCounterLabel", "BonusGaugeButton", "AdNoticeOverlay",
                                         "MenuActionController", "MenuActionButton", "SettingsMenu", "SettingsButton",
                                         "MessagePopup", "MessagePopupButton", "StageInfoController", "PagerButton",
                                         "CrossPromoController", "PromoAppCard", "PromoBusyIndicator",
                                         "PromoCategoryButton", "PromoNavButton", "StoryController", "StoryTapRelay",
                                         "BonusModeController", "UIColorTween", "AudioController", "ClipLibrary",
                                         "GridLayout", "UISpriteFlipbook", "UITextureWidget"};

struct SaveObjects
{
    MonoManager* manager = nullptr;
    // TolqDefaults, TolqStartup, BrenwickOldDefaults[, LevelTour, DemoBoundMembers, DemoTriangle, DemoGlyphText,
    // DemoMeshQuad, DemoUiPanel, UIScreenRoot, DemoUiLabels, DemoUiButton, DemoUiScroll, DemoTouchCube, DemoCanvasQuads,
    // DemoGuiWindow, DemoPrimitiveSphere, DemoUiLists, DemoUiDrag, DemoWalker, DemoAnimatorDriver, DemoDebugOverlay,
    // DemoNavigation][, kGameStartupScripts]
    std::vector<MonoScript*> scripts;
    Qorta::GameObject* prefab = nullptr;
    Qorta::GameObject* legacy = nullptr;
    Qorta::GameObject* tour = nullptr;
    MonoBehaviour* tolqDefaults = nullptr;
    MonoBehaviour* legacyDefaults = nullptr;
    std::string tolqDefaultsFields;
    std::string legacyDefaultsFields;
    // The built-in text assets with their resource keys.
    std::vector<std::pair<std::string, TextAsset*>> texts;
    // The textures scripts load as resources, with their keys (the story's pictures).
    std::vector<std::pair<std::string, Texture2D*>> textures;
    // A game build's text table, which the variant record names (null otherwise).
    TextAsset* gameTexts = nullptr;
    // Instance ID and local ID in the shared assets of what the first scene refers to.
    std::vector<std::pair<int, int64_t>> sharedIDs;
};

MonoBehaviour* AddScript(Qorta::GameObject& gameObject, MonoScript& script)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetEnabledStored(true);
    gameObject.AddComponentInternal(behaviour);
    // The builder runs no managed code: only the reference is stored.
    behaviour->SetStoredScriptReference(script.GetInstanceID());
    return behaviour;
}

bool MakeSaveObjects(SaveObjects& save, const DataFolderOptions& options)
{
    save.manager = static_cast<MonoManager*>(
        Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, kCreateObjectDefault));
    if (save.manager == nullptr)
        return false;
    save.manager->SetObjectName("MonoManager");
    const bool tour = !options.game && !options.pluginTests && !options.persistenceScene &&
                      std::any_of(options.gameAssemblies.begin(), options.gameAssemblies.end(), [](const std::string& path) {
                          return std::filesystem::path(path).filename() == kDemoAssemblyName;
                      });
    // The masked panel of the tour's second scene is made of the UI system's
    // components, so the tour's Data folder loads the UI assembly too.
    const bool ui = tour && std::any_of(options.gameAssemblies.begin(), options.gameAssemblies.end(), [](const std::string& path) {
                        return std::filesystem::path(path).filename() == kUiAssemblyName;
                    });
    std::vector<EngineString> assemblies = {"QortaEngine.dll", "", kGameAssemblyName};
    const bool persistence = options.persistenceScene && !options.game && !options.pluginTests;
    if (tour || persistence)
        assemblies.push_back(kDemoAssemblyName);
    if (ui)
        assemblies.push_back(kUiAssemblyName);
    // The point-list holder's assembly, when given, is one of the build's script assemblies.
    if (std::any_of(options.gameAssemblies.begin(), options.gameAssemblies.end(), [](const std::string& path) {
            return std::filesystem::path(path).filename() == kPointListsAssemblyName;
        }))
        assemblies.push_back(kPointListsAssemblyName);
    save.manager->SetAssemblyNames(assemblies);
    for (const char* name : {"TolqDefaults", "TolqStartup", "BrenwickOldDefaults", "LevelTour", "DemoBoundMembers",
                             "DemoTriangle", "DemoGlyphText", "DemoMeshQuad", "DemoUiPanel", "UIScreenRoot", "DemoUiLabels",
                              "DemoUiButton", "DemoUiScroll", "DemoUiReveal", "DemoTouchCube", "DemoCanvasQuads", "DemoWebCamQuad",
                              "DemoGyroCube", "DemoGuiWindow", "DemoPrimitiveSphere", "DemoUiLists", "DemoUiDrag",
                              "DemoWalker", "DemoAnimatorDriver", "DemoDebugOverlay", "DemoNavigation", "DemoProceduralQuad"})
    {
        const bool tourScript = std::string(name) == "LevelTour" || std::string(name) == "DemoBoundMembers" ||
                                std::string(name) == "DemoTriangle" || std::string(name) == "DemoGlyphText" ||
                                std::string(name) == "DemoMeshQuad" || std::string(name) == "DemoUiPanel" ||
                                std::string(name) == "DemoUiLabels" || std::string(name) == "DemoUiButton" ||
                                 std::string(name) == "DemoUiScroll" || std::string(name) == "DemoUiReveal" ||
                                 std::string(name) == "DemoTouchCube" || std::string(name) == "DemoCanvasQuads" ||
                                 std::string(name) == "DemoWebCamQuad" || std::string(name) == "DemoGyroCube" ||
                                 std::string(name) == "DemoGuiWindow" || std::string(name) == "DemoPrimitiveSphere" ||
                                 std::string(name) == "DemoUiLists" || std::string(name) == "DemoUiDrag" ||
                                 std::string(name) == "DemoWalker" || std::string(name) == "DemoAnimatorDriver" ||
                                 std::string(name) == "DemoDebugOverlay" || std::string(name) == "DemoNavigation" ||
                                 std::string(name) == "DemoProceduralQuad";
        // The UI demo's screen root is the game's own class.
        const bool uiDemoScript = std::string(name) == "UIScreenRoot";
        if ((tourScript || uiDemoScript) && !tour)
            continue;
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName(name);
        script->Init(EngineString(), name, "", tourScript ? kDemoAssemblyName : kGameAssemblyName, false);
        save.scripts.push_back(script);
    }
    std::vector<const char*> gameScripts;
    if (options.game)
    {
        gameScripts.assign(std::begin(kGameStartupScripts), std::end(kGameStartupScripts));
        gameScripts.insert(gameScripts.end(), std::begin(kPlayFieldScripts), std::end(kPlayFieldScripts));
    }
    else if (options.pluginTests)
        gameScripts.assign(std::begin(kPluginTestScripts), std::end(kPluginTestScripts));
    if (persistence)
    {
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName("DemoPersistenceScene");
        script->Init(EngineString(), "DemoPersistenceScene", "", kDemoAssemblyName, false);
        save.scripts.push_back(script);
    }
    for (const char* name : gameScripts)
    {
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName(name);
        script->Init(EngineString(), name, "", kGameAssemblyName, false);
        save.scripts.push_back(script);
    }
    // The UI system's classes of the masked panel, and the demo's graphic.
    const struct
    {
        const char* name;
        const char* nameSpace;
        const char* assembly;
    } uiScripts[] = {{"UIEventSystem", "QortaEngine.EventSystems", kUiAssemblyName},
                     {"TouchScreenInputModule", "QortaEngine.EventSystems", kUiAssemblyName},
                     {"CanvasGraphicRaycaster", "QortaEngine.EventSystems", kUiAssemblyName},
                     {"StencilMask", "QortaEngine.UI", kUiAssemblyName},
                     {"DemoMaskGraphic", "", kDemoAssemblyName},
                     {"DemoUiImages", "", kDemoAssemblyName},
                     {"DemoUiControls", "", kDemoAssemblyName}};
    for (const auto& entry : uiScripts)
    {
        if (!ui)
            break;
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        script->SetObjectName(entry.name);
        script->Init(EngineString(), entry.name, entry.nameSpace, entry.assembly, false);
        save.scripts.push_back(script);
    }
    if (tour)
    {
        save.tour = NewGameObjectWithComponents("Level Tour", "Transform", nullptr);
        AddScript(*save.tour, *save.scripts[3]);
        // The tour also shows the demo's ads.
        MonoScript* ads = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        ads->SetObjectName("DemoAds");
        ads->Init(EngineString(), "DemoAds", "", kDemoAssemblyName, false);
        save.scripts.push_back(ads);
        AddScript(*save.tour, *ads);
        if (options.mouseTarget)
        {
            MonoScript* script = static_cast<MonoScript*>(
                Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
            script->SetObjectName("DemoMouseTarget");
            script->Init(EngineString(), "DemoMouseTarget", "", kDemoAssemblyName, false);
            save.scripts.push_back(script);
        }
    }

    save.prefab = NewGameObjectWithComponents(kStartupPrefabName, "Transform", nullptr);
    save.tolqDefaults = AddScript(*save.prefab, *save.scripts[0]);
    AddScript(*save.prefab, *save.scripts[1]);
    save.tolqDefaultsFields = SaveDefaultsStoredFields(options.saveDefaults);
    save.legacy = NewGameObjectWithComponents("Save Settings", "Transform", nullptr);
    save.legacyDefaults = AddScript(*save.legacy, *save.scripts[2]);
    save.legacyDefaultsFields = LegacySaveDefaultsStoredFields(options.legacySavePassword);

    // Resource lookups lower the path's A-Z before comparing keys.
    auto addText = [&save](const std::string& path, const std::string& text) {
        TextAsset* asset = static_cast<TextAsset*>(
            Object::CreateByClassID(kClassTextAsset, 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetObjectName(path.substr(path.rfind('/') + 1).c_str());
        asset->SetScriptRaw(EngineString(text.c_str()));
        std::string key = path;
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        save.texts.emplace_back(key, asset);
    };
    addText("GameConfig/AppConfig", AppConfigXml(options.appConfig));
    addText("GameData/" + options.appConfig.identifier, DefaultGameDataXml());
    if (!options.savePassword.empty())
        addText("GameConfig/SavePassword", options.savePassword);
    if (options.game)
    {
        addText(DataFolderGameTexts::kAssetName, DataFolderGameTexts::Csv());
        save.gameTexts = save.texts.back().second;
        using S = DataFolderPlayFieldScreens;
        for (int page = 0; page < 2 && Object::FindClassRecord(kClassTexture2D) != nullptr; ++page)
        {
            auto* texture =
                static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
            if (texture == nullptr)
                break;
            texture->SetObjectName(S::kStoryPictures[page]);
            texture->ResetFormatAndSize(S::kStoryPictureTexelsWide, S::kStoryPictureTexelsHigh, kTexFormatRGBA32, 0, 1, 0);
            texture->SetFilterMode(TextureSettings::kFilterNearest);
            texture->SetWrapMode(TextureSettings::kWrapClamp);
            if (uint8_t* texels = texture->GetRawImageData())
                for (int j = 0; j < S::kStoryPictureTexelsHigh; ++j)
                    for (int i = 0; i < S::kStoryPictureTexelsWide; ++i)
                        S::StoryPictureTexel(page, i, j, texels + ((size_t)j * S::kStoryPictureTexelsWide + i) * 4);
            save.textures.emplace_back(std::string("story/") + S::kStoryPictures[page], texture);
        }
    }
    return true;
}

// Adds the game object and its components; the script components listed get
// those stored fields after their own.
void AddWithFields(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject,
                   const std::vector<std::pair<const Object*, const std::string*>>& scriptFields)
{
    writer.AddObject(++localID, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Object& component = *gameObject.ComponentAtIndex(i);
        const std::string* fields = nullptr;
        for (const auto& listed : scriptFields)
            if (listed.first == &component)
                fields = listed.second;
        int64_t id = ++localID;
        if (fields == nullptr)
        {
            writer.AddObject(id, component);
            continue;
        }
        // The game object's component list refers to it as to any object here.
        writer.MapExternalObject(component.GetInstanceID(), 0, (int32_t)id);
        writer.AddObjectBytes(id, kClassMonoBehaviour, writer.WriteBody(component) + *fields);
    }
}

// The save kit's script components get their fields.
void AddWithScriptFields(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& gameObject,
                         const SaveObjects& save)
{
    AddWithFields(writer, localID, gameObject,
                  {{save.tolqDefaults, &save.tolqDefaultsFields}, {save.legacyDefaults, &save.legacyDefaultsFields}});
}

MonoScript* ScriptNamed(const SaveObjects& save, const char* name)
{
    for (MonoScript* script : save.scripts)
        if (std::string(script->GetObjectName()) == name)
            return script;
    return nullptr;
}


// The tour's second scene's masked panel (DataFolderMaskedPanel), where the
// UI system's scripts were made: an overlay canvas with a graphic raycaster,
// an event system with its touch module, and a coloured panel with a mask
// whose child graphic overflows it. The graphics colour themselves by name.
void AddDemoMaskedPanel(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        const SaveObjects& save)
{
    MonoScript* system = ScriptNamed(save, "UIEventSystem");
    MonoScript* touch = ScriptNamed(save, "TouchScreenInputModule");
    MonoScript* raycaster = ScriptNamed(save, "CanvasGraphicRaycaster");
    MonoScript* mask = ScriptNamed(save, "StencilMask");
    MonoScript* graphic = ScriptNamed(save, "DemoMaskGraphic");
    if (system == nullptr || touch == nullptr || raycaster == nullptr || mask == nullptr || graphic == nullptr ||
        Object::FindClassRecord(UI::Canvas::kClassID) == nullptr)
        return;
    using P = DataFolderMaskedPanel;
    // Each behaviour's stored fields as its class declares them, base class first.
    const std::string white = ScriptFieldBytes().Float(1.0f).Float(1.0f).Float(1.0f).Float(1.0f).Bytes();
    const std::string systemFields = ScriptFieldBytes().Reference(0, 0).Bool(true).Int(5).Bytes();
    const std::string touchFields = ScriptFieldBytes().Bool(false).Bytes();
    const std::string raycasterFields = ScriptFieldBytes().Bool(true).Int(0).Int(-1).Bytes();
    const std::string graphicFields = ScriptFieldBytes().Reference(0, 0).Bytes() + white + ScriptFieldBytes().Bool(true).Bytes();
    const std::string maskFields = ScriptFieldBytes().Bool(true).Bytes();

    Qorta::GameObject* events = NewGameObjectWithComponents("Event System", "Transform", nullptr);
    roots.push_back(events);
    MonoBehaviour* systemBehaviour = AddScript(*events, *system);
    MonoBehaviour* touchBehaviour = AddScript(*events, *touch);
    AddWithFields(writer, localID, *events, {{systemBehaviour, &systemFields}, {touchBehaviour, &touchFields}});

    Qorta::GameObject* root = NewGameObjectWithComponents("Masked Panel Canvas", "RectTransform", "Canvas", nullptr);
    roots.push_back(root);
    auto* canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(UI::Canvas::kClassID));
    canvas->SetRenderMode(UI::kRenderModeOverlay);
    canvas->SetSortingOrder(P::kSortingOrder);
    MonoBehaviour* raycasterBehaviour = AddScript(*root, *raycaster);
    auto place = [](Qorta::GameObject& object, Transform* parent, const P::Box& box) {
        auto* rect = static_cast<RectTransform*>(object.FindTransformComponent());
        rect->SetParent(parent, 0);
        rect->SetSizeDelta(Vector2f(box.width, box.height));
        rect->StoreAnchoredPosition(box.x + box.width / 2.0f, box.y + box.height / 2.0f);
    };
    Qorta::GameObject* panel = NewGameObjectWithComponents(P::kPanelName, "RectTransform", "CanvasRenderer", nullptr);
    place(*panel, root->FindTransformComponent(), P::kPanel);
    MonoBehaviour* panelGraphic = AddScript(*panel, *graphic);
    MonoBehaviour* panelMask = AddScript(*panel, *mask);
    Qorta::GameObject* child = NewGameObjectWithComponents(P::kChildName, "RectTransform", "CanvasRenderer", nullptr);
    // The child's box is in the canvas's space, like the panel's: relative to the panel's centre here.
    P::Box local = P::kChild;
    local.x -= P::kPanel.x + P::kPanel.width / 2.0f;
    local.y -= P::kPanel.y + P::kPanel.height / 2.0f;
    place(*child, panel->FindTransformComponent(), local);
    MonoBehaviour* childGraphic = AddScript(*child, *graphic);
    AddWithFields(writer, localID, *root, {{raycasterBehaviour, &raycasterFields}});
    AddWithFields(writer, localID, *panel, {{panelGraphic, &graphicFields}, {panelMask, &maskFields}});
    AddWithFields(writer, localID, *child, {{childGraphic, &graphicFields}});
}

// The image canvas (DataFolderUiImages): its texture, written with the
// scene, and "UI Images" whose DemoUiImages builds the canvas from it.
void AddDemoUiImages(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets, const SaveObjects& save)
{
    using U = DataFolderUiImages;
    MonoScript* script = ScriptNamed(save, "DemoUiImages");
    if (script == nullptr)
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return;
    texture->SetObjectName("UI Images Texture");
    texture->ResetFormatAndSize(U::kTexels, U::kTexels, kTexFormatRGBA32, 0, 1, 0);
    // Row j from the bottom, as the texture stores its rows.
    for (int j = 0; j < U::kTexels; ++j)
        for (int i = 0; i < U::kTexels; ++i)
        {
            uint8_t* texel = texture->GetRawImageData() + 4 * (j * U::kTexels + i);
            texel[0] = uint8_t(U::kTexelStep * i);
            texel[1] = uint8_t(U::kTexelStep * j);
            texel[2] = U::kTexelBlue;
            texel[3] = 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    assets.push_back(texture);
    const int64_t textureID = ++localID;
    writer.AddObject(textureID, *texture);

    Qorta::GameObject* host = NewGameObjectWithComponents("UI Images", "Transform", nullptr);
    MonoBehaviour* builder = AddScript(*host, *script);
    auto box = [](const U::Box& b) { return std::vector<int32_t>{b.left, b.top, b.width, b.height}; };
    std::vector<int32_t> boxes;
    for (const U::Box* b : {&U::kFrame, &U::kFill, &U::kStrip, &U::kLabel})
    {
        const std::vector<int32_t> one = box(*b);
        boxes.insert(boxes.end(), one.begin(), one.end());
    }
    // DemoUiImages: texture, sortingOrder, border, boxes, fillFraction, text, fontSize.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)textureID)
                                   .Int(U::kSortingOrder)
                                   .Int(U::kBorder)
                                   .Ints(boxes)
                                   .Float(U::kFillFraction)
                                   .Text(U::kText)
                                   .Int(U::kFontSize)
                                   .Bytes();
    roots.push_back(host);
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// The control canvas (DataFolderUiControls): its one-texel texture, written
// with the scene, and "UI Controls" whose DemoUiControls builds the canvas.
void AddDemoUiControls(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       std::vector<Object*>& assets, const SaveObjects& save)
{
    using C = DataFolderUiControls;
    MonoScript* script = ScriptNamed(save, "DemoUiControls");
    if (script == nullptr)
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return;
    texture->SetObjectName("UI Controls Texture");
    texture->ResetFormatAndSize(C::kTexels, C::kTexels, kTexFormatRGBA32, 0, 1, 0);
    for (int t = 0; t < C::kTexels * C::kTexels; ++t)
    {
        uint8_t* texel = texture->GetRawImageData() + 4 * t;
        texel[0] = C::kTexel[0];
        texel[1] = C::kTexel[1];
        texel[2] = C::kTexel[2];
        texel[3] = 255;
    }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    assets.push_back(texture);
    const int64_t textureID = ++localID;
    writer.AddObject(textureID, *texture);

    Qorta::GameObject* host = NewGameObjectWithComponents("UI Controls", "Transform", nullptr);
    MonoBehaviour* builder = AddScript(*host, *script);
    // Every size in reference points: the canvas's scale controller doubles them.
    const auto points = [](int pixels) { return float(pixels) / float(C::kScale); };
    const auto boxPoints = [&points](std::vector<float>& out, const C::Box& b) {
        out.insert(out.end(), {points(b.left), points(b.top), points(b.width), points(b.height)});
    };
    std::vector<float> boxes;
    for (const C::Box* b : {&C::kButton, &C::kSlider, &C::kToggleRow, &C::kView, &C::kBar})
        boxPoints(boxes, *b);
    std::vector<float> entry;
    boxPoints(entry, C::kEntry);
    std::vector<int32_t> colours;
    for (const uint8_t* c : {C::kSliderBack, C::kFill, C::kKnob, C::kToggleBack, C::kMark, C::kViewBack, C::kContentBack,
                             C::kBarTrack, C::kBarHandle})
        colours.insert(colours.end(), {c[0], c[1], c[2]});
    // DemoUiControls: texture, sortingOrder, boxes, knobWidth, sliderStart, markInset,
    // contentHeight, image, text, fontSize, colours, reference, toggleCount,
    // toggleSpacing, entryBox, hint, hintFontSize, hintColour.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)textureID)
                                   .Int(C::kSortingOrder)
                                   .Floats(boxes)
                                   .Int(C::kKnobWidth / C::kScale)
                                   .Float(C::kSliderStart)
                                   .Int(C::kMarkInset / C::kScale)
                                   .Int(C::kContentHeight / C::kScale)
                                   .Ints({C::kImage[0] / C::kScale, C::kImage[1] / C::kScale})
                                   .Text(C::kText)
                                   .Int(C::kFontSize / C::kScale)
                                   .Ints(colours)
                                   .Ints({C::kReference[0], C::kReference[1]})
                                   .Int(C::kToggleCount)
                                   .Float(points(C::kToggleSpacing))
                                   .Floats(entry)
                                   .Text(C::kHint)
                                   .Int(C::kHintFontSize / C::kScale)
                                   .Ints({C::kHintColour[0], C::kHintColour[1], C::kHintColour[2]})
                                   .Bytes();
    roots.push_back(host);
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Drag" of the tour's second scene (DataFolderUiDrag): DemoUiDrag builds
// its own UI root, grids, item, button, tip and text entry at start.
void AddDemoUiDrag(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoUiDrag");
    if (script == nullptr)
        return;
    using D = DataFolderUiDrag;
    auto colour = [](ScriptFieldBytes& bytes, const uint8_t (&c)[3]) -> ScriptFieldBytes& {
        return bytes.Float(c[0] / 255.0f).Float(c[1] / 255.0f).Float(c[2] / 255.0f).Float(1.0f);
    };
    // DemoUiDrag: rootPosition, firstGridPosition, secondGridPosition, gridCell,
    // itemSize, dropBox, buttonPosition, buttonSize, itemColour, buttonColour,
    // entryPosition, entryWidth, entryHeight.
    ScriptFieldBytes bytes;
    bytes.Vector(D::RootPosition())
        .Vector(D::FirstGridPosition())
        .Vector(D::SecondGridPosition())
        .Int(D::kCell)
        .Int(D::kItemSize)
        .Float(D::kDropBox[0])
        .Float(D::kDropBox[1])
        .Float(D::kDropBox[2])
        .Float(D::kDropBox[3])
        .Vector(D::ButtonPosition())
        .Int(D::kButtonSize);
    colour(bytes, D::kItemColour);
    colour(bytes, D::kButtonColour);
    bytes.Vector(D::EntryPosition()).Int(D::kEntrySize[0]).Int(D::kEntrySize[1]);
    const std::string fields = bytes.Bytes();
    Qorta::GameObject* host = NewGameObjectWithComponents("UI Drag", "Transform", nullptr);
    roots.push_back(host);
    MonoBehaviour* builder = AddScript(*host, *script);
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// The touchable object (DataFolderMouseTarget), where its script was made.
void AddDemoMouseTarget(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoMouseTarget");
    if (script == nullptr)
        return;
    Qorta::GameObject* target = NewGameObjectWithComponents("Mouse Target", "Transform", "BoxCollider2D", nullptr);
    target->FindTransformComponent()->SetLocalPosition(DataFolderMouseTarget::Position());
    static_cast<BoxCollider2D*>(target->FindComponentExactClass(kClassBoxCollider2D))
        ->SetSize(Vector2f(DataFolderMouseTarget::kSize, DataFolderMouseTarget::kSize));
    AddScript(*target, *script);
    roots.push_back(target);
    WriteGameObject(writer, localID, *target);
}

// The screen-space GUI elements (DataFolderGUIElements): a nine-sliced
// texture and, in front of it, a pixel-correct text.
void AddDemoGUIElements(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        std::vector<Object*>& assets)
{
    using E = DataFolderGUIElements;
    if (Object::FindClassRecord(GUITexture::kClassID) == nullptr || Object::FindClassRecord(GUIText::kClassID) == nullptr)
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return;
    texture->SetObjectName("GUI Texture");
    texture->ResetFormatAndSize(E::kTexels, E::kTexels, kTexFormatRGBA32, 0, 1, 0);
    for (int y = 0; y < E::kTexels; ++y)
        for (int x = 0; x < E::kTexels; ++x)
        {
            const bool frame = x < E::kFrame || y < E::kFrame || x >= E::kTexels - E::kFrame || y >= E::kTexels - E::kFrame;
            const ColorRGBAf c = frame ? E::FrameColour() : E::CentreColour();
            uint8_t* texel = texture->GetRawImageData() + 4 * (y * E::kTexels + x);
            texel[0] = (uint8_t)std::lround(c.r * 255);
            texel[1] = (uint8_t)std::lround(c.g * 255);
            texel[2] = (uint8_t)std::lround(c.b * 255);
            texel[3] = 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    assets.push_back(texture);
    writer.AddObject(++localID, *texture);

    Qorta::GameObject* frame = NewGameObjectWithComponents("GUI Texture", "Transform", "GUITexture", nullptr);
    frame->FindTransformComponent()->SetLocalScale(Vector3f(0, 0, 1));
    auto* element = static_cast<GUITexture*>(frame->FindComponentExactClass(GUITexture::kClassID));
    element->SetTexture(texture);
    element->SetColor(ColorRGBAf(1, 1, 1, 1));
    element->SetBorders(E::kFrame, E::kFrame, E::kFrame, E::kFrame);
    element->SetPixelInset(Rectf(E::kTextureRect[0], E::kTextureRect[1], E::kTextureRect[2], E::kTextureRect[3]));
    roots.push_back(frame);
    WriteGameObject(writer, localID, *frame);

    Qorta::GameObject* label = NewGameObjectWithComponents("GUI Text", "Transform", "GUIText", nullptr);
    label->FindTransformComponent()->SetLocalPosition(Vector3f(0, 0, 1));
    auto* text = static_cast<GUIText*>(label->FindComponentExactClass(GUIText::kClassID));
    text->SetText(E::kText);
    text->m_PixelOffset = Vector2f(E::kTextOffset[0], E::kTextOffset[1]);
    roots.push_back(label);
    WriteGameObject(writer, localID, *label);
}

// The immediate-mode window: "GUI Window" with DemoGuiWindow, which draws it from OnGUI.
void AddDemoGuiWindow(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoGuiWindow");
    if (script == nullptr)
        return;
    Qorta::GameObject* window = NewGameObjectWithComponents("GUI Window", "Transform", nullptr);
    AddScript(*window, *script);
    roots.push_back(window);
    WriteGameObject(writer, localID, *window);
}

// The UI kit's debug overlay fed three lines: "Debug Overlay Demo" with DemoDebugOverlay.
void AddDemoDebugOverlay(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoDebugOverlay");
    if (script == nullptr)
        return;
    Qorta::GameObject* host = NewGameObjectWithComponents("Debug Overlay Demo", "Transform", nullptr);
    AddScript(*host, *script);
    roots.push_back(host);
    WriteGameObject(writer, localID, *host);
}

// A plug-in test scene's one object: "Plugin Tests" with its menu or screen script.
void AddPluginTestScreen(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         MonoScript* script)
{
    if (script == nullptr)
        return;
    Qorta::GameObject* host = NewGameObjectWithComponents("Plugin Tests", "Transform", nullptr);
    AddScript(*host, *script);
    roots.push_back(host);
    WriteGameObject(writer, localID, *host);
}

// The persistence scene's one object: "Persistence Scene" with DemoPersistenceScene.
void AddPersistenceScene(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         MonoScript* script)
{
    if (script == nullptr)
        return;
    Qorta::GameObject* host = NewGameObjectWithComponents("Persistence Scene", "Transform", nullptr);
    AddScript(*host, *script);
    roots.push_back(host);
    WriteGameObject(writer, localID, *host);
}

// A demo element's object below the UI root, on the root's layer.
Qorta::GameObject* NewDemoUiHost(const char* name, Qorta::GameObject& root)
{
    Qorta::GameObject* host = NewGameObjectWithComponents(name, "Transform", nullptr);
    host->SetLayer(root.GetLayer());
    host->FindTransformComponent()->SetParent(root.FindTransformComponent());
    return host;
}

// A demo atlas's sprite names and records (x, y from the top, width, height)
// for square cells of a size.
struct DemoAtlasCells
{
    std::vector<std::string> names;
    std::vector<int32_t> records;
    void Add(const std::string& name, int x, int y, int size)
    {
        names.push_back(name);
        records.insert(records.end(), {x, y, size, size});
    }
};

// The push button (DataFolderUiButton): "UI Buttons" below the root with the
// demo script that builds the UI camera's dispatcher, the button and the
// widget it grows, over the atlas material stored under materialID.
void AddDemoUiButton(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                     int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiButton");
    if (script == nullptr)
        return;
    using B = DataFolderUiButton;
    Qorta::GameObject* host = NewDemoUiHost("UI Buttons", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    const int n = B::kSpriteTexels;
    // DemoUiButton: the atlas material, the idle, pushed and grower sprites
    // (x, y from the top, width, height), the button and the grower.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Texts({"Button", "Button Pushed", "Grower"})
                                   .Ints({B::kIdleX, B::kIdleY, n, n, B::kPushedX, B::kPushedY, n, n, B::kGrowerX,
                                          B::kGrowerY, n, n})
                                   .Vector(B::ButtonPosition())
                                   .Int(B::kButtonSize)
                                   .Vector(B::GrowerPosition())
                                   .Int(B::kGrowerSize)
                                   .Float(B::kGrowTo)
                                   .Float(B::kGrowSeconds)
                                   .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Scroll" below the UI root (DataFolderUiScroll): DemoUiScroll builds the
// scrolling view, its scroll bar and a value bar over the atlas material
// stored under materialID.
void AddDemoUiScroll(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                     int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiScroll");
    if (script == nullptr)
        return;
    using U = DataFolderUiScroll;
    Qorta::GameObject* host = NewDemoUiHost("UI Scroll", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    DemoAtlasCells cells;
    for (int i = 0; i < U::kRows; ++i)
        cells.Add("Row " + std::to_string(i), U::RowTexelX(i), U::kTexelY, U::kCell);
    cells.Add("Track", U::kTrackTexelX, U::kTexelY, U::kCell);
    cells.Add("Handle", U::kHandleTexelX, U::kTexelY, U::kCell);
    cells.Add("Value Track", U::kValueTrackTexelX, U::kValueTexelY, U::kCell);
    cells.Add("Value Fill", U::kValueFillTexelX, U::kValueTexelY, U::kCell);
    // DemoUiScroll: atlasMaterial, spriteNames, spriteRecords, viewPosition,
    // viewWidth, viewHeight, feather, rowHeight, scrollBarPosition,
    // scrollBarWidth, valueBarPosition, valueBarWidth, valueBarHeight,
    // valueBarSteps, valueBarValue.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Texts(cells.names)
                                   .Ints(cells.records)
                                   .Vector(U::ViewPosition())
                                   .Int(U::kViewWidth)
                                   .Int(U::kViewHeight)
                                   .Float(U::kFeather)
                                   .Int(U::kRowHeight)
                                   .Vector(U::BarPosition())
                                   .Int(U::kBarWidth)
                                   .Vector(U::ValueBarPosition())
                                   .Int(U::kValueWidth)
                                   .Int(U::kValueHeight)
                                   .Int(U::kValueSteps)
                                   .Float(U::kValue)
                                   .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Reveal" below the UI root (DataFolderUiReveal): DemoUiReveal builds the
// swept and strip sprites over the atlas material stored under materialID,
// the repeated tile, the odd-sized picture and their backdrop.
void AddDemoUiReveal(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                     int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiReveal");
    if (script == nullptr)
        return;
    using R = DataFolderUiReveal;
    Qorta::GameObject* host = NewDemoUiHost("UI Reveal", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    auto colours = [](int width, int height, void (*texel)(int, int, uint8_t*)) {
        std::vector<int32_t> out;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
            {
                uint8_t rgba[4];
                texel(i, j, rgba);
                out.insert(out.end(), {rgba[0], rgba[1], rgba[2]});
            }
        return out;
    };
    uint8_t backdrop[4];
    R::BackdropColour(backdrop);
    // DemoUiReveal: atlasMaterial, spriteRecord, sweepPosition, sweepAmount,
    // stripPosition, stripAmount, spriteSize, backdropRect, backdropColour,
    // tilePosition, tileWidth, tileHeight, tileTexels, tileColours,
    // picturePosition, pictureWidth, pictureHeight, pictureTexelsWide,
    // pictureTexelsHigh, pictureColours.
    const std::string fields =
        ScriptFieldBytes()
            .Reference(0, (int32_t)materialID)
            .Ints({R::kCellX, R::kCellY, R::kCellTexels, R::kCellTexels})
            .Vector(R::SweepPosition())
            .Float(R::kSweepAmount)
            .Vector(R::StripPosition())
            .Float(R::kStripAmount)
            .Int(R::kSpriteSize)
            .Ints({R::kBackdropX0, R::kBackdropY0, R::kBackdropX1, R::kBackdropY1})
            .Ints({backdrop[0], backdrop[1], backdrop[2]})
            .Vector(R::TilePosition())
            .Int(R::kTileWidth)
            .Int(R::kTileHeight)
            .Int(R::kTileTexels)
            .Ints(colours(R::kTileTexels, R::kTileTexels, R::TileTexel))
            .Vector(R::PicturePosition())
            .Int(R::kPictureWidth)
            .Int(R::kPictureHeight)
            .Int(R::kPictureTexelsWide)
            .Int(R::kPictureTexelsHigh)
            .Ints(colours(R::kPictureTexelsWide, R::kPictureTexelsHigh, R::PictureTexel))
            .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Lists" below the UI root (DataFolderUiLists): DemoUiLists builds the
// grid, the table of labels and the radio toggles over the atlas material
// stored under materialID.
void AddDemoUiLists(SerializedFileWriter& writer, int64_t& localID, Qorta::GameObject& root, const SaveObjects& save,
                    int64_t materialID)
{
    MonoScript* script = ScriptNamed(save, "DemoUiLists");
    if (script == nullptr)
        return;
    using L = DataFolderUiLists;
    Qorta::GameObject* host = NewDemoUiHost("UI Lists", root);
    MonoBehaviour* builder = AddScript(*host, *script);
    DemoAtlasCells cells;
    for (int i = 0; i < L::kGridSprites; ++i)
        cells.Add("List Cell " + std::to_string(i), L::GridTexelX(i), L::kGridTexelY, L::kCell);
    cells.Add("Toggle Box", L::kBoxTexelX, L::kBoxTexelY, L::kCell);
    cells.Add("Toggle Mark", L::kMarkTexelX, L::kMarkTexelY, L::kCell);
    // DemoUiLists: atlasMaterial, spriteNames, spriteRecords, gridPosition,
    // gridPerLine, gridCell, spriteSize, tablePosition, labelTexts, labelSize,
    // labelGap, togglePosition, toggleCount, toggleSpacing, toggleSize, markSize.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Texts(cells.names)
                                   .Ints(cells.records)
                                   .Vector(L::GridPosition())
                                   .Int(L::kPerLine)
                                   .Int(L::kGridCell)
                                   .Int(L::kSpriteSize)
                                   .Vector(L::TablePosition())
                                   .Texts({L::kLabelTexts[0], L::kLabelTexts[1], L::kLabelTexts[2]})
                                   .Int(L::kLabelSize)
                                   .Int(L::kLabelGap)
                                   .Vector(L::TogglePosition())
                                   .Int(L::kToggles)
                                   .Int(L::kToggleSpacing)
                                   .Int(L::kToggleSize)
                                   .Int(L::kMarkSize)
                                   .Bytes();
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// Names a kit material, draws it with the kit shader and its texture, and
// writes both (texture first); returns the material's local ID.
int64_t AddKitTextureMaterial(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& assets,
                              Texture2D& texture, Qorta::Material& material, const char* name, Shader* kitShader)
{
    material.SetObjectName(name);
    material.SetShader(kitShader);
    material.GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(&texture);
    assets.push_back(&texture);
    writer.AddObject(++localID, texture);
    assets.push_back(&material);
    const int64_t materialID = ++localID;
    writer.AddObject(materialID, material);
    return materialID;
}

// The UI root's labels (DataFolderUiLabels): the writer's DejaVu Sans as the
// bitmap font's atlas texture (white, the coverage in alpha, its top row
// last, where texture coordinates reach 1) and material, and "UI Labels"
// below the root, whose DemoUiLabels gets the glyph table, the kerning and
// what each label shows.
void AddDemoUiLabels(SerializedFileWriter& writer, int64_t& localID, std::vector<Object*>& assets, const SaveObjects& save,
                     Shader* kitShader, Qorta::GameObject& uiRoot)
{
    using Labels = DataFolderUiLabels;
    MonoScript* script = ScriptNamed(save, "DemoUiLabels");
    BitmapFont font;
    if (script == nullptr || !WriteBitmapFont(Labels::kFontSource, Labels::kBitmapSize, font))
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (texture == nullptr || material == nullptr)
        return;
    texture->SetObjectName("DejaVu Sans Bitmap");
    texture->ResetFormatAndSize(font.textureWidth, font.textureHeight, kTexFormatRGBA32, 0, 1, 0);
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int j = 0; j < font.textureHeight; ++j)
            for (int i = 0; i < font.textureWidth; ++i)
            {
                uint8_t* t = texels + ((size_t)j * font.textureWidth + i) * 4;
                t[0] = t[1] = t[2] = 255;
                t[3] = font.coverage[(size_t)(font.textureHeight - 1 - j) * font.textureWidth + i];
            }
    const int64_t materialID = AddKitTextureMaterial(writer, localID, assets, *texture, *material, "DejaVu Sans Bitmap", kitShader);

    std::vector<int32_t> glyphs, kerning;
    for (const BitmapFontGlyph& g : font.glyphs)
        glyphs.insert(glyphs.end(), {g.code, g.x, g.y, g.width, g.height, g.offsetX, g.offsetY, g.advance});
    for (const BitmapFontKerning& k : font.kerning)
        kerning.insert(kerning.end(), {k.previous, k.code, k.amount});
    const ColorRGBAf colour = Labels::BitmapColour();
    // DemoUiLabels: the font's material, size, texture size, glyphs (eight
    // numbers each) and kerning (three), then each label's text and place.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)materialID)
                                   .Int(font.pixelSize)
                                   .Int(font.textureWidth)
                                   .Int(font.textureHeight)
                                   .Ints(glyphs)
                                   .Ints(kerning)
                                   .Text(Labels::kBitmapText)
                                   .Vector(Labels::BitmapTopLeft())
                                   .Float(colour.r)
                                   .Float(colour.g)
                                   .Float(colour.b)
                                   .Float(colour.a)
                                   .Text(Labels::kDynamicText)
                                   .Int(Labels::kDynamicSize)
                                   .Int(Labels::kDynamicWidth)
                                   .Vector(Labels::DynamicTop())
                                   .Bytes();
    Qorta::GameObject* labels = NewGameObjectWithComponents("UI Labels", "Transform", nullptr);
    labels->SetLayer(uiRoot.GetLayer());
    labels->FindTransformComponent()->SetParent(uiRoot.FindTransformComponent());
    MonoBehaviour* behaviour = AddScript(*labels, *script);
    AddWithFields(writer, localID, *labels, {{behaviour, &fields}});
}

// The first scene's UI (DataFolderUiPanel): the atlas's texture and material,
// "UI Root" with its screen root and the demo script that builds the panel and
// its sprite from the stored records, and the UI camera below it.
void AddDemoUiPanel(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, const SaveObjects& save, Shader* kitShader)
{
    MonoScript* rootScript = ScriptNamed(save, "UIScreenRoot");
    MonoScript* panelScript = ScriptNamed(save, "DemoUiPanel");
    if (rootScript == nullptr || panelScript == nullptr || kitShader == nullptr ||
        Object::FindClassRecord(kClassCamera) == nullptr)
        return;
    using UI = DataFolderUiPanel;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (texture == nullptr || material == nullptr)
        return;
    texture->SetObjectName("UI Atlas");
    texture->ResetFormatAndSize(UI::kAtlasWidth, UI::kAtlasHeight, kTexFormatRGBA32, 0, 1, 0);
    texture->SetFilterMode(TextureSettings::kFilterNearest);
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    if (uint8_t* texels = texture->GetRawImageData())
        for (int j = 0; j < UI::kAtlasHeight; ++j)
            for (int i = 0; i < UI::kAtlasWidth; ++i)
                UI::Texel(i, j, texels + ((size_t)j * UI::kAtlasWidth + i) * 4);
    const int64_t materialID = AddKitTextureMaterial(writer, localID, assets, *texture, *material, "UI Atlas", kitShader);

    Qorta::GameObject* root = NewGameObjectWithComponents("UI Root", "Transform", nullptr);
    root->SetLayer(UI::kLayer);
    root->FindTransformComponent()->SetLocalPosition(UI::RootPosition());
    MonoBehaviour* screenRoot = AddScript(*root, *rootScript);
    MonoBehaviour* builder = AddScript(*root, *panelScript);
    // UIScreenRoot: scaleMode, fixedHeight, heightFloor, heightCeiling, densityCorrection, portraitCompensation.
    const std::string rootFields =
        ScriptFieldBytes().Int(0).Int(720).Int(UI::kHeightFloor).Int(UI::kHeightCeiling).Bool(false).Bool(false).Bytes();
    // DemoUiPanel: the atlas material, the sprite records (name; x, y from the
    // top, width, height, then the left, bottom, right and top borders), the
    // sprite shown, and where the panel and the widget go.
    const std::vector<int32_t> records = {UI::kFrameX, UI::kFrameY, UI::kFrameWidth, UI::kFrameHeight,
                                          UI::kBorder, UI::kBorder, UI::kBorder, UI::kBorder,
                                          0, 0, 2, 2, 0, 0, 0, 0};
    const std::string builderFields = ScriptFieldBytes()
                                          .Reference(0, (int32_t)materialID)
                                          .Texts({"Frame", "Dot"})
                                          .Ints(records)
                                          .Text("Frame")
                                          .Vector(UI::PanelPosition())
                                          .Float(UI::kClipX)
                                          .Float(UI::kClipY)
                                          .Float(UI::kClipWidth)
                                          .Float(UI::kClipHeight)
                                          .Float(UI::kFeather)
                                          .Float(UI::kFeather)
                                          .Vector(UI::SpritePosition())
                                          .Int(UI::kSpriteWidth)
                                          .Int(UI::kSpriteHeight)
                                          .Bytes();

    Qorta::GameObject* viewer = NewGameObjectWithComponents("UI Camera", "Transform", "Camera", nullptr);
    viewer->SetLayer(UI::kLayer);
    Transform* viewerTransform = viewer->FindTransformComponent();
    viewerTransform->SetParent(root->FindTransformComponent());
    // Far enough in front of the UI's plane for the near plane at any root scale up to 1.
    viewerTransform->SetLocalPosition(Vector3f(0.0f, 0.0f, -500.0f));
    if (auto* camera = static_cast<Camera*>(viewer->FindComponentExactClass(kClassCamera)))
    {
        camera->ResetToDefaults();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(kCameraClearDepth);
        camera->SetDepth(1.0f);
        camera->SetCullingMask(1u << UI::kLayer);
        camera->SetEnabledStored(true);
    }
    AddDemoUiButton(writer, localID, *root, save, materialID);
    AddDemoUiScroll(writer, localID, *root, save, materialID);
    AddDemoUiReveal(writer, localID, *root, save, materialID);
    AddDemoUiLists(writer, localID, *root, save, materialID);
    roots.push_back(root);
    AddWithFields(writer, localID, *root, {{screenRoot, &rootFields}, {builder, &builderFields}});
    WriteGameObject(writer, localID, *viewer);
    AddDemoUiLabels(writer, localID, assets, save, kitShader, *root);
}

// A game object of the start-up scene with one game script and its stored fields.
void AddGameObject(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   const SaveObjects& save, const char* name, const char* script, const std::string& fields)
{
    MonoScript* found = ScriptNamed(save, script);
    if (found == nullptr)
        return;
    Qorta::GameObject* gameObject = NewGameObjectWithComponents(name, "Transform", nullptr);
    MonoBehaviour* behaviour = AddScript(*gameObject, *found);
    roots.push_back(gameObject);
    AddWithFields(writer, localID, *gameObject, {{behaviour, &fields}});
}

// One ad kind's timers and flags as the ad controller starts them.
ScriptFieldBytes& AdKindStateFields(ScriptFieldBytes& bytes)
{
    // fetchInterval, fetchDelay, fetchTimeout, autoFetch, nextFetchTime,
    // timeoutEnabled, fetchDeadline, onScreen, showRequested, fetchPending, showWhenReady.
    return bytes.Float(180.0f).Float(0.0f).Float(60.0f).Bool(false).Float(0.0f).Bool(false).Float(0.0f).Bool(false)
        .Bool(false).Bool(false).Bool(false);
}

// The game's start-up scene (DataFolderGameStartup), in wake-up order: the
// configuration and the variants before the language selection that reads
// them, the fonts after it, the loader last. fontFile is the default
// resources' file in this scene (0: no built-in font).
void AddGameStartup(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    const SaveObjects& save, const DataFolderOptions& options, int fontFile, int sharedFile)
{
    using G = DataFolderGameStartup;
    // AppConfigHolder: activeConfigName, pageUrl (the configuration's web
    // page), configs (none: the built-in text asset serves), configList, debugOnly.
    AddGameObject(writer, localID, roots, save, "Configuration", "AppConfigHolder",
                  ScriptFieldBytes().Text(options.appConfig.name).Text(options.appConfig.webPageUrl).Int(0).Int(0).Bool(false).Bytes());
    // VariantSettingsTable: one variant (identifier, sceneName, creaturePrefix,
    // altCreaturePrefix, defaultLanguage, canRoam, artFacesRight, textTable:
    // the game's texts among the first scene's shared assets).
    int32_t textsID = 0;
    for (const std::pair<int, int64_t>& stored : save.sharedIDs)
        if (save.gameTexts != nullptr && stored.first == save.gameTexts->GetInstanceID())
            textsID = (int32_t)stored.second;
    AddGameObject(writer, localID, roots, save, "Variants", "VariantSettingsTable",
                  ScriptFieldBytes()
                      .Int(1)
                      .Text(options.appConfig.identifier)
                      .Text(G::kPlayScene)
                      .Text(G::kCreaturePrefix)
                      .Text("")
                      .Text("")
                      .Bool(options.playField.canRoam)
                      .Int(0)
                      .Reference(textsID != 0 ? sharedFile : 0, textsID)
                      .Bytes());
    // LanguageController: debugLanguage, language, useDebugLanguage.
    AddGameObject(writer, localID, roots, save, "Language", "LanguageController",
                  ScriptFieldBytes().Text("").Text(G::kFontLanguages[0]).Bool(false).Bytes());

    // Two kit fonts over the built-in font, regular and bold: fontMaterial,
    // glyphSet (spriteName, glyphs, size, baseline, textureWidth,
    // textureHeight), spriteAtlas, replacementFont, symbols, engineFont,
    // storedUvRect, defaultSize, engineFontStyle.
    MonoScript* fontScript = ScriptNamed(save, "UIFontAsset");
    MonoScript* tableScript = ScriptNamed(save, "LanguageFontTable");
    if (fontScript == nullptr || tableScript == nullptr)
        return;
    Qorta::GameObject* fonts = NewGameObjectWithComponents("Language Fonts", "Transform", nullptr);
    roots.push_back(fonts);
    std::vector<std::string> fontFields;
    std::vector<std::pair<const Object*, const std::string*>> listed;
    for (int style : {0, 1})
        fontFields.push_back(ScriptFieldBytes()
                                 .Reference(0, 0)
                                 .Text("")
                                 .Int(0)
                                 .Int(16)
                                 .Int(0)
                                 .Int(0)
                                 .Int(0)
                                 .Reference(0, 0)
                                 .Reference(0, 0)
                                 .Int(0)
                                 .Reference(fontFile, fontFile != 0 ? (int32_t)kBuiltinFontLocalID : 0)
                                 .Float(0.0f)
                                 .Float(0.0f)
                                 .Float(1.0f)
                                 .Float(1.0f)
                                 .Int(16)
                                 .Int(style)
                                 .Bytes());
    for (const std::string& fields : fontFields)
        listed.emplace_back(AddScript(*fonts, *fontScript), &fields);
    // The fonts' local IDs follow the game object's and its transform's.
    const int64_t latinID = localID + 3, cyrillicID = localID + 4;
    AddWithFields(writer, localID, *fonts, listed);
    // LanguageFontTable: fonts (language, font), currentFont.
    const std::string tableFields = ScriptFieldBytes()
                                        .Int(2)
                                        .Text(G::kFontLanguages[0])
                                        .Reference(0, (int32_t)latinID)
                                        .Text(G::kFontLanguages[1])
                                        .Reference(0, (int32_t)cyrillicID)
                                        .Reference(0, 0)
                                        .Bytes();
    AddGameObject(writer, localID, roots, save, "Fonts", "LanguageFontTable", tableFields);

    // The long-lived controllers: the data check has no stored fields; the ad
    // controller's networks and weights come from the game data; the save
    // controller's record (ratedVersions, stage, points, bonusPoints) and file.
    AddGameObject(writer, localID, roots, save, "Remote Data", "RemoteDataController", "");
    ScriptFieldBytes ads;
    ads.Int(0).Int(0);
    AdKindStateFields(ads).Int(0).Float(10.0f);
    AdKindStateFields(ads);
    AdKindStateFields(ads);
    AddGameObject(writer, localID, roots, save, "Ads", "AdController", ads.Bytes());
    AddGameObject(writer, localID, roots, save, "Saves", "SaveDataController",
                  ScriptFieldBytes().Int(0).Int(1).Int(0).Int(0).Text("playerdata.txt").Bytes());
    AddGameObject(writer, localID, roots, save, "Startup Loader", "StartupLoader", "");
}

} // namespace

const std::vector<DataFolderGameTexts::Row>& DataFolderGameTexts::Rows()
{
    // Short story pages: the introduction's reading time follows its length.
    static const std::vector<Row> rows = {
        {"Intro1", "Meadow friends!", "Друзья луга!"},
        {"Intro2", "Tap to play.", "Нажми, играй."},
        {"StoryNext", "Next", "Далее"},
        {"StoryEnd", "Play", "Играть"},
        {"StoryEndAlt", "Play", "Играть"},
        {"BonusHint", "Charge the bonus", "Заряди бонус"},
        {"Bonus", "Bonus!", "Бонус!"},
        {"AdLoading", "Loading...", "Загрузка..."},
        {"AdFailed", "No video now", "Видео нет"},
        {"MenuScreenshotText", "Screenshot saved", "Снимок сохранён"},
        {"MenuScreenshotAlt", "Screenshot taken", "Снимок сделан"},
        {"RateTitle", "Rate the game", "Оцените игру"},
        {"RateMessage", "Do you like it? Rate it, please.", "Нравится? Оцените, пожалуйста."},
        {"RateButton", "Rate", "Оценить"},
        {"RateLater", "Later", "Позже"},
        {"END", "Quit", "Выход"},
        {"WelcomeTitle", "Welcome", "Привет"},
        {"WelcomeMessage", "Catch the creatures, \"fill\" the gauge.", "Лови зверей, \"заряжай\" шкалу."},
        {"Stage0Title", "Meadow", "Луг"},
        {"Stage0Description", "The first meadow", "Первый луг"},
        {"Stage0Extra", "", ""},
        {"Stage1Title", "Stage 1", "Этап 1"},
        {"Stage1Description", "Ten to catch", "Поймай десять"},
        {"Stage1Extra", "", ""},
        {"Stage2Title", "Stage 2", "Этап 2"},
        {"Stage2Description", "Twenty to catch", "Поймай двадцать"},
        {"Stage2Extra", "", ""},
        {"Stage3Title", "Stage 3", "Этап 3"},
        {"Stage3Description", "Thirty to catch", "Поймай тридцать"},
        {"Stage3Extra", "", ""},
    };
    return rows;
}

std::string DataFolderGameTexts::TextOf(const std::string& key, int language)
{
    for (const Row& row : Rows())
        if (key == row.key)
            return language == 0 ? row.english : row.russian;
    return key;
}

std::string DataFolderGameTexts::Csv()
{
    // A cell with a comma or a quote mark is quoted, its quote marks doubled.
    auto cell = [](const std::string& text) {
        if (text.find_first_of(",\"") == std::string::npos)
            return text;
        std::string quoted = "\"";
        for (char c : text)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    std::string csv = "\xEF\xBB\xBFKEY";
    for (const char* language : kLanguages)
        csv += std::string(",") + language;
    csv += "\r\n";
    for (const Row& row : Rows())
        csv += cell(row.key) + "," + cell(row.english) + "," + cell(row.russian) + "\r\n";
    return csv;
}

const std::vector<DataFolderPlayFieldScreens::Widget>& DataFolderPlayFieldScreens::Widgets()
{
    // Inside the field's width at the player's aspect (about 405 units at
    // 640 x 1136), clear of the story's tap strip at the top.
    static const std::vector<Widget> widgets = {
        {"Bonus Gauge", "gauge_frame", 150, -270, 70, 70, 1, 1},
        {"Gauge Pulse", "gauge_fill", 0, 0, 48, 48, 2, 1},
        // The glow fades in while the bar grows.
        {"Gauge Glow", "gauge_glow", 0, 0, 70, 70, 3, 0},
        // The gauge's and the progress label's bars: a track and its fill.
        {"Gauge Back", "gauge_track", 0, 45, 70, 10, 1, 1},
        {"Gauge Bar Fill", "gauge_bar", 0, 45, 70, 10, 2, 1},
        {"Progress Back", "progress_track", 0, 0, 200, 16, 1, 1},
        {"Progress Fill", "progress_fill", 0, 0, 200, 16, 2, 1},
        {"Menu Stage Info", "menu_stage", -160, -330, 40, 40, 1, 1},
        {"Menu Screenshot", "menu_screenshot", -115, -330, 40, 40, 1, 1},
        {"Menu Web Page", "menu_web", -70, -330, 40, 40, 1, 1},
        {"Menu Bonus", "menu_bonus", -25, -330, 40, 40, 1, 1},
        {"Sound Button", "sound_on", 110, -330, 40, 40, 1, 1},
        {"Web Page Button", "settings_web", 155, -330, 40, 40, 1, 1},
        {"Popup Window", "popup_window", 0, 0, 320, 220, 1, 1},
        {"Popup Confirm", "popup_confirm", -60, -80, 80, 40, 3, 1},
        {"Popup Close", "popup_close", 60, -80, 80, 40, 3, 1},
        {"Stage Info Window", "stage_window", 0, 0, 360, 440, 1, 1},
        {"Stage Picture", "meadow_1_info", 0, 170, 80, 80, 3, 1},
        {"Stage Current", "stage_current", 150, 170, 24, 24, 3, 1},
        {"Stage Previous", "pager_previous", -100, -160, 60, 40, 3, 1},
        {"Stage Next", "pager_next", 0, -160, 60, 40, 3, 1},
        {"Stage Close", "pager_close", 100, -160, 60, 40, 3, 1},
        // The promotion panel is a strip along the field's top (its cards at
        // its centre), which stays shown once collapsed.
        {"Promo Root", "promo_panel", 0, 305, 380, 100, 1, 1},
        {"Promo Tab Template", "promo_tab", 0, 0, 64, 32, 3, 1},
        {"Promo Toggle", "promo_toggle", 160, 0, 40, 40, 3, 1},
        {"Promo Previous", "promo_previous", -150, -75, 40, 40, 3, 1},
        {"Promo Next", "promo_next", 150, -75, 40, 40, 3, 1},
        {"Card Badge", "promo_badge", 20, 20, 16, 16, 4, 1},
        // Every promotion card's own face, the size of its cell.
        {"Card Face", "promo_card", 0, 0, kCardSize, kCardSize, 3, 1},
        {"Story Page 1", "story_page_1", 0, 0, 380, 260, 1, 1},
        {"Story Page 2", "story_page_2", 0, 0, 380, 260, 1, 1},
    };
    return widgets;
}

const DataFolderPlayFieldScreens::Widget& DataFolderPlayFieldScreens::WidgetOf(const std::string& object)
{
    for (const Widget& widget : Widgets())
        if (object == widget.object)
            return widget;
    // Every screen sprite is in the table: a missing one is the builder's own slip.
    fprintf(stderr, "qorta-data-builder: no screen widget is named %s\n", object.c_str());
    abort();
}

const std::vector<std::string>& DataFolderPlayFieldScreens::SpriteNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Widget& widget : Widgets())
            if (std::find(all.begin(), all.end(), widget.sprite) == all.end())
                all.push_back(widget.sprite);
        // What the scripts switch to: the sound switch's off icon and the
        // stage panel's pictures of the later stages.
        all.push_back("sound_off");
        for (int stage = 2; stage <= DataFolderPlayField::kLooks; ++stage)
            all.push_back(std::string(DataFolderGameStartup::kCreaturePrefix) + "_" + std::to_string(stage) + "_info");
        return all;
    }();
    return names;
}

std::vector<float> DataFolderPlayFieldSounds::Samples(const Clip& clip)
{
    const size_t frames = size_t(clip.seconds * float(kSampleRate));
    std::vector<float> samples = MakeSineTone(clip.frequency, kPeak, kSampleRate, 1, frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] *= 1.0f - float(i) / float(frames);
    return samples;
}

int DataFolderPlayFieldScreens::SpriteIndex(const std::string& sprite)
{
    const std::vector<std::string>& names = SpriteNames();
    const auto found = std::find(names.begin(), names.end(), sprite);
    return found == names.end() ? -1 : int(found - names.begin());
}

namespace
{

// The play field's atlas: the texture of flat-coloured cells and the kit
// material that draws it, stored in the play field's own shared assets.
struct PlayFieldAtlas
{
    Texture2D* texture = nullptr;
    Qorta::Material* material = nullptr;
};

PlayFieldAtlas MakePlayFieldAtlas(Shader* kitShader)
{
    using F = DataFolderPlayField;
    PlayFieldAtlas atlas;
    if (kitShader == nullptr)
        return atlas;
    atlas.texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    atlas.material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (atlas.texture == nullptr || atlas.material == nullptr)
        return atlas;
    atlas.texture->SetObjectName("Creature Atlas");
    atlas.texture->ResetFormatAndSize(F::kAtlasWidth, F::kAtlasHeight, kTexFormatRGBA32, 0, 1, 0);
    atlas.texture->SetFilterMode(TextureSettings::kFilterNearest);
    atlas.texture->SetWrapMode(TextureSettings::kWrapClamp);
    // Cells by look, state and frame (CellSprite), row by row from the top;
    // the texture's first row is its bottom. The screens' sprites follow below.
    using S = DataFolderPlayFieldScreens;
    const int screenSprites = (int)S::SpriteNames().size();
    if (uint8_t* texels = atlas.texture->GetRawImageData())
        for (int j = 0; j < F::kAtlasHeight; ++j)
            for (int i = 0; i < F::kAtlasWidth; ++i)
            {
                const int fromTop = F::kAtlasHeight - 1 - j;
                uint8_t* t = texels + ((size_t)j * F::kAtlasWidth + i) * 4;
                t[0] = t[1] = t[2] = t[3] = 0;
                if (fromTop < F::kCreatureRows * F::kCell)
                {
                    const int cell = (fromTop / F::kCell) * F::kCellsPerRow + i / F::kCell;
                    if (cell < F::kCreatureCells)
                    {
                        int look, state, frame;
                        F::CellSprite(cell, look, state, frame);
                        F::FrameColour(look, state, frame, t);
                    }
                    continue;
                }
                const int y = fromTop - F::kCreatureRows * F::kCell;
                const int cell = (y / S::kSpriteCell) * S::kSpriteCellsPerRow + i / S::kSpriteCell;
                if (i >= S::kSpriteCell * S::kSpriteCellsPerRow || cell >= screenSprites)
                    continue;
                const int u = i % S::kSpriteCell, v = y % S::kSpriteCell;
                const bool edge = std::min(std::min(u, v), std::min(S::kSpriteCell - 1 - u, S::kSpriteCell - 1 - v)) < S::kOutline;
                if (edge)
                    S::OutlineColour(t);
                else
                    S::SpriteColour(cell, t);
            }
    atlas.material->SetObjectName("Creature Atlas");
    atlas.material->SetShader(kitShader);
    atlas.material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(atlas.texture);
    return atlas;
}

// The play field's clips (DataFolderPlayFieldSounds), in table order; none
// without the audio classes.
std::vector<AudioClip*> MakePlayFieldClips()
{
    using Sounds = DataFolderPlayFieldSounds;
    std::vector<AudioClip*> clips;
    if (Object::FindClassRecord(kClassAudioClip) == nullptr || Object::FindClassRecord(kClassAudioListener) == nullptr)
        return clips;
    for (const Sounds::Clip& entry : Sounds::kClips)
    {
        const std::string wav = BuildWavFile(Sounds::Samples(entry), 1, Sounds::kSampleRate, WavSampleFormat::kPcm16);
        AudioClip* clip =
            static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetObjectName(entry.name);
        clip->SetStoredForm(0, kAudioTypeWAV, false, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
        clips.push_back(clip);
    }
    return clips;
}

// Local IDs in the order AddWithFields hands them out: each game object,
// then its components.
void PlanLocalIDs(const std::vector<Qorta::GameObject*>& order, int64_t localID, std::map<const Object*, int32_t>& ids)
{
    for (Qorta::GameObject* gameObject : order)
    {
        ids[gameObject] = (int32_t)++localID;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            ids[gameObject->ComponentAtIndex(i)] = (int32_t)++localID;
    }
}

ScriptFieldBytes& ColourFields(ScriptFieldBytes& bytes, const ColorRGBAf& c) { return bytes.Float(c.r).Float(c.g).Float(c.b).Float(c.a); }

// What the play field's scripts share while it is built: objects are made
// first, then their fields are written once every local ID is planned.
struct FieldBuild
{
    std::function<Qorta::GameObject*(const char*, Qorta::GameObject*)> make;
    std::function<MonoBehaviour*(Qorta::GameObject*, const char*)> script;
    std::function<int32_t(const Object*)> ref;
    std::vector<std::pair<MonoBehaviour*, std::string>>* fields;
    std::vector<std::function<void()>> deferred;
    // The field's atlas, which the screens' sprites draw from.
    MonoBehaviour* atlas = nullptr;
    void Fields(MonoBehaviour* behaviour, std::function<std::string()> bytes)
    {
        deferred.push_back([this, behaviour, bytes] { fields->emplace_back(behaviour, bytes()); });
    }
};

// A kit rect's stored fields: the left, right, bottom and top anchors (each
// its target, none here, fraction and offset) and refreshMode (every frame).
ScriptFieldBytes& RectFields(ScriptFieldBytes& bytes)
{
    for (float fraction : {0.0f, 1.0f, 0.0f, 1.0f})
        bytes.Reference(0, 0).Float(fraction).Int(0);
    return bytes.Int(1);
}

// A widget's stored fields: the rect's, then colour (white by default),
// pivot (centre), width and height (100 by default), depth,
// colliderFollowsSize, cullWhenOffView, aspectLock, widthPerHeight, autoFill
// and drawnPart (all of it).
ScriptFieldBytes& WidgetFields(ScriptFieldBytes& bytes, bool colliderFollowsSize, int depth = 0, int width = 100,
                               int height = 100, const ColorRGBAf& colour = ColorRGBAf(1, 1, 1, 1))
{
    ColourFields(RectFields(bytes), colour).Int(4).Int(width).Int(height).Int(depth);
    return bytes.Bool(colliderFollowsSize).Bool(false).Int(0).Float(1.0f).Bool(true)
        .Float(0.0f).Float(0.0f).Float(1.0f).Float(1.0f);
}

// UISpriteWidget: the widget's fields, layout (one quad), revealMode
// (full turn), revealAmount, revealReversed, mirror, the five region modes
// (stretch), atlas and sprite name (none: the owner picks them),
// legacyCentreFill.
std::string SpriteWidgetFields(bool colliderFollowsSize, const ColorRGBAf& colour = ColorRGBAf(1, 1, 1, 1))
{
    ScriptFieldBytes sprite;
    WidgetFields(sprite, colliderFollowsSize, 0, 100, 100, colour).Int(0).Int(4).Float(1.0f).Bool(false).Int(0);
    sprite.Int(1).Int(1).Int(1).Int(1).Int(1).Reference(0, 0).Text("").Bool(true);
    return sprite.Bytes();
}

// UITextureWidget: the widget's fields, the textured widget's (one quad,
// full turn, amount 1, not reversed, no mirror, the five region modes
// stretched), assignedTexture, assignedMaterial, assignedShader (none: the
// game gives it its picture or icon), sourceRect (the whole texture),
// borderWidths (none).
std::string TextureWidgetFields(int width, int height, int depth)
{
    ScriptFieldBytes widget;
    WidgetFields(widget, false, depth, width, height).Int(0).Int(4).Float(1.0f).Bool(false).Int(0);
    widget.Int(1).Int(1).Int(1).Int(1).Int(1).Reference(0, 0).Reference(0, 0).Reference(0, 0);
    widget.Float(0.0f).Float(0.0f).Float(1.0f).Float(1.0f).Float(0.0f).Float(0.0f).Float(0.0f).Float(0.0f);
    return widget.Bytes();
}

// A screen widget's sprite in the atlas (its local ID in this scene), at its
// size, depth and alpha.
std::string SpriteWidgetFields(const DataFolderPlayFieldScreens::Widget& widget, int32_t atlas)
{
    ScriptFieldBytes sprite;
    WidgetFields(sprite, false, widget.depth, int(widget.width), int(widget.height), ColorRGBAf(1, 1, 1, widget.alpha))
        .Int(0).Int(4).Float(1.0f).Bool(false).Int(0);
    sprite.Int(1).Int(1).Int(1).Int(1).Int(1).Reference(0, atlas).Text(widget.sprite).Bool(true);
    return sprite.Bytes();
}

// UITextWidget in the built-in font: the widget's fields, mDynamicFont,
// mFontAsset, mSourceText, materialOverride, sharpScaling, mRequestedSize,
// mGlyphStyle, mHorizontalAlign, mParseMarkup, mLineLimit, mEffectKind,
// mEffectTint, mSymbolMode, mEffectOffset, mOverflowMode (2: grows with its
// text), the gradient (off, upper, lower), mLetterGap, mLineGap, the legacy
// fields (not used).
std::string TextWidgetFields(int fontFile, const std::string& text, int size, int depth = 0)
{
    ScriptFieldBytes label;
    WidgetFields(label, false, depth)
        .Reference(fontFile, fontFile != 0 ? (int32_t)kBuiltinFontLocalID : 0)
        .Reference(0, 0)
        .Text(text)
        .Reference(0, 0)
        .Int(1)
        .Int(size)
        .Int(0)
        .Int(0)
        .Bool(true)
        .Int(0)
        .Int(0);
    ColourFields(label, ColorRGBAf(0, 0, 0, 1)).Int(1).Float(1.0f).Float(1.0f).Int(2).Bool(false);
    ColourFields(label, ColorRGBAf(1, 1, 1, 1));
    ColourFields(label, ColorRGBAf(0.7f, 0.7f, 0.7f, 1)).Int(0).Int(0);
    label.Bool(false).Int(0).Int(0).Float(0.0f).Bool(true);
    return label.Bytes();
}

// A tween's shared fields: easeCurve (keys (0, 0, 0, 1) and (1, 1, 1, 0),
// clamped both ways), finishedHandlers (one call of method on target when
// given), finishTarget, finishMessage, easing, repeatMode, useRealTime (the
// game's clock runs in real time),
// startDelay, durationSeconds, steeperEase, groupId.
ScriptFieldBytes& TweenFields(ScriptFieldBytes& bytes, int32_t target, const char* method, float seconds, int repeatMode = 0)
{
    bytes.Int(2).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f).Float(1.0f).Float(1.0f).Float(1.0f).Float(0.0f).Int(2).Int(2);
    // Each handler: target, methodName, arguments, oneShot.
    if (target != 0)
        bytes.Int(1).Reference(0, target).Text(method).Int(0).Bool(false);
    else
        bytes.Int(0);
    return bytes.Reference(0, 0).Text("").Int(0).Int(repeatMode).Bool(true).Float(0.0f).Float(seconds).Bool(false).Int(0);
}

// A box collider of size w x h on the object (the screen's buttons and the
// story's pages).
void AddTapBox(Qorta::GameObject& gameObject, float w, float h)
{
    AddComponentsByNames(gameObject, std::vector<const char*>{"BoxCollider2D", nullptr}.data());
    if (auto* box = static_cast<BoxCollider2D*>(gameObject.FindComponentExactClass(kClassBoxCollider2D)))
    {
        box->SetSize(Vector2f(w, h));
        box->SetIsTrigger(true);
    }
}

// The play field's screens (DataFolderPlayFieldScreens) below the screen root.
// atlasMaterial (in materialFile) is the cards' material template; fontFile
// is the default resources' file in this scene (0: no built-in font).
void AddPlayFieldScreens(FieldBuild& b, Qorta::GameObject* root, const DataFolderOptions::PlayFieldOptions& options,
                         int materialFile, int32_t atlasMaterial, int fontFile, MonoBehaviour*& panel)
{
    using S = DataFolderPlayFieldScreens;
    auto at = [](Qorta::GameObject* gameObject, float x, float y) {
        gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(x, y, 0.0f));
        return gameObject;
    };
    auto hidden = [](Qorta::GameObject* gameObject) {
        gameObject->SetActive(false);
        return gameObject;
    };
    // A sprite widget placed and sized as the screens' table has it (by
    // its object's name, or the table's key for objects that share a look).
    auto sprite = [&](Qorta::GameObject* gameObject, const char* key = nullptr) {
        const S::Widget& look = S::WidgetOf(key != nullptr ? key : gameObject->GetObjectName());
        if (key == nullptr)
            at(gameObject, look.x, look.y);
        MonoBehaviour* widget = b.script(gameObject, "UISpriteWidget");
        const S::Widget* placed = &look;
        b.Fields(widget, [&b, placed] { return SpriteWidgetFields(*placed, b.ref(b.atlas)); });
        return widget;
    };
    auto label = [&](Qorta::GameObject* gameObject, const std::string& text) {
        MonoBehaviour* widget = b.script(gameObject, "UITextWidget");
        b.Fields(widget, [=] { return TextWidgetFields(fontFile, text, S::kLabelSize, S::kLabelDepth); });
        return widget;
    };
    // A texture widget of the size that shows nothing until the game gives it a texture.
    auto textureWidget = [&](Qorta::GameObject* gameObject, int width, int height, int depth = 2) {
        MonoBehaviour* widget = b.script(gameObject, "UITextureWidget");
        b.Fields(widget, [=] { return TextureWidgetFields(width, height, depth); });
        return widget;
    };
    // A label that shows the text table's text for its key (its stored text).
    auto localised = [&](Qorta::GameObject* gameObject, const std::string& key) {
        MonoBehaviour* widget = label(gameObject, key);
        MonoBehaviour* value = b.script(gameObject, "UILocalizedValue");
        // UILocalizedValue: localizationKey (empty: the label's text).
        b.Fields(value, [] { return ScriptFieldBytes().Text("").Bytes(); });
        return widget;
    };
    // A value bar filling left to right over its track, empty at the start:
    // its background and foreground are sprite widgets of the table's names.
    auto valueBar = [&](Qorta::GameObject* gameObject, const char* back, const char* fill) {
        MonoBehaviour* track = sprite(b.make(back, gameObject));
        MonoBehaviour* filled = sprite(b.make(fill, gameObject));
        MonoBehaviour* bar = b.script(gameObject, "ValueBar");
        // ValueBar: thumb, background, foreground, onChange, rawValue, fillDirection, stepCount.
        b.Fields(bar, [=, &b] {
            return ScriptFieldBytes().Reference(0, 0).Reference(0, b.ref(track)).Reference(0, b.ref(filled)).Int(0)
                .Float(0.0f).Int(0).Int(0).Bytes();
        });
        return bar;
    };
    // An alpha tween (stored off: it plays once enabled) from 0 to 1.
    auto fade = [&](Qorta::GameObject* gameObject, MonoBehaviour* target, const char* method, float seconds) {
        MonoBehaviour* tween = b.script(gameObject, "UIAlphaTween");
        tween->SetEnabledStored(false);
        b.Fields(tween, [=, &b] {
            ScriptFieldBytes bytes;
            return TweenFields(bytes, target != nullptr ? b.ref(target) : 0, method, seconds).Float(0.0f).Float(1.0f).Bytes();
        });
        return tween;
    };

    Qorta::GameObject* screens = b.make("Screens", root);
    panel = b.script(screens, "UIPanel");

    // The progress label under its bar.
    Qorta::GameObject* progress = at(b.make(S::kProgressLabel, screens), S::ProgressAt().x, S::ProgressAt().y);
    MonoBehaviour* progressText = label(progress, "");
    MonoBehaviour* progressLabel = b.script(progress, "ProgressCounterLabel");
    MonoBehaviour* progressBar =
        valueBar(at(b.make("Progress Bar", progress), S::ProgressBarAt().x, S::ProgressBarAt().y), "Progress Back", "Progress Fill");
    b.Fields(progressLabel, [=, &b] {
        return ScriptFieldBytes().Reference(0, b.ref(progressText)).Reference(0, b.ref(progressBar)).Bytes();
    });

    // The bonus gauge: the fill tween moves its own object, whose height is the fill.
    Qorta::GameObject* gauge = b.make("Bonus Gauge", screens);
    AddTapBox(*gauge, S::WidgetOf("Bonus Gauge").width, S::WidgetOf("Bonus Gauge").height);
    MonoBehaviour* gaugeTint = sprite(gauge);
    MonoBehaviour* gaugeButton = b.script(gauge, "BonusGaugeButton");
    MonoBehaviour* gaugeBar = valueBar(at(b.make("Gauge Bar", screens), S::WidgetOf("Bonus Gauge").x, S::WidgetOf("Bonus Gauge").y), "Gauge Back", "Gauge Bar Fill");
    MonoBehaviour* fillTween = b.script(b.make("Gauge Fill", gauge), "UIPositionTween");
    fillTween->SetEnabledStored(false);
    b.Fields(fillTween, [] {
        ScriptFieldBytes bytes;
        return TweenFields(bytes, 0, "", 0.5f).Vector(Vector3f(0, 0, 0)).Vector(Vector3f(0, 0, 0)).Bool(false).Bytes();
    });
    Qorta::GameObject* pulseObject = b.make("Gauge Pulse", gauge);
    sprite(pulseObject);
    MonoBehaviour* pulse = b.script(pulseObject, "UIScaleTween");
    pulse->SetEnabledStored(false);
    b.Fields(pulse, [] {
        // Back and forth between its size and a tenth more.
        ScriptFieldBytes bytes;
        return TweenFields(bytes, 0, "", 0.5f, 2).Vector(Vector3f(1, 1, 1)).Vector(Vector3f(1.1f, 1.1f, 1)).Bool(false).Bytes();
    });
    Qorta::GameObject* glowObject = b.make("Gauge Glow", gauge);
    sprite(glowObject);
    MonoBehaviour* glow = fade(glowObject, nullptr, "", 0.5f);
    Qorta::GameObject* hint = hidden(b.make("Gauge Hint", gauge));
    localised(hint, "BonusHint");
    Qorta::GameObject* bonusMarker = hidden(b.make("Bonus Active", gauge));
    localised(bonusMarker, "Bonus");
    // BonusGaugeButton: bar, tint, pulseTween, fillTween, hint, glowTween,
    // bonusActiveMarker, particles (none until the particle API), fillDuration,
    // readyColor, idleColor, adsReady, animating, targetFill.
    b.Fields(gaugeButton, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Reference(0, b.ref(gaugeBar)).Reference(0, b.ref(gaugeTint)).Reference(0, b.ref(pulse))
            .Reference(0, b.ref(fillTween)).Reference(0, b.ref(hint)).Reference(0, b.ref(glow))
            .Reference(0, b.ref(bonusMarker)).Int(0).Float(0.5f);
        ColourFields(bytes, ColorRGBAf(1, 0.85f, 0.2f, 1));
        ColourFields(bytes, ColorRGBAf(0.5f, 0.5f, 0.5f, 1)).Bool(false).Bool(false).Float(0.0f);
        return bytes.Bytes();
    });

    // The ad notices: the loading one fades in and out, its tween's ends
    // reported to the overlay.
    Qorta::GameObject* notice = b.make("Ad Notice", screens);
    MonoBehaviour* overlay = b.script(notice, "AdNoticeOverlay");
    Qorta::GameObject* loading = hidden(b.make("Ad Loading", notice));
    localised(loading, "AdLoading");
    MonoBehaviour* loadingFade = fade(loading, overlay, "OnLoadingTweenFinished", 0.3f);
    Qorta::GameObject* failed = hidden(b.make("Ad Failed", notice));
    localised(failed, "AdFailed");
    // AdNoticeOverlay: loadingRoot, failedRoot, loadingTween, loadingTime, failedTime, fadeStepSeen.
    b.Fields(overlay, [=, &b] {
        return ScriptFieldBytes().Reference(0, b.ref(loading)).Reference(0, b.ref(failed)).Reference(0, b.ref(loadingFade))
            .Float(4.0f).Float(2.0f).Bool(false).Bytes();
    });

    // The menu row, the settings and the popup the screenshots confirm with.
    Qorta::GameObject* menuObject = b.make("Menu", screens);
    MonoBehaviour* menu = b.script(menuObject, "MenuActionController");
    Qorta::GameObject* popupObject = b.make("Message Popup", screens);
    MonoBehaviour* popup = b.script(popupObject, "MessagePopup");
    Qorta::GameObject* stageObject = b.make("Stage Info", screens);
    MonoBehaviour* stageInfo = b.script(stageObject, "StageInfoController");
    const struct
    {
        const char* name;
        int action;
    } kMenuButtons[] = {{"Menu Stage Info", 0}, {"Menu Screenshot", 1}, {"Menu Web Page", 3}, {"Menu Bonus", 5}};
    for (const auto& entry : kMenuButtons)
    {
        Qorta::GameObject* button = b.make(entry.name, menuObject);
        AddTapBox(*button, 40.0f, 40.0f);
        sprite(button);
        MonoBehaviour* relay = b.script(button, "MenuActionButton");
        const int action = entry.action;
        b.Fields(relay, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(menu)).Int(action).Bytes(); });
    }
    // MenuActionController: stageInfo, messagePopup, lastScreenshotAction.
    b.Fields(menu, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(stageInfo)).Reference(0, b.ref(popup)).Int(0).Bytes(); });

    Qorta::GameObject* settingsObject = b.make("Settings", screens);
    MonoBehaviour* settings = b.script(settingsObject, "SettingsMenu");
    MonoBehaviour* soundButton = nullptr;
    for (int action : {0, 1})
    {
        Qorta::GameObject* button = b.make(action == 0 ? "Sound Button" : "Web Page Button", settingsObject);
        AddTapBox(*button, 40.0f, 40.0f);
        MonoBehaviour* icon = sprite(button);
        MonoBehaviour* relay = b.script(button, "SettingsButton");
        if (action == 0)
            soundButton = relay;
        // SettingsButton: menu, icon, onSprite, offSprite, action.
        b.Fields(relay, [=, &b] {
            return ScriptFieldBytes().Reference(0, b.ref(settings)).Reference(0, b.ref(icon)).Text("sound_on").Text("sound_off")
                .Int(action).Bytes();
        });
    }
    b.Fields(settings, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(soundButton)).Bytes(); });

    Qorta::GameObject* popupWindow = hidden(b.make("Popup Window", popupObject));
    sprite(popupWindow);
    Qorta::GameObject* popupText = b.make("Popup Text", popupWindow);
    MonoBehaviour* popupLabel = label(popupText, "");
    for (int index : {0, 1})
    {
        Qorta::GameObject* button = b.make(index == 0 ? "Popup Confirm" : "Popup Close", popupWindow);
        AddTapBox(*button, 80.0f, 40.0f);
        sprite(button);
        MonoBehaviour* relay = b.script(button, "MessagePopupButton");
        b.Fields(relay, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(popup)).Int(index).Bytes(); });
    }
    // MessagePopup: controller, root, textLabel, shown.
    b.Fields(popup, [=, &b] {
        return ScriptFieldBytes().Reference(0, b.ref(menu)).Reference(0, b.ref(popupWindow)).Reference(0, b.ref(popupLabel))
            .Bool(false).Bytes();
    });

    // The stage info panel: its window, picture, texts, marker, counter and pager buttons.
    Qorta::GameObject* stageWindow = hidden(b.make("Stage Info Window", stageObject));
    MonoBehaviour* picture = sprite(b.make("Stage Picture", stageWindow));
    MonoBehaviour* stageLabels[4];
    const char* const kStageLabels[4] = {"Stage Title", "Stage Extra", "Stage Description", "Stage Counter"};
    for (int i = 0; i < 4; ++i)
        stageLabels[i] = label(at(b.make(kStageLabels[i], stageWindow), 0.0f, 120.0f - 40.0f * i), "");
    sprite(stageWindow);
    MonoBehaviour* currentMarker = sprite(b.make("Stage Current", stageWindow));
    MonoBehaviour* pagers[3];
    for (int kind = 0; kind < 3; ++kind)
    {
        const char* const kNames[3] = {"Stage Previous", "Stage Next", "Stage Close"};
        Qorta::GameObject* button = b.make(kNames[kind], stageWindow);
        AddTapBox(*button, 60.0f, 40.0f);
        MonoBehaviour* face = sprite(button);
        pagers[kind] = b.script(button, "PagerButton");
        // PagerButton: owner, secondaryWidget, mainWidget, kind, dimColor, brightColor.
        b.Fields(pagers[kind], [=, &b] {
            ScriptFieldBytes bytes;
            bytes.Reference(0, b.ref(stageInfo)).Reference(0, 0).Reference(0, b.ref(face)).Int(kind);
            ColourFields(bytes, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
            ColourFields(bytes, ColorRGBAf(1, 1, 1, 1));
            return bytes.Bytes();
        });
    }
    // StageInfoController: root, picture, titleLabel, extraLabel,
    // descriptionLabel, currentMarker, counterLabel, picturePrefix,
    // stageTexts (one a stage by number, 0 unused: extraKey, descriptionKey,
    // titleKey), nextButton, previousButton, isShown, index.
    b.Fields(stageInfo, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Reference(0, b.ref(stageWindow)).Reference(0, b.ref(picture)).Reference(0, b.ref(stageLabels[0]))
            .Reference(0, b.ref(stageLabels[1])).Reference(0, b.ref(stageLabels[2])).Reference(0, b.ref(currentMarker))
            .Reference(0, b.ref(stageLabels[3])).Text(DataFolderGameStartup::kCreaturePrefix).Int(DataFolderPlayField::kLooks);
        for (int stage = 0; stage < DataFolderPlayField::kLooks; ++stage)
        {
            const std::string n = std::to_string(stage);
            bytes.Text("Stage" + n + "Extra").Text("Stage" + n + "Description").Text("Stage" + n + "Title");
        }
        return bytes.Reference(0, b.ref(pagers[1])).Reference(0, b.ref(pagers[0])).Bool(false).Int(1).Bytes();
    });

    // The cross-promotion panel, stored hidden: its strip of featured cards,
    // the tab template it copies for every category, the one-application and
    // grid pages and its buttons.
    Qorta::GameObject* promoObject = b.make("Cross Promo", screens);
    MonoBehaviour* promo = b.script(promoObject, "CrossPromoController");
    Qorta::GameObject* promoRoot = hidden(b.make("Promo Root", promoObject));
    sprite(promoRoot);
    MonoBehaviour* panelTween = fade(promoRoot, promo, "OnOpenFinished", 1.0f);
    // A new child keeps its world place, the field's centre: the panel's
    // parts are put at their parents' origins (the strip's centre), where the
    // grids and the table's places count from.
    auto atOrigin = [&](const char* name, Qorta::GameObject* parent) { return at(b.make(name, parent), 0.0f, 0.0f); };
    auto card = [&](const char* name, Qorta::GameObject* parent) {
        Qorta::GameObject* gameObject = atOrigin(name, parent);
        AddTapBox(*gameObject, S::kCardSize, S::kCardSize);
        sprite(gameObject, "Card Face");
        // The icon lies over the face; it shows nothing until the card has its picture.
        MonoBehaviour* icon = textureWidget(atOrigin((std::string(name) + " Icon").c_str(), gameObject), int(S::kCardSize),
                                            int(S::kCardSize), 4);
        const S::Widget& badgeLook = S::WidgetOf("Card Badge");
        Qorta::GameObject* badgeObject = at(b.make((std::string(name) + " Badge").c_str(), gameObject), badgeLook.x, badgeLook.y);
        MonoBehaviour* badge = sprite(badgeObject, "Card Badge");
        MonoBehaviour* busy = b.script(gameObject, "PromoBusyIndicator");
        b.Fields(busy, [] { return ScriptFieldBytes().Bool(false).Bytes(); });
        MonoBehaviour* behaviour = b.script(gameObject, "PromoAppCard");
        // PromoAppCard: unit (categoryKey, urlScheme, storeUrl, iconUrl,
        // largeIconUrl, type), owner, materialTemplate, iconWidget,
        // installedBadge, busyIndicator, ownsMaterial.
        b.Fields(behaviour, [=, &b] {
            return ScriptFieldBytes().Text("").Text("").Text("").Text("").Text("").Int(0).Reference(0, b.ref(promo))
                .Reference(materialFile, atlasMaterial).Reference(0, b.ref(icon)).Reference(0, b.ref(badge))
                .Reference(0, b.ref(busy)).Bool(false).Bytes();
        });
        return behaviour;
    };
    // The strip and the tabs lie on grids of the card's size, one row about
    // their centre. GridLayout: arrangement (RowsFirst), sorting (none),
    // pivot (centre), maxPerLine (no wrapping), cellWidth, cellHeight,
    // animateSmoothly, hideInactive, keepWithinPanel, legacySorted.
    auto grid = [&](Qorta::GameObject* gameObject) {
        MonoBehaviour* layout = b.script(gameObject, "GridLayout");
        b.Fields(layout, [] {
            return ScriptFieldBytes().Int(0).Int(0).Int(4).Int(0).Float(S::kCardSize).Float(S::kCardSize).Bool(false)
                .Bool(true).Bool(false).Bool(false).Bytes();
        });
        return layout;
    };
    Qorta::GameObject* featuredRoot = atOrigin("Promo Featured", promoRoot);
    MonoBehaviour* featuredGrid = grid(featuredRoot);
    std::vector<MonoBehaviour*> featuredCards{card("Featured Card 1", featuredRoot), card("Featured Card 2", featuredRoot)};
    Qorta::GameObject* categoryRoot = atOrigin("Promo Categories", promoRoot);
    MonoBehaviour* categoryGrid = grid(categoryRoot);
    Qorta::GameObject* tabTemplate = hidden(b.make("Promo Tab Template", promoRoot));
    AddTapBox(*tabTemplate, 64.0f, 32.0f);
    MonoBehaviour* tabIcon = sprite(tabTemplate);
    MonoBehaviour* tab = b.script(tabTemplate, "PromoCategoryButton");
    // PromoCategoryButton: category (key, spriteName, order, layout), owner, icon.
    b.Fields(tab, [=, &b] {
        return ScriptFieldBytes().Text("").Text("").Int(0).Int(0).Reference(0, b.ref(promo)).Reference(0, b.ref(tabIcon)).Bytes();
    });
    Qorta::GameObject* singlePage = atOrigin("Promo Single Page", promoRoot);
    MonoBehaviour* singleCard = card("Single Card", singlePage);
    Qorta::GameObject* gridPage = atOrigin("Promo Grid Page", promoRoot);
    std::vector<MonoBehaviour*> gridCards;
    for (const char* name : {"Grid Card 1", "Grid Card 2", "Grid Card 3", "Grid Card 4"})
        gridCards.push_back(card(name, gridPage));
    MonoBehaviour* spotlightCard = card("Spotlight Card", gridPage);
    Qorta::GameObject* arrow = atOrigin("Promo Arrow", promoRoot);
    MonoBehaviour* nav[3];
    for (int action = 0; action < 3; ++action)
    {
        const char* const kNames[3] = {"Promo Toggle", "Promo Previous", "Promo Next"};
        Qorta::GameObject* button = b.make(kNames[action], action == 0 ? promoRoot : gridPage);
        AddTapBox(*button, 40.0f, 40.0f);
        MonoBehaviour* frame = sprite(button);
        nav[action] = b.script(button, "PromoNavButton");
        // PromoNavButton: owner, frameWidget, iconWidget, action, enabledColor, disabledColor.
        b.Fields(nav[action], [=, &b] {
            ScriptFieldBytes bytes;
            bytes.Reference(0, b.ref(promo)).Reference(0, b.ref(frame)).Reference(0, 0).Int(action);
            ColourFields(bytes, ColorRGBAf(1, 1, 1, 1));
            ColourFields(bytes, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
            return bytes.Bytes();
        });
    }
    // CrossPromoController: data (units, categories: filled when the game
    // data arrives), categories, root, featuredGrid,
    // featuredRoot, featuredContainer, featuredCards, categoryButtonPrefab,
    // singlePageRoot, categoryGrid, singleCard, spotlightCard, categoryRoot,
    // gridPageRoot, gridContainer, gridCards, arrow, panelTween,
    // previousButton, nextButton, hiddenValue, shownValue, restValue,
    // selectedCategoryKey, state (hidden), page, pageCount.
    b.Fields(promo, [=, &b] {
        ScriptFieldBytes bytes;
        bytes.Int(0).Int(0).Int(0).Reference(0, b.ref(promoRoot)).Reference(0, b.ref(featuredGrid))
            .Reference(0, b.ref(featuredRoot)).Reference(0, b.ref(featuredRoot->FindTransformComponent()))
            .Int((int32_t)featuredCards.size());
        for (MonoBehaviour* c : featuredCards)
            bytes.Reference(0, b.ref(c));
        bytes.Reference(0, b.ref(tabTemplate)).Reference(0, b.ref(singlePage)).Reference(0, b.ref(categoryGrid))
            .Reference(0, b.ref(singleCard)).Reference(0, b.ref(spotlightCard)).Reference(0, b.ref(categoryRoot))
            .Reference(0, b.ref(gridPage)).Reference(0, b.ref(gridPage->FindTransformComponent()))
            .Int((int32_t)gridCards.size());
        for (MonoBehaviour* c : gridCards)
            bytes.Reference(0, b.ref(c));
        return bytes.Reference(0, b.ref(arrow->FindTransformComponent())).Reference(0, b.ref(panelTween))
            .Reference(0, b.ref(nav[1])).Reference(0, b.ref(nav[2])).Float(0.0f).Float(1.0f).Float(1.0f).Text("")
            .Int(0).Int(0).Int(0).Bytes();
    });

    // The introduction: two pages, each in a layout of its own (text, button
    // label, picture); a tap on the drawn page (its window, with the button's
    // label inside it) turns it.
    if (options.introduction)
    {
        Qorta::GameObject* storiesObject = b.make("Stories", screens);
        MonoBehaviour* stories = b.script(storiesObject, "StoryController");
        struct Layout
        {
            Qorta::GameObject* root;
            MonoBehaviour *text, *button, *picture;
        } layouts[2];
        for (int i = 0; i < 2; ++i)
        {
            const std::string n = std::to_string(i + 1);
            Layout& layout = layouts[i];
            layout.root = hidden(b.make(S::kStoryPages[i], storiesObject));
            sprite(layout.root);
            AddTapBox(*layout.root, S::WidgetOf(S::kStoryPages[i]).width, S::WidgetOf(S::kStoryPages[i]).height);
            MonoBehaviour* relay = b.script(layout.root, "StoryTapRelay");
            b.Fields(relay, [=, &b] { return ScriptFieldBytes().Reference(0, b.ref(stories)).Bytes(); });
            layout.picture = textureWidget(at(b.make(("Story Picture " + n).c_str(), layout.root), S::StoryPictureAt().x,
                                              S::StoryPictureAt().y),
                                           S::kStoryPictureWidth, S::kStoryPictureHeight);
            layout.text = label(at(b.make(("Story Text " + n).c_str(), layout.root), 0.0f, 40.0f), "");
            layout.button = label(at(b.make(("Story Button " + n).c_str(), layout.root), 0.0f, -40.0f), "");
        }
        // StoryController: pageLayouts (textLabel, buttonLabel, picture, root,
        // id), stories (pages (pictureName, textKey, layoutId), id,
        // hasEndLabel, hasAltEndLabel), currentPages, currentStory,
        // currentLayout (none yet), charsPerSecond, extraReadSeconds,
        // checkDelay, pageIndex, buttonVisible, showing, readTimerPending, storyId.
        b.Fields(stories, [=, &b] {
            ScriptFieldBytes bytes;
            bytes.Int(2);
            for (int i = 0; i < 2; ++i)
                bytes.Reference(0, b.ref(layouts[i].text)).Reference(0, b.ref(layouts[i].button))
                    .Reference(0, b.ref(layouts[i].picture)).Reference(0, b.ref(layouts[i].root)).Int(i + 1);
            bytes.Int(1).Int(2);
            for (int i = 0; i < 2; ++i)
                bytes.Text(S::kStoryPictures[i]).Text(S::kStoryTextKeys[i]).Int(i + 1);
            bytes.Int(1).Bool(true).Bool(false);
            bytes.Int(0).Int(0).Int(0).Bool(false).Bool(false).Reference(0, 0).Reference(0, 0).Reference(0, 0)
                .Reference(0, 0).Int(0);
            return bytes.Int(20).Float(S::kStoryReadSeconds).Float(1.0f).Int(0).Bool(false).Bool(false).Bool(false).Int(0)
                .Bytes();
        });
    }
    b.script(b.make("Bonus Mode", nullptr), "BonusModeController");
}

// The play field (DataFolderPlayField). atlasMaterial is the local ID of the
// atlas material in the scene's external file materialFile; fontFile is the
// default resources' file (0: no built-in font); clipCount clips from local ID
// firstClip in materialFile are the sounds' (DataFolderPlayFieldSounds).
void AddPlayField(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                  const SaveObjects& save, const DataFolderOptions::PlayFieldOptions& options, int materialFile,
                  int32_t atlasMaterial, int fontFile, int32_t firstClip, int clipCount)
{
    using F = DataFolderPlayField;
    for (const char* name : kPlayFieldScripts)
        if (ScriptNamed(save, name) == nullptr)
            return;
    if (ScriptNamed(save, "SaveDataController") == nullptr || Object::FindClassRecord(kClassCamera) == nullptr ||
        Object::FindClassRecord(kClassBoxCollider2D) == nullptr)
        return;
    std::vector<Qorta::GameObject*> order;
    std::vector<std::pair<MonoBehaviour*, std::string>> fields;
    std::map<const Object*, int32_t> ids;
    auto ref = [&ids](const Object* object) { return ids.at(object); };
    auto make = [&](const char* name, Qorta::GameObject* parent) {
        Qorta::GameObject* gameObject = NewGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
        {
            gameObject->SetLayer(F::kLayer);
            gameObject->FindTransformComponent()->SetParent(parent->FindTransformComponent());
        }
        else
            roots.push_back(gameObject);
        order.push_back(gameObject);
        return gameObject;
    };
    auto script = [&](Qorta::GameObject* gameObject, const char* name) {
        return AddScript(*gameObject, *ScriptNamed(save, name));
    };

    Qorta::GameObject* root = make("Field Root", nullptr);
    root->SetLayer(F::kLayer);
    MonoBehaviour* screenRoot = script(root, "UIScreenRoot");
    Qorta::GameObject* viewer = make("Field Camera", root);
    AddComponentsByNames(*viewer, std::vector<const char*>{"Camera", nullptr}.data());
    viewer->FindTransformComponent()->SetLocalPosition(Vector3f(0.0f, 0.0f, -500.0f));
    if (auto* camera = static_cast<Camera*>(viewer->FindComponentExactClass(kClassCamera)))
    {
        camera->ResetToDefaults();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(F::Background());
        camera->SetCullingMask(1u << F::kLayer);
        camera->SetEnabledStored(true);
    }
    MonoBehaviour* input = script(viewer, "UICamera");
    Qorta::GameObject* field = make("Field", root);
    MonoBehaviour* panel = script(field, "UIPanel");

    struct Creature
    {
        Qorta::GameObject* object;
        MonoBehaviour *sprite, *tween, *behaviour, *relay;
        // Shows the state's frames in turn; the creature sets its prefix and rate.
        MonoBehaviour* flipbook = nullptr;
        // The catcher's: from its silhouette back to its lit colour.
        MonoBehaviour* reveal = nullptr;
    };
    std::vector<Creature> creatures;
    for (int n = 0; n <= options.creatures; ++n)
    {
        const bool catcher = n == options.creatures;
        const std::string name = catcher ? std::string("Catcher") : "Creature " + std::to_string(n + 1);
        Creature c{make(name.c_str(), field), nullptr, nullptr, nullptr, nullptr};
        c.sprite = script(c.object, "UISpriteWidget");
        c.flipbook = script(c.object, "UISpriteFlipbook");
        c.tween = script(c.object, "UIPositionTween");
        // A tween plays once enabled: the creature starts its moves itself.
        c.tween->SetEnabledStored(false);
        if (catcher)
        {
            c.reveal = script(c.object, "UIColorTween");
            c.reveal->SetEnabledStored(false);
        }
        c.behaviour = script(c.object, "CreaturesResponseController");
        if (!catcher)
        {
            c.relay = script(c.object, "CreatureTapRelay");
            AddComponentsByNames(*c.object, std::vector<const char*>{"BoxCollider2D", nullptr}.data());
            if (auto* box = static_cast<BoxCollider2D*>(c.object->FindComponentExactClass(kClassBoxCollider2D)))
            {
                box->SetSize(Vector2f((float)F::kSpriteSize, (float)F::kSpriteSize));
                box->SetIsTrigger(true);
            }
            // Pooled: the spawner brings it to the field.
            c.object->SetActive(false);
        }
        if (catcher)
            c.object->FindTransformComponent()->SetLocalPosition((options.catcherMin + options.catcherMax) * 0.5f);
        creatures.push_back(c);
    }
    Qorta::GameObject* atlasObject = make("Field Atlas", nullptr);
    MonoBehaviour* atlas = script(atlasObject, "UISpriteAtlas");
    MonoBehaviour* saves = script(make("Saves", nullptr), "SaveDataController");
    MonoBehaviour* director = script(make("Director", nullptr), "GameDirector");
    MonoBehaviour* spawner = script(make("Spawner", nullptr), "CreatureSpawnController");
    MonoBehaviour* celebration = script(make("Celebration", nullptr), "StageCelebration");
    MonoBehaviour* catching = script(make("Catching", nullptr), "CatchController");
    MonoBehaviour* audio = nullptr;
    MonoBehaviour* sounds = nullptr;
    std::vector<AudioSource*> audioSources;
    if (clipCount > 0)
    {
        // The controller lives on for the run with the listener beside its sources.
        Qorta::GameObject* audioObject = make("Audio", nullptr);
        AddComponentsByNames(*audioObject, std::vector<const char*>{"AudioListener", nullptr}.data());
        if (auto* listener = static_cast<AudioListener*>(audioObject->FindComponentExactClass(kClassAudioListener)))
            listener->SetEnabledStored(true);
        audio = script(audioObject, "AudioController");
        // Its two sources, which play only when asked (a source of its own
        // making would start on waking, with no clip).
        for (const char* name : {"Music Source", "Sound Source"})
        {
            Qorta::GameObject* holder = make(name, audioObject);
            AddComponentsByNames(*holder, std::vector<const char*>{"AudioSource", nullptr}.data());
            if (auto* source = static_cast<AudioSource*>(holder->FindComponentExactClass(kClassAudioSource)))
            {
                source->SetEnabledStored(true);
                source->SetPlayOnAwake(false);
                audioSources.push_back(source);
            }
        }
        sounds = script(make("Sounds", nullptr), "ClipLibrary");
    }
    FieldBuild screens{make, script, ref, &fields, {}, atlas};
    MonoBehaviour* screensPanel = nullptr;
    AddPlayFieldScreens(screens, root, options, materialFile, atlasMaterial, fontFile, screensPanel);

    PlanLocalIDs(order, localID, ids);
    for (const std::function<void()>& write : screens.deferred)
        write();

    // UIScreenRoot: scaleMode (1: a fixed virtual height), fixedHeight,
    // heightFloor, heightCeiling, densityCorrection, portraitCompensation.
    fields.emplace_back(screenRoot, ScriptFieldBytes().Int(1).Int(F::kVirtualHeight).Int(320).Int(1536).Bool(false).Bool(false).Bytes());
    // UICamera: the three axes, hitMode (3: 2D colliders of widgets),
    // layerFilter, showHitDebug, mouse, touch, multi-touch, keys, gamepad,
    // holdTipOnMove, tipDelay, the drag and click distances (mouse, touch),
    // hitRange, the confirm and back keys, tipTarget, tipDueTime, nextHoverProbe.
    fields.emplace_back(input, ScriptFieldBytes()
                                   .Text("Mouse ScrollWheel").Text("Vertical").Text("Horizontal")
                                   .Int(3).Int(-1).Bool(false)
                                   .Bool(true).Bool(true).Bool(true).Bool(true).Bool(true).Bool(true)
                                   .Float(1.0f).Float(4.0f).Float(10.0f).Float(40.0f).Float(40.0f).Float(-1.0f)
                                   .Int(13).Int(330).Int(27).Int(331)
                                   .Reference(0, 0).Float(0.0f).Float(0.0f)
                                   .Bytes());
    // UIPanel: the rect's fields, emitNormals, staticWidgets,
    // keepCullingInMotion, stableBatchBounds, sidesFromView, exactSizeBuffers,
    // queueMode (sequential), queueStart, alpha, clipMode (off), clipRect,
    // clipFeather, depth, sortingOrder, clipShift.
    {
        ScriptFieldBytes bytes;
        // The screens' panel draws after the field's: its windows cover the creatures.
        for (int depth : {0, 1})
        {
            ScriptFieldBytes bytes;
            RectFields(bytes).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Bool(false).Int(0).Int(3000);
            bytes.Float(1.0f).Int(0).Float(0.0f).Float(0.0f).Float(300.0f).Float(200.0f).Float(4.0f).Float(4.0f)
                .Int(depth).Int(0).Float(0.0f).Float(0.0f);
            fields.emplace_back(depth == 0 ? panel : screensPanel, bytes.Bytes());
        }
    }
    for (size_t n = 0; n < creatures.size(); ++n)
    {
        const Creature& c = creatures[n];
        const bool catcher = c.relay == nullptr;
        // The creature picks its atlas, sprite and size when it wakes; its
        // collider follows the size. The catcher starts lit.
        fields.emplace_back(c.sprite, SpriteWidgetFields(true, catcher ? F::LitColour() : ColorRGBAf(1, 1, 1, 1)));
        // UIPositionTween: easeCurve (keys (0, 0, 0, 1) and (1, 1, 1, 0),
        // clamped both ways), finishedHandlers (the creature wires its own),
        // finishTarget, finishMessage, easing, repeatMode, useRealTime,
        // startDelay, durationSeconds, steeperEase, groupId, from, to, worldSpace.
        fields.emplace_back(c.tween, ScriptFieldBytes()
                                         .Int(2).Float(0.0f).Float(0.0f).Float(0.0f).Float(1.0f)
                                         .Float(1.0f).Float(1.0f).Float(1.0f).Float(0.0f).Int(2).Int(2)
                                         .Int(0).Reference(0, 0).Text("").Int(0).Int(0).Bool(true)
                                         .Float(0.0f).Float(1.0f).Bool(false).Int(0)
                                         .Vector(Vector3f(0, 0, 0)).Vector(Vector3f(0, 0, 0)).Bool(false)
                                         .Bytes());
        // UISpriteFlipbook: mFramePrefix (set by the creature), targetSprite,
        // mFrameRate, mRepeat, fitAfterChange (the creature keeps its size).
        fields.emplace_back(c.flipbook, ScriptFieldBytes()
                                            .Text("")
                                            .Reference(0, ref(c.sprite))
                                            .Int(30)
                                            .Bool(true)
                                            .Bool(false)
                                            .Bytes());
        // CreaturesResponseController: animation (the flipbook),
        // sprite, moveTween, stageLooks (stage s in look s - 1), spritePrefix,
        // the reveal tweens, atlases (one a look, all the field's atlas),
        // alternateAtlases, role, lookIndex, state, wanderMin, wanderMax,
        // canRoam, caughtTimeout, approachDuration, busy, fastMode,
        // fastFactor, fastDuration, litColor, shadowColor, artFacesRight.
        ScriptFieldBytes behaviour;
        behaviour.Reference(0, ref(c.flipbook)).Reference(0, ref(c.sprite)).Reference(0, ref(c.tween)).Int(F::kLooks);
        const int kind = options.mixedLooks ? int(n % F::kLooks) : 0;
        for (int stage = 0; stage < F::kLooks; ++stage)
            behaviour.Bool(false).Int((std::max(0, stage - 1) + kind) % F::kLooks);
        behaviour.Text(DataFolderGameStartup::kCreaturePrefix)
            .Reference(0, c.reveal != nullptr ? ref(c.reveal) : 0)
            .Reference(0, 0)
            .Int(F::kLooks);
        for (int look = 0; look < F::kLooks; ++look)
            behaviour.Reference(0, ref(atlas));
        behaviour.Int(0).Int(catcher ? 1 : 0).Int(0).Int(0)
            .Vector(catcher ? options.catcherMin : F::FieldMin()).Vector(catcher ? options.catcherMax : F::FieldMax()).Bool(true)
            .Float(30.0f).Float(0.25f).Bool(false).Bool(false).Int(5).Float(0.01f);
        ColourFields(behaviour, F::LitColour());
        ColourFields(behaviour, F::ShadowColour()).Int(0);
        fields.emplace_back(c.behaviour, behaviour.Bytes());
        // UIColorTween: the tween's fields, from, to.
        if (c.reveal != nullptr)
        {
            ScriptFieldBytes reveal;
            TweenFields(reveal, 0, "", F::kRevealSeconds);
            ColourFields(reveal, F::ShadowColour());
            ColourFields(reveal, F::LitColour());
            fields.emplace_back(c.reveal, reveal.Bytes());
        }
        if (!catcher)
            fields.emplace_back(c.relay, ScriptFieldBytes().Reference(0, ref(c.behaviour)).Bytes());
    }
    // UISpriteAtlas: atlasMaterial, sprites (name; x, y from the top, width,
    // height; borders and paddings 0), replacementAtlas, legacySprites,
    // pixelSize, legacyCoordinates.
    {
        ScriptFieldBytes bytes;
        using S = DataFolderPlayFieldScreens;
        const std::vector<std::string>& screenSprites = S::SpriteNames();
        bytes.Reference(materialFile, atlasMaterial).Int(F::kCreatureCells + (int32_t)screenSprites.size());
        const int inset = (F::kCell - F::kSpriteSize) / 2;
        for (int cell = 0; cell < F::kCreatureCells; ++cell)
        {
            int look, state, frame;
            F::CellSprite(cell, look, state, frame);
            bytes.Text(F::FrameName(look, state, frame))
                .Int(cell % F::kCellsPerRow * F::kCell + inset)
                .Int(cell / F::kCellsPerRow * F::kCell + inset)
                .Int(F::kSpriteSize)
                .Int(F::kSpriteSize);
            for (int i = 0; i < 8; ++i)
                bytes.Int(0);
        }
        for (int cell = 0; cell < (int)screenSprites.size(); ++cell)
        {
            bytes.Text(screenSprites[(size_t)cell])
                .Int(cell % S::kSpriteCellsPerRow * S::kSpriteCell)
                .Int(F::kCreatureRows * F::kCell + cell / S::kSpriteCellsPerRow * S::kSpriteCell)
                .Int(S::kSpriteCell)
                .Int(S::kSpriteCell);
            for (int i = 0; i < 8; ++i)
                bytes.Int(0);
        }
        bytes.Reference(0, 0).Int(0).Float(1.0f).Int(0);
        fields.emplace_back(atlas, bytes.Bytes());
    }
    // AudioController: musicSource, soundSource (none: it makes its own),
    // musicClipList, soundClipList; ClipLibrary: clips (name, clip),
    // firstMusic, secondMusic.
    if (audio != nullptr)
    {
        ScriptFieldBytes controller;
        for (size_t i = 0; i < 2; ++i)
            controller.Reference(0, i < audioSources.size() ? ref(audioSources[i]) : 0);
        fields.emplace_back(audio, controller.Int(0).Int(0).Bytes());
        ScriptFieldBytes bytes;
        bytes.Int(clipCount);
        for (int i = 0; i < clipCount; ++i)
            bytes.Text(DataFolderPlayFieldSounds::kClips[i].name).Reference(materialFile, firstClip + i);
        fields.emplace_back(sounds, bytes.Reference(0, 0).Reference(0, 0).Bytes());
    }
    // SaveDataController: the record (ratedVersions, stage, points,
    // bonusPoints) before any load, and its file.
    fields.emplace_back(saves, ScriptFieldBytes().Int(0).Int(1).Int(0).Int(0).Text("playerdata.txt").Bytes());
    // GameDirector: stageThresholds, pointsPerPop, bonusSpawnInterval,
    // normalSpawnInterval, bonusDuration, bonusPointsNeeded, firstRunAdDelay,
    // interstitialPushBack, videoPushBack, ratingPromptPending, adsStoppedForBonus.
    fields.emplace_back(director, ScriptFieldBytes()
                                      .Ints({0, 10, 20, 30}).Int(options.pointsPerPop).Float(1.0f).Float(15.0f).Int(20).Int(2)
                                      .Float(180.0f).Float(10.0f).Float(20.0f).Bool(false).Bool(false)
                                      .Bytes());
    // CreatureSpawnController: pool (every creature), active, wanderMin,
    // wanderMax, spawnInterval.
    {
        ScriptFieldBytes bytes;
        bytes.Int(options.creatures);
        for (int n = 0; n < options.creatures; ++n)
            bytes.Reference(0, ref(creatures[n].object));
        bytes.Int(0).Vector(options.spawnMin).Vector(options.spawnMax).Float(1.0f);
        fields.emplace_back(spawner, bytes.Bytes());
    }
    // StageCelebration: particles (none yet), duration, playing.
    fields.emplace_back(celebration, ScriptFieldBytes().Int(0).Float(3.5f).Bool(false).Bytes());
    // CatchController: catcher, spawner, celebration, queue.
    fields.emplace_back(catching, ScriptFieldBytes()
                                      .Reference(0, ref(creatures.back().behaviour))
                                      .Reference(0, ref(spawner))
                                      .Reference(0, ref(celebration))
                                      .Int(0)
                                      .Bytes());

    for (Qorta::GameObject* gameObject : order)
    {
        std::vector<std::pair<const Object*, const std::string*>> listed;
        for (const auto& entry : fields)
            if (entry.first->GetGameObjectPtr() == gameObject)
                listed.emplace_back(entry.first, &entry.second);
        AddWithFields(writer, localID, *gameObject, listed);
    }
}

} // namespace

std::string SaveDefaultsStoredFields(const DataFolderOptions::SaveDefaults& defaults)
{
    return ScriptFieldBytes()
        .Text(defaults.firstPlatformFolder)
        .Text(defaults.secondPlatformFolder)
        .Text(defaults.encryptionPassword)
        .Text(defaults.webUsername)
        .Text(defaults.webPassword)
        .Int(defaults.streamToFile)
        .Bool(defaults.encrypt)
        .Int(defaults.encryptionType)
        .Int(defaults.bufferSize)
        .Bytes();
}

// XML text with the five characters it must escape escaped.
std::string XmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string AppConfigXml(const DataFolderOptions::AppConfigKeys& keys)
{
    const std::pair<const char*, const std::string*> kFields[] = {
        {"identifier", &keys.identifier},
        {"version", &keys.version},
        {"storeAppId", &keys.storeAppId},
        {"ownUrlScheme", &keys.ownUrlScheme},
        {"mediationPublisherId", &keys.mediationPublisherId},
        {"analyticsKey", &keys.analyticsKey},
        {"interstitialAppId", &keys.interstitialAppId},
        {"interstitialAppSignature", &keys.interstitialAppSignature},
        {"backendAppId", &keys.backendAppId},
        {"backendApiKey", &keys.backendApiKey},
        {"webPageUrl", &keys.webPageUrl},
        {"videoAdAppId", &keys.videoAdAppId},
        {"videoAdVideoZone", &keys.videoAdVideoZone},
        {"videoAdRewardedZone", &keys.videoAdRewardedZone},
        {"saveWebUrl", &keys.saveWebUrl},
        {"saveWebUsername", &keys.saveWebUsername},
        {"saveWebPassword", &keys.saveWebPassword},
        {"name", &keys.name},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AppConfig>\n";
    for (const auto& field : kFields)
        xml += std::string("  <") + field.first + ">" + XmlEscaped(*field.second) + "</" + field.first + ">\n";
    return xml + "</AppConfig>\n";
}

bool SetAppConfigKey(DataFolderOptions::AppConfigKeys& keys, const std::string& name, const std::string& value)
{
    const std::pair<const char*, std::string DataFolderOptions::AppConfigKeys::*> kKeys[] = {
        {"name", &DataFolderOptions::AppConfigKeys::name},
        {"identifier", &DataFolderOptions::AppConfigKeys::identifier},
        {"version", &DataFolderOptions::AppConfigKeys::version},
        {"storeAppId", &DataFolderOptions::AppConfigKeys::storeAppId},
        {"ownUrlScheme", &DataFolderOptions::AppConfigKeys::ownUrlScheme},
        {"mediationPublisherId", &DataFolderOptions::AppConfigKeys::mediationPublisherId},
        {"analyticsKey", &DataFolderOptions::AppConfigKeys::analyticsKey},
        {"interstitialAppId", &DataFolderOptions::AppConfigKeys::interstitialAppId},
        {"interstitialAppSignature", &DataFolderOptions::AppConfigKeys::interstitialAppSignature},
        {"backendAppId", &DataFolderOptions::AppConfigKeys::backendAppId},
        {"backendApiKey", &DataFolderOptions::AppConfigKeys::backendApiKey},
        {"webPageUrl", &DataFolderOptions::AppConfigKeys::webPageUrl},
        {"videoAdAppId", &DataFolderOptions::AppConfigKeys::videoAdAppId},
        {"videoAdVideoZone", &DataFolderOptions::AppConfigKeys::videoAdVideoZone},
        {"videoAdRewardedZone", &DataFolderOptions::AppConfigKeys::videoAdRewardedZone},
        {"saveWebUrl", &DataFolderOptions::AppConfigKeys::saveWebUrl},
        {"saveWebUsername", &DataFolderOptions::AppConfigKeys::saveWebUsername},
        {"saveWebPassword", &DataFolderOptions::AppConfigKeys::saveWebPassword},
    };
    for (const auto& key : kKeys)
    {
        if (name == key.first)
        {
            keys.*key.second = value;
            return true;
        }
    }
    return false;
}

std::string DefaultGameDataXml()
{
    // One promoted application of every placement: the paged one in the
    // one-application tab (layout 0), the others in the grid tab (layout 1).
    // The addresses never resolve, so a panel that opens fetches nothing.
    std::string units;
    for (const char* type : {"Featured", "Listed", "Paged", "Spotlight"})
    {
        const std::string name = std::string("promo") + type;
        const std::string address = "https://promo.qorta.invalid/" + name;
        units += std::string("      <QVUnitData><categoryKey>") + (std::string(type) == "Paged" ? "games" : "apps") +
                 "</categoryKey><urlScheme>" + name + "://</urlScheme><storeUrl>" + address +
                 "</storeUrl><iconUrl>" + address + ".png</iconUrl><largeIconUrl>" + address +
                 "@2x.png</largeIconUrl><type>" + type + "</type></QVUnitData>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<GameData>\n"
           "  <adSettings>\n"
           "    <networkWeights>\n"
           "      <AdNetworkWeight><network>InterstitialNetwork</network><weight>1</weight></AdNetworkWeight>\n"
           "      <AdNetworkWeight><network>MediationNetwork</network><weight>1</weight></AdNetworkWeight>\n"
           "    </networkWeights>\n"
           "    <interstitialInterval>-1</interstitialInterval>\n"
           "    <videoInterval>-1</videoInterval>\n"
           "    <rewardedInterval>-1</rewardedInterval>\n"
           "  </adSettings>\n"
           "  <settings />\n"
           "  <promotion>\n"
           "    <units>\n" +
           units +
           "    </units>\n"
           "    <categories>\n"
           "      <QVCategoryProfile><key>games</key><spriteName>tab_games</spriteName><order>0</order><layout>0</layout></QVCategoryProfile>\n"
           "      <QVCategoryProfile><key>apps</key><spriteName>tab_apps</spriteName><order>1</order><layout>1</layout></QVCategoryProfile>\n"
           "    </categories>\n"
           "  </promotion>\n"
           "  <version>1</version>\n"
           "  <adKind>-1</adKind>\n"
           "</GameData>\n";
}

std::string LegacySaveDefaultsStoredFields(const std::string& password)
{
    // The other fields keep the values the class gives them.
    return ScriptFieldBytes()
        .Text("brwold")
        .Text(password)
        .Text("brenwick-legacy")
        .Text("")
        .Text("")
        .Int(4098)
        .Float(10.0f)
        .Int(0)
        .Int(0)
        .Int(0)
        .Bytes();
}

const std::vector<std::string>& DataFolderGameScenePaths()
{
    static const std::vector<std::string> kPaths = {"Assets/Scenes/Startup.scene",
                                                    std::string("Assets/Scenes/") + DataFolderGameStartup::kPlayScene + ".scene"};
    return kPaths;
}

const std::vector<std::string>& DataFolderPluginScenePaths()
{
    static const std::vector<std::string> kPaths = {"Assets/Plugin/Menu.scene",    "Assets/Plugin/Screen1.scene",
                                                    "Assets/Plugin/Screen2.scene", "Assets/Plugin/Screen3.scene",
                                                    "Assets/Plugin/Screen4.scene", "Assets/Plugin/Screen5.scene"};
    return kPaths;
}

namespace
{
// The tour's terrain scene (DataFolderTerrain): its camera, light and ambient,
// the terrain's assets and a behaviour running the built-in "Terrain" script
// over them. The tree shader is the first scene's shared asset.
void AddDemoTerrainScene(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         std::vector<Object*>& assets, const std::vector<std::pair<Shader*, std::string>>& sharedShaders,
                         MonoScript& script)
{
    using T = DataFolderTerrain;
    if (Object::FindClassRecord(kClassCamera) == nullptr || Object::FindClassRecord(kClassLight) == nullptr ||
        Object::FindClassRecord(kClassRenderSettings) == nullptr)
        return;
    Shader* treeShader = nullptr;
    const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
    for (size_t i = 0; i < sharedShaders.size(); ++i)
        if (sharedShaders[i].second == "Nature/Terrain/Tree")
        {
            treeShader = sharedShaders[i].first;
            writer.MapExternalObject(treeShader->GetInstanceID(), sharedFile, (int32_t)(kUiKitShaderFirstLocalID + (int64_t)i));
        }
    const DataFolderTerrainAssets terrain = NewDataFolderTerrainAssets(treeShader, assets);
    if (terrain.data == nullptr)
        return;

    auto* renderSettings = static_cast<RenderSettings*>(
        Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault));
    renderSettings->ResetToDefaults();
    const float ambient = DataFolderDemoFrame::kAmbient;
    renderSettings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1.0f));
    writer.AddObject(++localID, *renderSettings);
    assets.push_back(renderSettings);

    Qorta::GameObject* camera = NewGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    auto* cameraComponent = static_cast<Camera*>(camera->FindComponentExactClass(kClassCamera));
    cameraComponent->ResetToDefaults();
    cameraComponent->SetClearFlags(kCameraClearSolidColor);
    cameraComponent->SetBackgroundColor(T::Background());
    cameraComponent->SetEnabledStored(true);
    Qorta::GameObject* light = NewGameObjectWithComponents("Terrain Light", "Transform", "Light", nullptr);
    auto* lightComponent = static_cast<Light*>(light->FindComponentExactClass(kClassLight));
    lightComponent->ResetToDefaults();
    lightComponent->SetType(kLightDirectional);
    lightComponent->SetColor(DataFolderDemoFrame::LightColor());
    lightComponent->SetIntensity(DataFolderDemoFrame::kLightIntensity);
    // Without shadows the ground's colour is the splat blend's alone.
    lightComponent->SetShadowType(0);
    lightComponent->SetEnabledStored(true);
    light->FindTransformComponent()->SetLocalRotation(DataFolderDemoFrame::LightRotation());

    // What the data refers to before the data.
    for (Object* object : terrain.stored)
        writer.AddObject(++localID, *object);
    WriteGameObject(writer, localID, *terrain.treePrefab);
    const int64_t dataID = ++localID;
    writer.AddObject(dataID, *terrain.data);

    // The terrain behaviour refers to the built-in script in the default resources.
    const int resourcesFile = writer.AddExternalFile(std::string("library/") + kDefaultResourcesFileName);
    writer.MapExternalObject(script.GetInstanceID(), resourcesFile, (int32_t)kTerrainScriptLocalID);
    Qorta::GameObject* ground = NewGameObjectWithComponents("Demo Terrain", "Transform", nullptr);
    ground->FindTransformComponent()->SetLocalPosition(T::Position());
    MonoBehaviour* behaviour = AddScript(*ground, script);
    // The Terrain script's stored fields in declaration order: the data, no
    // material template, the tree, detail and height-map settings, shadows,
    // lightmap index and size, trees and foliage drawn, detail patches collected.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)dataID)
                                   .Reference(0, 0)
                                   .Float(5000.0f)
                                   .Float(50.0f)
                                   .Float(5.0f)
                                   .Int(50)
                                   .Float(80.0f)
                                   .Float(1.0f)
                                   .Float(1.0f)
                                   .Float(1000.0f)
                                   .Int(0)
                                   .Bool(true)
                                   .Int(-1)
                                   .Int(1024)
                                   .Bool(true)
                                   .Bool(true)
                                   .Bytes();
    for (Qorta::GameObject* gameObject : {camera, light})
        WriteGameObject(writer, localID, *gameObject);
    AddWithFields(writer, localID, *ground, {{behaviour, &fields}});
    for (Qorta::GameObject* gameObject : {terrain.treePrefab, camera, light, ground})
        roots.push_back(gameObject);
}
} // namespace

const std::vector<std::string>& DataFolderScenePaths()
{
    static const std::vector<std::string> kPaths = {"Assets/Scenes/Title.scene", "Assets/Scenes/Game.scene",
                                                    "Assets/Scenes/Results.scene", "Assets/Scenes/Terrain.scene"};
    return kPaths;
}

bool WriteDataFolder(const std::string& dataFolder, const DataFolderOptions& options, std::string& error)
{
    std::filesystem::path folder(dataFolder);
    std::error_code code;
    std::filesystem::create_directories(folder / "Managed", code);
    if (code)
    {
        error = "could not create " + (folder / "Managed").string();
        return false;
    }

    std::vector<Object*> managers;
    std::vector<Qorta::GameObject*> sceneRoots;
    bool written = true;

    // The shared assets: the preload list first, then the save kit's scripts and prefab.
    SaveObjects save;
    const bool scripted = !options.gameAssemblies.empty();
    PreloadData* preload = static_cast<PreloadData*>(
        Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, kCreateObjectDefault));
    managers.push_back(preload);
    SerializedFileWriter shared;
    int64_t sharedID = kPreloadDataLocalID;
    shared.AddObject(sharedID, *preload);
    if (scripted)
    {
        if (!MakeSaveObjects(save, options))
        {
            error = "the scripting manager's class is not registered";
            return false;
        }
        managers.push_back(save.manager);
        for (MonoScript* script : save.scripts)
        {
            shared.AddObject(++sharedID, *script);
            save.sharedIDs.emplace_back(script->GetInstanceID(), sharedID);
            managers.push_back(script);
        }
        save.sharedIDs.emplace_back(save.prefab->GetInstanceID(), sharedID + 1);
        AddWithScriptFields(shared, sharedID, *save.prefab, save);
        for (const std::pair<std::string, TextAsset*>& text : save.texts)
        {
            shared.AddObject(++sharedID, *text.second);
            save.sharedIDs.emplace_back(text.second->GetInstanceID(), sharedID);
            managers.push_back(text.second);
        }
        for (const std::pair<std::string, Texture2D*>& texture : save.textures)
        {
            shared.AddObject(++sharedID, *texture.second);
            save.sharedIDs.emplace_back(texture.second->GetInstanceID(), sharedID);
            managers.push_back(texture.second);
        }
        sceneRoots.push_back(save.prefab);
        sceneRoots.push_back(save.legacy);
        if (save.tour != nullptr)
            sceneRoots.push_back(save.tour);
    }

    // The "Diffuse" shader and a material drawn with it; the script mapper
    // names the shader.
    Shader* diffuse = NewShaderAsset(DiffuseShaderText());
    // The deferred lighting light shader lives in the default resources; the
    // script mapper names it for the cameras that light through the pre-pass.
    Shader* prePassLighting = NewShaderAsset(PrePassLightingShaderText());
    if (prePassLighting != nullptr)
        managers.push_back(prePassLighting);
    // Its companions: the main light's screen-space shadow and the
    // depth-normals texture.
    Shader* collectShadows = NewShaderAsset(PrePassCollectShadowsShaderText());
    if (collectShadows != nullptr)
        managers.push_back(collectShadows);
    Shader* combineDepthNormals = NewShaderAsset(CombineDepthNormalsShaderText());
    if (combineDepthNormals != nullptr)
        managers.push_back(combineDepthNormals);
    Qorta::Material* diffuseMaterial = nullptr;
    if (diffuse != nullptr)
    {
        managers.push_back(diffuse);
        shared.AddObject(kDiffuseShaderLocalID, *diffuse);
        diffuseMaterial = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        diffuseMaterial->SetObjectName("Default-Diffuse");
        diffuseMaterial->SetShader(diffuse);
        diffuseMaterial->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = ColorRGBAf(1, 1, 1, 1);
        managers.push_back(diffuseMaterial);
        shared.AddObject(kDiffuseMaterialLocalID, *diffuseMaterial);
    }
    // The demo line draws in its vertices' colour (the script's orange).
    Shader* lineShader = NewShaderAsset(VertexColorShaderText());
    Qorta::Material* lineMaterial = nullptr;
    if (lineShader != nullptr)
    {
        managers.push_back(lineShader);
        shared.AddObject(kLineShaderLocalID, *lineShader);
        lineMaterial = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        lineMaterial->SetObjectName("Line");
        lineMaterial->SetShader(lineShader);
        managers.push_back(lineMaterial);
        shared.AddObject(kLineMaterialLocalID, *lineMaterial);
    }

    // The UI kit's batches and the canvas's default materials find their
    // shaders by name (the kit's first: the play field draws with it).
    std::vector<std::pair<Shader*, std::string>> uiKitShaders;
    std::vector<UiKitShader> byName = UiKitShaderTexts();
    byName.push_back({"UI/Default", UIDefaultShaderText()});
    byName.push_back({"UI/Default Font", UIDefaultFontShaderText()});
    // The terrain's base map and splat passes are found by name as well (the
    // first pass last: it names the other two).
    byName.push_back({"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap", TerrainBaseMapShaderText()});
    byName.push_back({"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", TerrainAddPassShaderText()});
    byName.push_back({"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", TerrainFirstPassShaderText()});
    // The detail renderers' three shaders, the tree billboards' and the trees'.
    for (const auto& [name, text] : TerrainDetailAndTreeShaderTexts())
        byName.push_back({name, text});
    for (const UiKitShader& kit : byName)
        if (Shader* shader = NewShaderAsset(kit.name == kUiKitBaseShaderName ? UiKitBaseShaderText() : kit.text))
        {
            managers.push_back(shader);
            shared.AddObject(kUiKitShaderFirstLocalID + (int64_t)uiKitShaders.size(), *shader);
            uiKitShaders.emplace_back(shader, kit.name);
        }
    StoreNamedShaderDependencies(uiKitShaders);

    // The built-in font's objects, filled below with the default resources;
    // the first scene's text refers to them there.
    std::ifstream fontFile(DataFolderBuiltinFont::kSource, std::ios::binary);
    const std::string fontBytes((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
    Shader* fontShader = NewShaderAsset(FontShaderText());
    auto* fontTexture =
        static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    auto* font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    auto* fontMaterial = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    for (Object* object : std::initializer_list<Object*>{ fontShader, fontTexture, font, fontMaterial })
        if (object != nullptr)
            managers.push_back(object);
    const bool builtinFont =
        !fontBytes.empty() && fontShader != nullptr && fontTexture != nullptr && font != nullptr && fontMaterial != nullptr;

    // The particle shader, its soft round texture and the material the demo
    // fountain draws with.
    const DataFolderParticleMaterial particles = NewDataFolderParticleMaterial();
    Shader* particleShader = particles.shader;
    Texture2D* particleTexture = particles.texture;
    Qorta::Material* particleMaterial = particles.material;
    if (particleMaterial != nullptr)
    {
        managers.push_back(particleShader);
        managers.push_back(particleTexture);
        managers.push_back(particleMaterial);
        shared.AddObject(kParticleShaderLocalID, *particleShader);
        shared.AddObject(kParticleTextureLocalID, *particleTexture);
        shared.AddObject(kParticleMaterialLocalID, *particleMaterial);
    }

    // The sprites' material: the texture (each renderer's sprite) times the
    // vertex colour (its tint). The default resources hold the same pair for
    // sprite renderers made at run time.
    Shader* spriteShader = NewShaderAsset(TextureTimesVertexColorShaderText("Sprites/Default", "Sprite Texture"));
    Qorta::Material* spriteMaterial = nullptr;
    if (spriteShader != nullptr)
    {
        managers.push_back(spriteShader);
        shared.AddObject(kSpriteShaderLocalID, *spriteShader);
        spriteMaterial = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        spriteMaterial->SetObjectName("Sprites-Default");
        spriteMaterial->SetShader(spriteShader);
        managers.push_back(spriteMaterial);
        shared.AddObject(kSpriteMaterialLocalID, *spriteMaterial);
    }

    // The copy blits draw with (image filters, intermediate targets): kept in
    // the default resources, found by name through the script mapper.
    Shader* blitCopyShader = NewShaderAsset(BlitCopyShaderText());
    if (blitCopyShader != nullptr)
        managers.push_back(blitCopyShader);
    // The halo manager's material is made from it, found by name.
    Shader* haloShader = NewShaderAsset(HaloShaderText());
    if (haloShader != nullptr)
        managers.push_back(haloShader);
    Shader* flareShader = NewShaderAsset(FlareShaderText());
    if (flareShader != nullptr)
        managers.push_back(flareShader);

    DemoTextures demo = MakeDemoTextures();
    for (Object* object : {(Object*)demo.texture, (Object*)demo.sprite, (Object*)demo.cubemap})
        if (object != nullptr)
            managers.push_back(object);
    if (demo.texture != nullptr)
        shared.AddObject(kDemoTextureLocalID, *demo.texture);
    if (demo.sprite != nullptr)
        shared.AddObject(kDemoSpriteLocalID, *demo.sprite);
    if (demo.cubemap != nullptr)
        shared.AddObject(kDemoCubemapLocalID, *demo.cubemap);

    const bool game = options.game && scripted;
    const bool plugins = options.pluginTests && scripted && !game;
    const bool persistence = options.persistenceScene && scripted && !game && !plugins;
    std::vector<SceneObjects> scenes(std::begin(kScenes), std::end(kScenes));
    if (game)
        scenes.assign(std::begin(kGameScenes), std::end(kGameScenes));
    else if (plugins)
        scenes.assign(std::begin(kPluginScenes), std::end(kPluginScenes));
    else if (persistence)
        scenes.assign(std::begin(kPluginScenes), std::begin(kPluginScenes) + 1);
    // The play field's atlas lives in the shared assets of its own scene,
    // which the loader reads with it.
    const PlayFieldAtlas fieldAtlas = game ? MakePlayFieldAtlas(uiKitShaders.empty() ? nullptr : uiKitShaders[0].first)
                                           : PlayFieldAtlas();
    for (Object* object : {(Object*)fieldAtlas.texture, (Object*)fieldAtlas.material})
        if (object != nullptr)
            managers.push_back(object);
    const std::vector<AudioClip*> fieldClips = game ? MakePlayFieldClips() : std::vector<AudioClip*>();
    for (AudioClip* clip : fieldClips)
        managers.push_back(clip);
    // The demo terrain's behaviour refers to the built-in "Terrain" script
    // (in the default resources) through this stand-in.
    MonoScript* terrainScript = nullptr;
    if (!game && !plugins && !persistence && save.tour != nullptr)
    {
        terrainScript = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
        terrainScript->SetObjectName("Terrain");
        terrainScript->Init(EngineString(), "Terrain", "QortaEngine", "QortaEngine.dll", false);
        managers.push_back(terrainScript);
    }
    for (size_t sceneIndex = 0; sceneIndex < scenes.size(); ++sceneIndex)
    {
        const SceneObjects& scene = scenes[sceneIndex];
        SerializedFileWriter writer;
        int64_t localID = 0;
        const bool firstScene = std::string(scene.fileName) == "mainData";
        // Every later scene gets shared assets of its own: the loader reads
        // "sharedassets<index>.assets" with the scene.
        if (!firstScene)
        {
            SerializedFileWriter levelShared;
            PreloadData* levelPreload = static_cast<PreloadData*>(
                Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, kCreateObjectDefault));
            managers.push_back(levelPreload);
            levelShared.AddObject(kPreloadDataLocalID, *levelPreload);
            const bool playField = game && sceneIndex == 1 && fieldAtlas.material != nullptr;
            const std::string levelSharedName = "sharedassets" + std::to_string(sceneIndex) + ".assets";
            if (playField)
            {
                const int firstShared = levelShared.AddExternalFile(kSharedAssetsFileName);
                levelShared.MapExternalObject(uiKitShaders[0].first->GetInstanceID(), firstShared,
                                              (int32_t)kUiKitShaderFirstLocalID);
                levelShared.AddObject(kPreloadDataLocalID + 1, *fieldAtlas.texture);
                levelShared.AddObject(kPreloadDataLocalID + 2, *fieldAtlas.material);
                for (size_t i = 0; i < fieldClips.size(); ++i)
                    levelShared.AddObject(kPreloadDataLocalID + 3 + (int64_t)i, *fieldClips[i]);
                // The scene's scripts are the first scene's shared assets'.
                const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
                for (const std::pair<int, int64_t>& stored : save.sharedIDs)
                    writer.MapExternalObject(stored.first, sharedFile, (int32_t)stored.second);
                const int levelFile = writer.AddExternalFile(levelSharedName);
                // The labels' built-in font.
                int resourcesFile = 0;
                if (builtinFont)
                {
                    resourcesFile = writer.AddExternalFile(std::string("library/") + kDefaultResourcesFileName);
                    writer.MapExternalObject(font->GetInstanceID(), resourcesFile, (int32_t)kBuiltinFontLocalID);
                }
                AddPlayField(writer, localID, sceneRoots, save, options.playField, levelFile, (int32_t)(kPreloadDataLocalID + 2),
                             resourcesFile, (int32_t)(kPreloadDataLocalID + 3), (int)fieldClips.size());
            }
            written = written && WriteFile(folder / levelSharedName, levelShared.Build(), error);
        }
        // The demo's pieces, which a game build's start-up scene leaves out.
        const bool demoScene = firstScene && !game && !plugins && !persistence;
        int resourcesFile = 0;
        int firstSharedFile = 0;
        if (firstScene && (scripted || diffuse != nullptr || demo.texture != nullptr || particleMaterial != nullptr))
        {
            int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
            firstSharedFile = sharedFile;
            for (const std::pair<int, int64_t>& stored : save.sharedIDs)
                writer.MapExternalObject(stored.first, sharedFile, (int32_t)stored.second);
            if (diffuse != nullptr)
            {
                writer.MapExternalObject(diffuse->GetInstanceID(), sharedFile, (int32_t)kDiffuseShaderLocalID);
                writer.MapExternalObject(diffuseMaterial->GetInstanceID(), sharedFile, (int32_t)kDiffuseMaterialLocalID);
            }
            if (lineShader != nullptr)
                writer.MapExternalObject(lineShader->GetInstanceID(), sharedFile, (int32_t)kLineShaderLocalID);
            for (size_t i = 0; i < uiKitShaders.size(); ++i)
                writer.MapExternalObject(uiKitShaders[i].first->GetInstanceID(), sharedFile,
                                         (int32_t)(kUiKitShaderFirstLocalID + (int64_t)i));
            if (demo.texture != nullptr)
                writer.MapExternalObject(demo.texture->GetInstanceID(), sharedFile, (int32_t)kDemoTextureLocalID);
            if (demo.sprite != nullptr)
                writer.MapExternalObject(demo.sprite->GetInstanceID(), sharedFile, (int32_t)kDemoSpriteLocalID);
            if (particleMaterial != nullptr)
            {
                writer.MapExternalObject(particleShader->GetInstanceID(), sharedFile, (int32_t)kParticleShaderLocalID);
                writer.MapExternalObject(particleTexture->GetInstanceID(), sharedFile, (int32_t)kParticleTextureLocalID);
                writer.MapExternalObject(particleMaterial->GetInstanceID(), sharedFile, (int32_t)kParticleMaterialLocalID);
            }
            if (spriteMaterial != nullptr)
            {
                writer.MapExternalObject(spriteShader->GetInstanceID(), sharedFile, (int32_t)kSpriteShaderLocalID);
                writer.MapExternalObject(spriteMaterial->GetInstanceID(), sharedFile, (int32_t)kSpriteMaterialLocalID);
            }
            if (lineMaterial != nullptr)
                writer.MapExternalObject(lineMaterial->GetInstanceID(), sharedFile, (int32_t)kLineMaterialLocalID);
        }
        if (firstScene && (builtinFont || blitCopyShader != nullptr || haloShader != nullptr || flareShader != nullptr || prePassLighting != nullptr ||
                           collectShadows != nullptr || combineDepthNormals != nullptr))
        {
            resourcesFile = writer.AddExternalFile(std::string("library/") + kDefaultResourcesFileName);
            if (builtinFont)
            {
                writer.MapExternalObject(font->GetInstanceID(), resourcesFile, (int32_t)kBuiltinFontLocalID);
                writer.MapExternalObject(fontMaterial->GetInstanceID(), resourcesFile, (int32_t)kFontMaterialLocalID);
            }
            if (blitCopyShader != nullptr)
                writer.MapExternalObject(blitCopyShader->GetInstanceID(), resourcesFile, (int32_t)kBlitCopyShaderLocalID);
            if (haloShader != nullptr)
                writer.MapExternalObject(haloShader->GetInstanceID(), resourcesFile, (int32_t)kHaloShaderLocalID);
            if (flareShader != nullptr)
                writer.MapExternalObject(flareShader->GetInstanceID(), resourcesFile, (int32_t)kFlareShaderLocalID);
            if (prePassLighting != nullptr)
                writer.MapExternalObject(prePassLighting->GetInstanceID(), resourcesFile,
                                         (int32_t)kPrePassLightingShaderLocalID);
            if (collectShadows != nullptr)
                writer.MapExternalObject(collectShadows->GetInstanceID(), resourcesFile,
                                         (int32_t)kPrePassCollectShadowsShaderLocalID);
            if (combineDepthNormals != nullptr)
                writer.MapExternalObject(combineDepthNormals->GetInstanceID(), resourcesFile,
                                         (int32_t)kCombineDepthNormalsShaderLocalID);
        }
        if (firstScene)
        {
            for (int slot : kStoredManagerSlots)
            {
                const std::vector<int>& omitted = options.omittedManagerSlots;
                if (std::find(omitted.begin(), omitted.end(), slot) != omitted.end())
                    continue;
                if (GameManager* manager = NewManager(slot))
                {
                    ConfigureManager(slot, *manager, options);
                    // Resource lookups lower the path's A-Z before comparing keys.
                    if (slot == kScriptMapperSlot && diffuse != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(diffuse, "Diffuse");
                    if (slot == kScriptMapperSlot && blitCopyShader != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(blitCopyShader, "Hidden/BlitCopy");
                    if (slot == kScriptMapperSlot && haloShader != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(haloShader, "Hidden/Internal-Halo");
                    if (slot == kScriptMapperSlot && flareShader != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(flareShader, "Hidden/Internal-Flare");
                    if (slot == kScriptMapperSlot && prePassLighting != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(prePassLighting,
                                                                      "Hidden/Internal-PrePassLighting");
                    if (slot == kScriptMapperSlot && collectShadows != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(collectShadows,
                                                                      "Hidden/Internal-PrePassCollectShadows");
                    if (slot == kScriptMapperSlot && combineDepthNormals != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(combineDepthNormals,
                                                                      "Hidden/Internal-CombineDepthNormals");
                    // Scripts find the vertex-colour shader by name (the demo's GL triangle).
                    if (slot == kScriptMapperSlot && lineShader != nullptr)
                        static_cast<ScriptMapper*>(manager)->AddShader(lineShader, "Unlit/Vertex Color");
                    if (slot == kScriptMapperSlot)
                        for (const std::pair<Shader*, std::string>& kit : uiKitShaders)
                            static_cast<ScriptMapper*>(manager)->AddShader(kit.first, kit.second.c_str());
                    if (slot == kResourceManagerSlot && scripted)
                    {
                        ResourceManager& resources = static_cast<ResourceManager&>(*manager);
                        resources.AddResource(kStartupPrefabKey, save.prefab->GetInstanceID());
                        for (const std::pair<std::string, TextAsset*>& text : save.texts)
                            resources.AddResource(text.first.c_str(), text.second->GetInstanceID());
                        for (const std::pair<std::string, Texture2D*>& texture : save.textures)
                            resources.AddResource(texture.first.c_str(), texture.second->GetInstanceID());
                    }
                    writer.AddObject(++localID, *manager);
                    managers.push_back(manager);
                }
            }
            if (scripted)
                writer.AddObject(++localID, *save.manager);
            if (LightmapSettings* lightmaps = demo.texture != nullptr ? NewDemoLightmapSettings(demo.texture) : nullptr)
            {
                writer.AddObject(++localID, *lightmaps);
                managers.push_back(lightmaps);
            }
            if (RenderSettings* renderSettings = NewDemoRenderSettings(writer, localID, managers))
            {
                writer.AddObject(++localID, *renderSettings);
                managers.push_back(renderSettings);
            }
        }
        AudioClip* tone = demoScene ? NewToneClip() : nullptr;
        AudioClip* chime = tone != nullptr ? NewChimeClip() : nullptr;
        std::vector<MonoScript*> cameraScripts;
        if (demoScene)
            for (const char* name : {"DemoTriangle", "DemoGlyphText"})
                if (MonoScript* cameraScript = ScriptNamed(save, name))
                    cameraScripts.push_back(cameraScript);
        // The demo's second scene draws its own view, in the first scene's material.
        LevelViewAssets levelView;
        int levelSharedAssets = 0;
        if (!game && !plugins && !persistence && std::string(scene.fileName) == "level0" && diffuseMaterial != nullptr)
        {
            const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
            levelSharedAssets = sharedFile;
            writer.MapExternalObject(diffuseMaterial->GetInstanceID(), sharedFile, (int32_t)kDiffuseMaterialLocalID);
            levelView.assets = &managers;
            levelView.material = diffuseMaterial;
            if (RenderSettings* renderSettings = static_cast<RenderSettings*>(
                    Object::FindClassRecord(kClassRenderSettings) != nullptr
                        ? Object::CreateByClassID(kClassRenderSettings, 0, kMemManager, kCreateObjectDefault)
                        : nullptr))
            {
                renderSettings->ResetToDefaults();
                const float ambient = DataFolderDemoFrame::kAmbient;
                renderSettings->SetAmbientLight(ColorRGBAf(ambient, ambient, ambient, 1.0f));
                writer.AddObject(++localID, *renderSettings);
                managers.push_back(renderSettings);
            }
        }
        AddSceneObjects(writer, localID, scene, sceneRoots, tone, chime, options.mainCameraRenderingPath, cameraScripts,
                        options.lightShadowType, levelView);
        // The firework takes the second scene's sky, which the first scene's text leaves none of.
        if (!game && !plugins && !persistence && std::string(scene.fileName) == "level0" && particleMaterial != nullptr)
        {
            if (levelSharedAssets == 0)
                levelSharedAssets = writer.AddExternalFile(kSharedAssetsFileName);
            writer.MapExternalObject(particleMaterial->GetInstanceID(), levelSharedAssets, (int32_t)kParticleMaterialLocalID);
            AddDemoFirework(writer, localID, sceneRoots, particleMaterial);
            AddDemoLegacyPuff(writer, localID, sceneRoots, particleMaterial);
        }
        if (demoScene)
            AddDemoCube(writer, localID, sceneRoots, managers, diffuseMaterial);
        if (demoScene)
            AddDemoDoor(writer, localID, sceneRoots, managers, diffuseMaterial);
        if (demoScene)
            AddDemoBatches(writer, localID, sceneRoots, managers, diffuseMaterial, demo.sprite, spriteMaterial);
        if (demoScene)
            AddDemoPendulum(writer, localID, sceneRoots, demo.sprite, spriteMaterial);
        if (demoScene)
            AddDemoFountain(writer, localID, sceneRoots, particleMaterial);
        if (demoScene && builtinFont)
            AddDemoTextAndLine(writer, localID, sceneRoots, font, fontMaterial, lineMaterial, ScriptNamed(save, "DemoBoundMembers"));
        if (firstScene && scripted)
            AddWithScriptFields(writer, localID, *save.legacy, save);
        if (firstScene && save.tour != nullptr)
            AddWithScriptFields(writer, localID, *save.tour, save);
        if (firstScene && save.tour != nullptr)
            AddDemoMouseTarget(writer, localID, sceneRoots, save);
        if (firstScene && save.tour != nullptr)
            AddDemoGuiWindow(writer, localID, sceneRoots, save);
        if (firstScene && save.tour != nullptr)
            AddDemoDebugOverlay(writer, localID, sceneRoots, save);
        if (demoScene)
            AddDemoGUIElements(writer, localID, sceneRoots, managers);
        if (firstScene && game)
            AddGameStartup(writer, localID, sceneRoots, save, options, builtinFont ? resourcesFile : 0, firstSharedFile);
        if (demoScene)
            AddDemoBentStrip(writer, localID, sceneRoots, managers, diffuseMaterial, ScriptNamed(save, "DemoAnimatorDriver"));
        if (demoScene)
            AddDemoCubeView(writer, localID, sceneRoots, managers);
        if (demoScene)
            AddDemoLitWall(writer, localID, sceneRoots, managers, diffuseMaterial, options.lightShadowType);
        if (demoScene)
            AddDemoHaloLight(writer, localID, sceneRoots, managers);
        if (demoScene)
            AddDemoTurningCube(writer, localID, sceneRoots, managers, diffuseMaterial);
        if (demoScene)
            AddDemoMeshQuad(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoMeshQuad"));
        if (demoScene)
            AddDemoTouchCube(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoTouchCube"));
        if (demoScene)
            AddDemoPrimitiveSphere(writer, localID, sceneRoots, managers, diffuseMaterial,
                                   ScriptNamed(save, "DemoPrimitiveSphere"));
        if (demoScene)
            AddDemoProceduralQuad(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoProceduralQuad"));
        if (demoScene)
            AddDemoCanvas(writer, localID, sceneRoots, ScriptNamed(save, "DemoCanvasQuads"));
        if (demoScene)
            AddDemoSensorObjects(writer, localID, sceneRoots, managers, ScriptNamed(save, "DemoWebCamQuad"),
                                 ScriptNamed(save, "DemoGyroCube"));
        if (!game && save.tour != nullptr && std::string(scene.fileName) == "level0")
        {
            // The panel's scripts are the first scene's shared assets'.
            if (levelSharedAssets == 0)
                levelSharedAssets = writer.AddExternalFile(kSharedAssetsFileName);
            for (const std::pair<int, int64_t>& stored : save.sharedIDs)
                writer.MapExternalObject(stored.first, levelSharedAssets, (int32_t)stored.second);
            AddDemoMaskedPanel(writer, localID, sceneRoots, save);
            AddDemoUiImages(writer, localID, sceneRoots, managers, save);
            AddDemoUiControls(writer, localID, sceneRoots, managers, save);
            AddDemoUiDrag(writer, localID, sceneRoots, save);
            AddDemoWalker(writer, localID, sceneRoots, managers, diffuseMaterial, ScriptNamed(save, "DemoWalker"));
            AddDemoNavigation(writer, localID, sceneRoots, managers, diffuseMaterial, levelSharedAssets,
                              ScriptNamed(save, "DemoNavigation"));
            AddDemoFlag(writer, localID, sceneRoots, managers, diffuseMaterial);
            // The tour goes on from here to the terrain scene.
            if (MonoScript* tourScript = ScriptNamed(save, "LevelTour"))
            {
                Qorta::GameObject* tour = NewGameObjectWithComponents("Level Tour", "Transform", nullptr);
                AddScript(*tour, *tourScript);
                sceneRoots.push_back(tour);
                WriteGameObject(writer, localID, *tour);
            }
        }
        if (terrainScript != nullptr && std::string(scene.fileName) == "level2")
            AddDemoTerrainScene(writer, localID, sceneRoots, managers, uiKitShaders, *terrainScript);
        if (plugins)
        {
            // A later screen's script is the first scene's shared assets'.
            if (!firstScene)
            {
                const int sharedFile = writer.AddExternalFile(kSharedAssetsFileName);
                for (const std::pair<int, int64_t>& stored : save.sharedIDs)
                    writer.MapExternalObject(stored.first, sharedFile, (int32_t)stored.second);
            }
            AddPluginTestScreen(writer, localID, sceneRoots, ScriptNamed(save, kPluginTestScripts[sceneIndex]));
        }
        if (persistence && firstScene)
            AddPersistenceScene(writer, localID, sceneRoots, ScriptNamed(save, "DemoPersistenceScene"));
        if (firstScene && save.tour != nullptr)
            AddDemoUiPanel(writer, localID, sceneRoots, managers, save, uiKitShaders.empty() ? nullptr : uiKitShaders[0].first);
        for (AudioClip* clip : {tone, chime})
            if (clip != nullptr)
            {
                writer.AddObject(++localID, *clip);
                managers.push_back(clip);
            }
        written = written && WriteFile(folder / scene.fileName, writer.Build(), error);
    }

    // The first scene's preload list; nothing in it needs preloading yet.
    written = written && WriteFile(folder / kSharedAssetsFileName, shared.Build(), error);

    // The default resources: the built-in table's error and clear shaders.
    if (Shader* errorShader = NewShaderAsset(ErrorShaderText()))
    {
        Shader* clearShader = NewShaderAsset(ClearShaderText());
        SerializedFileWriter resources;
        resources.AddObject(kErrorShaderLocalID, *errorShader);
        resources.AddObject(kClearShaderLocalID, *clearShader);
        if (blitCopyShader != nullptr)
            resources.AddObject(kBlitCopyShaderLocalID, *blitCopyShader);
        if (haloShader != nullptr)
            resources.AddObject(kHaloShaderLocalID, *haloShader);
        if (flareShader != nullptr)
            resources.AddObject(kFlareShaderLocalID, *flareShader);
        if (prePassLighting != nullptr)
            resources.AddObject(kPrePassLightingShaderLocalID, *prePassLighting);
        if (collectShadows != nullptr)
            resources.AddObject(kPrePassCollectShadowsShaderLocalID, *collectShadows);
        if (combineDepthNormals != nullptr)
            resources.AddObject(kCombineDepthNormalsShaderLocalID, *combineDepthNormals);
        // The immediate-mode GUI's materials are made from these at run time.
        const std::pair<int64_t, std::string> guiShaders[] = {
            {kGUITextureClipShaderLocalID, GUITextureClipShaderText()},
            {kGUITextureClipTextShaderLocalID, GUITextureClipTextShaderText()},
            {kGUITextureShaderLocalID, GUITextureShaderText()},
            {kGUITextureBlitShaderLocalID, GUITextureBlitShaderText()}};
        for (const auto& [guiID, guiText] : guiShaders)
            if (Shader* guiShader = NewShaderAsset(guiText))
            {
                resources.AddObject(guiID, *guiShader);
                managers.push_back(guiShader);
            }
        // The light volumes, the primitives' sphere and capsule and the spot lights' default cookie.
        const std::pair<int64_t, Mesh*> builtinMeshes[] = {{kIcosphereMeshLocalID, NewIcosphereMesh()},
                                                           {kIcosahedronMeshLocalID, NewIcosahedronMesh()},
                                                           {kPyramidMeshLocalID, NewPyramidMesh()},
                                                           {kNewSphereMeshLocalID, NewPrimitiveSphereMesh()},
                                                           {kNewCapsuleMeshLocalID, NewPrimitiveCapsuleMesh()}};
        for (const auto& [meshID, mesh] : builtinMeshes)
            if (mesh != nullptr)
            {
                resources.AddObject(meshID, *mesh);
                managers.push_back(mesh);
            }
        if (Texture2D* softCookie = MakeSoftSpotCookie())
        {
            resources.AddObject(kSoftSpotCookieLocalID, *softCookie);
            managers.push_back(softCookie);
        }
        AddBuiltinGUISkin(resources, managers);
        AddBuiltinAuthorizationPromptScript(resources, managers);
        AddBuiltinTerrainScript(resources, managers);
        if (spriteMaterial != nullptr)
        {
            resources.AddObject(kSpritesDefaultShaderLocalID, *spriteShader);
            resources.AddObject(kSpritesDefaultMaterialLocalID, *spriteMaterial);
        }
        // The built-in font, its glyph texture and the material that draws it.
        if (builtinFont)
        {
            fontShader->SetObjectName("Font");
            fontTexture->SetObjectName("Font Texture");
            fontTexture->ResetFormatAndSize(256, 256, kTexFormatAlpha8, 0, 1, 0);
            fontMaterial->SetObjectName("Font Material");
            fontMaterial->SetShader(fontShader);
            fontMaterial->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(fontTexture);
            font->ResetToDefaults();
            font->SetObjectName("Arial");
            font->SetConvertCase(kDynamicFontConvertCase);
            font->SetFontSize(16);
            font->SetLineSpacing(19);
            font->SetAscent(DataFolderBuiltinFont::kAscent);
            font->SetFontData(Font::FontData(fontBytes.begin(), fontBytes.end()));
            font->GetFontNamesForWrite().push_back(EngineString("Arial"));
            font->SetTexture(PPtr<Texture>(fontTexture));
            font->SetMaterial(PPtr<Qorta::Material>(fontMaterial));
            resources.AddObject(kFontMaterialLocalID, *fontMaterial);
            resources.AddObject(kFontShaderLocalID, *fontShader);
            resources.AddObject(kBuiltinFontLocalID, *font);
            resources.AddObject(kFontTextureLocalID, *fontTexture);
        }
        written = written && WriteFile(folder / kDefaultResourcesFileName, resources.Build(), error);
        managers.push_back(errorShader);
        managers.push_back(clearShader);
    }

    for (Qorta::GameObject* gameObject : sceneRoots)
        DestroyGameObjectHierarchy(*gameObject);
    // The demo text's layout, kept by the text-mesh cache.
    ClearCachedTextMeshes();
    for (Object* object : managers)
        DestroyObjectNoChecks(object);

    std::vector<std::string> assemblies = options.gameAssemblies;
    if (!options.engineAssembly.empty())
        assemblies.insert(assemblies.begin(), options.engineAssembly);
    for (const std::string& path : assemblies)
    {
        if (!written)
            break;
        std::filesystem::path assembly(path);
        const std::filesystem::path copy = folder / "Managed" / assembly.filename();
        std::filesystem::copy_file(assembly, copy, std::filesystem::copy_options::overwrite_existing, code);
        if (code)
        {
            error = "could not copy " + path + ": " + code.message();
            written = false;
        }
        else
            written = WriteAssemblyDigest(copy.string(), error);
    }
    // Always written, so that keys of an earlier build do not stay behind.
    // The bundle is the Data folder's parent, as the player finds it.
    std::filesystem::path bundle = std::filesystem::absolute(folder, code).lexically_normal();
    if (!bundle.has_filename())
        bundle = bundle.parent_path();
    const std::filesystem::path info = bundle.parent_path() / DeviceBundle::kInfoFileName;
    if (written)
    {
        std::ofstream file(info, std::ios::binary | std::ios::trunc);
        file << BundleInfoText(options);
        if (!file.good())
        {
            error = "could not write " + info.string();
            written = false;
        }
    }
    return written;
}

std::string BundleInfoText(const DataFolderOptions& options)
{
    std::string text;
    if (!options.hardwareStatsServer.empty())
        text += std::string(kHardwareStatsServerKey) + "=" + options.hardwareStatsServer + "\n";
    if (!options.hardwareStatsText.empty())
        text += std::string(kHardwareStatsTextKey) + "=" + options.hardwareStatsText + "\n";
    return text;
}

bool WriteAssemblyDigest(const std::string& assemblyPath, std::string& error)
{
    std::ifstream file(assemblyPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const EngineString digest = AssemblyDigestText(bytes.data(), bytes.size());
    std::ofstream out(assemblyPath + kAssemblyDigestSuffix, std::ios::binary | std::ios::trunc);
    out.write(digest.data(), std::streamsize(digest.size()));
    out.close();
    if (!file || !out)
    {
        error = "could not record the digest of " + assemblyPath;
        return false;
    }
    return true;
}

void RegisterClassesForDataBuilding()
{
    Object::InitializeRegistry();
    RegisterCoreClassCallbacks();
    // The scripting manager's class comes with the scripting runtime, which
    // the builder does not start; the builder only stores its assembly list.
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    // Sprites trace their meshes from their texture's pixels, read through the blitter.
    RegisterImageBlitter();
    CreateMessageHandlerTable();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    GlobalManagerTable::SetupClassIDs();
}

void UnregisterClassesForDataBuilding()
{
    DestroyMessageHandlerTable();
    Registered<ImageBlitterSlots>() = {};
    CleanupAllClasses();
    Object::CleanupRegistry();
}
