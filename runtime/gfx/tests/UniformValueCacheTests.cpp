// The uniform value cache on a Mesa context, its GL calls counted.
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/UniformValueCache.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<GLint> gLastIntegers;
PFNGLUNIFORM1IVPROC gRealUniform1iv = nullptr;
void GL_APIENTRY CaptureUniform1iv(GLint location, GLsizei count, const GLint* value)
{
    gLastIntegers.assign(value, value + 1);
    gRealUniform1iv(location, count, value);
}

class UniformValueCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsOpen());
        GpuProgramParamLayout layout;
        UniformValueCache::Create(m_Cache, layout, 7, 2);
    }
    void TearDown() override { UniformValueCache::Destroy(m_Cache); }

    GlesTestContext m_Context{kEAGLRenderingAPIOpenGLES2};
    UniformValueCache m_Cache;
};

TEST_F(UniformValueCacheTest, SlotCountCoversTheLayoutAndBothMinimums)
{
    EXPECT_EQ(m_Cache.slotCount, 8);
    GpuProgramParamLayout layout;
    layout.AddVectorParam(11, ShaderParamType(0), 4, "_Color", -1, nullptr);
    UniformValueCache cache;
    UniformValueCache::Create(cache, layout, 3, 0);
    EXPECT_EQ(cache.slotCount, 12);
    UniformValueCache::Destroy(cache);
    EXPECT_EQ(cache.slotCount, 0);
}

TEST_F(UniformValueCacheTest, OnlyChangedBitPatternsReachGL)
{
    GLCountingProxy proxy(m_Context.Functions());
    const float value[4] = {1, 2, 3, 4};
    m_Cache.Set4(false, 5, value);
    m_Cache.Set4(false, 5, value);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform4fv), 1) << "same value twice";

    const float zero[4] = {0.0f}, negativeZero[4] = {-0.0f};
    m_Cache.Set1(false, 2, zero);
    m_Cache.Set1(false, 2, negativeZero);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform1fv), 2) << "0.0 then -0.0";

    const float wide[4] = {1, 2, 7, 8}, narrow[4] = {1, 2, 99, 99};
    m_Cache.Set4(false, 6, wide);
    proxy.ResetCounts();
    m_Cache.Set2(false, 6, narrow);
    EXPECT_EQ(proxy.TotalCalls(), 0) << "Set2 compares two words only";

    // Every slot starts unmatched, so a first write always goes out, even of
    // an all-ones NaN pattern other than the fill.
    const float nan[4] = {std::nanf(""), 0, 0, 0};
    m_Cache.Set1(false, 0, nan);
    m_Cache.Set3(false, 1, zero);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform1fv), 1);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform3fv), 1);
}

TEST_F(UniformValueCacheTest, IntegerUniformsAreTruncatedForGLButCachedAsGiven)
{
    GLFunctions capturing = m_Context.Functions();
    gRealUniform1iv = capturing.glUniform1iv;
    capturing.glUniform1iv = CaptureUniform1iv;
    GLCountingProxy proxy(capturing);

    const float value[4] = {2.9f};
    m_Cache.Set1(true, 3, value);
    EXPECT_EQ(gLastIntegers, std::vector<GLint>{2});
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform1fv), 0);

    // 2.1 also truncates to 2, but the cache holds the float words: it differs.
    const float other[4] = {2.1f};
    m_Cache.Set1(true, 3, other);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform1iv), 2);
}
// Locations the cache has no slot for (GL's -1 for a uniform the linker
// dropped, or one past the layout) go to GL uncached instead of writing
// outside the slots.
TEST_F(UniformValueCacheTest, LocationsWithoutASlotReachGLUncached)
{
    GLCountingProxy proxy(m_Context.Functions());
    const float value[4] = {1, 2, 3, 4};
    for (int location : {-1, -2, m_Cache.slotCount, m_Cache.slotCount + 1000})
    {
        SCOPED_TRACE(location);
        proxy.ResetCounts();
        m_Cache.Set4(false, location, value);
        m_Cache.Set4(false, location, value);
        EXPECT_EQ(proxy.Calls(kGLFunction_glUniform4fv), 2);
    }
    // The real slots were not touched: the first write to each still goes out.
    proxy.ResetCounts();
    for (int location = 0; location < m_Cache.slotCount; ++location)
        m_Cache.Set4(false, location, value);
    EXPECT_EQ(proxy.Calls(kGLFunction_glUniform4fv), m_Cache.slotCount);
}

// Floats no GLint holds (NaN, infinities, out of range) saturate instead of
// taking whatever the conversion instruction happens to produce.
TEST_F(UniformValueCacheTest, IntegerConversionSaturates)
{
    GLFunctions capturing = m_Context.Functions();
    gRealUniform1iv = capturing.glUniform1iv;
    capturing.glUniform1iv = CaptureUniform1iv;
    GLCountingProxy proxy(capturing);
    struct Case
    {
        float value;
        GLint sent;
    };
    const Case cases[] = {{std::nanf(""), 0},      {-std::nanf(""), 0},    {INFINITY, 2147483647},
                          {-INFINITY, -2147483647 - 1}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1},
                          {-2.9f, -2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const float value[4] = {c.value};
        m_Cache.Set1(true, 4, value);
        EXPECT_EQ(gLastIntegers, std::vector<GLint>{c.sent});
    }
}
} // namespace
