// WindZone: the active list and the wind on a box.
#include "runtime/render/WindZone.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/time/TimeManager.h"

#include <cmath>

namespace
{
// Keeps a global list of linked wind zones and turns them into one wind vector for a box. Zones
// link and unlink themselves through JoinUpdateLists and LeaveUpdateLists, and the destructor
// unlinks too, because the list holds plain pointers and owns nothing. ComputeTotalWind walks the
// list and adds up what ComputeForce returns per zone, with the wind in x, y, z and the turbulence
// in w.
ActiveWindZoneList gActiveWindZones;

Vector3f Normalized(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A zero vector stays zero here instead of turning into NaN.
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}
} // namespace

ActiveWindZoneList& GetActiveWindZones() { return gActiveWindZones; }

void ActiveWindZoneList::Add(WindZone& zone)
{
    // Unlinking first makes a second Add harmless: the zone moves to the end instead of appearing
    // twice and corrupting the links.
    Remove(zone);
    zone.m_Previous = m_Last;
    zone.m_Next = nullptr;
    if (m_Last != nullptr)
        m_Last->m_Next = &zone;
    else
        m_First = &zone;
    m_Last = &zone;
    zone.m_Linked = true;
}

void ActiveWindZoneList::Remove(WindZone& zone)
{
    // An unlinked zone has null neighbours, so without this test the two assignments below would
    // set m_First and m_Last to null and lose the whole list.
    if (!zone.m_Linked)
        return;
    (zone.m_Previous != nullptr ? zone.m_Previous->m_Next : m_First) = zone.m_Next;
    (zone.m_Next != nullptr ? zone.m_Next->m_Previous : m_Last) = zone.m_Previous;
    zone.m_Previous = zone.m_Next = nullptr;
    zone.m_Linked = false;
}

void ActiveWindZoneList::Clear()
{
    // Remove moves m_First on to the next zone, which ends the loop. Zones destroyed later find
    // m_Linked false and leave the list alone.
    while (m_First != nullptr)
        Remove(*m_First);
}

WindZone::WindZone(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

WindZone::~WindZone() { gActiveWindZones.Remove(*this); }

Object* WindZone::Factory(MemoryLabel label, int creationMode) { return ProduceObject<WindZone>(label, creationMode); }

void WindZone::JoinUpdateLists() { gActiveWindZones.Add(*this); }

void WindZone::LeaveUpdateLists() { gActiveWindZones.Remove(*this); }

Vector4f WindZone::ComputeForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.m_Center;
    // The x and z position shifts the phase, so boxes in different places pulse out of step.
    const float phase = 3.14159265f * time * m_WindPulseFrequency + 0.1f * (c.x + c.z);
    // At phase 0 all three cosines are 1, so the default magnitude 0.5 gives 1 + 0.5 * 0.333 * 3 =
    // 1.4995. Large magnitudes can make the pulse negative, which reverses the wind.
    const float pulse =
        1.0f + m_WindPulseMagnitude * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (m_Mode == 0)
    {
        const Vector3f d = Normalized(transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1))
                                                           : Vector3f(0, 0, 1)) *
                           m_WindMain;
        return Vector4f(d.x * pulse, d.y * pulse, d.z * pulse, m_WindTurbulence * pulse);
    }
    const Vector3f position = transform != nullptr ? transform->WorldPosition() : Vector3f(0, 0, 0);
    // Falls off with the squared distance to the box: radius 20 and distance 10 give 1 - 100 / 400
    // = 0.75.
    const float f = 1.0f - AABB::SquaredDistanceTo(position, bounds) / (m_Radius * m_Radius);
    // Written as a negation so that NaN, from radius 0 at distance 0, also ends as no wind.
    if (!(f > 0.0f))
        return Vector4f(0, 0, 0, 0);
    // At the sample point itself the direction has no length: no wind there.
    const Vector3f toSample = Vector3f(c.x, c.y + 0.5f * bounds.m_Extent.y, c.z) - position;
    if (SqrMagnitude(toSample) == 0.0f)
        return Vector4f(0, 0, 0, 0);
    const Vector3f d = Normalized(toSample) * m_WindMain;
    const float k = pulse * f;
    return Vector4f(d.x * k, d.y * k, d.z * k, m_WindTurbulence * k);
}

Vector4f ComputeTotalWind(const ActiveWindZoneList& list, const AABB& bounds, float time)
{
    Vector4f total(0, 0, 0, 0);
    // ForEach reads m_Next after the callback returns, so the callback must not unlink zones.
    list.ForEach([&](const WindZone& zone) {
        const Vector4f f = zone.ComputeForce(bounds, time);
        total = Vector4f(total.x + f.x, total.y + f.y, total.z + f.z, total.w + f.w);
    });
    return total;
}

Vector4f ComputeTotalWind(const ActiveWindZoneList& list, const AABB& bounds)
{
    // Without a time manager the pulse is evaluated at time 0.
    TimeManager* time = TimeManagerInstance();
    return ComputeTotalWind(list, bounds, time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f);
}

void WindZone::RegisterClass()
{
    RegisterClassWithBase(kClassWindZone, kClassBehaviour, Behaviour::RegisterClass, "WindZone", sizeof(WindZone),
                          Factory, false);
}

void RegisterClass_WindZone()
{
    RegisterClassCallbacks(kClassWindZone, WindZone::RegisterClass, nullptr, nullptr,
                           [] { GetActiveWindZones().Clear(); });
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(WindZone)
