// The default notification centre: named notifications posted with a sender
// object and user info, delivered synchronously to the observers of that name
// (or of every name) in the order they were added. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

struct DeviceNotification
{
    std::string name;
    const void* object = nullptr;
    // The user info: either a dictionary of texts or one object handed over
    // as is (the received notification, payload, token or error).
    std::map<std::string, std::string> userInfo;
    const void* userInfoObject = nullptr;
};

class DeviceNotificationCenter
{
public:
    typedef std::function<void(const DeviceNotification&)> Observer;

    // An empty name observes every notification. The token removes it again.
    static int AddObserver(const std::string& name, Observer observer);
    static void RemoveObserver(int token);
    // Observers added or removed while a notification is delivered take effect
    // from the next post.
    static void Post(const DeviceNotification& notification);
    // Removes every observer; for tests.
    static void Reset();
};
