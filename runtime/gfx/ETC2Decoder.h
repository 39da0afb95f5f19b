// Software decoding of the three ETC2 formats into RGBA32 pixels, for devices
// that cannot sample them and for pixel reads of such textures.
#pragma once

#include <cstdint>

// Decodes one 64-bit ETC2 colour block (read big-endian from its 8 bytes).
// Pixels are in the format's column-major order (pixel i at x = i / 4,
// y = i % 4): colourOut gets 16 RGB triples, alphaOut 16 alphas. With
// punchThrough the mode bit is the opaque bit, and index-2 pixels of a
// non-opaque block come out (0, 0, 0, 0).
void DecodeETC2ColorBlock(uint64_t bits, uint8_t colourOut[16 * 3], uint8_t alphaOut[16], bool punchThrough);

// Decode ceil(width / 4) x ceil(height / 4) densely packed blocks (8 bytes,
// 8 and 16 for RGBA8) into RGBA32 rows dstWidth pixels apart. Pixels beyond
// dstWidth x dstHeight are dropped; nothing else of the destination is
// written.
void DecompressETC2RGB(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth, int dstHeight);
void DecompressETC2RGBA1(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth,
                         int dstHeight);
void DecompressETC2RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int dstWidth,
                         int dstHeight);

// Bytes the decoders above read for a width x height image. This is more than
// the stored size of sizes that are not multiples of 4 (a 6x6 ETC2_RGB level
// is stored in 18 bytes, decoded from 4 blocks): callers decoding stored data
// pad it to this size. 0 when the count does not fit an int.
int ETC2SourceByteSize(int width, int height, int blockBytes);
