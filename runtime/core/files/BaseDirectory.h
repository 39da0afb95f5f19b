// The one base directory that relative paths are taken against. The player's
// start-up sets it to its data folder; shut-down clears it.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <string_view>

// A non-empty path beginning with "/" unchanged; anything else joined to the base directory.
EngineString MakeAbsolutePath(std::string_view path);

// Written on the main thread at start-up and shut-down only; read from any thread.
void SetBaseDirectory(std::string_view path);
void ClearBaseDirectory();
const EngineString& BaseDirectory();
