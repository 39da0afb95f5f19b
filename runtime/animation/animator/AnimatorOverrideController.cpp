// The override controller: the base's constant and names with the pairs'
// clips, and a lazily built animation set of its own.
#include "runtime/animation/animator/AnimatorOverrideController.h"

#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/transfer/TransferPasses.h"

template<>
struct SerializeTraits<AnimationClipOverride>
{
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    static void Transfer(AnimationClipOverride& pair, TransferFunction& transfer)
    {
        // The quoted names and the order of these two calls are part of the stored form. Both
        // references pass through unresolved, so a pair with an empty override is stored like any
        // other.
        transfer.Transfer(pair.m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(pair.m_OverrideClip, "m_OverrideClip");
    }
};

namespace
{
// The walk in LinkToBase counts from 0, so 64 bases in a row are accepted and a 65th makes the
// base be dropped.
const int kMaximumBaseDepth = 64;
} // namespace

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label, int creationMode)
    : RuntimeAnimatorController(label, creationMode), m_BaseLink(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The animators drop their data into the set before it goes.
    NotifyUsers(kDidModifyAnimatorController);
    // The set goes only after the users were told, and the link is released last so the base's
    // user list keeps no entry for a destroyed object.
    ClearAnimationSet();
    ObjectUserLink::Release(m_BaseLink);
}

// Must run after each change of m_Controller. It ends with m_BaseLink bound to a checked base, or
// with no link when the reference is empty, does not resolve or closes a loop.
void AnimatorOverrideController::LinkToBase()
{
    // Released before the walk, so the early return below cannot leave this controller listening
    // to its former base.
    ObjectUserLink::Release(m_BaseLink);
    // A base that is this controller (or overrides it, at any depth) would
    // tell itself of its own changes without end and answer from itself: it
    // is dropped. A chain deeper than any sensible one counts as such a loop
    // (stored bases may loop among themselves before they are awake).
    int depth = 0;
    for (RuntimeAnimatorController* walk = m_Controller.Resolve(); walk != nullptr; ++depth)
    {
        // With A over B over A, the walk from A sees B at depth 0 and A itself at depth 1, and
        // drops the base. If B and C loop without A, only the depth limit ends the walk.
        if (walk == this || depth == kMaximumBaseDepth)
        {
            m_Controller = PPtr<RuntimeAnimatorController>();
            return;
        }
        AnimatorOverrideController* over = dynamic_cast<AnimatorOverrideController*>(walk);
        // Only an override controller has a base of its own; at any other kind the walk ends and
        // the chain is accepted.
        walk = over != nullptr ? over->GetRuntimeAnimatorController() : nullptr;
    }
    if (RuntimeAnimatorController* base = m_Controller.Resolve())
        ObjectUserLink::Bind(base->GetUserList(), m_BaseLink);
}

void AnimatorOverrideController::AwakeAfterLoad(int)
{
    // Transfer only fills in m_Controller. The link waits until here, and the set needs no
    // clearing because the read already dropped it.
    LinkToBase();
    NotifyUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // References are compared, not resolved objects, so setting null when the reference is already
    // empty also returns here.
    if (PPtr<RuntimeAnimatorController>(controller) == m_Controller)
        return;
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    // This may refuse the new base and empty m_Controller. The steps after it run all the same,
    // since the old base is gone in either case.
    LinkToBase();
    ClearAnimationSet();
    NotifyUsers(kDidModifyAnimatorController);
}

AnimationClipReferences AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* base = m_Controller.Resolve();
    return base != nullptr ? base->GetAnimationClips() : AnimationClipReferences();
}

// Answers slot by slot, in the order of the base's clips, and keeps empty overrides. With
// originals {walk, run} and the pair (run, null) it gives {walk, null}, where GetAnimationClips
// gives {walk, run}.
AnimationClipReferences AnimatorOverrideController::GetOverrideClips() const
{
    AnimationClipReferences clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        for (const AnimationClipOverride& pair : m_Clips)
            if (pair.m_OriginalClip == clip)
            {
                clip = pair.m_OverrideClip;
                // Besides letting the first pair win, this stops the replaced clip from being
                // matched again: with the pairs (A, B) and (B, C), going on would turn A into C
                // instead of B.
                break;
            }
    return clips;
}

// These are the clips the set is built from. The count and order of the base's clips are kept,
// because BuildAnimationSet hands them over together with the base's own constant.
AnimationClipReferences AnimatorOverrideController::GetAnimationClips() const
{
    AnimationClipReferences clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        for (const AnimationClipOverride& pair : m_Clips)
            if (pair.m_OriginalClip == clip)
            {
                if (pair.m_OverrideClip.Resolve() != nullptr)
                    clip = pair.m_OverrideClip;
                // Leaves the inner loop even when the override is not live: a later pair for the
                // same original is not tried.
                break;
            }
    return clips;
}

AnimationClip* AnimatorOverrideController::FindOriginalByName(const std::string& name) const
{
    // References that do not resolve are skipped, and the first match in the base's order is
    // returned.
    for (const PPtr<AnimationClip>& reference : GetOriginalClips())
        if (AnimationClip* clip = reference.Resolve())
            if (name == clip->GetObjectName())
                return clip;
    return nullptr;
}

AnimationClip* AnimatorOverrideController::GetClipByName(const std::string& name, bool effective) const
{
    AnimationClip* original = FindOriginalByName(name);
    if (original == nullptr)
        return nullptr;
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip == PPtr<AnimationClip>(original))
        {
            AnimationClip* replacement = pair.m_OverrideClip.Resolve();
            // For a pair whose override is empty or gone, the caller gets the original with
            // `effective` set and null without it.
            return effective && replacement == nullptr ? original : replacement;
        }
    return nullptr;
}

// A null clip does not remove the pair. It stays with an empty override, and GetAnimationClips
// then falls back to the original.
void AnimatorOverrideController::SetClipByName(const std::string& name, AnimationClip* clip)
{
    AnimationClip* original = FindOriginalByName(name);
    if (original == nullptr)
        return;
    bool found = false;
    for (AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip == PPtr<AnimationClip>(original))
        {
            // Changing the pair in place keeps this method from adding a second one for the same
            // original, which the first-match searches would not reach.
            pair.m_OverrideClip = PPtr<AnimationClip>(clip);
            found = true;
            break;
        }
    if (!found)
        m_Clips.push_back({PPtr<AnimationClip>(original), PPtr<AnimationClip>(clip)});
    ClearAnimationSet();
    NotifyUsers(kDidModifyAnimatorController);
}

// Only the name of `original` counts. A clip that is not in the base but shares a name with one of
// its clips reaches that clip's pair.
AnimationClip* AnimatorOverrideController::GetClip(AnimationClip* original, bool effective) const
{
    return original != nullptr ? GetClipByName(original->GetObjectName(), effective) : nullptr;
}

void AnimatorOverrideController::SetClip(AnimationClip* original, AnimationClip* clip)
{
    if (original != nullptr)
        SetClipByName(original->GetObjectName(), clip);
}

const tavrine::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    // The constant belongs to the base. If that is an override controller too, the call passes
    // down the chain, which ends because LinkToBase dropped any loop.
    RuntimeAnimatorController* base = m_Controller.Resolve();
    return base != nullptr ? base->GetControllerConstant() : nullptr;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* base = m_Controller.Resolve();
    return base != nullptr ? base->StringFromID(id) : std::string();
}

// The set lives wholly in m_SetAllocator, so one reset frees it, and pointers got earlier from
// GetAnimationSet are dead from then on.
void AnimatorOverrideController::ClearAnimationSet()
{
    m_AnimationSet = nullptr;
    m_SetAllocator.Reset();
}

void AnimatorOverrideController::BuildAnimationSet()
{
    ClearAnimationSet();
    const tavrine::ControllerConstant* constant = GetControllerConstant();
    // Swapping with an empty vector gives back the pairs' storage as well, which clear() would
    // keep.
    if (constant == nullptr)
    {
        // Without a base there is nothing to override.
        std::vector<AnimationClipOverride>().swap(m_Clips);
        return;
    }
    RebuildClipUserList();
    const AnimationClipReferences clips = GetAnimationClips();
    m_AnimationSet = BuildAnimationSetForClips(constant, clips.data(), (uint32_t)clips.size(), m_SetAllocator);
    // A failed build may have left partial allocations behind. The set stays null, so the next
    // GetAnimationSet tries again.
    if (m_AnimationSet == nullptr)
        m_SetAllocator.Reset();
}

const ClipSetBindings* AnimatorOverrideController::GetAnimationSet()
{
    if (m_AnimationSet == nullptr)
        BuildAnimationSet();
    return m_AnimationSet;
}

// The animators playing this controller hold the set and the base's
// constant: they hear of the change before anything of the old set is used.
void AnimatorOverrideController::OnDependencyModified()
{
    ClearAnimationSet();
    NotifyUsers(kDidModifyAnimatorController);
}

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
    // Only reading drops the set; writing leaves the controller and its users as they are.
    if constexpr (TransferFunction::kIsReading)
    {
        // A fresh read replaces the base and the pairs the set was built from.
        NotifyUsers(kDidModifyAnimatorController);
        ClearAnimationSet();
    }
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

Object* AnimatorOverrideController::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<AnimatorOverrideController>(label, creationMode);
}

void AnimatorOverrideController::RegisterClass()
{
    RegisterClassWithBase(kClassAnimatorOverrideController, kClassRuntimeAnimatorController,
                          RuntimeAnimatorController::RegisterClass, "AnimatorOverrideController",
                          sizeof(AnimatorOverrideController), Factory, false);
}

void AnimatorOverrideController::InitializeClass()
{
    // Both messages have the same effect, since the set depends on the base and on the clips. As
    // the handler sends kDidModifyAnimatorController on, an override of this override drops its
    // set too.
    for (MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion})
        RegisterMessageHandler(kClassAnimatorOverrideController, *message,
                               [](Object* receiver, int, MessageData&) {
                                   static_cast<AnimatorOverrideController*>(receiver)->OnDependencyModified();
                               },
                               0);
}

void RegisterClass_AnimatorOverrideController()
{
    RegisterClassCallbacks(kClassAnimatorOverrideController, AnimatorOverrideController::RegisterClass,
                           AnimatorOverrideController::InitializeClass, nullptr, nullptr);
}
