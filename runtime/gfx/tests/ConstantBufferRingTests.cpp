// The Metal device's ring of constant buffers over the Metal layer.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/metal/ConstantBufferRing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{
class ConstantBufferRingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearMetalLayerErrors();
        m_Device = MTLCreateSystemDefaultDevice();
        m_LiveAtStart = NSObject::LiveObjectCount();
        m_Ring.Init(m_Device);
    }
    void TearDown() override
    {
        m_Ring.ReleaseAll();
        EXPECT_EQ(NSObject::LiveObjectCount(), m_LiveAtStart);
        EXPECT_TRUE(MetalLayerErrors().empty());
        m_Device->release();
    }

    MTLDevice* m_Device = nullptr;
    int m_LiveAtStart = 0;
    ConstantBufferRing m_Ring;
};

TEST_F(ConstantBufferRingTest, ABufferIsReusedOnlyOnceItsFrameIsReportedComplete)
{
    MTLBuffer* used[5] = {};
    for (uint32_t frame = 1; frame <= 4; ++frame)
    {
        m_Ring.BeginFrame(frame);
        used[frame] = m_Ring.CurrentBuffer();
        EXPECT_EQ(used[frame]->label(), "ConstBuffer_" + std::to_string(frame));
    }
    // Back at frame 1's buffer with no frame complete: a fresh one. The test
    // holds frame 1's buffer as an in-flight command buffer would, so the fresh
    // one cannot be made where it was.
    used[1]->retain();
    m_Ring.BeginFrame(5);
    EXPECT_NE(m_Ring.CurrentBuffer(), used[1]);
    EXPECT_EQ(m_Ring.CurrentBuffer()->label(), "ConstBuffer_5");
    EXPECT_EQ(used[1]->retainCount(), 1);
    used[1]->release();
    MTLBuffer* frame5 = m_Ring.CurrentBuffer();

    // The completion arrives on another thread; after it, buffers are kept.
    std::thread completion([this] { m_Ring.SetCompletedFrame(5); });
    completion.join();
    const int live = NSObject::LiveObjectCount();
    for (uint32_t frame = 6; frame <= 9; ++frame)
        m_Ring.BeginFrame(frame);
    EXPECT_EQ(m_Ring.CurrentBuffer(), frame5);
    EXPECT_EQ(m_Ring.CurrentBuffer()->label(), "ConstBuffer_5");
    EXPECT_EQ(NSObject::LiveObjectCount(), live);
}

TEST_F(ConstantBufferRingTest, BlocksFollowAt64BytesAndOneCrossingTheEndStartsTheNextBuffer)
{
    m_Ring.BeginFrame(1);
    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, 100);
    m_Ring.ReserveStage(2, 30);
    ASSERT_TRUE(m_Ring.FinishBlocks());
    EXPECT_EQ(m_Ring.StageOffset(1), 0u);
    EXPECT_EQ(m_Ring.StageOffset(2), 100u);
    EXPECT_EQ(m_Ring.BlockSize(), 192u);

    m_Ring.StartBlocks();
    EXPECT_EQ(m_Ring.WriteOffset(), 192u);
    m_Ring.ReserveStage(1, ConstantBufferRing::kBufferBytes - 192 - 64);
    ASSERT_TRUE(m_Ring.FinishBlocks());
    MTLBuffer* first = m_Ring.CurrentBuffer();
    EXPECT_EQ(m_Ring.WriteOffset(), 192u);

    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, 65);
    ASSERT_TRUE(m_Ring.FinishBlocks());
    EXPECT_NE(m_Ring.CurrentBuffer(), first);
    EXPECT_EQ(m_Ring.WriteOffset(), 0u);

    // A block no buffer can hold is refused, and sizes do not wrap.
    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, 0xFFFFFFC0u);
    m_Ring.ReserveStage(2, 0x80u);
    EXPECT_FALSE(m_Ring.FinishBlocks());
}

// Positions come from programs' reflection: a write reaches only the part
// reserved for its stage, whatever position and size it names.
TEST_F(ConstantBufferRingTest, StageSpansStayInsideTheirStagesPart)
{
    m_Ring.BeginFrame(1);
    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, 128);
    m_Ring.ReserveStage(2, 16);
    ASSERT_TRUE(m_Ring.FinishBlocks());
    struct Span
    {
        int stage;
        int64_t position;
        uint32_t bytes;
        bool inside;
    };
    const Span spans[] = {
        {1, 0, 64, true},   {1, 64, 64, true},  {1, 65, 64, false}, {1, -16, 16, false},
        {1, 1ll << 40, 4, false}, {2, 0, 16, true}, {2, 16, 4, false}, {3, 0, 4, false}, {7, 0, 4, false},
    };
    for (const Span& span : spans)
    {
        SCOPED_TRACE(std::to_string(span.stage) + " " + std::to_string(span.position) + " " + std::to_string(span.bytes));
        uint8_t* at = m_Ring.StageSpan(span.stage, span.position, span.bytes);
        EXPECT_EQ(at != nullptr, span.inside);
        if (at != nullptr)
        {
            EXPECT_EQ(at, m_Ring.StageData(span.stage) + span.position);
        }
    }
    // A block refused as too large leaves no stage anything to write.
    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, ConstantBufferRing::kBufferBytes + 64);
    EXPECT_FALSE(m_Ring.FinishBlocks());
    EXPECT_EQ(m_Ring.StageSpan(1, 0, 4), nullptr);
}

TEST_F(ConstantBufferRingTest, CommitDrawCopiesTheBlockForwardAcrossBuffersToo)
{
    m_Ring.BeginFrame(1);
    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, 64);
    ASSERT_TRUE(m_Ring.FinishBlocks());
    std::memset(m_Ring.StageData(1), 0x5A, 64);
    m_Ring.CommitDraw();
    EXPECT_EQ(m_Ring.WriteOffset(), 64u);
    EXPECT_EQ(m_Ring.StageData(1)[0], 0x5A);
    EXPECT_EQ(m_Ring.StageData(1)[63], 0x5A);

    // A block in the buffer's last half: its copy opens the next buffer.
    m_Ring.StartBlocks();
    m_Ring.ReserveStage(1, ConstantBufferRing::kBufferBytes / 2);
    ASSERT_TRUE(m_Ring.FinishBlocks());
    MTLBuffer* before = m_Ring.CurrentBuffer();
    std::memset(m_Ring.StageData(1), 0x33, ConstantBufferRing::kBufferBytes / 2);
    m_Ring.CommitDraw();
    EXPECT_NE(m_Ring.CurrentBuffer(), before);
    EXPECT_EQ(m_Ring.WriteOffset(), 0u);
    EXPECT_EQ(m_Ring.StageData(1)[0], 0x33);
    EXPECT_EQ(m_Ring.StageData(1)[ConstantBufferRing::kBufferBytes / 2 - 1], 0x33);
}
} // namespace
