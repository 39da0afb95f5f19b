// The scripts' display list: the screens with a display connection, in the
// system's order, handed to the engine assembly's rebuild method, which the
// test build of the assembly notes in QortaEngine.DeferredEventLog.
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The screens the display manager knows: a handle each, and whether it is
// connected.
struct Screen
{
    intptr_t handle;
    bool connected;
};
std::vector<Screen> gScreens;

// The lambdas capture nothing and read gScreens at each call, so a test may install this table
// before or after it fills the list.
const DisplayListSlots kRecordedScreens = {
    [] { return int(gScreens.size()); },
    [](int index) { return reinterpret_cast<void*>(gScreens[size_t(index)].handle); },
    [](void* screen) {
        // The lookup goes by handle value. A handle that is not in the list counts as unconnected.
        for (const Screen& s : gScreens)
            if (reinterpret_cast<void*>(s.handle) == screen)
                return s.connected;
        return false;
    },
};

class DisplayListTest : public DeferredEventLogTest
{
protected:
    void SetUp() override
    {
        DeferredEventLogTest::SetUp();
        SetFired("");
        gScreens.clear();
    }
    void TearDown() override
    {
        // An empty table goes back in, so that no later test is served from this file's screens.
        Registered<DisplayListSlots>() = {};
        DeferredEventLogTest::TearDown();
    }

    static void SetFired(const char* value) { SetLogString("fired", value); }
    static std::string Fired() { return LogString("fired"); }
};

// Many screens, every third one without a connection, and what the scripts
// get for them.
std::vector<Screen> ManyScreens(int count, std::string& fired)
{
    std::vector<Screen> screens;
    fired = "list:";
    for (int i = 0; i < count; ++i)
    {
        // Handles run 16, 32, 48 and so on, so none is a null pointer. The remainder test drops i
        // = 1, 4, 7: the text begins "list:16,48,64,96" without 32 and 80. Of 200 screens 133
        // stay, and the last one, 3200, is dropped.
        const Screen screen{16 * (i + 1), i % 3 != 1};
        screens.push_back(screen);
        // The text ends in ':' only until the first handle is added, so commas stand between
        // handles and never lead the list.
        if (screen.connected)
            fired += (fired.back() == ':' ? "" : ",") + std::to_string(screen.handle);
    }
    fired += ";";
    return screens;
}

TEST_F(DisplayListTest, ScriptsGetTheConnectedScreensInOrder)
{
    struct Case
    {
        const char* name;
        bool slotsFilled;
        std::vector<Screen> screens;
        std::string fired;
    };
    std::string manyFired;
    // This call fills manyFired, so it has to run before the table below copies that string.
    const std::vector<Screen> many = ManyScreens(200, manyFired);
    const Case cases[] = {
        {"no display manager yet", false, {}, "list:;"},
        {"no screens", true, {}, "list:;"},
        {"the built-in screen", true, {{16, true}}, "list:16;"},
        {"an unconnected screen between two connected", true, {{16, true}, {32, false}, {48, true}}, "list:16,48;"},
        {"none connected", true, {{16, false}, {32, false}}, "list:;"},
        {"many screens", true, many, manyFired},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Several cases expect the same "list:;". Without the reset, a call that never reached the
        // scripts would pass on the text of the case before.
        SetFired("");
        gScreens = c.screens;
        Registered<DisplayListSlots>() = c.slotsFilled ? kRecordedScreens : DisplayListSlots{};
        UpdateDisplayList();
        EXPECT_EQ(Fired(), c.fired);
    }
}

TEST_F(DisplayListTest, AnEngineAssemblyWithoutTheMethodIsLoggedAndSkipped)
{
    gScreens = {{16, true}};
    Registered<DisplayListSlots>() = kRecordedScreens;
    m_Manager->GetBuiltins().Clear(); // as loaded from an assembly that lacks it
    ConsoleLineRecorder console;
    UpdateDisplayList();
    EXPECT_NE(console.Text().find("Couldn't call method RecreateDisplayList in class Display because it wasn't found."),
              std::string::npos)
        << console.Text();
    // Empty text, not "list:;", is what tells a method that was never called from one called with
    // no screens.
    EXPECT_EQ(Fired(), "");
}

TEST_F(DisplayListTest, WithoutAScriptingManagerNothingIsCalled)
{
    gScreens = {{16, true}};
    Registered<DisplayListSlots>() = kRecordedScreens;
    DestroyObjectNoChecks(m_Manager);
    // The fixture's pointer is cleared along with the object, so nothing later in the fixture can
    // reach a destroyed manager.
    m_Manager = nullptr;
    ConsoleLineRecorder console;
    UpdateDisplayList();
    // A missing manager is passed over silently, unlike the missing method in the test above,
    // which is logged.
    EXPECT_EQ(console.Text(), "");
}
} // namespace
