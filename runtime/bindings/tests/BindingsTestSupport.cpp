#include "runtime/bindings/tests/BindingsTestSupport.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

namespace
{
void RegisterStandInScript()
{
    // Object::CreateByClassID with kClassMonoBehaviour now yields a StandInScript, which the
    // static_cast in NewScript relies on.
    RegisterClassWithBase(kClassMonoBehaviour, kClassBehaviour, Behaviour::RegisterClass, "MonoBehaviour",
                          sizeof(StandInScript), ProduceObject<StandInScript>, false);
}

bool StartRuntimeOnce()
{
    // The initialiser runs once, so a failed start is remembered and fails later SetUps too
    // instead of being tried again.
    static const bool started = [] {
        EngineString managed = EngineString(QORTA_BINDINGS_FIXTURES) + "/Managed";
        return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
    }();
    return started;
}

// A static rather than a fixture member, so that the captureless clock callback can reach it.
double& Clock()
{
    static double now = 0.0;
    return now;
}
} // namespace

void BindingsTest::SetUp()
{
    SceneTest::SetUp();
    ASSERT_TRUE(StartRuntimeOnce());
    SetBaseDirectory(QORTA_BINDINGS_FIXTURES);
    Clock() = 0.0;
    SetTimeManagerClock([] { return Clock(); });
    RegisterClassCallbacks(kClassMonoBehaviour, RegisterStandInScript, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    RegisterAllClasses();
    // Again, now that MonoBehaviour (which a game object may hold many of) exists.
    BuildComponentRequirementTable();

    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, 0));
    SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
    m_Calls = static_cast<DelayedCallManager*>(Object::CreateByClassID(kClassDelayedCallManager, 0, kMemBaseObject, 0));
    SetGlobalManagerSlot(kDelayedCallManagerSlot, m_Calls);

    m_Manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    m_Manager->SetAssemblyNames({"QortaEngine.dll", "", "BindingsFixture.dll"});
    int result = -1;
    Output([&] { result = m_Manager->ReloadAssembly(); });
    ASSERT_EQ(result, kReloadSucceeded);
}

void BindingsTest::TearDown()
{
    SceneTest::TearDown();
    // The clock callback is set process-wide, so it is taken out here and does not outlast the
    // test.
    SetTimeManagerClock(nullptr);
}

MonoClass* BindingsTest::FixtureClass(const char* name)
{
    return m_Manager->FindClass("BindingsFixture.dll", "BindingsFixture", name);
}

MonoClass* BindingsTest::EngineClass(const char* name) { return m_Manager->FindClass("QortaEngine.dll", "QortaEngine", name); }

MonoObject* BindingsTest::TypeObject(MonoClass* klass) { return ScriptClassGetTypeObject(klass); }

StandInScript* BindingsTest::NewScript(Qorta::GameObject* gameObject, MonoClass* scriptClass)
{
    StandInScript* script = nullptr;
    if (gameObject != nullptr)
        script = Add<StandInScript>(gameObject, kClassMonoBehaviour);
    else
        script = static_cast<StandInScript*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, 0));
    if (scriptClass != nullptr)
        AttachManagedWrapper(ScriptObjectNew(scriptClass), script);
    return script;
}

void BindingsTest::RunDelayedPass()
{
    // The clock moves before the time manager reads it, so the first pass goes from 0 to 0.02, and
    // the delayed calls run after that update.
    Clock() += 0.02;
    m_Time->Update();
    m_Calls->Update(kRunDynamicFrameRate);
}
