// Payload records, the received list, the token and the registration error.
#include "runtime/ios/RemoteNotifications.h"

#include "platform/ios/DeviceRemoteNotifications.h"
#include "runtime/core/log/Log.h"
#include "runtime/ios/IosRegistrations.h"

namespace
{
const char kUnknownError[] = "unknown error";
const char kMismatchedTypes[] =
    "Warning: NotificationServices.RegisterForLocalNotificationTypes() and "
    "NotificationServices.RegisterForRemoteNotificationTypes() were requested with different notification types. "
    "Registered types used in the last call will be used for both local and remote notifications.";

// -1: no such registration was made.
int gRegisteredLocalTypes = -1;
int gRegisteredRemoteTypes = -1;

// Runs before the caller stores its own types, so the comparison is with the other kind's last
// registration. Local 7 followed by remote 3 warns; local 7 followed by remote 7 does not, nor
// does a first registration, where the other side is still -1.
void WarnOnMismatchedNotificationTypes(int types, int otherTypes)
{
    if (otherTypes != -1 && otherTypes != types)
        EmitLogMessage(kMismatchedTypes, 0, "", 506, kLogModeWarning, 0, 0);
}

std::vector<std::unique_ptr<RemoteNotificationRecord>>& Received()
{
    // Built on first use. The list owns its records, and callers outside this file only get copies
    // of them.
    static std::vector<std::unique_ptr<RemoteNotificationRecord>> received;
    return received;
}

struct Registration
{
    // Kept apart from the bytes because a data value with no bytes still counts as a token: the
    // getter then returns an empty vector, not null.
    bool hasToken = false;
    std::vector<uint8_t> token;
    EngineString error;
};

Registration& State()
{
    static Registration registration;
    return registration;
}

// Overwrites only the fields whose entry has the expected type, so the record must arrive with its
// initial values.
void ReadAps(const DeviceValue& aps, RemoteNotificationRecord& record)
{
    if (!aps.Is(DeviceValue::kDictionary))
        return;
    if (const DeviceValue* alert = aps.Find("alert"))
    {
        // An alert is either a plain string, which is the body itself, or a dictionary that holds
        // the body and the action flag.
        if (alert->Is(DeviceValue::kDictionary))
        {
            const DeviceValue* body = alert->Find("body");
            if (body != nullptr && body->Is(DeviceValue::kString))
                record.alertBody = body->Text().c_str();
            const DeviceValue* showView = alert->Find("show-view");
            // A "show-view" of 0 turns the action off; without a number here hasAction stays true.
            if (showView != nullptr && showView->Is(DeviceValue::kNumber))
                record.hasAction = showView->GetNumber().IntValue() != 0;
        }
        else if (alert->Is(DeviceValue::kString))
            record.alertBody = alert->Text().c_str();
    }
    const DeviceValue* badge = aps.Find("badge");
    if (badge != nullptr && badge->Is(DeviceValue::kNumber))
        record.applicationIconBadgeNumber = badge->GetNumber().IntValue();
    const DeviceValue* sound = aps.Find("sound");
    if (sound != nullptr && sound->Is(DeviceValue::kString))
        record.soundName = sound->Text().c_str();
}
} // namespace

// The result is never null. For a payload of {"aps": {"badge": 3}, "id": 7} the badge number
// becomes 3 and the user info holds only "id".
std::unique_ptr<RemoteNotificationRecord> RemoteNotificationRecord::FromPayload(const DeviceValue& payload)
{
    auto record = std::make_unique<RemoteNotificationRecord>();
    // A payload that is no dictionary still yields a record, with initial values, so it counts as
    // one received notification.
    if (!payload.Is(DeviceValue::kDictionary))
        return record;
    for (const auto& [key, value] : payload.GetEntries())
    {
        // The type is checked before the text is read; an entry whose key is not a string goes to
        // the user info.
        if (key.Is(DeviceValue::kString) && key.Text() == "aps")
        {
            ReadAps(value, *record);
            continue;
        }
        // Created at the first entry that needs it, which keeps null as the sign for no user info.
        if (!record->userInfo)
            record->userInfo = std::make_unique<DeviceValue>(DeviceValue::Dictionary());
        record->userInfo->Set(key, value);
    }
    return record;
}

// The unique_ptr member rules out an implicit copy, so a field added to the record must be added
// here too.
std::unique_ptr<RemoteNotificationRecord> RemoteNotificationRecord::Copy() const
{
    auto copy = std::make_unique<RemoteNotificationRecord>();
    copy->alertBody = alertBody;
    copy->hasAction = hasAction;
    copy->applicationIconBadgeNumber = applicationIconBadgeNumber;
    copy->soundName = soundName;
    if (userInfo)
        copy->userInfo = std::make_unique<DeviceValue>(*userInfo);
    return copy;
}

void AppendReceivedRemoteNotification(const DeviceValue& payload)
{
    Received().push_back(RemoteNotificationRecord::FromPayload(payload));
}

int ReceivedRemoteNotificationCount() { return (int)Received().size(); }

std::unique_ptr<RemoteNotificationRecord> CopyReceivedRemoteNotification(int index)
{
    // The check comes before the cast to size_t, which would turn a negative index into a huge
    // one.
    if (index < 0 || index >= ReceivedRemoteNotificationCount())
        return nullptr;
    // The copy stays valid after the list is cleared.
    return Received()[(size_t)index]->Copy();
}

void ClearReceivedRemoteNotifications() { Received().clear(); }

void StoreRemoteNotificationDeviceToken(const DeviceValue* token)
{
    Registration& state = State();
    // Null and values of another type both clear the token. The stored error is left alone.
    state.hasToken = token != nullptr && token->Is(DeviceValue::kData);
    state.token = state.hasToken ? token->Bytes() : std::vector<uint8_t>();
}

// Points into the shared state, so a later store or forget changes what the caller sees through
// it.
const std::vector<uint8_t>* RemoteNotificationDeviceToken() { return State().hasToken ? &State().token : nullptr; }

void StoreRemoteNotificationRegistrationError(const DeviceValue* error)
{
    const DeviceValue* description = nullptr;
    if (error != nullptr && error->Is(DeviceValue::kString))
        description = error;
    else if (error != nullptr && error->Is(DeviceValue::kDictionary))
        description = error->Find("localizedDescription");
    // An empty description counts as unreadable. A stored failure therefore always has text, and
    // an empty error can mean that there was none.
    const bool readable = description != nullptr && description->Is(DeviceValue::kString) && !description->Text().empty();
    State().error = readable ? description->Text().c_str() : kUnknownError;
}

const EngineString& RemoteNotificationRegistrationError() { return State().error; }

void ForgetRemoteNotificationRegistration()
{
    State().error.clear();
    StoreRemoteNotificationDeviceToken(nullptr);
}

void ForgetRegisteredNotificationTypes()
{
    gRegisteredLocalTypes = -1;
    gRegisteredRemoteTypes = -1;
}

void RegisterForLocalNotificationTypes(int types)
{
    // Returns before recording the types, so a later remote registration has nothing to compare
    // against.
    if (!DeviceRemoteNotifications::AnswersRegisterForRemoteNotifications())
        return;
    WarnOnMismatchedNotificationTypes(types, gRegisteredRemoteTypes);
    DeviceRemoteNotifications::RegisterUserNotificationSettings(types);
    gRegisteredLocalTypes = types;
}

void RegisterForRemoteNotificationTypes(int types)
{
    // Cleared before the system is asked, so that an answer to this request is not wiped by it.
    ForgetRemoteNotificationRegistration();
    if (!DeviceRemoteNotifications::AnswersRegisterForRemoteNotifications())
    {
        // On this path the types travel with the registration itself and are not recorded for the
        // mismatch check.
        DeviceRemoteNotifications::RegisterForRemoteNotifications(types);
        return;
    }
    WarnOnMismatchedNotificationTypes(types, gRegisteredLocalTypes);
    DeviceRemoteNotifications::RegisterUserNotificationSettings(types);
    gRegisteredRemoteTypes = types;
    // The types already went through the settings call above, so -1 is passed in their place.
    DeviceRemoteNotifications::RegisterForRemoteNotifications(-1);
}

void UnregisterForRemoteNotifications()
{
    ForgetRemoteNotificationRegistration();
    DeviceRemoteNotifications::UnregisterForRemoteNotifications();
    // The next local registration no longer compares against the dropped remote types; the local
    // types stay recorded.
    gRegisteredRemoteTypes = -1;
}

int GetEnabledRemoteNotificationTypes()
{
    if (!DeviceRemoteNotifications::AnswersRegisterForRemoteNotifications())
        return DeviceRemoteNotifications::EnabledRemoteNotificationTypes();
    // Without a remote registration the answer is 0, even if local types were registered.
    if (!DeviceRemoteNotifications::IsRegisteredForRemoteNotifications())
        return 0;
    return DeviceRemoteNotifications::CurrentUserNotificationTypes();
}

void InstallRemoteNotifications()
{
    // The captureless lambdas convert to the plain function pointers of the slots. They cast
    // without a check, so each handle must really point to a DeviceValue.
    NotificationServicesSlots& slots = Registered<NotificationServicesSlots>();
    if (slots.AppendReceivedRemoteNotification == nullptr)
        slots.AppendReceivedRemoteNotification = [](const void* payload) {
            // The append takes a reference, so null is dropped here; the two store functions below
            // accept null themselves.
            if (payload != nullptr)
                AppendReceivedRemoteNotification(*static_cast<const DeviceValue*>(payload));
        };
    if (slots.DidRegisterForRemoteNotifications == nullptr)
        slots.DidRegisterForRemoteNotifications = [](const void* token) {
            StoreRemoteNotificationDeviceToken(static_cast<const DeviceValue*>(token));
        };
    if (slots.DidFailToRegisterForRemoteNotifications == nullptr)
        slots.DidFailToRegisterForRemoteNotifications = [](const void* error) {
            StoreRemoteNotificationRegistrationError(static_cast<const DeviceValue*>(error));
        };
}
