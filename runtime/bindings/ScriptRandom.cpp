// The generator and its distributions, in single precision throughout: the
// sequences a seed gives are part of what games rely on.
#include "runtime/bindings/ScriptRandom.h"

#include <cmath>
#include <ctime>

namespace
{
const float kTwoPi = 6.28318548f;
// The float just above 2^-23, so that the largest 23-bit value gives exactly 1.
const float kValueScale = 1.1920930376163597e-07f;
const float kCubeRootExponent = 0.333333343f;

// The clock counts whole seconds, so two processes that seed within the same second draw the same
// sequence.
ScriptRandomState MakeClockSeeded()
{
    ScriptRandomState state;
    ScriptRandomSeed(state, (uint32_t)time(nullptr));
    return state;
}

float Lerp01(float from, float to, float u)
{
    float a = from * u;
    float b = to * (1.0f - u);
    return a + b;
}
} // namespace

// Seeded on the first call; later calls return the same object, so a reseed through the reference
// holds for all users of it.
ScriptRandomState& ScriptRandomGlobalState()
{
    static ScriptRandomState state = MakeClockSeeded();
    return state;
}

// The steps wrap modulo 2^32. The state can't become all zero, from which the generator would
// never leave: a seed of 0 gives y = 1.
void ScriptRandomSeed(ScriptRandomState& state, uint32_t seed)
{
    state.x = seed;
    state.y = state.x * 1812433253u + 1u;
    state.z = state.y * 1812433253u + 1u;
    state.w = state.z * 1812433253u + 1u;
}

uint32_t ScriptRandomNext(ScriptRandomState& state)
{
    // Must be taken from x before the words move down, since the next line overwrites x.
    uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

float ScriptRandomValue(ScriptRandomState& state)
{
    // Keeps 0 to 8388607 and discards the upper nine bits; a float represents these integers
    // exactly.
    float low = (float)(ScriptRandomNext(state) & 0x7FFFFFu);
    return low * kValueScale;
}

// Takes exactly one draw, even for equal bounds, and also accepts min above max.
float ScriptRandomRange(ScriptRandomState& state, float min, float max)
{
    return Lerp01(min, max, ScriptRandomValue(state));
}

int ScriptRandomRangeInt(ScriptRandomState& state, int min, int max)
{
    // The span in unsigned 32 bits: int.MaxValue − int.MinValue does not fit an int.
    if (min < max)
        return (int)((uint32_t)min + ScriptRandomNext(state) % ((uint32_t)max - (uint32_t)min));
    // Reversed bounds count downwards from min: for 5 and 2 the span is 3, a draw of 7 leaves 1,
    // and the result is 4. The possible results are 5, 4 and 3.
    if (min > max)
        return (int)((uint32_t)min - ScriptRandomNext(state) % ((uint32_t)min - (uint32_t)max));
    return min;
}

void ScriptRandomInsideUnitCircle(ScriptRandomState& state, float out[2])
{
    float angle = ScriptRandomRange(state, 0.0f, kTwoPi);
    // Area grows with the square of the radius, so the root spreads points evenly instead of
    // crowding the centre: 0.25 becomes radius 0.5, which encloses a quarter of the disc. The
    // angle is drawn first, and that order is part of the sequence.
    float radius = std::sqrt(ScriptRandomRange(state, 0.0f, 1.0f));
    out[0] = radius * std::cos(angle);
    out[1] = radius * std::sin(angle);
}

void ScriptRandomOnUnitSphere(ScriptRandomState& state, float out[3])
{
    // Equal slices of height cover equal areas of a sphere, so a uniform z gives a uniform point.
    // z stays within -1 to 1, which keeps the root below from a negative argument.
    float z = ScriptRandomRange(state, -1.0f, 1.0f);
    float angle = ScriptRandomRange(state, 0.0f, kTwoPi);
    float s = std::sqrt(1.0f - z * z);
    out[0] = s * std::cos(angle);
    out[1] = s * std::sin(angle);
    out[2] = z;
}

void ScriptRandomInsideUnitSphere(ScriptRandomState& state, float out[3])
{
    float z = ScriptRandomRange(state, -1.0f, 1.0f);
    float angle = ScriptRandomRange(state, 0.0f, kTwoPi);
    // Volume grows with the cube of the radius, hence the cube root: 0.125 becomes 0.5. This takes
    // the raw value, not a range from 0 to 1, which would give 1 - u and so other points.
    float radius = std::pow(ScriptRandomValue(state), kCubeRootExponent);
    float s = std::sqrt(1.0f - z * z);
    out[0] = radius * s * std::cos(angle);
    out[1] = radius * s * std::sin(angle);
    out[2] = radius * z;
}

// Normalises four independent draws. They fill a cube, so directions towards its corners come up
// more often; ScriptRandomRotationUniform is the even distribution.
void ScriptRandomRotation(ScriptRandomState& state, float out[4])
{
    float q[4];
    for (float& component : q)
        component = ScriptRandomRange(state, -1.0f, 1.0f);
    float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Too short to divide by reliably; the identity rotation is returned instead.
    if (length < 0.00001f)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    // q and -q are the same rotation; the sign is chosen so that the last component is not
    // negative.
    float sign = q[3] / length < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        out[i] = sign * (q[i] / length);
}

// The squares of s1 and s2 add up to (1 - r) + r = 1, so the quaternion has unit length, up to
// rounding, without a division. It takes three draws where ScriptRandomRotation takes four.
void ScriptRandomRotationUniform(ScriptRandomState& state, float out[4])
{
    float r = ScriptRandomRange(state, 0.0f, 1.0f);
    float a1 = ScriptRandomRange(state, 0.0f, kTwoPi);
    float a2 = ScriptRandomRange(state, 0.0f, kTwoPi);
    float s1 = std::sqrt(1.0f - r);
    float s2 = std::sqrt(r);
    out[0] = s1 * std::sin(a1);
    out[1] = s1 * std::cos(a1);
    out[2] = s2 * std::sin(a2);
    out[3] = s2 * std::cos(a2);
    if (out[3] < 0.0f)
        for (int i = 0; i < 4; ++i)
            out[i] = -out[i];
}
