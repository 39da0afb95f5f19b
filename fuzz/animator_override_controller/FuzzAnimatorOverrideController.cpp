// Override controllers from outside bytes: a stored override (base
// reference, clip pairs) is read and woken beside a live base controller of
// two named clips, asked for its clip lists, pairs and set, played by an
// Animator, given the live base and edited by name, then written back.
// References that name nothing behave as no base and no clip; nothing may
// read or write outside the data.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/AnimatorOverrideController.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "testing/TavrineControllerFixture.h"

#include <string>

namespace
{
AnimatorOverrideController* NewOverride()
{
    return static_cast<AnimatorOverrideController*>(
        Object::CreateByClassID(kClassAnimatorOverrideController, 0, kMemBaseObject, kCreateObjectDefault));
}

// The name is what ties a clip to SetClipByName and GetClipByName, so callers must keep to the
// names the base uses.
AnimationClip* NewClip(const char* name)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetAnimationType(kClipTypeGeneric);
    clip->SetObjectName(name);
    return clip;
}

// A base controller of a two-leaf tree over clips "a" and "b".
AnimatorController* NewBase()
{
    tavrine::memory::ChainedAllocator allocator(1 << 16);
    controllertest::Options options;
    options.treeClips = 2;
    controllertest::Controller made = controllertest::Build(options, allocator);
    TOSMap names;
    names.AddPathHash("First Layer");
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    // Two references for the two leaves. A braced list is evaluated left to right, so "a" is
    // created before "b" in each run.
    controller->SetController(*made.constant, names.GetTable(),
                              {PPtr<AnimationClip>(NewClip("a")), PPtr<AnimationClip>(NewClip("b"))});
    return controller;
}

// Takes the common base type, so the override goes in just as a plain controller would. Each call
// makes a game object and Animator of its own and leaves them alive.
void Play(RuntimeAnimatorController& controller)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    Animator* animator = static_cast<Animator*>(AddComponentByClassID(*gameObject, kClassAnimator, nullptr, nullptr));
    if (animator == nullptr)
        return;
    animator->SetRuntimeAnimatorController(&controller);
    animator->Update(0.1f);
    // State ID 0 is asked for between two updates, so the second update runs after the request.
    animator->Play(0, -1, 0.5f);
    animator->Update(0.1f);
}

// Runs the override's queries without checking the answers; what counts is that they cope with the
// present base and pairs. The target calls it again after each change to either.
void Ask(AnimatorOverrideController& over)
{
    // Resolve gives null for a reference that names no live object, and that null goes straight
    // into GetClip. This loop passes false as the second argument and the one over the pairs
    // passes true, so both forms are run.
    for (const PPtr<AnimationClip>& clip : over.GetOriginalClips())
        over.GetClip(clip.Resolve(), false);
    over.GetOverrideClips();
    over.GetAnimationClips();
    for (const AnimationClipOverride& pair : over.GetPairs())
        over.GetClip(pair.m_OriginalClip.Resolve(), true);
    over.GetClipByName("a", true);
    over.StringFromID(0);
    over.GetAnimationSet();
}
} // namespace

void WriteFuzzSeeds()
{
    AnimatorController* base = NewBase();
    AnimatorOverrideController* over = NewOverride();
    over->SetRuntimeAnimatorController(base);
    // The lambda is called on the spot, so this seed is stored before the pairs below are added.
    FuzzSeeds::Add("no-pairs", [&] {
        DynamicArray<UInt8> bytes(kMemTempAlloc);
        WriteObjectToMemory(*over, bytes, 0);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }());
    // The two pairs differ in kind: "a" is replaced by a clip, while "b" is given a null one.
    over->SetClipByName("a", NewClip("x"));
    over->SetClipByName("b", nullptr);
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(*over, bytes, 0);
    FuzzSeeds::Add("two-pairs", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The base with "a" and "b", and then "x", are live before the read, so references in the data
    // have objects they may name.
    AnimatorController* base = NewBase();
    NewClip("x");
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    AnimatorOverrideController* over = NewOverride();
    ReadObjectFromMemory(*over, bytes, 0);
    over->AwakeAfterLoad(kDidLoadFromDisk);
    // The first round works with whatever base and pairs the data gave, which may be none.
    Ask(*over);
    Play(*over);
    // The second round swaps in the live base. An Animator made by the first Play is still alive
    // and holds this override, so the change reaches a controller in use.
    over->SetRuntimeAnimatorController(base);
    over->SetClipByName("b", NewClip("y"));
    Ask(*over);
    Play(*over);
    // The base, not the override, is told of the change; the last Ask checks that the override can
    // still answer afterwards.
    base->OnDidModifyMotion();
    Ask(*over);
    DynamicArray<UInt8> written(kMemTempAlloc);
    // Written after the edits, so the output covers the live base and the "b" pair set above, not
    // just what was read.
    WriteObjectToMemory(*over, written, 0);
    DestroyAllObjects();
    return 0;
}
