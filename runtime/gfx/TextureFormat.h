// Texture formats: the stored format numbers every texture, image file and
// upload names its pixels by, with the per-format facts the texture code and
// the back ends ask (bytes per pixel, validity, compression, block rounding).
// The numbers are written into serialized textures: never renumber them.
#pragma once

#include <cstdint>

typedef int32_t TextureFormat;

enum : TextureFormat
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC1 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_4x4 = 48,
    kTexFormatASTC_5x5 = 49,
    kTexFormatASTC_6x6 = 50,
    kTexFormatASTC_8x8 = 51,
    kTexFormatASTC_10x10 = 52,
    kTexFormatASTC_12x12 = 53,
    kTexFormatASTC_4x4_B = 54,
    kTexFormatASTC_5x5_B = 55,
    kTexFormatASTC_6x6_B = 56,
    kTexFormatASTC_8x8_B = 57,
    kTexFormatASTC_10x10_B = 58,
    kTexFormatASTC_12x12_B = 59,

    kTexFormatCount = 60, // numbers run 0..59; 15-29 and 37-40 are unassigned
};

// The widest pixel (ARGBFloat): image operations size scratch pixels by it.
const int kMaxBytesPerPixel = 16;

// The format's name ("RGBA32", "PVRTC_RGB4"), or null for unassigned numbers.
const char* TextureFormatName(TextureFormat format);
// What the "not supported, decompressing" warnings print for the format:
// "PVRTC", "DXT", "ETC1", "ATC", "EAC", "ETC2" or "UNKNOWN".
const char* TextureFormatFamilyName(TextureFormat format);

// 0 for compressed and unassigned formats.
int BytesPerPixelForFormat(TextureFormat format);
// width x bytes per pixel (0 for compressed formats), held within the int range.
int TextureRowBytes(int width, TextureFormat format);
// 1-14, 30-36 and 38-59.
bool IsValidTextureFormat(TextureFormat format);
// 10-12, 30-36 and 38-59.
bool IsCompressedTextureFormat(TextureFormat format);
// 4 for the 4x4-block families whose sizes round up to multiples of 4
// (10-12, 34-36, 41-47), else 1.
int TextureFormatBlockSize(TextureFormat format);
// The smallest size and the multiple a scratch image is rounded to before a
// compressed image is decoded into it: 16 for PVRTC 2 bpp, 8 for PVRTC 4 bpp,
// 4 for the 4x4-block families, else 1.
int DecompressionPadding(TextureFormat format);
// The DXT family (10-12).
inline bool IsDXTTextureFormat(TextureFormat format) { return format >= kTexFormatDXT1 && format <= kTexFormatDXT5; }
