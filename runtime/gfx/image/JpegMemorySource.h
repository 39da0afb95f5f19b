// Feeds libjpeg from a block of memory. A block that ends early is finished
// with an end-of-image marker (after a warning) instead of failing, so a
// truncated JPEG still decodes to a full image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// Installs the memory source on the decompression object. The object's
// source manager is reused only when it is one of ours; any other (libjpeg's
// own memory or file source, which are smaller) is left alone and a new one
// is allocated from the object's permanent pool.
void SetJpegMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t size);
