#include "runtime/ios/PendingScriptEvents.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/ios/UserAuthorizationSlots.h"
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <gtest/gtest.h>

namespace
{
int gAuthorizationsFinished = 0;
const UserAuthorizationSlots kRecordingAuthorization = {[] { ++gAuthorizationsFinished; }};

// A scripting manager over the test build of the engine assembly, whose event
// entry points note their calls in QortaEngine.DeferredEventLog.
class PendingScriptEventsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(StartScriptingRuntimeForDeliveryTests());
        RegisterClassCallbacks(kClassObject, Object::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        m_Manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        m_Manager->SetAssemblyNames({"QortaEngine.dll"});
        // Assemblies load from the base directory's Managed folder.
        SetBaseDirectory(DeliveryFixtureDataFolder());
        testing::internal::CaptureStdout(); // the reload's own console lines
        const int reload = m_Manager->ReloadAssembly();
        const std::string reloadOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(reload, 0) << reloadOutput;
        DeliverPendingScriptEvents(); // nothing left raised by earlier tests
        SetStaticString("fired", "");
        SetStaticString("throwIn", "");
        gAuthorizationsFinished = 0;
        SetUserAuthorizationSlots(&kRecordingAuthorization);
    }

    void TearDown() override
    {
        SetUserAuthorizationSlots(nullptr);
        if (m_Manager != nullptr)
            DestroyObjectNoChecks(m_Manager);
        ClearBaseDirectory();
        ObjectModelTest::TearDown();
    }

    static MonoClassField* LogField(const char* name, MonoVTable*& vtable)
    {
        MonoClass* log = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "DeferredEventLog");
        EXPECT_NE(log, nullptr);
        vtable = mono_class_vtable(mono_domain_get(), log);
        return mono_class_get_field_from_name(log, name);
    }
    static void SetStaticString(const char* field, const char* value)
    {
        MonoVTable* vtable = nullptr;
        MonoClassField* handle = LogField(field, vtable);
        mono_field_static_set_value(vtable, handle, ScriptStringNewUTF8(value));
    }
    static std::string Fired()
    {
        MonoVTable* vtable = nullptr;
        MonoClassField* field = LogField("fired", vtable);
        MonoString* value = nullptr;
        mono_field_static_get_value(vtable, field, &value);
        const EngineString text = ScriptStringToUTF8String(value);
        return std::string(text.data(), text.size());
    }
    static bool AnyRaised()
    {
        const PendingScriptEvents& p = GetPendingScriptEvents();
        return p.displaysUpdated | p.bannerClicked | p.bannerLoaded | p.interstitialLoaded | p.authorizationFinished;
    }

    MonoManager* m_Manager = nullptr;
};

struct EventCase
{
    const char* name;
    std::vector<void (*)()> raises;
    std::string fired;
    int authorizations;
};

TEST_F(PendingScriptEventsTest, RaisedFlagsAreDeliveredOnceInTheirOrder)
{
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
        SetStaticString("fired", "");
        gAuthorizationsFinished = 0;
        for (void (*raise)() : c.raises)
            raise();
        DeliverPendingScriptEvents();
        EXPECT_EQ(Fired(), c.fired);
        EXPECT_EQ(gAuthorizationsFinished, c.authorizations);
        EXPECT_FALSE(AnyRaised());
        DeliverPendingScriptEvents();
        EXPECT_EQ(Fired(), c.fired) << "a second frame delivers nothing again";
        EXPECT_EQ(gAuthorizationsFinished, c.authorizations);
    }
}

// A throwing handler neither stops the later events nor leaves its flag raised.
TEST_F(PendingScriptEventsTest, ThrowingEventIsDroppedAndCleared)
{
    SetStaticString("throwIn", "clicked");
    RaiseBannerClickedEvent();
    RaiseBannerLoadedEvent();
    RaiseDisplaysUpdatedEvent();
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
    SetUserAuthorizationSlots(nullptr);
    DestroyObjectNoChecks(m_Manager);
    m_Manager = nullptr;
    RaiseDisplaysUpdatedEvent();
    RaiseAuthorizationFinishedEvent();
    DeliverPendingScriptEvents();
    EXPECT_FALSE(AnyRaised());
    EXPECT_EQ(gAuthorizationsFinished, 0);
}
} // namespace
