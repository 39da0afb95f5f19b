// The headless device's location managers and their deliveries.
#include "platform/ios/DeviceLocationManager.h"

#include <algorithm>
#include <vector>

// Passes locations, headings and errors to the delegates of the live location managers. A manager
// joins the shared list in its constructor and leaves it in its destructor, so being listed is
// what shows that its pointer may still be used. Each Deliver call goes through
// TellLocationManagers, which visits managers in the order they were created. The service flags
// are answers shared by all managers and play no part in deliveries.
const double kDeviceLocationAccuracyKilometer = 1000.0;

namespace
{
struct LocationState
{
    bool servicesEnabled = true;
    bool headingAvailable = true;
    bool respondsToAuthorization = true;
};

LocationState s_LocationState;
// Never destroyed: a manager may outlive static destruction at exit.
std::vector<DeviceLocationManager*>& s_LocationManagers = *new std::vector<DeviceLocationManager*>;

// A delegate may stop or destroy managers while it is told: each is looked up
// again before it is told.
template<class Tell>
void TellLocationManagers(Tell tell)
{
    // Loops over a copy because a delegate that creates or destroys a manager changes the shared
    // vector and would invalidate its iterators. If the first of three managers' delegates
    // destroys the second, the search misses the second and the third is still told.
    const std::vector<DeviceLocationManager*> managers = s_LocationManagers;
    for (DeviceLocationManager* manager : managers)
        if (std::find(s_LocationManagers.begin(), s_LocationManagers.end(), manager) != s_LocationManagers.end())
            tell(manager);
}
} // namespace

DeviceLocationManager::DeviceLocationManager() { s_LocationManagers.push_back(this); }

DeviceLocationManager::~DeviceLocationManager()
{
    s_LocationManagers.erase(std::remove(s_LocationManagers.begin(), s_LocationManagers.end(), this), s_LocationManagers.end());
}

bool DeviceLocationManager::RespondsToRequestWhenInUseAuthorization() { return s_LocationState.respondsToAuthorization; }
bool DeviceLocationManager::LocationServicesEnabled() { return s_LocationState.servicesEnabled; }
void DeviceLocationManager::SetLocationServicesEnabled(bool enabled) { s_LocationState.servicesEnabled = enabled; }
bool DeviceLocationManager::HeadingAvailable() { return s_LocationState.headingAvailable; }
void DeviceLocationManager::SetHeadingAvailable(bool available) { s_LocationState.headingAvailable = available; }
void DeviceLocationManager::SetRespondsToRequestWhenInUseAuthorization(bool responds)
{
    s_LocationState.respondsToAuthorization = responds;
}

void DeviceLocationManager::DeliverLocation(const DeviceLocation* location)
{
    TellLocationManagers([location](DeviceLocationManager* manager) {
        if (!manager->m_UpdatingLocation || manager->m_Delegate == nullptr)
            return;
        const bool hadPrevious = manager->m_HasPrevious;
        // Copied before the new location overwrites it; otherwise the delegate would get the new
        // one as its previous one too.
        const DeviceLocation previous = manager->m_Previous;
        // A null location is still passed on but not remembered. Delivering A, null, B tells the
        // delegate (A, null), (null, A), (B, A).
        if (location != nullptr)
        {
            manager->m_HasPrevious = true;
            manager->m_Previous = *location;
        }
        // Comes last, as the delegate may destroy the manager: its fields must not be touched
        // after this call.
        manager->m_Delegate->DidUpdateToLocation(manager, location, hadPrevious ? &previous : nullptr);
    });
}

void DeviceLocationManager::DeliverHeading(const DeviceHeading& heading)
{
    TellLocationManagers([&heading](DeviceLocationManager* manager) {
        if (manager->m_UpdatingHeading && manager->m_Delegate != nullptr)
            manager->m_Delegate->DidUpdateHeading(manager, heading);
    });
}

void DeviceLocationManager::DeliverError(const std::string& description)
{
    TellLocationManagers([&description](DeviceLocationManager* manager) {
        // Unlike locations and headings, an error also reaches managers that are not updating.
        if (manager->m_Delegate != nullptr)
            manager->m_Delegate->DidFailWithError(manager, description);
    });
}

// Puts back only the three flags, all true. Managers stay listed and keep their delegates,
// updating state and previous location.
void DeviceLocationManager::Reset() { s_LocationState = LocationState(); }
