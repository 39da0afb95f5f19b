// Which component classes require which others, which may not share a game
// object and which may appear more than once: one table, built on first use
// after every class is registered and read by adding and destroying.
#pragma once

#include "runtime/scene/object/ClassID.h"

#include <vector>

typedef std::vector<ClassID> ClassIDList;

// Sorted, distinct class IDs; a class without an entry gets an empty one.
const ClassIDList& FindRequiredComponents(ClassID classID);
const ClassIDList& ComponentConflictClasses(ClassID classID);
bool IsMultipleInclusionAllowed(ClassID classID);

void BuildComponentRequirementTable();
void ComponentRequirementStartup();
void ComponentRequirementShutdown();
