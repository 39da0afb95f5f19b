// Shared set-up of the scripting bridge tests: a class registry with a few
// engine classes, the runtime started once per test program over the fixture
// Data folder, and managers made over chosen assembly lists.
#pragma once

#include "runtime/scripting/MonoManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum { kClassTestOnlyManager = 200 };

// Starts the runtime on first use; false (with a test failure) when it cannot.
bool StartScriptingForTests();
const std::string& FixtureDataFolder();

// A new manager over the names, reloaded; destroy it with DestroyTestManager.
MonoManager* CreateTestManager(const std::vector<EngineString>& assemblyNames, int* reloadResult = nullptr);
void DestroyTestManager(MonoManager* manager);

// The standard list: the engine assembly, the unused index 1, the two fixtures.
std::vector<EngineString> StandardAssemblyNames();

int CountOccurrences(const std::string& text, const std::string& pattern);

// Every test here gets a started runtime and a loaded standard manager.
class ScriptingTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    MonoClass* FixtureClass(const char* name);
    MonoObject* NewFixture(const char* name);

    MonoManager* m_Manager = nullptr;
};

// A manager whose assemblies also hold the script classes of the method
// cache, with the message table indexed so that engine messages have slots.
class ScriptCacheTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    MonoClass* CacheClass(const char* name);

    MonoManager* m_Manager = nullptr;

private:
    bool m_OwnsMessageTable = false;
};
