// Pixel views: validity, sub-views, and the blitter calls.
#include "runtime/gfx/PixelBufferView.h"

#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelFormatDesc.h"

#include <algorithm>

namespace
{
// The blitter slots take a PixelSurface, not a view, so each call builds one here, with the
// channel layout derived afresh from the view's format.
PixelSurface SurfaceOf(const PixelBufferView& view)
{
    return PixelSurface{ view.width, view.height, view.rowBytes, MakePixelFormatDesc(view.format), view.data };
}
} // namespace

uint8_t FloatToByteChannel(float value)
{
    // Written as a negated test because a comparison with NaN is false: NaN lands here and gives 0
    // instead of reaching the cast.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    // Adding a half before truncation rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1.0
    // becomes 255.5, cut to 255.
    return (uint8_t)(unsigned)(value * 255.0f + 0.5f);
}

bool PixelBufferView::IsViewFormat(TextureFormat format)
{
    // The range test relies on Alpha8 to BGR24 being consecutive enum values; the two later
    // formats are named one by one.
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) || format == kTexFormatRGBA4444 ||
           format == kTexFormatBGRA32;
}

PixelBufferView& PixelBufferView::Set(PixelBufferView& view, int width, int height, int rowBytes, TextureFormat format,
                                      void* data)
{
    view.format = format;
    view.width = width;
    view.height = height;
    view.rowBytes = rowBytes;
    // The other fields are stored even when the pointer is refused, so a view without data can
    // still report a shape. The row pitch is not checked here.
    const bool usable = data != nullptr && width > 0 && height > 0 && IsViewFormat(format);
    view.data = usable ? static_cast<uint8_t*>(data) : nullptr;
    return view;
}

// The output may be the source itself: the new values are computed and passed by value before Set
// writes any field.
void PixelBufferView::SubView(PixelBufferView& out, const PixelBufferView& source, int x, int y, int width, int height)
{
    if (source.data == nullptr)
    {
        Set(out, 0, 0, 0, source.format, nullptr);
        return;
    }
    // The corner is clamped without shortening the size: a rectangle that
    // starts above the source keeps its height from row 0.
    const int left = x < 0 ? 0 : std::min(x, source.width);
    const int top = y < 0 ? 0 : std::min(y, source.height);
    // In 64 bits: a huge size must not wrap to a small or negative edge.
    const int clippedWidth = (int)std::max<int64_t>(0, std::min<int64_t>((int64_t)left + width, source.width) - left);
    // With 10 rows, top 8 and height 5 give min(13, 10) - 8 = 2 rows, while y = -3 and height 5
    // give rows 0 to 4. A negative height ends as 0.
    const int clippedHeight = (int)std::max<int64_t>(0, std::min<int64_t>((int64_t)top + height, source.height) - top);
    uint8_t* corner = source.data + (ptrdiff_t)left * BytesPerPixelForFormat(source.format) + (ptrdiff_t)top * source.rowBytes;
    // A rectangle clipped to nothing has width or height 0, so Set drops the corner pointer and
    // the result is an empty view.
    Set(out, clippedWidth, clippedHeight, source.rowBytes, source.format, corner);
}

void PixelBufferView::BlitInto(const PixelBufferView& destination, const PixelBufferView& source, int mode)
{
    if (destination.data == nullptr || source.data == nullptr)
        return;
    // The slot is null until a blitter registers itself; until then the call leaves the
    // destination untouched.
    if (ImageBlitterSlots& slots = Registered<ImageBlitterSlots>(); slots.BlitPixels != nullptr)
        slots.BlitPixels(SurfaceOf(destination), SurfaceOf(source), mode);
}

void PixelBufferView::BlitAtOffset(const PixelBufferView& destination, int x, int y, const PixelBufferView& source)
{
    if (destination.data == nullptr || source.data == nullptr)
        return;
    if (ImageBlitterSlots& slots = Registered<ImageBlitterSlots>(); slots.BlitPixelsAt != nullptr)
        slots.BlitPixelsAt(SurfaceOf(destination), x, y, SurfaceOf(source));
}

void PixelBufferView::FlipVertically(const PixelBufferView& view)
{
    if (view.data == nullptr)
        return;
    if (ImageBlitterSlots& slots = Registered<ImageBlitterSlots>(); slots.FlipPixelsVertically != nullptr)
        slots.FlipPixelsVertically(SurfaceOf(view));
}

void PixelBufferView::Fill(const PixelBufferView& view, ColorRGBA32 color, uint32_t flags)
{
    if (view.data == nullptr)
        return;
    // The word is packed as A, R, G, B from the top byte down whatever the view's format: a 255, r
    // 1, g 2, b 3 gives 0xFF010203. The surface's layout tells the blitter what to store.
    const uint32_t packed = (uint32_t)color.a << 24 | (uint32_t)color.r << 16 | (uint32_t)color.g << 8 | color.b;
    if (ImageBlitterSlots& slots = Registered<ImageBlitterSlots>(); slots.ClearPixels != nullptr)
        slots.ClearPixels(SurfaceOf(view), packed, flags);
}
