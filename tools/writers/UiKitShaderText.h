#pragma once

#include <string>
#include <vector>

// The UI kit's shaders: the base (texture times vertex colour, alpha-blended,
// no depth write, transparent queue), one variant for 1 to 4 nested soft-clip
// layers, and the one-layer fallback that reads its clip region from the main
// texture's offset and scale. Per layer the vertex's panel-space position is
// turned by (sin, cos) of the layer's parameters and mapped onto -1..1 by its
// region vector (-x/z, -y/w, 1/z, 1/w); alpha is multiplied by
// clamp((1 - |c|) * sharpness) per axis, so the soft edge is the feather wide.
// The names agree with the kit's literals; the data builder writes the
// shaders and lists them for Shader.Find, and the pixel tests draw with them.
// The unclipped base shader's name; the variants are named after it.
inline const char kUiKitBaseShaderName[] = "Kit/Unlit Colored";

struct UiKitShader
{
    std::string name;
    std::string text;
};

namespace UiKitShaderDetail
{
inline std::string Layer(int i) { return std::to_string(i); }

// clipLayers -1 is the fallback, 0 the base.
inline std::string Text(const std::string& name, int clipLayers)
{
    std::string uniforms, vertex, fragment, varyings;
    if (clipLayers < 0)
    {
        uniforms = "uniform mediump vec4 _MainTex_ST;\n";
        varyings = "varying mediump vec2 clip0;\n";
        vertex = "clip0 = _glesVertex.xy * _MainTex_ST.xy + _MainTex_ST.zw; ";
        fragment = "uniform mediump vec4 _ClipSharpness;\n";
    }
    for (int i = 0; i < clipLayers; ++i)
    {
        const std::string n = Layer(i);
        uniforms += "uniform mediump vec4 _ClipRange" + n + ";\nuniform mediump vec4 _ClipArgs" + n + ";\n";
        varyings += "varying mediump vec2 clip" + n + ";\n";
        vertex += "clip" + n + " = vec2(_glesVertex.x * _ClipArgs" + n + ".w - _glesVertex.y * _ClipArgs" + n +
                  ".z, _glesVertex.x * _ClipArgs" + n + ".z + _glesVertex.y * _ClipArgs" + n + ".w) * _ClipRange" +
                  n + ".zw + _ClipRange" + n + ".xy; ";
        fragment += "uniform mediump vec4 _ClipArgs" + n + ";\n";
    }
    // Declared, so that the material keeps them whatever device runs it.
    std::string properties = "_MainTex (\"Base (RGB), Alpha (A)\", 2D) = \"white\" {}";
    if (clipLayers < 0)
        properties += " _ClipSharpness (\"Clip Sharpness\", Vector) = (1000, 1000, 0, 0)";
    for (int i = 0; i < clipLayers; ++i)
        properties += " _ClipRange" + Layer(i) + " (\"Clip Range\", Vector) = (0, 0, 1, 1) _ClipArgs" + Layer(i) +
                      " (\"Clip Args\", Vector) = (1000, 1000, 0, 1)";
    std::string body = "gl_FragColor = texture2D(_MainTex, uv) * color; ";
    if (clipLayers < 0)
        body += "mediump vec2 f0 = clamp((vec2(1.0) - abs(clip0)) * _ClipSharpness.xy, 0.0, 1.0); "
                "gl_FragColor.a *= f0.x * f0.y; ";
    for (int i = 0; i < clipLayers; ++i)
    {
        const std::string n = Layer(i);
        body += "mediump vec2 f" + n + " = clamp((vec2(1.0) - abs(clip" + n + ")) * _ClipArgs" + n +
                ".xy, 0.0, 1.0); gl_FragColor.a *= f" + n + ".x * f" + n + ".y; ";
    }
    return "Shader \"" + name + "\" {\nProperties { " + properties + " }\n"
           "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass {\n"
           "Blend SrcAlpha OneMinusSrcAlpha\nZWrite Off\nCull Off\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n" +
           uniforms +
           "varying lowp vec4 color;\nvarying mediump vec2 uv;\n" + varyings +
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; "
           "uv = _glesMultiTexCoord0.xy; " + vertex + "}\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n" +
           fragment + "varying lowp vec4 color;\nvarying mediump vec2 uv;\n" + varyings + "void main() { " + body +
           "}\n#endif\n\" } }\n} }\nFallback Off\n}\n";
}
} // namespace UiKitShaderDetail

inline std::vector<UiKitShader> UiKitShaderTexts()
{
    const std::string base = kUiKitBaseShaderName;
    std::vector<UiKitShader> shaders;
    shaders.push_back({base, UiKitShaderDetail::Text(base, 0)});
    for (int layers = 1; layers <= 4; ++layers)
    {
        const std::string name = "Hidden/" + base + " " + std::to_string(layers);
        shaders.push_back({name, UiKitShaderDetail::Text(name, layers)});
    }
    shaders.push_back({base + " (SoftClip)", UiKitShaderDetail::Text(base + " (SoftClip)", -1)});
    return shaders;
}
