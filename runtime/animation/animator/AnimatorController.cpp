// The controller assets: user lists, the stored form, the checked constant
// and the cached animation set, dropped when a clip changes.
#include "runtime/animation/animator/AnimatorController.h"

#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <algorithm>
#include <new>

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, int creationMode)
    : NamedObject(label, creationMode), m_Users(this), m_Dependencies(this)
{
}

// Clearing both lists ends the registrations in the clips and those of the users, so no later
// message is sent to this object. Telling the users is left to the derived destructor, because
// this one runs after the derived members are gone.
RuntimeAnimatorController::~RuntimeAnimatorController()
{
    ObjectUserList::Clear(m_Dependencies);
    ObjectUserList::Clear(m_Users);
}

// The message data is sent as constructed, so receivers have only the message identifier to go by.
void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    ObjectUserList::SendMessageToAll(m_Users, message, data);
}

// The old registrations are cleared first, so calling this again does not register the controller
// twice with a clip. References that do not resolve are skipped, which makes the reserved count an
// upper bound: five references with two missing reserve five places and register three clips.
void RuntimeAnimatorController::RebuildClipUserList()
{
    const AnimationClipReferences clips = GetDependentClips();
    ObjectUserList::Clear(m_Dependencies);
    ObjectUserList::Reserve(m_Dependencies, (int)clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Resolve())
            clip->AddObjectUser(m_Dependencies);
}

// Adds no fields of its own. The two user lists are run-time links and are not stored.
template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)
// The override controller's stored form starts with this one's, from its own file.
template void RuntimeAnimatorController::Transfer(BinaryWriteTransfer&);
template void RuntimeAnimatorController::Transfer(BinaryReadTransfer&);
template void RuntimeAnimatorController::Transfer(ReferenceRemapTransfer&);
template void RuntimeAnimatorController::Transfer(LayoutTransfer&);

void RuntimeAnimatorController::RegisterClass()
{
    // No factory is given because the class has pure virtual methods and cannot be created by
    // itself.
    RegisterClassWithBase(kClassRuntimeAnimatorController, kClassNamedObject, NamedObject::RegisterClass,
                          "RuntimeAnimatorController", sizeof(RuntimeAnimatorController), nullptr, true);
}

AnimatorController::AnimatorController(MemoryLabel label, int creationMode)
    : RuntimeAnimatorController(label, creationMode)
{
}

// The message is sent from here and not from the base destructor, where the constant and the set
// would already be gone. The set is dropped before the constant it was built from.
AnimatorController::~AnimatorController()
{
    NotifyUsers(kDidModifyAnimatorController);
    m_TOS.clear();
    DropAnimationSet();
    ReleaseConstant();
}

// The constant and its nested data live in m_Allocator, so resetting the allocator frees them
// together and no destructor is run for them.
void AnimatorController::ReleaseConstant()
{
    m_Controller = nullptr;
    m_Allocator.Reset();
}

void AnimatorController::DropAnimationSet()
{
    m_AnimationSet = nullptr;
    m_SetAllocator.Reset();
}

// Does nothing without a constant or when a set is already cached, so callers may call it freely.
// The clip registrations are renewed before the build, so a changed clip reaches the controller
// even if the build fails. After a failure the partial data is discarded and the next call tries
// again.
void AnimatorController::BuildAnimationSet()
{
    if (m_Controller == nullptr || m_AnimationSet != nullptr)
        return;
    RebuildClipUserList();
    const AnimationClipReferences clips = GetAnimationClips();
    m_AnimationSet = BuildAnimationSetForClips(m_Controller, clips.data(), (uint32_t)clips.size(), m_SetAllocator);
    if (m_AnimationSet == nullptr)
        m_SetAllocator.Reset();
}

void AnimatorController::AwakeAfterLoad(int) { BuildAnimationSet(); }

// The pointer is good only until the set is next dropped, so a user should ask again after
// kDidModifyAnimatorController and not keep it.
const ClipSetBindings* AnimatorController::GetAnimationSet()
{
    BuildAnimationSet();
    return m_AnimationSet;
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    TOSMap::Table::const_iterator found = m_TOS.find(id);
    return found != m_TOS.end() ? std::string(found->second.c_str()) : std::string();
}

// The constant, the names and the clip list stay as they are, and the next GetAnimationSet builds
// a new set from them.
void AnimatorController::OnDidModifyMotion()
{
    DropAnimationSet();
    NotifyUsers(kDidModifyAnimatorController);
}

void AnimatorController::SetController(const tavrine::ControllerConstant& constant, const TOSMap::Table& names,
                                       const AnimationClipReferences& clips)
{
    // The given parts may be this controller's own: copied out first.
    tavrine::memory::ChainedAllocator scratch(4096, kMemTempAlloc);
    size_t length = 0;
    tavrine::ControllerConstant* copy =
        tavrine::CopyBlob(const_cast<tavrine::ControllerConstant&>(constant), scratch, length);
    const TOSMap::Table newNames = names;
    const AnimationClipReferences newClips = clips;
    DropAnimationSet();
    ReleaseConstant();
    // The copy takes a detour through the scratch memory because m_Allocator had to be emptied
    // first, and that may have freed the constant passed in. CopyBlob sets the length again, and
    // it becomes the stored size.
    m_Controller = copy != nullptr ? tavrine::CopyBlob(*copy, m_Allocator, length) : nullptr;
    m_ControllerSize = m_Controller != nullptr ? (uint32_t)length : 0;
    m_TOS = newNames;
    m_AnimationClips = newClips;
    // A rejected constant is released here, which turns the build below into a no-op. The users
    // are still told, since their old data is gone either way.
    if (m_Controller != nullptr && !tavrine::AcceptControllerConstant(*m_Controller))
        ReleaseConstant();
    BuildAnimationSet();
    NotifyUsers(kDidModifyAnimatorController);
}

// The stored order is base, size, constant, names, clips, and it must be the same for reading,
// writing and layout. A transfer of none of these three kinds passes over the constant and the
// names and visits just the size and the clip references.
template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    if constexpr (TransferFunction::kIsReading)
    {
        // A fresh read replaces the constant and with it the set: the
        // animators drop their data into both before the memory goes.
        NotifyUsers(kDidModifyAnimatorController);
        DropAnimationSet();
        ReleaseConstant();
        // The stored size may be damaged, so the reserve is capped by what the input could
        // plausibly hold. With 1000 bytes left the bound is 4096 + 4 * 1000 = 8096, and a stored
        // size of 1000000 reserves only 8096.
        const size_t bound = 4096 + 4 * transfer.GetCursor().RemainingBytes();
        if (m_ControllerSize != 0)
            m_Allocator.Reserve(std::min<size_t>(m_ControllerSize, bound));
        void* memory = m_Allocator.Allocate(sizeof(tavrine::ControllerConstant), 16);
        m_Controller = memory != nullptr ? new (memory) tavrine::ControllerConstant() : nullptr;
        // While the scope lasts, the constant's nested arrays are read into m_Allocator. If the
        // constant could not be allocated, a scratch record is read in its place, so the read
        // position still moves past it and the names that follow are found.
        tavrine::memory::TransferAllocatorScope scope(m_Controller != nullptr ? &m_Allocator : nullptr);
        tavrine::ControllerConstant scratch;
        transfer.Transfer(m_Controller != nullptr ? *m_Controller : scratch, "m_Controller");
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        // Without an allocator in scope a null record is written as its
        // defaults and the constant is left as it is (an empty controller is
        // never given one).
        tavrine::memory::TransferAllocatorScope noAllocator(nullptr);
        tavrine::ControllerConstant empty;
        transfer.Transfer(m_Controller != nullptr ? *m_Controller : empty, "m_Controller");
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        tavrine::ControllerConstant scratch;
        transfer.Transfer(scratch, "m_Controller");
    }
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting || TransferFunction::kIsDescribingLayout)
        transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    // Nothing builds from a constant that fails its check.
    if constexpr (TransferFunction::kIsReading)
        if (m_Controller != nullptr && !tavrine::AcceptControllerConstant(*m_Controller))
        {
            LogStringFormat(kLogModeError, GetInstanceID(), "Animator controller '%s' has an unusable constant",
                            GetObjectName());
            ReleaseConstant();
            // Keeps the size in step with the missing constant. The names and clips stay loaded,
            // but no animation set is built.
            m_ControllerSize = 0;
        }
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

Object* AnimatorController::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<AnimatorController>(label, creationMode);
}

void AnimatorController::RegisterClass()
{
    RegisterClassWithBase(kClassAnimatorController, kClassRuntimeAnimatorController,
                          RuntimeAnimatorController::RegisterClass, "AnimatorController", sizeof(AnimatorController),
                          Factory, false);
}

void AnimatorController::InitializeClass()
{
    // A clip sends this message through the registrations made in RebuildClipUserList. The handler
    // is registered for this class ID, which is what makes the static cast valid.
    RegisterMessageHandler(kClassAnimatorController, kDidModifyMotion,
                           [](Object* receiver, int, MessageData&) {
                               static_cast<AnimatorController*>(receiver)->OnDidModifyMotion();
                           },
                           0);
}

void RegisterClass_RuntimeAnimatorController()
{
    RegisterClassCallbacks(kClassRuntimeAnimatorController, RuntimeAnimatorController::RegisterClass, nullptr, nullptr,
                           nullptr);
}

// InitializeClass is passed along here, unlike for the abstract base. Without it the clip message
// would have no handler and a cached set would outlive a change to its clips.
void RegisterClass_AnimatorController()
{
    RegisterClassCallbacks(kClassAnimatorController, AnimatorController::RegisterClass, AnimatorController::InitializeClass,
                           nullptr, nullptr);
}
