// The OpenGL ES 3.0 buffer pool on Mesa: reuse by kind and size, buffers the
// GPU may still read kept aside for two frames, idle purging, first writes,
// and what context loss leaves.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/tests/Gles30TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Drives one buffer pool through acquire, use, release and frame advance, and judges it by pointer
// identity, pool counts, read-back bytes and counted GL calls. Release passes a buffer from the
// caller back to the pool, where it becomes free at once or, if it was marked used, waits in
// flight until enough frames have closed. Frames close only through Advance, so every age in these
// tests is chosen by the test itself. Most steps depend on what earlier ones left in the pool, so
// their order matters.
class DataBufferGLES30Test : public Gles30Fixture
{
protected:
    void TearDown() override
    {
        // The pool is a member and is destroyed only after TearDown has returned, so it must let
        // go of its buffers before the base fixture finishes.
        pool.ForgetAll();
        Gles30Fixture::TearDown();
    }

    // The result is already back with the pool: compare it with later acquires, but do not use it
    // as an owned buffer. With used set it is left in flight instead of free.
    DataBufferGLES30* Released(int32_t size, bool used = false)
    {
        DataBufferGLES30* buffer = pool.AcquireBuffer(size, kDataBufferVertexDynamic);
        if (used)
            buffer->MarkUsed();
        buffer->Release();
        return buffer;
    }
    void Advance(int frames)
    {
        for (int i = 0; i < frames; ++i)
            pool.AdvanceFrame();
    }
    std::vector<uint8_t> ReadBack(DataBufferGLES30& buffer, int32_t size)
    {
        // The vector starts as zeros, so a failed map shows up as a mismatch against the test
        // pattern.
        std::vector<uint8_t> bytes(size);
        if (const void* mapped = buffer.Map(0, size, GL_MAP_READ_BIT))
            memcpy(bytes.data(), mapped, size);
        buffer.Unmap();
        return bytes;
    }

    DataBufferManagerGLES30 pool;
};

TEST_F(DataBufferGLES30Test, ABufferUsedThisFrameWaitsTwoClosedFrames)
{
    // A buffer never marked used counts as last used at frame 0. Two closed frames make that old
    // enough for it to be free on release.
    Advance(2);
    DataBufferGLES30* unused = Released(512);
    EXPECT_EQ(unused, pool.AcquireBuffer(512, kDataBufferVertexDynamic)) << "never drawn: free at once";
    unused->Release();

    DataBufferGLES30* used = pool.AcquireBuffer(4096, kDataBufferVertexDynamic);
    used->MarkUsed();
    used->Release();
    EXPECT_EQ(1u, pool.InFlightCount());
    for (int frame = 0; frame < 2; ++frame)
    {
        DataBufferGLES30* other = pool.AcquireBuffer(4096, kDataBufferVertexDynamic);
        EXPECT_NE(used, other) << "after " << frame << " closed frames";
        // Deleted, not released: a second free buffer of 4096 bytes could otherwise be handed out
        // in place of the awaited one.
        QORTA_DELETE(other, kMemGfxDevice);
        Advance(1);
    }
    EXPECT_EQ(0u, pool.InFlightCount());
    EXPECT_EQ(used, pool.AcquireBuffer(4096, kDataBufferVertexDynamic));
    used->Release();
}

TEST_F(DataBufferGLES30Test, AcquireTakesTheSmallestFreeBufferBelowTwiceTheSize)
{
    Advance(2);
    // For a request of 1000, 900 is too small and 2500 is not below 2000, which leaves 1500. While
    // that one is held, the next request finds no match and gets a new buffer of exactly 1000.
    DataBufferGLES30* b900 = Released(900);
    DataBufferGLES30* b1500 = Released(1500);
    DataBufferGLES30* b2500 = Released(2500);
    EXPECT_EQ(b1500, pool.AcquireBuffer(1000, kDataBufferVertexDynamic));
    DataBufferGLES30* fresh = pool.AcquireBuffer(1000, kDataBufferVertexDynamic);
    EXPECT_NE(b2500, fresh);
    EXPECT_NE(b900, fresh);
    EXPECT_EQ(1000, fresh->GetSize());
    EXPECT_EQ(2u, pool.FreeCount(kDataBufferVertexDynamic)) << "900 and 2500 stay pooled";
    DataBufferGLES30* index = pool.AcquireBuffer(1000, kDataBufferIndexDynamic);
    EXPECT_NE(b900, index) << "another kind never takes a vertex buffer";
    EXPECT_NE(b2500, index);
    index->Release();
    fresh->Release();
    b1500->Release();

    // Equal sizes come back in the order they were released.
    DataBufferGLES30* first = pool.AcquireBuffer(700, kDataBufferVertexStatic);
    // Acquired while the first is still held, so the two are distinct buffers.
    DataBufferGLES30* second = pool.AcquireBuffer(700, kDataBufferVertexStatic);
    first->Release();
    second->Release();
    EXPECT_EQ(first, pool.AcquireBuffer(700, kDataBufferVertexStatic));
    EXPECT_EQ(second, pool.AcquireBuffer(700, kDataBufferVertexStatic));
    first->Release();
    second->Release();
}

TEST_F(DataBufferGLES30Test, IdleBuffersArePurgedByAgeAndSizeAndLeaveTheTracker)
{
    GLCountingProxy proxy(context.Functions());
    DataBufferGLES30* small = pool.AcquireBuffer(1024, kDataBufferVertexDynamic);
    small->Allocate(1024);
    small->Release(); // last used at frame 0
    Advance(1);
    DataBufferGLES30* large = pool.AcquireBuffer(600000, kDataBufferVertexDynamic);
    large->Allocate(600000);
    large->MarkUsed();
    large->Release();
    // Read now, because the purge below deletes the buffer object and only its name is needed
    // afterwards.
    const uint32_t largeName = large->GetName();

    Advance(9); // frame 10: small scores 10.17, large 9 + 50 = 59
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glDeleteBuffers));
    EXPECT_EQ(1u, pool.FreeCount(kDataBufferVertexDynamic));
    // The large buffer was last used at frame 1, so it outlives 58 idle frames here and goes at
    // the 59th, while the other purge came by frame 10: size counts as well as idle time.
    Advance(49);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glDeleteBuffers)) << "frame 59 purges nothing";
    Advance(1); // frame 60: 60.17
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glDeleteBuffers));
    EXPECT_EQ(0u, pool.FreeCount(kDataBufferVertexDynamic));

    // The purged buffer's tracked storage is gone: its key registers afresh.
    LogCapture log;
    // This must stay the same key the buffer registers its storage under, or the check would pass
    // without testing anything.
    const void* key = reinterpret_cast<const void*>(uintptr_t(largeName | 0xC0000000u));
    RegisterTrackedAllocation(key, 16, nullptr, __FILE__, __LINE__);
    UnregisterTrackedAllocation(key);
    for (const std::string& message : log.Messages())
        EXPECT_EQ(std::string::npos, message.find("already registered")) << message;
}

TEST_F(DataBufferGLES30Test, FirstWritesCreateStorageAsTheyMust)
{
    std::vector<uint8_t> data(256);
    // Since 7 is odd, all 256 byte values differ, so data written at a wrong offset cannot compare
    // equal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 1);
    GLCountingProxy proxy(context.Functions());

    DataBufferGLES30* whole = pool.AcquireBuffer(256, kDataBufferVertexStatic);
    // The write covers the whole buffer, so a single glBufferData both creates the storage and
    // fills it.
    whole->Upload(0, 256, data.data());
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBufferData));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBufferSubData));
    EXPECT_EQ(data, ReadBack(*whole, 256));

    proxy.ResetCounts();
    DataBufferGLES30* part = pool.AcquireBuffer(256, kDataBufferIndexDynamic);
    EXPECT_EQ(GLenum(GL_ELEMENT_ARRAY_BUFFER), part->GetTarget());
    // A partial write needs all 256 bytes of storage first, then a glBufferSubData for bytes 16 to
    // 47. Only those are compared, as the rest were never written.
    part->Upload(16, 32, data.data());
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBufferData));
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBufferSubData));
    EXPECT_EQ(256, part->GetSize());
    const std::vector<uint8_t> written = ReadBack(*part, 256);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 32, written.begin() + 16));

    // Storage is recreated only to grow; a shorter write keeps it.
    proxy.ResetCounts();
    // 100 fits in the existing 256 bytes, so nothing is recreated; 300 further down does not fit.
    part->EnsureStorage(100);
    part->Upload(0, 8, data.data());
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glBufferData));
    EXPECT_EQ(256, part->GetSize());
    part->EnsureStorage(300);
    EXPECT_EQ(1, proxy.Calls(kGLFunction_glBufferData));
    EXPECT_EQ(300, part->GetSize());
    whole->Release();
    part->Release();
}

TEST_F(DataBufferGLES30Test, ForgetAllEmptiesThePoolWithoutDeletingNames)
{
    Advance(2);
    // One buffer ends up free and the other in flight, so ForgetAll has to empty both places.
    Released(64);
    Released(128, true);
    GLCountingProxy proxy(context.Functions());
    pool.ForgetAll();
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glDeleteBuffers));
    EXPECT_EQ(0u, pool.InFlightCount());
    EXPECT_EQ(0u, pool.FreeCount(kDataBufferVertexDynamic));
}

TEST_F(DataBufferGLES30Test, AnUnknownKindIsReportedAndWritesThroughTheCopyTarget)
{
    LogCapture log;
    // Built directly, not acquired, so the log holds just the constructor's two messages, binding
    // before usage.
    DataBufferGLES30 buffer(pool, 16, DataBufferBinding(-1));
    const std::vector<CapturedConsoleLine> lines = log.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("ERROR: Invalid DataBufferGLES30 binding: -1", lines[0].text);
    EXPECT_EQ("ERROR: Invalid DataBufferGLES30 usage: -1", lines[1].text);
    EXPECT_EQ(GLenum(GL_COPY_WRITE_BUFFER), buffer.GetTarget());
}

// The pool keeps buffers per known kind only: one of an unknown kind, asked
// for or given back, is made afresh and deleted once the GPU is done with it.
TEST_F(DataBufferGLES30Test, BuffersOfAnUnknownKindAreNeverPooled)
{
    LogCapture log;
    GLCountingProxy proxy(context.Functions());
    Advance(2);
    // One value above the known kinds and one below them.
    for (int kind : {7, -1})
    {
        SCOPED_TRACE(kind);
        proxy.ResetCounts();
        DataBufferGLES30* buffer = pool.AcquireBuffer(64, DataBufferBinding(kind));
        EXPECT_EQ(GLenum(GL_COPY_WRITE_BUFFER), buffer->GetTarget());
        buffer->MarkUsed();
        buffer->Release();
        // The buffer is deleted during these two frames, so its pointer must not be used after
        // this.
        Advance(2);
        EXPECT_EQ(0u, pool.InFlightCount());
        EXPECT_EQ(1, proxy.Calls(kGLFunction_glDeleteBuffers));
    }
}
} // namespace
