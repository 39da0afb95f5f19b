// Axis-aligned 2D rectangle (x, y, width, height): viewports, sprite and atlas regions.
#pragma once

#include <type_traits>

// Stores a corner and a size and derives the far edges on request, so changing x or y moves the
// whole rectangle.
struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // The sign of width is not checked: x = 4 and width = -3 give 1, which is below x.
    constexpr float GetXMax() const { return x + width; }
    constexpr float GetYMax() const { return y + height; }
    constexpr bool operator==(const Rectf& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rectf& o) const { return !(*this == o); }
};

static_assert(sizeof(Rectf) == 16 && std::is_standard_layout_v<Rectf> && std::is_trivially_copyable_v<Rectf>);
