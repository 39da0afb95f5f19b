// Image sizes: the byte size of one image in any texture format, mip-chain
// lengths and level offsets, and the two helpers that move 4x4-block data
// between block images of different sizes. Sizes are what stored textures
// hold, so each rule follows its format family's minimums exactly.
#pragma once

#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

// Levels of a full chain: highest set bit of the largest extent + 1
// ((1, 1, 1) -> 1, (0, 0, 0) -> 0).
int MipChainLength(int width, int height, int depth);
// Bytes of one width x height image (0 for unassigned formats).
int ImageByteSizeForFormat(int width, int height, TextureFormat format);
// As ImageByteSizeForFormat, but RGB24 and BGR24 count 4 bytes a pixel: the
// size of the device copy where those are uploaded as 4-byte pixels.
int DeviceImageByteSize(int width, int height, TextureFormat format);
// Bytes of levels 0 .. level-1 (0 when width or height is 0 or level < 1).
int MipLevelByteOffset(int width, int height, TextureFormat format, int level);
// Bytes of a full chain.
int FullMipChainByteSize(int width, int height, TextureFormat format);

// Bytes of one 4x4 block as the block-copy helpers count them: 8 for the
// 8-byte families (DXT1, ETC1, ATC_RGB4, EAC_R, ETC2_RGB/RGBA1), else 16.
int CompressedBlockBytes(TextureFormat format);
// Copies the block rows of a compressed image into a block image at least as
// wide and tall; with zeroFill the rest of each row and the rows below are
// zeroed.
void CopyCompressedBlocks(TextureFormat format, const uint8_t* source, int srcWidth, int srcHeight,
                          uint8_t* destination, int dstWidth, int dstHeight, bool zeroFill);
// Rewrites DXT1 blocks as opaque DXT5 blocks (alpha block all 0xFF) into a
// block image dstWidth pixels wide.
void ExpandDXT1ToDXT5Blocks(const uint8_t* source, int width, int height, uint8_t* destination, int dstWidth);
