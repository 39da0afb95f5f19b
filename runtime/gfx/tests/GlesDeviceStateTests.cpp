// Constant-buffer table, program cache and texture-unit set-up on an ES 3.0
// Mesa context, GL calls counted.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
class GlesDeviceStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsOpen());
        gGles30ExtensionTable.entries[kGlesBindBufferBase] = LookupGLEntryPoint("glBindBufferBase");
        gActiveGlesExtensionTable = &gGles30ExtensionTable;
    }
    void TearDown() override { m_State.constantBuffers.Clear(); }

    GlesTestContext m_Context{kEAGLRenderingAPIOpenGLES3};
    DeviceStateGLES m_State;
};

TEST_F(GlesDeviceStateTest, ConstructionMakesTheRecordCurrentAndResetsUnits)
{
    EXPECT_EQ(gDeviceStateGLES, &m_State);
    EXPECT_EQ(m_State.currentProgram, -1);
    const TextureUnitStateGLES& unit = m_State.textureUnits[31];
    EXPECT_EQ(unit.boundTextureId, -1);
    EXPECT_EQ(unit.texGenMode, -1);
    EXPECT_EQ(unit.mipBias, 1000000.0f);
    EXPECT_EQ(unit.identityMatrix, 1);
    {
        DeviceStateGLES other;
        EXPECT_EQ(gDeviceStateGLES, &other);
    }
    EXPECT_EQ(gDeviceStateGLES, nullptr);
}

TEST_F(GlesDeviceStateTest, RegisterMakesOneBufferPerNameAndSize)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(7, 64);
    table.Register(7, 64);
    EXPECT_EQ(table.GetBufferCount(), 1);
    table.Register(7, 128);
    ASSERT_EQ(table.GetBufferCount(), 2);
    EXPECT_NE(table.GetBuffer(0).name, table.GetBuffer(1).name);
    EXPECT_EQ(table.FindAndSetBinding(7, -1, 128), 1);
    EXPECT_EQ(table.FindAndSetBinding(8, -1, 64), -1);
}

TEST_F(GlesDeviceStateTest, FindAndSetBindingKeepsTheBindingForMinusOne)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(3, 32);
    ASSERT_EQ(table.FindAndSetBinding(3, 2, 32), 0);
    EXPECT_EQ(table.FindAndSetBinding(3, -1, 32), 0);
    EXPECT_EQ(table.GetBuffer(0).bindingPoint, 2);
    table.ResetBindings();
    EXPECT_EQ(table.GetBuffer(0).bindingPoint, -1);
}

int Uploads(const GLCountingProxy& proxy)
{
    return proxy.Calls(kGLFunction_glMapBufferRange) + proxy.Calls(kGLFunction_glBufferSubData) +
           proxy.Calls(kGLFunction_glBufferData);
}

TEST_F(GlesDeviceStateTest, OnlyChangedShadowsAreUploaded)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 16);
    GLCountingProxy proxy(m_Context.Functions());
    table.UploadAndBind(); // a new buffer starts dirty
    EXPECT_EQ(Uploads(proxy), 1);

    const float zeros[4] = {};
    const uint32_t zeroWord = 0;
    table.WriteBytes(0, 0, zeros, sizeof(zeros));
    table.WriteBytes(0, 4, &zeroWord, 4);
    EXPECT_EQ(table.GetBuffer(0).dirty, 0) << "equal bytes leave the buffer clean";
    proxy.ResetCounts();
    table.UploadAndBind();
    EXPECT_EQ(Uploads(proxy), 0);

    const uint32_t word = 5;
    table.WriteBytes(0, 8, &word, 4);
    EXPECT_EQ(table.GetBuffer(0).dirty, 1);
    table.UploadAndBind();
    EXPECT_EQ(Uploads(proxy), 1);
    EXPECT_EQ(table.GetBuffer(0).dirty, 0);
}

// Each upload writes the next slot of the buffer's storage (a draw still
// pending reads the previous one) and binds it; the storage is re-specified
// only once every slot was used.
TEST_F(GlesDeviceStateTest, UploadsMoveThroughSlotsAndRespecifyOnlyWhenTheRingWraps)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 100);
    ASSERT_EQ(table.FindAndSetBinding(1, 0, 100), 0);
    const ConstantBufferGLES& buffer = table.GetBuffer(0);
    GLint alignment = 0;
    GL().glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    ASSERT_GE(buffer.slotBytes, 100u);
    EXPECT_EQ(buffer.slotBytes % uint32_t(std::max(alignment, 1)), 0u);
    const uint32_t slots = buffer.ringBytes / buffer.slotBytes;
    ASSERT_GT(slots, 1u);

    GLCountingProxy proxy(m_Context.Functions());
    uint32_t value = 0;
    for (uint32_t upload = 0; upload < slots; ++upload)
    {
        ++value;
        table.WriteBytes(0, 96, &value, 4);
        table.UploadAndBind();
        ASSERT_EQ(buffer.offset, upload * buffer.slotBytes);
    }
    EXPECT_EQ(proxy.Calls(kGLFunction_glBufferData), 0);
    EXPECT_EQ(proxy.Calls(kGLFunction_glBindBufferRange), int(slots));
    auto getIndexed = reinterpret_cast<PFNGLGETINTEGERI_VPROC>(LookupGLEntryPoint("glGetIntegeri_v"));
    ASSERT_NE(getIndexed, nullptr);
    GLint bound = -1;
    getIndexed(GL_UNIFORM_BUFFER_START, 0, &bound);
    EXPECT_EQ(uint32_t(bound), (slots - 1) * buffer.slotBytes);

    ++value;
    table.WriteBytes(0, 96, &value, 4);
    table.UploadAndBind();
    EXPECT_EQ(proxy.Calls(kGLFunction_glBufferData), 1);
    EXPECT_EQ(buffer.offset, 0u);
    uint32_t stored = 0;
    GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
    const void* mapped = GL().glMapBufferRange(GL_UNIFORM_BUFFER, 96, 4, GL_MAP_READ_BIT);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(&stored, mapped, 4);
    GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
    EXPECT_EQ(stored, value);

    // A buffer whose storage went (as with a lost context) gets storage again.
    GL().glDeleteBuffers(1, &buffer.name);
    ++value;
    table.WriteBytes(0, 96, &value, 4);
    table.UploadAndBind();
    GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
    mapped = GL().glMapBufferRange(GL_UNIFORM_BUFFER, buffer.offset + 96, 4, GL_MAP_READ_BIT);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(&stored, mapped, 4);
    GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
    EXPECT_EQ(stored, value);
}

// A block written at every draw fills its ring many times a frame: each wrap
// doubles the ring (whole slots, at most 1 MiB), so storage is re-specified
// ever more rarely, and the bound slot always holds the last write.
TEST_F(GlesDeviceStateTest, ARingThatWrapsGrowsUpToItsCap)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 64);
    ASSERT_EQ(table.FindAndSetBinding(1, 0, 64), 0);
    const ConstantBufferGLES& buffer = table.GetBuffer(0);
    auto getIndexed = reinterpret_cast<PFNGLGETINTEGERI_VPROC>(LookupGLEntryPoint("glGetIntegeri_v"));
    ASSERT_NE(getIndexed, nullptr);
    constexpr uint32_t kCap = 1024 * 1024;
    const auto write = [&table](uint32_t value) {
        table.WriteBytes(0, 0, &value, 4);
        table.UploadAndBind();
    };
    uint32_t value = 0;
    uint32_t toFill = buffer.ringBytes / buffer.slotBytes; // the first ring from its first slot
    GLCountingProxy proxy(m_Context.Functions());
    for (int wrap = 0; wrap < 6; ++wrap)
    {
        SCOPED_TRACE(wrap);
        proxy.ResetCounts();
        for (uint32_t upload = 0; upload < toFill; ++upload)
            write(++value);
        EXPECT_EQ(proxy.Calls(kGLFunction_glBufferData), 0);
        EXPECT_EQ(buffer.offset, buffer.ringBytes - buffer.slotBytes);
        GLint start = -1;
        getIndexed(GL_UNIFORM_BUFFER_START, 0, &start);
        EXPECT_EQ(uint32_t(start), buffer.offset);
        uint32_t stored = 0;
        GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
        const void* mapped = GL().glMapBufferRange(GL_UNIFORM_BUFFER, buffer.offset, 4, GL_MAP_READ_BIT);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(&stored, mapped, 4);
        GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
        EXPECT_EQ(stored, value);

        // The next write wraps: fresh storage, twice as large unless at the cap.
        const uint32_t before = buffer.ringBytes;
        write(++value);
        EXPECT_EQ(proxy.Calls(kGLFunction_glBufferData), 1);
        EXPECT_EQ(buffer.offset, 0u);
        EXPECT_EQ(buffer.ringBytes, std::min(before * 2, kCap / buffer.slotBytes * buffer.slotBytes));
        toFill = buffer.ringBytes / buffer.slotBytes - 1;
    }
    EXPECT_EQ(buffer.ringBytes, kCap / buffer.slotBytes * buffer.slotBytes);
}

TEST_F(GlesDeviceStateTest, ClearDeletesAndUntracksEveryBuffer)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 16);
    table.Register(2, 16);
    GLCountingProxy proxy(m_Context.Functions());
    table.Clear();
    EXPECT_EQ(proxy.Calls(kGLFunction_glDeleteBuffers), 2);
    EXPECT_EQ(table.GetBufferCount(), 0);
    // The tracker gave the names back: registering again tracks them afresh
    // without a duplicate-key warning.
    table.Register(1, 16);
    EXPECT_EQ(table.GetBufferCount(), 1);
}

int gBindBufferBaseCalls = 0;
void GL_APIENTRY CountBindBufferBase(GLenum, GLuint, GLuint)
{
    ++gBindBufferBaseCalls;
}

// The key keeps the name id and the size in 16 bits each: wider values would
// read back another size and upload past the shadow, or collide with another
// buffer's key.
TEST_F(GlesDeviceStateTest, RegisterRefusesIdsAndSizesTheKeyCannotHold)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    struct Case
    {
        uint32_t nameId;
        uint32_t size;
    };
    for (const Case& c : {Case{0x10000, 4}, Case{1, 0x10000}, Case{1, 0x10010}, Case{0xFFFFFFFF, 16}})
    {
        SCOPED_TRACE(c.size);
        table.Register(c.nameId, c.size);
        EXPECT_EQ(table.GetBufferCount(), 0);
        EXPECT_EQ(table.FindAndSetBinding(c.nameId, 0, c.size), -1);
    }
    table.Register(0xFFFF, 0xFFFF); // the widest that fits
    EXPECT_EQ(table.GetBufferCount(), 1);
    table.Register(2, 0); // an empty block is harmless
    EXPECT_EQ(table.GetBufferCount(), 2);
    table.UploadAndBind();
}

TEST_F(GlesDeviceStateTest, WritesOutsideAShadowAreRefused)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 16);
    table.UploadAndBind();
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        int index, offset, length;
    };
    for (const Case& c : {Case{0, 12, 8}, Case{0, 16, 4}, Case{0, -4, 4}, Case{0, 0, -1}, Case{1, 0, 4},
                          Case{-1, 0, 4}, Case{0, 0x7FFFFFFF, 4}})
    {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.offset << " " << c.length);
        table.WriteBytes(c.index, c.offset, bytes, c.length);
        EXPECT_EQ(table.GetBuffer(0).dirty, 0);
    }
    table.WriteBytes(0, 8, bytes, 8); // the last bytes still take writes
    EXPECT_EQ(table.GetBuffer(0).dirty, 1);
}

TEST_F(GlesDeviceStateTest, BindingPointsPastTheRecordStillBindAndWildOnesAreRefused)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 16);
    table.Register(2, 16);
    gGles30ExtensionTable.entries[kGlesBindBufferBase] = reinterpret_cast<void*>(&CountBindBufferBase);
    gBindBufferBaseCalls = 0;
    ASSERT_EQ(table.FindAndSetBinding(1, 20, 16), 0);
    ASSERT_EQ(table.FindAndSetBinding(2, 40000, 16), 1);
    EXPECT_EQ(table.GetBuffer(1).bindingPoint, -1) << "a binding point no 16-bit field holds";
    {
        GLCountingProxy proxy(m_Context.Functions());
        table.UploadAndBind();
        EXPECT_EQ(gBindBufferBaseCalls + proxy.Calls(kGLFunction_glBindBufferRange), 1);
    }

    // Without the entry (or any active table) the buffers upload and nothing is bound.
    gGles30ExtensionTable.entries[kGlesBindBufferBase] = nullptr;
    table.WriteBytes(0, 0, "abcd", 4);
    table.UploadAndBind();
    gActiveGlesExtensionTable = nullptr;
    table.WriteBytes(0, 0, "efgh", 4);
    table.UploadAndBind();
    EXPECT_EQ(table.GetBuffer(0).dirty, 0);
}

TEST_F(GlesDeviceStateTest, ATableDestroyedUnclearedGivesItsTrackedBuffersBack)
{
    uint32_t name = 0;
    {
        DeviceStateGLES state;
        state.constantBuffers.Register(9, 32);
        name = state.constantBuffers.GetBuffer(0).name;
    }
    // The tracker no longer holds the buffer: its key registers afresh.
    GL().glDeleteBuffers(1, &name);
    const void* key = reinterpret_cast<const void*>(uintptr_t(name | 0xB0000000u));
    LogCapture log;
    RegisterTrackedAllocation(key, 32, nullptr, __FILE__, __LINE__);
    UnregisterTrackedAllocation(key);
    for (const std::string& message : log.Messages())
        EXPECT_EQ(message.find("already registered"), std::string::npos) << message;
}

TEST_F(GlesDeviceStateTest, UseProgramCachedSkipsTheCurrentProgram)
{
    GLCountingProxy proxy(m_Context.Functions());
    UseProgramCached(m_State, 0);
    UseProgramCached(m_State, 0);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUseProgram), 1);
    EXPECT_EQ(m_State.currentProgram, 0);
}

TEST(TextureUnitStateGLESTest, TexGenModesSetWhatTheyRead)
{
    struct Case
    {
        int mode;
        uint8_t readsPosition;
        uint8_t readsNormal;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 0}, {4, 0, 1}, {5, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        TextureUnitStateGLES unit;
        unit.Reset();
        unit.texGenReadsPosition = unit.texGenReadsNormal = 1; // stale flags must be overwritten
        unit.SetTexGen(c.mode);
        EXPECT_EQ(unit.texGenMode, c.mode);
        EXPECT_EQ(unit.texGenReadsPosition, c.readsPosition);
        EXPECT_EQ(unit.texGenReadsNormal, c.readsNormal);
    }
}
} // namespace
