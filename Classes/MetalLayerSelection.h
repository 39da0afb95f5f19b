// QORTA_METAL=layer: the headless device then reports the Metal framework
// present and the player exports our Metal layer's MTLCreateSystemDefaultDevice,
// so the shell selects Metal and the engine's Metal device draws through the
// layer. Off by default: the player keeps OpenGL ES.
#pragma once

// True when the environment asks for the Metal layer.
bool MetalLayerRequested();
// A new layer device (count 1) when requested, else null; what the player's
// exported MTLCreateSystemDefaultDevice answers.
void* CreateMetalLayerDeviceIfRequested();
// When requested: marks the framework present, registers the Metal device
// factory and fills the slots the device reads from the shell.
void InstallMetalLayerIfRequested();
// When requested: runs every command buffer committed so far (their
// presented frames are written) and stops the layer's GPU thread, before the
// player tears the engine down.
void StopMetalLayerIfRequested();
