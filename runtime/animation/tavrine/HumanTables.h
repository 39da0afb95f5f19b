// The fixed tables of the human body: the 24 body bones and 52 body muscles,
// the 15 finger bones and 20 muscles of each hand, which muscle turns which
// bone axis, the default frame and limits of every bone, and the orientation
// offsets of the four IK goals. Indices are not range-tested where noted.
#pragma once

#include "runtime/animation/tavrine/Blob.h"

#include <cstdint>

namespace tavrine
{
constexpr int kBodyBoneCount = 24;
constexpr int kBodyMuscleCount = 52;
constexpr int kHandBoneCount = 15;
constexpr int kHandMuscleCount = 20;
constexpr int kFingerCount = 5;
constexpr int kPhalanxCount = 3;
constexpr int kFingerDoFCount = 4;
constexpr int kIKGoalCount = 4;
constexpr uint32_t kRequiredHumanBones = 0x7E4FF;

// A bone's default joint frame and limits: pre-rotation (not normalised),
// post vector, limits in degrees (lanes x, y, z = axes 0, 1, 2), signs, the
// decomposition kind and the axis code that picks the frame's main axis.
struct DefaultAxes
{
    float preQ[4];
    float postQ[4];
    float min[4];
    float max[4];
    float sgn[4];
    int32_t type;
    int32_t axisCode;
};
static_assert(sizeof(DefaultAxes) == 88, "the record's stored size");

const char* HumanBoneName(int bone);
const char* MuscleName(int muscle);
const char* FingerName(int finger);
const char* PhalanxName(int phalanx);
const char* FingerDoFName(int dof);
float HumanBoneDefaultMass(int bone);

bool HumanBoneIsRequired(int bone);
// −1 for a bone above 23, an axis above 2, or an axis without a muscle.
int32_t BodyBoneAxisToMuscle(int bone, int axis);
// −1 for a muscle above 51.
int32_t BodyMuscleToBone(int muscle);
// Hand muscle = 4 × finger + degree of freedom; −1 where the axis has none.
int32_t FingerBoneAxisToHandMuscle(int fingerBone, int axis);
int32_t HandMuscleToFingerBone(int handMuscle);

const DefaultAxes& HumanBoneDefaultAxes(int bone);
const DefaultAxes& HandBoneDefaultAxes(int fingerBone);
// Goals 0 left foot, 1 right foot, 2 left hand, 3 right hand.
math::float4 GetIKGoalConstant(int goal);
} // namespace tavrine
