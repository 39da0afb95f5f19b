// Texture formats: names, families and the per-format tests.
#include "runtime/gfx/TextureFormat.h"

namespace
{
// BGRA32 (14) holds 0 here on purpose: it joined after the table was stored
// and is answered by BytesPerPixelForFormat itself.
const uint8_t kBytesPerPixel[kTexFormatCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, // 0-9
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0,  // 10-19
};

// Indexed by the format number itself, so the null entries hold the places of numbers without a
// name; EAC_R must stay at index 41.
const char* const kFormatNames[kTexFormatCount] = {
    nullptr, "Alpha8", "ARGB4444", "RGB24", "RGBA32", "ARGB32", "ARGBFloat", "RGB565", "BGR24", "R16",
    "DXT1", "DXT3", "DXT5", "RGBA4444", "BGRA32", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "PVRTC_RGB2", "PVRTC_RGBA2", "PVRTC_RGB4", "PVRTC_RGBA4", "ETC1", "ATC_RGB4", "ATC_RGBA8", nullptr, nullptr, nullptr,
    nullptr, "EAC_R", "EAC_R_SIGNED", "EAC_RG", "EAC_RG_SIGNED", "ETC2_RGB", "ETC2_RGBA1", "ETC2_RGBA8", "ASTC_4x4", "ASTC_5x5",
    "ASTC_6x6", "ASTC_8x8", "ASTC_10x10", "ASTC_12x12", "ASTC_4x4_B", "ASTC_5x5_B", "ASTC_6x6_B", "ASTC_8x8_B", "ASTC_10x10_B",
    "ASTC_12x12_B",
};

// Both ends are included.
bool InRange(TextureFormat format, TextureFormat first, TextureFormat last) { return format >= first && format <= last; }
} // namespace

const char* TextureFormatName(TextureFormat format)
{
    // TextureFormat is a signed integer that can hold any stored number, so the range test must
    // come before the table is indexed.
    return InRange(format, 0, kTexFormatCount - 1) ? kFormatNames[format] : nullptr;
}

const char* TextureFormatFamilyName(TextureFormat format)
{
    if (InRange(format, kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA4))
        return "PVRTC";
    if (IsDXTTextureFormat(format))
        return "DXT";
    if (format == kTexFormatETC1)
        return "ETC1";
    if (InRange(format, kTexFormatATC_RGB4, kTexFormatATC_RGBA8))
        return "ATC";
    if (InRange(format, kTexFormatEAC_R, kTexFormatEAC_RG_SIGNED))
        return "EAC";
    if (InRange(format, kTexFormatETC2_RGB, kTexFormatETC2_RGBA8))
        return "ETC2";
    // Uncompressed formats and the ASTC numbers end here as well as unassigned ones.
    return "UNKNOWN";
}

int BytesPerPixelForFormat(TextureFormat format)
{
    // Must come before the table lookup, which would answer 0 for this format.
    if (format == kTexFormatBGRA32)
        return 4;
    // Keeps negative numbers away from the table; everything from 20 up is compressed or
    // unassigned and has no whole-pixel size.
    if (!InRange(format, 0, 19))
        return 0;
    return kBytesPerPixel[format];
}

int TextureRowBytes(int width, TextureFormat format)
{
    // Widths come from stored headers and scripts: a row too long for an int
    // answers INT_MAX (INT_MIN when negative) rather than wrapping to a short row.
    const int64_t bytes = (int64_t)width * BytesPerPixelForFormat(format);
    // A width of 200,000,000 in ARGBFloat needs 3,200,000,000 bytes and answers 2,147,483,647.
    return bytes > INT32_MAX ? INT32_MAX : bytes < INT32_MIN ? INT32_MIN : (int)bytes;
}

bool IsValidTextureFormat(TextureFormat format)
{
    return InRange(format, 1, 14) || InRange(format, 30, 36) || InRange(format, 38, 59);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    // These are the ranges of IsValidTextureFormat without 1-9, 13 and 14, the formats that have a
    // byte count per pixel. A valid format that fails this test can therefore be sized by
    // BytesPerPixelForFormat, as Texture3DDataSize does.
    return InRange(format, 10, 12) || InRange(format, 30, 36) || InRange(format, 38, 59);
}

int TextureFormatBlockSize(TextureFormat format)
{
    // PVRTC and ASTC answer 1 here, so this is not a general block size for compressed formats.
    return (InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47)) ? 4 : 1;
}

int DecompressionPadding(TextureFormat format)
{
    // PVRTC is settled before the fallback, which would give it 1. DXT1 falls through to 4 and
    // RGBA32 to 1.
    if (InRange(format, kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2))
        return 16;
    if (InRange(format, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4))
        return 8;
    return TextureFormatBlockSize(format);
}
