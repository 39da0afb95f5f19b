// The one character-controller manager of the run, beside the SDK: made by
// the physics manager's class set-up, released (with every controller still
// in it) by its clean-up. The character controller component makes its kit
// controllers through it.
#pragma once

namespace qphys
{
class ControllerManager;
}

void CreateControllerManager();
void ReleaseControllerManager();
// Null outside the class set-up's lifetime.
qphys::ControllerManager* GetControllerManager();
