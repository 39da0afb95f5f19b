// Metal shading-language source for draws without a GPU program: a pure
// function of the fixed-function key. The text reads every value from two
// uniform structs whose members match, in order, the parameter layouts the
// Metal device builds, so its generic parameter writer fills them.
#pragma once

#include "runtime/gfx/gles/FixedFunctionKey.h"

#include <cstdint>
#include <string>

// The Metal device's own key bit: a normal is supplied to the vertex stage.
constexpr uint16_t kFFMetalHasNormal = 0x100;

// Byte sizes of the two uniform structs (the vertex one: twelve matrices and
// 41 vectors).
constexpr uint32_t kFixedFunctionMetalVertexUniformBytes = 1424;
constexpr uint32_t kFixedFunctionMetalFragmentUniformBytes = 80;
// Only units 0-3 have a constant colour in the fragment uniforms.
constexpr int kFixedFunctionMetalConstantColorUnits = 4;

// One member of a generated uniform struct: its Metal type, its name in the
// source, the built-in value the device binds to it and its byte position.
struct FixedFunctionMetalUniform
{
    const char* type;
    const char* name;
    const char* builtin;
    uint32_t offset;
};
// The vertex struct's 53 members and the fragment struct's 5, in order.
const FixedFunctionMetalUniform* FixedFunctionMetalVertexUniforms(int& count);
const FixedFunctionMetalUniform* FixedFunctionMetalFragmentUniforms(int& count);

// Whether unit u's colour combiner (or else its alpha combiner) samples the
// unit's texture; false at or past the unit count.
bool CombinerReadsTexture(const FixedFunctionKey& key, int unit);
// Whether a combiner word takes the constant colour as one of its sources.
bool CombinerUsesConstantColor(uint32_t combiner);

// Both functions, for one library.
std::string GenerateFixedFunctionMetalSource(const FixedFunctionKey& key);
std::string GenerateFixedFunctionMetalVertexSource(const FixedFunctionKey& key);
std::string GenerateFixedFunctionMetalFragmentSource(const FixedFunctionKey& key);

void WriteFixedFunctionVertexProgram(std::string& out, const FixedFunctionKey& key);
void WriteFixedFunctionFragmentShader(std::string& out, const FixedFunctionKey& key);
// selector 0 the whole colour, 1 rgb, 2 alpha.
void WriteCombinerStatement(std::string& out, int unit, uint32_t combiner, int selector);
void WriteCombinerArgument(std::string& out, int unit, int selector, int operand, int source);
