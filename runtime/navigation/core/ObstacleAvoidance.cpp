/*
 * Picks a velocity for one agent by scoring candidates against stored circles and segments. The
 * caller resets the query, adds the obstacles and then samples; sampling first runs the prepare
 * step, which caches the agent's state and each obstacle's derived values for the scoring.
 * Candidates lie in a ring pattern around a centre, and the lowest penalty becomes the centre of
 * the next, half-sized pass. The obstacles stay in the object until the next reset, so one query
 * serves one agent at a time. All motion is judged in the xz plane.
 */
#include "runtime/navigation/core/ObstacleAvoidance.h"

#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cmath>

namespace
{
inline float Dot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
inline float Perp2D(const float* u, const float* v) { return u[2] * v[0] - u[0] * v[2]; }
inline float Len2D(float x, float z) { return std::sqrt(x * x + z * z); }
const float kPi = 3.14159265358979323846f;
}

void dtObstacleAvoidanceQuery::reset()
{
    m_ncircles = 0;
    m_nsegments = 0;
}

void dtObstacleAvoidanceQuery::addCircle(const float* pos, float rad, float weight, const float* vel,
                                         const float* dvel)
{
    // Once the array is full, further circles are dropped without notice, so the order of adding
    // decides which ones count.
    if (m_ncircles >= kMaxCircles)
        return;
    Circle& c = m_circles[m_ncircles++];
    dtVcopy(c.p, pos);
    c.rad = rad;
    c.weight = weight;
    dtVcopy(c.vel, vel);
    dtVcopy(c.dvel, dvel);
    c.dp[0] = c.dp[1] = c.dp[2] = 0.0f;
    c.np[0] = c.np[1] = c.np[2] = 0.0f;
}

void dtObstacleAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (m_nsegments >= kMaxSegments)
        return;
    Segment& s = m_segments[m_nsegments++];
    dtVcopy(s.p, p);
    dtVcopy(s.q, q);
    s.touch = false;
}

// Works on the obstacles present at the time of the call, so it must come after the last add and
// before samplePenalty. vmax and horizTime are divisors and must not be zero.
void dtObstacleAvoidanceQuery::prepare(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                                       const dtObstacleAvoidanceParams* params)
{
    m_params = *params;
    m_invHorizTime = 1.0f / m_params.horizTime;
    m_invVmax = 1.0f / vmax;
    dtVcopy(m_pos, pos);
    dtVcopy(m_vel, vel);
    dtVcopy(m_dvel, dvel);
    m_rad = rad;
    for (int i = 0; i < m_ncircles; ++i)
    {
        Circle& c = m_circles[i];
        dtVsub(c.dp, c.p, pos);
        // Coincident centres give no direction; an x component of 1 keeps the division below away
        // from zero.
        if (dtVdot(c.dp, c.dp) < 0.00001f)
            c.dp[0] = 1.0f;
        const float len = std::sqrt(dtVdot(c.dp, c.dp));
        c.dp[0] /= len, c.dp[1] /= len, c.dp[2] /= len;
        float dv[3];
        dtVsub(dv, c.dvel, dvel);
        // The sign tells to which side the neighbour's desired velocity drifts relative to the
        // agent's, and np is set to point to that side. With dp = (1, 0, 0) and dv = (0, 0, -1), a
        // is 1 and np is (0, 0, -1). Near zero a fixed side is used, so two agents meeting head-on
        // get opposite np vectors and turn apart.
        const float a = dv[0] * c.dp[2] - c.dp[0] * dv[2];
        if (a < 0.01f)
            c.np[0] = -c.dp[2], c.np[1] = 0.0f, c.np[2] = c.dp[0];
        else
            c.np[0] = c.dp[2], c.np[1] = 0.0f, c.np[2] = -c.dp[0];
    }
    for (int i = 0; i < m_nsegments; ++i)
    {
        Segment& s = m_segments[i];
        float t;
        s.touch = distancePtSegSqr2D(pos, s.p, s.q, t) < 0.0001f;
    }
}

float dtObstacleAvoidanceQuery::samplePenalty(const float* vcand) const
{
    float tmin = m_params.horizTime;
    float side = 0.0f;
    for (int i = 0; i < m_ncircles; ++i)
    {
        const Circle& c = m_circles[i];
        float vab[3];
        // The velocity is taken relative to a blend: weight 0 uses the agent's own current
        // velocity, weight 1 the neighbour's, and 0.5 their mean.
        for (int k = 0; k < 3; ++k)
            vab[k] = vcand[k] - (m_vel[k] + c.weight * (c.vel[k] - m_vel[k]));
        // The smaller term wins, so a candidate pays only when it has a component along np and is
        // not heading fully away from the neighbour.
        side += dtClamp(std::fmin(0.5f + 0.5f * Dot2D(vab, c.dp), 2.0f * Dot2D(vab, c.np)), 0.0f, 1.0f);

        float s[3];
        dtVsub(s, c.p, m_pos);
        const float r = m_rad + c.rad;
        const float a = Dot2D(vab, vab);
        if (a < 0.0001f)
            continue;
        // The entry and exit times are the roots of a*t*t - 2*b*t + cc = 0, the moments when the
        // centres are r apart. A negative d means the paths never come that close.
        const float cc = Dot2D(s, s) - r * r;
        const float b = Dot2D(vab, s);
        const float d = b * b - a * cc;
        if (d < 0.0f)
            continue;
        const float rd = std::sqrt(d);
        float htmin = (b - rd) / a;
        const float htmax = (b + rd) / a;
        // Roots on both sides of zero mean the circles already overlap. Entry at -0.4 becomes a
        // hit at 0.2; a velocity leading out has its entry further back and so gets a later,
        // cheaper time.
        if (htmin < 0.0f && htmax > 0.0f)
            htmin = -htmin * 0.5f;
        if (htmin >= 0.0f && htmin < tmin)
            tmin = htmin;
    }
    if (m_ncircles > 0)
        side /= (float)m_ncircles;

    float stmin = m_params.horizTime;
    for (int i = 0; i < m_nsegments; ++i)
    {
        const Segment& s = m_segments[i];
        if (s.touch)
        {
            // Moving away from a wall it touches costs the agent nothing.
            if ((s.q[2] - s.p[2]) * vcand[0] - (s.q[0] - s.p[0]) * vcand[2] > 0.0f)
                continue;
            // Zero cannot be beaten, so the remaining segments need no test. A candidate of zero
            // velocity also ends up here.
            stmin = 0.0f;
            break;
        }
        float qp[3], ap[3];
        dtVsub(qp, s.q, s.p);
        dtVsub(ap, m_pos, s.p);
        const float d = Perp2D(vcand, qp);
        if (std::fabs(d) < 0.000001f)
            continue;
        // t is the time along the candidate and u the position along the segment, where 0 is p and
        // 1 is q.
        const float t = Perp2D(qp, ap) / d;
        const float u = Perp2D(vcand, ap) / d;
        if (t < 0.0f || u < 0.0f || u > 1.0f)
            continue;
        if (t < stmin)
            stmin = t;
    }
    // Wall times count double, so a wall 0.6 seconds away weighs like a neighbour at 1.2. With no
    // wall hit this is twice the horizon and changes nothing.
    tmin = std::fmin(tmin, 2.0f * stmin);

    const float vpen = m_params.weightDesVel * Len2D(vcand[0] - m_dvel[0], vcand[2] - m_dvel[2]) * m_invVmax;
    const float vcpen = m_params.weightCurVel * Len2D(vcand[0] - m_vel[0], vcand[2] - m_vel[2]) * m_invVmax;
    const float spen = m_params.weightSide * side;
    // The 0.1 bounds the term: a hit at time 0 gives 10 times the weight, and a clear horizon
    // about 0.91 times.
    const float tpen = m_params.weightToi * (1.0f / (0.1f + tmin * m_invHorizTime));
    return vpen + vcpen + spen + tpen;
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel,
                                                     const float* dvel, float* nvel,
                                                     const dtObstacleAvoidanceParams* params)
{
    if (m_ncircles == 0 && m_nsegments == 0)
    {
        dtVcopy(nvel, dvel);
        return 0;
    }
    // nvel is cleared before vel and dvel are read, so it must not share storage with either.
    nvel[0] = nvel[1] = nvel[2] = 0.0f;
    // Not a number fails this test too: no speed, no samples.
    if (!(vmax >= 0.00001f))
        return 0;
    prepare(pos, rad, vmax, vel, dvel, params);

    float pat[kMaxPatternPoints * 2];
    // These limits match kMaxPatternPoints: one centre plus 32 points on each of 4 rings.
    const int ndivs = dtClamp((int)params->adaptiveDivs, 1, 32);
    const int nrings = dtClamp((int)params->adaptiveRings, 1, 4);
    const float da = (1.0f / (float)ndivs) * kPi * 2.0f;
    const float dang = std::atan2(dvel[2], dvel[0]);
    int npat = 0;
    pat[npat * 2 + 0] = 0.0f;
    pat[npat * 2 + 1] = 0.0f;
    ++npat;
    for (int j = 0; j < nrings; ++j)
    {
        const float r = (float)(nrings - j) / (float)nrings;
        // Rings start at the desired heading, and odd ones are turned by half a step so that their
        // points fall between those of their neighbours.
        float a = dang + ((j & 1) ? 0.5f * da : 0.0f);
        for (int i = 0; i < ndivs; ++i)
        {
            pat[npat * 2 + 0] = std::cos(a) * r;
            pat[npat * 2 + 1] = std::sin(a) * r;
            ++npat;
            a += da;
        }
    }

    // With vmax 4 and velBias 0.7 the first pass reaches 1.2 around 0.7 of the desired velocity,
    // and later passes reach 0.6 and 0.3.
    float cr = vmax * (1.0f - params->velBias);
    float res[3] = {dvel[0] * params->velBias, 0.0f, dvel[2] * params->velBias};
    int ns = 0;
    // The small slack keeps full-speed candidates from being lost to rounding.
    const float vlimit = (vmax + 0.001f) * (vmax + 0.001f);
    for (int k = 0; k < params->adaptiveDepth; ++k)
    {
        float minPenalty = 0.0f;
        float bvel[3] = {0.0f, 0.0f, 0.0f};
        bool any = false;
        for (int i = 0; i < npat; ++i)
        {
            const float vcand[3] = {res[0] + pat[i * 2 + 0] * cr, 0.0f, res[2] + pat[i * 2 + 1] * cr};
            if (vcand[0] * vcand[0] + vcand[2] * vcand[2] > vlimit)
                continue;
            const float penalty = samplePenalty(vcand);
            ++ns;
            // The strict comparison lets the earliest candidate win a tie, and the centre is tried
            // first.
            if (!any || penalty < minPenalty)
            {
                minPenalty = penalty;
                dtVcopy(bvel, vcand);
                any = true;
            }
        }
        dtVcopy(res, bvel);
        cr *= 0.5f;
    }
    dtVcopy(nvel, res);
    return ns;
}
