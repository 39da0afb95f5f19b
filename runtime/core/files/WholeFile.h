// Whole-file reads and writes in one call, for files small enough to hold in memory.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <string_view>

// 0 when the file cannot be opened or is not a regular file.
int FileSizeOfPath(std::string_view path);
// On a short read the string is emptied and the call fails.
bool ReadWholeFileToString(std::string_view path, EngineString& contents);
// Succeeds when the file has at least length bytes and the first length were read.
bool ReadFileToBuffer(std::string_view path, void* buffer, size_t length);
// Replaces the file; fails when any byte did not reach the file, including
// data still buffered when the file is closed (a full disk shows up there).
bool WriteBufferToFile(std::string_view path, const void* data, size_t length);
