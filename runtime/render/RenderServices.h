// What the renderer, camera and LOD code fill into the seams of the modules
// below them when the engine starts: the LOD manager's quality settings and
// services, the scripts' OnRenderObject list, the viewport helpers' camera
// and window, and the render targets' camera viewport. Slots a test filled
// stay as they are.
#pragma once

void InstallRenderServices();
