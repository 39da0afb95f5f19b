// The external forces module: the frame's wind zone records and their push
// on the particles' velocities in every step.
#include "runtime/core/math/AABB.h"
#include "runtime/particles/modules/LifetimeModules.h"
#include "runtime/render/WindZone.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <cmath>

// Samples the active wind zones once per frame into plain records, then applies those records to
// particle velocities in each step. PrepareWindZones must run before Update, which does nothing
// when the run state holds no records. Records stay in world space, and Update brings each one
// into the simulation's space before choosing a uniform push or one that fades with distance from
// a centre.
void ExternalForcesModule::PrepareWindZones(ParticleSystemRunState& state, const ActiveWindZoneList& zones, float time)
{
    state.windZones.clear();
    const float baseAngle = time * 3.1415927f;
    zones.ForEach([&](const WindZone& zone) {
        WindZoneRecord record{};
        Qorta::GameObject* gameObject = zone.GetGameObjectPtr();
        // A zone without a game object or transform keeps the identity matrix, so it sits at the
        // origin and blows along Z.
        Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
        Matrix4x4f m = Matrix4x4f::Identity();
        if (transform != nullptr)
            transform->LocalToWorldMatrix(m);
        record.position = m.GetPosition();
        record.direction = m.GetAxis(2);
        record.mode = zone.m_Mode;
        record.radius = zone.m_Radius;
        // The pulse sums three cosines of different speeds, so it does not repeat with the base
        // period. At time 0 they add up to 3, so a main strength of 2 with magnitude 0.5 gives 2 *
        // (0.5 * 0.999 + 1) = 2.999.
        const float t = baseAngle * zone.m_WindPulseFrequency;
        record.strength =
            zone.m_WindMain *
            (zone.m_WindPulseMagnitude * ((std::cos(t) + std::cos(0.375f * t) + std::cos(0.05f * t)) * 0.333f) + 1.0f);
        state.windZones.push_back(record);
    });
}

void ExternalForcesModule::ReleaseWindZones(ParticleSystemRunState& state)
{
    // The capacity stays for the next frame's records.
    state.windZones.clear();
}

// Changes only the velocities in [first, end); positions are read but not moved. A zone whose mode
// is neither 0 nor 1 has no effect.
void ExternalForcesModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                  ParticleBuffer& buffer, size_t first, size_t end, float dt) const
{
    if (state.windZones.empty())
        return;
    Matrix4x4f toSimulation = Matrix4x4f::Identity();
    if (settings.moveWithTransform)
        Matrix4x4f::InvertAffinePart(state.localToWorld, toSimulation);
    // Built from centre and half size: corners at -1 and 3 give a centre of 1 and an extent of 2.
    // The box is compared with a centre in simulation space, so the bounds have to be in that
    // space as well.
    const AABB bounds((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    for (const WindZoneRecord& zone : state.windZones)
    {
        const float strength = zone.strength * multiplier;
        if (zone.mode == 0)
            ApplyDirectionalZone(buffer, first, end, toSimulation.MultiplyVector3(zone.direction), strength, dt);
        else if (zone.mode == 1)
        {
            const Vector3f centre = toSimulation.MultiplyPoint3(zone.position);
            // A sphere that misses the system's box reaches none of its particles.
            if (AABB::SquaredDistanceTo(centre, bounds) < zone.radius * zone.radius)
                ApplySphericalZone(buffer, first, end, centre, zone.radius, strength, dt);
        }
    }
}

void ExternalForcesModule::ApplyDirectionalZone(ParticleBuffer& buffer, size_t first, size_t end,
                                                const Vector3f& direction, float strength, float dt)
{
    // The push is the same for the whole range, so it is worked out once outside the loop.
    const Vector3f push = direction * strength * dt;
    Vector3f* velocity = buffer.velocity.data();
    for (size_t i = first; i < end; ++i)
        velocity[i] += push;
}

// Needs a radius other than zero, because the distance is divided by it. Update's strict
// comparison keeps a zero radius from getting here.
void ExternalForcesModule::ApplySphericalZone(ParticleBuffer& buffer, size_t first, size_t end, const Vector3f& centre,
                                              float radius, float strength, float dt)
{
    Vector3f* velocity = buffer.velocity.data();
    const Vector3f* position = buffer.position.data();
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f d = centre - position[i];
        const float dist = Magnitude(d);
        // Too close to the centre there is no usable direction, so the particle gets no push
        // rather than a division by almost zero.
        const Vector3f u = dist > 1e-5f ? d / dist : Vector3f(0.0f, 0.0f, 0.0f);
        float q = dist / radius;
        // Without the upper clamp the falloff would turn negative beyond the radius and reverse
        // the push. At distance 2 of radius 4, q is 0.5 and 0.75 of the strength remains; at the
        // radius nothing does.
        q = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
        velocity[i] += u * (strength * (1.0f - q * q) * dt);
    }
}
