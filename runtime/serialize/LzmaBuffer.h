// The LZMA decoder's allocation hooks. The common 8 MB dictionary comes from
// one shared buffer, used by one decoder at a time; everything else is an
// ordinary allocation.
#pragma once

#include <cstddef>

void* LzmaBufferAlloc(size_t size);
void LzmaBufferFree(void* pointer);

// The shared buffer's bounds: liblzma asks a few bytes more than the
// dictionary size for its own bookkeeping.
constexpr size_t kLzmaSharedDictionarySize = 8388608;
constexpr size_t kLzmaSharedBufferSlack = 4096;

// For tests: whether a decoder holds the shared buffer now.
bool LzmaSharedBufferInUse();
