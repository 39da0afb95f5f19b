// Support of the script-delivery tests: the managed runtime started once over
// the tests' own Data folder, recording script components behind the script
// behaviour slots, and the console captured through the print hook.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Starts the runtime on first use; false (with a test failure) when it cannot.
bool StartScriptingRuntimeForDeliveryTests();
// The tests' Data folder; its Managed folder's engine assembly has the
// deferred-event recorders.
std::string DeliveryFixtureDataFolder();

class MonoManager;

// A scripting manager over the test build of the engine assembly, whose event
// entry points note their calls in the static strings of
// QortaEngine.DeferredEventLog ("fired", "throwIn").
class DeferredEventLogTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void SetLogString(const char* field, const char* value);
    static std::string LogString(const char* field);

    MonoManager* m_Manager = nullptr;
};

// Scene objects whose components act as scripts: a component added with
// Receive (at most two a game object) answers the listed methods and records each call as
// "<game object name>.<method>(<argument>)".
class ScriptReceiverTest : public SceneTest
{
public:
    static std::vector<std::string>& Calls();

protected:
    void SetUp() override;
    void TearDown() override;

    TestPlain* Receive(Qorta::GameObject* gameObject, std::set<std::string> methods,
                       std::function<void()> onCall = nullptr);
};

// Every console line printed while it lives, instead of stdout.
class ConsoleLineRecorder
{
public:
    ConsoleLineRecorder();
    ~ConsoleLineRecorder();
    std::string Text() const;
    // Runs on the printing thread, after the line is recorded.
    static void SetOnPrint(std::function<void(const std::string&)> onPrint);
};
