// Helpers shared by the Texture2D and Cubemap sources: image sizes, the
// source level picked for a destination size, and decoding a compressed
// level (DXT included) to RGBA32 without reading past its bytes.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

// Bytes of one image: its full chain with mip maps, else level 0.
int64_t Texture2DImageByteSize(int width, int height, TextureFormat format, bool mipMaps);
// The larger of the two differences of floor(log2) sides, at least 0.
int MipLevelDifference(int width, int height, int otherWidth, int otherHeight);
// Decodes width x height pixels of a compressed level into RGBA32 rows
// dstWidth pixels apart; sourceBytes bounds what is read.
bool DecodeCompressedToRGBA32(TextureFormat format, int width, int height, const uint8_t* source, int sourceBytes,
                              int dstWidth, int dstHeight, uint8_t* destination);
