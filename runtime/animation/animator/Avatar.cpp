// Avatar: the constant's memory, its stored form, the change messages and
// the human-description queries.
#include "runtime/animation/animator/Avatar.h"

#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <algorithm>
#include <cmath>
#include <new>

using math::float4;

namespace
{
// Pi over 180, for limits that arrive in degrees and are stored in radians: 90 becomes about
// 1.5708.
const float kAvatarDegreesToRadians = 0.017453292f;

// Treats x, y, z and w as four floats in a row, so i has to stay within 0..3.
float AvatarLane(const float4& v, int i) { return (&v.x)[i]; }
float& AvatarLane(float4& v, int i) { return (&v.x)[i]; }
// Zero counts as positive, so multiplying by the result can flip a value but never wipes it out.
float AvatarSignOf(float s) { return s < 0.0f ? -1.0f : 1.0f; }

// A muscle value scaled onto its side's limit: a limit of 0 locks that side,
// a limit of the other sign passes the value through.
float AvatarScaleByLimit(float m, float min, float max)
{
    // Negating the limit keeps the sign of m: -0.5 against a minimum of -0.8 gives -0.4.
    if (m < 0.0f)
        return min < 0.0f ? m * -min : (min > 0.0f ? m : 0.0f);
    return max > 0.0f ? m * max : (max < 0.0f ? m : 0.0f);
}

// The tangent of half the angle, kept just inside the poles.
float AvatarHalfTangent(float angle)
{
    const float x = std::min(std::max(angle * 0.5f, -1.57079542f), 1.57079732f);
    const float x2 = x * x;
    // A ratio of two polynomials stands in for tan(x). The odd numerator over the even denominator
    // carries the sign of the angle through; an angle of 0.2 gives x = 0.1 and a result of about
    // 0.10033.
    return (x - 0.0957823023f * x2 * x) / (1.0f - 0.429116189f * x2 + 0.00970993657f * x2 * x2);
}

// An Euler angle divided by the limit on its side.
float AvatarDivideByLimit(float angle, float min, float max)
{
    // Undoes AvatarScaleByLimit on a side whose limit has the expected sign: -0.4 against a
    // minimum of -0.8 gives back -0.5. A limit of 0 answers 0 instead of dividing by it.
    if (angle < 0.0f)
        return min < 0.0f ? angle / -min : (min > 0.0f ? angle : 0.0f);
    return max > 0.0f ? angle / max : (max < 0.0f ? angle : 0.0f);
}

// Builds the quaternion for a turn of angle radians about one axis, 0 for x, 1 for y and 2 for z;
// the other two lanes stay 0.
float4 AvatarAxisRotation(int axis, float angle)
{
    float4 q = { 0, 0, 0, std::cos(angle * 0.5f) };
    AvatarLane(q, axis) = std::sin(angle * 0.5f);
    return q;
}
} // namespace

// A new avatar is empty: m_Avatar stays null, and the queries answer their defaults, until a read
// or SetAvatarConstant supplies a constant.
Avatar::Avatar(MemoryLabel label, int creationMode) : NamedObject(label, creationMode), m_UserList(this) {}

Avatar::~Avatar()
{
    // Users drop their bindings to the constant before its memory goes.
    NotifyUsers();
    // The list is emptied after the message above, which has to go out while the users are still
    // in it.
    ObjectUserList::Clear(m_UserList);
    m_TOS.clear();
    ReleaseConstant();
}

// The message carries no details, so a user learns that the constant changed or is going, not
// which part of it.
void Avatar::NotifyUsers()
{
    MessageData data;
    ObjectUserList::SendMessageToAll(m_UserList, kDidModifyAvatar, data);
}

// A read has already told the users to let go of the old constant. This second message comes when
// the new one is in place, so that they can bind to it.
void Avatar::AwakeAfterLoad(int) { NotifyUsers(); }

void Avatar::ReleaseConstant()
{
    // The pointer leads into the allocator's memory, so the two go together. m_AvatarSize and
    // m_TOS are left as they are, and callers set them where needed.
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

tavrine::AvatarConstant* Avatar::CreateDefaultConstant(size_t reserve)
{
    if (reserve != 0)
        m_Allocator.Reserve(reserve);
    // The record is constructed inside the allocator's memory and goes with its Reset; it must not
    // be deleted on its own. Callers have to expect null when the allocation fails.
    void* memory = m_Allocator.Allocate(sizeof(tavrine::AvatarConstant), 16);
    m_Avatar = memory != nullptr ? new (memory) tavrine::AvatarConstant() : nullptr;
    return m_Avatar;
}

void Avatar::SettleConstant()
{
    if (m_Avatar == nullptr)
        return;
    tavrine::AvatarConstant& constant = *m_Avatar;
    const tavrine::Human* human = constant.m_Human.Get();
    const tavrine::Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    const tavrine::Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    // The index table is rebuilt only over skeletons that are sound themselves.
    if (humanSkeleton != nullptr && humanSkeleton->m_Count >= 1 && avatarSkeleton != nullptr &&
        constant.m_HumanSkeletonIndexCount != humanSkeleton->m_Count && tavrine::ValidateSkeleton(*humanSkeleton) &&
        tavrine::ValidateSkeleton(*avatarSkeleton))
    {
        // The table comes from the avatar's own allocator, as the constant will keep pointing at
        // it. If this allocation fails, the old table and count stay and the check below judges
        // them.
        int32_t* indices = tavrine::CreateRecords<int32_t>(m_Allocator, humanSkeleton->m_Count);
        if (indices != nullptr)
        {
            // Entry i says which avatar node carries the same ID as human node i, so poses can
            // move between the two skeletons without a search.
            for (uint32_t i = 0; i < humanSkeleton->m_Count; ++i)
                indices[i] = tavrine::Skeleton::IndexOfNodeID(*avatarSkeleton, humanSkeleton->m_ID[i]);
            constant.m_HumanSkeletonIndexCount = humanSkeleton->m_Count;
            constant.m_HumanSkeletonIndexArray.Set(indices);
        }
    }
    // Nothing reads a refused constant: the avatar answers as an empty one.
    if (!tavrine::AcceptAvatarConstant(constant))
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Avatar '%s' has an unusable constant and stays empty",
                        GetObjectName());
        // Pointer and size are cleared together, so IsValid and GetAvatarSize agree that the
        // avatar is empty. The path table is kept.
        ReleaseConstant();
        m_AvatarSize = 0;
    }
}

void Avatar::CheckConsistency() { SettleConstant(); }

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Read before the constant because it decides how much memory is reserved for it.
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    if constexpr (TransferFunction::kIsReading)
    {
        // A fresh read replaces whatever constant there was: the users drop
        // their bindings to it before its memory goes.
        NotifyUsers();
        ReleaseConstant();
        // The stored size is a claim: no constant needs more memory than a
        // few times the bytes left in the object.
        const size_t bound = 4096 + 4 * transfer.GetCursor().RemainingBytes();
        // With 1000 bytes left the bound is 8096, so a stored size of 1000000 reserves 8096 bytes.
        // A stored size of 0 reserves nothing in advance.
        CreateDefaultConstant(std::min<size_t>(m_AvatarSize, bound));
        tavrine::memory::TransferAllocatorScope scope(m_Avatar != nullptr ? &m_Allocator : nullptr);
        tavrine::AvatarConstant scratch;
        // When no constant could be created, the stored one is still read, into scratch, because
        // m_TOS follows it in the stream and has to be read from the right place.
        transfer.Transfer(m_Avatar != nullptr ? *m_Avatar : scratch, "m_Avatar");
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        // Without an allocator in scope a null record is written as its
        // defaults and the constant is left as it is (an empty avatar is
        // never given one).
        tavrine::memory::TransferAllocatorScope noAllocator(nullptr);
        tavrine::AvatarConstant empty;
        transfer.Transfer(m_Avatar != nullptr ? *m_Avatar : empty, "m_Avatar");
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        // The layout comes from a throwaway constant, so describing an avatar doesn't touch the
        // one it holds.
        tavrine::AvatarConstant scratch;
        transfer.Transfer(scratch, "m_Avatar");
    }
    // The constant and the table hold no object references.
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting || TransferFunction::kIsDescribingLayout)
        transfer.Transfer(m_TOS, "m_TOS");
    // Waits until the whole object has been read and the allocator scope above has ended;
    // SettleConstant names the avatar's allocator itself when it needs memory.
    if constexpr (TransferFunction::kIsReading)
        SettleConstant();
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Avatar)

namespace
{
template<class T>
void GiveDefaultRecord(OffsetPtr<T>& pointer, tavrine::memory::Allocator& allocator)
{
    // A pointer that is already set is left alone, so existing records are never replaced.
    if (pointer.IsNull())
        pointer.Set(tavrine::CreateRecords<T>(allocator, 1));
}

// The stored form never holds a null record pointer: a read gives each one a
// default record. Filling them in before compaction makes the avatar's
// constant the one a reload gives, so the stored size covers a reload exactly.
void GiveDefaultRecords(tavrine::AvatarConstant& constant, tavrine::memory::Allocator& allocator)
{
    GiveDefaultRecord(constant.m_AvatarSkeleton, allocator);
    GiveDefaultRecord(constant.m_AvatarSkeletonPose, allocator);
    GiveDefaultRecord(constant.m_DefaultPose, allocator);
    GiveDefaultRecord(constant.m_Human, allocator);
    // The nested pointers can be filled only once the human record exists. A generic avatar gets
    // such a record too, which is why GetHuman also looks at the node count of its skeleton.
    if (tavrine::Human* human = constant.m_Human.Get())
    {
        GiveDefaultRecord(human->m_Skeleton, allocator);
        GiveDefaultRecord(human->m_SkeletonPose, allocator);
        GiveDefaultRecord(human->m_LeftHand, allocator);
        GiveDefaultRecord(human->m_RightHand, allocator);
    }
    GiveDefaultRecord(constant.m_RootMotionSkeleton, allocator);
    GiveDefaultRecord(constant.m_RootMotionSkeletonPose, allocator);
}
} // namespace

void Avatar::SetAvatarConstant(const tavrine::AvatarConstant& constant, const TOSMap::Table& table)
{
    // The given constant may live anywhere, this avatar's own allocator
    // included: it is copied out before that allocator is reset.
    tavrine::memory::ChainedAllocator scratch(4096, kMemTempAlloc);
    size_t length = 0;
    tavrine::AvatarConstant* completed = tavrine::CopyBlob(const_cast<tavrine::AvatarConstant&>(constant), scratch, length);
    // The given table may be this avatar's own m_TOS, so it is copied before anything of the
    // avatar changes.
    const TOSMap::Table names = table;
    ReleaseConstant();
    if (completed != nullptr)
    {
        GiveDefaultRecords(*completed, scratch);
        // The second copy packs the completed constant into the avatar's allocator and overwrites
        // length, so the stored size includes the default records added above.
        m_Avatar = tavrine::CopyBlob(*completed, m_Allocator, length);
    }
    // If either copy failed, the avatar ends up empty with size 0, yet it still takes the new
    // table and tells its users.
    m_AvatarSize = m_Avatar != nullptr ? (uint32_t)length : 0;
    m_TOS = names;
    NotifyUsers();
}

const tavrine::Human* Avatar::GetHuman() const
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull())
        return nullptr;
    const tavrine::Human* human = m_Avatar->m_Human.Get();
    // The single test for a human avatar: the queries below go through it, directly or by way of
    // GetHumanSkeletonIndex, so an empty or generic avatar gives their defaults.
    if (human->m_Skeleton.IsNull() || human->m_Skeleton->m_Count < 1)
        return nullptr;
    return human;
}

bool Avatar::IsHuman() const { return GetHuman() != nullptr; }

bool Avatar::HasRootMotionBone() const { return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1; }

float Avatar::GetHumanScale() const
{
    const tavrine::Human* human = GetHuman();
    return human != nullptr ? human->m_Scale : 1.0f;
}

float Avatar::GetLeftFeetBottomHeight() const
{
    const tavrine::Human* human = GetHuman();
    return human != nullptr ? tavrine::HumanFootBottomHeight(*human, true) : 0.0f;
}

float Avatar::GetRightFeetBottomHeight() const
{
    const tavrine::Human* human = GetHuman();
    return human != nullptr ? tavrine::HumanFootBottomHeight(*human, false) : 0.0f;
}

// The result is a node of the human skeleton, not of the avatar skeleton. Bone numbers run through
// the body, then the left hand, then the right hand.
int32_t Avatar::GetHumanSkeletonIndex(int bone) const
{
    const tavrine::Human* human = GetHuman();
    if (human == nullptr || bone < 0 || bone >= HumanTrait::BoneCount())
        return -1;
    if (bone < tavrine::kBodyBoneCount)
        return human->m_HumanBoneIndex[(size_t)bone];
    const int finger = bone - tavrine::kBodyBoneCount;
    // Bone kBodyBoneCount + kHandBoneCount gives finger = kHandBoneCount, so it belongs to the
    // right hand and reads entry 0 there.
    const bool left = finger < tavrine::kHandBoneCount;
    const tavrine::Hand* hand = left ? (human->m_HasLeftHand ? human->m_LeftHand.Get() : nullptr)
                                     : (human->m_HasRightHand ? human->m_RightHand.Get() : nullptr);
    if (hand == nullptr)
        return -1;
    return hand->m_HandBoneIndex[(size_t)(left ? finger : finger - tavrine::kHandBoneCount)];
}

const tavrine::Axes* Avatar::BoneAxes(int bone) const
{
    const int32_t node = GetHumanSkeletonIndex(bone);
    if (node < 0)
        return nullptr;
    // GetHuman can't be null here, since GetHumanSkeletonIndex answers -1 without a human. Callers
    // still have to test the result, as a node may have no axes.
    return tavrine::Skeleton::NodeAxes(*GetHuman()->m_Skeleton, node);
}

float Avatar::GetAxisLength(int bone) const
{
    const tavrine::Axes* axes = BoneAxes(bone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

float4 Avatar::GetPreRotation(int bone) const
{
    const tavrine::Axes* axes = BoneAxes(bone);
    return axes != nullptr ? math::normalizeQuat(axes->m_PreQ) : math::quatIdentity();
}

float4 Avatar::GetPostRotation(int bone) const
{
    const tavrine::Axes* axes = BoneAxes(bone);
    return axes != nullptr ? math::normalizeQuat(axes->m_PostQ) : math::quatIdentity();
}

float4 Avatar::GetLimitSign(int bone) const
{
    const tavrine::Axes* axes = BoneAxes(bone);
    return axes != nullptr ? float4{ axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z, 0.0f } : float4{ 1, 1, 1, 0 };
}

// Turns three muscle values into a rotation: each is scaled to an angle by its limit, turned into
// a half-angle tangent and given the sign of its lane.
float4 Avatar::GetZYRoll(int bone, const float4& uvw) const
{
    const tavrine::Axes* axes = BoneAxes(bone);
    if (axes == nullptr)
        return math::quatIdentity();
    float t[3];
    for (int i = 0; i < 3; ++i)
    {
        const float a = AvatarScaleByLimit(AvatarLane(uvw, i), AvatarLane(axes->m_Limit.m_Min, i), AvatarLane(axes->m_Limit.m_Max, i));
        t[i] = AvatarHalfTangent(a) * AvatarSignOf(AvatarLane(axes->m_Sgn, i));
    }
    const float x = t[0], y = t[1], z = t[2];
    // This is the swing (0, y, z, 1) times the twist (x, 0, 0, 1), multiplied out. Tangents 0.1,
    // 0.2 and 0.3 give (0.1, 0.23, 0.28, 1) before normalising.
    return math::normalizeQuat(math::normalizeQuat({ x, y + x * z, z - x * y, 1.0f }));
}

float4 Avatar::GetZYPostQ(int bone, const float4& parentRotation, const float4& rotation) const
{
    const tavrine::Axes* axes = BoneAxes(bone);
    if (axes == nullptr)
        return math::quatIdentity();
    const float4 local = math::normalizeQuat(math::quatMul(math::quatConj(parentRotation), rotation));
    // Takes the local rotation into the frame of the bone's axes, where x is the twist and y and z
    // are the swing to be kept.
    const float4 d = math::normalizeQuat(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), local), axes->m_PostQ));
    const float4& min = axes->m_Limit.m_Min;
    const float4& max = axes->m_Limit.m_Max;
    float4 swing;
    if (axes->m_Type == 3)
    {
        // k is half the sine of the pitch: a turn of 30 degrees about y gives 0.25, and asin(0.5)
        // gives the 30 degrees back. Near 0.5 either way yaw can't be told from twist, so it is
        // set to 0.
        const float k = d.w * d.y - d.z * d.x;
        float pitch, yaw;
        if (k >= 0.4999989867f)
            pitch = 1.57079637f, yaw = 0.0f;
        else if (k <= -0.4999989867f)
            pitch = -1.57079637f, yaw = 0.0f;
        else
        {
            pitch = std::asin(2.0f * k);
            yaw = std::atan2(2.0f * (d.w * d.z + d.x * d.y), 1.0f - 2.0f * (d.y * d.y + d.z * d.z));
        }
        pitch = AvatarDivideByLimit(pitch, min.y, max.y);
        yaw = AvatarDivideByLimit(yaw, min.z, max.z);
        // Pitch is applied first, then yaw. The turn about x is left out, which removes the twist.
        swing = math::quatMul(AvatarAxisRotation(2, yaw), AvatarAxisRotation(1, pitch));
    }
    else
    {
        const float X = d.x / d.w, Y = d.y / d.w, Z = d.z / d.w;
        const float twist = 1.0f + X * X;
        float ty = Y, tz = Z;
        // Type 1 undoes the product built in GetZYRoll: X = 0.1, Y = 0.23 and Z = 0.28 give back
        // 0.2 and 0.3. Type 2 does the same for a twist multiplied on the other side, and other
        // types use Y and Z as they are.
        if (axes->m_Type == 1)
            ty = (Y - X * Z) / twist, tz = (Z + X * Y) / twist;
        else if (axes->m_Type == 2)
            ty = (Y + X * Z) / twist, tz = (Z - X * Y) / twist;
        float lanes[2];
        const float tangents[2] = { ty, tz };
        for (int i = 0; i < 2; ++i)
        {
            const int lane = i + 1;
            const float s = AvatarSignOf(AvatarLane(axes->m_Sgn, lane));
            float a = s * 2.0f * std::atan(tangents[i]);
            // A side whose limit is 0 is locked, so its lane drops to 0. The sign is applied once
            // before this test and once after it, so it decides which side is tested without
            // changing the direction of the result.
            if ((a < 0.0f && AvatarLane(min, lane) == 0.0f) || (a >= 0.0f && AvatarLane(max, lane) == 0.0f))
                a = 0.0f;
            lanes[i] = s * AvatarHalfTangent(a);
        }
        swing = math::normalizeQuat({ 0.0f, lanes[0], lanes[1], 1.0f });
    }
    // m_PostQ is not multiplied back in, so the result is the frame of the bone's axes after the
    // swing, not the rotation of the bone itself.
    return math::normalizeQuat(math::quatMul(math::quatMul(parentRotation, axes->m_PreQ), swing));
}

bool Avatar::HasCollider(int bone) const
{
    const tavrine::Human* human = GetHuman();
    return human != nullptr && bone >= 0 && bone < tavrine::kBodyBoneCount &&
           human->m_ColliderIndex[(size_t)bone] != -1;
}

void Avatar::SetParameter(int parameter, float value)
{
    if (GetHuman() == nullptr)
        return;
    tavrine::Human& human = *m_Avatar->m_Human;
    // The order of this array is the parameter numbering: 0 sets m_ArmTwist and 6 sets
    // m_FeetSpacing. Moving an entry changes what callers set.
    float* const fields[] = { &human.m_ArmTwist,   &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                              &human.m_ArmStretch, &human.m_LegStretch,   &human.m_FeetSpacing };
    if (parameter >= 0 && parameter < (int)(sizeof(fields) / sizeof(fields[0])))
        *fields[parameter] = value;
}

void Avatar::SetMuscleMinMax(int muscle, float minimumDegrees, float maximumDegrees)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    const int32_t node = GetHumanSkeletonIndex(bone);
    if (node < 0)
        return;
    tavrine::Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    const tavrine::Axes* found = tavrine::Skeleton::NodeAxes(skeleton, node);
    if (found == nullptr)
        return;
    // The axes live in this avatar's own constant, so they can be written in place, and neither
    // its size nor its layout changes.
    tavrine::Axes& axes = const_cast<tavrine::Axes&>(*found);
    // A muscle is one lane of its bone's axes, found by asking each lane for its muscle number.
    // Limits of -40 and 40 degrees are stored as about -0.698 and 0.698.
    for (int d = 0; d < 3; ++d)
        if (HumanTrait::MuscleFromBone(bone, d) == muscle)
        {
            AvatarLane(axes.m_Limit.m_Min, d) = minimumDegrees * kAvatarDegreesToRadians;
            AvatarLane(axes.m_Limit.m_Max, d) = maximumDegrees * kAvatarDegreesToRadians;
        }
}

Object* Avatar::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Avatar>(label, creationMode); }

void Avatar::RegisterClass()
{
    RegisterClassWithBase(kClassAvatar, kClassNamedObject, NamedObject::RegisterClass, "Avatar", sizeof(Avatar), Factory,
                          false);
}

void RegisterClass_Avatar() { RegisterClassCallbacks(kClassAvatar, Avatar::RegisterClass, nullptr, nullptr, nullptr); }
