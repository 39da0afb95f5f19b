// The application folders that the scripting API exposes
// (Application.dataPath, streamingAssetsPath, persistentDataPath,
// temporaryCachePath).
#pragma once

#include "runtime/core/memory/StlAllocator.h"

// The bundle's "Data" folder.
EngineString DataPath();
// "Data/Raw".
EngineString StreamingAssetsPath();
// The Documents folder, created when missing; empty when unknown or when it cannot be created.
EngineString PersistentDataPath();
// The caches folder, created when missing; empty when unknown or when it cannot be created.
EngineString TemporaryCachePath();
