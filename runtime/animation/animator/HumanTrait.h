// The fixed vocabulary of the human avatar as the avatar builder, the avatar
// queries and scripts see it: the 54 human bones (24 body bones, then 15 per
// hand) and the 92 muscles (52 body muscles, then 20 per hand), their names,
// parents, required flags, the muscle/bone-axis mapping and default limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HumanTrait
{
constexpr int kMuscleCount = 92;
constexpr int kBoneCount = 54;

inline int MuscleCount() { return kMuscleCount; }
inline int BoneCount() { return kBoneCount; }
inline int BodyBoneCount() { return 24; }
inline int LeftFingerBoneCount() { return 15; }
inline int RightFingerBoneCount() { return 15; }

// The name lists exist from the animation module's set-up to its clean-up.
void InitializeNames();
void CleanupNames();
std::vector<std::string> MuscleNames();
std::vector<std::string> BoneNames();

const char* BodyBoneName(int bone);
// "Left " or "Right " alone for k outside 0 to 14.
std::string LeftFingerBoneName(int k);
std::string RightFingerBoneName(int k);

// −1 out of range.
int BoneFromMuscle(int muscle);
int MuscleFromBone(int bone, int axis);
bool RequiredBone(int bone);
int RequiredBoneCount();
int GetParentBone(int bone);
// Degrees; 0 out of range.
float GetMuscleDefaultMin(int muscle);
float GetMuscleDefaultMax(int muscle);
} // namespace HumanTrait
