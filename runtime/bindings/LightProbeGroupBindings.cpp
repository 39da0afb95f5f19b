// Internal calls of the managed LightProbeGroup class. The group's positions
// are authoring data the player does not keep: they read back empty and
// setting them has no effect.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
MonoArray* LightProbeGroup_get_probePositions(MonoObject*)
{
    return ScriptArrayNew(BindingBuiltinClass(kBuiltinVector3), (int)sizeof(Vector3f), 0);
}
void LightProbeGroup_set_probePositions(MonoObject*, MonoArray*) {}

const InternalCallRow kLightProbeGroupRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.LightProbeGroup::get_probePositions", &LightProbeGroup_get_probePositions),
    INTERNAL_CALL_ROW("QortaEngine.LightProbeGroup::set_probePositions", &LightProbeGroup_set_probePositions),
};
} // namespace

InternalCallGroup LightProbeGroupBindingRows() { return MakeInternalCallGroup(kLightProbeGroupRows); }
