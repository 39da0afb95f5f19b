// Mesh vertex channels as shaders name them, and their sizes in a vertex.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

// Source channels of a mesh's vertex data.
// A fixed underlying type: shader text and stored data may name any channel
// number, which is then refused rather than undefined.
enum ShaderChannel : int
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

// Shader vertex input slots, numbered as the shader description language
// numbers its vertex inputs; 0 is no slot. There are 29.
enum VertexInputSlot
{
    kVertexInputNone = 0,
    kVertexInputPosition = 1,
    kVertexInputColor = 2,
    kVertexInputNormal = 3,
    kVertexInputTexCoord0 = 5,
    kVertexInputTexCoord1 = 6,
    kVertexInputTangent = 7,
    kVertexInputSlotCount = 29
};

// Bytes of one vertex's data in a channel: 12, 12, 4, 8, 8, 16.
int VertexChannelByteSize(ShaderChannel channel);
// A channel's format when a mesh names none: 2 (one packed 32-bit colour) for
// the colour, 0 (32-bit float) for the others.
int DefaultChannelFormat(int channel);
// Components per vertex when a mesh names none: 3, 3, 1, 2, 2, 4.
int DefaultChannelDimension(int channel);

// "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" in any
// letter case → the channel; anything else → kShaderChannelNone.
ShaderChannel ShaderChannelFromName(const char* name);

// A copy with ASCII a-z made upper case and every other byte kept.
EngineString ToUpperCopy(const char* text);
