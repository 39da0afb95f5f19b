// Translation of the layer's subset of Metal shading language into OpenGL ES
// 3.00 shaders, one per vertex or fragment function.
//
// The subset: "#include <metal_stdlib>", "using namespace metal;", structs
// whose members may carry [[attribute(n)]], [[position]], [[point_size]],
// [[color(n)]] or [[user(name)]]; helper functions and their prototypes;
// vertex and fragment functions whose parameters are one [[stage_in]]
// struct, constant T& [[buffer(n)]] structs (empty ones too), texture2d<T>,
// texturecube<T> and texture3d<T> [[texture(n)]] and sampler [[sampler(n)]];
// in bodies declarations, assignments, if/else, for, return,
// discard_fragment(), swizzles, constructors, t.sample(s, coord[, bias(b) |
// level(l)]) and the metal_stdlib maths named in the .cpp. Anything else is
// refused with its line.
//
// Constant buffers keep Metal's layout: each is a uniform block of raw
// words, and the function copies its struct out of it at Metal's offsets.
#pragma once

#include "platform/gpu/metal/MetalLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MetalShaderAttribute
{
    uint32_t location;
    uint32_t components;
};

// A value passed from the vertex to the fragment function, by member name.
struct MetalShaderVarying
{
    std::string name;
    std::string glslType;
};

// One member of a constant buffer's struct, as reflection reports it.
struct MetalShaderBufferMember
{
    std::string name;
    std::string type;        // the Metal type name ("float4", "float4x4", "half", ...) or a struct's name
    uint32_t offset;         // bytes from the struct's start, Metal's layout
    uint32_t arrayCount = 0; // 0: not an array
};

struct MetalShaderBuffer
{
    uint32_t index;
    uint32_t size; // bytes of the struct in Metal's layout
    std::string name; // the parameter's name
    std::vector<MetalShaderBufferMember> members;
};

struct MetalShaderTexture
{
    uint32_t index;
    bool cube;
    int sampler; // the sampler index it is sampled with; -1 when never sampled
    std::string name; // the parameter's name
    bool volume = false; // texture3d
};

struct MetalShaderFunction
{
    std::string name;
    MTLFunctionType type = MTLFunctionTypeVertex;
    std::string glsl;
    std::vector<MetalShaderAttribute> attributes; // vertex functions
    std::vector<MetalShaderVarying> varyings; // outputs of a vertex, inputs of a fragment function
    std::vector<MetalShaderBuffer> buffers;
    std::vector<MetalShaderTexture> textures;
};

// GLSL names the executor binds by.
std::string MetalShaderBlockName(MTLFunctionType type, uint32_t index);
std::string MetalShaderTextureName(MTLFunctionType type, uint32_t index);

struct MetalTranslation
{
    std::vector<std::shared_ptr<const MetalShaderFunction>> functions;
    int errorLine = 0; // 0: translated
    std::string error;
};

// Pure text work, no GL: the fuzz target runs it alone.
MetalTranslation TranslateMetalSource(const std::string& source);
