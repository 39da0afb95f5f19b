// Software decoding of PVRTC 2 and 4 bits-per-pixel images into RGBA32.
#pragma once

#include <cstdint>

// Decodes a width x height image into RGBA32 rows dstWidth pixels apart,
// writing only the pixels inside dstWidth x dstHeight. The image is
// max(2, width / blockWidth) x max(2, height / 4) blocks of 8 bytes
// (blockWidth 8 at 2 bpp, 4 at 4 bpp) in twiddled order; colour and alpha
// come from the blocks alike for the RGB and RGBA formats. An image whose
// data would not fit an int byte count is not decoded.
void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                     int dstWidth, int dstHeight);

// Bytes DecompressPVRTC reads; 0 when that does not fit an int.
int PVRTCSourceByteSize(int width, int height, bool twoBitsPerPixel);
