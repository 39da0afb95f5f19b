// The 2D physics module's entry: its classes, in the order the module
// registers them, and its part of the scripting seams.
#pragma once

void RegisterPhysics2DModuleClasses(void* context);
