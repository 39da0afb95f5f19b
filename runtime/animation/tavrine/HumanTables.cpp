// The human body tables: constant data built into the program.
#include "runtime/animation/tavrine/HumanTables.h"

namespace tavrine
{
namespace
{
// One row per body bone, indexed by the bone number. An entry of -1 in muscle means that no muscle
// drives that axis.
struct BodyBoneRow
{
    const char* name;
    // The defaults add up to 82.5. Eyes and jaw have 0, so they add nothing to a sum weighted by
    // mass.
    float mass;
    // For LeftUpperLeg, { 20, 19, 18 } puts the twist on x, in-out on y and front-back on z, as
    // the entries of kMuscleNames at those indices show.
    int8_t muscle[3]; // per axis x, y, z
};

// Row order is the bone numbering and must match kBodyDefaultAxes. The muscle indices 0 to 51 each
// occur exactly once, which is what makes the reverse search in BodyMuscleToBone unambiguous. If
// kBodyBoneCount grew without a new row, the language would fill that row with zeros: a null name
// and muscle 0 on all three axes, not -1.
const BodyBoneRow kBodyBones[kBodyBoneCount] = {
    { "Hips", 12.0f, { -1, -1, -1 } },
    { "LeftUpperLeg", 10.0f, { 20, 19, 18 } },
    { "RightUpperLeg", 10.0f, { 28, 27, 26 } },
    { "LeftLowerLeg", 4.0f, { 22, -1, 21 } },
    { "RightLowerLeg", 4.0f, { 30, -1, 29 } },
    { "LeftFoot", 0.8f, { -1, 24, 23 } },
    { "RightFoot", 0.8f, { -1, 32, 31 } },
    { "Spine", 2.5f, { 2, 1, 0 } },
    { "Chest", 24.0f, { 5, 4, 3 } },
    { "Neck", 1.0f, { 8, 7, 6 } },
    { "Head", 4.0f, { 11, 10, 9 } },
    { "LeftShoulder", 0.5f, { -1, 35, 34 } },
    { "RightShoulder", 0.5f, { -1, 44, 43 } },
    { "LeftUpperArm", 2.0f, { 38, 37, 36 } },
    { "RightUpperArm", 2.0f, { 47, 46, 45 } },
    { "LeftLowerArm", 1.5f, { 40, -1, 39 } },
    { "RightLowerArm", 1.5f, { 49, -1, 48 } },
    { "LeftHand", 0.5f, { -1, 42, 41 } },
    { "RightHand", 0.5f, { -1, 51, 50 } },
    { "LeftToes", 0.2f, { -1, -1, 25 } },
    { "RightToes", 0.2f, { -1, -1, 33 } },
    { "LeftEye", 0.0f, { -1, 13, 12 } },
    { "RightEye", 0.0f, { -1, 15, 14 } },
    { "Jaw", 0.0f, { -1, 17, 16 } },
};
// The position in this list is the muscle index used in kBodyBones, so an entry can't be moved
// without changing that table. The left leg fills 18 to 25 and the right leg follows 8 higher; the
// left arm fills 34 to 42 and the right arm follows 9 higher. "Left Foot Up-Down" is 23 and its
// right counterpart 31.
const char* const kMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};
// Rows follow the order of kBodyBones. Apart from Hips, an axis with no muscle there has 0 in both
// the third and the fourth group, and an axis with a muscle has a range around 0, so the two
// tables need to change together. Left and right rows share those two groups; their differences
// lie in the signs of the fifth group and, for the upper and lower arms, of the first. The first
// group is not always of unit length.
const DefaultAxes kBodyDefaultAxes[kBodyBoneCount] = {
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { -1.0f, 0.0f, 0.0f, 0.0f }, { -40.0f, -40.0f, -40.0f, 0.0f }, { 40.0f, 40.0f, 40.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // Hips
    { { -0.268f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { -60.0f, -60.0f, -90.0f, 0.0f }, { 60.0f, 60.0f, 50.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // LeftUpperLeg
    { { -0.268f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { -60.0f, -60.0f, -90.0f, 0.0f }, { 60.0f, 60.0f, 50.0f, 0.0f }, { -1.0f, -1.0f, 1.0f, 1.0f }, 1, 0 }, // RightUpperLeg
    { { 0.839f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { -90.0f, 0.0f, -80.0f, 0.0f }, { 90.0f, 0.0f, 80.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 0 }, // LeftLowerLeg
    { { 0.839f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { -90.0f, 0.0f, -80.0f, 0.0f }, { 90.0f, 0.0f, 80.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, 1.0f }, 1, 0 }, // RightLowerLeg
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, -30.0f, -50.0f, 0.0f }, { 0.0f, 30.0f, 50.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, -2 }, // LeftFoot
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, -30.0f, -50.0f, 0.0f }, { 0.0f, 30.0f, 50.0f, 0.0f }, { 1.0f, -1.0f, 1.0f, 1.0f }, 1, -2 }, // RightFoot
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { -1.0f, 0.0f, 0.0f, 0.0f }, { -40.0f, -40.0f, -40.0f, 0.0f }, { 40.0f, 40.0f, 40.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // Spine
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { -1.0f, 0.0f, 0.0f, 0.0f }, { -40.0f, -40.0f, -40.0f, 0.0f }, { 40.0f, 40.0f, 40.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // Chest
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { -1.0f, 0.0f, 0.0f, 0.0f }, { -40.0f, -40.0f, -40.0f, 0.0f }, { 40.0f, 40.0f, 40.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // Neck
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { -1.0f, 0.0f, 0.0f, 0.0f }, { -40.0f, -40.0f, -40.0f, 0.0f }, { 40.0f, 40.0f, 40.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 2 }, // Head
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -15.0f, -15.0f, 0.0f }, { 0.0f, 15.0f, 30.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 0 }, // LeftShoulder
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -15.0f, -15.0f, 0.0f }, { 0.0f, 15.0f, 30.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // RightShoulder
    { { 0.0f, 0.268f, 0.364f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { -90.0f, -100.0f, -60.0f, 0.0f }, { 90.0f, 100.0f, 100.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 0 }, // LeftUpperArm
    { { 0.0f, -0.268f, -0.364f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { -90.0f, -100.0f, -60.0f, 0.0f }, { 90.0f, 100.0f, 100.0f, 0.0f }, { -1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // RightUpperArm
    { { 0.0f, 0.839f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { -90.0f, 0.0f, -80.0f, 0.0f }, { 90.0f, 0.0f, 80.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 0 }, // LeftLowerArm
    { { 0.0f, -0.839f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { -90.0f, 0.0f, -80.0f, 0.0f }, { 90.0f, 0.0f, 80.0f, 0.0f }, { -1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // RightLowerArm
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -40.0f, -80.0f, 0.0f }, { 0.0f, 40.0f, 80.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 0 }, // LeftHand
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -40.0f, -80.0f, 0.0f }, { 0.0f, 40.0f, 80.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 0 }, // RightHand
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -50.0f, 0.0f }, { 0.0f, 0.0f, 50.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 3 }, // LeftToes
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -50.0f, 0.0f }, { 0.0f, 0.0f, 50.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 1, 3 }, // RightToes
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, -20.0f, -10.0f, 0.0f }, { 0.0f, 20.0f, 15.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 3 }, // LeftEye
    { { 0.0f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, -20.0f, -10.0f, 0.0f }, { 0.0f, 20.0f, 15.0f, 0.0f }, { 1.0f, -1.0f, -1.0f, 1.0f }, 1, 3 }, // RightEye
    { { 0.09f, 0.0f, 0.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, -10.0f, -10.0f, 0.0f }, { 0.0f, 10.0f, 10.0f, 0.0f }, { 1.0f, 1.0f, -1.0f, 1.0f }, 1, 3 }, // Jaw
};
// Rows run finger by finger, with three phalanges each, so the index is 3 × finger + phalanx: Ring
// Intermediate is 3 × 3 + 1 = 10. A single table covers a hand, with no left or right version.
// Only the proximal rows have a range on y, which agrees with FingerBoneAxisToHandMuscle giving a
// spread muscle to that phalanx alone. The x range is 0 in every row.
const DefaultAxes kHandDefaultAxes[kHandBoneCount] = {
    { { 0.0f, 0.125f, 0.125f, 1.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, -25.0f, -20.0f, 0.0f }, { 0.0f, 25.0f, 20.0f, 0.0f }, { -1.0f, -1.0f, 1.0f, -1.0f }, 1, 0 }, // Thumb Proximal
    { { 0.0f, -0.2f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -40.0f, 0.0f }, { 0.0f, 0.0f, 35.0f, 0.0f }, { -1.0f, 1.0f, 1.0f, -1.0f }, 1, 0 }, // Thumb Intermediate
    { { 0.0f, -0.2f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -40.0f, 0.0f }, { 0.0f, 0.0f, 35.0f, 0.0f }, { -1.0f, 1.0f, 1.0f, -1.0f }, 1, 0 }, // Thumb Distal
    { { 0.0f, 0.08f, 0.3f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -20.0f, -50.0f, 0.0f }, { 0.0f, 20.0f, 50.0f, 0.0f }, { -1.0f, -1.0f, -1.0f, -1.0f }, 1, 0 }, // Index Proximal
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Index Intermediate
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Index Distal
    { { 0.0f, 0.04f, 0.3f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -7.5f, -50.0f, 0.0f }, { 0.0f, 7.5f, 50.0f, 0.0f }, { -1.0f, -1.0f, -1.0f, -1.0f }, 1, 0 }, // Middle Proximal
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Middle Intermediate
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Middle Distal
    { { 0.0f, -0.04f, 0.3f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -7.5f, -50.0f, 0.0f }, { 0.0f, 7.5f, 50.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Ring Proximal
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Ring Intermediate
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Ring Distal
    { { 0.0f, -0.08f, 0.3f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, -20.0f, -50.0f, 0.0f }, { 0.0f, 20.0f, 50.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Little Proximal
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Little Intermediate
    { { 0.0f, 0.0f, 0.33f, 1.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, -45.0f, 0.0f }, { 0.0f, 0.0f, 45.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, -1.0f }, 1, 0 }, // Little Distal
};

// This order is the finger number that the hand muscle and finger bone indices are built from.
const char* const kFingerNames[kFingerCount] = { "Thumb", "Index", "Middle", "Ring", "Little" };
const char* const kPhalanxNames[kPhalanxCount] = { "Proximal", "Intermediate", "Distal" };
// The spread sits at index 1, between the first and second bend, so the index is not the phalanx
// number. Both conversions between hand muscles and finger bones depend on this order.
const char* const kFingerDoFNames[kFingerDoFCount] = { "1 Stretched", "Spread", "2 Stretched", "3 Stretched" };

// Indexed by goal in the order of kLimbs: left foot, right foot, left hand, right hand. The feet
// share one value while the hands differ, and each row has unit length to within rounding.
const math::float4 kIKGoalOffsets[kIKGoalCount] = {
    { 0.5f, -0.5f, 0.5f, 0.5f },
    { 0.5f, -0.5f, 0.5f, 0.5f },
    { 0.707107f, 0.0f, 0.707107f, 0.0f },
    { 0.0f, 0.707107f, 0.0f, 0.707107f },
};
} // namespace

// The name, mass and default axes getters index their tables directly, so the caller must pass an
// index within range. The strings have static storage: they stay valid for the whole run and must
// not be freed.
const char* HumanBoneName(int bone) { return kBodyBones[bone].name; }
const char* MuscleName(int muscle) { return kMuscleNames[muscle]; }
const char* FingerName(int finger) { return kFingerNames[finger]; }
const char* PhalanxName(int phalanx) { return kPhalanxNames[phalanx]; }
const char* FingerDoFName(int dof) { return kFingerDoFNames[dof]; }
float HumanBoneDefaultMass(int bone) { return kBodyBones[bone].mass; }

// kRequiredHumanBones has one bit per bone, with bone 0 in the lowest. The range is tested first
// because shifting by a negative count is undefined; >> binds tighter than &, so the mask is
// shifted before the bit is picked.
bool HumanBoneIsRequired(int bone) { return bone >= 0 && bone < kBodyBoneCount && (kRequiredHumanBones >> bone & 1u) != 0; }

// A result of -1 stands both for an argument out of range and for an axis without a muscle. Bone 1
// with axis 2 gives 18, the front-back muscle of the left upper leg.
int32_t BodyBoneAxisToMuscle(int bone, int axis)
{
    if (bone < 0 || bone >= kBodyBoneCount || axis < 0 || axis > 2)
        return -1;
    return kBodyBones[bone].muscle[axis];
}

// A linear search through the table is the inverse of BodyBoneAxisToMuscle, though the axis is not
// returned: muscles 21 and 22 both give bone 3, LeftLowerLeg.
int32_t BodyMuscleToBone(int muscle)
{
    // This check is needed for the result too: without it, a muscle of -1 would match the unused
    // entries of the Hips row and return bone 0.
    if (muscle < 0 || muscle >= kBodyMuscleCount)
        return -1;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
            if (kBodyBones[bone].muscle[axis] == muscle)
                return bone;
    return -1;
}

// Bone 10, Ring Intermediate, on axis 2 splits into finger 3 and phalanx 1, which gives degree of
// freedom 2 and hand muscle 4 × 3 + 2 = 14. The result counts within one hand, not within the body
// muscles.
int32_t FingerBoneAxisToHandMuscle(int fingerBone, int axis)
{
    if (fingerBone < 0 || fingerBone >= kHandBoneCount)
        return -1;
    const int finger = fingerBone / kPhalanxCount, phalanx = fingerBone % kPhalanxCount;
    // The proximal phalanx bends on z and spreads on y; the others only bend.
    int dof = -1;
    // The later phalanges skip the spread slot: phalanx 1 maps to 2 and phalanx 2 to 3. An axis
    // other than 1 or 2 leaves dof at -1, so axis needs no range check.
    if (axis == 2)
        dof = phalanx == 0 ? 0 : phalanx + 1;
    else if (axis == 1 && phalanx == 0)
        dof = 1;
    return dof < 0 ? -1 : kFingerDoFCount * finger + dof;
}

// Inverse of FingerBoneAxisToHandMuscle, without the axis.
int32_t HandMuscleToFingerBone(int handMuscle)
{
    if (handMuscle < 0 || handMuscle >= kHandMuscleCount)
        return -1;
    const int finger = handMuscle / kFingerDoFCount, dof = handMuscle % kFingerDoFCount;
    // Degrees of freedom 0 and 1 both belong to the proximal phalanx, and the rest are shifted
    // down by one. Muscle 14 gives finger 3 and dof 2, hence bone 3 × 3 + 1 = 10.
    return kPhalanxCount * finger + (dof <= 1 ? 0 : dof - 1);
}

// The reference is to constant static data, so it can be kept for as long as the program runs.
const DefaultAxes& HumanBoneDefaultAxes(int bone) { return kBodyDefaultAxes[bone]; }
const DefaultAxes& HandBoneDefaultAxes(int fingerBone) { return kHandDefaultAxes[fingerBone]; }
math::float4 GetIKGoalConstant(int goal) { return kIKGoalOffsets[goal]; }
} // namespace tavrine
