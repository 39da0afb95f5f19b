// The navigation module's entry: its classes in the order the module
// registers them.
#pragma once

void RegisterNavigationClassCallbacks(void* context);
