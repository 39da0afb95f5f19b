// A vertex layout of a Metal pipeline: the vertex descriptor built from a
// mesh's channels and a shader's inputs, and whether some input reads the
// default values (1, 1, 1, 1) of vertex buffer 5 because the mesh lacks it.
#pragma once

#include <cstdint>

class MTLVertexDescriptor;

struct MetalVertexLayout
{
    MTLVertexDescriptor* descriptor = nullptr; // retained
    uint8_t readsDefaultValues = 0;
};

// The Metal vertex format of a channel: component format 0 float, 1 half,
// 2 unsigned byte normalised, 3 byte; 0 (invalid) for a combination Metal
// has no format for.
uint32_t MetalVertexFormat(int componentFormat, int componentCount);
// The Metal primitive type of a submesh topology (0 triangles, 1 strip,
// 2 quads drawn as triangles, 3 lines, 4 line strip, 5 points); -1 for an
// unknown topology.
int MetalPrimitiveType(int topology);
// Primitives an index count of that topology draws, for the statistics.
int MetalPrimitiveCount(int topology, int indexCount);
