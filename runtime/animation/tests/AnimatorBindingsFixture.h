// Animator binding sets over hierarchies built in code: a component with
// plain float fields that records its awakenings, clip-set binding tables
// written by hand, and hand-made avatars.
#pragma once

#include "runtime/animation/animator/AnimatorBindings.h"
#include "runtime/animation/animator/AvatarRootSearch.h"
#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/animator/GenericCurveBinding.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/serialize/StreamHashes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Supplies the scene, curve tables and avatars that the animator binding tests run on. Curves,
// transform bindings and avatar nodes name their targets through the same path hash, so a curve, a
// skeleton node and a scene object meet when their path strings are equal. A test fills a
// HandMadeClipSet and calls Finish last, because the bindings it returns point into that object's
// own vectors. The fixture builds the hierarchy in SetUp, and DrivenFields then shows what a write
// did, both in its fields and in its count of awakenings.
enum : ClassID
{
    kClassDrivenFields = 232,
};

// A component with two animatable floats and a flag.
class DrivenFields : public Qorta::Component
{
public:
    DrivenFields(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassDrivenFields; }
    // Mode 16 is the awakening that follows an animated write; other modes are ignored, so loading
    // or activating the component does not disturb the count that the tests compare.
    void AwakeAfterLoad(int mode) override
    {
        if (mode != 16)
            return;
        ++animatedAwakes;
        // A script told of animated values may destroy what else was animated.
        if (Qorta::GameObject* doomed = destroyWhenAnimated)
        {
            // Cleared before the destruction, so that a further awakening neither destroys the
            // same object twice nor reads a pointer to an object already gone.
            destroyWhenAnimated = nullptr;
            DestroyGameObjectHierarchy(*doomed);
        }
    }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassDrivenFields, kClassComponent, Qorta::Component::RegisterClass, "DrivenFields",
                              sizeof(DrivenFields), ProduceObject<DrivenFields>, false);
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(DrivenFields)

    float m_A = 0.0f;
    float m_B = 0.0f;
    bool m_On = false;
    int animatedAwakes = 0;
    Qorta::GameObject* destroyWhenAnimated = nullptr;
};

// The names given here are the strings that FieldCurve hashes, so a renamed field needs its curves
// renamed too. The counter and the object to destroy are test state and are not stored.
template<class TransferFunction>
void DrivenFields::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_A, "m_A");
    transfer.Transfer(m_B, "m_B");
    transfer.Transfer(m_On, "m_On");
}

// The CRC starts from all ones and is complemented at the end. A path hashed piece by piece keeps
// the uncomplemented state between pieces and takes the complement once, after the last.
inline uint32_t NameHash(const char* text) { return ~Crc32Update(0xFFFFFFFFu, text, std::strlen(text)); }
// The root's path is empty (hash 0).
inline uint32_t PathHash(const char* path) { return path[0] == '\0' ? 0u : NameHash(path); }

// The path picks the object, the class ID the component on it and the attribute the field. Passing
// class 1 with "m_IsActive" addresses the object's active flag instead of a DrivenFields member.
inline GenericBinding FieldCurve(const char* path, const char* field, uint16_t classID = kClassDrivenFields)
{
    GenericBinding b;
    b.path = PathHash(path);
    b.attribute = NameHash(field);
    b.classID = classID;
    return b;
}

// A clip set's binding table as the builder leaves it: floats, then object
// references, then transforms (the first `animated` of them animated, the
// rest constants with their values).
struct HandMadeClipSet
{
    std::vector<GenericBinding> floats;
    std::vector<TransformBinding> transforms;
    // Packed without gaps in the order of the constant transforms: three floats for a position or
    // a scale, four for a rotation. A constant position followed by a constant rotation takes
    // seven.
    std::vector<float> constants;
    int animated = 0;
    // One entry for each controller parameter: the index of the curve that drives it, or -1 for
    // none. { -1, -1, 8 } ties the third parameter to curve 8.
    std::vector<int32_t> parameterMap;
    tavrine::AnimationSet animationSet;
    ClipSetBindings bindings;

    void Transform(const char* path, uint32_t attribute) { transforms.push_back({ PathHash(path), attribute }); }
    // Call this after the last curve is added. The result holds raw pointers into this object, so
    // growing a vector afterwards, or letting the object go while the bindings are in use, leaves
    // them dangling.
    const ClipSetBindings& Finish(tavrine::memory::Allocator& allocator)
    {
        // The value types must follow the order of the bindings, floats before transforms, since a
        // curve finds its value by position in this list.
        std::vector<uint32_t> types(floats.size(), tavrine::kFloatType);
        for (const TransformBinding& t : transforms)
            types.push_back(t.attribute == 1 ? tavrine::kPositionType : t.attribute == 2 ? tavrine::kQuaternionType
                                                                                          : tavrine::kScaleType);
        animationSet.m_ValuesConstant =
            types.empty() ? tavrine::ValueArrayConstant::Create(1, 0, allocator)
                          : tavrine::ValueArrayConstant::CreateFromTypes(types.data(), (uint32_t)types.size(), allocator);
        animationSet.m_ControllerValueCount = (uint32_t)parameterMap.size();
        animationSet.m_ControllerValueMap = parameterMap.empty() ? nullptr : parameterMap.data();
        bindings.floatBindingCount = (uint32_t)floats.size();
        bindings.floatBindings = floats.data();
        bindings.transformBindingCount = (uint32_t)transforms.size();
        bindings.transformBindings = transforms.data();
        // The count splits the transform list by position: with four transforms and a count of 2,
        // entries 0 and 1 are animated and entries 2 and 3 read their values from the constants.
        bindings.animatedTransformCount = animated;
        bindings.constantValueCount = (uint32_t)constants.size();
        bindings.constantValues = constants.data();
        bindings.animationSet = &animationSet;
        return bindings;
    }
};

// root
// ├─ hips
// │  └─ spine (DrivenFields)
// ├─ arm (DrivenFields)
// └─ nested (Animator)
//    └─ inner
class AnimatorBindingsTest : public SkinnedMeshTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        SkinnedMeshTest::AddStandIns(standIns);
        RegisterClassCallbacks(kClassDrivenFields, DrivenFields::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        m_Root = TransformOf(NewObject("root"));
        m_Hips = NewChild(m_Root, "hips");
        m_Spine = NewChild(m_Hips, "spine");
        m_Arm = NewChild(m_Root, "arm");
        m_Nested = NewChild(m_Root, "nested");
        m_Inner = NewChild(m_Nested, "inner");
        Add<Qorta::Component>(m_Nested->GetGameObjectPtr(), kClassAnimator);
        m_SpineFields = Add<DrivenFields>(m_Spine->GetGameObjectPtr(), kClassDrivenFields);
        m_ArmFields = Add<DrivenFields>(m_Arm->GetGameObjectPtr(), kClassDrivenFields);
        // Offsets and a scale unlike the defaults let a test tell a value read from the scene from
        // one merely left at its initial state. The spine ends up at a world height of 1 + 0.5 =
        // 1.5.
        m_Hips->SetLocalPosition(Vector3f(0, 1, 0));
        m_Spine->SetLocalPosition(Vector3f(0, 0.5f, 0));
        m_Arm->SetLocalScale(Vector3f(2, 2, 2));
    }
    void TearDown() override
    {
        ReleaseCurvePropertyTables();
        SkinnedMeshTest::TearDown();
    }

    // A skeleton whose node i is the path paths[i] (parents[i] its parent);
    // the name-id list lists the same hashes.
    tavrine::AvatarConstant* NewAvatar(const std::vector<const char*>& paths, const std::vector<int32_t>& parents)
    {
        tavrine::AvatarConstant* avatar = tavrine::CreateRecords<tavrine::AvatarConstant>(m_Allocator, 1);
        tavrine::Skeleton* skeleton = tavrine::Skeleton::Create((uint32_t)paths.size(), 0, m_Allocator);
        uint32_t* names = tavrine::CreateRecords<uint32_t>(m_Allocator, paths.size());
        tavrine::SkeletonPose* pose = tavrine::SkeletonPose::Create((uint32_t)paths.size(), m_Allocator);
        for (size_t i = 0; i < paths.size(); ++i)
        {
            // Both lists start out equal; a test that must know which of them is read overwrites
            // an entry in one.
            skeleton->m_ID[i] = names[i] = PathHash(paths[i]);
            skeleton->m_Node[i].m_ParentId = parents[i];
            // Each node's default height is its own index, so the third path rests at (0, 2, 0).
            pose->m_X[i].t = { 0.0f, (float)i, 0.0f, 0.0f };
        }
        avatar->m_AvatarSkeleton.Set(skeleton);
        avatar->m_SkeletonNameIDCount = (uint32_t)paths.size();
        avatar->m_SkeletonNameIDArray.Set(names);
        avatar->m_DefaultPose.Set(pose);
        return avatar;
    }
    // An entry is the node index of one human bone, or -1 for a bone the skeleton lacks. The
    // indices are copied into the fixture's allocator, so a temporary list will do.
    void SetHumanBones(tavrine::AvatarConstant& avatar, const std::vector<int32_t>& bones)
    {
        int32_t* indices = tavrine::CreateRecords<int32_t>(m_Allocator, bones.size());
        std::copy(bones.begin(), bones.end(), indices);
        avatar.m_HumanSkeletonIndexCount = (uint32_t)bones.size();
        avatar.m_HumanSkeletonIndexArray.Set(indices);
    }
    // A RectTransform object below parent (local values kept).
    Transform* NewRectChild(Transform* parent, const char* name)
    {
        Qorta::GameObject* gameObject = NewBareObject(name);
        Transform* rect = Add<Transform>(gameObject, kClassRectTransform);
        if (parent != nullptr)
            rect->SetParent(parent, 0);
        gameObject->Activate();
        return rect;
    }
    // Sized from the set's own value list and not from the clip set's, so constants dropped during
    // binding have no slot here.
    tavrine::ValueArray* ValuesFor(const GenericCurveSet& set)
    {
        return tavrine::ValueArrayConstant::InstantiateValueArray(*set.valueBinding->valueConstant, m_Allocator);
    }

    // Backs the avatars, curve sets and value arrays. As a fixture member it outlives the test
    // body and TearDown.
    tavrine::memory::ChainedAllocator m_Allocator{ 1 << 16 };
    Transform* m_Root = nullptr;
    Transform* m_Hips = nullptr;
    Transform* m_Spine = nullptr;
    Transform* m_Arm = nullptr;
    Transform* m_Nested = nullptr;
    Transform* m_Inner = nullptr;
    DrivenFields* m_SpineFields = nullptr;
    DrivenFields* m_ArmFields = nullptr;
};
