// Internal calls through which the managed animator tests get what scripts
// cannot make: the demo's bent strip (a GameObject with two bone children)
// under its Animator, generic avatar and two-state controller, and an asset
// read back from its stored form.
#include "managed/host/TestInternalCalls.h"

#include "runtime/animation/animator/Animator.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <vector>

namespace
{
// The strip's GameObject; its bones sit 0.6 apart along x.
MonoObject* MakeBentStrip()
{
    Qorta::GameObject* strip = NewGameObjectWithComponents("Bent Strip", "Transform", nullptr);
    for (int b = 0; b < 2; ++b)
    {
        Qorta::GameObject* bone = NewGameObjectWithComponents(b == 0 ? "Strip Bone 0" : "Strip Bone 1", "Transform", nullptr);
        bone->FindTransformComponent()->SetParent(strip->FindTransformComponent());
        bone->FindTransformComponent()->SetLocalPosition(Vector3f(0.6f * (float)b, 0.0f, 0.0f));
    }
    std::vector<Object*> assets;
    if (AddBentStripAnimator(*strip, assets) == nullptr)
        return nullptr;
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
    mono_add_internal_call("QortaEngine.Tests.AnimatorTestCalls::CopyThroughStoredForm", (const void*)CopyThroughStoredForm);
}
