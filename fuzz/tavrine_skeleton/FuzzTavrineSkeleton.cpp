// Animation runtime skeletons from outside bytes, as a downloaded avatar
// constant carries them: a stored skeleton and pose are read into a block
// allocator, checked, compacted into one block, converted between local and
// global space and to and from muscle values (whatever the check said). Only
// the readers' own checks may refuse the data; nothing may read or write
// outside it.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/HumanTables.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "testing/StoredFieldBytes.h"

#include <string>

using namespace tavrine;

namespace
{
struct StoredSkeleton
{
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_Pose;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_Pose, "m_Pose");
    }
};

} // namespace

void WriteFuzzSeeds()
{
    memory::TavrineAllocator heap;
    for (uint32_t count : { 1u, 4u })
    {
        Skeleton* skeleton = Skeleton::Create(count, count - 1, heap);
        for (uint32_t i = 0; i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = (int32_t)i - 1;
            skeleton->m_Node[i].m_AxesId = (int32_t)i - 1;
            skeleton->m_ID[i] = 0x51u * (i + 1);
        }
        SkeletonPose* pose = SkeletonPose::Create(*skeleton, heap);
        for (uint32_t i = 0; i < count; ++i)
            pose->m_X[i].t = { 0.0f, 1.0f, (float)i, 0.0f };
        StoredSkeleton record;
        record.m_Skeleton.Set(skeleton);
        record.m_Pose.Set(pose);
        FuzzSeeds::Add("skeleton" + std::to_string(count), storedfield::Write(record));
        SkeletonPose::Destroy(pose, heap);
        Skeleton::Destroy(skeleton, heap);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    memory::ChainedAllocator allocator(4096);
    memory::TransferAllocatorScope scope(&allocator);
    StoredSkeleton record;
    storedfield::Read(std::string(reinterpret_cast<const char*>(bytes), size), record);
    if (record.m_Skeleton.IsNull() || record.m_Pose.IsNull())
        return 0;
    Skeleton& skeleton = *record.m_Skeleton;
    SkeletonPose& pose = *record.m_Pose;
    size_t length = 0;
    memory::ChainedAllocator compacted(4096);
    CopyBlob(skeleton, compacted, length);
    CopyBlob(pose, compacted, length);
    // The conversions run whether or not the check passed: their own guards
    // must keep a broken hierarchy or axes index inside the arrays.
    ValidateSkeleton(skeleton);
    if (skeleton.m_Count == 0)
        return 0;
    SkeletonPose* global = SkeletonPose::Create(skeleton, allocator);
    if (global != nullptr && global->m_Count == skeleton.m_Count)
    {
        int32_t* map = static_cast<int32_t*>(allocator.Allocate(skeleton.m_Count * sizeof(int32_t), 4));
        if (map != nullptr)
        {
            Skeleton::BuildIndexMap(map, skeleton, skeleton);
            SkeletonPose::CopyByIndexMap(pose, *global, skeleton.m_Count, map);
        }
        SkeletonPose::LocalToGlobal(skeleton, pose, *global);
        SkeletonPose::GlobalToLocal(skeleton, *global, pose);
        const int32_t last = (int32_t)skeleton.m_Count - 1;
        SkeletonPose::LocalToGlobalChain(skeleton, pose, *global, last, 0);
        SkeletonPose::GlobalToLocalChainRotations(skeleton, *global, pose, last, last / 2);
        for (int32_t node = 0; node <= last && node < 64; ++node)
        {
            math::float4 muscles;
            Skeleton::RotationToMuscles(muscles, skeleton, pose, node);
            Skeleton::MusclesToRotation(skeleton, pose, muscles, node);
            Skeleton::SetupAxes(skeleton, *global, HumanBoneDefaultAxes(node % kBodyBoneCount), node, node / 2, node & 1,
                                node % 3 == 0 ? -1.0f : 1.0f);
        }
    }
    storedfield::Write(record);
    return 0;
}
