// The index helpers with which the device builds batches: strips joined by
// degenerate triangles, and indices moved to where a sub-mesh's vertices land
// in a dynamic batch.
#pragma once

#include <cstdint>

// Copies count indices to destination + position and advances the position.
// With isStrip, a destination that already holds indices is joined to the new
// strip by repeating its last index and the strip's first, and an odd-length
// strip gets its last index repeated so the next strip keeps the winding.
void AppendStripIndices(uint16_t* destination, uint32_t& position, const uint16_t* source, uint32_t count,
                        bool isStrip);

// The indices needed for AppendStripIndices at that position: the count and
// the joins it adds.
inline uint32_t StripIndicesNeeded(uint32_t position, uint32_t count, bool isStrip)
{
    if (!isStrip)
        return count;
    return count + (position > 0 ? 2u : 0u) + (count & 1u);
}

// The source indices start at the byte offset; each is written plus
// (batchVertexCount - firstVertex), in 16-bit arithmetic. Strips are joined as
// above when the batch already holds vertices. Returns the indices written.
uint32_t AppendOffsetIndices(uint16_t* destination, const void* source, uint32_t byteOffset, uint32_t count,
                             uint32_t firstVertex, uint32_t batchVertexCount, bool isStrip);
