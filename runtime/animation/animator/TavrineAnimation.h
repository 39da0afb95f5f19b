// The animation interface that skinned meshes use to reach an Animator's
// avatar skeleton without the animation system's types: bone name hashes
// to skeleton nodes, the Animator's evaluated skeleton pose, and bone
// matrices from a pose, directly or through a job function.
#pragma once

#include "runtime/scene/modules/ModuleInterfaces.h"

class TavrineAnimation : public IAnimation
{
public:
    // The output skeleton pose once an evaluation made it, else null.
    const void* GetSkeletonPose(Object& animator) override;
    // From the ready pose, or the avatar's default pose placed at the
    // Animator's Transform; false without an avatar constant.
    bool GetSkeletonWorldMatrices(Object& animator, const uint16_t* nodes, int count, Matrix4x4f* out) override;
    SkinPoseJobFunction GetPoseJobFunction() override { return BoneMatricesJob; }
    // False, silently, for an Animator that keeps its Transform hierarchy;
    // an unknown hash logs the mismatch once and stops the mapping.
    bool MapBoneHashesToNodes(Object& animator, const uint32_t* hashes, int count, uint16_t* outNodes) override;

    // job: a SkinPoseJob whose pose is a global tavrine::SkeletonPose.
    static int BoneMatricesJob(void* job);

    // Registers the one interface object; Remove clears it when it is ours.
    static void Install();
    static void Remove();
};
