// GLSL ES text for the fixed-function pipeline that OpenGL ES lacks: one vertex
// and one fragment shader per FixedFunctionKey. Version 200 writes the ES 2.0
// dialect (no version line, attribute/varying, gl_FragColor), 300 and above
// "#version 300 es" with in/out. Nothing is cached here.
#pragma once

#include "runtime/gfx/gles/FixedFunctionKey.h"

#include <sstream>
#include <string>

enum CombinerTarget
{
    kCombinerTargetRGBA = 0,
    kCombinerTargetRGB = 1,
    kCombinerTargetAlpha = 2,
};

// The names of the two uniform blocks that hold the matrices when programs
// take constant buffers.
extern const char* const kFFTransformBlockName;   // "_ffTransform"
extern const char* const kFFUVTransformBlockName; // "_ffUVTransform"

// Generation never fails: unsupported combiner parts are logged and replaced,
// and whether the text compiles is for the program code to find out.
std::string GenerateFixedFunctionVertexShader(const FixedFunctionKey& key, int glslVersion);
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionKey& key, int glslVersion);

// One assignment of a texture combiner stage ("        color.rgb = ...;\n").
void EmitCombinerStatement(std::ostringstream& text, int unit, uint32_t combiner, CombinerTarget target);
// One operand of it: a source with its modifier and swizzle.
void EmitCombinerOperand(std::ostringstream& text, int unit, CombinerTarget target, int modifier, uint32_t source);
