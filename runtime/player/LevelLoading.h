// Making a loaded scene live, in its three forms (the first scene, a scene
// that replaces the current one, a scene added to it with its lightmaps
// merged), destroying the scene being replaced, and unloading a file's objects.
#pragma once

#include "runtime/scene/object/ClassID.h"

#include <cstdint>

class LoadedObjectQueues;

// Object flag set on what survives a replacing load, only while it runs
// (the start-up code sets and clears it).
const uint32_t kKeepOnLoadFlag = 1u << 17;

// Lightmap indices from this value up do not name a lightmap.
const int kFirstNonLightmapIndex = 254;

// The common tail: closes the level's file unless it was loaded explicitly
// (bundle files are), then wakes the queued objects queue by queue.
void FinishLoadedLevelFile(const char* levelPath, LoadedObjectQueues& queues);
// Publishes the objects, registers the loaded scene managers, finishes the
// file, then runs the start-up code's post-load step.
void IntegrateReplacementLevel(const char* levelPath, LoadedObjectQueues& queues);
// The first scene ("mainData"): replaces the scene managers and wakes the
// physics manager, the start-up delayed calls and the quality level again.
void IntegrateFirstLevel(LoadedObjectQueues& queues);
void IntegrateAdditiveLevel(const char* levelPath, LoadedObjectQueues& queues);

// Appends the loaded level's lightmaps to the current ones and shifts the
// loaded renderers' indices past them; the loaded LightmapSettings is destroyed.
void MergeLoadedLightmapSettings(LoadedObjectQueues& queues);
void OffsetLoadedLightmapIndices(LoadedObjectQueues& queues);
const char* LightmapsModeName(int mode);

// Destroys every scene game object without the keep or the stored flag, and
// the scene managers, and prints "UnloadTime: %f ms".
void DestroyPreviousSceneObjects();
// Deletes every live object of the file without the destroy checks, under
// the object-map lock, and forgets the file's IDs.
void UnloadAllObjectsOfFile(const char* fileName);
