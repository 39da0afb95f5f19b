// What a device counts per frame (draws, batches, their time) and what it
// knows of the screen's memory, with the stash that lets a caller render
// something without it showing in the frame's figures.
#pragma once

#include <cstdint>

class GfxDeviceStats
{
public:
    // The counters that ClearFrameStats zeroes and the stash copies.
    struct Counters
    {
        int32_t renderTargetChanges;
        int32_t external[4]; // written by renderers outside the device layer
        int32_t drawCalls;
        int32_t triangles;
        int32_t trianglesSecond;
        int32_t vertices;
        int32_t batchedDrawCalls;
        int32_t batches;
        int32_t batchedTriangles;
        int32_t batchedVertices;
        uint64_t drawTicks;
        uint64_t batchTicks;
        uint64_t clearTicks; // time spent in rectangle clears
        uint32_t further[7]; // among them the camera code's accumulated time
    };

    GfxDeviceStats() { ClearCounters(); }
    virtual ~GfxDeviceStats() = default;
    GfxDeviceStats(const GfxDeviceStats&) = default;
    GfxDeviceStats& operator=(const GfxDeviceStats&) = default;

    // A negative value keeps the stored one; the screen bytes follow.
    virtual void AssignScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples);
    virtual void NoOpHook() {}

    // Field by field: a whole-struct clear becomes a string-store instruction
    // whose start-up costs more than these few stores, and the loop clears
    // the counters every frame.
    void ClearCounters()
    {
        Counters& c = m_Counters;
        c.renderTargetChanges = 0;
        for (int32_t& value : c.external)
            value = 0;
        c.drawCalls = c.triangles = c.trianglesSecond = c.vertices = 0;
        c.batchedDrawCalls = c.batches = c.batchedTriangles = c.batchedVertices = 0;
        c.drawTicks = c.batchTicks = c.clearTicks = 0;
        for (uint32_t& value : c.further)
            value = 0;
    }
    // Counters and both times; screen figures and render-texture bytes stay.
    void CopyFrameFiguresFrom(const GfxDeviceStats& other);

    // One draw of a batch: the triangles its indices make for the topology.
    static int TrianglesForIndices(int topology, int indexCount);
    void AddBatch(int topology, int indexCount, int vertexCount, int subMeshCount, uint64_t ticks);

    Counters m_Counters;
    int32_t m_ScreenWidth = 64;
    int32_t m_ScreenHeight = 64;
    int32_t m_FrontBufferBytes = 4;
    int32_t m_BackBufferBytes = 4;
    int32_t m_DepthBytes = 4;
    int32_t m_Samples = 0;
    // 64 bits: a large multisampled screen (8192 x 8192 at 8 samples) passes 2^31.
    int64_t m_ScreenBytes = 64 * 64 * 12;
    int64_t m_RenderTextureBytes = 0;
    double m_TimerStart = 0.0;
    float m_FrameTime = 0.0f;
    float m_RenderThreadTime = 0.0f;
    bool m_TimerRunning = false;
};
