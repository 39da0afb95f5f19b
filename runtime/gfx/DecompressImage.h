// The one entry point that decodes a compressed image into RGBA32 pixels, for
// devices that cannot sample its format and for pixel reads.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

// Decodes PVRTC (30-33) and ETC2 (45-47) images; false, with nothing written,
// for every other format, DXT included (its decoder is S3TCDecoder.h, which
// the callers that want DXT pixels reach directly), and false for images
// whose data size overflows an int. PVRTC writes width x height pixels and
// ETC2 its whole blocks, both clipped to dstWidth x dstHeight. Rows are
// dstWidth pixels apart.
bool DecompressImageToRGBA32(TextureFormat format, int width, int height, const uint8_t* source, int dstWidth,
                             int dstHeight, uint8_t* destination);
// The same for callers that pass a slice count as well; it is ignored.
bool DecompressImageToRGBA32(TextureFormat format, int width, int height, int ignoredDepth, const uint8_t* source,
                             int dstWidth, int dstHeight, uint8_t* destination);

// Bytes DecompressImageToRGBA32 reads for the image (0 for formats it does
// not decode and for sizes it refuses). Stored levels can be smaller (PVRTC of other than
// power-of-two sizes, ETC2 sizes that are not multiples of 4): callers that
// decode outside data copy it into a zero-padded buffer of this size first.
int DecompressionSourceByteSize(TextureFormat format, int width, int height);
