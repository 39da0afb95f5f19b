// Avatar: the asset describing the skeleton an Animator drives. It owns one
// compacted avatar constant in its own block allocator and the table from
// node identifiers back to transform paths; the animators using it sit in
// its user list and hear "OnDidModifyAvatar" whenever the constant changes
// or goes away. The queries answer defaults for an empty or generic avatar.
#pragma once

#include "runtime/animation/TOSMap.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/object/ObjectUserList.h"

#include <cstdint>

enum : ClassID
{
    kClassAvatar = 90,
};

class Avatar : public NamedObject
{
    QORTA_DECLARE_OBJECT_SERIALIZE(Avatar)

public:
    Avatar(MemoryLabel label, int creationMode);
    // Tells the users before the constant's memory goes.
    ~Avatar() override;

    int DynamicClassID() const override { return kClassAvatar; }
    // Tells the users, whatever the mode.
    void AwakeAfterLoad(int mode) override;
    // Repairs the human-to-avatar index table, then checks the whole constant:
    // a constant that fails is dropped (logged), leaving an inert avatar.
    void CheckConsistency() override;

    // Replaces the constant with a compacted copy of the given one (which
    // may be this avatar's own) and the table with a copy of the given one;
    // tells the users.
    void SetAvatarConstant(const tavrine::AvatarConstant& constant, const TOSMap::Table& table);

    const tavrine::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    const TOSMap::Table& GetTOSMap() const { return m_TOS; }
    const tavrine::memory::ChainedAllocator& GetAllocator() const { return m_Allocator; }
    ObjectUserList& GetUserList() { return m_UserList; }

    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    bool HasRootMotionBone() const;
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // Bones are the human bone numbers 0..53; any other number is absent.
    int32_t GetHumanSkeletonIndex(int bone) const;
    float GetAxisLength(int bone) const;
    math::float4 GetPreRotation(int bone) const;
    math::float4 GetPostRotation(int bone) const;
    math::float4 GetLimitSign(int bone) const;
    math::float4 GetZYRoll(int bone, const math::float4& uvw) const;
    math::float4 GetZYPostQ(int bone, const math::float4& parentRotation, const math::float4& rotation) const;
    bool HasCollider(int bone) const;

    // Body parameters 0..6 (arm twist .. feet spacing); others change nothing.
    void SetParameter(int parameter, float value);
    // Limits in degrees for one muscle's lane of its bone's axes.
    void SetMuscleMinMax(int muscle, float minimumDegrees, float maximumDegrees);

    static const char* GetClassStringStatic() { return "Avatar"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

private:
    const tavrine::Human* GetHuman() const;
    const tavrine::Axes* BoneAxes(int bone) const;
    tavrine::AvatarConstant* CreateDefaultConstant(size_t reserve);
    void ReleaseConstant();
    // Index repair and check shared by loading and CheckConsistency.
    void SettleConstant();
    void NotifyUsers();

    tavrine::memory::ChainedAllocator m_Allocator{4096, kMemAnimation};
    tavrine::AvatarConstant* m_Avatar = nullptr;
    TOSMap::Table m_TOS;
    uint32_t m_AvatarSize = 0;
    ObjectUserList m_UserList;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_Avatar();
