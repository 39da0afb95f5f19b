#pragma once

#include <string>

// The terrain's built-in shaders, lit like the data builder's "Diffuse"
// (ambient from the spherical-harmonics constants plus the main light's
// colour times n·l, per vertex). The splat passes blend four splat textures,
// each tiled by its own scale and offset, by the channels of "_Control"; the
// first pass is opaque, the add pass sums the next four on top. The base-map
// shader draws "_MainTex" over the whole terrain. The data builder writes
// them; pixel tests draw with them. Without programs (withPrograms false) the
// same shaders serve tests whose device cannot build programs.
namespace TerrainShaderTextDetail
{
inline std::string LitVertexProgram()
{
    return "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n"
           "attribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\n"
           "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform vec4 qorta_SHAr;\n"
           "uniform vec4 qorta_SHAg;\nuniform vec4 qorta_SHAb;\n"
           "varying lowp vec3 xlv_LIGHT;\nvarying highp vec2 xlv_UV;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  vec3 n = normalize(mat3(_Object2World) * _glesNormal); vec4 n1 = vec4(n, 1.0);\n"
           "  vec3 ambient = vec3(dot(qorta_SHAr, n1), dot(qorta_SHAg, n1), dot(qorta_SHAb, n1));\n"
           "  xlv_LIGHT = ambient + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
           "  xlv_UV = _glesMultiTexCoord0.xy; }\n#endif\n";
}

inline std::string SplatPassShaderText(const std::string& name, bool additive, bool withPrograms)
{
    std::string splats;
    std::string uniforms = "uniform sampler2D _Control;\n";
    for (int k = 0; k < 4; ++k)
    {
        const std::string s = "_Splat" + std::to_string(k);
        uniforms += "uniform sampler2D " + s + ";\nuniform highp vec4 " + s + "_ST;\n";
        static const char* const kChannels[4] = {"r", "g", "b", "a"};
        splats += std::string(k == 0 ? "" : " + ") + "a." + kChannels[k] + " * texture2D(" + s + ", xlv_UV * " + s +
                  "_ST.xy + " + s + "_ST.zw).rgb";
    }
    std::string properties = "Properties {\n_Control (\"Control\", 2D) = \"black\" {}\n";
    for (int k = 0; k < 4; ++k)
        properties += "_Splat" + std::to_string(k) + " (\"Layer " + std::to_string(k) + "\", 2D) = \"white\" {}\n";
    properties += "}\n";
    const std::string dependencies =
        additive ? ""
                 : "Dependency \"AddPassShader\" = \"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass\"\n"
                   "Dependency \"BaseMapShader\" = \"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap\"\n";
    return "Shader \"" + name + "\" {\n" + properties + "SubShader { Tags { \"SplatCount\" = \"4\" } Pass {\n" +
           "Tags { \"LightMode\" = \"ForwardBase\" }\nCull Back\n" + (additive ? "Blend One One ZWrite Off\n" : "") +
           (withPrograms ? std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n") + LitVertexProgram() +
                               "#ifdef FRAGMENT\n" + uniforms +
                               "varying lowp vec3 xlv_LIGHT;\nvarying highp vec2 xlv_UV;\n" +
                               "void main() { lowp vec4 a = texture2D(_Control, xlv_UV);\n  lowp vec3 c = " + splats +
                               ";\n  gl_FragColor = vec4(c * xlv_LIGHT, 1.0); }\n#endif\n\" } }\n"
                         : std::string()) +
           "} }\n" + dependencies +
           "Fallback Off\n}\n";
}
} // namespace TerrainShaderTextDetail

inline std::string TerrainFirstPassShaderText(bool withPrograms = true)
{
    return TerrainShaderTextDetail::SplatPassShaderText("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", false,
                                                        withPrograms);
}

inline std::string TerrainAddPassShaderText(bool withPrograms = true)
{
    return TerrainShaderTextDetail::SplatPassShaderText("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", true,
                                                        withPrograms);
}

inline std::string TerrainBaseMapShaderText(bool withPrograms = true)
{
    return std::string("Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap\" {\n"
                       "Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                       "SubShader { Pass {\nTags { \"LightMode\" = \"ForwardBase\" }\nCull Back\n") +
           (withPrograms ? std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n") +
                               TerrainShaderTextDetail::LitVertexProgram() +
                               "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec3 xlv_LIGHT;\n"
                               "varying highp vec2 xlv_UV;\nvoid main() { gl_FragColor = "
                               "vec4(texture2D(_MainTex, xlv_UV).rgb * xlv_LIGHT, 1.0); }\n#endif\n\" } }\n"
                         : std::string()) +
           "} }\nFallback Off\n}\n";
}
