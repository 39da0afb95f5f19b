#pragma once

#include <string>

// The built-in shaders of halos and lens flares, as the data builder writes
// them into the default resources and the light-effect pixel tests and
// benchmarks draw with them.

// The halos' glow: the falloff's alpha at the fan's texture coordinate times
// the vertex colour, added onto the image without writing depth.
inline std::string HaloShaderText()
{
    return "Shader \"Hidden/Internal-Halo\" {\nSubShader { Tags { \"Queue\" = \"Transparent\" } Pass {\n"
           "ZWrite Off Cull Off Blend One One\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
           "varying lowp vec4 xlv_COLOR;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor;\n"
           "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
           "#endif\n#ifdef FRAGMENT\nuniform sampler2D _HaloFalloff;\nvarying lowp vec4 xlv_COLOR;\n"
           "varying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_FragColor = texture2D(_HaloFalloff, xlv_TEXCOORD0).a * xlv_COLOR; }\n#endif\n\" } }\n"
           "} }\nFallback Off\n}\n";
}

// The flares' quads: _FlareTexture times the vertex colour, added over the
// whole image whatever lies in front, unfogged.
inline std::string FlareShaderText()
{
    return "Shader \"Hidden/Internal-Flare\" {\nSubShader { Tags { \"Queue\" = \"Transparent\" } Pass {\n"
           "ZTest Always ZWrite Off Cull Off Fog { Mode Off } Blend One One\n"
           "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n"
           "varying lowp vec4 xlv_COLOR;\nvarying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor;\n"
           "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
           "#endif\n#ifdef FRAGMENT\nuniform sampler2D _FlareTexture;\nvarying lowp vec4 xlv_COLOR;\n"
           "varying mediump vec2 xlv_TEXCOORD0;\n"
           "void main() { gl_FragColor = texture2D(_FlareTexture, xlv_TEXCOORD0) * xlv_COLOR; }\n#endif\n\" } }\n"
           "} }\nFallback Off\n}\n";
}
