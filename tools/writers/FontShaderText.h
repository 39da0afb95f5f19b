#pragma once

#include <string>

// The built-in font's shader ("Font.shader" in the default resources): the
// vertex colour with its alpha times the glyph texture's coverage, blended
// over what is there. The data builder writes it; pixel tests draw with it.
inline std::string FontShaderText()
{
    const std::string program =
        "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
        "varying lowp vec4 color;\nvarying mediump vec2 uv;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; uv = _glesMultiTexCoord0.xy; }\n"
        "#endif\n#ifdef FRAGMENT\nvarying lowp vec4 color;\nvarying mediump vec2 uv;\nuniform sampler2D _MainTex;\n"
        "void main() { gl_FragColor = vec4(color.rgb, color.a * texture2D(_MainTex, uv).a); }\n#endif\n\" } }\n";
    return "Shader \"GUI/Text Shader\" {\nProperties { _MainTex (\"Font Texture\", 2D) = \"white\" {} }\n"
           "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off\n" +
           program + "} }\nFallback Off\n}\n";
}
