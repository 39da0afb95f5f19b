#pragma once

#include <string>

// The immediate-mode GUI's built-in shaders, as the data builder writes them
// into the default resources and the GUI pixel tests draw with them. Positions
// are in the clip's GUI coordinates; the clip-texture matrix maps them onto the
// clip texture, whose alpha masks everything outside the visible rect.
namespace GUIShaderTextDetail
{
inline std::string Program(const char* fragmentColor, bool clipped)
{
    std::string vertex = "attribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\n"
                         "uniform mat4 glstate_matrix_mvp;\nuniform mat4 glstate_matrix_modelview0;\n"
                         "uniform mat4 _GUIClipTextureMatrix;\n"
                         "varying lowp vec4 color;\nvarying mediump vec2 uv;\nvarying mediump vec2 clipUV;\n"
                         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; "
                         "uv = _glesMultiTexCoord0.xy; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * "
                         "_glesVertex)).xy; }\n";
    std::string fragment = "varying lowp vec4 color;\nvarying mediump vec2 uv;\nvarying mediump vec2 clipUV;\n"
                           "uniform sampler2D _MainTex;\nuniform sampler2D _GUIClipTexture;\n"
                           "void main() { lowp vec4 c = " +
                           std::string(fragmentColor) + ";" +
                           (clipped ? " c.a *= texture2D(_GUIClipTexture, clipUV).a;" : "") +
                           " gl_FragColor = c; }\n";
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" +
           fragment + "#endif\n\" } }\n";
}

inline std::string Shader(const char* name, const char* fragmentColor, bool clipped, bool blended)
{
    return std::string("Shader \"") + name + "\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n" +
           "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { " +
           (blended ? "Blend SrcAlpha OneMinusSrcAlpha " : "") + "ZWrite Off ZTest Always Cull Off\n" +
           Program(fragmentColor, clipped) + "} }\nFallback Off\n}\n";
}
} // namespace GUIShaderTextDetail

// "Internal-GUITextureClip.shader": texel x vertex colour, alpha x clip alpha, blended.
inline std::string GUITextureClipShaderText()
{
    return GUIShaderTextDetail::Shader("Hidden/Internal-GUITextureClip", "texture2D(_MainTex, uv) * color", true, true);
}

// "Internal-GUITextureClipText.shader": vertex colour, alpha x glyph coverage x clip alpha, blended.
inline std::string GUITextureClipTextShaderText()
{
    return GUIShaderTextDetail::Shader("Hidden/Internal-GUITextureClipText",
                                       "vec4(color.rgb, color.a * texture2D(_MainTex, uv).a)", true, true);
}

// "Internal-GUITextureBlit.shader": texel x vertex colour.
inline std::string GUITextureBlitShaderText()
{
    return GUIShaderTextDetail::Shader("Hidden/Internal-GUITextureBlit", "texture2D(_MainTex, uv) * color", false, false);
}

// "Internal-GUITexture.shader": the GUI elements' texel x vertex colour, blended, unclipped.
inline std::string GUITextureShaderText()
{
    return GUIShaderTextDetail::Shader("Hidden/Internal-GUITexture", "texture2D(_MainTex, uv) * color", false, true);
}
