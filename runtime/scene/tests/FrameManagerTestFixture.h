// Test support for the per-frame managers: a fresh registry with the time,
// delayed-call and input managers in their global slots, and a clock the
// test sets by hand.
#pragma once

#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/time/TimeManager.h"

class FrameManagerTest : public ObjectModelTest
{
protected:
    // The order matters: the classes are registered, then initialised, and only then can the
    // managers be created by class ID. The clock is set to 0 before it is installed, so a value
    // left by an earlier test is never read.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Clock() = 0.0;
        SetTimeManagerClock([] { return Clock(); });
        RegisterTestClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_TimeManager();
        RegisterClass_DelayedCallManager();
        RegisterClass_InputManager();
        RegisterAllClasses();
        InitializeAllClasses();
        m_Time = Create<TimeManager>(kClassTimeManager, kTimeManagerSlot);
        m_Calls = Create<DelayedCallManager>(kClassDelayedCallManager, kDelayedCallManagerSlot);
        m_Input = Create<InputManager>(kClassInputManager, kInputManagerSlot);
    }
    // The slots and the clock function are global and outlive the fixture. Emptying them keeps the
    // next test from finding this test's managers or its clock.
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        SetTimeManagerClock(nullptr);
    }

    // Static because the clock function is a lambda without captures, which can't reach a fixture
    // object.
    static double& Clock()
    {
        static double now = 0.0;
        return now;
    }

    // The slot must be the one the class is looked up by, since the cast and the slot aren't
    // checked against the class ID.
    template<class T>
    static T* Create(ClassID classID, int slot)
    {
        T* manager = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(slot, manager);
        return manager;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    InputManager* m_Input = nullptr;
};
