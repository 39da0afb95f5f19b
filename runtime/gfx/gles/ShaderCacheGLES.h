// The program-binary cache folder ("QortaShaderCache" under the temporary
// cache folder) with one file per linked GLSL program, and the renderer-name
// search that decides, among other things, whether binaries are used.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Chooses the folder and makes it; false (program binaries off) when the
// renderer is known to mishandle binaries, the driver lacks them, or there is
// no temporary-cache folder to put it in.
bool SetUpShaderCache();
// The same under a given cache root (the temporary-cache path).
bool SetUpShaderCacheAt(std::string_view cacheRoot);
// Empties the folder that SetUpShaderCache made; nothing when none was made.
void ClearShaderCache();
// The folder, ending in "/"; empty when none was set up.
EngineString ShaderCacheFolder();
// Forgets the folder (tests; nothing is deleted).
void ResetShaderCacheFolder();

// Substring search in GfxCaps' renderer name from start: the position, or -1.
int FindInRendererName(const char* needle, int start, int needleLength);

// The cache file of a program: named by a hex digest of both full texts.
EngineString ProgramBinaryPath(std::string_view vertexText, std::string_view fragmentText);

// A program binary as stored: the 32-bit format word (native order), then the
// driver's bytes. Reading fails for a missing file and for one too short to
// hold the format word.
struct ProgramBinary
{
    uint32_t format = 0;
    EngineString bytes;
};
bool ReadProgramBinaryFile(std::string_view path, ProgramBinary& binary);
// Parses the file's bytes; false when fewer than 4.
bool ParseProgramBinary(const void* data, size_t length, ProgramBinary& binary);
bool WriteProgramBinaryFile(std::string_view path, uint32_t format, const void* bytes, size_t length);
