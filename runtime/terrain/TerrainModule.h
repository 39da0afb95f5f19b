// The terrain module's entry: its classes in the order the module registers them.
#pragma once

void RegisterTerrainModuleClasses(void* context);
