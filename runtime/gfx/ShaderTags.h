// Shader tags as integers, and the values of the "QUEUE" tag.
//
// Tag names and tag values share one table ("RenderType", "Opaque", "QUEUE"
// and "true" are all just interned texts), compared ignoring ASCII letter
// case. A new text gets the number of texts registered before it, so ids run
// 0, 1, 2, ... in order of first use and never change until the table is
// emptied at shader-system shutdown. Main thread only: the table has no lock.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

// The id of the text, registering it when new.
int ShaderTagIDForName(const char* text);
// The text as it was first registered; "<unknown tag>" for an id no text holds.
EngineString ShaderTagNameForID(int id);
// Empties the table: ids start at 0 again.
void CleanupShaderTagTable();

// A render-queue text: "Background" 1000, "Geometry" 2000, "AlphaTest" 2450,
// "Transparent" 3000, "Overlay" 4000 (any letter case), optionally followed
// by a signed decimal offset ("Transparent+1", "Overlay-10", "Background 5").
// False, with queue untouched, when the text is none of these. An offset that
// leaves the int range saturates.
bool ParseRenderQueueValue(const char* text, int* queue);
