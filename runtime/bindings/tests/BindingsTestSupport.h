// The bindings tests' scene: the core scene classes, a script-component
// stand-in on the MonoBehaviour class ID, the frame managers that delayed
// destruction needs, and a scripting manager over the engine assembly and the
// bindings fixture, with the runtime started once per program.
#pragma once

#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <string>

// The native side of a script component as far as these tests need one: a
// behaviour on the MonoBehaviour class ID.
class StandInScript : public TestBehaviour
{
public:
    StandInScript(MemoryLabel label, int mode) : TestBehaviour(label, mode) {}
    int DynamicClassID() const override { return kClassMonoBehaviour; }
};

class BindingsTest : public SceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    MonoClass* FixtureClass(const char* name);
    MonoClass* EngineClass(const char* name);
    MonoObject* TypeObject(MonoClass* klass);
    // A script component on the game object (null: a scriptable object) whose
    // instance is a new object of the class (null: none, as when the script
    // failed to load).
    StandInScript* NewScript(Qorta::GameObject* gameObject, MonoClass* scriptClass);
    // Runs the delayed-call pass that follows the frame's updates.
    void RunDelayedPass();

    MonoManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};
