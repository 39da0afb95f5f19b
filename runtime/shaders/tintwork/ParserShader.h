// The parse tree of one shader text: what the text said, with enumerations,
// property names and tags already turned into numbers, and nothing about the
// device yet. It lives from the parse until the shader build has read it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/shaders/tintwork/ParseTreeArena.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tintwork
{
// Tag id to value id (ShaderTagIDForName).
typedef std::map<int, int> ParserTagMap;

// A constant, or the float property named by propertyName (-1: the constant).
struct FloatValue
{
    float value = 0.0f;
    int propertyName = -1;
};

// Four components, or the vector property named by propertyName (-1: the components).
struct VectorValue
{
    FloatValue x, y, z, w;
    int propertyName = -1;
};

enum
{
    kParserChannelTargetCount = 29
};

// Vertex inputs: source[target] is a source channel (0 vertex, 1 normal,
// 2 color, 3 texcoord, 4 texcoord1, 5 tangent) or -1. Targets: 0 none,
// 1 vertex, 2 color, 3 normal, 4 all texture coordinates, 5-12 texture
// coordinates 0-7, 13-28 attributes 0-15.
struct ParserChannelBindings
{
    int source[kParserChannelTargetCount];
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;

    ParserChannelBindings()
    {
        for (int& s : source)
            s = -1;
    }
    // source[target] := channel, with the target's bit and the channel's bit (none for -1).
    void Bind(int channel, int target);
};

// Plain data: scopes and passes copy it whole.
struct ParserRenderState
{
    FloatValue zTest, zWrite, alphaTestFunc, alphaTestRef, shininess, cull, offsetFactor, offsetBias;
    bool lighting = false;
    FloatValue alphaToMask, blendSrc, blendDst, blendSrcAlpha, blendDstAlpha, blendOp, blendOpAlpha, colorMask;
    VectorValue color, diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    FloatValue stencilPass, stencilFail, stencilZFail, stencilComp;
    FloatValue stencilPassFront, stencilFailFront, stencilZFailFront, stencilCompFront;
    FloatValue stencilPassBack, stencilFailBack, stencilZFailBack, stencilCompBack;
    FloatValue stencilReadMask, stencilWriteMask, stencilRef;
    FloatValue fogRangeStart, fogRangeEnd, fogDensity;
    VectorValue fogColor;
    int fogMode = 0;
    int gpuProgramID = 0;
    int colorMaterial = 0;
    ParserChannelBindings channels;
};

// Combiner words: last source in bits 0-7, operation in 8-15, first source
// in 16-23, scale in 24-31. A source byte: 0 previous, 1 texture, 2 constant,
// 3 primary, +4 its alpha, +8 one minus it.
enum
{
    kDefaultColorCombiner = 0x01010000u, // texture alone, scale 1
    kDefaultAlphaCombiner = 0x01050004u
};

struct ParserTextureStage
{
    int textureName = -1;
    int matrixName = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    VectorValue constantColor;
    bool hasConstantColor = false;
};

enum ParserPropertyType
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4
};

enum
{
    kParserPropertyHideInInspector = 1,
    kParserPropertyPerRendererData = 2
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes; // without the two that become flags
    int type = kParserPropertyColor;
    int flags = 0;
    float defaultValue[4] = {0, 0, 0, 0}; // Range: default, min, max, 0
    std::string textureMatrixName;
    std::string defaultTextureName;
    int textureDimension = 5;
    int texGenMode = 0;

    // Attributes "HideInInspector" and "PerRendererData" (any letter case)
    // become flags; the others are kept in order.
    ParserProperty(const char* name, const char* description, int type, const std::vector<std::string>& attributes);
};

// Only while a texture property is read.
struct ParserTextureOptions
{
    std::string matrixName;
    std::string defaultName;
    int dimension = 5;
    int texGenMode = 0;
};

struct ParserVectorParam
{
    std::string name;
    int type; // 0 float, 1 int, 2 bool, 3 half, 4 short
    int index;
    int dimension;
};

struct ParserMatrixParam
{
    std::string name;
    int type; // 0 float, 3 half
    int index;
    int rows;
};

struct ParserTextureParam
{
    std::string name;
    int index;
    int samplerIndex;
    int dimension;
};

struct ParserBufferParam
{
    std::string name;
    int index;
};

struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserVectorParam> vectorParams;
    int size;
};

struct ParserConstantBufferBind
{
    std::string name;
    int index;
};

struct ParserSubProgram : ParseTreeRecord
{
    std::string code;
    ParserChannelBindings channels;
    uint32_t keywordMask[2] = {0, 0}; // keyword index k: bit k of the low word, then the high
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferParam> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBind> constantBufferBinds;
};

typedef std::vector<std::unique_ptr<ParserSubProgram>> ParserSubProgramList;

enum ParserProgramKind
{
    kParserProgramVertex = 1,   // "vp"
    kParserProgramFragment = 2, // "fp"
    kParserProgramGeometry = 3, // "gp"
    kParserProgramHull = 4,     // "hp"
    kParserProgramDomain = 5,   // "dp"
    kParserProgramSlotCount = 6 // slot 0 stays empty
};

enum ParserPassType
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

struct ParserBasePass : ParseTreeRecord
{
    int type;

    explicit ParserBasePass(int passType) : type(passType) {}
    virtual ~ParserBasePass() = default;
};

struct ParserPass : ParserBasePass
{
    EngineString name; // upper case
    ParserRenderState state;
    ParserTagMap tags;
    int lod = 0;
    std::vector<ParserTextureStage> textureStages;
    std::unique_ptr<ParserSubProgramList> programs[kParserProgramSlotCount];

    ParserPass() : ParserBasePass(kParserPassNormal) {}
    // With the render state in force at the pass's end, copied in once
    // rather than over a default one.
    explicit ParserPass(const ParserRenderState& renderState) : ParserBasePass(kParserPassNormal), state(renderState) {}
};

struct ParserUsePass : ParserBasePass
{
    EngineString name; // as written

    ParserUsePass() : ParserBasePass(kParserPassUse) {}
};

struct ParserGrabPass : ParserBasePass
{
    EngineString name;       // upper case
    std::string textureName; // empty: the default grab texture
    ParserTagMap tags;

    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
};

struct ParserSubShader : ParseTreeRecord
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ParserTagMap tags;
    int lod = 0;
};

struct ParserShader
{
    // First, so that it goes last: the records below live in it.
    ParseTreeArena arena;
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders; // categories flattened
    std::string name;
    std::string customEditor;
    std::string fallback;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};

// Only while parsing: what a category, subshader or pass hands to the blocks inside it.
struct ParserScope
{
    EngineString name;
    ParserRenderState state;
    ParserTagMap tags;
    int lod = 0;
};
} // namespace Tintwork
