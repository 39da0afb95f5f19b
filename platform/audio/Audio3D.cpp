// The 3D work of System::update: for each 3D channel, a gain by distance
// (the rolloff callback for custom rolloff), a pan by direction and a
// doppler pitch, which the mixer uses from its next block. The rolloff
// callback runs with the system unlocked, on the thread that calls update.
#include "platform/audio/AudioSystemState.h"

#include <algorithm>
#include <cmath>

namespace qaudio::detail
{

namespace
{
constexpr float kSpeedOfSound = 340.0f; // units per second at distance factor 1
constexpr float kDegreesToRadians = 0.0174532925f;

Vector Sub(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Vector& v)
{
    return std::sqrt(Dot(v, v));
}

struct Snapshot
{
    Channel* handle;
    uint32_t generation;
    Mode mode;
    Vector position;
    Vector velocity;
    float minDistance;
    float maxDistance;
    float spread;
    float dopplerLevel;
};
} // namespace

void SystemImpl::update3D(int index)
{
    Snapshot s;
    Vector listener, listenerVelocity, forward, up;
    float rolloffScale, dopplerScale, distanceFactor;
    Cb3DRolloff callback;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (index < 0 || index >= m_MaxChannels)
            return;
        ChannelSlot& slot = m_Slots[index];
        if (!slot.inUse || !(slot.mode & MODE_3D))
            return;
        s = {handleOf(index), slot.generation, slot.mode, slot.position3D, slot.velocity3D, slot.minDistance,
             slot.maxDistance, slot.spread, slot.dopplerLevel};
        listener = m_ListenerPosition;
        listenerVelocity = m_ListenerVelocity;
        forward = m_ListenerForward;
        up = m_ListenerUp;
        rolloffScale = m_RolloffScale;
        dopplerScale = m_DopplerScale;
        distanceFactor = m_DistanceFactor;
        callback = m_RolloffCallback;
    }

    Vector toSource = Sub(s.position, listener);
    float distance = Length(toSource);
    float gain = 1.0f;
    if ((s.mode & MODE_3D_CUSTOMROLLOFF) && callback)
        gain = callback(s.handle, distance);
    else if (s.mode & MODE_3D_LINEARROLLOFF)
    {
        float span = s.maxDistance - s.minDistance;
        gain = span <= 0.0f ? 1.0f : (s.maxDistance - std::clamp(distance, s.minDistance, s.maxDistance)) / span;
    }
    else
    {
        // Logarithmic: halves with each doubling past the minimum distance,
        // and stays at the maximum distance's level beyond it.
        float d = std::min(distance, s.maxDistance);
        if (d > s.minDistance)
            d = s.minDistance + rolloffScale * (d - s.minDistance);
        gain = s.minDistance / std::max(d, 0.000001f);
    }
    if (!std::isfinite(gain))
        gain = 0.0f;
    gain = std::clamp(gain, 0.0f, 1.0f);

    float pan = 0.0f;
    Vector direction{0, 0, 0};
    if (distance > 1e-6f)
    {
        direction = {toSource.x / distance, toSource.y / distance, toSource.z / distance};
        Vector right = Cross(up, forward);
        float rightLength = Length(right);
        if (rightLength > 1e-6f)
            pan = Dot(direction, right) / rightLength;
        // A wider spread pulls the sound towards the middle: 0 degrees is a
        // point, 180 is everywhere, 360 swaps the sides.
        pan *= std::cos(s.spread * 0.5f * kDegreesToRadians);
        pan = std::clamp(pan, -1.0f, 1.0f);
    }

    float doppler = 1.0f;
    float scale = dopplerScale * s.dopplerLevel;
    if (scale > 0.0f && distance > 1e-6f)
    {
        float c = kSpeedOfSound * distanceFactor;
        float listenerToward = Dot(listenerVelocity, direction) * scale;
        float sourceAway = Dot(s.velocity, direction) * scale;
        doppler = std::clamp((c + listenerToward) / std::max(c + sourceAway, 1e-3f), 0.1f, 10.0f);
    }

    // Overflowing placements (an infinite position, a velocity whose dot
    // product overflows) make NaNs that std::clamp lets through; the mixer
    // would turn them into NaN output and a step it cannot convert.
    if (!std::isfinite(pan))
        pan = 0.0f;
    if (!std::isfinite(doppler))
        doppler = 1.0f;

    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (index >= m_MaxChannels)
        return;
    ChannelSlot& slot = m_Slots[index];
    if (!slot.inUse || slot.generation != s.generation)
        return;
    slot.gain3D = gain;
    slot.pan3D = pan;
    slot.doppler = doppler;
}

void SystemImpl::compute3DAll()
{
    int count;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        count = m_MaxChannels;
    }
    for (int i = 0; i < count; ++i)
        update3D(i);
}

} // namespace qaudio::detail
