// Local notifications over the headless device: schedule, cancel, cancel all
// and the listed copies; one presented now arrives through the application
// delegate on the next turn and is kept, handed out as independent copies.
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceCalendar.h"
#include "platform/ios/DeviceLocalNotification.h"
#include "platform/ios/DeviceRunLoop.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/LocalNotifications.h"

#include <gtest/gtest.h>

namespace
{
// Plays the application's part in the delivery. A notification handed over by the device goes on
// through the registered slot, which is looked up at the time of delivery, so the slot must be
// filled before a presented notification's turn runs.
class ReceivingDelegate : public DeviceApplicationDelegate
{
public:
    bool DidFinishLaunchingWithOptions(const DeviceLaunchOptions&) override { return true; }
    void DidReceiveLocalNotification(const void* notification) override
    {
        Registered<NotificationServicesSlots>().AppendReceivedLocalNotification(notification);
    }
};

class LocalNotificationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The registered slots outlive a single test, so the whole set is copied here and put back
        // in TearDown. Emptying it first means that InstallLocalNotifications fills a blank set
        // and nothing set elsewhere shows through.
        m_Saved = Registered<NotificationServicesSlots>();
        Registered<NotificationServicesSlots>() = {};
        InstallLocalNotifications();
        DeviceLocalNotifications::Reset();
        DeviceRunLoop::Reset();
        ClearReceivedLocalNotifications();
        DeviceApplicationHost::SetDelegate(&m_Delegate);
    }
    void TearDown() override
    {
        // The host was given the address of a fixture member, so that pointer is withdrawn before
        // the fixture is destroyed.
        DeviceApplicationHost::SetDelegate(nullptr);
        ClearReceivedLocalNotifications();
        DeviceLocalNotifications::Reset();
        DeviceRunLoop::Reset();
        Registered<NotificationServicesSlots>() = m_Saved;
    }
    // Makes a separate cell with the given text at each call; the caller owns it, and the
    // functions under test only borrow it by reference.
    static std::unique_ptr<LocalNotificationWrapper> Cell(const char* body)
    {
        auto cell = LocalNotificationWrapper::Create();
        cell->notification->alertBody = body;
        return cell;
    }
    ReceivingDelegate m_Delegate;
    NotificationServicesSlots m_Saved{};
};

TEST_F(LocalNotificationsTest, TheScheduleListsCopiesAndCancelsByValue)
{
    auto a = Cell("a"), b = Cell("b");
    ScheduleLocalNotification(*a);
    ScheduleLocalNotification(*b);
    // Scheduling does not merge duplicates: the list is now a, b, a in scheduling order, which is
    // why index 1 below is "b".
    ScheduleLocalNotification(*a);
    auto listed = GetScheduledLocalNotifications();
    ASSERT_EQ(3u, listed.size());
    EXPECT_EQ("b", *listed[1]->notification->alertBody);
    listed[1]->notification->alertBody = "changed";
    EXPECT_EQ("b", *GetScheduledLocalNotifications()[1]->notification->alertBody) << "a listed cell is a copy";

    // One cancel takes out both entries equal to a, so the count goes from 3 to 1. The earlier
    // list is a snapshot and has to be fetched again to show it.
    CancelLocalNotification(*a);
    listed = GetScheduledLocalNotifications();
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ("b", *listed[0]->notification->alertBody);

    // A released cell does nothing.
    b->Release();
    // An entry equal to b is still scheduled, so the count tells the outcomes apart: 2 if only the
    // scheduling took effect, 0 if the cancel did, and 1 only when both calls are ignored.
    ScheduleLocalNotification(*b);
    CancelLocalNotification(*b);
    EXPECT_EQ(1u, GetScheduledLocalNotifications().size());
    CancelAllLocalNotifications();
    EXPECT_TRUE(GetScheduledLocalNotifications().empty());
}

TEST_F(LocalNotificationsTest, PresentedNotificationsArriveOnTheNextTurnAndAreKeptAsCopies)
{
    auto now = Cell("now");
    PresentLocalNotificationNow(*now);
    // The text that arrives below is still "now", so the content is taken when the notification is
    // presented and not when it is delivered.
    now->notification->alertBody = "edited after presenting";
    EXPECT_EQ(0, ReceivedLocalNotificationCount());
    DeviceRunLoop::RunOneTurn();
    ASSERT_EQ(1, ReceivedLocalNotificationCount());
    auto first = CopyReceivedLocalNotification(0);
    auto second = CopyReceivedLocalNotification(0);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first->notification.get(), second->notification.get());
    EXPECT_EQ("now", *first->notification->alertBody);
    ClearReceivedLocalNotifications();
    EXPECT_EQ("now", *second->notification->alertBody) << "a copy outlives the list";
    // The list is empty here, so index 0 already equals the count. An index below, at or past the
    // end gives null.
    for (int index : {-1, 0, 1})
        EXPECT_EQ(nullptr, CopyReceivedLocalNotification(index)) << index;
}
} // namespace

// An unset repeat calendar reads as the device's current one; an identifier
// outside the table reads as 0; a released cell reads 0 and ignores settings.
TEST(LocalNotificationCalendarTest, TheRepeatCalendarIsAnIndexOfTheTable)
{
    // Each case pairs the device's current identifier with the index that a cell without a
    // calendar of its own must read.
    const struct
    {
        const char* current;
        int unset;
    } kCases[] = {{"", 0}, {kNSJapaneseCalendar, 6}, {kNSISO8601Calendar, 10}, {"coptic", 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.current);
        DeviceCalendar::SetCurrentCalendarIdentifier(c.current);
        auto cell = LocalNotificationWrapper::Create();
        EXPECT_EQ(c.unset, cell->GetRepeatCalendar());
        // The first index past the end and a negative one are both dropped, so the cell stays
        // unset and goes on following the current calendar.
        cell->SetRepeatCalendar(kCalendarIndexCount);
        cell->SetRepeatCalendar(-1);
        EXPECT_EQ(c.unset, cell->GetRepeatCalendar()) << "outside the table: unchanged";
        // The index is stored as the calendar's identifier, and reading it looks the identifier up
        // in the table again. From here on the current calendar no longer matters to this cell.
        cell->SetRepeatCalendar(7);
        EXPECT_EQ(kNSRepublicOfChinaCalendar, cell->notification->repeatCalendar.value_or(""));
        EXPECT_EQ(7, cell->GetRepeatCalendar());
    }
    DeviceCalendar::SetCurrentCalendarIdentifier("");
    auto released = LocalNotificationWrapper::Create();
    released->Release();
    // Index 3 is one the table holds, so it is the release and not the range check that makes the
    // cell drop it.
    released->SetRepeatCalendar(3);
    released->SetTimeZone("UTC");
    EXPECT_EQ(0, released->GetRepeatCalendar());
    EXPECT_EQ(nullptr, released->GetTimeZone());
}
