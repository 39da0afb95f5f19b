#pragma once

#include <string>

// The canvas's two built-in shaders. "UI/Default": the texel times the vertex
// colour, blended over what is there, with the stencil properties a mask's
// copies rewrite and the colour mask an un-mask copy clears; its depth test
// is the global "qorta_GUIZTestMode" the canvas passes set. "UI/Default
// Font": the vertex colour with its alpha times the texel's alpha. The data
// builder writes both; pixel tests draw with them.
inline std::string UIShaderText(const char* name, const char* fragment)
{
    const std::string program =
        std::string("Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                    "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
                    "varying lowp vec4 color;\nvarying mediump vec2 uv;\n"
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; uv = _glesMultiTexCoord0.xy; }\n"
                    "#endif\n#ifdef FRAGMENT\nvarying lowp vec4 color;\nvarying mediump vec2 uv;\nuniform sampler2D _MainTex;\n"
                    "void main() { ") +
        fragment + " }\n#endif\n\" } }\n";
    return std::string("Shader \"") + name +
           "\" {\nProperties {\n_MainTex (\"Texture\", 2D) = \"white\" {}\n"
           "_StencilComp (\"Stencil Comparison\", Float) = 8\n_Stencil (\"Stencil ID\", Float) = 0\n"
           "_StencilOp (\"Stencil Operation\", Float) = 0\n_StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
           "_StencilReadMask (\"Stencil Read Mask\", Float) = 255\n_ColorMask (\"Color Mask\", Float) = 15\n}\n"
           "SubShader { Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" }\n"
           "Stencil { Ref [_Stencil] Comp [_StencilComp] Pass [_StencilOp] ReadMask [_StencilReadMask] "
           "WriteMask [_StencilWriteMask] }\n"
           "Cull Off Lighting Off ZWrite Off ZTest [qorta_GUIZTestMode] Blend SrcAlpha OneMinusSrcAlpha "
           "ColorMask [_ColorMask]\nPass {\n" +
           program + "} }\nFallback Off\n}\n";
}

inline std::string UIDefaultShaderText()
{
    return UIShaderText("UI/Default", "gl_FragColor = texture2D(_MainTex, uv) * color;");
}

inline std::string UIDefaultFontShaderText()
{
    return UIShaderText("UI/Default Font", "gl_FragColor = vec4(color.rgb, color.a * texture2D(_MainTex, uv).a);");
}
