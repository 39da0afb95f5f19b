// Velocity sampling that keeps an agent clear of its neighbours and walls:
// candidates on rings around a biased desired velocity are scored by how far
// they stray from the desired and current velocities, which side they pass
// on and how soon they would hit something; the best one is refined.
#pragma once

#include <cstdint>

struct dtObstacleAvoidanceParams
{
    float velBias = 0.7f;
    float weightDesVel = 0.2f;
    float weightCurVel = 0.1f;
    float weightSide = 0.8f;
    float weightToi = 1.0f;
    float reserved = 0.0f;
    float horizTime = 2.0f;
    uint8_t gridSize = 0;
    uint8_t adaptiveDivs = 7;
    uint8_t adaptiveRings = 3;
    uint8_t adaptiveDepth = 3;
};

class dtObstacleAvoidanceQuery
{
public:
    static const int kMaxCircles = 8;
    static const int kMaxSegments = 8;
    static const int kMaxPatternPoints = 1 + 32 * 4;

    struct Circle
    {
        float p[3], vel[3], rad, weight, dvel[3], dp[3], np[3];
    };
    struct Segment
    {
        float p[3], q[3];
        bool touch;
    };

    void reset();
    void addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);

    // Returns the samples scored; nvel receives the chosen velocity.
    int sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel, float* nvel,
                               const dtObstacleAvoidanceParams* params);

    // The two halves of a sample's scoring, apart for checking by hand:
    // prepare once per agent, then the penalty of each candidate.
    void prepare(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                 const dtObstacleAvoidanceParams* params);
    float samplePenalty(const float* vcand) const;

    int getCircleCount() const { return m_ncircles; }
    const Circle& getCircle(int i) const { return m_circles[i]; }
    int getSegmentCount() const { return m_nsegments; }
    const Segment& getSegment(int i) const { return m_segments[i]; }

private:
    dtObstacleAvoidanceParams m_params;
    float m_invHorizTime = 0.5f;
    float m_invVmax = 0.0f;
    float m_pos[3] = {0, 0, 0}, m_vel[3] = {0, 0, 0}, m_dvel[3] = {0, 0, 0};
    float m_rad = 0.0f;
    Circle m_circles[kMaxCircles];
    int m_ncircles = 0;
    Segment m_segments[kMaxSegments];
    int m_nsegments = 0;
};
