// What the renderer, camera and LOD code fill into the seams of the modules
// below them when the engine starts: the LOD manager's quality settings and
// services, the scripts' OnRenderObject list, the viewport helpers' camera
// and window, the render targets' camera viewport and window corner (where
// ReadPixels starts). Slots a test filled stay as they are.
#pragma once

void InstallRenderServices();
// The render targets' part of it alone: the camera viewport and window corner.
void InstallRenderTargetCameraSlots();
