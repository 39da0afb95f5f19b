// The human body tables: bone and muscle mappings, required bones, default
// axes rows and IK goal offsets.
#include "runtime/animation/tavrine/HumanTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrine;

// The two directions of each mapping are first checked against each other, then against fixed
// values. The fixed values matter because the same mistake made in both directions would still
// pass the round trip.
TEST(TavrineHumanTables, BoneAndMuscleMappingsRoundTrip)
{
    int musclesSeen = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
        {
            const int muscle = BodyBoneAxisToMuscle(bone, axis);
            // A negative muscle marks an axis that no muscle turns, so it is neither counted nor
            // looked up in the inverse.
            if (muscle < 0)
                continue;
            ++musclesSeen;
            EXPECT_EQ(BodyMuscleToBone(muscle), bone) << MuscleName(muscle);
        }
    // The inverse check above cannot notice a muscle that no axis yields; this count falls short
    // when one is left out.
    EXPECT_EQ(musclesSeen, kBodyMuscleCount) << "every body muscle turns one bone axis";
    for (int muscle = 0; muscle < kHandMuscleCount; ++muscle)
    {
        // The hand mapping is walked from the muscle side, so a muscle that its own finger bone
        // does not list on one of the three axes fails here.
        const int bone = HandMuscleToFingerBone(muscle);
        bool found = false;
        for (int axis = 0; axis < 3; ++axis)
            found |= FingerBoneAxisToHandMuscle(bone, axis) == muscle;
        EXPECT_TRUE(found) << muscle;
    }

    struct Case
    {
        int32_t got, expected;
        const char* what;
    };
    // Finger bones run three to a finger and hand muscles four. Index intermediate is bone 1 * 3 +
    // 1 = 4 and its stretch is muscle 1 * 4 + 2 = 6; little proximal is bone 4 * 3 = 12 and its
    // spread is muscle 4 * 4 + 1 = 17. Bone 24, axis 3 and muscle 52 lie one past the last valid
    // index.
    const Case cases[] = {
        { BodyBoneAxisToMuscle(0, 0), -1, "hips x" },
        { BodyBoneAxisToMuscle(0, 1), -1, "hips y" },
        { BodyBoneAxisToMuscle(0, 2), -1, "hips z" },
        { BodyBoneAxisToMuscle(24, 0), -1, "bone 24" },
        { BodyBoneAxisToMuscle(1, 3), -1, "axis 3" },
        { BodyBoneAxisToMuscle(14, 0), 47, "right arm twist" },
        { BodyMuscleToBone(52), -1, "muscle 52" },
        { BodyMuscleToBone(25), 19, "left toes" },
        { FingerBoneAxisToHandMuscle(4, 2), 6, "index intermediate z" },
        { FingerBoneAxisToHandMuscle(4, 1), -1, "index intermediate y" },
        { FingerBoneAxisToHandMuscle(12, 1), 17, "little proximal spread" },
        { FingerBoneAxisToHandMuscle(3, 0), -1, "no finger twist" },
        { HandMuscleToFingerBone(19), 14, "little 3 stretched" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    int required = 0;
    // The loop runs one past the last body bone, so an index out of range that counted as required
    // would raise the total above 15.
    for (int bone = 0; bone < kBodyBoneCount + 1; ++bone)
        required += HumanBoneIsRequired(bone) ? 1 : 0;
    EXPECT_EQ(required, 15);
    EXPECT_FALSE(HumanBoneIsRequired(8)) << "chest";
    EXPECT_TRUE(HumanBoneIsRequired(10)) << "head";
    EXPECT_STREQ(HumanBoneName(19), "LeftToes");
    EXPECT_STREQ(MuscleName(51), "Right Hand In-Out");
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalanxName(1), "Intermediate");
    EXPECT_STREQ(FingerDoFName(2), "2 Stretched");
    EXPECT_FLOAT_EQ(HumanBoneDefaultMass(8), 24.0f);
}

TEST(TavrineHumanTables, DefaultAxesAndGoalOffsets)
{
    struct Row
    {
        bool hand;
        int bone;
        DefaultAxes expected;
    };
    // The vectors are the table's raw numbers, not unit length: { 0.839, 0, 0, 1 } is about 1.31
    // long. Limits need not be symmetric, as the third lane of bone 14 shows with -60 and 100.
    const Row rows[] = {
        { false, 0, { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 0 } },
        { false, 4, { { 0.839f, 0, 0, 1 }, { 1, 0, 0, 0 }, { -90, 0, -80, 0 }, { 90, 0, 80, 0 }, { -1, 1, -1, 1 }, 1, 0 } },
        { false, 6, { { 0, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -30, -50, 0 }, { 0, 30, 50, 0 }, { 1, -1, 1, 1 }, 1, -2 } },
        { false, 14, { { 0, -0.268f, -0.364f, 1 }, { 0, 0, 1, 0 }, { -90, -100, -60, 0 }, { 90, 100, 100, 0 }, { -1, 1, 1, 1 }, 1, 0 } },
        { false, 10, { { 0, 0, 0, 1 }, { -1, 0, 0, 0 }, { -40, -40, -40, 0 }, { 40, 40, 40, 0 }, { 1, 1, 1, 1 }, 1, 2 } },
        { false, 23, { { 0.09f, 0, 0, 1 }, { 1, 0, 0, 0 }, { 0, -10, -10, 0 }, { 0, 10, 10, 0 }, { 1, 1, -1, 1 }, 1, 3 } },
        { true, 0, { { 0, 0.125f, 0.125f, 1 }, { 0, 1, 0, 0 }, { 0, -25, -20, 0 }, { 0, 25, 20, 0 }, { -1, -1, 1, -1 }, 1, 0 } },
        { true, 6, { { 0, 0.04f, 0.3f, 1 }, { 0, 0, 1, 0 }, { 0, -7.5f, -50, 0 }, { 0, 7.5f, 50, 0 }, { -1, -1, -1, -1 }, 1, 0 } },
        { true, 14, { { 0, 0, 0.33f, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, -1 }, 1, 0 } },
    };
    for (const Row& row : rows)
    {
        // Finger bones are numbered from 0 within one hand here, so the flag, not the number,
        // picks the table.
        const DefaultAxes& got = row.hand ? HandBoneDefaultAxes(row.bone) : HumanBoneDefaultAxes(row.bone);
        // The comparison is by bytes, so it allows no rounding, and 0.0 and -0.0 count as
        // different.
        EXPECT_EQ(std::memcmp(&got, &row.expected, sizeof(DefaultAxes)), 0) << (row.hand ? "finger " : "bone ") << row.bone;
    }
    const math::float4 leftHand = GetIKGoalConstant(2), rightFoot = GetIKGoalConstant(1);
    EXPECT_FLOAT_EQ(leftHand.x, 0.707107f);
    EXPECT_FLOAT_EQ(leftHand.w, 0.0f);
    EXPECT_FLOAT_EQ(rightFoot.y, -0.5f);
}
