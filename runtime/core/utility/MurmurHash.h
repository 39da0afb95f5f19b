// Austin Appleby's MurmurHash2A (32-bit) and MurmurHash64A (64-bit): fast
// non-cryptographic hashes of byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);
