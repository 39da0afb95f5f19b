// Bindings tests over the 3D physics: the real rigid body in place of its
// stand-in, the physics classes and a physics manager in its slot, and a
// managed probe that runs one operation and answers with a line.
#pragma once

#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class PhysicsBindingsTest : public BindingsTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassRigidbody; }),
                       standIns.end());
        RegisterPhysicsClassCallbacks(nullptr);
    }
    void SetUp() override
    {
        BindingsTest::SetUp();
        // A build takes the handlers registered since the last one: the
        // fixture's own go in again beside the physics classes' handlers.
        RegisterMoreHandlers();
        BuildMessageHandlerTable();
        m_Physics = static_cast<PhysicsManager*>(
            Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        SetGlobalManagerSlot(kPhysicsManagerSlot, nullptr);
    }
    // Writable, so that it casts to a function pointer type.
    static void* Row(const char* name)
    {
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::strcmp(row.name, name) == 0)
                return const_cast<void*>(row.function);
        return nullptr;
    }
    // The probe's Run(operation, self, x), or "(none)" when it answers null.
    std::string RunProbe(const char* probe, const char* operation, Object* self, float x)
    {
        ScriptingInvocation call(FixtureClass(probe), "Run");
        call.arguments.PushString(operation);
        call.arguments.PushObject(GetOrCreateManagedWrapper(self));
        call.arguments.PushFloat(x);
        MonoObject* returned = call.Call();
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }

    PhysicsManager* m_Physics = nullptr;
};
