// The fixed-function caches: which key members each cache looks at, and on an
// ES 2.0 Mesa context how many shaders a lookup compiles (glCompileShader
// counted) when states share one side.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/FixedFunctionProgramGLES.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fftest;

namespace
{
// Checks how fixed-function shaders are shared, first by comparing keys and then by counting the
// GL calls a lookup makes. The key test needs no GL: it asks each cache's ordering whether two
// keys are equivalent, meaning that neither sorts before the other, which is how an ordered map
// recognises an entry. The fixture tests edit a device state, turn it into a key, look the key up
// and read the counters. Counts add up until they are reset, so a test resets them before the
// later step it wants to measure.
template<class Order>
bool SameEntry(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    return !Order()(a, b) && !Order()(b, a);
}

// The base values leave room for each change in the table: one light so that two differ, and two
// units so that unit 1 is in use, unit 3 is not, and a unit count of 1 is a real change.
FixedFunctionKey TwoUnitKey()
{
    DeviceStateGLES state;
    ResetFixedFunctionState(state);
    state.activeTextureUnitCount = 2;
    state.lightingEnabled = 1;
    state.lightCount = 1;
    return KeyOf(state);
}

TEST(FixedFunctionCacheOrderTest, EachCacheLooksOnlyAtItsMembers)
{
    struct Case
    {
        const char* member;
        std::function<void(FixedFunctionKey&)> change;
        bool program, vertex, fragment; // whether the change makes a new entry
    };
    // Alpha function belongs to the fragment side only and light data to the vertex side only,
    // while the program cache has to notice both. Per-unit members matter only below the unit
    // count: with two units, a change to unit 1 splits all three caches and a change to unit 3
    // splits none.
    const Case cases[] = {
        {"alphaFunc", [](FixedFunctionKey& k) { k.alphaFunc = 5; }, true, false, true},
        {"lightCount", [](FixedFunctionKey& k) { k.lightCount = 2; }, true, true, false},
        {"lightTypes", [](FixedFunctionKey& k) { k.lightTypes = 0xFFFFFFF0u; }, true, true, false},
        {"flags", [](FixedFunctionKey& k) { k.flags |= kFFPoints; }, true, true, false},
        {"texMatrixFlags", [](FixedFunctionKey& k) { k.texMatrixFlags = 1; }, true, true, false},
        {"fogMode", [](FixedFunctionKey& k) { k.fogMode = 1; }, true, true, true},
        {"cubeMask", [](FixedFunctionKey& k) { k.cubeMask = 2; }, true, true, true},
        {"unitCount", [](FixedFunctionKey& k) { k.unitCount = 1; }, true, true, true},
        {"texGen of unit 1", [](FixedFunctionKey& k) { k.texGen[1] = 1; }, true, true, true},
        {"colour combiner of unit 1", [](FixedFunctionKey& k) { k.colorCombiner[1] = 0; }, true, true, true},
        {"alpha combiner of unit 0", [](FixedFunctionKey& k) { k.alphaCombiner[0] = 0; }, true, true, true},
        {"combiners and texGen of unit 3",
         [](FixedFunctionKey& k) {
             k.colorCombiner[3] = 0;
             k.alphaCombiner[3] = 1;
             k.texGen[3] = 2;
         },
         false, false, false},
    };
    const FixedFunctionKey base = TwoUnitKey();
    for (const Case& item : cases)
    {
        // Each case starts from a fresh copy, so the changes never add up.
        FixedFunctionKey changed = base;
        item.change(changed);
        // The table says whether a new entry is made, which is the opposite of SameEntry, hence
        // the negation.
        EXPECT_EQ(item.program, !SameEntry<FixedFunctionProgramOrder>(base, changed)) << item.member;
        EXPECT_EQ(item.vertex, !SameEntry<FixedFunctionVertexOrder>(base, changed)) << item.member;
        EXPECT_EQ(item.fragment, !SameEntry<FixedFunctionFragmentOrder>(base, changed)) << item.member;
    }
}

class FixedFunctionProgramCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test makes GL calls without
        // a context.
        ASSERT_TRUE(m_Context.IsOpen());
        GetGfxCaps().maxVertexAttributes = 16;
        ResetFixedFunctionState(m_State);
        m_State.activeTextureUnitCount = 2;
    }
    void TearDown() override
    {
        // Cleared while the context member still exists, since members are destroyed only after
        // TearDown. The caps are global and must be put back for the tests that follow.
        m_Cache.Clear();
        GetGfxCaps().ResetToDefaults();
    }

    int Compiles() const { return m_Counter.Calls(kGLFunction_glCompileShader); }

    // Declaration order matters: the counter is built from the context's function table, and
    // reverse destruction lets the cache go before both.
    GlesTestContext m_Context{kEAGLRenderingAPIOpenGLES2};
    GLCountingProxy m_Counter{m_Context.Functions()};
    DeviceStateGLES m_State;
    FixedFunctionProgramCache m_Cache{200};
};

TEST_F(FixedFunctionProgramCacheTest, AlphaFunctionChangeSharesTheVertexShader)
{
    FixedFunctionProgramGLES& first = m_Cache.GetProgram(KeyOf(m_State));
    // One vertex and one fragment shader for the first key.
    EXPECT_EQ(2, Compiles());
    EXPECT_NE(0u, first.GetProgram());

    m_State.alphaTestFunction = 5;
    m_Counter.ResetCounts();
    FixedFunctionProgramGLES& second = m_Cache.GetProgram(KeyOf(m_State));
    EXPECT_EQ(1, Compiles());
    EXPECT_NE(0u, second.GetProgram());
    EXPECT_NE(&first, &second);
    // The first program is still used after the second lookup, so adding an entry must not move or
    // drop those already cached.
    EXPECT_EQ(first.GetVertexShader(), second.GetVertexShader());
    EXPECT_NE(first.GetFragmentShader(), second.GetFragmentShader());
    EXPECT_EQ(2u, m_Cache.GetProgramCount());
    EXPECT_EQ(1u, m_Cache.GetVertexShaderCount());
    EXPECT_EQ(2u, m_Cache.GetFragmentShaderCount());
}

TEST_F(FixedFunctionProgramCacheTest, LightCountChangeSharesTheFragmentShader)
{
    m_State.lightingEnabled = 1;
    m_State.lightCount = 1;
    FixedFunctionProgramGLES& first = m_Cache.GetProgram(KeyOf(m_State));
    // One light becomes three, a vertex-side change, so the single compile expected below is the
    // new vertex shader.
    m_State.lightCount = 3;
    m_Counter.ResetCounts();
    FixedFunctionProgramGLES& second = m_Cache.GetProgram(KeyOf(m_State));
    EXPECT_EQ(1, Compiles());
    EXPECT_NE(0u, second.GetProgram());
    EXPECT_NE(first.GetVertexShader(), second.GetVertexShader());
    EXPECT_EQ(first.GetFragmentShader(), second.GetFragmentShader());
    EXPECT_EQ(2u, m_Cache.GetVertexShaderCount());
    EXPECT_EQ(1u, m_Cache.GetFragmentShaderCount());
}

TEST_F(FixedFunctionProgramCacheTest, UnitsBeyondTheCountAreOneEntry)
{
    FixedFunctionProgramGLES& first = m_Cache.GetProgram(KeyOf(m_State));
    m_State.textureUnits[3].colorCombiner = 0;
    m_State.textureUnits[3].alphaCombiner = 0;
    m_Counter.ResetCounts();
    // The key is also edited by hand, so the result does not depend on what the key builder stores
    // for unused units. Units 0 and 1 are in use here and unit 3 is not.
    FixedFunctionKey key = KeyOf(m_State);
    key.colorCombiner[3] = 0; // as a key from another path might hold
    EXPECT_EQ(&first, &m_Cache.GetProgram(key));
    EXPECT_EQ(0, m_Counter.TotalCalls());
    EXPECT_EQ(1u, m_Cache.GetProgramCount());
    EXPECT_EQ(1u, m_Cache.GetVertexShaderCount());
    EXPECT_EQ(1u, m_Cache.GetFragmentShaderCount());
}

TEST_F(FixedFunctionProgramCacheTest, ClearingRecompilesBothShaders)
{
    m_Cache.GetProgram(KeyOf(m_State));
    // Fog mode is looked at by both shader caches, so this second key shares nothing: two programs
    // and four shaders exist when the cache is cleared.
    m_State.fogMode = 2;
    m_Cache.GetProgram(KeyOf(m_State));
    m_Counter.ResetCounts();
    m_Cache.Clear();
    EXPECT_EQ(4, m_Counter.Calls(kGLFunction_glDeleteShader));
    EXPECT_EQ(2, m_Counter.Calls(kGLFunction_glDeleteProgram));
    // The counts are unsigned, so their sum is zero only if each of them is zero.
    EXPECT_EQ(0u, m_Cache.GetProgramCount() + m_Cache.GetVertexShaderCount() + m_Cache.GetFragmentShaderCount());

    m_Counter.ResetCounts();
    EXPECT_NE(0u, m_Cache.GetProgram(KeyOf(m_State)).GetProgram());
    EXPECT_EQ(2, Compiles());
    EXPECT_EQ(1, m_Counter.Calls(kGLFunction_glLinkProgram));
}

// Draws mostly repeat the last key: it is answered without the maps, still
// with the map's program, and forgotten with the cache after a lost context.
TEST_F(FixedFunctionProgramCacheTest, TheLastKeyIsAnsweredAgainUntilTheCacheIsForgotten)
{
    const FixedFunctionKey plain = KeyOf(m_State);
    m_State.fogMode = 1;
    const FixedFunctionKey fogged = KeyOf(m_State);
    FixedFunctionProgramGLES& first = m_Cache.GetProgram(plain);
    FixedFunctionProgramGLES& second = m_Cache.GetProgram(fogged);
    m_Counter.ResetCounts();
    // The last lookup before the loop was the fogged key, so the sequence covers a switch, a
    // repeat, a switch back, another repeat and a return to the first key.
    for (const FixedFunctionKey* key : {&plain, &plain, &fogged, &fogged, &plain})
        EXPECT_EQ(key == &plain ? &first : &second, &m_Cache.GetProgram(*key));
    EXPECT_EQ(0, m_Counter.TotalCalls());

    m_Cache.ForgetAll();
    EXPECT_EQ(0u, m_Cache.GetProgramCount());
    // The plain key was also the last one answered in the loop, so a remembered answer that
    // outlived ForgetAll would show up here as a missing compile.
    EXPECT_NE(0u, m_Cache.GetProgram(plain).GetProgram());
    EXPECT_EQ(2, Compiles());
    EXPECT_EQ(1u, m_Cache.GetProgramCount());
}

TEST_F(FixedFunctionProgramCacheTest, ClearingTheCurrentProgramLeavesNoStaleBinding)
{
    // Linking leaves the program current; once cleared, GL may hand its name
    // to the next program, which must still be bound.
    FixedFunctionProgramGLES& first = m_Cache.GetProgram(KeyOf(m_State));
    ASSERT_EQ(int32_t(first.GetProgram()), m_State.currentProgram);
    m_Cache.Clear();
    // The tracked name is signed so that -1 can stand for no known program.
    EXPECT_EQ(-1, m_State.currentProgram);

    m_State.fogMode = 1;
    FixedFunctionProgramGLES& next = m_Cache.GetProgram(KeyOf(m_State));
    GLint bound = 0;
    // The driver itself is asked for the binding, because the tracked value alone could agree with
    // the new name while GL had nothing bound.
    GL().glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_NE(0u, next.GetProgram());
    EXPECT_EQ(GLint(next.GetProgram()), bound);
    EXPECT_EQ(int32_t(next.GetProgram()), m_State.currentProgram);
}

} // namespace
