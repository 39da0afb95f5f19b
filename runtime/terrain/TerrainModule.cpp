// The terrain module's classes.
#include "runtime/terrain/TerrainModule.h"

#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/Tree.h"

void RegisterTerrainModuleClasses(void*)
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}
