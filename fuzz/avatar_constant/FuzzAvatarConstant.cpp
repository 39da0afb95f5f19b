// Avatar constants from outside bytes, as downloaded bundles carry them: the
// stored constant is read into a block allocator and checked; one the check
// accepts has its human set up again on its reference pose, its default pose
// retargeted, twisted and solved for IK and copied onto the avatar skeleton,
// and is compacted and written back. Only the check may refuse the data;
// nothing may read or write outside it.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/HumanRetarget.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "testing/HumanTPose.h"
#include "testing/StoredFieldBytes.h"

#include <string>

using namespace tavrine;

void WriteFuzzSeeds()
{
    memory::ChainedAllocator allocator(1 << 16);
    FuzzSeeds::Add("tpose", storedfield::Write(*humantest::Build(humantest::TPoseRows(), allocator).constant));
    FuzzSeeds::Add("no_neck_chest_shoulders", storedfield::Write(*humantest::Build(humantest::TPoseWithoutNeckChestShoulders(), allocator).constant));
    AvatarConstant generic;
    memory::TransferAllocatorScope scope(&allocator);
    FuzzSeeds::Add("generic", storedfield::Write(generic));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    memory::ChainedAllocator allocator(4096);
    memory::TransferAllocatorScope scope(&allocator);
    AvatarConstant constant;
    storedfield::Read(std::string(reinterpret_cast<const char*>(bytes), size), constant);
    if (!ValidateAvatarConstant(constant) || constant.m_Human.IsNull() || constant.m_Human->m_Skeleton.IsNull())
        return 0;
    Human& human = *constant.m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    if (skeleton.m_Count > 0)
    {
        SkeletonPose* local = SkeletonPose::Create(skeleton, allocator);
        SkeletonPose* global = SkeletonPose::Create(skeleton, allocator);
        SkeletonPose* work = SkeletonPose::Create(skeleton, allocator);
        if (local != nullptr && global != nullptr && work != nullptr)
        {
            // The set-up again, on the stored reference pose.
            SkeletonPose::LocalToGlobal(skeleton, *human.m_SkeletonPose, *global);
            Human::ApplyMissingBoneDefaults(human);
            Human::InitializeAxes(human, *global);
            Human::InitializeColliders(human, *global);
            for (int side = 0; side < 2; ++side)
            {
                Hand* hand = side == 0 ? human.m_LeftHand.Get() : human.m_RightHand.Get();
                if (hand != nullptr)
                    Hand::InitializeAxes(*hand, *human.m_Skeleton, *global, side == 0 ? 1 : 0);
            }
            HumanPose pose, scratch;
            pose.m_LookAtPosition = { 0.5f, 1.5f, 2.0f, 0.0f };
            pose.m_LookAtWeight = { 0.5f, 1.0f, 1.0f, 1.0f };
            for (int goal = 0; goal < kIKGoalCount; ++goal)
            {
                pose.m_GoalArray[(size_t)goal].m_X.t = { goal < 2 ? 0.1f : 0.4f, goal < 2 ? 0.1f : 1.2f, 0.3f, 0.0f };
                pose.m_GoalArray[(size_t)goal].m_WeightT = 1.0f;
                pose.m_GoalArray[(size_t)goal].m_WeightR = 0.5f;
            }
            HumanPoseToSkeleton(human, pose, nullptr, math::xform(), scratch, *local, *global);
            SkeletonPose::LocalToGlobal(skeleton, *local, *global);
            SolveHumanIK(human, pose, *local, *global, *work);
            SkeletonPose::LocalToGlobal(skeleton, *local, *global);
            DistributeLimbTwist(human, *local, *global);
            if (!constant.m_AvatarSkeletonPose.IsNull())
                SkeletonPose::CopyByIndexMap(*local, *constant.m_AvatarSkeletonPose, constant.m_HumanSkeletonIndexCount,
                                             constant.m_HumanSkeletonIndexArray.Get());
        }
    }
    size_t length = 0;
    memory::ChainedAllocator compacted(4096);
    CopyBlob(constant, compacted, length);
    storedfield::Write(constant);
    return 0;
}
