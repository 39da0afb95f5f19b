// Remote notifications as the system delivers them: each payload becomes a
// flat record (alert body, has action, badge, sound and the entries beside
// "aps" as user info) kept until the scripts clear them, and the device token
// or the text of the last registration failure. The shell hands payloads,
// tokens and errors over as DeviceValue handles.
#pragma once

#include "platform/ios/DeviceValue.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RemoteNotificationRecord
{
    EngineString alertBody;
    bool hasAction = true;
    int applicationIconBadgeNumber = 0;
    EngineString soundName;
    // Every top-level entry but "aps"; null when there is none.
    std::unique_ptr<DeviceValue> userInfo;

    // A payload is outside input: an entry of "aps" of an unexpected type is
    // skipped (the field keeps its initial value), never read as another type.
    static std::unique_ptr<RemoteNotificationRecord> FromPayload(const DeviceValue& payload);
    // A copy with its own user info.
    std::unique_ptr<RemoteNotificationRecord> Copy() const;
};

void AppendReceivedRemoteNotification(const DeviceValue& payload);
int ReceivedRemoteNotificationCount();
// A copy of the record at the index, owned by the caller; null out of bounds.
std::unique_ptr<RemoteNotificationRecord> CopyReceivedRemoteNotification(int index);
void ClearReceivedRemoteNotifications();

// A data value's bytes become the token; anything else clears it.
void StoreRemoteNotificationDeviceToken(const DeviceValue* token);
// Null when there is no token.
const std::vector<uint8_t>* RemoteNotificationDeviceToken();
// The error's description (a string value, or a dictionary's
// "localizedDescription"); "unknown error" without one.
void StoreRemoteNotificationRegistrationError(const DeviceValue* error);
// Empty when there was no failure.
const EngineString& RemoteNotificationRegistrationError();
// A registration request: the token and the error go until the system answers.
void ForgetRemoteNotificationRegistration();
// Forgets the types both registrations were made with, as at launch: the
// mismatch warning compares against none until the next registration.
void ForgetRegisteredNotificationTypes();

// Registrations; notification types are the system's bit masks, unchanged.
// Local types register the user-notification settings from iOS 8 on (nothing
// before); a later local or remote registration with other types than the
// other one's logs a warning and goes ahead.
void RegisterForLocalNotificationTypes(int types);
void RegisterForRemoteNotificationTypes(int types);
void UnregisterForRemoteNotifications();
int GetEnabledRemoteNotificationTypes();

// Fills the shell's remote-notification entries of NotificationServicesSlots
// (entries already filled stay).
void InstallRemoteNotifications();
