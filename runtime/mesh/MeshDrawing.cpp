// Sub-mesh draws.
#include "runtime/mesh/MeshDrawing.h"

#include "runtime/gfx/VBO.h"
#include "runtime/mesh/Mesh.h"

#include <algorithm>

// Turns a sub-mesh number into a device-buffer draw: DrawMeshSubset prepares the buffer for the
// channels' sources and passes it to DrawVBOSubMesh, which takes the byte offset, counts and
// topology from the sub-mesh record.
void DrawVBOSubMesh(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex)
{
    const int count = mesh.GetSubMeshCount();
    // The early return also keeps the clamp below valid: its upper bound would be -1 for no
    // sub-meshes.
    if (count == 0)
        return;
    const SubMesh& subMesh = mesh.GetSubMesh(std::clamp(subMeshIndex, 0, count - 1));
    vbo.DrawSubmesh(channels, subMesh.firstByte, (int)subMesh.indexCount, subMesh.topology, subMesh.firstVertex,
                    (int)subMesh.vertexCount);
}

void DrawMeshSubset(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    if (VBO* vbo = mesh.PrepareVertexBuffer(channels.GetSourceMask()))
        DrawVBOSubMesh(*vbo, mesh, channels, subMeshIndex);
}

ChannelAssigns DefaultChannelAssigns(uint32_t channelMask)
{
    ChannelAssigns assigns;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channelMask & (1u << c)) != 0)
            assigns.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    return assigns;
}
