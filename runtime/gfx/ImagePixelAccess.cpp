// Pixel access on raw image data: per-format reads and writes, wrapping,
// bilinear samples and rectangles.
#include "runtime/gfx/ImagePixelAccess.h"

#include "runtime/gfx/S3TCDecoder.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Reads and writes single pixels, rectangles and bilinear samples of raw image bytes, turning each
// supported format into colours and back. Single-pixel access first brings its coordinates into
// the image by clamping or repeating, whereas rectangle access refuses anything outside. DXT data
// can be read but not written: the blocks around the wanted pixels are decoded to RGBA32 and the
// pixels picked from there. Each kind of access accepts its own set of formats, and a refused
// format logs an error.
const char kUnsupportedWriteFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";
const char kUnsupportedReadFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char kSizeNotPositive[] = "Width and height must be positive";
const char kArrayTooSmall[] = "Array size must be at least width*height";
const char kRectangleOutOfBounds[] = "Texture rectangle is out of bounds";

// A DXT scratch this small stays on the stack.
const int kStackScratchBytes = 2000;

void LogPixelError(const char* message) { LogString(kLogModeError, message); }

int DXTBlockBytes(TextureFormat format) { return format == kTexFormatDXT1 ? 8 : 16; }

// Decodes one row of DXT blocks into four RGBA32 rows dstWidth pixels apart.
// The pixel reads decode S3TC themselves: DecompressImageToRGBA32 takes no DXT.
void DecodeDXTBlocksForPixelRead(TextureFormat format, const uint8_t* blocks, int blockCount, uint8_t* rgba, int dstWidth)
{
    const int blockBytes = DXTBlockBytes(format);
    // One block becomes 4 pixels of 4 bytes in a row, hence the step of 16. The destination must
    // be at least four pixels wide per block, or neighbouring blocks overwrite each other.
    for (int i = 0; i < blockCount; ++i)
        DecodeDXTBlock(format, blocks + (size_t)i * blockBytes, rgba + (size_t)i * 16, dstWidth);
}
// Rounds up, because a partly used block is still stored whole: a width of 10 takes 3 blocks.
int BlocksPerRow(int width) { return (width + 3) / 4; }

// 16-bit pixels are read and written byte by byte, low byte first, so the result depends neither
// on the processor's byte order nor on alignment.
uint16_t ReadWord(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
void WriteWord(uint8_t* p, uint16_t word)
{
    p[0] = (uint8_t)word;
    p[1] = (uint8_t)(word >> 8);
}

// The top bits are repeated into the low ones so that the full range is reached: 31 becomes 248 |
// 7 = 255, and 16 becomes 128 | 4 = 132.
uint8_t Expand5(unsigned v) { return (uint8_t)(v << 3 | v >> 2); }
uint8_t Expand6(unsigned v) { return (uint8_t)(v << 2 | v >> 4); }

unsigned QuantizeChannel(float value, unsigned maximum)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 and never
    // reaches the integer conversion.
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return maximum;
    // Adding 0.5 rounds to the nearest step: 0.5 with a maximum of 31 gives 15.5 + 0.5 = 16.
    return (unsigned)(value * (float)maximum + 0.5f);
}

uint16_t PackRGB565(const ColorRGBAf& c)
{
    // Red takes the top five bits, green the middle six and blue the low five, so pure red packs
    // to 0xF800. Alpha is dropped.
    return (uint16_t)(QuantizeChannel(c.r, 31) << 11 | QuantizeChannel(c.g, 63) << 5 | QuantizeChannel(c.b, 31));
}

ColorRGBAf ToFloat(ColorRGBA32 c) { return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// The formats a float write handles; false for the others.
bool WriteFloatPixel(uint8_t* p, TextureFormat format, const ColorRGBAf& c)
{
    // SetImagePixel and SetImagePixels list these same formats in their own checks and ignore this
    // result, so a format added here must be added there too.
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = FloatToByteChannel(c.a);
        return true;
    case kTexFormatRGB24:
        p[0] = FloatToByteChannel(c.r);
        p[1] = FloatToByteChannel(c.g);
        p[2] = FloatToByteChannel(c.b);
        return true;
    case kTexFormatRGBA32:
        p[0] = FloatToByteChannel(c.r);
        p[1] = FloatToByteChannel(c.g);
        p[2] = FloatToByteChannel(c.b);
        p[3] = FloatToByteChannel(c.a);
        return true;
    case kTexFormatARGB32:
        p[0] = FloatToByteChannel(c.a);
        p[1] = FloatToByteChannel(c.r);
        p[2] = FloatToByteChannel(c.g);
        p[3] = FloatToByteChannel(c.b);
        return true;
    case kTexFormatRGB565:
        WriteWord(p, PackRGB565(c));
        return true;
    default:
        return false;
    }
}

// The uncompressed reads of GetImagePixel32; false for formats it refuses.
bool ReadPixel32(const uint8_t* p, TextureFormat format, ColorRGBA32& out)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        out = ColorRGBA32(255, 255, 255, p[0]);
        return true;
    case kTexFormatARGB4444:
    {
        // A nibble kept high reads as nibble x 16, one kept low as nibble x 17.
        const uint8_t lo = p[0], hi = p[1];
        out = ColorRGBA32((uint8_t)((hi & 0x0F) * 17), lo & 0xF0, (uint8_t)((lo & 0x0F) * 17), hi & 0xF0);
        return true;
    }
    case kTexFormatRGB24:
        out = ColorRGBA32(p[0], p[1], p[2], 255);
        return true;
    case kTexFormatRGBA32:
        out = ColorRGBA32(p[0], p[1], p[2], p[3]);
        return true;
    case kTexFormatARGB32:
        out = ColorRGBA32(p[1], p[2], p[3], p[0]);
        return true;
    case kTexFormatBGRA32:
        out = ColorRGBA32(p[2], p[1], p[0], p[3]);
        return true;
    case kTexFormatRGB565:
    {
        const uint16_t w = ReadWord(p);
        out = ColorRGBA32(Expand5(w >> 11), Expand6((w >> 5) & 0x3F), Expand5(w & 0x1F), 255);
        return true;
    }
    case kTexFormatRGBA4444:
    {
        const uint8_t lo = p[0], hi = p[1];
        // The word runs red, green, blue, alpha from its highest nibble down: 0x1234 is stored as
        // 0x34, 0x12 and reads as red 0x10, green 0x22, blue 0x30, alpha 0x44.
        out = ColorRGBA32(hi & 0xF0, (uint8_t)((hi & 0x0F) * 17), lo & 0xF0, (uint8_t)((lo & 0x0F) * 17));
        return true;
    }
    default:
        return false;
    }
}

// The texel reads of the bilinear sample: fewer formats than single reads.
bool ReadBilinearTexel(const uint8_t* p, TextureFormat format, ColorRGBAf& out)
{
    ColorRGBA32 c;
    switch (format)
    {
    case kTexFormatAlpha8:
        out = ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] / 255.0f);
        return true;
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        // The result can be ignored because ReadPixel32 handles all four of these formats.
        ReadPixel32(p, format, c);
        out = ToFloat(c);
        return true;
    default:
        return false;
    }
}

// The rectangle reads of GetImagePixels, which add RGB565 to the bilinear set.
bool ReadRectanglePixel(const uint8_t* p, TextureFormat format, ColorRGBAf& out)
{
    if (format == kTexFormatRGB565)
    {
        ColorRGBA32 c;
        ReadPixel32(p, format, c);
        out = ToFloat(c);
        return true;
    }
    return ReadBilinearTexel(p, format, out);
}

const uint8_t* PixelAddress(const uint8_t* data, int width, TextureFormat format, int x, int y)
{
    const int pixelBytes = BytesPerPixelForFormat(format);
    return data + (ptrdiff_t)y * TextureRowBytes(width, format) + (ptrdiff_t)x * pixelBytes;
}

ColorRGBA32 ReadDXTPixel(const uint8_t* data, int width, TextureFormat format, int x, int y)
{
    const int blockBytes = DXTBlockBytes(format);
    // Blocks are stored row by row. At a width of 10, pixel (9, 6) lies in block 3 * 1 + 2 = 5, at
    // column 1 and row 2 inside it.
    const uint8_t* block = data + ((ptrdiff_t)BlocksPerRow(width) * (y / 4) + x / 4) * blockBytes;
    uint8_t rgba[4 * 4 * 4];
    DecodeDXTBlocksForPixelRead(format, block, 1, rgba, 4);
    const uint8_t* p = rgba + ((y % 4) * 4 + x % 4) * 4;
    return ColorRGBA32(p[0], p[1], p[2], p[3]);
}

ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return ColorRGBAf(a.r * (1.0f - t) + b.r * t, a.g * (1.0f - t) + b.g * t, a.b * (1.0f - t) + b.b * t,
                      a.a * (1.0f - t) + b.a * t);
}

bool CheckRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    // An empty or negative size is rejected first, so a rectangle that passes holds at least one
    // pixel, which GetImagePixels relies on for its format probe.
    if (blockWidth < 1 || blockHeight < 1)
    {
        LogPixelError(kSizeNotPositive);
        return false;
    }
    // In 64 bits: a script's huge block size must not wrap back inside.
    if (x >= 0 && y >= 0 && (int64_t)x + blockWidth <= width && (int64_t)y + blockHeight <= height)
        return true;
    // Each failing test overwrites the message of the one before.
    char message[255] = "";
    if (x < 0)
        snprintf(message, sizeof(message), "%s (%d < 0)", kRectangleOutOfBounds, x);
    if (y < 0)
        snprintf(message, sizeof(message), "%s (%d < 0)", kRectangleOutOfBounds, y);
    if ((int64_t)x + blockWidth > width)
        snprintf(message, sizeof(message), "%s (%d + %d > %d)", kRectangleOutOfBounds, x, blockWidth, width);
    if ((int64_t)y + blockHeight > height)
        snprintf(message, sizeof(message), "%s (%d + %d > %d)", kRectangleOutOfBounds, y, blockHeight, height);
    LogPixelError(message);
    return false;
}

// The integer texel of a floored sample coordinate. A float past the int
// range cannot be converted (and ix + 1 must not overflow), so a coordinate
// beyond two sizes (or 2^30) either way is first brought to the texel that
// clamping or wrapping gives it; nearer ones are kept, as the neighbour texel
// wraps on its own.
int TexelCoordinate(float floored, int size, bool clamp)
{
    // NaN must be caught here, since it would fail the range test below and has no defined
    // conversion to int.
    if (std::isnan(floored))
        return 0;
    const double limit = std::min(2.0 * std::max(size, 1), 1073741824.0);
    if (floored >= -limit && floored <= limit)
        return (int)floored;
    // One texel outside the image is enough when clamping: -1 and its neighbour 0 both end on
    // texel 0, while size and size + 1 both end on the last one.
    if (clamp || size <= 0)
        return floored < 0.0f ? -1 : std::max(size, 0);
    // An infinite coordinate (a huge one times the size overflows to one) has
    // no place within a repeat: it samples texel 0, as NaN does.
    if (std::isinf(floored))
        return 0;
    double wrapped = std::fmod((double)floored, (double)size);
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by one size to
    // land inside the image.
    if (wrapped < 0.0)
        wrapped += size;
    return (int)wrapped;
}

bool GetDXTPixels(const uint8_t* data, int width, TextureFormat format, int x, int y, int blockWidth, int blockHeight,
                  ColorRGBAf* out)
{
    // Whole blocks around the rectangle.
    const int left = x & ~3;
    const int top = y & ~3;
    // Left and top round down to a multiple of 4, right and bottom round up. For x = 5 and a
    // blockWidth of 6 this spans pixels 4 to 11, two blocks. The masks suit the non-negative
    // origins that CheckRectangle lets through.
    const int right = (x + blockWidth + 3) & ~3;
    const int bottom = (y + blockHeight + 3) & ~3;
    const int scratchWidth = right - left;
    const int scratchHeight = bottom - top;
    const size_t scratchBytes = (size_t)scratchWidth * scratchHeight * 4 + 15;
    uint8_t stackScratch[kStackScratchBytes];
    uint8_t* heapScratch = nullptr;
    uint8_t* scratch = stackScratch;
    // A scratch of 24x20 pixels needs 1935 bytes and stays on the stack; 24x24 needs 2319 and goes
    // to the heap.
    if (scratchBytes >= (size_t)kStackScratchBytes)
    {
        // A rectangle too big to decode at once is refused, as one outside the image is.
        scratch = heapScratch = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemTempAlloc, scratchBytes, 16));
        if (heapScratch == nullptr)
            return false;
    }

    const int blockBytes = DXTBlockBytes(format);
    const int blocksPerRow = BlocksPerRow(width);
    for (int by = top / 4; by < bottom / 4; ++by)
    {
        // The scratch starts at the rectangle's first block, so the source position counts from
        // the image's origin and the target row from top.
        const uint8_t* blocks = data + ((ptrdiff_t)blocksPerRow * by + left / 4) * blockBytes;
        DecodeDXTBlocksForPixelRead(format, blocks, scratchWidth / 4, scratch + (size_t)(by * 4 - top) * scratchWidth * 4,
                                    scratchWidth);
    }
    for (int row = 0; row < blockHeight; ++row)
    {
        // Skips the decoded pixels left of and above the rectangle; the output itself is packed
        // row after row without gaps.
        const uint8_t* p = scratch + ((size_t)(y - top + row) * scratchWidth + (x - left)) * 4;
        for (int column = 0; column < blockWidth; ++column, p += 4)
            *out++ = ToFloat(ColorRGBA32(p[0], p[1], p[2], p[3]));
    }
    if (heapScratch != nullptr)
        QORTA_FREE(kMemTempAlloc, heapScratch);
    return true;
}
} // namespace

void WrapImageCoordinates(int& x, int& y, int width, int height, bool clamp)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        return;
    auto wrap = [clamp](int& c, int size) {
        if (clamp)
        {
            c = (size <= 0 || c < 0) ? 0 : std::min(c, size - 1);
            return;
        }
        // A negative size (a corrupt header) has no texel to repeat either.
        if (size <= 0)
        {
            c = 0;
            return;
        }
        // In 64 bits: lifting a coordinate near INT_MIN by whole sizes
        // overflows an int.
        int64_t wide = c;
        // Lifts a negative coordinate to zero or above, as % would keep its sign. For -5 and size
        // 4 the division gives -1, so 2 * 4 is added and 3 remains; -4 becomes 4, which the
        // remainder turns into 0.
        if (wide < 0)
            wide += (1 - wide / size) * (int64_t)size;
        c = (int)(wide % size);
    };
    wrap(x, width);
    wrap(y, height);
}

void SetImagePixel(const PixelBufferView& view, int x, int y, bool clamp, const ColorRGBAf& color)
{
    // The format is checked before the data pointer, so an unsupported format is logged even for a
    // view without pixels.
    switch (view.format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
        break;
    default:
        LogPixelError(kUnsupportedWriteFormat);
        return;
    }
    if (view.data == nullptr)
        return;
    WrapImageCoordinates(x, y, view.width, view.height, clamp);
    // Uses the view's own row pitch, unlike the raw-data functions, which derive theirs from width
    // and format.
    uint8_t* p = view.data + (ptrdiff_t)y * view.rowBytes + (ptrdiff_t)x * BytesPerPixelForFormat(view.format);
    WriteFloatPixel(p, view.format, color);
}

ColorRGBA32 GetImagePixel32(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, int x, int y)
{
    WrapImageCoordinates(x, y, width, height, clamp);
    if (IsDXTTextureFormat(format))
        return ReadDXTPixel(data, width, format, x, y);
    ColorRGBA32 color;
    if (!IsCompressedTextureFormat(format) && ReadPixel32(PixelAddress(data, width, format, x, y), format, color))
        return color;
    LogPixelError(kUnsupportedReadFormat);
    // A refused format reads as opaque white, which a caller cannot tell from a real white pixel
    // except by the log.
    return ColorRGBA32(255, 255, 255, 255);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, float u,
                                 float v)
{
    // There is no half-texel shift: a whole coordinate hits a texel exactly. With width 4, u = 0.5
    // gives 2.0 and reads texel 2 alone, and u = 0.625 gives 2.5, an even mix of texels 2 and 3.
    const float fx = u * (float)width;
    const float fy = v * (float)height;
    const float floorX = std::floor(fx);
    const float floorY = std::floor(fy);
    const int ix = TexelCoordinate(floorX, width, clamp);
    const int iy = TexelCoordinate(floorY, height, clamp);
    // A NaN or infinite coordinate samples its texel alone rather than
    // spreading NaN (infinity minus infinity) through the weights.
    const float tx = std::isfinite(fx) ? fx - floorX : 0.0f;
    const float ty = std::isfinite(fy) ? fy - floorY : 0.0f;
    const int xs[4] = { ix, ix + 1, ix, ix + 1 };
    const int ys[4] = { iy, iy, iy + 1, iy + 1 };
    ColorRGBAf texels[4]; // t00, t10 (right), t01 (below), t11

    if (IsDXTTextureFormat(format))
    {
        if (ix >= 0 && iy >= 0 && ix + 1 < width && iy + 1 < height)
        {
            // All four texels lie inside, so they are fetched in one call, which decodes each
            // touched block once. Its row-by-row output matches the order of xs and ys. At the
            // borders the neighbours may wrap to the far side, which a rectangle cannot express.
            GetImagePixels(data, width, height, format, ix, iy, 2, 2, texels);
        }
        else
        {
            // GetImagePixel32 wraps the coordinates itself.
            for (int i = 0; i < 4; ++i)
                texels[i] = ToFloat(GetImagePixel32(data, width, height, format, clamp, xs[i], ys[i]));
        }
    }
    else
    {
        for (int i = 0; i < 4; ++i)
        {
            int x = xs[i], y = ys[i];
            // Each texel is wrapped on its own, so when repeating, the right neighbour of the last
            // column is column 0.
            WrapImageCoordinates(x, y, width, height, clamp);
            if (IsCompressedTextureFormat(format) ||
                !ReadBilinearTexel(PixelAddress(data, width, format, x, y), format, texels[i]))
            {
                LogPixelError(kUnsupportedReadFormat);
                return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            }
        }
    }
    // Blends along x within the two rows first, then along y between the results.
    const ColorRGBAf top = Lerp(texels[0], texels[1], tx);
    const ColorRGBAf bottom = Lerp(texels[2], texels[3], tx);
    return ColorRGBAf(top.r * (1.0f - ty) + bottom.r * ty, top.g * (1.0f - ty) + bottom.g * ty,
                      top.b * (1.0f - ty) + bottom.b * ty, top.a * (1.0f - ty) + bottom.a * ty);
}

bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out)
{
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (IsDXTTextureFormat(format))
        return GetDXTPixels(data, width, format, x, y, blockWidth, blockHeight, out);
    ColorRGBAf probe;
    // The first pixel is read as a trial so that an unsupported format is refused before anything
    // is written to out. The rectangle check above has to come first, as it makes (x, y) a pixel
    // of the image.
    if (IsCompressedTextureFormat(format) || BytesPerPixelForFormat(format) == 0 ||
        !ReadRectanglePixel(PixelAddress(data, width, format, x, y), format, probe))
    {
        LogPixelError(kUnsupportedReadFormat);
        return false;
    }
    const int pixelBytes = BytesPerPixelForFormat(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        const uint8_t* p = PixelAddress(data, width, format, x, y + row);
        for (int column = 0; column < blockWidth; ++column, p += pixelBytes)
            ReadRectanglePixel(p, format, *out++);
    }
    return true;
}

bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, int arraySize, const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        LogPixelError(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        LogPixelError(kSizeNotPositive);
        return false;
    }
    // The product is formed in 64 bits: 65536 * 65536 would not fit an int and could slip past the
    // test. A larger array is accepted and its surplus ignored.
    if ((long long)arraySize < (long long)blockWidth * blockHeight)
    {
        LogPixelError(kArrayTooSmall);
        return false;
    }
    if (x < 0 || y < 0 || (int64_t)x + blockWidth > width || (int64_t)y + blockHeight > height)
    {
        LogPixelError(kRectangleOutOfBounds);
        return false;
    }
    // Every refusal happens before the first write, so a call that returns false leaves the image
    // untouched.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
        break;
    default:
        LogPixelError(kUnsupportedWriteFormat);
        return false;
    }
    const int pixelBytes = BytesPerPixelForFormat(format);
    for (int row = 0; row < blockHeight; ++row)
    {
        uint8_t* p = data + (ptrdiff_t)(y + row) * TextureRowBytes(width, format) + (ptrdiff_t)x * pixelBytes;
        // Colours are consumed in row order without gaps, blockWidth to a row, whatever the width
        // of the image.
        for (int column = 0; column < blockWidth; ++column, p += pixelBytes)
            WriteFloatPixel(p, format, *colors++);
    }
    return true;
}
