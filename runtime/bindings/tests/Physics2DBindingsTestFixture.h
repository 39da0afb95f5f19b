#pragma once

// Binding tests over the real 2D physics classes (their stand-ins taken out)
// and a live 2D world under default settings.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Joint2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/scene/managers/GlobalManagerTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

class Physics2DWorldBindingsTest : public BindingsTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassRigidbody2D || c.classID == kClassCollider2D;
                                      }),
                       standIns.end());
        RegisterPhysics2DModuleClasses(nullptr);
    }
    void SetUp() override
    {
        BindingsTest::SetUp();
        Collider2D::InitializeClass();
        Joint2D::InitializeClass();
        BuildMessageHandlerTable();
        m_Settings = static_cast<Physics2DSettings*>(Object::CreateByClassID(kClassPhysics2DSettings, 0, kMemBaseObject, 0));
        m_Settings->ResetToDefaults();
        SetGlobalManagerSlot(kPhysics2DSettingsSlot, m_Settings);
        ASSERT_NE(GetPhysics2DWorld(), nullptr);
    }

    // The function the call table binds under a name, or null.
    // Writable, so that it casts to a function pointer type.
    static void* Row(const char* name)
    {
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::strcmp(row.name, name) == 0)
                return const_cast<void*>(row.function);
        return nullptr;
    }

    Physics2DSettings* m_Settings = nullptr;
};
