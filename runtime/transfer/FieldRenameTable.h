// The process-wide record of renamed fields: for a class and a field's
// current name, the names it had earlier. Classes fill it while they
// initialise; tools that read old data may consult it.
#pragma once

#include <vector>

void RegisterFieldRename(const char* className, const char* earlierName, const char* currentName);
// The earlier names recorded for (class, current field name), in name order.
std::vector<const char*> EarlierFieldNames(const char* className, const char* currentName);
void ClearFieldRenames();
