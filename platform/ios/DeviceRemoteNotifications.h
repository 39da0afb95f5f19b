// The headless device's notification registrations: the user-notification
// settings of iOS 8 and later (the registration calls exist only there), and
// remote registration, which the system answers on a later run-loop turn
// through the application delegate with a token or an error, as tests choose.
#pragma once

#include "platform/ios/DeviceValue.h"

#include <string>
#include <vector>

class DeviceRemoteNotifications
{
public:
    // Whether the application answers registerForRemoteNotifications (iOS 8
    // and later); true by default.
    static bool AnswersRegisterForRemoteNotifications();
    static void SetAnswersRegisterForRemoteNotifications(bool answers);

    // iOS 8: registerUserNotificationSettings: and the current settings' types.
    static void RegisterUserNotificationSettings(int types);
    static int CurrentUserNotificationTypes();
    // Before iOS 8: registerForRemoteNotificationTypes:; from iOS 8:
    // registerForRemoteNotifications (types -1). Answered on a later turn.
    static void RegisterForRemoteNotifications(int types);
    static void UnregisterForRemoteNotifications();
    static bool IsRegisteredForRemoteNotifications();
    // Before iOS 8: the types of the last registration; 0 when unregistered.
    static int EnabledRemoteNotificationTypes();

    // The system's next answer: the token's bytes, or (with an error text) a failure.
    static void SetAnswer(std::vector<uint8_t> token, const std::string& error = std::string());
    // Number of registrations asked for; for tests.
    static int RegistrationCount();
    // Back to the defaults; for tests.
    static void Reset();
};
