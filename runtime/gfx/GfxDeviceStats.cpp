// Frame figures: screen memory, batch counting and the stash copy.
#include "runtime/gfx/GfxDeviceStats.h"

#include "runtime/gfx/GfxDeviceTypes.h"

#include <algorithm>
#include <cstdint>

// Maintains a device's frame counters and screen memory total. Screen figures persist between
// calls and the total is derived again from all of them, while batches accumulate in the counters
// until they are cleared or overwritten by a copy from another object.
void GfxDeviceStats::AssignScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes,
                                        int samples)
{
    if (width >= 0)
        m_ScreenWidth = width;
    if (height >= 0)
        m_ScreenHeight = height;
    if (backBytes >= 0)
        m_BackBufferBytes = backBytes;
    if (frontBytes >= 0)
        m_FrontBufferBytes = frontBytes;
    if (depthBytes >= 0)
        m_DepthBytes = depthBytes;
    if (samples >= 0)
        m_Samples = samples;
    // The front buffer is never multisampled; back and depth buffers are per
    // sample. Summed in 64 bits, saturating at the largest value rather than
    // wrapping for sizes no screen has.
    const int64_t perSample = int64_t(m_BackBufferBytes) + int64_t(m_DepthBytes);
    // A sample count of 0 counts as one: 4 front, back and depth bytes give 4 + 1 * 8 = 12 per
    // pixel, and 4 samples give 36.
    const int64_t perPixel = int64_t(m_FrontBufferBytes) + int64_t(std::max(1, m_Samples)) * perSample;
    int64_t total = 0;
    // Width times height, both 32-bit, always fits in 64 bits, so only this last multiplication
    // needs the check.
    if (__builtin_mul_overflow(int64_t(m_ScreenWidth) * int64_t(m_ScreenHeight), perPixel, &total))
        total = INT64_MAX;
    m_ScreenBytes = total;
}

void GfxDeviceStats::CopyFrameFiguresFrom(const GfxDeviceStats& other)
{
    m_Counters = other.m_Counters;
    m_FrameTime = other.m_FrameTime;
    m_RenderThreadTime = other.m_RenderThreadTime;
}

int GfxDeviceStats::TrianglesForIndices(int topology, int indexCount)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return indexCount / 3;
    case kPrimitiveTriangleStrip: return indexCount - 2;
    // Dividing first drops an incomplete quad: 7 indices give 2 triangles, not 3.
    case kPrimitiveQuads: return indexCount / 4 * 2;
    // Lines and points are counted as primitives in the triangle figure.
    case kPrimitiveLines: return indexCount / 2;
    case kPrimitiveLineStrip: return indexCount - 1;
    case kPrimitivePoints: return indexCount;
    default: return 0;
    }
}

void GfxDeviceStats::AddBatch(int topology, int indexCount, int vertexCount, int subMeshCount, uint64_t ticks)
{
    m_Counters.batchTicks += ticks;
    m_Counters.batchedDrawCalls += 1;
    // One draw covering 5 submeshes adds 1 draw call but 5 batches.
    m_Counters.batches += subMeshCount;
    m_Counters.batchedTriangles += TrianglesForIndices(topology, indexCount);
    m_Counters.batchedVertices += vertexCount;
}
