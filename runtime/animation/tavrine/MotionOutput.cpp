// Reset, masked copy and the three blends of motion records.
#include "runtime/animation/tavrine/MotionOutput.h"

#include "runtime/animation/tavrine/Xform.h"

#include <algorithm>

namespace tavrine
{
namespace
{
// One flag for each group of the blends, worked out once a call by Select and read by ForSelected.
struct Groups
{
    bool g1, g2, g3, g4;
};

// The human flag counts only when exactly 1, while a root-motion flag other than 0 selects g1 and
// only 1 adds g2. Flags 2 and 0, for instance, select g1 alone.
Groups Select(int32_t rootMotion, int32_t human, const HumanPoseMask& mask)
{
    const bool root = mask.Test(HumanPoseMask::kRootBit);
    return { rootMotion != 0 || (human == 1 && root), rootMotion == 1, human == 1 && HumanPoseMaskHasBothLegs(mask),
             human == 1 && root };
}

// Calls f on every xform of the selected groups of both records.
template<class F>
void ForSelected(const Groups& groups, MotionOutput& a, const MotionOutput& b, F f)
{
    if (groups.g1)
        f(a.m_DX, b.m_DX);
    if (groups.g2)
    {
        f(a.m_MotionX, b.m_MotionX);
        f(a.m_MotionStartX, b.m_MotionStartX);
        f(a.m_MotionStopX, b.m_MotionStopX);
    }
    if (groups.g3)
    {
        f(a.m_PrevRootX, b.m_PrevRootX);
        f(a.m_PrevLeftFootX, b.m_PrevLeftFootX);
        f(a.m_PrevRightFootX, b.m_PrevRightFootX);
    }
    if (groups.g4)
        f(a.m_TargetX, b.m_TargetX);
}
} // namespace

void MotionOutputReset(MotionOutput& motion) { motion = MotionOutput(); }

void MotionOutputCopyMasked(MotionOutput& destination, const MotionOutput& source, int32_t rootMotion, int32_t human,
                            const HumanPoseMask& mask)
{
    const Groups groups = Select(rootMotion, human, mask);
    ForSelected(groups, destination, source, [](math::xform& d, const math::xform& s) { d = s; });
    if (groups.g1)
        destination.m_GravityWeight = source.m_GravityWeight;
}

// The destination is cleared before any source is read, so it must not be one of the sources. With
// a count of 0 the selected rotations end as identity.
void MotionOutputBlend(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                       int32_t count, int32_t rootMotion, int32_t human, const HumanPoseMask& mask)
{
    const Groups groups = Select(rootMotion, human, mask);
    // Rotations start from zero, not identity, so that the sum holds nothing but the sources. The
    // clearing covers all eight transforms, selected or not.
    math::xform cleared;
    cleared.q = math::zero4();
    for (math::xform* x : { &destination.m_DX, &destination.m_MotionX, &destination.m_MotionStartX,
                            &destination.m_MotionStopX, &destination.m_PrevRootX, &destination.m_PrevLeftFootX,
                            &destination.m_PrevRightFootX, &destination.m_TargetX })
        *x = cleared;
    destination.m_GravityWeight = 0.0f;
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        total += w;
        ForSelected(groups, destination, *sources[i], [w](math::xform& d, const math::xform& s) {
            d.t = d.t + s.t * w;
            // q and −q are the same rotation but would cancel in a sum, so a source on the far
            // side of the running sum is added negated. The first source meets a zero sum, whose
            // dot product is 0, and keeps its sign.
            d.q = d.q + s.q * (math::dot4(d.q, s.q) < 0.0f ? -w : w);
        });
        if (groups.g1)
            destination.m_GravityWeight += w * sources[i]->m_GravityWeight;
    }
    // Weights 0.5 and 0.25 leave 0.25 to add to the scalar part; a total of 1 or more leaves
    // nothing to add.
    const float rest = std::clamp(1.0f - total, 0.0f, 1.0f);
    ForSelected(groups, destination, destination, [rest](math::xform& d, const math::xform&) {
        d.q = math::normalizeQuat(d.q + math::float4{ 0, 0, 0, rest });
    });
    // Gravity weights 1 and 0 under weights 0.5 and 0.25 give 0.5 / 0.75, about 0.67.
    if (groups.g1 && total > 0.0f)
        destination.m_GravityWeight /= total;
}

void MotionOutputBlendAdditive(MotionOutput& destination, const MotionOutput& source, float weight,
                               int32_t rootMotion, int32_t human, const HumanPoseMask& mask)
{
    const Groups groups = Select(rootMotion, human, mask);
    ForSelected(groups, destination, source, [weight](math::xform& d, const math::xform& s) {
        // The weighted source is multiplied on the right of what the destination already holds, so
        // the order in which additive layers are applied matters.
        d = math::mul(d, math::XformWeight(s, math::splat(weight)));
    });
    if (groups.g1)
        destination.m_GravityWeight += weight * source.m_GravityWeight;
}

void MotionOutputBlendOverride(MotionOutput& destination, const MotionOutput& source, float weight,
                               int32_t rootMotion, int32_t human, const HumanPoseMask& mask)
{
    // Full weight takes the source as it is, and a weight above 1 cannot overshoot it.
    if (weight >= 1.0f)
    {
        MotionOutputCopyMasked(destination, source, rootMotion, human, mask);
        return;
    }
    const Groups groups = Select(rootMotion, human, mask);
    ForSelected(groups, destination, source, [weight](math::xform& d, const math::xform& s) {
        d = math::XformBlend(d, s, math::splat(weight));
    });
    // A destination of 0.2 and a source of 1 at weight 0.25 give 0.4.
    if (groups.g1)
        destination.m_GravityWeight += weight * (source.m_GravityWeight - destination.m_GravityWeight);
}
} // namespace tavrine
