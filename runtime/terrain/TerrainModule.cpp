// The terrain module's classes.
#include "runtime/terrain/TerrainModule.h"

#include "runtime/terrain/TerrainData.h"

void RegisterTerrainModuleClasses(void*) { RegisterClass_TerrainData(); }
