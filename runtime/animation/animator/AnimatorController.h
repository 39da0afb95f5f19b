// The controllers an Animator plays. RuntimeAnimatorController is the
// abstract asset with two user lists: the objects that play it (told of its
// changes) and its own registrations in the user lists of its clips (so a
// changed clip reaches it). AnimatorController carries the compiled
// controller, the names by hash and the clips, and caches the animation set
// built from them.
#pragma once

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/TOSMap.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/object/ObjectUserList.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

struct ClipSetBindings;
struct MessageIdentifier;

enum : ClassID
{
    kClassAnimatorController = 91,
    kClassRuntimeAnimatorController = 93,
};

typedef std::vector<PPtr<AnimationClip>> AnimationClipReferences;

class RuntimeAnimatorController : public NamedObject
{
    QORTA_DECLARE_OBJECT_SERIALIZE(RuntimeAnimatorController)

public:
    RuntimeAnimatorController(MemoryLabel label, int creationMode);
    ~RuntimeAnimatorController() override;

    int DynamicClassID() const override { return kClassRuntimeAnimatorController; }

    virtual const tavrine::ControllerConstant* GetControllerConstant() = 0;
    // Null when there is no usable constant; built again after a clip changed.
    virtual const ClipSetBindings* GetAnimationSet() = 0;
    virtual AnimationClipReferences GetAnimationClips() const = 0;
    // The name of a hash, empty when the controller does not know it.
    virtual std::string StringFromID(uint32_t id) const = 0;
    // Registers this controller with every live clip it depends on.
    virtual void RebuildClipUserList();
    virtual AnimationClipReferences GetDependentClips() const = 0;

    void NotifyUsers(const MessageIdentifier& message);
    ObjectUserList& GetUserList() { return m_Users; }
    ObjectUserList& GetDependencyList() { return m_Dependencies; }

    static const char* GetClassStringStatic() { return "RuntimeAnimatorController"; }
    static void RegisterClass();

protected:
    ObjectUserList m_Users;
    ObjectUserList m_Dependencies;
};

class AnimatorController : public RuntimeAnimatorController
{
    QORTA_DECLARE_OBJECT_SERIALIZE(AnimatorController)

public:
    AnimatorController(MemoryLabel label, int creationMode);
    // Tells the users before the constant and the set go.
    ~AnimatorController() override;

    int DynamicClassID() const override { return kClassAnimatorController; }
    // Builds the animation set once a constant exists; the mode is not used.
    void AwakeAfterLoad(int mode) override;

    const tavrine::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    const ClipSetBindings* GetAnimationSet() override;
    AnimationClipReferences GetAnimationClips() const override { return m_AnimationClips; }
    std::string StringFromID(uint32_t id) const override;
    AnimationClipReferences GetDependentClips() const override { return GetAnimationClips(); }

    // Replaces the constant by a compacted copy, the names and the clips
    // (tools and tests build controllers this way); the set is built anew.
    void SetController(const tavrine::ControllerConstant& constant, const TOSMap::Table& names,
                       const AnimationClipReferences& clips);
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const TOSMap::Table& GetTOS() const { return m_TOS; }
    bool HasAnimationSet() const { return m_AnimationSet != nullptr; }

    // A clip changed: the set points into clip constants that may be gone.
    void OnDidModifyMotion();

    static const char* GetClassStringStatic() { return "AnimatorController"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

private:
    void ReleaseConstant();
    void DropAnimationSet();
    void BuildAnimationSet();

    AnimationClipReferences m_AnimationClips;
    tavrine::memory::ChainedAllocator m_Allocator{4096, kMemAnimation};
    // Apart from the constant's: the set is dropped and rebuilt on its own.
    tavrine::memory::ChainedAllocator m_SetAllocator{4096, kMemAnimation};
    tavrine::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    ClipSetBindings* m_AnimationSet = nullptr;
    TOSMap::Table m_TOS;
};

// Hands both classes' registrations to the class-callback table.
void RegisterClass_RuntimeAnimatorController();
void RegisterClass_AnimatorController();
