/*
 * Checks that script events raised during a frame are held as flags and handed out together by one
 * delivery. The raise functions only set a flag; DeliverPendingScriptEvents then calls the targets
 * in a fixed order and clears the flags. Script handlers leave their names in the static string
 * "fired", and "throwIn" names the handler that is to throw. The end of an authorization goes to a
 * registered slot instead, so it is counted separately.
 */
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <gtest/gtest.h>

namespace
{
int gAuthorizationsFinished = 0;
const UserAuthorizationSlots kRecordingAuthorization = {[] { ++gAuthorizationsFinished; }};

class PendingScriptEventsTest : public DeferredEventLogTest
{
protected:
    void SetUp() override
    {
        DeferredEventLogTest::SetUp();
        // This runs before the strings and the counter are reset, so that anything an old flag
        // still sets off is wiped along with them.
        DeliverPendingScriptEvents(); // nothing left raised by earlier tests
        SetStaticString("fired", "");
        SetStaticString("throwIn", "");
        gAuthorizationsFinished = 0;
        Registered<UserAuthorizationSlots>() = kRecordingAuthorization;
    }

    void TearDown() override
    {
        Registered<UserAuthorizationSlots>() = {};
        DeferredEventLogTest::TearDown();
    }

    static void SetStaticString(const char* field, const char* value) { SetLogString(field, value); }
    static std::string Fired() { return LogString("fired"); }
    static bool AnyRaised()
    {
        const PendingScriptEvents& p = GetPendingScriptEvents();
        return p.displaysUpdated | p.bannerClicked | p.bannerLoaded | p.interstitialLoaded | p.authorizationFinished;
    }
};

// The functions to call in turn, then the names expected in "fired" and the number of calls
// expected at the authorization slot.
struct EventCase
{
    const char* name;
    std::vector<void (*)()> raises;
    std::string fired;
    int authorizations;
};

TEST_F(PendingScriptEventsTest, RaisedFlagsAreDeliveredOnceInTheirOrder)
{
    // A flag holds no count, so three raises give a single "loaded;". The order belongs to the
    // delivery and not to the raising: raised backwards, the displays event still comes first.
    const EventCase cases[] = {
        {"nothing raised", {}, "", 0},
        {"banner loaded three times in one frame", {RaiseBannerLoadedEvent, RaiseBannerLoadedEvent, RaiseBannerLoadedEvent},
         "loaded;", 0},
        {"all five, raised backwards",
         {RaiseAuthorizationFinishedEvent, RaiseInterstitialLoadedEvent, RaiseBannerLoadedEvent, RaiseBannerClickedEvent,
          RaiseDisplaysUpdatedEvent},
         "displays;clicked;loaded;interstitial;", 1},
        {"authorization twice", {RaiseAuthorizationFinishedEvent, RaiseAuthorizationFinishedEvent}, "", 1},
    };
    for (const EventCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case clears the records itself.
        SetStaticString("fired", "");
        gAuthorizationsFinished = 0;
        for (void (*raise)() : c.raises)
            raise();
        DeliverPendingScriptEvents();
        EXPECT_EQ(Fired(), c.fired);
        EXPECT_EQ(gAuthorizationsFinished, c.authorizations);
        EXPECT_FALSE(AnyRaised());
        // "fired" is not cleared in between, so an event delivered twice would show as a repeated
        // name, such as "loaded;loaded;".
        DeliverPendingScriptEvents();
        EXPECT_EQ(Fired(), c.fired) << "a second frame delivers nothing again";
        EXPECT_EQ(gAuthorizationsFinished, c.authorizations);
    }
}

// A throwing handler neither stops the later events nor leaves its flag raised.
TEST_F(PendingScriptEventsTest, ThrowingEventIsDroppedAndCleared)
{
    // The handler writes its name before it throws, so "clicked;" still appears in the expected
    // text, between the events delivered before and after it.
    SetStaticString("throwIn", "clicked");
    RaiseBannerClickedEvent();
    RaiseBannerLoadedEvent();
    RaiseDisplaysUpdatedEvent();
    // Captured and dropped, so that what the delivery prints about the exception stays out of the
    // test's output.
    testing::internal::CaptureStdout();
    DeliverPendingScriptEvents();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Fired(), "displays;clicked;loaded;");
    EXPECT_FALSE(AnyRaised());
    DeliverPendingScriptEvents();
    EXPECT_EQ(Fired(), "displays;clicked;loaded;");
}

// Without a scripting manager or an authorization owner the flags still clear.
TEST_F(PendingScriptEventsTest, MissingTargetsAreSkipped)
{
    Registered<UserAuthorizationSlots>() = {};
    DestroyObjectNoChecks(m_Manager);
    // Cleared so that the base fixture's TearDown does not find a pointer to the destroyed
    // manager.
    m_Manager = nullptr;
    RaiseDisplaysUpdatedEvent();
    RaiseAuthorizationFinishedEvent();
    DeliverPendingScriptEvents();
    EXPECT_FALSE(AnyRaised());
    EXPECT_EQ(gAuthorizationsFinished, 0);
}
} // namespace
