// Clearing the current render target: the device's own clear, or, on a
// device whose clear ignores the viewport, a quad over the viewport drawn with
// the built-in clear shader; and the camera's rectangle clear through a
// scissor.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"

#include <cstdint>

// Clear flags: 1 colour, 2 depth, 4 stencil.
enum ClearFlags : uint32_t
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAll = 7,
};

// A viewport that is not the whole target goes through the quad where the
// device clear is not limited to the viewport.
void ClearActiveTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
// Pass (clearFlags & 7) of the clear shader over the viewport; nothing
// without the clear shader or when its active subshader lacks the eight passes.
void ClearViewportWithQuad(uint32_t clearFlags, const ColorRGBAf& color);
// Clears the rectangle (rounded to pixels, in the back buffer's row order)
// with depth 1 and stencil 0, scissored; the viewport stays as it was.
void ClearViewportRect(uint32_t mask, const Rectf& rect, const ColorRGBAf& color);
