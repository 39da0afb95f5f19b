// Animator controllers from outside bytes: a stored controller (compiled
// constant, names, clip references) is read, checked and woken, its set
// built over the clips that resolve, its names asked for, and it is written
// back. A refused constant leaves a controller that builds nothing; nothing
// may read or write outside the data.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "testing/TavrineControllerFixture.h"

#include <string>

namespace
{
AnimatorController* NewController()
{
    return static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
}

AnimationClip* NewClip()
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetAnimationType(kClipTypeGeneric);
    return clip;
}
} // namespace

void WriteFuzzSeeds()
{
    tavrine::memory::ChainedAllocator allocator(1 << 16);
    for (uint32_t leaves : { 1u, 2u })
    {
        controllertest::Options options;
        options.treeClips = leaves;
        options.secondLayer = leaves == 2 ? 1 : -1;
        controllertest::Controller made = controllertest::Build(options, allocator);
        TOSMap names;
        names.AddPathHash("Base Layer");
        AnimationClipReferences clips;
        for (uint32_t k = 0; k < made.constant->LeafCount(); ++k)
            clips.push_back(PPtr<AnimationClip>(NewClip()));
        AnimatorController* controller = NewController();
        controller->SetController(*made.constant, names.GetTable(), clips);
        DynamicArray<UInt8> bytes(kMemTempAlloc);
        WriteObjectToMemory(*controller, bytes, 0);
        FuzzSeeds::Add(leaves == 1 ? "one-clip" : "tree-and-layer",
                       std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two live clips for the references that happen to name them.
    NewClip();
    NewClip();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    AnimatorController* controller = NewController();
    ReadObjectFromMemory(*controller, bytes, 0);
    controller->AwakeAfterLoad(kDidLoadFromDisk);
    controller->GetAnimationSet();
    controller->OnDidModifyMotion();
    controller->GetAnimationSet();
    for (const auto& entry : controller->GetTOS())
        controller->StringFromID(entry.first);
    DynamicArray<UInt8> written(kMemTempAlloc);
    WriteObjectToMemory(*controller, written, 0);
    DestroyAllObjects();
    return 0;
}
