// What the style's drawing and measuring, the controls and the windows share:
// the GUI's point-in-rect test (x <= px < x + width, likewise y), colour products, the
// 32-bit colour a mesh or texture draw takes, and a content's image.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/scene/transfer/PPtr.h"

#include <algorithm>
#include <cstdint>

inline ColorRGBAf MultiplyColors(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Each channel clamped to 0..1, x 255, + 0.5; bytes r, g, b, a in memory order.
inline uint32_t GUIColorBytes(const ColorRGBAf& c)
{
    auto byte = [](float v) { return (uint32_t)(uint8_t)(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

inline Texture* GUIContentImage(const GUIContent& content)
{
    return content.imageInstanceID != 0 ? dynamic_cast<Texture*>(PPtrResolve(content.imageInstanceID)) : nullptr;
}

inline bool GUIRectContains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}
