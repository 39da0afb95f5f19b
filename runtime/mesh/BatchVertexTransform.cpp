// Vertex transforms of dynamic batches.
#include "runtime/mesh/BatchVertexTransform.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/TransformVertices.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/mesh/VertexData.h"

#include <cmath>
#include <cstring>

namespace
{
// Indexed by channel in the packed order, so a vertex with all six channels takes 60 bytes.
const uint32_t kBatchChannelBytes[6] = {12, 12, 4, 8, 8, 16};

// s x (upper 3x3 of m) x v.
void TransformDirection(const Matrix4x4f& m, float s, const float* v, float* out)
{
    // Column 3, the translation, is left out because directions do not move. The output must not
    // overlap v, since each row reads all three inputs after earlier rows were stored.
    for (int row = 0; row < 3; ++row)
        out[row] = s * ((m.Get(row, 0) * v[0] + m.Get(row, 1) * v[1]) + m.Get(row, 2) * v[2]);
}
} // namespace

// Position, normal and uv, bits 0, 1 and 3, give 12 + 12 + 8 = 32. Bits above 5 add nothing.
uint32_t PackedVertexSize(uint32_t channelMask)
{
    uint32_t bytes = 0;
    for (int c = 0; c < 6; ++c)
        if (channelMask & (1u << c))
            bytes += kBatchChannelBytes[c];
    return bytes;
}

int SelectTransformKernelGroup(const BatchVertexSources& sources, bool severalStreams, int& outCopyWords)
{
    const StrideIterator* ch = sources.channels;
    const bool normal = ch[kVertexChannelNormal].address != nullptr;
    const bool color = ch[kVertexChannelColor].address != nullptr;
    const bool uv = ch[kVertexChannelUV].address != nullptr;
    const bool uv2 = ch[kVertexChannelUV2].address != nullptr;
    const bool tangent = ch[kVertexChannelTangent].address != nullptr;
    // Counted in 4-byte words, so colour and uv give 1 + 2 = 3. It is set before the first return
    // and so holds a value even when the result is -1.
    outCopyWords = (color ? 1 : 0) + (uv ? 2 : 0) + (uv2 ? 2 : 0);
    // Colour with uv2 alone would also count 3 words and could not be told from colour with uv by
    // the kernel index. A tangent without a normal has no group of its own.
    if (severalStreams || (color && uv2 && !uv) || (tangent && !normal))
        return -1;
    // The kernels read the normal right after the position and the copied
    // words as one block: a layout that places them elsewhere in the vertex
    // goes through the general loop rather than read the wrong bytes.
    const uint8_t* position = ch[kVertexChannelPosition].address;
    if (normal && ch[kVertexChannelNormal].address != position + 12)
        return -1;
    const uint8_t* block = nullptr;
    for (int c = kVertexChannelColor; c <= kVertexChannelUV2; ++c)
    {
        if (ch[c].address == nullptr)
            continue;
        // block is where the previous copied channel ended: with colour at byte 24, uv must start
        // at 28. When uv2 borrows the address of uv, it lies 8 bytes before the expected place, so
        // such a vertex goes to the general loop, which can copy the same bytes twice.
        if (block != nullptr && ch[c].address != block)
            return -1;
        block = ch[c].address + kBatchChannelBytes[c];
    }
    // The tangent's place is not checked, because the dispatch hands its address to the kernel
    // separately.
    return tangent ? 2 : normal ? 1 : 0;
}

void TransformVerticesGeneric(const BatchVertexSources& sources, void* destination, const Matrix4x4f& matrix,
                              uint32_t count)
{
    StrideIterator ch[6];
    // The loop advances its own copy, so the caller's sources keep pointing at the first vertex.
    memcpy(ch, sources.channels, sizeof(ch));
    const Vector3f column0 = matrix.GetAxis(0);
    const float length = std::sqrt(column0.x * column0.x + column0.y * column0.y + column0.z * column0.z);
    // For a matrix that scales evenly by 2 the first column has length 2 and s is 0.5, so unit
    // normals stay unit length. A column of almost no length keeps s at 1 rather than dividing by
    // about zero.
    const float s = length > 0.000001f ? 1.0f / length : 1.0f;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i)
    {
        float p[3];
        // Goes through memcpy because neither the source nor the packed output has to be aligned
        // for floats.
        memcpy(p, ch[kVertexChannelPosition].address, 12);
        const Vector3f world = matrix.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
        memcpy(out, &world.x, 4);
        memcpy(out + 4, &world.y, 4);
        memcpy(out + 8, &world.z, 4);
        out += 12;
        if (ch[kVertexChannelNormal].address != nullptr)
        {
            float n[3], t[3];
            memcpy(n, ch[kVertexChannelNormal].address, 12);
            TransformDirection(matrix, s, n, t);
            memcpy(out, t, 12);
            out += 12;
        }
        for (int c = kVertexChannelColor; c <= kVertexChannelUV2; ++c)
            if (ch[c].address != nullptr)
            {
                memcpy(out, ch[c].address, kBatchChannelBytes[c]);
                out += kBatchChannelBytes[c];
            }
        if (ch[kVertexChannelTangent].address != nullptr)
        {
            float tangent[4], t[3];
            memcpy(tangent, ch[kVertexChannelTangent].address, 16);
            TransformDirection(matrix, s, tangent, t);
            memcpy(out, t, 12);
            // Only the first three components are a direction; the fourth is copied unchanged.
            memcpy(out + 12, &tangent[3], 4);
            out += 16;
        }
        // A null address marks an absent channel and must stay null, so it is never advanced.
        for (StrideIterator& it : ch)
            if (it.address != nullptr)
                it.address += it.stride;
    }
}

void TransformVerticesDispatch(const BatchVertexSources& sources, void* destination, const Matrix4x4f& matrix,
                               uint32_t count, bool severalStreams)
{
    const StrideIterator& position = sources.channels[kVertexChannelPosition];
    if (position.address == nullptr || count == 0)
        return;
    int copyWords = 0;
    const int group = SelectTransformKernelGroup(sources, severalStreams, copyWords);
    if (group < 0)
    {
        TransformVerticesGeneric(sources, destination, matrix, count);
        return;
    }
    // The first present channel of colour, uv and uv2 starts the copied block; the group selection
    // has made sure the others follow it directly. With none present it stays null and copyWords
    // is 0.
    const uint8_t* copySource = nullptr;
    for (int c = kVertexChannelColor; c <= kVertexChannelUV2 && copySource == nullptr; ++c)
        copySource = sources.channels[c].address;
    // The table holds one row per group and one column per word count from 0 to the maximum, so
    // group 1 with 3 words is the fourth entry of the second row.
    const TransformVerticesKernel kernel =
        TransformVerticesKernels[group * (kTransformVerticesMaxCopyWords + 1) + copyWords];
    // The end is count strides after the position; the cast keeps the product from wrapping at 32
    // bits. One stride serves all channels, which is why several streams never get here.
    kernel(position.address, position.address + (size_t)count * position.stride, copySource, matrix, destination,
           position.stride, sources.channels[kVertexChannelTangent].address);
}

void TransformVerticesKernelSelect(void* destination, const Matrix4x4f& matrix, size_t byteLength, const void* source,
                                   uint32_t color, bool withNormal, bool withTangent)
{
    // The kernels transform at least one vertex before they test for the end.
    if (byteLength < kSpriteSourceStride)
        return;
    const void* end = static_cast<const uint8_t*>(source) + byteLength;
    // A tangent asked for without a normal falls through to the last branch and is not written.
    if (withNormal && withTangent)
        TransformSpriteVerticesNT(source, end, matrix, destination, color);
    else if (withNormal)
        TransformSpriteVerticesN(source, end, matrix, destination, color);
    else
        TransformSpriteVertices(source, end, matrix, destination, color);
}

int TransformSubmeshVertices(void* destination, const Matrix4x4f& matrix, const VertexData& vertices,
                             uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    // The range comes from stored sub-mesh data: one past the vertices is
    // not read.
    if ((uint64_t)firstVertex + vertexCount > vertices.GetVertexCount())
        return 0;
    // Every address starts as null, so a channel skipped below counts as absent further on.
    BatchVertexSources sources;
    bool severalStreams = false;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        // Without second texture coordinates the first stand in, as in the
        // mesh's own buffer.
        const int from = c == kVertexChannelUV2 && !vertices.HasChannel(c) ? kVertexChannelUV : c;
        if (!vertices.HasChannel(from))
            continue;
        const ChannelInfo& channel = vertices.GetChannel(from);
        const StreamInfo& stream = vertices.GetStream(channel.stream);
        // For vertex 10 in a stream of stride 32 and a channel at byte 12, this is 10 * 32 + 12 =
        // 332 bytes past the start of the stream.
        sources.channels[c].address =
            vertices.GetDataPtr() + stream.offset + (size_t)firstVertex * stream.stride + channel.offset;
        sources.channels[c].stride = stream.stride;
        severalStreams |= channel.stream != 0;
    }
    if (sources.channels[kVertexChannelPosition].address == nullptr)
        return 0;
    TransformVerticesDispatch(sources, destination, matrix, vertexCount, severalStreams);
    return (int)vertexCount;
}

uint32_t BatchChannelsOf(uint32_t availableChannels, uint32_t channelMask)
{
    const uint32_t written =
        availableChannels | ((availableChannels & kVertexMaskUV) != 0 ? (uint32_t)kVertexMaskUV2 : 0u);
    return written & channelMask;
}

void TransformVerticesAndOffsetIndices(void* destVertices, uint16_t* destIndices, uint32_t channelMask,
                                       const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                       const uint16_t* indices, int indexCount, uint32_t packedColor, int indexOffset)
{
    if (vertexCount > 0)
        TransformVerticesKernelSelect(destVertices, matrix, (size_t)vertexCount * kSpriteSourceStride, vertices,
                                      packedColor, (channelMask & kVertexMaskNormal) != 0,
                                      (channelMask & kVertexMaskTangent) != 0);
    // Independent of the vertex part: indices are written even when there are no vertices.
    if (indexCount <= 0)
        return;
    if (indexOffset == 0)
    {
        memcpy(destIndices, indices, (size_t)indexCount * sizeof(uint16_t));
        return;
    }
    // The sum is cut to 16 bits: 65530 with an offset of 10 becomes 4. The caller has to keep the
    // batch's vertices within the 16-bit range.
    for (int i = 0; i < indexCount; ++i)
        destIndices[i] = (uint16_t)(indices[i] + indexOffset);
}

void InstallBatchVertexTransforms()
{
    // The rest of the program reaches these functions through the slots, so they must be filled
    // before a batch is drawn; filling them again changes nothing.
    GfxMeshSlots& slots = Registered<GfxMeshSlots>();
    slots.TransformSubmeshVertices = TransformSubmeshVertices;
    slots.TransformVerticesAndOffsetIndices = TransformVerticesAndOffsetIndices;
}
