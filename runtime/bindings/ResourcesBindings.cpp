// Internal calls of the managed Resources class: every loaded object of a
// type, hidden ones included.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/scripting/ObjectSearch.h"

namespace
{
MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoObject* type) { return FindAllObjectsOfType(type, kFindAllObjects); }

const InternalCallRow kRows[] = {
    {"QortaEngine.Resources::FindObjectsOfTypeAll", (const void*)&Resources_CUSTOM_FindObjectsOfTypeAll},
};
} // namespace

InternalCallGroup ResourcesBindingRows() { return MakeInternalCallGroup(kRows); }
