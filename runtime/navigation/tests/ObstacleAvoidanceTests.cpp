// Sampled avoidance against its formulas: the pattern, the penalty terms of
// a head-on meeting worked out by hand, walls, and the crowd's set-up.
#include "runtime/navigation/core/ObstacleAvoidance.h"
#include "runtime/navigation/tests/CrowdTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
dtObstacleAvoidanceParams Pattern(int divs, int rings, int depth)
{
    dtObstacleAvoidanceParams p;
    p.adaptiveDivs = (uint8_t)divs;
    p.adaptiveRings = (uint8_t)rings;
    p.adaptiveDepth = (uint8_t)depth;
    return p;
}

const float kOrigin[3] = {0, 0, 0};

TEST(ObstacleAvoidance, WithoutObstaclesOrSpeedTheSamplerTakesNoSamples)
{
    dtObstacleAvoidanceQuery query;
    const dtObstacleAvoidanceParams params;
    const float vel[3] = {0.3f, 0, 0.1f}, dvel[3] = {1.25f, 0, -0.5f};
    float nvel[3] = {9, 9, 9};
    EXPECT_EQ(0, query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, vel, dvel, nvel, &params));
    EXPECT_EQ(1.25f, nvel[0]);
    EXPECT_EQ(0.0f, nvel[1]);
    EXPECT_EQ(-0.5f, nvel[2]) << "no neighbours: the desired velocity exactly";

    const float other[3] = {3, 0, 0};
    query.addCircle(other, 0.5f, 0.5f, vel, dvel);
    EXPECT_EQ(0, query.sampleVelocityAdaptive(kOrigin, 0.5f, 0.0f, vel, dvel, nvel, &params));
    EXPECT_EQ(0.0f, nvel[0]);
    EXPECT_EQ(0.0f, nvel[2]) << "desired speed 0";

    const dtObstacleAvoidanceParams none = Pattern(0, 0, 1);
    EXPECT_EQ(2, query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, vel, dvel, nvel, &none))
        << "the centre and one direction";
}

TEST(ObstacleAvoidance, HeadOnPairScoresEachSampleByTheFormulas)
{
    // Own agent at the origin moving +x at 1; the other 2 ahead coming back
    // at 1; equal priorities (weight 0.5), radii 0.5, vmax 1, default weights.
    dtObstacleAvoidanceQuery query;
    const dtObstacleAvoidanceParams params = Pattern(1, 1, 1);
    const float vel[3] = {1, 0, 0}, dvel[3] = {1, 0, 0};
    const float otherPos[3] = {2, 0, 0}, otherVel[3] = {-1, 0, 0};
    query.addCircle(otherPos, 0.5f, 0.5f, otherVel, otherVel);
    query.prepare(kOrigin, 0.5f, 1.0f, vel, dvel, &params);
    // dp = (1, 0, 0); dv x dp = 0 < 0.01, so np = (-dp.z, 0, dp.x) = (0, 0, 1).
    EXPECT_EQ(1.0f, query.getCircle(0).dp[0]);
    EXPECT_EQ(1.0f, query.getCircle(0).np[2]);

    // The pattern: res = 0.7 dvel, cr = 0.3; samples (0.7, 0) and (1.0, 0).
    // Relative velocity vab = vcand - (vel + 0.5 (otherVel - vel)) = vcand.
    // Side: min(0.5 + 0.5 vab.x, 2 vab.z) = 0. Sweep of radius 1 at s = 2:
    // a = vab.x^2, b = 2 vab.x, c = 3, htmin = (b - sqrt(b^2 - a c)) / a.
    auto expected = [](float vx) {
        const float a = vx * vx, b = 2 * vx, c = 3;
        const float tmin = (b - std::sqrt(b * b - a * c)) / a;
        const float devDes = 0.2f * std::fabs(vx - 1), devCur = 0.1f * std::fabs(vx - 1);
        return devDes + devCur + 0.8f * 0 + 1.0f / (0.1f + tmin * 0.5f);
    };
    const float slow[3] = {0.7f, 0, 0}, fast[3] = {1.0f, 0, 0};
    EXPECT_NEAR(expected(0.7f), query.samplePenalty(slow), 1e-5f); // 0.09 + 1 / (0.1 + 1/0.7 * 0.5)
    EXPECT_NEAR(expected(1.0f), query.samplePenalty(fast), 1e-5f); // 1 / 0.6
    EXPECT_LT(expected(0.7f), expected(1.0f));

    float nvel[3];
    EXPECT_EQ(2, query.sampleVelocityAdaptive(kOrigin, 0.5f, 1.0f, vel, dvel, nvel, &params));
    EXPECT_NEAR(0.7f, nvel[0], 1e-6f);
    EXPECT_EQ(0.0f, nvel[2]);
}

TEST(ObstacleAvoidance, ATouchedWallStopsOnlyMovesIntoIt)
{
    dtObstacleAvoidanceQuery query;
    const dtObstacleAvoidanceParams params;
    const float p[3] = {-1, 0, 0}, q[3] = {1, 0, 0};
    query.addSegment(p, q);
    const float into[3] = {0, 0, 1}, away[3] = {0, 0, -1};
    // Desired and current velocity equal the candidate: only the time term.
    query.prepare(kOrigin, 0.5f, 1.0f, into, into, &params);
    EXPECT_TRUE(query.getSegment(0).touch);
    EXPECT_FLOAT_EQ(1.0f / 0.1f, query.samplePenalty(into)) << "tmin 0";
    query.prepare(kOrigin, 0.5f, 1.0f, away, away, &params);
    EXPECT_FLOAT_EQ(1.0f / (0.1f + 2.0f * 0.5f), query.samplePenalty(away)) << "tmin the horizon";
}

TEST(ObstacleAvoidance, CrowdWeighsNeighboursByPriority)
{
    struct Case
    {
        int other;
        bool listed;
        float weight;
    };
    const Case cases[] = {{49, true, 0.5f}, {70, true, 1.0f}, {20, false, 0.0f}};
    for (const Case& c : cases)
    {
        CrowdOn on(HoledFloor());
        ASSERT_TRUE(on.ok);
        dtCrowdAgentParams own = AgentParams(0.5f, 2.0f, DT_CROWD_OBSTACLE_AVOIDANCE), other = own;
        own.obstacleAvoidanceType = 7; // beyond the five sets: read as the last
        other.priority = c.other;
        ASSERT_EQ(0, on.Add(1, 1, own));
        ASSERT_EQ(1, on.Add(1.6f, 1, other));
        on.crowd.collectActive();
        on.crowd.buildProximityGrid();
        on.crowd.findNeighbours(0);
        dtObstacleAvoidanceQuery* query = on.crowd.getObstacleAvoidanceQuery();
        on.crowd.computeAvoidance(0, query);
        ASSERT_EQ(c.listed ? 1 : 0, query->getCircleCount()) << c.other;
        if (c.listed)
            EXPECT_EQ(c.weight, query->getCircle(0).weight) << c.other;
    }
}
}
