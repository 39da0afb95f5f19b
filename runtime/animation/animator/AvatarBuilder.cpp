// The avatar builder: validation of the description against the hierarchy,
// collection of the transforms, the avatar skeleton and its poses, the human
// skeleton with its hands and limits or the root-motion chain, and the hand
// over to the avatar.
#include "runtime/animation/animator/AvatarBuilder.h"

#include "runtime/animation/TOSMap.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/serialize/StreamHashes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
using tavrine::kBodyBoneCount;
using tavrine::kHandBoneCount;

// Human limits in the description are in degrees and the axes hold radians; this factor converts
// between them.
const float kAvatarBuildDegreesToRadians = 0.017453292f;

// One Transform taken into the build. Its position in the list becomes its node number in the
// avatar skeleton, so the order must not change once the skeleton is built. The Transform is
// borrowed, not owned.
struct BuilderTransformRecord
{
    std::string name;
    std::string path;
    Transform* transform;
};
typedef std::vector<BuilderTransformRecord> TransformRecords;

std::string BuilderFormat(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text past 1023 characters is cut off, and vsnprintf still ends it with a zero, so long
    // transform names can't overrun the buffer.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// A null Transform, or one without a game object, gives an empty string, so callers can use the
// result as text without a test.
const char* BuilderNameOf(const Transform* transform)
{
    const Qorta::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetObjectName() : "";
}

// The human bone name of bone 0..53 (body bones, then left and right fingers).
std::string BuilderHumanBoneName(int bone)
{
    if (bone < kBodyBoneCount)
        return HumanTrait::BodyBoneName(bone);
    if (bone < kBodyBoneCount + kHandBoneCount)
        return HumanTrait::LeftFingerBoneName(bone - kBodyBoneCount);
    return HumanTrait::RightFingerBoneName(bone - kBodyBoneCount - kHandBoneCount);
}

// The first entry with exactly this name wins. Optional bones may be missing, so null is an
// ordinary answer that callers have to handle unless an earlier check rules it out.
const HumanBoneDescription* FindByHumanName(const HumanDescription& description, const std::string& humanName)
{
    for (const HumanBoneDescription& bone : description.m_Human)
        if (bone.m_HumanName == humanName)
            return &bone;
    return nullptr;
}

bool BuilderInFilter(const std::vector<SkeletonBoneDescription>* filter, const char* name)
{
    // No filter lets every name through, whereas an empty filter would let none through;
    // BuildAvatar therefore passes null when the description lists no skeleton.
    if (filter == nullptr)
        return true;
    for (const SkeletonBoneDescription& bone : *filter)
        if (bone.m_Name == name)
            return true;
    return false;
}

// Depth first, parents before children, with an explicit stack: stored
// hierarchies can be deeper than the thread's stack.
void BuilderCollect(Transform& root, const std::vector<SkeletonBoneDescription>* filter, TransformRecords& records)
{
    Transform* topmost = &root;
    // Paths are measured from the top of the whole hierarchy, not from root, so the walk starts
    // with the path that leads to root.
    while (topmost->GetParent() != nullptr)
        topmost = topmost->GetParent();
    std::vector<std::pair<Transform*, std::string>> stack;
    stack.emplace_back(&root, std::string(root.BuildPathFrom(topmost).c_str()));
    while (!stack.empty())
    {
        std::pair<Transform*, std::string> visit = std::move(stack.back());
        stack.pop_back();
        Transform& transform = *visit.first;
        // A name the filter refuses gets no record, but its children are still visited. A kept
        // Transform can therefore have a parent that isn't in the list.
        if (BuilderInFilter(filter, BuilderNameOf(&transform)))
            records.push_back({ BuilderNameOf(&transform), visit.second, &transform });
        // Children are pushed last to first, so the first child is popped first and the records
        // follow the order of the hierarchy.
        for (int c = transform.GetChildrenCount() - 1; c >= 0; --c)
        {
            Transform* child = transform.ChildAt(c);
            if (child == nullptr)
                continue;
            // The slash is added only after a path that isn't empty: "" and "Hips" give "Hips",
            // then "Hips" and "Spine" give "Hips/Spine".
            std::string path = visit.second;
            if (!path.empty())
                path += "/";
            path += BuilderNameOf(child);
            stack.emplace_back(child, std::move(path));
        }
    }
}

// The index found is also the node number in the avatar skeleton. A null Transform matches no
// record and gives -1, which suits the parent of a topmost node.
int BuilderFindRecord(const TransformRecords& records, const Transform* transform)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].transform == transform)
            return (int)i;
    return -1;
}

// Names need not be unique in a hierarchy; the first match in depth-first order is taken. Starting
// at from = 1 leaves the root out of the search.
int FindRecordByName(const TransformRecords& records, const std::string& name, size_t from = 0)
{
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].name == name)
            return (int)i;
    return -1;
}

// A Transform counts as its own ancestor here, and a null one has none.
bool BuilderIsSelfOrAncestor(const Transform* ancestor, const Transform* transform)
{
    for (const Transform* t = transform; t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

math::xform BuilderLocalXform(const Transform& transform)
{
    const Vector3f& t = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    math::xform x;
    x.t = { t.x, t.y, t.z, 0.0f };
    x.q = { q.x, q.y, q.z, q.w };
    x.s = { s.x, s.y, s.z, 1.0f };
    return x;
}

math::xform BuilderBoneXform(const SkeletonBoneDescription& bone)
{
    math::xform x;
    x.t = { bone.m_Position.x, bone.m_Position.y, bone.m_Position.z, 0.0f };
    x.q = bone.m_Rotation;
    x.s = { bone.m_Scale.x, bone.m_Scale.y, bone.m_Scale.z, 1.0f };
    return x;
}

// Checks on the description alone.
std::string CheckDescription(const HumanDescription& description)
{
    // The first problem found is returned as text and an empty string means success. Later steps
    // use the entries of required bones without a null test because this loop has proved that they
    // exist.
    for (int b = 0; b < kBodyBoneCount; ++b)
        if (HumanTrait::RequiredBone(b) && FindByHumanName(description, HumanTrait::BodyBoneName(b)) == nullptr)
            return BuilderFormat("Required human bone '%s' not found", HumanTrait::BodyBoneName(b));
    const std::vector<HumanBoneDescription>& bones = description.m_Human;
    for (size_t i = 0; i < bones.size(); ++i)
        if (!bones[i].m_BoneName.empty())
            for (size_t k = i + 1; k < bones.size(); ++k)
                if (bones[k].m_HumanName == bones[i].m_HumanName)
                    return BuilderFormat("Found duplicate human bone '%s' with transform '%s' and '%s'",
                                  bones[i].m_HumanName.c_str(), bones[k].m_BoneName.c_str(), bones[i].m_BoneName.c_str());
    // Two human bones on one Transform are refused because BuildHuman keeps, for each node, one
    // bone number per body or hand table, and a second bone would overwrite the first.
    for (size_t j = 0; j < bones.size(); ++j)
        if (!bones[j].m_BoneName.empty())
            for (size_t k = j + 1; k < bones.size(); ++k)
                if (bones[k].m_BoneName == bones[j].m_BoneName)
                    return BuilderFormat("Found duplicate transform '%s' for human bone '%s' and '%s'",
                                  bones[j].m_BoneName.c_str(), bones[k].m_HumanName.c_str(), bones[j].m_HumanName.c_str());
    return std::string();
}

// Checks of the description against the avatar skeleton's transforms.
std::string CheckAgainstSkeleton(const HumanDescription& description, const TransformRecords& records)
{
    for (int b = 0; b < kBodyBoneCount; ++b)
    {
        if (!HumanTrait::RequiredBone(b))
            continue;
        const HumanBoneDescription* bone = FindByHumanName(description, HumanTrait::BodyBoneName(b));
        if (bone == nullptr)
            return BuilderFormat("Required human bone '%s' not found", HumanTrait::BodyBoneName(b));
        if (FindRecordByName(records, bone->m_BoneName) < 0)
            return BuilderFormat("Transform '%s' for human bone '%s' not found", bone->m_BoneName.c_str(),
                          bone->m_HumanName.c_str());
    }
    // Bone 0 is the hips. No null test is needed as long as it counts as a required bone, since
    // the loop above has then found both its entry and its record.
    const HumanBoneDescription* hipsBone = FindByHumanName(description, HumanTrait::BodyBoneName(0));
    const int hips = FindRecordByName(records, hipsBone->m_BoneName);
    Transform* hipsParent = records[(size_t)hips].transform->GetParent();
    if (hipsParent == nullptr)
        return BuilderFormat("Hips bone '%s' must have a parent", records[(size_t)hips].name.c_str());
    // BuildHuman uses the parent of the hips as node 0 of the human skeleton, so that Transform
    // has to be among the records.
    if (BuilderFindRecord(records, hipsParent) < 0)
        return BuilderFormat("Hips bone parent '%s' must be included in the HumanDescription Skeleton", BuilderNameOf(hipsParent));
    for (int b = 0; b < HumanTrait::BoneCount(); ++b)
    {
        const HumanBoneDescription* bone = FindByHumanName(description, BuilderHumanBoneName(b));
        const int node = bone != nullptr ? FindRecordByName(records, bone->m_BoneName) : -1;
        // Bones that are not described, or whose Transform is missing, are passed over; missing
        // required ones were refused above.
        if (node < 0)
            continue;
        int p = HumanTrait::GetParentBone(b);
        // Climbs past fingers and optional body bones, which may be absent, to the nearest
        // required body bone. That one is known to have a record, so the lookups below can't fail.
        // A bone with none above it has nothing to compare.
        while (p != -1 && !(p < kBodyBoneCount && HumanTrait::RequiredBone(p)))
            p = HumanTrait::GetParentBone(p);
        if (p == -1)
            continue;
        const HumanBoneDescription* parentBone = FindByHumanName(description, HumanTrait::BodyBoneName(p));
        const int parentNode = FindRecordByName(records, parentBone->m_BoneName);
        const Transform* t = records[(size_t)node].transform;
        if (!BuilderIsSelfOrAncestor(records[(size_t)parentNode].transform, t))
            return BuilderFormat("Transform '%s' is not an ancestor of '%s'", records[(size_t)parentNode].name.c_str(),
                          records[(size_t)node].name.c_str());
    }
    return std::string();
}

// Working state of one build. The allocator owns the records made on the way, and they vanish with
// this object, so the finished constant has to be copied into the avatar first. The records and
// the description are references and have to outlive it.
struct Build
{
    tavrine::memory::ChainedAllocator allocator{ 30720, kMemAnimation };
    TOSMap table;
    const TransformRecords& records;
    const HumanDescription& description;
    tavrine::Skeleton* skeleton = nullptr;
    // Three poses with one entry per node: reference holds the local pose the human axes are
    // measured from, global is the same pose carried down the hierarchy, and defaults holds the
    // pose the Transforms have now.
    tavrine::SkeletonPose* reference = nullptr;
    tavrine::SkeletonPose* global = nullptr;
    tavrine::SkeletonPose* defaults = nullptr;
    uint32_t* nameIDs = nullptr;

    Build(const TransformRecords& r, const HumanDescription& d) : records(r), description(d) {}
};

void BuildAvatarSkeleton(Build& build, int flags)
{
    const TransformRecords& records = build.records;
    const uint32_t n = (uint32_t)records.size();
    // The avatar skeleton is created without axes, so its nodes get -1; axes belong to the bones
    // of the human skeleton.
    build.skeleton = tavrine::Skeleton::Create(n, 0, build.allocator);
    build.nameIDs = tavrine::CreateRecords<uint32_t>(build.allocator, n);
    for (uint32_t j = 0; j < n; ++j)
    {
        // The parent is -1 for the topmost node and for one whose parent was filtered out, so a
        // filtered skeleton can have several nodes without a parent.
        build.skeleton->m_Node[j].m_ParentId = BuilderFindRecord(records, records[j].transform->GetParent());
        build.skeleton->m_Node[j].m_AxesId = -1;
        // The hash of the full path becomes the node's ID, and the table remembers which path it
        // came from. The other skeletons copy these IDs, so nodes can be matched between them.
        build.skeleton->m_ID[j] = build.table.AddPathHash(records[j].path.c_str());
        const std::string& path = records[j].path;
        const size_t slash = path.rfind('/');
        // Just the last part of the path is hashed as the name ID: "Root/Hips/Spine" gives
        // "Spine", and a path without a slash is used whole.
        const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        // The register starts with all bits set and is inverted at the end, as is usual for
        // CRC-32. Changing either would change the stored name IDs.
        build.nameIDs[j] = ~Crc32Update(0xFFFFFFFFu, last.data(), last.size());
    }
    build.reference = tavrine::SkeletonPose::Create(n, build.allocator);
    build.defaults = tavrine::SkeletonPose::Create(n, build.allocator);
    for (uint32_t j = 0; j < n; ++j)
    {
        // Without this flag, nodes the description doesn't mention keep what SkeletonPose::Create
        // gave them. The default pose takes the current Transforms either way.
        if (flags & AvatarBuilder::kUseCurrentPose)
            build.reference->m_X[j] = BuilderLocalXform(*records[j].transform);
        build.defaults->m_X[j] = BuilderLocalXform(*records[j].transform);
    }
    const std::vector<SkeletonBoneDescription>& bones = build.description.m_Skeleton;
    if (!bones.empty())
    {
        // The first entry can only describe the root, and only when the names agree. The search
        // for the others starts at node 1, so a child named like the root can't replace the root's
        // pose.
        if (bones[0].m_Name == records[0].name)
            build.reference->m_X[0] = BuilderBoneXform(bones[0]);
        for (size_t k = 1; k < bones.size(); ++k)
        {
            const int node = FindRecordByName(records, bones[k].m_Name, 1);
            if (node >= 0)
                build.reference->m_X[(size_t)node] = BuilderBoneXform(bones[k]);
        }
    }
    build.global = tavrine::SkeletonPose::Create(n, build.allocator);
    // Runs after the description has replaced its entries, because both the human axes and the
    // root-motion transform are taken from this global pose.
    tavrine::SkeletonPose::LocalToGlobal(*build.skeleton, *build.reference, *build.global);
}

// Nodes named as one human bone's transform, bone table by node.
void BuilderMatchBones(const Build& build, int firstBone, int count, std::vector<int>& table, int& matches)
{
    // Bones are numbered from 0 within the range asked for, so a hand table holds 0 for its first
    // finger bone whatever firstBone is.
    for (int b = 0; b < count; ++b)
    {
        const HumanBoneDescription* bone = FindByHumanName(build.description, BuilderHumanBoneName(firstBone + b));
        // An empty name is passed over, as it would otherwise match Transforms without a name.
        if (bone == nullptr || bone->m_BoneName.empty())
            continue;
        for (size_t j = 0; j < build.records.size(); ++j)
            if (build.records[j].name == bone->m_BoneName)
            {
                table[j] = b;
                ++matches;
            }
    }
}

// Makes the human skeleton and its record from the nodes that carry human bones and those between
// them and the hips. It needs the earlier checks to have passed, since it uses the hips record
// without testing for it.
std::string BuildHuman(Build& build, tavrine::Human*& result)
{
    const TransformRecords& records = build.records;
    const int n = (int)records.size();
    const tavrine::Skeleton& avatar = *build.skeleton;
    std::vector<int> body((size_t)n, -1), left((size_t)n, -1), right((size_t)n, -1);
    int bodyMatches = 0, leftMatches = 0, rightMatches = 0;
    BuilderMatchBones(build, 0, kBodyBoneCount, body, bodyMatches);
    BuilderMatchBones(build, kBodyBoneCount, kHandBoneCount, left, leftMatches);
    BuilderMatchBones(build, kBodyBoneCount + kHandBoneCount, kHandBoneCount, right, rightMatches);
    int hips = -1;
    for (int j = 0; j < n; ++j)
        if (body[(size_t)j] == 0)
            hips = j;
    auto hasBone = [&](int j) { return body[(size_t)j] != -1 || left[(size_t)j] != -1 || right[(size_t)j] != -1; };

    // Every node between a human bone and the hips is part of the human
    // skeleton; one whose parent was filtered out would break that chain.
    std::vector<bool> marked((size_t)n, false);
    const Transform* hipsTransform = records[(size_t)hips].transform;
    for (int j = 0; j < n; ++j)
    {
        if (!hasBone(j))
            continue;
        // Climbs from each bone to the hips and marks the nodes on the way. Two bones with a
        // shared ancestor mark it twice, which does no harm.
        for (int k = j; k != -1; k = avatar.m_Node[k].m_ParentId)
        {
            marked[(size_t)k] = true;
            if (k == hips)
                break;
            // The climb has run out of recorded parents. If the hips are still above in the real
            // hierarchy, the filter removed a link: with the spine left out between hips and
            // chest, the chest ends here and the message names the spine.
            if (avatar.m_Node[k].m_ParentId == -1 && k != hips && records[(size_t)k].transform != hipsTransform &&
                BuilderIsSelfOrAncestor(hipsTransform, records[(size_t)k].transform->GetParent()))
                return BuilderFormat("Transform '%s' between human bone '%s' and the hips must be included in the "
                              "HumanDescription Skeleton",
                              BuilderNameOf(records[(size_t)k].transform->GetParent()), records[(size_t)j].name.c_str());
        }
    }
    uint32_t markedCount = 0, axesCount = 0;
    for (int j = 0; j < n; ++j)
    {
        markedCount += marked[(size_t)j] ? 1 : 0;
        axesCount += hasBone(j) ? 1 : 0;
    }
    // One node more than were marked, for the parent of the hips at node 0. Axes are counted for
    // bones alone, so nodes that merely join two bones have none.
    tavrine::Skeleton* human = tavrine::Skeleton::Create(1 + markedCount, axesCount, build.allocator);
    const int hipsParent = avatar.m_Node[hips].m_ParentId;
    human->m_ID[0] = hipsParent >= 0 ? avatar.m_ID[hipsParent] : 0;
    human->m_Node[0].m_ParentId = -1;
    human->m_Node[0].m_AxesId = -1;
    // Node 0 is already taken, so filling starts at 1.
    uint32_t filled = 1, nextAxes = 0;
    for (int k = 0; k < n; ++k)
    {
        if (!marked[(size_t)k])
            continue;
        human->m_ID[filled] = avatar.m_ID[k];
        const int parent = avatar.m_Node[k].m_ParentId;
        int32_t humanParent = -1;
        // The parent is looked up by ID among the nodes filled so far, which works because parents
        // come before children. With Root, Hips and Spine as avatar nodes 0, 1 and 2, Hips gets
        // parent 0 and Spine parent 1.
        if (parent >= 0)
            for (uint32_t i = 0; i < filled && humanParent == -1; ++i)
                if (human->m_ID[i] == avatar.m_ID[parent])
                    humanParent = (int32_t)i;
        human->m_Node[filled].m_ParentId = humanParent;
        // Numbers the axes in node order. A node with a bone was marked at the start of its own
        // climb, so the numbers used come to exactly axesCount.
        human->m_Node[filled].m_AxesId = hasBone(k) ? (int32_t)nextAxes++ : -1;
        ++filled;
    }

    tavrine::SkeletonPose* humanPose = tavrine::SkeletonPose::Create(*human, build.allocator);
    tavrine::Human* h = tavrine::Human::Create(human, humanPose, 0, axesCount, build.allocator);
    // A hand is created when at least one of its fingers matched. The loop below writes to a hand
    // only for such a match, so it never reaches one that wasn't created.
    if (leftMatches > 0)
    {
        h->m_LeftHand.Set(tavrine::Hand::Create(build.allocator));
        h->m_HasLeftHand = true;
    }
    if (rightMatches > 0)
    {
        h->m_RightHand.Set(tavrine::Hand::Create(build.allocator));
        h->m_HasRightHand = true;
    }
    for (int j = 0; j < n; ++j)
    {
        // Human nodes are numbered differently from avatar nodes, so the shared ID leads from one
        // to the other. The result is stored only for nodes that carry a bone, and those are all
        // in the human skeleton.
        const int32_t node = tavrine::Skeleton::IndexOfNodeID(*human, avatar.m_ID[j]);
        if (body[(size_t)j] != -1)
            h->m_HumanBoneIndex[(size_t)body[(size_t)j]] = node;
        if (left[(size_t)j] != -1)
            h->m_LeftHand->m_HandBoneIndex[(size_t)left[(size_t)j]] = node;
        if (right[(size_t)j] != -1)
            h->m_RightHand->m_HandBoneIndex[(size_t)right[(size_t)j]] = node;
    }
    const HumanDescription& d = build.description;
    h->m_ArmTwist = d.m_ArmTwist;
    h->m_ForeArmTwist = d.m_ForeArmTwist;
    h->m_UpperLegTwist = d.m_UpperLegTwist;
    h->m_LegTwist = d.m_LegTwist;
    h->m_ArmStretch = d.m_ArmStretch;
    h->m_LegStretch = d.m_LegStretch;
    h->m_FeetSpacing = d.m_FeetSpacing;

    tavrine::SkeletonPose* humanGlobal = tavrine::SkeletonPose::Create(*human, build.allocator);
    tavrine::Skeleton::CopyPoseByID(avatar, *build.global, *human, *humanGlobal);
    // Comes after the copy, which would otherwise fill node 0 with the pose of the hips' parent.
    // The axes and colliders below are then set up from this changed pose.
    humanGlobal->m_X[0] = math::xform();
    tavrine::Human::ApplyMissingBoneDefaults(*h);
    tavrine::Human::InitializeAxes(*h, *humanGlobal);
    tavrine::Human::InitializeColliders(*h, *humanGlobal);
    // The last argument tells the sides apart, 1 for left and 0 for right.
    if (h->m_HasLeftHand)
        tavrine::Hand::InitializeAxes(*h->m_LeftHand, *human, *humanGlobal, 1);
    if (h->m_HasRightHand)
        tavrine::Hand::InitializeAxes(*h->m_RightHand, *human, *humanGlobal, 0);

    // Has to follow the axis setup above, so that limits from the description replace those
    // already in the axes and are not overwritten themselves.
    for (int bone = 0; bone < HumanTrait::BoneCount(); ++bone)
    {
        const HumanBoneDescription* description = FindByHumanName(d, BuilderHumanBoneName(bone));
        // A nonzero m_UseDefaultValues makes the limits written in this entry apply; with zero the
        // bone keeps those it has.
        if (description == nullptr || description->m_Limit.m_UseDefaultValues == 0)
            continue;
        int32_t node = -1;
        if (bone < kBodyBoneCount)
            node = h->m_HumanBoneIndex[(size_t)bone];
        else if (bone < kBodyBoneCount + kHandBoneCount)
            node = h->m_HasLeftHand ? h->m_LeftHand->m_HandBoneIndex[(size_t)(bone - kBodyBoneCount)] : -1;
        else
            node = h->m_HasRightHand ? h->m_RightHand->m_HandBoneIndex[(size_t)(bone - kBodyBoneCount - kHandBoneCount)]
                                     : -1;
        const tavrine::Axes* found = tavrine::Skeleton::NodeAxes(*human, node);
        if (found == nullptr)
            continue;
        tavrine::Axes& axes = const_cast<tavrine::Axes&>(*found);
        const HumanLimit& limit = description->m_Limit;
        // The three lanes are converted together and the fourth stays 0; a minimum of -30 degrees
        // is stored as about -0.5236.
        axes.m_Limit.m_Min = math::float4{ limit.m_Min[0], limit.m_Min[1], limit.m_Min[2], 0.0f } * kAvatarBuildDegreesToRadians;
        axes.m_Limit.m_Max = math::float4{ limit.m_Max[0], limit.m_Max[1], limit.m_Max[2], 0.0f } * kAvatarBuildDegreesToRadians;
    }
    // Set on success alone, so after a problem the caller's pointer keeps its earlier value.
    result = h;
    return std::string();
}

// The chain from node 0 down to the root-motion node.
tavrine::Skeleton* BuildRootMotionSkeleton(Build& build, int node)
{
    const tavrine::Skeleton& avatar = *build.skeleton;
    std::vector<bool> marked(build.records.size(), false);
    uint32_t count = 0;
    // Climbs to node 0, or to a node without a recorded parent when the filter has cut the chain,
    // and counts what it marks so that the skeleton is created at the right size.
    for (int k = node; k != -1; k = avatar.m_Node[k].m_ParentId)
    {
        marked[(size_t)k] = true;
        ++count;
        if (k == 0)
            break;
    }
    tavrine::Skeleton* chain = tavrine::Skeleton::Create(count, 0, build.allocator);
    uint32_t filled = 0;
    for (size_t k = 0; k < marked.size(); ++k)
        if (marked[k])
        {
            chain->m_ID[filled] = avatar.m_ID[k];
            // Parents have lower numbers than their children, so the marked nodes come up from top
            // to bottom and each one's parent is the node filled just before it. Avatar nodes 0, 3
            // and 5 become 0, 1 and 2 with parents -1, 0 and 1.
            chain->m_Node[filled].m_ParentId = (int32_t)filled - 1;
            chain->m_Node[filled].m_AxesId = -1;
            ++filled;
        }
    return chain;
}
} // namespace

namespace AvatarBuilder
{
// Checks first, then builds in scratch memory, and touches the avatar in the last step alone, so a
// failed build leaves it as it was. The result is empty on success and otherwise describes the
// first problem.
std::string BuildAvatar(Avatar& avatar, Qorta::GameObject& root, const HumanDescription& description, int kind,
                        int flags)
{
    auto fail = [&](const std::string& problem) {
        return BuilderFormat("AvatarBuilder '%s': %s", root.GetObjectName(), problem.c_str());
    };
    const bool human = kind == kHuman;
    if (human)
    {
        std::string problem = CheckDescription(description);
        if (!problem.empty())
            return fail(problem);
    }
    Transform* rootTransform = root.FindTransformComponent();
    if (rootTransform == nullptr)
        return fail("the game object has no Transform");
    TransformRecords all;
    // This unfiltered list is for checks alone. It lets a name that is nowhere in the hierarchy be
    // reported before the filter comes into play.
    BuilderCollect(*rootTransform, nullptr, all);
    if (!human && !description.m_RootMotionBoneName.empty() &&
        FindRecordByName(all, description.m_RootMotionBoneName) < 0)
        return fail(BuilderFormat("Cannot find root motion transform '%s'", description.m_RootMotionBoneName.c_str()));
    if (human)
    {
        // CheckDescription has already refused a description without its required bones, which is
        // why the entry is used without a null test.
        const HumanBoneDescription* hips = FindByHumanName(description, HumanTrait::BodyBoneName(0));
        if (FindRecordByName(all, hips->m_BoneName) < 0)
            return fail(BuilderFormat("Transform '%s' for human bone '%s' not found", hips->m_BoneName.c_str(), "Hips"));
    }
    TransformRecords records;
    // Filtering by an empty list would drop every Transform, so the flag has no effect without
    // skeleton entries.
    const bool filter = (flags & kFilterBySkeleton) != 0 && !description.m_Skeleton.empty();
    BuilderCollect(*rootTransform, filter ? &description.m_Skeleton : nullptr, records);
    // BuildAvatarSkeleton reads the first record without a test, so an empty list has to stop
    // here.
    if (records.empty())
        return fail("no transform of the hierarchy is in the HumanDescription Skeleton");
    if (human)
    {
        std::string problem = CheckAgainstSkeleton(description, records);
        if (!problem.empty())
            return fail(problem);
    }

    Build build(records, description);
    BuildAvatarSkeleton(build, flags);
    tavrine::Human* humanRecord = nullptr;
    tavrine::Skeleton* rootMotion = nullptr;
    int32_t rootMotionIndex = -1;
    math::xform rootMotionX;
    if (human)
    {
        std::string problem = BuildHuman(build, humanRecord);
        if (!problem.empty())
            return fail(problem);
    }
    else if (!description.m_RootMotionBoneName.empty())
    {
        rootMotionIndex = FindRecordByName(records, description.m_RootMotionBoneName);
        // The root-motion Transform exists in the hierarchy but may have been filtered out. The
        // index then stays -1 and the avatar is built without root motion, with no error.
        if (rootMotionIndex >= 0)
        {
            // Taken from the global pose, so it includes the nodes above it and not just its own
            // local transform.
            rootMotionX = build.global->m_X[(size_t)rootMotionIndex];
            rootMotion = BuildRootMotionSkeleton(build, rootMotionIndex);
        }
    }
    tavrine::AvatarConstant* constant =
        tavrine::BuildAvatarConstant(build.skeleton, build.reference, build.defaults, humanRecord, rootMotion,
                                     rootMotionIndex, rootMotionX, build.allocator);
    if (constant == nullptr)
        return fail("out of memory");
    // One name ID per node, in node order, so the count has to equal the number of records the
    // skeleton was made from.
    constant->m_SkeletonNameIDCount = (uint32_t)records.size();
    constant->m_SkeletonNameIDArray.Set(build.nameIDs);
    // The constant still points into the build's allocator, which goes when this function returns;
    // SetAvatarConstant makes the avatar's own copy before that.
    avatar.SetAvatarConstant(*constant, build.table.GetTable());
    return std::string();
}
} // namespace AvatarBuilder
