// Vertex transforms of dynamic batches: a range of a mesh's vertices, or a
// sprite's 20-byte vertices, written already in world space into the tightly
// packed layout of the shared dynamic buffer (position, normal, colour, uv,
// uv2, tangent; each only when present). The common single-stream layouts go
// through the vector kernels; everything else through a general loop.
#pragma once

#include <cstddef>
#include <cstdint>

struct Matrix4x4f;
class VertexData;

// One source channel: the first vertex's element and the stride; a null
// address means the channel is absent.
struct StrideIterator
{
    const uint8_t* address = nullptr;
    uint32_t stride = 0;
};

// The six channels in vertex channel order.
struct BatchVertexSources
{
    StrideIterator channels[6];
};

// Bytes of one packed destination vertex for a channel mask.
uint32_t PackedVertexSize(uint32_t channelMask);

// Writes count transformed vertices. severalStreams: a present channel lies
// in another stream than the first. Requires the position; full-precision
// formats only. The destination needs 4 spare bytes after the last vertex.
// The vector kernels transform normals and tangents by the matrix's 3x3
// part; the general loop divides them by the length of its first column.
void TransformVerticesDispatch(const BatchVertexSources& sources, void* destination, const Matrix4x4f& matrix,
                               uint32_t count, bool severalStreams);
void TransformVerticesGeneric(const BatchVertexSources& sources, void* destination, const Matrix4x4f& matrix,
                              uint32_t count);
// Whether the dispatch would take a vector kernel for these sources (and
// which: group 0 position, 1 with normal, 2 with normal and tangent; copied
// words through outCopyWords). -1 for the general loop.
int SelectTransformKernelGroup(const BatchVertexSources& sources, bool severalStreams, int& outCopyWords);

// Sprite vertices (position, uv; 20 bytes each) from source to source +
// byteLength, with the colour and, when asked, the constant normal and tangent.
void TransformVerticesKernelSelect(void* destination, const Matrix4x4f& matrix, size_t byteLength, const void* source,
                                   uint32_t color, bool withNormal, bool withTangent);

// The masked channels of vertices firstVertex .. firstVertex + count of the
// vertex data; absent channels are left out, except that the first texture
// coordinates stand in for missing second ones (see BatchChannelsOf).
// Returns the number of vertices written (0 without positions or for a range
// past the vertices).
int TransformSubmeshVertices(void* destination, const Matrix4x4f& matrix, const VertexData& vertices,
                             uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
// The channels of the mask that TransformSubmeshVertices writes for vertex
// data holding the available channels: the layout a batch must be opened
// with.
uint32_t BatchChannelsOf(uint32_t availableChannels, uint32_t channelMask);
// Sprite vertices with a packed colour, then the indices each plus the
// offset (16-bit arithmetic). Normals when mask bit 1 is set, tangents when
// bit 5 is set too.
void TransformVerticesAndOffsetIndices(void* destVertices, uint16_t* destIndices, uint32_t channelMask,
                                       const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                       const uint16_t* indices, int indexCount, uint32_t packedColor, int indexOffset);

// Fills the device's batch transform slots.
void InstallBatchVertexTransforms();
