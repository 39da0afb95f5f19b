// The terrain module's classes, in class-ID order: the terrain collider (a 3D
// collider that lives here, above physics, because it is built from the
// terrain data), the terrain data and the tree.
#include "runtime/terrain/TerrainModule.h"

#include "runtime/terrain/TerrainCollider.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/Tree.h"

void RegisterTerrainModuleClasses(void*)
{
    RegisterClass_TerrainCollider();
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}
