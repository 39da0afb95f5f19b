// The gfx tests' device: a threadable device of kind 8 by default that writes
// one line per call it overrides to a log, with a VBO that records its draws
// and a dynamic buffer with real memory behind its chunks.
#pragma once

#include "runtime/gfx/GfxDeviceNull.h"

#include <cstring>
#include <string>
#include <vector>

// Replaces GPU work with bookkeeping: the device turns calls into text lines in one log, while the
// vertex buffer and the dynamic buffer keep arguments and counts in public members that a test
// reads afterwards. Log lines stand in call order, so a test can check sequences as well as
// values. Immediate-mode vertices are gathered between begin and end and give a single line at the
// end. The dynamic buffer belongs to the device and is handed out by reference, so what it
// recorded lives as long as the device does.
class RecordingVBO : public VBO
{
public:
    void UploadVertexData(const VertexBufferData&) override {}
    // Only the pointer is kept. DrawUploadedIndexRange compares against it and reads through it,
    // so the array must stay alive until the last range draw.
    void UploadIndexData(const uint16_t* indices, int) override { uploadedIndices = indices; }
    void DrawSubmesh(const ChannelAssigns&, uint32_t, int, int, uint32_t, int) override {}
    bool VertexBufferWasLost() const override { return false; }
    int ReadMemorySize() const override { return 0; }
    void DeleteBuffers() override {}
    using VBO::LockVertexStream;
    bool LockVertexStream(VertexStreamLock& outLock, int) override
    {
        // Reset before the lockable test, so a refused lock hands back a blank result instead of
        // the caller's old contents.
        outLock = VertexStreamLock{};
        if (!lockable)
            return false;
        // Each stream gets the same 256 bytes, since the stream number is ignored; a writer has to
        // fit its vertices into that.
        outLock.data = memory;
        locked = true;
        return true;
    }
    void UnlockVertexStream(int) override { locked = false; }
    void DrawIndexArray(const ChannelAssigns&, const uint16_t* indices, int indexCount, int topology,
                        uint32_t firstVertex, uint32_t endVertex, int vertexCount) override
    {
        // Copied, so the caller may free its array after the draw. The next draw replaces these
        // values; only the counters add up.
        drawnIndices.assign(indices, indices + indexCount);
        ++arrayDraws;
        drawnTopology = topology;
        drawnRange[0] = firstVertex;
        drawnRange[1] = endVertex;
        drawnVertexCount = vertexCount;
    }
    // Like a GL buffer: draws only from the array it was uploaded from.
    bool DrawUploadedIndexRange(const ChannelAssigns& channels, const uint16_t* source, uint32_t firstByte, int indexCount,
                                int topology, uint32_t firstVertex, uint32_t endVertex, int vertexCount) override
    {
        // The null test matters before the first upload: uploadedIndices is null then, and a null
        // source would otherwise match it.
        if (source == nullptr || source != uploadedIndices)
            return false;
        drawnFirstByte = firstByte;
        ++rangeDraws;
        // The offset counts bytes and an index takes two, so firstByte 12 starts at source[6].
        DrawIndexArray(channels, source + firstByte / 2, indexCount, topology, firstVertex, endVertex,
                       vertexCount);
        // DrawIndexArray has just counted an array draw; taking it back means a range draw raises
        // rangeDraws alone.
        --arrayDraws;
        return true;
    }
    void RebuildBuffers() override { ++rebuilds; }
    void ForgetDeviceBuffers() override { ++forgets; }

    // Set to false to make LockVertexStream fail.
    bool lockable = true;
    bool locked = false;
    uint8_t memory[256] = {};
    std::vector<uint16_t> drawnIndices;
    const uint16_t* uploadedIndices = nullptr;
    // Draws of a copied index array, and of a range of the uploaded indices (from drawnFirstByte).
    int arrayDraws = 0;
    int rangeDraws = 0;
    uint32_t drawnFirstByte = 0;
    int drawnTopology = -1;
    uint32_t drawnRange[2] = {};
    int drawnVertexCount = 0;
    int rebuilds = 0;
    int forgets = 0;
};

class RecordingDynamicVBO : public DynamicVBO
{
public:
    bool LockChunk(uint32_t, int vertexCount, int indexCount, int bufferMode, void*& outVertices,
                   uint16_t*& outIndices) override
    {
        lockedMode = bufferMode;
        // Reserves 64 bytes a vertex whatever layout is asked for: 10 vertices get 640 bytes.
        // Assigning also zeroes what the previous chunk left.
        vertices.assign((size_t)vertexCount * 64, 0);
        indices.assign((size_t)indexCount, 0);
        // These pointers reach into the vectors and hold until the next LockChunk, which may
        // reallocate them.
        outVertices = vertices.data();
        outIndices = indices.data();
        return true;
    }
    void UnlockChunk(int verticesWritten, int indicesWritten) override
    {
        unlockedVertices = verticesWritten;
        // Trimmed to what was written: 12 indices locked and 6 written leave 6. The vertices keep
        // their locked size, and unlockedVertices holds the real count.
        indices.resize((size_t)indicesWritten);
    }
    void DrawLastChunk(const ChannelAssigns&) override { ++draws; }
    void DropBuffers() override { ++drops; }

    int lockedMode = -1;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int unlockedVertices = 0;
    int draws = 0;
    int drops = 0;
};

class RecordingGfxDevice : public GfxDeviceNull
{
public:
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGLES20) : GfxDeviceNull(renderer) {}

    void InvalidateState() override { log.push_back("invalidate"); }
    void AssignNormalizationAndWinding(int normalization, bool mirrored) override
    {
        // A bool goes through to_string as an integer, so the line ends in 0 or 1.
        log.push_back("normalization " + std::to_string(normalization) + " mirrored " + std::to_string(mirrored));
    }
    void BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mip,
                           int face) override
    {
        // The array is read only when count is above zero, so a call without colours may pass
        // null. Just the first colour is kept.
        boundColor = count > 0 ? colors[0] : nullptr;
        boundDepth = depth;
        log.push_back("bind targets " + std::to_string(count) + " mip " + std::to_string(mip) + " face " +
                      std::to_string(face));
    }
    void OpenFrame() override
    {
        log.push_back("open frame");
        // Called after logging, so lines the base class causes follow this one.
        GfxDeviceNull::OpenFrame();
    }
    void CloseFrame() override
    {
        log.push_back("close frame");
        GfxDeviceNull::CloseFrame();
    }
    void PresentFrameFromLoop(int value) override
    {
        log.push_back("present from loop " + std::to_string(value));
        GfxDevice::PresentFrameFromLoop(value);
    }
    void PresentBackBuffer() override { log.push_back("present back buffer"); }
    void BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias) override
    {
        // to_string prints a float with six decimals: a bias of 0.5 is logged as "bias 0.500000",
        // and expected strings must match that.
        log.push_back("bind texture stage " + std::to_string(stage) + " unit " + std::to_string(unit) + " sampler " +
                      std::to_string(samplerUnit) + " id " + std::to_string(textureID) + " dimension " +
                      std::to_string(dimension) + " bias " + std::to_string(mipBias));
    }
    void ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps,
                            int colorSpace) override
    {
        log.push_back("texture params id " + std::to_string(textureID) + " dimension " + std::to_string(dimension) +
                      " filter " + std::to_string(filter) + " wrap " + std::to_string(wrap) + " aniso " +
                      std::to_string(anisotropy) + " mips " + std::to_string(hasMipMaps) + " colour space " +
                      std::to_string(colorSpace));
    }
    void ReleaseTextureID(int textureID) override { log.push_back("release texture id " + std::to_string(textureID)); }
    void ApplyTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override
    {
        // Element 12 stands in for the whole matrix; in a column-major layout it is the x
        // translation.
        log.push_back("texture transform unit " + std::to_string(unit) + " dimension " + std::to_string(dimension) +
                      " texgen " + std::to_string(texGen) + " identity " + std::to_string(identity) + " m12 " +
                      std::to_string(matrix[12]));
    }
    // Starting over here means the members describe the latest begin and end pair only.
    void ImmModeBegin(int topology) override { immTopology = topology, immVertices.clear(), immNormals = 0; }
    void ImmModeNormal(float, float, float) override { ++immNormals; }
    void ImmModeVertex(float x, float y, float z) override
    {
        immVertices.push_back(x), immVertices.push_back(y), immVertices.push_back(z);
    }
    // Three floats make a vertex, so 12 stored floats log "imm end 4".
    void ImmModeEnd() override { log.push_back("imm end " + std::to_string(immVertices.size() / 3)); }
    DynamicVBO& AccessDynamicVBO() override { return dynamicVBO; }

    std::vector<std::string> log;
    RenderSurfaceBase* boundColor = nullptr;
    RenderSurfaceBase* boundDepth = nullptr;
    int immTopology = -1;
    int immNormals = 0;
    std::vector<float> immVertices;
    RecordingDynamicVBO dynamicVBO;
};
