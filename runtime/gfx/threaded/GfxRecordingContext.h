// One command queue of the recording client with what a display-list capture
// gathers beside it: the property patches of the recorded values, whether
// something was recorded that cannot be replayed, which shader stages have a
// program, and where the last fog change sits.
#pragma once

#include "runtime/gfx/GpuProgramPatches.h"
#include "runtime/jobs/StreamQueue.h"

#include <cstdint>
#include <vector>

class ThreadedDisplayList;

// Fog offsets of a recording: no fog command, or fog switched off last.
const int32_t kFogOffsetNone = -1;
const int32_t kFogOffsetOff = -2;

struct GfxRecordingContext
{
    StreamQueue queue;
    GpuProgramPatchSet patches;
    uint8_t uncacheable = 0;
    uint8_t shadersSet = 0;
    uint8_t stageFlags[6] = {};
    int32_t fogOffset = kFogOffsetNone;
    // Lists called inside the recording: the recording holds one reference of each.
    std::vector<ThreadedDisplayList*> calledLists;

    // After a finished capture: the tables keep their storage.
    void Reset()
    {
        patches.Clear();
        uncacheable = 0;
        shadersSet = 0;
        for (uint8_t& flag : stageFlags)
            flag = 0;
        fogOffset = kFogOffsetNone;
        calledLists.clear();
        queue.ResetPositions();
    }
};
