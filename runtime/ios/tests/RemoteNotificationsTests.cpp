// Remote payloads turned into records, wrong types included; the received
// list's copies and bounds; the token and the registration error.
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceRemoteNotifications.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceValue.h"
#include "runtime/core/tests/LogCapture.h"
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

// The notification slots as the shell fills them, and as they were after.
class RemoteNotificationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved first, then emptied, then filled, so the slots a test calls are those that
        // InstallRemoteNotifications put there. TearDown puts the whole table back.
        m_Saved = Registered<NotificationServicesSlots>();
        Registered<NotificationServicesSlots>() = {};
        InstallRemoteNotifications();
    }
    void TearDown() override { Registered<NotificationServicesSlots>() = m_Saved; }
    NotificationServicesSlots m_Saved{};
};

// One payload and the record it must become. An entry that is absent or of the wrong type leaves
// its field at the default: empty text, an action, badge 0 and no user info.
struct PayloadCase
{
    const char* what;
    V payload;
    const char* alertBody;
    // False in just one case, where the alert dictionary holds the number 0 under "show-view". The
    // string "no" has the wrong type and leaves it true.
    bool hasAction;
    int badge;
    const char* sound;
    size_t userInfoEntries; // 0: no user info
};

TEST_F(RemoteNotificationsTest, PayloadsBecomeRecordsAndEntriesOfTheWrongTypeAreSkipped)
{
    // User info is what stands beside "aps" at the top level. The payload with "aps", "id" and the
    // number 5 as a key gives two entries, so a key that isn't a string still counts.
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
        // Even a payload that is an array gives a record, filled with defaults, and not null.
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.alertBody, std::string(record->alertBody.c_str()));
        EXPECT_EQ(c.hasAction, record->hasAction);
        EXPECT_EQ(c.badge, record->applicationIconBadgeNumber);
        EXPECT_EQ(c.sound, std::string(record->soundName.c_str()));
        EXPECT_EQ(c.userInfoEntries, record->userInfo ? record->userInfo->GetEntries().size() : 0u);
        // The count above treats missing user info like an empty dictionary. This check tells them
        // apart: with nothing beside "aps" the pointer itself has to be null.
        EXPECT_EQ(c.userInfoEntries != 0, record->userInfo != nullptr);
    }
}

TEST_F(RemoteNotificationsTest, ReceivedRecordsAreHandedOutAsIndependentCopies)
{
    // The received list is not part of the slots that the fixture restores, so the test empties it
    // itself.
    ClearReceivedRemoteNotifications();
    const V payload = Dict({{Str("aps"), Dict({{Str("alert"), Str("one")}})}, {Str("level"), Int(2)}});
    Registered<NotificationServicesSlots>().AppendReceivedRemoteNotification(&payload);
    ASSERT_EQ(1, ReceivedRemoteNotificationCount());
    // Both copies are of the same entry. The record and its user info must differ in address, so a
    // shared user info dictionary would fail here.
    auto first = CopyReceivedRemoteNotification(0);
    auto second = CopyReceivedRemoteNotification(0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(first.get(), second.get());
    ASSERT_NE(first->userInfo.get(), second->userInfo.get());
    // Changes one copy and empties the list. The other copy must still read "one" and still hold
    // its "level" entry.
    first->alertBody = "changed";
    ClearReceivedRemoteNotifications();
    EXPECT_EQ(0, ReceivedRemoteNotificationCount());
    EXPECT_EQ("one", std::string(second->alertBody.c_str())) << "a copy outlives the list";
    ASSERT_NE(nullptr, second->userInfo->Find("level"));
    // The list is empty by now, so index 0 is as far out of range as -1 and 1, and each gives
    // null.
    for (int index : {-1, 0, 1})
        EXPECT_EQ(nullptr, CopyReceivedRemoteNotification(index)) << index;
}

TEST_F(RemoteNotificationsTest, TheTokenAndTheErrorFollowTheSystemsAnswers)
{
    const NotificationServicesSlots& shell = Registered<NotificationServicesSlots>();
    // Token and error are kept outside the fixture, so what an earlier test stored is dropped
    // before the "none yet" checks.
    ForgetRemoteNotificationRegistration();
    EXPECT_EQ(nullptr, RemoteNotificationDeviceToken()) << "none before the answer";
    EXPECT_TRUE(RemoteNotificationRegistrationError().empty());

    const V token = V::Data({0xde, 0xad, 0x01});
    shell.DidRegisterForRemoteNotifications(&token);
    ASSERT_NE(nullptr, RemoteNotificationDeviceToken());
    EXPECT_EQ(token.Bytes(), *RemoteNotificationDeviceToken());

    // Shows how the error text is chosen: a string is stored as it is, a dictionary gives its
    // "localizedDescription", and a dictionary without that key or a number gives "unknown error".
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
// The application delegate's part: the system's answers go to the engine.
class ForwardingDelegate : public DeviceApplicationDelegate
{
public:
    bool DidFinishLaunchingWithOptions(const DeviceLaunchOptions&) override { return true; }
    // Passes the system's pointer on untouched. The slot is looked up at the time of the call, so
    // it reaches whatever is installed then.
    void DidRegisterForRemoteNotificationsWithDeviceToken(const void* token) override
    {
        Registered<NotificationServicesSlots>().DidRegisterForRemoteNotifications(token);
    }
    void DidFailToRegisterForRemoteNotificationsWithError(const void* error) override
    {
        Registered<NotificationServicesSlots>().DidFailToRegisterForRemoteNotifications(error);
    }
};

// Adds the simulated system to the fixture above. An answer travels from the run loop to the
// delegate, from there into the notification slots, and ends as the stored token or error.
class NotificationRegistrationTest : public RemoteNotificationsTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the delegate forwards into the slots it fills. Unregistering
        // at the end clears what an earlier test had requested.
        RemoteNotificationsTest::SetUp();
        DeviceRemoteNotifications::Reset();
        DeviceRunLoop::Reset();
        DeviceApplicationHost::SetDelegate(&m_Delegate);
        UnregisterForRemoteNotifications();
    }
    void TearDown() override
    {
        // The host was given the address of a member of this fixture, so it has to let go before
        // the fixture is destroyed.
        DeviceApplicationHost::SetDelegate(nullptr);
        DeviceRemoteNotifications::Reset();
        DeviceRunLoop::Reset();
        RemoteNotificationsTest::TearDown();
    }
    ForwardingDelegate m_Delegate;
};

// The warning needs iOS 8 and a remote request with other types. Remote 3 and local 7 warn there,
// and the local types still take effect, giving 7. Before iOS 8 the same pair is silent and leaves
// 0. With no remote request there is nothing to differ from.
TEST_F(NotificationRegistrationTest, MismatchedTypesWarnFromIOS8AndLocalTypesNeedIt)
{
    struct Case
    {
        bool ios8;
        int remote; // -1: unregistered before the local registration
        int local;
        bool warns;
        int settings; // the user-notification types afterwards (none before iOS 8)
    } const cases[] = {
        {true, 7, 7, false, 7}, {true, 3, 7, true, 7}, {true, -1, 7, false, 7}, {false, 3, 7, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "iOS 8 " << c.ios8 << ", remote " << c.remote << ", local " << c.local);
        DeviceRemoteNotifications::Reset();
        // This is how a round chooses its system: whether the application answers the newer
        // registration call stands for iOS 8.
        DeviceRemoteNotifications::SetAnswersRegisterForRemoteNotifications(c.ios8);
        UnregisterForRemoteNotifications();
        if (c.remote != -1)
            RegisterForRemoteNotificationTypes(c.remote);
        // Starts after the remote registration, so the messages counted are those of the local
        // one.
        LogCapture log;
        RegisterForLocalNotificationTypes(c.local);
        const auto messages = log.Messages();
        EXPECT_EQ(c.warns ? 1u : 0u, messages.size());
        // A failed EXPECT doesn't end the test, so the check for an empty list keeps messages[0]
        // valid.
        if (c.warns && !messages.empty())
            EXPECT_NE(std::string::npos, messages[0].find("were requested with different notification types"));
        EXPECT_EQ(c.settings, DeviceRemoteNotifications::CurrentUserNotificationTypes());
        // Lets the answer to this round's remote registration arrive now, and not in the middle of
        // the next case.
        DeviceRunLoop::RunOneTurn();
    }
}

TEST_F(NotificationRegistrationTest, TheTokenIsNullUntilTheSystemAnswersOnALaterTurn)
{
    const V old = V::Data({1});
    // Plants an older token, so that the null below proves that the request cleared it.
    StoreRemoteNotificationDeviceToken(&old);
    DeviceRemoteNotifications::SetAnswer({0xab, 0xcd});
    RegisterForRemoteNotificationTypes(7);
    EXPECT_EQ(nullptr, RemoteNotificationDeviceToken()) << "cleared by the request";
    // The types count as enabled only after the system has answered: 0 here, and 7 after the turn
    // has run.
    EXPECT_EQ(0, GetEnabledRemoteNotificationTypes());
    DeviceRunLoop::RunOneTurn();
    ASSERT_NE(nullptr, RemoteNotificationDeviceToken());
    EXPECT_EQ((std::vector<uint8_t>{0xab, 0xcd}), *RemoteNotificationDeviceToken());
    EXPECT_EQ(7, GetEnabledRemoteNotificationTypes());

    // The second answer is a failure. The token from the first stays gone, since the new request
    // cleared it, and the error text arrives by the same route.
    DeviceRemoteNotifications::SetAnswer({}, "no network");
    RegisterForRemoteNotificationTypes(7);
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ(nullptr, RemoteNotificationDeviceToken());
    EXPECT_EQ("no network", std::string(RemoteNotificationRegistrationError().c_str()));
    // Unregistering clears the error text as well, and the enabled types go back to 0.
    UnregisterForRemoteNotifications();
    EXPECT_TRUE(RemoteNotificationRegistrationError().empty());
    EXPECT_EQ(0, GetEnabledRemoteNotificationTypes());
}
} // namespace
