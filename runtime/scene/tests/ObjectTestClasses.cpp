/*
 * Enters the test classes in the class registry and resets that registry around each test. Every
 * RegisterClass names its base's RegisterClass too, so registering callbacks for the two leaf
 * classes is enough to bring in TestBase and TestReceiver. The fixture clears leftovers before a
 * test and destroys surviving objects after it, while their class records still exist.
 */
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <algorithm>

TestObjectLog& TestLog()
{
    static TestObjectLog log;
    return log;
}

void TestBase::RegisterClass()
{
    // With no producer and the abstract flag set, CreateByClassID returns null for this class.
    RegisterClassWithBase(kClassTestBase, kClassEditorExtension, EditorExtension::RegisterClass, "TestBase",
                          sizeof(TestBase), nullptr, true);
}

void TestReceiver::RegisterClass()
{
    RegisterClassWithBase(kClassTestReceiver, kClassTestBase, TestBase::RegisterClass, "TestReceiver",
                          sizeof(TestReceiver), ProduceObject<TestReceiver>, false);
}

void TestDerived::RegisterClass()
{
    RegisterClassWithBase(kClassTestDerived, kClassTestReceiver, TestReceiver::RegisterClass, "TestDerived",
                          sizeof(TestDerived), ProduceObject<TestDerived>, false);
}

void TestHolder::RegisterClass()
{
    RegisterClassWithBase(kClassTestHolder, kClassTestBase, TestBase::RegisterClass, "TestHolder",
                          sizeof(TestHolder), ProduceObject<TestHolder>, false);
}

void TestHolder::Remove(Object* component)
{
    // An entry still stored as an instance ID is kept without calling Resolve on it, even if it
    // names the same component.
    m_Components.erase(std::remove_if(m_Components.begin(), m_Components.end(),
                                      [&](Entry& e) { return !e.component.IsInstanceID() && e.component.Resolve() == component; }),
                       m_Components.end());
}

void RegisterTestClassCallbacks()
{
    RegisterClassCallbacks(kClassTestDerived, TestDerived::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassTestHolder, TestHolder::RegisterClass, nullptr, nullptr, nullptr);
}

void ObjectModelTest::SetUp()
{
    DestroyMessageHandlerTable();
    CleanupAllClasses();
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    TestLog() = TestObjectLog();
}

void ObjectModelTest::TearDown()
{
    std::vector<Object*> live;
    // Collects the pointers first, since destroying objects changes the map being enumerated.
    Object::FindAllDerivedObjectPointers(kClassObject, &live, 0);
    for (Object* object : live)
        DestroyObjectNoChecks(object);
    DestroyMessageHandlerTable();
    CleanupAllClasses();
}

void ObjectModelTest::RegisterTestClasses()
{
    RegisterTestClassCallbacks();
    // Works from the callbacks entered just above, so it has to come second.
    RegisterAllClasses();
}
