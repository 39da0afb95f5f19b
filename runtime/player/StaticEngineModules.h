// The statically linked engine modules (navigation, animation, 3D physics,
// terrain, 2D physics, audio, UI), each made known to the module table by one
// record.
#pragma once

// The seven static modules, in this order.
void RegisterStaticEngineModules();
void RegisterNavigationModule();
void RegisterAnimationModule();
void RegisterPhysicsModule();
void RegisterTerrainModule();
void RegisterPhysics2DModule();
void RegisterAudioModule();
void RegisterUIModule();

// Routes the module table's fill of an empty table to this list (a program
// that registers classes calls it once at start-up).
void InstallStaticEngineModules();
