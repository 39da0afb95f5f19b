// Drawing one sub-mesh of a mesh from its device buffer.
#pragma once

#include "runtime/gfx/VBO.h"

#include <cstdint>

class Mesh;

// Draws sub-mesh index (clamped to the last sub-mesh) from the buffer; a mesh
// without sub-meshes draws nothing.
void DrawVBOSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex);
// Prepares the mesh's buffer for the binding's channels and draws the sub-mesh.
void DrawMeshSubset(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
// Each channel of the mask bound to its default shader input.
ChannelAssigns DefaultChannelAssigns(uint32_t channelMask);
