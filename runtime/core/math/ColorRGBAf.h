// Colours: four linear float channels (`ColorRGBAf`, stored as "ColorRGBA" with
// "r", "g", "b", "a") and four bytes (`ColorRGBA32`, stored as one 32-bit "rgba").
#pragma once

#include <cstdint>
#include <type_traits>

struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    constexpr bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

// Much engine code names the float colour by its stored type name.
using ColorRGBA = ColorRGBAf;

struct ColorRGBA32
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(std::uint8_t inR, std::uint8_t inG, std::uint8_t inB, std::uint8_t inA)
        : r(inR), g(inG), b(inB), a(inA) {}

    // The stored "rgba" word: r in bits 0-7, g in 8-15, b in 16-23, a in 24-31,
    // whatever the byte order of the host.
    constexpr std::uint32_t GetUInt32() const
    {
        return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
    }
    static constexpr ColorRGBA32 FromUInt32(std::uint32_t rgba)
    {
        return ColorRGBA32(std::uint8_t(rgba), std::uint8_t(rgba >> 8), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 24));
    }

    constexpr bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};

// The serialization code calls the byte colour by its layout name.
using PackedColor32 = ColorRGBA32;

static_assert(sizeof(ColorRGBAf) == 16 && std::is_standard_layout_v<ColorRGBAf> && std::is_trivially_copyable_v<ColorRGBAf>);
static_assert(sizeof(ColorRGBA32) == 4 && std::is_standard_layout_v<ColorRGBA32> && std::is_trivially_copyable_v<ColorRGBA32>);
