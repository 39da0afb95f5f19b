// The scripts' display list: the screens with a display connection, in the
// system's order, handed to the engine assembly's rebuild method, which the
// test build of the assembly notes in QortaEngine.DeferredEventLog.
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/ios/DisplayListSlots.h"
#include "runtime/ios/EngineScreenEntries.h"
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

const DisplayListSlots kRecordedScreens = {
    [] { return int(gScreens.size()); },
    [](int index) { return reinterpret_cast<void*>(gScreens[size_t(index)].handle); },
    [](void* screen) {
        for (const Screen& s : gScreens)
            if (reinterpret_cast<void*>(s.handle) == screen)
                return s.connected;
        return false;
    },
};

class DisplayListTest : public ObjectModelTest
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
        SetBaseDirectory(DeliveryFixtureDataFolder());
        testing::internal::CaptureStdout(); // the reload's own console lines
        const int reload = m_Manager->ReloadAssembly();
        const std::string reloadOutput = testing::internal::GetCapturedStdout();
        ASSERT_EQ(reload, 0) << reloadOutput;
        SetFired("");
        gScreens.clear();
    }
    void TearDown() override
    {
        GetDisplayListSlots() = {};
        if (m_Manager != nullptr)
            DestroyObjectNoChecks(m_Manager);
        ClearBaseDirectory();
        ObjectModelTest::TearDown();
    }

    static MonoClassField* FiredField(MonoVTable*& vtable)
    {
        MonoClass* log = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "DeferredEventLog");
        EXPECT_NE(log, nullptr);
        vtable = mono_class_vtable(mono_domain_get(), log);
        return mono_class_get_field_from_name(log, "fired");
    }
    static void SetFired(const char* value)
    {
        MonoVTable* vtable = nullptr;
        MonoClassField* field = FiredField(vtable);
        mono_field_static_set_value(vtable, field, ScriptStringNewUTF8(value));
    }
    static std::string Fired()
    {
        MonoVTable* vtable = nullptr;
        MonoClassField* field = FiredField(vtable);
        MonoString* value = nullptr;
        mono_field_static_get_value(vtable, field, &value);
        const EngineString text = ScriptStringToUTF8String(value);
        return std::string(text.data(), text.size());
    }

    MonoManager* m_Manager = nullptr;
};

TEST_F(DisplayListTest, ScriptsGetTheConnectedScreensInOrder)
{
    struct Case
    {
        const char* name;
        bool slotsFilled;
        std::vector<Screen> screens;
        const char* fired;
    };
    const Case cases[] = {
        {"no display manager yet", false, {}, "list:;"},
        {"no screens", true, {}, "list:;"},
        {"the built-in screen", true, {{16, true}}, "list:16;"},
        {"an unconnected screen between two connected", true, {{16, true}, {32, false}, {48, true}}, "list:16,48;"},
        {"none connected", true, {{16, false}, {32, false}}, "list:;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetFired("");
        gScreens = c.screens;
        GetDisplayListSlots() = c.slotsFilled ? kRecordedScreens : DisplayListSlots{};
        UpdateDisplayList();
        EXPECT_EQ(Fired(), c.fired);
    }
}

TEST_F(DisplayListTest, AnEngineAssemblyWithoutTheMethodIsLoggedAndSkipped)
{
    gScreens = {{16, true}};
    GetDisplayListSlots() = kRecordedScreens;
    m_Manager->GetBuiltins().Clear(); // as loaded from an assembly that lacks it
    ConsoleLineRecorder console;
    UpdateDisplayList();
    EXPECT_NE(console.Text().find("Couldn't call method RecreateDisplayList in class Display because it wasn't found."),
              std::string::npos)
        << console.Text();
    EXPECT_EQ(Fired(), "");
}

TEST_F(DisplayListTest, WithoutAScriptingManagerNothingIsCalled)
{
    gScreens = {{16, true}};
    GetDisplayListSlots() = kRecordedScreens;
    DestroyObjectNoChecks(m_Manager);
    m_Manager = nullptr;
    ConsoleLineRecorder console;
    UpdateDisplayList();
    EXPECT_EQ(console.Text(), "");
}
} // namespace
