// The last value each uniform location of a linked program was sent, so an
// unchanged value costs a 16-byte compare instead of a driver call. Slots
// start as all 0xFF bytes, which no value written through the cache matches
// on first use, so every location's first write reaches GL.
#pragma once

#include <cstdint>

class GpuProgramParamLayout;

struct UniformValueCache
{
    uint32_t* slots = nullptr; // four words per location
    int slotCount = 0;

    // Slots for every location of the layout's own values, and at least
    // minimumSlotsA and minimumSlotsB.
    static void Create(UniformValueCache& cache, const GpuProgramParamLayout& layout, int minimumSlotsA,
                       int minimumSlotsB);
    static void Destroy(UniformValueCache& cache);

    // Compared and stored as the float words given; with isInteger the GL call
    // takes them truncated toward zero. location < slotCount.
    void Set1(bool isInteger, int location, const float* value) { Set<1>(isInteger, location, value); }
    void Set2(bool isInteger, int location, const float* value) { Set<2>(isInteger, location, value); }
    void Set3(bool isInteger, int location, const float* value) { Set<3>(isInteger, location, value); }
    void Set4(bool isInteger, int location, const float* value) { Set<4>(isInteger, location, value); }

private:
    template<int Components>
    void Set(bool isInteger, int location, const float* value);
};
