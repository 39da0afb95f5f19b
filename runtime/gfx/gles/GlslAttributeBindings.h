// The fixed vertex attribute scheme of every OpenGL ES program: which GLSL
// attribute reads which location, which shader input slot it fills and which
// mesh channel feeds it. The vertex buffers enable the same locations.
#pragma once

#include <cstdint>

class ShaderChannelBinding;

struct GlslAttributeRow
{
    const char* name;
    int location;       // -1: the row binds no location
    int inputSlot;      // of ShaderChannelBinding
    const char* channel; // mesh channel name, null for none
};

// "_glesVertex", "_glesColor", "_glesNormal", "_gles_unused__",
// "_glesMultiTexCoord0" to "_glesMultiTexCoord7".
constexpr int kGlslAttributeRowCount = 12;
extern const GlslAttributeRow kGlslAttributeRows[kGlslAttributeRowCount];

// The tangent: bound to the first free input slot of 7-10, at that slot's
// location (slot minus 2).
extern const char kGlslTangentAttribute[];
constexpr int kGlslTangentFirstSlot = 7;
constexpr int kGlslTangentLastSlot = 10;
constexpr int kGlslTangentChannel = 5;

// Binds the locations of the rows whose names occur in the vertex text and
// records their channels in the binding. False (with an error logged) when a
// used row's location is beyond the device's vertex attributes.
bool BindVertexAttributes(const char* vertexText, ShaderChannelBinding& binding, uint32_t program);

// Gives a new program the attribute locations another linked program has.
void CopyAttributeBindings(uint32_t newProgram, uint32_t sourceProgram);
