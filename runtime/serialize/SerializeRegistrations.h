// The streamed web downloads, advanced once per frame by the player loop.
// Filled by the web-stream service when it joins; an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct WebStreamSlots
{
    void (*UpdateAllWebStreams)();
};

