// Registrations of the headless device and the system's later answer.
#include "platform/ios/DeviceRemoteNotifications.h"

#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceRunLoop.h"

#include <memory>

namespace
{
const std::vector<uint8_t> kDefaultToken = {0x51, 0x6f, 0x72, 0x74, 0x61, 0x00, 0x01, 0x02};

struct RemoteRegistrationState
{
    bool answers = true;
    int settingsTypes = 0;
    bool registered = false;
    int legacyTypes = 0;
    std::vector<uint8_t> token = kDefaultToken;
    std::string error;
    int registrations = 0;
};

RemoteRegistrationState& RegistrationState()
{
    static RemoteRegistrationState state;
    return state;
}
} // namespace

bool DeviceRemoteNotifications::AnswersRegisterForRemoteNotifications() { return RegistrationState().answers; }
void DeviceRemoteNotifications::SetAnswersRegisterForRemoteNotifications(bool answers) { RegistrationState().answers = answers; }
void DeviceRemoteNotifications::RegisterUserNotificationSettings(int types) { RegistrationState().settingsTypes = types; }
int DeviceRemoteNotifications::CurrentUserNotificationTypes() { return RegistrationState().settingsTypes; }

// The caller gets no result here: the delegate hears it on the next turn, and until then the
// registered flag keeps its earlier value.
void DeviceRemoteNotifications::RegisterForRemoteNotifications(int types)
{
    RemoteRegistrationState& state = RegistrationState();
    ++state.registrations;
    // A negative value means the call carried no types, so those of an earlier registration stay.
    if (types >= 0)
        state.legacyTypes = types;
    // The values live until the delegate has been told.
    auto token = std::make_shared<DeviceValue>(DeviceValue::Data(state.token));
    // The answer is fixed at the time of the call: a SetAnswer made before the turn runs changes
    // only later registrations.
    auto error = std::make_shared<DeviceValue>(DeviceValue::String(state.error));
    const bool fails = !state.error.empty();
    DeviceRunLoop::PerformOnNextTurn([token, error, fails] {
        // Set before the delegate is told, so its callback already reads the new state. A failure
        // also clears an earlier success.
        RegistrationState().registered = !fails;
        if (fails)
            DeviceApplicationHost::RegisterForRemoteNotificationsFailed(error.get());
        else
            DeviceApplicationHost::RegisterForRemoteNotificationsSucceeded(token.get());
    });
}

void DeviceRemoteNotifications::UnregisterForRemoteNotifications()
{
    // The user-notification settings are separate and stay.
    RegistrationState().registered = false;
    RegistrationState().legacyTypes = 0;
}

bool DeviceRemoteNotifications::IsRegisteredForRemoteNotifications() { return RegistrationState().registered; }
// After registering with types 3 this gives 0 until the successful answer arrives, then 3.
int DeviceRemoteNotifications::EnabledRemoteNotificationTypes() { return RegistrationState().registered ? RegistrationState().legacyTypes : 0; }

void DeviceRemoteNotifications::SetAnswer(std::vector<uint8_t> token, const std::string& error)
{
    RegistrationState().token = std::move(token);
    // The text alone decides the outcome: while it is empty the token is delivered, otherwise the
    // token is ignored.
    RegistrationState().error = error;
}

int DeviceRemoteNotifications::RegistrationCount() { return RegistrationState().registrations; }
// The count of registrations starts again at 0 too. Answers already queued hold their own values
// and still run.
void DeviceRemoteNotifications::Reset() { RegistrationState() = RemoteRegistrationState(); }
