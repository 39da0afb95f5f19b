// Animator controllers from outside bytes: a stored controller (compiled
// constant, names, clip references) is read, checked and woken, its set
// built over the clips that resolve, its names asked for, played by an
// Animator (updates, parameters, layers, states, go-to-state) and written
// back. A refused constant leaves a controller that builds nothing; nothing
// may read or write outside the data.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "testing/TavrineControllerFixture.h"

#include <string>
#include <vector>

namespace
{
AnimatorController* NewController()
{
    return static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
}

// A clip with no curves, marked generic: it is there only as something a controller's clip
// references can resolve to.
AnimationClip* NewClip()
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetAnimationType(kClipTypeGeneric);
    return clip;
}

Transform* NewNode(const char* name, Transform* parent)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    Transform* transform = static_cast<Transform*>(AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr));
    if (parent != nullptr)
        transform->SetParent(parent);
    gameObject->Activate();
    return transform;
}

// Everything an Animator reads of its controller's constant.
void Play(AnimatorController& controller)
{
    // A rig with a single bone is the hierarchy the Animator is bound to. It is left in place on
    // return, and the caller's DestroyAllObjects removes it.
    Transform* rig = NewNode("rig", nullptr);
    NewNode("bone", rig);
    Animator* animator =
        static_cast<Animator*>(AddComponentByClassID(*rig->GetGameObjectPtr(), kClassAnimator, nullptr, nullptr));
    // Without an Animator there is nothing to play, but the caller still goes on to write the
    // controller back.
    if (animator == nullptr)
        return;
    animator->SetRuntimeAnimatorController(&controller);
    animator->Update(0.1f);
    const int layers = animator->GetLayerCount();
    // The range runs one past each end on purpose: with 2 layers it asks for -1, 0, 1 and 2, so
    // the layer calls also meet indices that name no layer.
    for (int layer = -1; layer <= layers; ++layer)
    {
        Animator::StateInfo info;
        animator->GetAnimatorStateInfo(layer, true, info);
        animator->GetAnimatorStateInfo(layer, false, info);
        animator->IsInTransition(layer);
        animator->SetLayerWeight(layer, animator->GetLayerWeight(layer) * 0.5f);
    }
    // The names it knows and the parameters its constant declares.
    std::vector<uint32_t> ids;
    // The IDs are copied out first, so the calls below don't run while the controller's own table
    // is being walked.
    for (const auto& entry : controller.GetTOS())
        ids.push_back(entry.first);
    // Both the constant and its value list can be null, for instance after the data was refused;
    // the name table's IDs are then the only ones tried.
    const tavrine::ControllerConstant* constant = controller.GetControllerConstant();
    // The count comes from the input, so the cap of 64 keeps the loop below short however many
    // parameters are declared.
    if (constant != nullptr && !constant->m_Values.IsNull())
        for (uint32_t k = 0; k < constant->m_Values->m_ValueArray.size() && k < 64; ++k)
            ids.push_back(constant->m_Values->m_ValueArray[k].m_ID);
    // Each ID is used as a float, an int, a bool and a state, whatever it really names, so the
    // calls also meet IDs of the wrong kind.
    for (uint32_t id : ids)
    {
        float f = 0.0f;
        int32_t i = 0;
        bool b = false;
        animator->SetValueFloat(id, (float)animator->GetValueFloat(id, f) + f + 0.5f);
        animator->SetValueInt(id, animator->GetValueInt(id, i) + i + 1);
        // The && runs the getter before b is read. The value set is true only if the getter
        // returned 0 and b is false.
        animator->SetValueBool(id, animator->GetValueBool(id, b) == 0 && !b);
        animator->SetFloatDamped(id, 1.0f, 0.2f, -0.1f);
        animator->Play(id, -1, 0.25f);
        animator->CrossFade(id, 0.1f, 0, 0.0f);
    }
    // The updates follow the loop, so they run with all the values and state requests above
    // already made. The two steps differ in length, 0.1 and then 0.25.
    animator->Update(0.1f);
    animator->Update(0.25f);
    animator->DumpStatistics();
}
} // namespace

// Writes two seeds. With 1 leaf there is a single clip and secondLayer is -1; with 2 leaves there
// is a tree of two clips and secondLayer is 1.
void WriteFuzzSeeds()
{
    // The fixture builds its constants in this allocator, so it is declared outside the loop and
    // outlives them.
    tavrine::memory::ChainedAllocator allocator(1 << 16);
    for (uint32_t leaves : { 1u, 2u })
    {
        controllertest::Options options;
        options.treeClips = leaves;
        options.secondLayer = leaves == 2 ? 1 : -1;
        controllertest::Controller made = controllertest::Build(options, allocator);
        TOSMap names;
        names.AddPathHash("First Layer");
        AnimationClipReferences clips;
        // One clip is made per leaf of the constant, so the reference list is exactly as long as
        // the number of leaves.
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
    // The clips are made before the controller and in a fixed order, so each input finds the same
    // objects ahead of it.
    NewClip();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    // There is no selector byte: the whole input is the stored controller, the same layout as the
    // seeds.
    bytes.assign(data, data + size);
    AnimatorController* controller = NewController();
    ReadObjectFromMemory(*controller, bytes, 0);
    controller->AwakeAfterLoad(kDidLoadFromDisk);
    controller->GetAnimationSet();
    // The set is asked for before and after this notice, so the code that answers a motion change
    // runs with a set already asked for.
    controller->OnDidModifyMotion();
    controller->GetAnimationSet();
    // The IDs come from the controller's own table, so each lookup is for a name the data
    // declared.
    for (const auto& entry : controller->GetTOS())
        controller->StringFromID(entry.first);
    Play(*controller);
    // Written last, after playing, so the writer sees the controller as the Animator left it. The
    // bytes are dropped.
    DynamicArray<UInt8> written(kMemTempAlloc);
    WriteObjectToMemory(*controller, written, 0);
    DestroyAllObjects();
    return 0;
}
