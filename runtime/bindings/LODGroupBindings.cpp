// Internal calls of the managed LODGroup. Levels from scripts are checked as
// a whole before the group changes: at most eight, heights clamped to 0..1
// (NaN as 0) and strictly falling from level to level.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/render/LODGroup.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

namespace
{
// The managed LOD struct: a height, then the renderers array.
struct ManagedLOD
{
    // SetLODS reads array elements in place through this struct, stepping by its size, so the
    // field order and types have to match the managed LOD struct exactly.
    float transitionHeight;
    MonoArray* renderers;
};

// Every call below that takes a managed object gets its group here and tests the result for null:
// setters then do nothing, and getters return 0 or false.
LODGroup* LODGroupSelf(MonoObject* self) { return ScriptingObjectToChecked<LODGroup>(self, kClassLODGroup); }

void LODGroup_INTERNAL_get_localReferencePoint(MonoObject* self, Vector3f* value)
{
    // Without a group the caller's vector keeps whatever it held before.
    if (LODGroup* group = LODGroupSelf(self))
        *value = group->GetLocalReferencePoint();
}
void LODGroup_INTERNAL_set_localReferencePoint(MonoObject* self, const Vector3f* value)
{
    if (LODGroup* group = LODGroupSelf(self))
        group->SetLocalReferencePoint(*value);
}
float LODGroup_get_size(MonoObject* self)
{
    LODGroup* group = LODGroupSelf(self);
    return group != nullptr ? group->GetSize() : 0.0f;
}
void LODGroup_set_size(MonoObject* self, float value)
{
    if (LODGroup* group = LODGroupSelf(self))
        group->SetSize(value);
}
int LODGroup_get_lodCount(MonoObject* self)
{
    LODGroup* group = LODGroupSelf(self);
    return group != nullptr ? group->GetLODCount() : 0;
}
bool LODGroup_get_enabled(MonoObject* self)
{
    LODGroup* group = LODGroupSelf(self);
    return group != nullptr && group->GetEnabled();
}
void LODGroup_set_enabled(MonoObject* self, bool value)
{
    if (LODGroup* group = LODGroupSelf(self))
        group->SetEnabled(value);
}
void LODGroup_RecalculateBounds(MonoObject* self)
{
    if (LODGroup* group = LODGroupSelf(self))
        RecalculateLODGroupBounds(*group);
}

// Builds the complete native list first and touches the group only once every level has passed. An
// empty array passes too and hands the group an empty list.
void LODGroup_SetLODS(MonoObject* self, MonoArray* lods)
{
    int count = ScriptArrayLength(lods);
    if (count > LODGroup::kMaximumLODLevels)
    {
        LogStringFormat(kLogModeWarning, 0, "SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping",
                        LODGroup::kMaximumLODLevels);
        // Going over the limit is not a failure: of ten levels the first eight are used, and the
        // last two are neither read nor checked.
        count = LODGroup::kMaximumLODLevels;
    }
    LODGroup::LODArray levels((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const ManagedLOD& element = *static_cast<const ManagedLOD*>(ScriptArrayElementAddress(lods, i, sizeof(ManagedLOD)));
        // NaN counts as 0, as a negative height does: the levels stay ordered.
        float height = element.transitionHeight;
        // Testing for "not above 0" rather than "below 0" is what catches NaN, since each
        // comparison with NaN is false. So -0.25 becomes 0 and 1.5 becomes 1.
        height = !(height > 0.0f) ? 0.0f : (height > 1.0f ? 1.0f : height);
        // The comparison uses clamped heights: 0.6, 0.3, 0.1 passes, but 1.5 followed by 1.2 is
        // refused because both became 1. For the same reason only the last level can have height
        // 0.
        if (i >= 1 && height >= levels[(size_t)i - 1].screenRelativeHeight)
        {
            LogString(kLogModeError, "SetLODs: Attempting to set LOD where the screen relative size is greater then or "
                                     "equal to a higher detail LOD level.");
            // The group has not been looked up yet, so it keeps its former levels; the script gets
            // a log entry here, not an exception.
            return;
        }
        LOD& level = levels[(size_t)i];
        level.screenRelativeHeight = height;
        const int rendererCount = ScriptArrayLength(element.renderers);
        level.renderers.resize((size_t)rendererCount);
        for (int r = 0; r < rendererCount; ++r)
        {
            Object* renderer = ScriptingObjectToObjectOfClass(ScriptArrayGetObject(element.renderers, r), kClassRenderer);
            // A renderer that does not resolve still takes its slot, with instance ID 0, so the
            // indices match those of the script's array.
            level.renderers[(size_t)r].renderer = PPtr<Renderer>(renderer != nullptr ? renderer->GetInstanceID() : 0);
        }
    }
    LODGroup* group = LODGroupSelf(self);
    if (group == nullptr)
        return;
    group->SetLODS(levels);
    // Has to follow SetLODS, so that the bounds are worked out from the new levels and not from
    // the replaced ones.
    RecalculateLODGroupBounds(*group);
}

// The index is passed on as the script gave it; this call applies no range check of its own.
void LODGroup_ForceLOD(MonoObject* self, int index)
{
    if (LODGroup* group = LODGroupSelf(self))
        ForceLOD(*group, index);
}

// Mono finds an internal call by its full name, so each string must match the managed declaration,
// and each function's parameters must match its signature.
const InternalCallRow kLODGroupRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::INTERNAL_get_localReferencePoint", &LODGroup_INTERNAL_get_localReferencePoint),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::INTERNAL_set_localReferencePoint", &LODGroup_INTERNAL_set_localReferencePoint),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::get_size", &LODGroup_get_size),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::set_size", &LODGroup_set_size),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::get_lodCount", &LODGroup_get_lodCount),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::get_enabled", &LODGroup_get_enabled),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::set_enabled", &LODGroup_set_enabled),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::RecalculateBounds", &LODGroup_RecalculateBounds),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::SetLODS", &LODGroup_SetLODS),
    INTERNAL_CALL_ROW("QortaEngine.LODGroup::ForceLOD", &LODGroup_ForceLOD),
};
} // namespace

// The table is private to this file, and this function is how its rows get out. The rows have
// static storage, so they outlive any group made from them.
InternalCallGroup LODGroupBindingRows() { return MakeInternalCallGroup(kLODGroupRows); }
