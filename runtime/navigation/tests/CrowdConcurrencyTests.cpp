// The crowd's jobs on real worker threads: the same walk with and without
// workers ends in bit-identical positions.
#include "runtime/jobs/JobScheduler.h"
#include "runtime/navigation/tests/CrowdTestMeshes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Walk runs one fixed crowd scene on the scheduler it is given and flattens the final state to
// floats; the test calls it with no workers and with four, checks the job counts and compares the
// two results byte by byte.
const float kStep = 1.0f / 30.0f;

// 120 agents crossing the holed floor both ways with avoidance on.
std::vector<float> Walk(JobScheduler* scheduler, int* jobs)
{
    CrowdOn on(HoledFloor(), 4);
    EXPECT_TRUE(on.ok);
    on.crowd.setJobScheduler(scheduler);
    dtCrowdAgentParams p = AgentParams(0.15f, 1.5f, DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_BRAKING);
    for (int i = 0; i < 120; ++i)
    {
        p.obstacleAvoidanceType = (uint8_t)(i % 5);
        p.priority = i % 3;
        // Ten rows of twelve: rows 0 to 4 start at z 0.3 to 2.3 and rows 5 to 9 at z 5.7 to 7.7,
        // so nobody starts in the hole at z 3..5.
        const float x = 0.3f + 0.62f * (float)(i % 12), z = (i / 12) < 5 ? 0.3f + 0.5f * (float)(i / 12) : 5.7f + 0.5f * (float)(i / 12 - 5);
        const int a = on.Add(x, z, p);
        EXPECT_GE(a, 0);
        on.MoveTo(a, 7.7f - x, 8.0f - z);
    }
    on.Run(200, kStep);
    *jobs = on.crowd.getLastJobCount();
    std::vector<float> out;
    for (int i = 0; i < on.crowd.getAgentCapacity(); ++i)
        if (const dtCrowdAgent* ag = on.crowd.getAgent(i))
            out.insert(out.end(), {ag->npos[0], ag->npos[1], ag->npos[2], ag->vel[0], ag->vel[2]});
    return out;
}

TEST(CrowdConcurrency, WorkerCountDoesNotChangeTheResult)
{
    JobScheduler none(0, 16, -1), four(4, 16, -1);
    int jobsNone = 0, jobsFour = 0;
    const std::vector<float> a = Walk(&none, &jobsNone), b = Walk(&four, &jobsFour);
    EXPECT_EQ(1, jobsNone);
    // The second walk must really be split in two, or equal results would say nothing about the
    // workers.
    EXPECT_EQ(2, jobsFour);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, memcmp(a.data(), b.data(), a.size() * sizeof(float))) << "bit-identical";
}

}
