/*
 * Turns mesh channel formats and submesh topologies into Metal's enum values and index counts into
 * primitive counts, by stateless functions that answer unsupported input with 0 or -1.
 */
#include "runtime/gfx/metal/MetalVertexLayout.h"

uint32_t MetalVertexFormat(int componentFormat, int componentCount)
{
    switch (componentFormat)
    {
    case 0: // Float .. Float4
        return componentCount >= 1 && componentCount <= 4 ? uint32_t(27 + componentCount) : 0;
    case 1: // Half2 .. Half4
        return componentCount >= 2 && componentCount <= 4 ? uint32_t(23 + componentCount) : 0;
    case 2: // UChar4Normalized whatever the count: colours are four bytes
        return 9;
    case 3: // UChar2 .. UChar4
        return componentCount >= 2 && componentCount <= 4 ? uint32_t(componentCount - 1) : 0;
    default:
        return 0;
    }
}

int MetalPrimitiveType(int topology)
{
    static const int kTypes[] = {3, 4, 3, 1, 2, 0};
    return topology >= 0 && topology < 6 ? kTypes[topology] : -1;
}

int MetalPrimitiveCount(int topology, int n)
{
    if (n <= 0)
        return 0;
    switch (topology)
    {
    case 0:
        return n / 3;
    case 1:
        return n >= 2 ? n - 2 : 0;
    case 2:
        // Dividing first drops an unfinished quad: 10 indices hold 2 whole quads, so 4 triangles,
        // where 10 / 2 would give 5.
        return n / 4 * 2;
    case 3:
        return n / 2;
    case 4:
        return n - 1;
    case 5:
        return n;
    default:
        return 0;
    }
}
