// WindZone: wind along the zone's forward axis everywhere, or outward from
// its position within a radius, with a pulsing strength. Enabled zones live
// in one list in the order they joined; consumers sum the wind on a box.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <vector>

enum : ClassID
{
    kClassWindZone = 182,
};

class WindZone : public Behaviour
{
public:
    WindZone(MemoryLabel label, int creationMode);
    ~WindZone() override;
    int DynamicClassID() const override { return kClassWindZone; }
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(WindZone)
    static const char* GetClassStringStatic() { return "WindZone"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Mode 0 blows along the forward axis; any other value radially.
    int m_Mode = 0;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;

    Vector4f ComputeForce(const AABB& bounds, float time) const;
    bool IsInActiveList() const { return m_Linked; }

private:
    friend class ActiveWindZoneList;
    WindZone* m_Previous = nullptr;
    WindZone* m_Next = nullptr;
    bool m_Linked = false;
};

// The zones in the order they joined (an intrusive doubly linked list).
class ActiveWindZoneList
{
public:
    void Add(WindZone& zone);
    void Remove(WindZone& zone);
    // Unlinks every zone (shutdown).
    void Clear();
    template<class Function>
    void ForEach(Function function) const
    {
        for (WindZone* zone = m_First; zone != nullptr; zone = zone->m_Next)
            function(*zone);
    }

private:
    WindZone* m_First = nullptr;
    WindZone* m_Last = nullptr;
};

ActiveWindZoneList& GetActiveWindZones();
// The sum over the active zones at the time since the level was loaded.
Vector4f ComputeTotalWind(const ActiveWindZoneList& list, const AABB& bounds);
Vector4f ComputeTotalWind(const ActiveWindZoneList& list, const AABB& bounds, float time);
void RegisterClass_WindZone();

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
