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
} // namespace
