// Deterministic inputs for the vector-kernel tests and the bitwise comparison
// of a kernel's output with its scalar reference.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kerneltest
{
// Floats spread over several binary orders of magnitude and both signs, so that
// any change in rounding or grouping shows in the low bits.
class FloatSource
{
public:
    explicit FloatSource(std::uint32_t seed) : m_State(seed * 2654435761u + 1u) {}

    float Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        const float unit = (float)(m_State >> 8) * (1.0f / 16777216.0f);
        const float scale = (float)(1u << ((m_State >> 4) & 7u)) * 0.125f;
        return (unit * 2.0f - 1.0f) * scale;
    }

    Matrix4x4f NextMatrix()
    {
        Matrix4x4f m;
        for (float& f : m.m_Data)
            f = Next();
        return m;
    }

    void Fill(std::vector<std::uint8_t>& bytes)
    {
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        {
            const float f = Next();
            std::memcpy(&bytes[i], &f, 4);
        }
    }

private:
    std::uint32_t m_State;
};

// The first differing byte, so a failure points at the vertex and field.
inline void ExpectSameBytes(const void* expected, const void* actual, std::size_t size)
{
    const std::uint8_t* e = static_cast<const std::uint8_t*>(expected);
    const std::uint8_t* a = static_cast<const std::uint8_t*>(actual);
    for (std::size_t i = 0; i < size; ++i)
        if (e[i] != a[i])
        {
            ADD_FAILURE() << "first difference at byte " << i;
            return;
        }
}

inline void ExpectSameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    ExpectSameBytes(expected.m_Data, actual.m_Data, sizeof(expected.m_Data));
}

// Counts around the four-lane width and beyond.
const int kCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 13};
}
