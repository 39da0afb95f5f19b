// The steps of the player's start-up code that a scene load hands over to:
// the whole replacement of the current scene (keep marking, destroying the old
// scene, recording the level, IntegrateReplacementLevel, the level-loaded
// message) and the post-load step that ends every replacing load.
#pragma once

#include "runtime/core/utility/Registration.h"

class LoadedObjectQueues;

struct PlayerStartupSlots
{
    // Must call IntegrateReplacementLevel. While empty, a replacing load only
    // integrates its level (IntegrateReplacementLevel alone), so that its
    // objects are not lost.
    void (*ReplaceLevel)(const char* levelPath, LoadedObjectQueues& queues, int levelIndex);
    void (*PostLoadStep)();
};

