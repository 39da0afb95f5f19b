// The Metal device's per-draw constants: each draw with programs takes one
// block of a ring of four 512 KiB buffers, one part per stage that has
// constants. A buffer the GPU may still read (its frame not reported
// complete) is never rewritten: a fresh one replaces it instead.
#pragma once

#include <atomic>
#include <cstdint>

class MTLBuffer;
class MTLDevice;
class MTLRenderCommandEncoder;

class ConstantBufferRing
{
public:
    static constexpr uint32_t kBufferBytes = 0x80000;
    static constexpr int kBufferCount = 4;
    static constexpr int kStageCount = 6;

    // The device that makes the buffers; not retained (it outlives the ring).
    void Init(MTLDevice* device);
    void BeginFrame(uint32_t frame);
    // The completion handler's call, on a Metal callback thread.
    void SetCompletedFrame(uint32_t frame) { m_CompletedFrame.store(frame, std::memory_order_release); }
    uint32_t CompletedFrame() const { return m_CompletedFrame.load(std::memory_order_acquire); }

    void StartBlocks();
    void ReserveStage(int stage, uint32_t size);
    // False when the block cannot fit in any buffer, or before Init and the
    // first BeginFrame (the draw is skipped).
    bool FinishBlocks();
    // Where the stage's constants of the current block are written.
    uint8_t* StageData(int stage) const { return m_Contents + m_WriteOffset + m_StageOffsets[stage]; }
    // Where `bytes` at `position` of the stage's part are written; null when
    // they do not lie inside the part reserved for the stage (positions come
    // from programs' reflection, outside data).
    uint8_t* StageSpan(int stage, int64_t position, uint32_t bytes) const
    {
        if (!m_Contents || stage < 0 || stage >= kStageCount || position < 0 ||
            uint64_t(position) + bytes > m_StageSizes[stage])
            return nullptr;
        return StageData(stage) + position;
    }
    // The bytes reserved for the stage in the current block.
    uint32_t StageSize(int stage) const { return m_StageSizes[stage]; }
    void BindStage(int stage, MTLRenderCommandEncoder* encoder) const;
    // After the draw: the next draw with the same programs starts from a copy
    // of these values, so it writes only what changes.
    void CommitDraw();
    void ReleaseAll();

    MTLBuffer* CurrentBuffer() const { return m_Buffers[m_CurrentIndex]; }
    uint32_t WriteOffset() const { return m_WriteOffset; }
    uint32_t BlockSize() const { return m_BlockSize; }
    uint32_t StageOffset(int stage) const { return m_StageOffsets[stage]; }

private:
    void NextBuffer();

    MTLDevice* m_Device = nullptr;
    uint32_t m_WriteOffset = 0;
    uint32_t m_StageOffsets[kStageCount] = {};
    uint32_t m_StageSizes[kStageCount] = {};
    uint32_t m_BlockSize = 0;
    MTLBuffer* m_Buffers[kBufferCount] = {};
    uint8_t* m_Contents = nullptr;
    int m_CurrentIndex = 0;
    uint32_t m_FrameNumber = 0;
    // Written by the completion thread, read when the ring moves on.
    std::atomic<uint32_t> m_CompletedFrame{0};
    uint32_t m_LastUsed[kBufferCount] = {};
};
