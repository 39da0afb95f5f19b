// Frame figures: screen memory, batch counting and the stash copy.
#include "runtime/gfx/GfxDeviceStats.h"

#include "runtime/gfx/GfxDeviceTypes.h"

#include <algorithm>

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
    // The front buffer is never multisampled; back and depth buffers are per sample.
    m_ScreenBytes = m_ScreenWidth * m_ScreenHeight *
                    (m_FrontBufferBytes + std::max(1, m_Samples) * (m_BackBufferBytes + m_DepthBytes));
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
    case kPrimitiveQuads: return indexCount / 4 * 2;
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
    m_Counters.batches += subMeshCount;
    m_Counters.batchedTriangles += TrianglesForIndices(topology, indexCount);
    m_Counters.batchedVertices += vertexCount;
}
