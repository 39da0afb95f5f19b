// The core class list: the callback stubs of the engine core's classes, in
// their fixed calling order, followed by the engine modules' class lists.
#pragma once

#include "runtime/scene/object/ClassID.h"

typedef void (*ClassCallbackStub)();

struct CoreClassListEntry
{
    const char* name;
    ClassID classID;
    ClassCallbackStub stub; // null while the class is not part of this build
};

// Runs every stub of the list in order, then RegisterModuleClasses. Must run
// once: a second call reports every class ID as registered twice.
void RegisterCoreClassCallbacks();
// The renderers' and cameras' parts of the player's seams (RendererRegistrations.cpp).
void InstallRendererRegistrations();
void InstallTextRegistrations();
void InstallGUIRegistrations();

const CoreClassListEntry* CoreClassList(int* count);
