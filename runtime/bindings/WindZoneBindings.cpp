// Internal calls of the managed WindZone class: its settings, stored as given.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/render/WindZone.h"

namespace
{
WindZone* WindZoneSelf(MonoObject* self) { return ScriptingObjectToChecked<WindZone>(self, kClassWindZone); }

#define WIND_ZONE_FLOAT(Name, Field)                                                                                   \
    float WindZone_get_##Name(MonoObject* self)                                                                        \
    {                                                                                                                  \
        WindZone* zone = WindZoneSelf(self);                                                                                   \
        return zone != nullptr ? zone->Field : 0.0f;                                                                   \
    }                                                                                                                  \
    void WindZone_set_##Name(MonoObject* self, float value)                                                            \
    {                                                                                                                  \
        if (WindZone* zone = WindZoneSelf(self))                                                                               \
            zone->Field = value;                                                                                       \
    }

WIND_ZONE_FLOAT(radius, m_Radius)
WIND_ZONE_FLOAT(windMain, m_WindMain)
WIND_ZONE_FLOAT(windTurbulence, m_WindTurbulence)
WIND_ZONE_FLOAT(windPulseMagnitude, m_WindPulseMagnitude)
WIND_ZONE_FLOAT(windPulseFrequency, m_WindPulseFrequency)
#undef WIND_ZONE_FLOAT

int WindZone_get_mode(MonoObject* self)
{
    WindZone* zone = WindZoneSelf(self);
    return zone != nullptr ? zone->m_Mode : 0;
}
void WindZone_set_mode(MonoObject* self, int value)
{
    if (WindZone* zone = WindZoneSelf(self))
        zone->m_Mode = value;
}

const InternalCallRow kWindZoneRows[] = {
    {"QortaEngine.WindZone::get_mode", (const void*)&WindZone_get_mode},
    {"QortaEngine.WindZone::set_mode", (const void*)&WindZone_set_mode},
    {"QortaEngine.WindZone::get_radius", (const void*)&WindZone_get_radius},
    {"QortaEngine.WindZone::set_radius", (const void*)&WindZone_set_radius},
    {"QortaEngine.WindZone::get_windMain", (const void*)&WindZone_get_windMain},
    {"QortaEngine.WindZone::set_windMain", (const void*)&WindZone_set_windMain},
    {"QortaEngine.WindZone::get_windTurbulence", (const void*)&WindZone_get_windTurbulence},
    {"QortaEngine.WindZone::set_windTurbulence", (const void*)&WindZone_set_windTurbulence},
    {"QortaEngine.WindZone::get_windPulseMagnitude", (const void*)&WindZone_get_windPulseMagnitude},
    {"QortaEngine.WindZone::set_windPulseMagnitude", (const void*)&WindZone_set_windPulseMagnitude},
    {"QortaEngine.WindZone::get_windPulseFrequency", (const void*)&WindZone_get_windPulseFrequency},
    {"QortaEngine.WindZone::set_windPulseFrequency", (const void*)&WindZone_set_windPulseFrequency},
};
} // namespace

InternalCallGroup WindZoneBindingRows() { return MakeInternalCallGroup(kWindZoneRows); }
