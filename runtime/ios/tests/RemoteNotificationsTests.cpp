// Remote payloads turned into records, wrong types included; the received
// list's copies and bounds; the token and the registration error.
#include "platform/ios/DeviceValue.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/RemoteNotifications.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
typedef DeviceValue V;

V Dict(V::Entries entries) { return V::Dictionary(std::move(entries)); }
V Str(const char* text) { return V::String(text); }
V Int(int value) { return V::Number(DeviceNumber::Integer('i', value)); }

struct PayloadCase
{
    const char* what;
    V payload;
    const char* alertBody;
    bool hasAction;
    int badge;
    const char* sound;
    size_t userInfoEntries; // 0: no user info
};

TEST(RemoteNotificationsTest, PayloadsBecomeRecordsAndEntriesOfTheWrongTypeAreSkipped)
{
    const PayloadCase cases[] = {
        {"alert string", Dict({{Str("aps"), Dict({{Str("alert"), Str("Hi")}, {Str("badge"), Int(3)}})}}), "Hi", true, 3,
         "", 0},
        {"alert dictionary without body",
         Dict({{Str("aps"), Dict({{Str("alert"), Dict({{Str("show-view"), Int(0)}})}, {Str("sound"), Str("ding")}})}}),
         "", false, 0, "ding", 0},
        {"alert dictionary with body", Dict({{Str("aps"), Dict({{Str("alert"), Dict({{Str("body"), Str("B")}})}})}}), "B",
         true, 0, "", 0},
        {"no badge, user info beside aps",
         Dict({{Str("aps"), Dict({{Str("alert"), Str("x")}})}, {Str("id"), Int(7)}, {Int(5), Str("odd key")}}), "x", true,
         0, "", 2},
        {"only aps", Dict({{Str("aps"), Dict({})}}), "", true, 0, "", 0},
        {"wrong types",
         Dict({{Str("aps"), Dict({{Str("alert"), Int(1)}, {Str("badge"), Str("3")}, {Str("sound"), Int(2)}})}}), "", true,
         0, "", 0},
        {"wrong types inside the alert",
         Dict({{Str("aps"), Dict({{Str("alert"), Dict({{Str("body"), Int(4)}, {Str("show-view"), Str("no")}})}})}}), "",
         true, 0, "", 0},
        {"aps not a dictionary", Dict({{Str("aps"), Str("alert")}}), "", true, 0, "", 0},
        {"payload not a dictionary", V::Array({Str("aps")}), "", true, 0, "", 0},
    };
    for (const PayloadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto record = RemoteNotificationRecord::FromPayload(c.payload);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.alertBody, std::string(record->alertBody.c_str()));
        EXPECT_EQ(c.hasAction, record->hasAction);
        EXPECT_EQ(c.badge, record->applicationIconBadgeNumber);
        EXPECT_EQ(c.sound, std::string(record->soundName.c_str()));
        EXPECT_EQ(c.userInfoEntries, record->userInfo ? record->userInfo->GetEntries().size() : 0u);
        EXPECT_EQ(c.userInfoEntries != 0, record->userInfo != nullptr);
    }
}

TEST(RemoteNotificationsTest, ReceivedRecordsAreHandedOutAsIndependentCopies)
{
    InstallRemoteNotifications();
    ClearReceivedRemoteNotifications();
    const V payload = Dict({{Str("aps"), Dict({{Str("alert"), Str("one")}})}, {Str("level"), Int(2)}});
    Registered<NotificationServicesSlots>().AppendReceivedRemoteNotification(&payload);
    ASSERT_EQ(1, ReceivedRemoteNotificationCount());
    auto first = CopyReceivedRemoteNotification(0);
    auto second = CopyReceivedRemoteNotification(0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(first.get(), second.get());
    ASSERT_NE(first->userInfo.get(), second->userInfo.get());
    first->alertBody = "changed";
    ClearReceivedRemoteNotifications();
    EXPECT_EQ(0, ReceivedRemoteNotificationCount());
    EXPECT_EQ("one", std::string(second->alertBody.c_str())) << "a copy outlives the list";
    ASSERT_NE(nullptr, second->userInfo->Find("level"));
    for (int index : {-1, 0, 1})
        EXPECT_EQ(nullptr, CopyReceivedRemoteNotification(index)) << index;
}

TEST(RemoteNotificationsTest, TheTokenAndTheErrorFollowTheSystemsAnswers)
{
    InstallRemoteNotifications();
    const NotificationServicesSlots& shell = Registered<NotificationServicesSlots>();
    ForgetRemoteNotificationRegistration();
    EXPECT_EQ(nullptr, RemoteNotificationDeviceToken()) << "none before the answer";
    EXPECT_TRUE(RemoteNotificationRegistrationError().empty());

    const V token = V::Data({0xde, 0xad, 0x01});
    shell.DidRegisterForRemoteNotifications(&token);
    ASSERT_NE(nullptr, RemoteNotificationDeviceToken());
    EXPECT_EQ(token.Bytes(), *RemoteNotificationDeviceToken());

    struct Case
    {
        V error;
        const char* stored;
    } const errors[] = {
        {Str("no network"), "no network"},
        {Dict({{Str("localizedDescription"), Str("denied")}}), "denied"},
        {Dict({}), "unknown error"},
        {Int(3), "unknown error"},
    };
    for (const Case& c : errors)
    {
        shell.DidFailToRegisterForRemoteNotifications(&c.error);
        EXPECT_EQ(c.stored, std::string(RemoteNotificationRegistrationError().c_str()));
    }
    ForgetRemoteNotificationRegistration();
    EXPECT_EQ(nullptr, RemoteNotificationDeviceToken());
    EXPECT_TRUE(RemoteNotificationRegistrationError().empty());
}
} // namespace
