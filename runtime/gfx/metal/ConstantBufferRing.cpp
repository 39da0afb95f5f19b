/*
 * Hands out constant blocks by advancing a write offset through the current buffer and moving to
 * the next buffer when a block doesn't fit. For new programs the order is StartBlocks,
 * ReserveStage per stage, FinishBlocks, then writing and binding, then CommitDraw. CommitDraw
 * leaves a copy of the block at the new offset, so a following draw can change single values and
 * commit again. BeginFrame must come first, because it tags buffers with the frame number that
 * later decides whether they can be reused.
 */
#include "runtime/gfx/metal/ConstantBufferRing.h"

#include "platform/gpu/metal/MetalLayer.h"

#include <cstring>
#include <string>

// Drops buffers made by the previous device before the new one is stored.
void ConstantBufferRing::Init(MTLDevice* device)
{
    ReleaseAll();
    m_Device = device;
}

void ConstantBufferRing::NextBuffer()
{
    if (!m_Device)
        return;
    // Within one frame the ring can come round to a buffer already used; its frame is then still
    // pending, so it is replaced. The signed test survives wrapping: last use 2 against completed
    // 0xFFFFFFFF gives 3, still pending.
    m_CurrentIndex = (m_CurrentIndex + 1) % kBufferCount;
    MTLBuffer*& buffer = m_Buffers[m_CurrentIndex];
    // Frame numbers wrap: the signed difference says whether the buffer's
    // frame is still ahead of the last completed one.
    const int32_t pending = int32_t(m_LastUsed[m_CurrentIndex] - m_CompletedFrame.load(std::memory_order_acquire));
    if (!buffer || pending > 0)
    {
        if (buffer)
            buffer->release();
        buffer = m_Device->newBufferWithLength(kBufferBytes, 0);
        NSString* label = NSString::stringWithUTF8String(("ConstBuffer_" + std::to_string(int32_t(m_FrameNumber))).c_str());
        buffer->setLabel(label);
        label->release();
    }
    m_LastUsed[m_CurrentIndex] = m_FrameNumber;
    m_Contents = static_cast<uint8_t*>(buffer->contents());
    m_WriteOffset = 0;
}

void ConstantBufferRing::BeginFrame(uint32_t frame)
{
    m_FrameNumber = frame;
    NextBuffer();
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    m_BlockSize = 0;
}

void ConstantBufferRing::StartBlocks()
{
    // Steps past the block that CommitDraw copied ahead, since new programs have another layout.
    m_WriteOffset += m_BlockSize;
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    m_BlockSize = 0;
}

void ConstantBufferRing::ReserveStage(int stage, uint32_t size)
{
    if (stage < 0 || stage >= kStageCount)
        return;
    // Parts are packed in call order, each starting where the previous one ended.
    m_StageOffsets[stage] = m_BlockSize;
    m_StageSizes[stage] = size;
    // Saturates, so a hostile size is refused by FinishBlocks rather than
    // wrapping into a small block.
    m_BlockSize = size > kBufferBytes - m_BlockSize ? kBufferBytes + 1 : m_BlockSize + size;
}

bool ConstantBufferRing::FinishBlocks()
{
    if (m_BlockSize > kBufferBytes || !m_Contents)
    {
        m_BlockSize = 0;
        std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
        return false;
    }
    // Keeps block starts on multiples of 64: a block of 100 bytes takes 128.
    m_BlockSize = (m_BlockSize + 63u) & ~63u;
    if (uint64_t(m_WriteOffset) + m_BlockSize > kBufferBytes)
        NextBuffer();
    return true;
}

void ConstantBufferRing::BindStage(int stage, MTLRenderCommandEncoder* encoder) const
{
    if (!encoder || !CurrentBuffer())
        return;
    if (stage == 1)
        encoder->setVertexBuffer(CurrentBuffer(), m_WriteOffset + m_StageOffsets[1], 0);
    else
        encoder->setFragmentBuffer(CurrentBuffer(), m_WriteOffset + m_StageOffsets[2], 0);
}

void ConstantBufferRing::CommitDraw()
{
    const uint32_t n = m_BlockSize, o = m_WriteOffset;
    if (n == 0 || !m_Contents)
        return;
    m_WriteOffset = o + n;
    // Needs room for the next block as well as this one. At offset 524032 a 256 byte block ends
    // exactly at 524288, so its copy goes to the next buffer.
    if (uint64_t(o) + 2ull * n <= kBufferBytes)
    {
        std::memcpy(m_Contents + o + n, m_Contents + o, n);
        return;
    }
    // The old buffer stays alive until its bytes are copied into the next.
    MTLBuffer* old = CurrentBuffer();
    old->retain();
    // Resets the write offset to 0, where the copy then lands.
    NextBuffer();
    std::memcpy(m_Contents, static_cast<const uint8_t*>(old->contents()) + o, n);
    old->release();
}

void ConstantBufferRing::ReleaseAll()
{
    for (MTLBuffer*& buffer : m_Buffers)
    {
        if (buffer)
            buffer->release();
        buffer = nullptr;
    }
    std::memset(m_LastUsed, 0, sizeof(m_LastUsed));
    std::memset(m_StageOffsets, 0, sizeof(m_StageOffsets));
    std::memset(m_StageSizes, 0, sizeof(m_StageSizes));
    m_Contents = nullptr;
    m_CurrentIndex = 0;
    m_WriteOffset = 0;
    m_BlockSize = 0;
    m_FrameNumber = 0;
    m_CompletedFrame.store(0);
}
