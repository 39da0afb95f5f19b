// The internal-call table against the engine assembly: every internal-call
// method has a row and every row a method; the names follow one pattern; the
// runtime registered every row at start-up.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scripting/InternalCallRegistry.h"
#include "runtime/scripting/ManagedImportCheck.h"

#include <algorithm>
#include <set>
#include <string>

namespace
{
class InternalCallTableTest : public BindingsTest
{
};

int CountOf(const std::string& text, const std::string& pattern)
{
    int count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(InternalCallTableTest, EveryInternalCallOfTheEngineAssemblyHasARowAndEachRowAMethod)
{
    NativeRegistrations rows;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
        rows.internalCalls.push_back(row.name);
    rows.pinvokeSymbols = CurrentNativeRegistrations().pinvokeSymbols;
    std::vector<std::string> missing = CheckManagedImports({QORTA_ENGINE_ASSEMBLY}, rows);
    // The engine's "__Internal" imports (the platform wrappers' retain and read
    // helpers) are the shell's symbols, which this process does not link: the
    // player's own import check holds them to account.
    for (const std::string& line : missing)
        if (line.rfind("__Internal import", 0) != 0 || line.find("QortaNS") == std::string::npos)
            ADD_FAILURE() << line;
    EXPECT_FALSE(rows.internalCalls.empty());
}

TEST_F(InternalCallTableTest, RowsAreNamedOnceUnderTheEngineNamespacesAndRegistered)
{
    std::vector<std::string> registered = RegisteredInternalCallNames();
    std::set<std::string> seen;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        std::string name = row.name;
        bool engine = name.rfind("QortaEngine.", 0) == 0 || name.rfind("QortaEngineInternal.", 0) == 0;
        EXPECT_TRUE(engine) << name;
        EXPECT_EQ(CountOf(name, "::"), 1) << name;
        EXPECT_NE(row.function, nullptr) << name;
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        EXPECT_NE(std::find(registered.begin(), registered.end(), name), registered.end()) << name << " not registered";
    }
}

TEST_F(InternalCallTableTest, RowsAgainstTheirFileAreRowsAndEveryGatedRowHasAGate)
{
    for (const char* name : InternalCallsAgainstTheirFile())
    {
        bool found = false;
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            found = found || std::string(row.name) == name;
        EXPECT_TRUE(found) << name << " names no row";
    }
    // Every row carries its call behind the main-thread check, so a row
    // written in the bare {name, function} form is named here.
    int gated = 0;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        EXPECT_NE(row.mainThreadOnly, nullptr) << row.name << " has no main-thread check";
        EXPECT_NE(row.mainThreadOnly, row.function) << row.name;
        gated += InternalCallRunsOnMainThreadOnly(row.name) ? 1 : 0;
    }
    EXPECT_GT(gated, 0);
    EXPECT_TRUE(InternalCallRunsOnMainThreadOnly("QortaEngine.Resources::UnloadUnusedAssets"));
    EXPECT_FALSE(InternalCallRunsOnMainThreadOnly("QortaEngine.Mathf::PerlinNoise"));
    EXPECT_FALSE(InternalCallRunsOnMainThreadOnly("QortaEngine.Coroutine::ReleaseCoroutine"));
}
