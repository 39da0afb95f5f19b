// The cache file and preset helpers, reachable for tests and the fuzz targets.
#pragma once

#include "runtime/shaders/procedural/ProceduralMaterial.h"

#include <cstdint>
#include <string>
#include <vector>

// The fixed 16-byte head of a cache file: a 4-byte zero where the pixel
// pointer was, width and height (uint16), pixel format, channel order, mip
// count, a pad byte, then the pixel byte count (uint32), all little-endian.
void EncodeProceduralCacheHeader(const ProceduralKitTextureRecord& record, uint32_t size, uint8_t header[16]);
// False for a head whose sides are 0, whose mip count passes the full chain
// or whose levels (in the texture's device format) need more bytes than it
// holds.
bool DecodeProceduralCacheHeader(const uint8_t header[16], int deviceFormat, ProceduralKitTextureRecord& record,
                                 uint32_t& size);
// The 16 hash bytes as unsigned decimals without separators.
EngineString ProceduralCacheFolderName(const uint8_t hash[16]);
// An empty folder reads and writes nothing.
bool ReadProceduralCacheFile(const std::string& folder, ProceduralTexture& texture,
                             ProceduralMaterial::Outputs& outputs, bool checkOnly);
bool WriteProceduralCacheFile(const std::string& folder, ProceduralTexture& texture,
                              const ProceduralKitTextureRecord& record);
std::vector<std::string> ParsePresetAttribute(const std::string& line, const std::string& name);
