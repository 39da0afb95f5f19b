// Batch index helpers: plain block copies when nothing moves, one add per index otherwise.
#include "runtime/gfx/BatchIndices.h"

#include <cstring>

void AppendStripIndices(uint16_t* destination, uint32_t& position, const uint16_t* source, uint32_t count,
                        bool isStrip)
{
    if (count == 0)
        return;
    if (isStrip && position > 0)
    {
        // Joining 5 6 7 to a destination of 0 1 2 2 gives 0 1 2 2 2 5 5 6 7 7: the repeated 2 and
        // 5 form triangles without area, which draw nothing.
        destination[position] = destination[position - 1];
        destination[position + 1] = source[0];
        position += 2;
    }
    memcpy(destination + position, source, count * sizeof(uint16_t));
    position += count;
    if (isStrip && (count & 1u))
    {
        destination[position] = destination[position - 1];
        position += 1;
    }
}

uint32_t AppendOffsetIndices(uint16_t* destination, const void* source, uint32_t byteOffset, uint32_t count,
                             uint32_t firstVertex, uint32_t batchVertexCount, bool isStrip)
{
    if (count == 0)
        return 0;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(source) + byteOffset);
    // The difference may wrap below zero and still work: with firstVertex 100 and 40 vertices in
    // the batch it is 65476, and index 100 becomes 65576, which is 40 in 16 bits.
    const uint16_t offset = (uint16_t)(batchVertexCount - firstVertex);
    uint16_t* out = destination;
    if (isStrip && batchVertexCount > 0)
    {
        // Reads the index just before destination, so destination must point behind indices
        // already written to the same buffer.
        out[0] = out[-1];
        out[1] = (uint16_t)(indices[0] + offset);
        out += 2;
    }
    if (offset == 0)
        memcpy(out, indices, count * sizeof(uint16_t));
    else
        for (uint32_t i = 0; i < count; ++i)
            out[i] = (uint16_t)(indices[i] + offset);
    out += count;
    if (isStrip && (count & 1u))
    {
        out[0] = out[-1];
        out += 1;
    }
    return (uint32_t)(out - destination);
}
