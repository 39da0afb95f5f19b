// Internal calls of the managed WindZone class: its settings, stored as given.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/render/WindZone.h"

namespace
{
// Script reads and writes of a wind zone pass through this lookup and then go directly to a field
// of the native object. The float settings share one macro that generates a getter and setter
// pair, while the integer mode has its own pair. All of them are bound to managed names by the row
// table, which the last function hands out as a group. When the lookup gives no zone, getters
// answer zero and setters do nothing.
WindZone* WindZoneSelf(MonoObject* self) { return ScriptingObjectToChecked<WindZone>(self, kClassWindZone); }

// Name becomes part of the function names and Field is the member they touch, so radius with
// m_Radius makes WindZone_get_radius and WindZone_set_radius.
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

// Each use only defines the two functions; the matching rows in the table are written by hand, so
// a new setting needs both.
WIND_ZONE_FLOAT(radius, m_Radius)
WIND_ZONE_FLOAT(windMain, m_WindMain)
WIND_ZONE_FLOAT(windTurbulence, m_WindTurbulence)
WIND_ZONE_FLOAT(windPulseMagnitude, m_WindPulseMagnitude)
WIND_ZONE_FLOAT(windPulseFrequency, m_WindPulseFrequency)
#undef WIND_ZONE_FLOAT

int WindZone_get_mode(MonoObject* self)
{
    WindZone* zone = WindZoneSelf(self);
    // A stored mode of 0 and a missing zone give the same answer.
    return zone != nullptr ? zone->m_Mode : 0;
}
void WindZone_set_mode(MonoObject* self, int value)
{
    // The integer is not compared with any list of modes, so later readers of the field must cope
    // with whatever script stored.
    if (WindZone* zone = WindZoneSelf(self))
        zone->m_Mode = value;
}

// Getter and setter rows stand in pairs; a float setter bound under a getter's name would still
// build but be called with the wrong signature.
const InternalCallRow kWindZoneRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.WindZone::get_mode", &WindZone_get_mode),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::set_mode", &WindZone_set_mode),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::get_radius", &WindZone_get_radius),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::set_radius", &WindZone_set_radius),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::get_windMain", &WindZone_get_windMain),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::set_windMain", &WindZone_set_windMain),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::get_windTurbulence", &WindZone_get_windTurbulence),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::set_windTurbulence", &WindZone_set_windTurbulence),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::get_windPulseMagnitude", &WindZone_get_windPulseMagnitude),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::set_windPulseMagnitude", &WindZone_set_windPulseMagnitude),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::get_windPulseFrequency", &WindZone_get_windPulseFrequency),
    INTERNAL_CALL_ROW("QortaEngine.WindZone::set_windPulseFrequency", &WindZone_set_windPulseFrequency),
};
} // namespace

// The group is made from a namespace-scope array, so the rows outlive the call.
InternalCallGroup WindZoneBindingRows() { return MakeInternalCallGroup(kWindZoneRows); }
