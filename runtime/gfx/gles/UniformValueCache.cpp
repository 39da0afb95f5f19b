// Uniform values compared by bit pattern: 0.0 and -0.0 differ, and a NaN only
// matches its own pattern.
#include "runtime/gfx/gles/UniformValueCache.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/GLFunctions.h"

#include <algorithm>
#include <cstring>

void UniformValueCache::Create(UniformValueCache& cache, const GpuProgramParamLayout& layout, int minimumSlotsA,
                               int minimumSlotsB)
{
    int highestVector = -1;
    int highestLocation = -1;
    for (const GpuProgramParamLayout::ValueParam& param : layout.GetValueParams())
    {
        highestLocation = std::max(highestLocation, param.m_Index);
        if (param.m_RowCount == 1)
            highestVector = std::max(highestVector, param.m_Index);
    }
    cache.slotCount = 1 + std::max({highestVector, highestLocation, minimumSlotsA, minimumSlotsB});
    const size_t bytes = size_t(cache.slotCount) * 16;
    cache.slots = static_cast<uint32_t*>(QORTA_MALLOC_ALIGNED(kMemGfxDevice, bytes, 16));
    std::memset(cache.slots, 0xFF, bytes);
}

void UniformValueCache::Destroy(UniformValueCache& cache)
{
    cache.slotCount = 0;
    QORTA_FREE(kMemGfxDevice, cache.slots);
    cache.slots = nullptr;
}

namespace
{
// Truncation toward zero; NaN and values no GLint holds saturate, where a
// plain conversion is undefined.
GLint TruncateToGLint(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return GLint(value);
}
} // namespace

template<int Components>
void UniformValueCache::Set(bool isInteger, int location, const float* value)
{
    // A location without a slot (-1 for a uniform the linker dropped, or one
    // outside the layout the cache was sized from) goes to GL uncached.
    if (location >= 0 && location < slotCount)
    {
        uint32_t* slot = slots + size_t(location) * 4;
        if (std::memcmp(slot, value, Components * 4) == 0)
            return;
        std::memcpy(slot, value, Components * 4);
    }
    if (isInteger)
    {
        GLint integers[4] = {};
        for (int i = 0; i < Components; ++i)
            integers[i] = TruncateToGLint(value[i]);
        if constexpr (Components == 1)
            GL().glUniform1iv(location, 1, integers);
        else if constexpr (Components == 2)
            GL().glUniform2iv(location, 1, integers);
        else if constexpr (Components == 3)
            GL().glUniform3iv(location, 1, integers);
        else
            GL().glUniform4iv(location, 1, integers);
        return;
    }
    if constexpr (Components == 1)
        GL().glUniform1fv(location, 1, value);
    else if constexpr (Components == 2)
        GL().glUniform2fv(location, 1, value);
    else if constexpr (Components == 3)
        GL().glUniform3fv(location, 1, value);
    else
        GL().glUniform4fv(location, 1, value);
}

template void UniformValueCache::Set<1>(bool, int, const float*);
template void UniformValueCache::Set<2>(bool, int, const float*);
template void UniformValueCache::Set<3>(bool, int, const float*);
template void UniformValueCache::Set<4>(bool, int, const float*);
