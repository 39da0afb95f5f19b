#pragma once

#include <string>
#include <utility>
#include <vector>

// The terrain's built-in detail and tree shaders, in the engine's shader
// language, taking the properties the detail and tree renderers set. Details
// fade out towards "_maxDistanceSqr" and cut at "_Cutoff"; waving details
// bend by "_WaveAndDistance" with their colour alpha as the weight; billboard
// grass opens from its point along "_CameraRight" and "_CameraUp" by its
// tangent. Tree billboards open from the tree base along the imposter
// camera's right and up by their second texture coordinate; full trees are
// bent by "_TerrainEngineBendTree", scaled by "_Scale", tinted by "_Color" and
// lit by the first of the terrain's tree lights. The data builder writes
// them; without programs (withPrograms false) they serve tests whose device
// cannot build programs.
namespace TerrainDetailShaderTextDetail
{
inline std::string Attributes()
{
    return "attribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec3 _glesNormal;\n"
           "attribute vec4 _glesMultiTexCoord0;\nattribute vec4 _glesMultiTexCoord1;\nattribute vec4 _glesTANGENT;\n"
           "uniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n";
}

inline std::string Lighting()
{
    return "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform vec4 qorta_SHAr;\n"
           "uniform vec4 qorta_SHAg;\nuniform vec4 qorta_SHAb;\n"
           "vec3 DetailLight(vec3 n) { vec4 n1 = vec4(n, 1.0);\n"
           "  return vec3(dot(qorta_SHAr, n1), dot(qorta_SHAg, n1), dot(qorta_SHAb, n1))"
           " + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)); }\n";
}

inline std::string CutoutFragment()
{
    return "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp float _Cutoff;\n"
           "varying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_UV;\nvarying lowp vec3 xlv_LIGHT;\n"
           "void main() { lowp vec4 t = texture2D(_MainTex, xlv_UV); lowp float a = t.a * xlv_COLOR.a;\n"
           "  if (a < _Cutoff) discard;\n  gl_FragColor = vec4(t.rgb * xlv_COLOR.rgb * xlv_LIGHT, a); }\n#endif\n";
}

// place: GLSL statements that leave the object-space position in v and the
// normal in n; wave: whether the details wave.
inline std::string DetailShader(const std::string& name, const std::string& place, bool wave, bool withPrograms)
{
    const std::string waving =
        wave ? "  float w = sin(_WaveAndDistance.x * _WaveAndDistance.y + v.x * 0.1 + v.z * 0.1)"
               " * _WaveAndDistance.z * _glesColor.a * 0.1;\n  v.x += w; v.z += w;\n"
               "  vec3 c = mix(_glesColor.rgb, _glesColor.rgb * _WavingTint.rgb * 2.0, clamp(abs(w) * 10.0, 0.0, 1.0));\n"
             : "  vec3 c = _glesColor.rgb;\n";
    const std::string program =
        std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n") + Attributes() + Lighting() +
        "uniform vec4 _WaveAndDistance;\nuniform vec4 _WavingTint;\nuniform vec4 _CameraPosition;\n"
        "uniform vec4 _CameraRight;\nuniform vec4 _CameraUp;\nuniform float _maxDistanceSqr;\n"
        "varying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_UV;\nvarying lowp vec3 xlv_LIGHT;\n"
        "void main() { vec4 v = _glesVertex; vec3 n = _glesNormal;\n" + place + waving +
        "  vec3 d = v.xyz - _CameraPosition.xyz;\n"
        "  float fade = clamp(2.0 * (_maxDistanceSqr - dot(d, d)) * _CameraPosition.w, 0.0, 1.0);\n"
        "  gl_Position = glstate_matrix_mvp * v; xlv_UV = _glesMultiTexCoord0.xy;\n"
        "  xlv_COLOR = vec4(c, fade);\n  xlv_LIGHT = DetailLight(normalize(mat3(_Object2World) * n)); }\n#endif\n" +
        CutoutFragment() + "\" } }\n";
    return "Shader \"" + name +
           "\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {}\n_Cutoff (\"Cutoff\", Float) = 0.5 }\n"
           "SubShader { Tags { \"Queue\" = \"Geometry+200\" } Pass {\nTags { \"LightMode\" = \"ForwardBase\" }\n"
           "Cull Off\n" +
           (withPrograms ? program : std::string()) + "} }\nFallback Off\n}\n";
}
} // namespace TerrainDetailShaderTextDetail

inline std::string TerrainDetailWavingShaderText(bool withPrograms = true)
{
    return TerrainDetailShaderTextDetail::DetailShader("Hidden/TerrainEngine/Details/WavingDoublePass", "", true,
                                                       withPrograms);
}

inline std::string TerrainDetailVertexLitShaderText(bool withPrograms = true)
{
    return TerrainDetailShaderTextDetail::DetailShader("Hidden/TerrainEngine/Details/Vertexlit", "", false,
                                                       withPrograms);
}

inline std::string TerrainDetailBillboardShaderText(bool withPrograms = true)
{
    return TerrainDetailShaderTextDetail::DetailShader(
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
        "  v.xyz += _CameraRight.xyz * _glesTANGENT.x + _CameraUp.xyz * _glesTANGENT.y;\n", true, withPrograms);
}

// A tree far away: its four vertices sit on the base; the second texture
// coordinate holds the corner's offset along the imposter camera's right and
// up, the first the imposter texture's column and (by its sign) row.
inline std::string TerrainBillboardTreeShaderText(bool withPrograms = true)
{
    const std::string program =
        std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n") +
        TerrainDetailShaderTextDetail::Attributes() +
        "uniform vec4 _TreeBillboardCameraRight;\nuniform vec4 _TreeBillboardCameraUp;\n"
        "uniform vec4 _TreeBillboardCameraFront;\nuniform vec4 _TreeBillboardCameraPos;\n"
        "uniform vec4 _TreeBillboardDistances;\n"
        "varying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_UV;\nvarying lowp vec3 xlv_LIGHT;\n"
        "void main() { vec4 v = _glesVertex; vec3 d = v.xyz - _TreeBillboardCameraPos.xyz;\n"
        "  v.xyz += _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x"
        " + _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;\n"
        "  gl_Position = glstate_matrix_mvp * v;\n"
        "  xlv_UV = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);\n"
        "  float fade = dot(d, d) < _TreeBillboardDistances.x ? 1.0 : 0.0;\n"
        "  xlv_COLOR = vec4(_glesColor.rgb, fade); xlv_LIGHT = vec3(1.0); }\n#endif\n" +
        TerrainDetailShaderTextDetail::CutoutFragment() + "\" } }\n";
    return "Shader \"Hidden/TerrainEngine/BillboardTree\" {\n"
           "Properties { _MainTex (\"Base\", 2D) = \"white\" {}\n_Cutoff (\"Cutoff\", Float) = 0.5 }\n"
           "SubShader { Tags { \"Queue\" = \"Transparent-100\" } Pass {\nCull Off\n" +
           (withPrograms ? program : std::string()) + "} }\nFallback Off\n}\n";
}

// What a tree prototype's picture in the imposter texture is drawn with:
// its colour, unlit, cut at half over the inverse cut-off.
inline std::string TerrainTreeImposterShaderText(bool withPrograms = true)
{
    const std::string program =
        std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n") +
        TerrainDetailShaderTextDetail::Attributes() + "uniform mat4 _TerrainEngineBendTree;\n"
        "varying highp vec2 xlv_UV;\n"
        "void main() { gl_Position = glstate_matrix_mvp * (_TerrainEngineBendTree * _glesVertex);"
        " xlv_UV = _glesMultiTexCoord0.xy; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\nuniform lowp float _HalfOverCutoff;\n"
        "varying highp vec2 xlv_UV;\n"
        "void main() { lowp vec4 c = texture2D(_MainTex, xlv_UV) * _Color;\n"
        "  if (c.a * _HalfOverCutoff < 0.5) discard;\n  gl_FragColor = vec4(c.rgb, 1.0); }\n#endif\n\" } }\n";
    return "Shader \"Hidden/TerrainEngine/TreeImposter\" {\n"
           "Properties { _MainTex (\"Base\", 2D) = \"white\" {}\n_Color (\"Color\", Color) = (1,1,1,1) }\n"
           "SubShader { Pass {\nCull Off\n" +
           (withPrograms ? program : std::string()) + "} }\nFallback Off\n}\n";
}

// A full-mesh tree: bent, scaled, tinted and lit by the first tree light.
inline std::string TerrainTreeShaderText(bool withPrograms = true)
{
    const std::string program =
        std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n") +
        TerrainDetailShaderTextDetail::Attributes() +
        "uniform mat4 _TerrainEngineBendTree;\nuniform vec4 _Scale;\nuniform vec4 _SquashPlaneNormal;\n"
        "uniform float _SquashAmount;\nuniform vec4 _Wind;\nuniform vec4 _TerrainTreeLightDirections0;\n"
        "uniform vec4 _TerrainTreeLightColors0;\nuniform vec4 glstate_lightmodel_ambient;\n"
        "varying highp vec2 xlv_UV;\nvarying lowp vec3 xlv_LIGHT;\n"
        "void main() { vec4 v = vec4(_glesVertex.xyz * _Scale.xyz, 1.0);\n"
        "  v = _TerrainEngineBendTree * v;\n"
        "  float s = dot(_SquashPlaneNormal.xyz, v.xyz) + _SquashPlaneNormal.w;\n"
        "  v.xyz = mix(v.xyz - _SquashPlaneNormal.xyz * s, v.xyz, _SquashAmount);\n"
        "  gl_Position = glstate_matrix_mvp * v; xlv_UV = _glesMultiTexCoord0.xy;\n"
        "  vec3 n = normalize(mat3(_Object2World) * (mat3(_TerrainEngineBendTree) * _glesNormal));\n"
        "  xlv_LIGHT = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz)); }\n"
        "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\nuniform lowp float _Cutoff;\n"
        "varying highp vec2 xlv_UV;\nvarying lowp vec3 xlv_LIGHT;\n"
        "void main() { lowp vec4 c = texture2D(_MainTex, xlv_UV) * _Color; if (c.a < _Cutoff) discard;\n"
        "  gl_FragColor = vec4(c.rgb * xlv_LIGHT, 1.0); }\n#endif\n\" } }\n";
    return "Shader \"Nature/Terrain/Tree\" {\n"
           "Properties { _MainTex (\"Base\", 2D) = \"white\" {}\n_Color (\"Color\", Color) = (1,1,1,1)\n"
           "_Cutoff (\"Cutoff\", Float) = 0.5 }\n"
           "SubShader { Pass {\nTags { \"LightMode\" = \"ForwardBase\" }\nCull Off\n" +
           (withPrograms ? program : std::string()) + "} }\n"
           "Dependency \"BillboardShader\" = \"Hidden/TerrainEngine/TreeImposter\"\nFallback Off\n}\n";
}

// In the order the data builder adds them (a shader after those it names).
inline std::vector<std::pair<std::string, std::string>> TerrainDetailAndTreeShaderTexts(bool withPrograms = true)
{
    return { { "Hidden/TerrainEngine/Details/WavingDoublePass", TerrainDetailWavingShaderText(withPrograms) },
             { "Hidden/TerrainEngine/Details/Vertexlit", TerrainDetailVertexLitShaderText(withPrograms) },
             { "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", TerrainDetailBillboardShaderText(withPrograms) },
             { "Hidden/TerrainEngine/BillboardTree", TerrainBillboardTreeShaderText(withPrograms) },
             { "Hidden/TerrainEngine/TreeImposter", TerrainTreeImposterShaderText(withPrograms) },
             { "Nature/Terrain/Tree", TerrainTreeShaderText(withPrograms) } };
}
