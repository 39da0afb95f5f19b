// OpenGL ES 2.0 device paths that Mesa cannot take (the QCOM alpha test),
// driven through the scripted GL table with the capabilities set by the test.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLScriptedDriver.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/VBOGLES20.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const GLenum kAlphaTestQCOM = 0x0BC0;
// Entries stay in call order, so a test can tell setting the function before enabling from the
// reverse. The log is file-wide because entries in a GL table are plain functions with no object
// to write to, which is why it has to be cleared before each step that is measured.
std::vector<std::string> gCalls;

void GL_APIENTRY RecordEnable(GLenum cap)
{
    if (cap == kAlphaTestQCOM)
        gCalls.push_back("enable");
}
void GL_APIENTRY RecordDisable(GLenum cap)
{
    if (cap == kAlphaTestQCOM)
        gCalls.push_back("disable");
}
// Holds only names bound to GL_ARRAY_BUFFER. Index buffer binds are dropped, so front() is the
// first vertex buffer bind whatever else was bound before it.
std::vector<GLuint> gArrayBinds;
void GL_APIENTRY RecordArrayBind(GLenum target, GLuint name)
{
    if (target == GL_ARRAY_BUFFER)
        gArrayBinds.push_back(name);
}
void GL_APIENTRY RecordAlphaFunc(GLenum func, GLclampf ref)
{
    // std::to_string prints a float with six decimals, so 0.005f is logged as "0.005000". The
    // expected strings in the test table depend on that form.
    gCalls.push_back("func " + std::to_string(func) + " " + std::to_string(ref));
}

class GfxDeviceGLES20ScriptedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlesCapsState();
        m_Table = m_Driver.GetTable();
        m_Table.glEnable = RecordEnable;
        m_Table.glDisable = RecordDisable;
        // The table, the alpha function entry and the capability are all in place before the
        // device is constructed, so its constructor already runs against them. m_Table and
        // m_Extensions are handed over by address and have to outlive the device.
        SetActiveGLFunctions(&m_Table);
        m_Extensions.entries[kGlesAlphaFuncQCOM] = reinterpret_cast<void*>(&RecordAlphaFunc);
        gActiveGlesExtensionTable = &m_Extensions;
        GetGfxCaps().hasQCOMAlphaTest = 1;
        ConsoleCapture quiet;
        m_Device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        // Whatever the constructor recorded is dropped, so a test starts from an empty log.
        gCalls.clear();
    }
    void TearDown() override
    {
        // The device goes first, while the scripted table and the extension table it was made with
        // are still active.
        QORTA_DELETE(m_Device, kMemGfxDevice);
        gActiveGlesExtensionTable = nullptr;
        ResetGlesExtensionTables();
        ResetGlesCapsState();
    }

    // Everything but the alpha function keeps the description's defaults, so two results differ
    // only in the alpha test. A func of 0 means no test.
    const DeviceBlendState* AlphaTest(int func)
    {
        GfxBlendStateDesc desc;
        desc.alphaTest = uint8_t(func);
        return m_Device->MakeBlendState(desc);
    }

    GLScriptedDriver m_Driver;
    GLFunctions m_Table{};
    GlesExtensionTable m_Extensions{};
    GfxDeviceGLES20* m_Device = nullptr;
};
} // namespace

TEST_F(GfxDeviceGLES20ScriptedTest, QcomAlphaTestFollowsFunctionReferenceAndNearZeroSkip)
{
    struct Case
    {
        const char* name;
        bool skipNearZero;
        int func;
        float ref;
        std::vector<std::string> calls;
    };
    // Function 5 is expected as GL_GREATER, and the function is set before the test is enabled. A
    // reference of 0.005 turns the test off only when the skip capability is set, while 0.5 keeps
    // it on even then.
    const Case cases[] = {
        {"greater", false, 5, 0.5f, {"func " + std::to_string(GL_GREATER) + " 0.500000", "enable"}},
        {"greater near zero without the skip", false, 5, 0.005f,
         {"func " + std::to_string(GL_GREATER) + " 0.005000", "enable"}},
        {"greater near zero is skipped", true, 5, 0.005f, {"disable"}},
        {"greater above the skip threshold", true, 5, 0.5f, {"func " + std::to_string(GL_GREATER) + " 0.500000", "enable"}},
        {"off", false, 0, 0.5f, {"disable"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops what the previous case left in the device's mirrors. Without it the second case
        // would find the test already enabled by the first and log no "enable".
        m_Device->InvalidateState();
        GetGfxCaps().skipNearZeroAlphaTest = c.skipNearZero ? 1 : 0;
        gCalls.clear();
        m_Device->ApplyBlendState(AlphaTest(c.func), c.ref);
        EXPECT_EQ(c.calls, gCalls);
        // The mirrors hold: the same request again costs nothing.
        gCalls.clear();
        m_Device->ApplyBlendState(AlphaTest(c.func), c.ref);
        EXPECT_TRUE(gCalls.empty());
    }
}

// A device that goes takes its context's extension string with it: the
// questions asked after it (before the next device) are answered "no".
TEST_F(GfxDeviceGLES20ScriptedTest, DestroyingTheDeviceForgetsItsExtensionString)
{
    m_Driver.SetString(GL_EXTENSIONS, "GL_OES_depth24 GL_EXT_discard_framebuffer");
    SetGLExtensionStringSource(GlesExtensionString); // as the device's creation does
    ASSERT_TRUE(HasGLExtensionString("GL_OES_depth24"));
    QORTA_DELETE(m_Device, kMemGfxDevice);
    // TearDown deletes m_Device as well, so the pointer must not keep the freed device.
    m_Device = nullptr;
    EXPECT_FALSE(HasGLExtensionString("GL_OES_depth24"));
    EXPECT_FALSE(HasGLExtensionString("GL_EXT_discard_framebuffer"));
}

TEST_F(GfxDeviceGLES20ScriptedTest, InvalidateStatePutsTheFixedFunctionBuiltinsToTheirStart)
{
    BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // Each value is set to something other than its start value, so the checks below fail if the
    // invalidation leaves it alone. Index 7 is the last of the eight texture environment colours.
    values.SetVectorParam(kShaderVecFFColor, Vector4f(0.2f, 0.2f, 0.2f, 0.2f));
    values.SetVectorParam(kShaderVecTextureEnvColor0 + 7, Vector4f(3, 3, 3, 3));
    values.SetVectorParam(kShaderVecAlphaTestReference, Vector4f(3, 3, 3, 3));
    m_Device->InvalidateState();
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecFFColor).x);
    EXPECT_EQ(0.0f, values.GetVectorParam(kShaderVecTextureEnvColor0 + 7).w);
    EXPECT_EQ(0.0f, values.GetVectorParam(kShaderVecAlphaTestReference).x);
    EXPECT_EQ(-1, m_Device->GetFogParams().mode);
    EXPECT_FALSE(m_Device->QueryScissorEnabled());
}

TEST_F(GfxDeviceGLES20ScriptedTest, BuffersRemadeAfterAContextLossAreBoundThoughTheLostContextUsedTheirNames)
{
    // With client memory off for vertices and indices, the dynamic geometry has to live in GL
    // buffers, which are what the reset must make again.
    GetGfxCaps().clientMemoryVertices = 0;
    GetGfxCaps().clientMemoryIndices = 0;
    m_Device->AccessDynamicVBO();
    // The last array buffer bound before the loss; the new context counts its
    // names from 1 again, and the first buffer it makes is a ring buffer.
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, 1);
    GLScriptedDriver newContext;
    GLFunctions table = newContext.GetTable();
    // Installed before the table becomes active, so the binds made during the reset are recorded.
    table.glBindBuffer = RecordArrayBind;
    SetActiveGLFunctions(&table);
    gArrayBinds.clear();
    // The fixture registers no texture code, so the slot gets an empty function for the length of
    // the reset and the whole set is emptied again afterwards.
    Registered<GraphicsResourceSlots>().ReuploadAllTextures = [] {};
    m_Device->ResetAfterContextLoss();
    Registered<GraphicsResourceSlots>() = {};
    ASSERT_FALSE(gArrayBinds.empty());
    // A record surviving from the lost context would say that buffer 1 is already bound. The bind
    // of the new buffer 1 would then be skipped, and the first logged name would not be 1.
    EXPECT_EQ(1u, gArrayBinds.front()) << "the buffer must be bound before it gets its storage";
    // The local table and its driver end with this function, but TearDown still destroys the
    // device, so the active pointer has to return to the fixture's table.
    SetActiveGLFunctions(&m_Table);
}
