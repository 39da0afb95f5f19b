// The checksums of downloaded containers and cache entries: the CRC-32 of
// zlib and PNG, and SHA-1 written as lower-case hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A CRC starts at 0xFFFFFFFF and is complemented at the end; this steps the
// uncomplemented register.
uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length);
std::string Sha1Hex(const void* bytes, size_t length);
