// Compiling one GLSL shader stage and printing what the driver said about a
// failed compile or link. Both the GLSL programs and the generated
// fixed-function shaders go through here.
#pragma once

#include <cstdint>

enum GlslObjectKind
{
    kGlslVertexShader = 0,
    kGlslFragmentShader = 1,
    kGlslProgram = 2
};

// Sets the one null-terminated source string, compiles and reads the status;
// a failure prints the log with the source and answers false.
bool CompileShaderSource(uint32_t shader, int kind, const char* text);

// The info log of a shader (kinds 0, 1) or program (2); nothing is printed
// when the log is empty. With a source text, the shader name, the stage and
// the source come first.
void PrintShaderLog(uint32_t object, int kind, const char* sourceText);
