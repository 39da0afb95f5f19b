// The human traits over the runtime's body tables.
#include "runtime/animation/animator/HumanTrait.h"

#include "runtime/animation/tavrine/HumanTables.h"

namespace HumanTrait
{
namespace
{
using namespace tavrine;

// Numbers all human bones in one range and all muscles in another, each ordered body, left hand,
// right hand, and converts between these numbers and the indices of the separate body and hand
// tables. The name lists exist only between InitializeNames and CleanupNames. The bone, muscle,
// parent and limit lookups don't use them and work at any time.
constexpr int kLeftFingerBase = kBodyBoneCount;                  // 24
constexpr int kRightFingerBase = kBodyBoneCount + kHandBoneCount; // 39
constexpr int kLeftFingerMuscleBase = kBodyMuscleCount;            // 52
constexpr int kRightFingerMuscleBase = kBodyMuscleCount + kHandMuscleCount; // 72

// Indexed by bone, with -1 for the root. Every parent has a lower index than its child, so a walk
// upward always ends. The finger chains hang off bones 17 and 18: 26 leads to 25, 24 and then 17.
const int8_t kParentBones[kBoneCount] = {
    -1, 0,  0,  1,  2,  3,  4,  0,  7,  8,  9,  8,  8,  11, 12, 13, 14, 15, 16, 5,  6,  10, 10, 10, 17, 24, 25,
    17, 27, 28, 17, 30, 31, 17, 33, 34, 17, 36, 37, 18, 39, 40, 18, 42, 43, 18, 45, 46, 18, 48, 49, 18, 51, 52,
};

std::vector<std::string>* gMuscleNames = nullptr;
std::vector<std::string>* gBoneNames = nullptr;

std::string FingerBoneName(const char* side, int k)
{
    std::string name = side;
    // An index outside the hand gives the bare side prefix, such as "Left " with its trailing
    // space.
    if (k < 0 || k >= kHandBoneCount)
        return name;
    return name + FingerName(k / kPhalanxCount) + " " + PhalanxName(k % kPhalanxCount);
}

std::string FingerMuscleName(const char* side, int k)
{
    // Does no range check; k must lie within one hand's muscles.
    return std::string(side) + FingerName(k / kFingerDoFCount) + " " + FingerDoFName(k % kFingerDoFCount);
}

const DefaultAxes& AxesOfBone(int bone)
{
    if (bone < kLeftFingerBase)
        return HumanBoneDefaultAxes(bone);
    // Both hands share one table: bones 25 and 40 both become hand bone 1.
    return HandBoneDefaultAxes(bone < kRightFingerBase ? bone - kLeftFingerBase : bone - kRightFingerBase);
}

float DefaultLimit(int muscle, bool maximum)
{
    if (muscle < 0 || muscle >= kMuscleCount)
        return 0.0f;
    const int bone = BoneFromMuscle(muscle);
    if (bone < 0)
        return 0.0f;
    const DefaultAxes& axes = AxesOfBone(bone);
    // Finds which axis of the bone this muscle turns by asking the reverse mapping for each one.
    // If none matches, the limit is 0.
    for (int axis = 0; axis < 3; ++axis)
        if (MuscleFromBone(bone, axis) == muscle)
            return maximum ? axes.max[axis] : axes.min[axis];
    return 0.0f;
}
} // namespace

void InitializeNames()
{
    // Dropping the old lists first lets a repeated call rebuild them without leaking.
    CleanupNames();
    gMuscleNames = new std::vector<std::string>();
    gBoneNames = new std::vector<std::string>();
    gMuscleNames->reserve(kMuscleCount);
    gBoneNames->reserve(kBoneCount);
    for (int i = 0; i < kMuscleCount; ++i)
    {
        if (i < kLeftFingerMuscleBase)
            gMuscleNames->push_back(MuscleName(i));
        else if (i < kRightFingerMuscleBase)
            gMuscleNames->push_back(FingerMuscleName("Left ", i - kLeftFingerMuscleBase));
        else
            gMuscleNames->push_back(FingerMuscleName("Right ", i - kRightFingerMuscleBase));
    }
    for (int i = 0; i < kBoneCount; ++i)
    {
        if (i < kLeftFingerBase)
            gBoneNames->push_back(HumanBoneName(i));
        else if (i < kRightFingerBase)
            gBoneNames->push_back(LeftFingerBoneName(i - kLeftFingerBase));
        else
            gBoneNames->push_back(RightFingerBoneName(i - kRightFingerBase));
    }
}

void CleanupNames()
{
    delete gMuscleNames;
    delete gBoneNames;
    // Reset so that the getters return empty lists and a second cleanup does nothing.
    gMuscleNames = nullptr;
    gBoneNames = nullptr;
}

// Returns a copy, which stays valid after CleanupNames.
std::vector<std::string> MuscleNames() { return gMuscleNames != nullptr ? *gMuscleNames : std::vector<std::string>(); }
std::vector<std::string> BoneNames() { return gBoneNames != nullptr ? *gBoneNames : std::vector<std::string>(); }

const char* BodyBoneName(int bone) { return bone >= 0 && bone < kBodyBoneCount ? HumanBoneName(bone) : ""; }
std::string LeftFingerBoneName(int k) { return FingerBoneName("Left ", k); }
std::string RightFingerBoneName(int k) { return FingerBoneName("Right ", k); }

int BoneFromMuscle(int muscle)
{
    if (muscle < 0)
        return -1;
    if (muscle < kLeftFingerMuscleBase)
        return BodyMuscleToBone(muscle);
    const bool left = muscle < kRightFingerMuscleBase;
    if (muscle >= kMuscleCount)
        return -1;
    const int finger = HandMuscleToFingerBone(muscle - (left ? kLeftFingerMuscleBase : kRightFingerMuscleBase));
    // A missing bone must stay -1: adding the left base of 24 would turn it into body bone 23. For
    // muscle 75 the right hand is asked for 3, and its answer is raised by 39.
    return finger < 0 ? -1 : finger + (left ? kLeftFingerBase : kRightFingerBase);
}

int MuscleFromBone(int bone, int axis)
{
    if (bone < 0)
        return -1;
    if (bone < kLeftFingerBase)
        return BodyBoneAxisToMuscle(bone, axis);
    if (bone >= kBoneCount)
        return -1;
    const bool left = bone < kRightFingerBase;
    const int muscle = FingerBoneAxisToHandMuscle(bone - (left ? kLeftFingerBase : kRightFingerBase), axis);
    // The same care as in BoneFromMuscle: -1 plus 52 would pass for body muscle 51.
    return muscle < 0 ? -1 : muscle + (left ? kLeftFingerMuscleBase : kRightFingerMuscleBase);
}

bool RequiredBone(int bone) { return HumanBoneIsRequired(bone); }

int RequiredBoneCount()
{
    int count = 0;
    // Covers the body bones only; finger bones are never counted.
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        count += HumanBoneIsRequired(bone) ? 1 : 0;
    return count;
}

// The root and an index out of range both give -1, so callers can't tell them apart by the result.
int GetParentBone(int bone) { return bone >= 0 && bone < kBoneCount ? kParentBones[bone] : -1; }

float GetMuscleDefaultMin(int muscle) { return DefaultLimit(muscle, false); }
float GetMuscleDefaultMax(int muscle) { return DefaultLimit(muscle, true); }
} // namespace HumanTrait
