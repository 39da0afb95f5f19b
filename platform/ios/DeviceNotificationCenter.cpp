// The default notification centre. A post delivers to the observers present
// when it started: an observer that removes itself, or adds another, from
// inside its callback changes the list for the next post only.
#include "platform/ios/DeviceNotificationCenter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
struct Registration
{
    int token;
    std::string name;
    DeviceNotificationCenter::Observer observer;
};

std::vector<Registration> s_Observers;
int s_NextToken = 1;
} // namespace

int DeviceNotificationCenter::AddObserver(const std::string& name, Observer observer)
{
    const int token = s_NextToken++;
    s_Observers.push_back(Registration{token, name, std::move(observer)});
    return token;
}

void DeviceNotificationCenter::RemoveObserver(int token)
{
    s_Observers.erase(std::remove_if(s_Observers.begin(), s_Observers.end(),
                                     [token](const Registration& registration) { return registration.token == token; }),
                      s_Observers.end());
}

void DeviceNotificationCenter::Post(const DeviceNotification& notification)
{
    const std::vector<Registration> observers = s_Observers;
    for (const Registration& registration : observers)
        if ((registration.name.empty() || registration.name == notification.name) && registration.observer)
            registration.observer(notification);
}

void DeviceNotificationCenter::Reset() { s_Observers.clear(); }
