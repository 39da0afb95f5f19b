// GameObject's one animation internal call: sampling a clip onto the object.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/SampleAnimationClip.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scene/gameobject/GameObject.h"

namespace
{
// The clip's own wrap mode decides how the time wraps into its range.
void GameObject_SampleAnimation(MonoObject* self, MonoObject* clipReference, float time)
{
    Qorta::GameObject* gameObject = ScriptingObjectToGameObjectChecked(self);
    if (gameObject == nullptr)
        return;
    AnimationClip* clip = ScriptingObjectToChecked<AnimationClip>(clipReference, kClassAnimationClip);
    if (clip == nullptr)
        return;
    SampleAnimationClip(*gameObject, *clip, time, clip->GetWrapMode());
}

const InternalCallRow kGameObjectAnimationRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.GameObject::SampleAnimation", &GameObject_SampleAnimation),
};
} // namespace

InternalCallGroup GameObjectAnimationBindingRows() { return MakeInternalCallGroup(kGameObjectAnimationRows); }
