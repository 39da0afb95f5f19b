/*
 * Lets native test components stand in for scripts and records what reaches them. Receive adds a
 * component and files its method names and callback under its instance ID; the registered slot
 * later looks that ID up, appends the call to Calls() and runs the callback. Console output takes
 * a similar path through the print hook into a global string guarded by a mutex. Both fixtures
 * first need the managed runtime, which is started once per process, and DeferredEventLogTest then
 * loads the engine assembly and reaches its static strings through Mono.
 */
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <map>

namespace
{
struct Receiver
{
    std::set<std::string> methods;
    std::function<void()> onCall;
};

std::map<int, Receiver>& Receivers()
{
    static std::map<int, Receiver> receivers;
    return receivers;
}

// Returns false for an unregistered component or an unlisted method, which is how the sender
// learns that nothing received the message.
bool CallRecordingReceiver(Qorta::Component& component, const char* methodName, MonoObject* argument)
{
    auto found = Receivers().find(component.GetInstanceID());
    if (found == Receivers().end() || found->second.methods.count(methodName) == 0)
        return false;
    // The name and argument are read and the call is recorded before the callback runs, because
    // the callback may destroy the game object.
    Qorta::GameObject* gameObject = component.GetGameObjectPtr();
    const EngineString text = ScriptStringToUTF8String(reinterpret_cast<MonoString*>(argument));
    ScriptReceiverTest::Calls().push_back(std::string(gameObject->GetObjectName()) + "." + methodName + "(" +
                                          std::string(text.data(), text.size()) + ")");
    // A copy: the call may destroy the component, and its entry with it.
    std::function<void()> onCall = found->second.onCall;
    if (onCall)
        onCall();
    return true;
}

const MonoBehaviourSlots kRecordingSlots = {CallRecordingReceiver, nullptr};

// Guards both the text and the callback, since lines can be printed on other threads than the one
// reading them.
Mutex gConsoleMutex;
std::string gConsoleText;
std::function<void(const std::string&)> gOnPrint;

int RecordConsole(int, const char* format, va_list arguments)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, arguments);
    // Copied under the lock but called after it is released, so the callback can print, read
    // Text() or replace itself without meeting a lock already held by this function.
    std::function<void(const std::string&)> onPrint;
    {
        Mutex::AutoLock lock(gConsoleMutex);
        gConsoleText += line;
        onPrint = gOnPrint;
    }
    if (onPrint)
        onPrint(line);
    return 0;
}
} // namespace

std::string DeliveryFixtureDataFolder() { return std::string(QORTA_IOS_FIXTURES) + "/Data"; }

bool StartScriptingRuntimeForDeliveryTests()
{
    // The static keeps the first result: a failed start is not retried, but each later caller
    // still gets a test failure.
    static const bool started = [] {
        const EngineString managed = (DeliveryFixtureDataFolder() + "/Managed").c_str();
        return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
    }();
    EXPECT_TRUE(started) << "the runtime did not start over " << DeliveryFixtureDataFolder();
    return started;
}

void ScriptReceiverTest::SetUp()
{
    SceneTest::SetUp();
    ASSERT_TRUE(StartScriptingRuntimeForDeliveryTests());
    Receivers().clear();
    Calls().clear();
    Registered<MonoBehaviourSlots>() = kRecordingSlots;
}

void ScriptReceiverTest::TearDown()
{
    // The slots are emptied first, so no message can reach the recorder while the receivers and
    // the scene are taken down.
    Registered<MonoBehaviourSlots>() = {};
    Receivers().clear();
    SceneTest::TearDown();
}

TestPlain* ScriptReceiverTest::Receive(Qorta::GameObject* gameObject, std::set<std::string> methods,
                                       std::function<void()> onCall)
{
    // Two recording classes, one derived from the other: a plain component is
    // single per game object, and added base first the derived one still fits.
    const ClassID classID = gameObject->CountComponentsDerivedFrom(kClassTestPlain) == 0 ? kClassTestPlain : kClassTestListener;
    EngineString error;
    // The cast holds for either class, because the second one derives from the first.
    TestPlain* component = static_cast<TestPlain*>(AddComponentByClassID(*gameObject, classID, nullptr, &error));
    EXPECT_NE(component, nullptr) << error.c_str();
    if (component == nullptr)
        return nullptr;
    Receivers()[component->GetInstanceID()] = Receiver{std::move(methods), std::move(onCall)};
    return component;
}

std::vector<std::string>& ScriptReceiverTest::Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Text and callback are global, so only one recorder should live at a time: a second would clear
// the first one's text and, when destroyed, remove its hook.
ConsoleLineRecorder::ConsoleLineRecorder()
{
    {
        Mutex::AutoLock lock(gConsoleMutex);
        gConsoleText.clear();
    }
    SetConsolePrintHook(RecordConsole);
}

ConsoleLineRecorder::~ConsoleLineRecorder()
{
    SetConsolePrintHook(nullptr);
    // The callback may hold references to a test's locals, so it must not outlive the recorder.
    SetOnPrint(nullptr);
}

std::string ConsoleLineRecorder::Text() const
{
    Mutex::AutoLock lock(gConsoleMutex);
    return gConsoleText;
}

void ConsoleLineRecorder::SetOnPrint(std::function<void(const std::string&)> onPrint)
{
    Mutex::AutoLock lock(gConsoleMutex);
    gOnPrint = std::move(onPrint);
}

// Order matters: classes are registered before the manager is created by class ID, and the
// assembly names and base directory are set before the reload that uses them.
void DeferredEventLogTest::SetUp()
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
}

void DeferredEventLogTest::TearDown()
{
    // Still null when an assertion ended SetUp early, since TearDown runs even then.
    if (m_Manager != nullptr)
        DestroyObjectNoChecks(m_Manager);
    ClearBaseDirectory();
    ObjectModelTest::TearDown();
}

namespace
{
MonoClassField* DeferredEventLogField(const char* name, MonoVTable*& vtable)
{
    MonoClass* log = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "DeferredEventLog");
    EXPECT_NE(log, nullptr);
    vtable = mono_class_vtable(mono_domain_get(), log);
    return mono_class_get_field_from_name(log, name);
}
} // namespace

void DeferredEventLogTest::SetLogString(const char* field, const char* value)
{
    MonoVTable* vtable = nullptr;
    MonoClassField* handle = DeferredEventLogField(field, vtable);
    // For a reference-type field Mono takes the object pointer itself here, whereas the getter
    // below needs the address of a pointer to fill.
    mono_field_static_set_value(vtable, handle, ScriptStringNewUTF8(value));
}

std::string DeferredEventLogTest::LogString(const char* field)
{
    MonoVTable* vtable = nullptr;
    MonoClassField* handle = DeferredEventLogField(field, vtable);
    MonoString* value = nullptr;
    mono_field_static_get_value(vtable, handle, &value);
    const EngineString text = ScriptStringToUTF8String(value);
    return std::string(text.data(), text.size());
}
