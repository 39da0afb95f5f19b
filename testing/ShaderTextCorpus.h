// Shader texts in the Tintwork language, valid and broken, shared by the
// parser's tests, its benchmark and the seeds of its fuzz target. Each test
// finds its text by name.
#pragma once

#include <cstddef>
#include <cstring>

// Pairs each shader text with a name and the outcome expected from the parser, in one constant
// table that is fixed at compile time. A test fetches a single text through the lookup at the end,
// while code that wants the whole corpus can walk the table itself. Nothing here runs the parser:
// the flag is a statement that a test has to compare with a real parse. The table's rows fill the
// fields by position, so the order of the fields is part of how each row is written.
struct ShaderTextCorpusEntry
{
    // The key for FindShaderText, matched exactly and with case. It is separate from the name
    // inside the shader text: several entries call their shader "Bad" or "Cut", so only this field
    // tells them apart.
    const char* name;
    // Ends at its first zero byte, as any C string, so a text with a zero byte inside could not be
    // given in full. Most are raw strings, where line breaks and leading spaces are part of the
    // text; re-indenting one changes what the parser reads and can move the line numbers it
    // counts.
    const char* text;
    // Says only whether a parse succeeds, not whether it is free of messages: WarningAndError
    // holds an #error line and is still marked true. The value goes with the renderer too, since
    // Programs has subprograms for "d3d9 " and "glesdesktop " next to those for "gles ", so
    // another renderer may need other values.
    bool parses; // on the OpenGL ES 2.0 renderer (kind 8)
};

// Small differences between entries are the point of many of them. TextureQuirk has a 2D property
// without a block followed by another property and is marked false, while Properties has such a
// property last and is marked true, so _Detail should stay at the end there. HugeNumbers uses
// 4294967296, one more than 32 unsigned bits can hold. A raw text must not contain a closing
// parenthesis followed directly by a double quote, which would end it early. In HighByte the space
// after \xA9 is needed, because a hex escape takes in every hex digit that follows.
inline constexpr ShaderTextCorpusEntry kShaderTextCorpus[] = {
    {"MinimalPass", R"(Shader "A" { SubShader { Pass { } } })", true},
    {"EmptyBody", R"(Shader "Empty" { })", true},
    {"TwoCategories", R"(Shader "Cats" {
Category { SubShader { Pass { } } }
Category { SubShader { Pass { } } }
})", true},
    {"CategoryZWrite", R"(Shader "Z" {
Category {
    ZWrite Off
    SubShader { Pass { } }
    SubShader { Pass { ZWrite On } }
}
SubShader { Pass { } }
})", true},
    {"TagPrecedence", R"(Shader "Tags" {
SubShader {
    Tags { "Queue" = "Transparent" }
    Pass { Tags { "Queue" = "Geometry" "LightMode" = "Always" Key = first Key = second } }
}
})", true},
    {"PassNamesAndFallback", R"(Shader "Names" {
SubShader {
    Name "base"
    LOD 200
    Pass { }
    Pass { Name "second" LOD 300 }
    UsePass "Diffuse/BASE"
    GrabPass { }
    GrabPass { "_Grab" Name "refr" Tags { "Queue" = "Overlay" } }
}
Fallback "X", 5
Dependency "BaseMapShader" = "Diffuse"
CustomEditor "MyEditor"
})", true},
    {"FallbackOff", R"(Shader "Off" { Fallback Off })", true},
    {"Properties", R"(Shader "Props" {
Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 0.75)
    _Shine ("Shininess", Range (0, 1)) = 0.5
    _Value ("Value", Float) = 3
    _Three ("Three", Float) = (1, 2, 3)
    _Vec ("Vec", Vector) = (1, 2, 3, 4)
    [HideInInspector] [Gamma] [perrendererdata] _Flags ("Flags", Int) = 1
    _MainTex ("Base", 2D) = "white" { TexGen SphereMap }
    _Cube ("Cube", Cube) = "" { Matrix [_CubeMatrix] 3D LightMapMode }
    _Detail ("Detail", 2D) = "gray"
}
SubShader { Pass { } }
})", true},
    {"TextureQuirk", R"(Shader "Quirk" {
Properties {
    _MainTex ("Base", 2D) = "white"
    _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader { Pass { } }
})", false},
    {"RenderStates", R"(Shader "States" {
SubShader { Pass {
    Blend SrcAlpha OneMinusSrcAlpha
    BlendOp RevSub, Max
    ZTest [_ZTest]
    AlphaTest Greater [_Cutoff]
    ColorMask RGB
    Cull Front
    Offset -1, [_Bias]
    Color (1, 0.5, 0)
    Lighting On SeparateSpecular On
    ColorMaterial  AmbientAndDiffuse
    Material { Diffuse [_Color] Shininess 0.7 }
    Stencil { Ref 2 Comp Always Pass Replace ReadMask [_Mask] }
    Fog { Mode Global Color (0.1, 0.2, 0.3, 1) Density 0.5 }
    GpuProgramID 7
} }
})", true},
    {"BlendVariants", R"(Shader "Blends" {
SubShader {
    Pass { Blend Off ColorMask 0 AlphaTest On 0.5 ZTest Off }
    Pass { Blend One ConstantColor, Zero OneMinusConstantAlpha ColorMask Off }
    Pass { Blend [_Src] [_Dst] ZWrite [_ZWrite] Cull Off AlphaToMask On }
}
})", true},
    {"Combiners", R"(Shader "Stages" {
SubShader { Pass {
    SetTexture [_MainTex] { combine texture * primary }
    SetTexture [_MainTex] { combine texture * primary Double }
    SetTexture [_Detail] { combine previous lerp(texture) constant ConstantColor (1, 1, 1, 0.5) }
    SetTexture [_MainTex] { combine texture * primary, texture }
    SetTexture [_MainTex] { combine one-texture Matrix [_TexMatrix] }
    SetTexture [_MainTex] { combine previous alpha * texture + primary Quad }
    SetTexture [_Plain]
} }
})", true},
    {"BindChannels", R"(Shader "Channels" {
SubShader {
    BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord0 }
    Pass { BindChannels { Bind "Tangent", attr3 Bind "normal", texcoord0 Bind "foo", attr0 } }
}
})", true},
    {"Programs", R"(Shader "Programs" {
SubShader { Pass {
    Program "vp" {
        SubProgram "gles " {
            Keywords { "A" "B" }
            Keywords { "C" }
            Bind "vertex" Vertex
            Bind "foo" Attr0
            Vector 1.9 [_Before]
            ConstBuffer "Globals" 20
            Vector 0 [_InBuffer] 3
            Matrix 4 [_InBufferMatrix]
            SetBuffer 2 [_Buffer]
            BindCB "Globals" 1
            SetTexture [_MainTex] 2D
            SetTexture [_BumpMap] 2D
            "!!GLES
#ifdef VERTEX
void main() { gl_Position = vec4(0.0); }
#endif"
        }
        SubProgram "d3d9 " { "vs_2_0" }
        SubProgram "glesdesktop " { "skipped on gles" }
        SubProgram "gles glesdesktop " { Float 5 [_Both] "both" }
        SubProgram { "everywhere" }
    }
    Program "fp" {
        SubProgram "gles " {
            SetTexture 3 [_Tex] Cube 1
            SetTexture 4 [_Other] 3D
            ScalarHalf 2 [_Half]
            VectorInt 3 [_Ints] 2
            MatrixHalf 5 [_HalfMatrix] 3
            "!!GLES fragment"
        }
    }
} }
})", true},
    {"ProgramKindErrors", R"(Shader "Kinds" {
SubShader { Pass {
    Program "VP" { SubProgram "gles " { "x" } }
    Program "fp" { SubProgram "gles " { "first" } }
    Program "fp" { SubProgram "gles " { "second" } }
} }
})", true},
    {"HugeNumbers", R"(Shader "Huge" {
SubShader {
    LOD 99999999999999999999999999999999999999
    Pass {
        GpuProgramID -99999999999
        Program "vp" { SubProgram "gles " { Vector 4294967296 [_X] 99999999999 "x" } }
    }
}
})", true},
    {"LineDirective", "Shader \"Lines\" {\n#line 20\nSubShader { Pass { } } !\n}", false},
    {"LineSaturates", "Shader \"Big\" {\n#line 99999999999\n!\n}", false},
    {"WarningAndError", "Shader \"Directives\" {\n#warning look here\n#error broken here\nSubShader { Pass { } }\n}", true},
    {"EmptySubShader", R"(Shader "Bad" { SubShader { } })", false},
    {"StateAfterLastPass", R"(Shader "Bad" { SubShader { Pass { } ZWrite Off } })", false},
    {"StateAfterStage", R"(Shader "Bad" { SubShader { Pass { SetTexture [_A] ZWrite Off } } })", false},
    {"CommentNotClosed", "Shader \"Bad\" {\n/* one\n/* two */\n", false},
    {"WarningNotTerminated", "Shader \"Bad\" {\n#warning", false},
    {"HighByte", "Shader \"Bad\" { \xC3\xA9 }", false},
    // Cut off with lists, records and texts of every kind still on the parser's stack.
    // GLSL for the OpenGL ES 2.0 device (compiles on Mesa): the colour
    // property blended over the target.
    {"BlendedColorGLSL", R"(Shader "Test/BlendedColor" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass {
    Blend SrcAlpha OneMinusSrcAlpha
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
" } }
} }
})", true},
    // Red without keywords, blue with the keyword "A".
    {"KeywordVariantsGLSL", R"(Shader "Test/KeywordVariants" {
SubShader { Pass {
    Program "vp" {
        SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
" }
        SubProgram "gles " { Keywords { "A" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
#endif
" }
    }
} }
})", true},
    // Vertex lighting without programs: the material's ambient and diffuse.
    {"LitFixedFunction", R"(Shader "Test/LitFixedFunction" {
SubShader { Pass {
    Lighting On
    Material { Diffuse (0.8, 0.4, 0.2, 1) Ambient (1, 1, 1, 1) }
} }
})", true},
    {"CutInsideBlocks", R"(Shader "Cut" {
Properties { [A] _X ("x", Range (0, 1)) = 0.5 _T ("t", 2D) = "white" { TexGen EyeLinear
})", false},
    {"CutInsidePass", R"(Shader "Cut" {
SubShader { Tags { "A" = "B" } Pass { BindChannels { Bind "vertex", vertex } Material { Diffuse (1, 1, 1) }
    Program "vp" { SubProgram "gles " { Keywords { "K" } ConstBuffer "G" 16 Vector 0 [_V] "code" SetTexture [_T] 2D
})", false},
    {"CutInsideStage", R"(Shader "Cut" { SubShader { Pass { SetTexture [_A] { combine texture * primary, texture ConstantColor (1, 1, 1, 1) )", false},
};

// Walks the table from the front and returns the first entry with this name, so a second entry of
// the same name would never be found here. The name must not be null, because strcmp reads it. The
// reference points into the constant table and stays valid for the whole run.
inline const ShaderTextCorpusEntry& FindShaderText(const char* name)
{
    for (const ShaderTextCorpusEntry& entry : kShaderTextCorpus)
    {
        // Compares the characters, not the pointers, so a name built at run time is found as well
        // as a literal.
        if (std::strcmp(entry.name, name) == 0)
            return entry;
    }
    // An unknown name gives the first entry, MinimalPass, which is marked as parsing. A caller
    // that has to notice a misspelt name can compare the name of the entry it gets. Placing a new
    // entry at the front of the table would change this result.
    return kShaderTextCorpus[0];
}
