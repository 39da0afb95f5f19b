// Constant-buffer table, program cache and texture-unit set-up on an ES 3.0
// Mesa context, GL calls counted.
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <gtest/gtest.h>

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
    void TearDown() override
    {
        m_State.constantBuffers.Clear();
        // The tables are process-wide: later suites find them as this one did.
        gGles30ExtensionTable.entries[kGlesBindBufferBase] = m_SavedBindBufferBase;
        gActiveGlesExtensionTable = m_SavedActiveTable;
    }

    void* const m_SavedBindBufferBase = gGles30ExtensionTable.entries[kGlesBindBufferBase];
    GlesExtensionTable* const m_SavedActiveTable = gActiveGlesExtensionTable;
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

// The four bytes at `offset` of the buffer named `name`.
uint32_t StoredWord(uint32_t name, int offset)
{
    uint32_t stored = 0;
    GL().glBindBuffer(GL_UNIFORM_BUFFER, name);
    if (const void* mapped = GL().glMapBufferRange(GL_UNIFORM_BUFFER, offset, 4, GL_MAP_READ_BIT))
    {
        std::memcpy(&stored, mapped, 4);
        GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
    return stored;
}

// An upload re-specifies the whole buffer from its shadow, so a draw still
// pending keeps the storage it was given, and binds the buffer at its point
// first, which the upload then goes through: two calls, no mapping and no
// range. A clean buffer is bound again (other code binds the points too).
TEST_F(GlesDeviceStateTest, EachUploadRespecifiesTheWholeBufferThroughItsBindingPoint)
{
    ConstantBufferTableGLES& table = m_State.constantBuffers;
    table.Register(1, 100);
    table.Register(2, 16); // bound nowhere
    ASSERT_EQ(table.FindAndSetBinding(1, 3, 100), 0);
    table.UploadAndBind(); // both start dirty
    const ConstantBufferGLES& buffer = table.GetBuffer(0);
    auto getIndexed = reinterpret_cast<PFNGLGETINTEGERI_VPROC>(LookupGLEntryPoint("glGetIntegeri_v"));
    ASSERT_NE(getIndexed, nullptr);
    auto bufferParameter =
        reinterpret_cast<PFNGLGETBUFFERPARAMETERIVPROC>(LookupGLEntryPoint("glGetBufferParameteriv"));
    ASSERT_NE(bufferParameter, nullptr);
    const auto boundAtPoint = [&getIndexed] {
        GLint bound = -1;
        getIndexed(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
        return uint32_t(bound);
    };

    uint32_t value = 0;
    for (int upload = 0; upload < 4; ++upload)
    {
        SCOPED_TRACE(upload);
        ++value;
        table.WriteBytes(0, 96, &value, 4);
        GLCountingProxy proxy(m_Context.Functions());
        table.UploadAndBind();
        EXPECT_EQ(proxy.Calls(kGLFunction_glBindBufferBase), 1);
        EXPECT_EQ(proxy.Calls(kGLFunction_glBufferData), 1);
        EXPECT_EQ(proxy.TotalCalls(), 2) << "bound at its point, then written whole";
        EXPECT_EQ(boundAtPoint(), buffer.name);
        GLint bytes = 0;
        GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
        bufferParameter(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &bytes);
        EXPECT_EQ(bytes, 100);
        EXPECT_EQ(StoredWord(buffer.name, 96), value);
    }

    // Another buffer at the point: a clean upload binds ours again, writing nothing.
    GLuint other = 0;
    GL().glGenBuffers(1, &other);
    GL().glBindBufferBase(GL_UNIFORM_BUFFER, 3, other);
    {
        GLCountingProxy proxy(m_Context.Functions());
        table.UploadAndBind();
        EXPECT_EQ(proxy.Calls(kGLFunction_glBufferData), 0);
        EXPECT_EQ(proxy.Calls(kGLFunction_glBindBufferBase), 1);
    }
    EXPECT_EQ(boundAtPoint(), buffer.name);
    GL().glDeleteBuffers(1, &other);

    // A buffer bound nowhere is written through GL_UNIFORM_BUFFER.
    const uint32_t unbound = 77;
    table.WriteBytes(1, 12, &unbound, 4);
    table.UploadAndBind();
    EXPECT_EQ(StoredWord(table.GetBuffer(1).name, 12), unbound);
    EXPECT_EQ(boundAtPoint(), buffer.name);

    // A buffer whose storage went (as with a lost context) gets storage again.
    GL().glDeleteBuffers(1, &buffer.name);
    ++value;
    table.WriteBytes(0, 96, &value, 4);
    table.UploadAndBind();
    EXPECT_EQ(StoredWord(buffer.name, 96), value);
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
        EXPECT_EQ(gBindBufferBaseCalls + proxy.Calls(kGLFunction_glBindBufferBase), 1);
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
