/*
 * Sets up and tears down player tests in which managed scripts run: the runtime starts once per
 * process, while each test gets its own scripting manager, message table and assembly reload.
 * Tests and fixture scripts meet in the managed Journal class, whose static methods and fields are
 * reached by name, and whose Act call comes back into native code through a function the test may
 * set. Log entries gather in a list at namespace scope, filled by a plain callback. SetUp must
 * have finished before a helper looks up a class, because the lookups go through m_Manager.
 */
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <mono/metadata/object.h>

namespace
{
const char kFixtureAssembly[] = "BehaviourFixture.dll";
const char kFixtureNamespace[] = "BehaviourFixtures";

std::string FixtureData() { return std::string(QORTA_SCRIPTING_FIXTURES) + "/Data"; }

// Managed code reaches this through a plain function pointer that carries no test object, so the
// test's action has to wait at namespace scope. While it is empty, Act does nothing.
std::function<void(MonoBehaviour&)> gJournalAct;

void JournalActCall(MonoObject* self)
{
    if (gJournalAct)
        gJournalAct(*static_cast<MonoBehaviour*>(ScriptObjectCachedPtr(self)));
}

bool StartRuntimeOnce()
{
    // The static local is initialised on the first call and keeps its result: a failed start is
    // not tried again, and each later SetUp in the process fails its assertion too.
    static const bool started = [] {
        EngineString managed = (FixtureData() + "/Managed").c_str();
        if (!InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed))
            return false;
        // Registered before any fixture script is compiled: a method whose
        // call to it was compiled without it keeps failing for the process.
        mono_add_internal_call("BehaviourFixtures.Journal::Act", (const void*)JournalActCall);
        return true;
    }();
    return started;
}

std::vector<RecordedLogEntry> gEntries;

void RecordFixtureLogEntry(const char* fullText, int, const char*, int, int mode, int instanceID, int)
{
    gEntries.push_back(RecordedLogEntry{fullText, mode, instanceID});
}

MonoClass* JournalClass(MonoManager* manager) { return manager->FindClass(kFixtureAssembly, kFixtureNamespace, "Journal"); }

MonoObject* CallJournal(MonoManager* manager, const char* method, void** arguments, int count)
{
    // The method is found by name and argument count and invoked without a target, because it is
    // static. An exception fails the test through EXPECT, which does not stop it, so the result is
    // returned either way.
    ScriptingMethod found = ScriptClassFindMethodByName(JournalClass(manager), method, count);
    MonoObject* exception = nullptr;
    MonoObject* result = ScriptMethodInvokeArgs(found.method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}
} // namespace

std::vector<RecordedLogEntry>& ScriptBehaviourTest::LogEntries() { return gEntries; }

std::function<void(MonoBehaviour&)>& ScriptBehaviourTest::JournalAct() { return gJournalAct; }

void ScriptBehaviourTest::AddStandIns(std::vector<StandInClass>&)
{
    // The script classes register with the scene classes.
    RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClass_MonoBehaviour();
}

void ScriptBehaviourTest::SetUp()
{
    PlayerLoopTest::SetUp();
    ASSERT_TRUE(StartRuntimeOnce()) << "the runtime did not start over " << FixtureData();
    // The class initialisation ran before the fixture made the message table.
    RegisterAllMessagesHandler(kClassMonoBehaviour, MonoBehaviour::HandleMessage, MonoBehaviour::CanHandleMessage);
    // Built after the registration above, so that the table takes in the behaviour's handler.
    BuildMessageHandlerTable();
    SetBaseDirectory(FixtureData());
    // Output printed while the assemblies load is captured and dropped. The capture ends before
    // the assertion on the reload result, which may leave SetUp early.
    testing::internal::CaptureStdout();
    m_Manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    m_Manager->SetAssemblyNames({"QortaEngine.dll", "", kFixtureAssembly, "ScriptFieldsFixture.dll"});
    const int reload = m_Manager->ReloadAssembly();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(kReloadSucceeded, reload);
    // Journal can be found only once the reload has brought in its assembly. The log handler is
    // installed last, so entries from the reload do not reach the test's list.
    CallJournal(m_Manager, "Reset", nullptr, 0);
    LogEntries().clear();
    SetLogEntryHandler(RecordFixtureLogEntry);
}

void ScriptBehaviourTest::TearDown()
{
    // Cleared before the base tear-down, so a script that still runs during it cannot call an
    // action that captured locals of the finished test.
    gJournalAct = nullptr;
    SetLogEntryHandler(nullptr);
    PlayerLoopTest::TearDown();
    m_Manager = nullptr;
}

MonoClass* ScriptBehaviourTest::FixtureClass(const char* name)
{
    return m_Manager->FindClass(kFixtureAssembly, kFixtureNamespace, name);
}

MonoBehaviour* ScriptBehaviourTest::AddScript(Qorta::GameObject* gameObject, const char* className)
{
    MonoClass* klass = FixtureClass(className);
    EXPECT_NE(klass, nullptr) << className;
    EngineString error;
    Object* added = AddComponentByClassID(*gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(klass), &error);
    EXPECT_TRUE(error.empty()) << error.c_str();
    return AsMonoBehaviour(added);
}

std::string ScriptBehaviourTest::TakeJournal()
{
    MonoObject* text = CallJournal(m_Manager, "Take", nullptr, 0);
    EngineString utf8 = ScriptStringToUTF8String(reinterpret_cast<MonoString*>(text));
    return std::string(utf8.c_str());
}

void ScriptBehaviourTest::SetJournalString(const char* field, const char* value)
{
    MonoClassField* found = mono_class_get_field_from_name(JournalClass(m_Manager), field);
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), JournalClass(m_Manager));
    // For a field of reference type, mono takes the object itself here, not the address of a
    // variable holding it. The static belongs to the class's vtable in the current domain.
    mono_field_static_set_value(vtable, found, ScriptStringNewUTF8(value));
}

void ScriptBehaviourTest::SetJournalVictim(Object* victim)
{
    MonoClassField* found = mono_class_get_field_from_name(JournalClass(m_Manager), "victim");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), JournalClass(m_Manager));
    mono_field_static_set_value(vtable, found, GetOrCreateManagedWrapper(victim));
}

MonoObject* ScriptBehaviourTest::Box(int value) { return ScriptValueBox(mono_get_int32_class(), &value); }
MonoObject* ScriptBehaviourTest::Box(float value) { return ScriptValueBox(mono_get_single_class(), &value); }

MonoObject* ScriptBehaviourTest::TypeObject(const char* className)
{
    return ScriptClassGetTypeObject(FixtureClass(className));
}

MonoObject* ScriptBehaviourTest::EngineTypeObject(const char* className)
{
    return ScriptClassGetTypeObject(m_Manager->GetEngineClass(className));
}
