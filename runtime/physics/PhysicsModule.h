// The 3D physics module's entry: its classes in the order the module
// registers them.
#pragma once

void RegisterPhysicsClassCallbacks(void* context);
