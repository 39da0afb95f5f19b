// Script curve tests: the scripting runtime started once over the scripting
// fixtures' Data folder, the script-field fixture assembly loaded, and a
// root with a "brain" child to put behaviours on.
#pragma once

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

// Scripting is brought up in layers: the runtime once per process, then class registrations,
// message handlers and a MonoManager for each test, and lastly a small hierarchy in the curve
// fixture. The helpers look classes up through that manager, so they work only after SetUp has
// loaded the assemblies. Behaviours are then added by class name, and their fields are read back
// directly from the managed instance.
inline std::string ScriptFixtureData() { return std::string(QORTA_SCRIPTING_FIXTURES) + "/Data"; }

// The static runs its initialiser once and keeps the result, so a failed start is not tried again
// and every later caller gets false too.
inline bool StartScriptRuntimeOnce()
{
    // Another test program's suite may have started the one runtime of the process.
    static const bool started = [] {
        if (IsScriptingRuntimeRunning())
            return true;
        EngineString managed = (ScriptFixtureData() + "/Managed").c_str();
        return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
    }();
    return started;
}

// The script classes registered, the runtime started and the engine
// assembly loaded with the fixture's own.
class ScriptFixtureTest : public SceneTest
{
protected:
    explicit ScriptFixtureTest(const char* assembly, const char* nameSpace) : m_Assembly(assembly), m_Namespace(nameSpace) {}
    void AddStandIns(std::vector<StandInClass>&) override
    {
        // SetUp creates the MonoManager by class ID, which relies on these registrations. A
        // subclass that overrides this must call it as well.
        RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClass_MonoBehaviour();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(StartScriptRuntimeOnce()) << "the runtime did not start over " << ScriptFixtureData();
        // The handler is registered before the table is built, so that the table can include it.
        RegisterAllMessagesHandler(kClassMonoBehaviour, MonoBehaviour::HandleMessage, MonoBehaviour::CanHandleMessage);
        BuildMessageHandlerTable();
        SetBaseDirectory(ScriptFixtureData());
        // Keeps the reload's output out of the test log; the captured text is dropped. GoogleTest
        // allows one stdout capture at a time, so the capture ends before the assertion on the
        // result, whose early return would otherwise leave it open for the next test.
        testing::internal::CaptureStdout();
        m_Manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        m_Manager->SetAssemblyNames({"QortaEngine.dll", "", m_Assembly});
        const int reload = m_Manager->ReloadAssembly();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(kReloadSucceeded, reload);
    }
    MonoClass* FixtureClass(const char* className) { return m_Manager->FindClass(m_Assembly, m_Namespace, className); }
    MonoBehaviour* AddScriptTo(Qorta::GameObject& gameObject, const char* className)
    {
        MonoClass* klass = FixtureClass(className);
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded and
        // the call goes on. Callers should check the returned pointer.
        EXPECT_NE(klass, nullptr) << className;
        EngineString error;
        Object* added = AddComponentByClassID(gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(klass), &error);
        EXPECT_TRUE(error.empty()) << error.c_str();
        return AsMonoBehaviour(added);
    }

    MonoManager* m_Manager = nullptr;

private:
    // Both names are kept as bare pointers, so the strings must outlive the fixture; string
    // literals do.
    const char* m_Assembly;
    const char* m_Namespace;
};

// The script-field fixtures below a root's "brain" child.
class ScriptCurveTest : public ScriptFixtureTest
{
protected:
    ScriptCurveTest() : ScriptFixtureTest("ScriptFieldsFixture.dll", "FieldFixtures") {}
    void SetUp() override
    {
        ScriptFixtureTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the hierarchy would be built on a half-started fixture.
        if (HasFatalFailure())
            return;
        m_Root = TransformOf(NewObject("root"));
        m_Brain = NewChild(m_Root, "brain");
    }
    MonoBehaviour* AddScript(Transform* transform, const char* className)
    {
        return AddScriptTo(*transform->GetGameObjectPtr(), className);
    }
    // No behaviour of the class needs to exist, so a base class that was never added can be named
    // too.
    PPtr<MonoScript> ScriptOf(const char* className) { return PPtr<MonoScript>(FindOrCreateMonoScriptForClass(FixtureClass(className))); }
    // Mono copies the field's raw bytes into value, so T must have the field's stored size: a
    // managed bool is one byte and is read as uint8_t. The behaviour must have an instance, and
    // the name must be a field of its class.
    template<class T>
    static T FieldValue(MonoBehaviour* behaviour, const char* name)
    {
        MonoObject* instance = behaviour->GetInstance();
        T value{};
        mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name), &value);
        return value;
    }

    // Both stay null if the base SetUp failed.
    Transform* m_Root = nullptr;
    Transform* m_Brain = nullptr;
};
