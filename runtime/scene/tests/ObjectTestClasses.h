// Small object classes for the object-model tests, on class IDs that no
// engine class uses, and a fixture that gives each test a fresh registry.
#pragma once

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/TaggedReference.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

enum : ClassID
{
    kClassTestBase = 172,      // abstract, base EditorExtension
    kClassTestReceiver = 173,  // base TestBase
    kClassTestDerived = 174,   // base TestReceiver, no handlers of its own
    kClassTestHolder = 175,    // base EditorExtension, holds a component list
};

// Where the test classes report what happened to them.
struct TestObjectLog
{
    std::vector<std::string> calls;
    int destroyed = 0;
    std::vector<MemoryLabel> destroyedLabels;
};
TestObjectLog& TestLog();

class TestBase : public EditorExtension
{
public:
    TestBase(MemoryLabel label, int mode) : EditorExtension(label, mode) {}
    ~TestBase() override
    {
        TestLog().destroyed++;
        TestLog().destroyedLabels.push_back(Object::MemoryLabelOf(this));
    }
    int DynamicClassID() const override { return kClassTestBase; }
    static void RegisterClass();

    std::string m_Name;
};

class TestReceiver : public TestBase
{
public:
    TestReceiver(MemoryLabel label, int mode) : TestBase(label, mode) {}
    int DynamicClassID() const override { return kClassTestReceiver; }
    static void RegisterClass();
};

class TestDerived : public TestReceiver
{
public:
    TestDerived(MemoryLabel label, int mode) : TestReceiver(label, mode) {}
    int DynamicClassID() const override { return kClassTestDerived; }
    static void RegisterClass();
};

// A stand-in for a game object's component list: (class ID, reference) entries.
class TestHolder : public TestBase
{
public:
    struct Entry
    {
        ClassID classID;
        TaggedReference component;
    };

    TestHolder(MemoryLabel label, int mode) : TestBase(label, mode) {}
    int DynamicClassID() const override { return kClassTestHolder; }
    static void RegisterClass();

    size_t size() const { return m_Components.size(); }
    ClassID ClassIDAt(int i) const { return m_Components[i].classID; }
    Object* ResolveAt(int i) { return m_Components[i].component.Resolve(); }
    void Remove(Object* component);

    std::vector<Entry> m_Components;
};

void RegisterTestClassCallbacks();

template<class T>
T* NewTestObject(ClassID classID, MemoryLabel label = kMemBaseObject)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, label, kCreateObjectDefault));
}

// Every test starts from an empty registry and object map and a fresh log.
class ObjectModelTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers the test classes' callbacks and builds the derivation matrix.
    void RegisterTestClasses();
};
