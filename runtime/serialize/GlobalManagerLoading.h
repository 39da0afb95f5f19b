// Loading the global managers from the global settings file ("globalgamemanagers"
// or "mainData") into the manager table.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

// The file is read through the persistent manager; without one it holds no
// managers.
// Start-up without graphics: the five early managers; a non-empty error on failure.
void PreloadGlobalManagers(EngineString& error, const char* fileName);
// Start-up with graphics: every global manager, missing ones created from
// code; on success stored and run-time instance IDs are moved apart.
void PlayerLoadGlobalManagers(EngineString& result, const char* fileName);
