// Internal calls through which the managed animator tests get what scripts
// cannot make: the demo's bent strip (a GameObject with two bone children)
// under its Animator, generic avatar and two-state controller, the same strip
// under the two-layer controller of the tests, and an asset read back from
// its stored form.
#include "managed/host/TestInternalCalls.h"

#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "tools/databuilder/DataFolderBuilder.h"
#include "tools/writers/BentStripAnimator.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <map>
#include <vector>

namespace
{
// The strip's GameObject under the demo's Animator; its bones sit 0.6 apart along x.
Animator* NewBentStrip(Qorta::GameObject*& strip)
{
    strip = NewGameObjectWithComponents("Bent Strip", "Transform", nullptr);
    for (int b = 0; b < 2; ++b)
    {
        Qorta::GameObject* bone = NewGameObjectWithComponents(b == 0 ? "Strip Bone 0" : "Strip Bone 1", "Transform", nullptr);
        bone->FindTransformComponent()->SetParent(strip->FindTransformComponent());
        bone->FindTransformComponent()->SetLocalPosition(Vector3f(0.6f * (float)b, 0.0f, 0.0f));
    }
    std::vector<Object*> assets;
    return AddBentStripAnimator(*strip, assets);
}

MonoObject* MakeBentStrip()
{
    Qorta::GameObject* strip = nullptr;
    if (NewBentStrip(strip) == nullptr)
        return nullptr;
    return GetOrCreateManagedWrapper(strip);
}

// The demo's strip whose controller is given the two-layer constant over the
// same two clips, found by the demo's leaf order.
MonoObject* MakeTwoLayerStrip()
{
    Qorta::GameObject* strip = nullptr;
    Animator* animator = NewBentStrip(strip);
    if (animator == nullptr || animator->GetRuntimeAnimatorController() == nullptr ||
        animator->GetRuntimeAnimatorController()->DynamicClassID() != kClassAnimatorController)
        return nullptr;
    AnimatorController* controller = static_cast<AnimatorController*>(animator->GetRuntimeAnimatorController());
    const AnimationClipReferences demoClips = controller->GetAnimationClips();
    const bentstrip::Controller demoOrder;
    std::map<int, PPtr<AnimationClip>> clipByKind;
    for (size_t leaf = 0; leaf < demoClips.size() && leaf < sizeof(demoOrder.clipOrder) / sizeof(int); ++leaf)
        clipByKind[demoOrder.clipOrder[leaf]] = demoClips[leaf];
    tavrine::memory::ChainedAllocator scratch(1 << 16, kMemTempAlloc);
    bentstrip::TwoLayerController made = bentstrip::BuildTwoLayerController(scratch);
    AnimationClipReferences clips;
    for (int kind : made.clipOrder)
        clips.push_back(clipByKind[kind]);
    controller->SetObjectName("Two-Layer Strip Controller");
    controller->SetController(*made.constant, made.names.GetTable(), clips);
    // The change dropped the animator's evaluation data: made again now, it
    // takes calls before its first update as the demo's strip does.
    animator->Rebind();
    return GetOrCreateManagedWrapper(strip);
}

// A new object of the same class read from the object's stored form, awake.
MonoObject* CopyThroughStoredForm(MonoObject* reference)
{
    Object* object = ScriptingObjectToObject(reference);
    if (object == nullptr)
        return nullptr;
    DynamicArray<UInt8> data;
    WriteObjectToMemory(*object, data, 0);
    Object* copy = Object::CreateByClassID(object->DynamicClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    if (copy == nullptr)
        return nullptr;
    ReadObjectFromMemory(*copy, data, 0);
    copy->AwakeAfterLoad(0);
    return GetOrCreateManagedWrapper(copy);
}
} // namespace

void RegisterAnimatorTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.AnimatorTestCalls::MakeBentStrip", (const void*)MakeBentStrip);
    mono_add_internal_call("QortaEngine.Tests.AnimatorTestCalls::MakeTwoLayerStrip", (const void*)MakeTwoLayerStrip);
    mono_add_internal_call("QortaEngine.Tests.AnimatorTestCalls::CopyThroughStoredForm", (const void*)CopyThroughStoredForm);
}
