// Immediate mesh drawing and procedural draws.
#include "runtime/render/ImmediateDrawing.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"

#include <algorithm>
#include <cstdint>

// Draws straight into the current device, either a mesh through the registered slots or a
// procedural call that has no mesh. Both mesh entry points end in DrawMeshNowImpl, which borrows
// the device's view and world matrices, runs the draw slot once per sub-mesh and then puts the
// matrices back, so the caller's device state survives. The procedural pair checks the device's
// capabilities first, issues the draw and then adds to the frame's counters. Without a current
// device each entry point returns silently.
void DrawMeshNowImpl(const ChannelAssigns& channels, Mesh* mesh, const Matrix4x4f& matrix, int subMesh,
                     uint32_t transformFlags)
{
    if (!HasCurrentGfxDevice() || mesh == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    const ImmediateDrawingSlots& slots = Registered<ImmediateDrawingSlots>();
    Matrix4x4f savedView;
    Matrix4x4f savedWorld;
    device.ReadViewMatrix(savedView.GetPtr());
    device.ReadWorldMatrix(savedWorld.GetPtr());
    Matrix4x4f view;
    // The slot may be empty or report no camera; the device then keeps the view it already had,
    // and the unfilled matrix is not read.
    if (slots.CurrentCameraWorldToCamera != nullptr && slots.CurrentCameraWorldToCamera(view))
        device.AssignViewMatrix(view.GetPtr());
    // The world matrix goes in after the view here too, since assigning the view could wipe it.
    device.AssignWorldMatrixAndFlags(matrix.GetPtr(), transformFlags);
    if (slots.DrawMeshSubset != nullptr)
    {
        if (subMesh == -1)
        {
            // Without a count slot, -1 draws nothing, while an explicit index still reaches the
            // draw slot.
            const int count = slots.SubMeshCount != nullptr ? slots.SubMeshCount(mesh) : 0;
            for (int index = 0; index < count; ++index)
                slots.DrawMeshSubset(channels, mesh, index);
        }
        else
            slots.DrawMeshSubset(channels, mesh, subMesh);
    }
    // Assigning the view resets the world matrix on some devices: view first.
    device.AssignViewMatrix(savedView.GetPtr());
    device.AssignWorldMatrix(savedWorld.GetPtr());
}

void DrawMeshNow(const ChannelAssigns& channels, Mesh* mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshNowImpl(channels, mesh, matrix, subMesh, 1);
}

void DrawMeshNowTR(const ChannelAssigns& channels, Mesh* mesh, const Vector3f& position, const Quaternionf& rotation,
                   int subMesh)
{
    DrawMeshNowImpl(channels, mesh, Matrix4x4f::FromRotationTranslation(position, rotation), subMesh, 0);
}

namespace Graphics
{
void DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    if (!HasCurrentGfxDevice())
        return;
    // One instance is an ordinary draw and passes on a device that cannot instance.
    if (instanceCount >= 2 && !GetGfxCaps().supportsInstancing)
    {
        LogString(kLogModeError, "Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
    // Scripts give the counts: a product past the int range saturates.
    const int64_t elements = int64_t(vertexCount) * int64_t(instanceCount);
    const auto add = [elements](int32_t& counter) {
        // The sum is formed in 64 bits, so the clamp sees its true value: a counter at
        // 2,000,000,000 plus 100,000 vertices x 10,000 instances would be 3,000,000,000 and stops
        // at 2,147,483,647.
        counter = int32_t(std::clamp<int64_t>(counter + elements, INT32_MIN, INT32_MAX));
    };
    counters.drawCalls += 1;
    add(counters.triangles);
    add(counters.trianglesSecond);
    add(counters.vertices);
}

void DrawProceduralIndirect(int topology, int bufferID, int argumentOffset)
{
    if (!HasCurrentGfxDevice())
        return;
    const GfxCaps& caps = GetGfxCaps();
    // Stricter than DrawProcedural: the instance count lies in the argument buffer, so there is no
    // single-instance case to let through.
    if (!caps.supportsInstancing || !caps.supportsComputeShaders)
    {
        LogString(kLogModeError, "Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (bufferID == 0)
    {
        LogString(kLogModeError, "Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    device.DrawProceduralIndirect(topology, bufferID, argumentOffset);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
    counters.drawCalls += 1;
    // The real counts are in the buffer and not known here, so each counter rises by a token 1.
    counters.triangles += 1;
    counters.trianglesSecond += 1;
    counters.vertices += 1;
}
} // namespace Graphics
