// Finding classes and methods by name: in which assembly, in which class of
// the hierarchy, and through the method search filter.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/debug-helpers.h>

namespace
{
// Looks up classes and methods by name in the loaded assemblies and checks hits, misses and the
// messages that misses print. Method lookups return a ScriptingMethod, whose IsNull tells a miss
// from a hit. The tests go from classes to single methods and then to lookups that continue into
// base classes, where filter flags narrow what counts as a match.
class ManagedLookup : public ScriptingTest {};

TEST_F(ManagedLookup, ClassesByAssemblyName)
{
    // The class Methods is found under BridgeFixture.dll but not under Unknown.dll, so the
    // assembly name takes part in the match.
    struct { const char* assembly; const char* nameSpace; const char* name; bool found; } cases[] = {
        {"mscorlib.dll", "System", "String", true},
        {"QortaEngine.dll", "QortaEngine", "MonoBehaviour", true},
        {"BridgeFixture.dll", "Fixtures", "Methods", true},
        {"ScriptAssembly.dll", "", "PlayerScript", true},
        {"BridgeFixture.dll", "Fixtures", "Missing", false},
        {"Unknown.dll", "Fixtures", "Methods", false},
        {"System.dll", "System", "Uri", false}, // never loaded here
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, FindScriptClassByName(c.assembly, c.nameSpace, c.name) != nullptr) << c.assembly << " " << c.name;
}

TEST_F(ManagedLookup, EngineClassesReportOnlyRequiredMisses)
{
    struct { const char* name; bool optional; int messages; } cases[] = {
        {"MonoBehaviour", false, 0},
        {"NoSuchClass", false, 1},
        {"NoSuchClass", true, 0},
    };
    for (const auto& c : cases)
    {
        // Captured anew for each row, so the count covers one lookup only. The capture ends before
        // the EXPECT, whose own failure text also goes to stdout.
        testing::internal::CaptureStdout();
        GetEngineManagedClass(c.name, c.optional);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.messages, CountOccurrences(output, std::string("Mono Class ") + c.name +
                                                           " couldn't be found! This might lead to random crashes later on!"))
            << c.name << (c.optional ? " optional" : "");
    }
}

TEST_F(ManagedLookup, EngineStaticMethodsComeFromEngineNamespacesOnly)
{
    // The caller passes no namespace. The last of the three lookups names a class that exists, so
    // its miss is down to the method alone.
    EXPECT_FALSE(FindEngineStaticMethod("StackTraceUtility", "SetProjectFolder").IsNull());
    EXPECT_TRUE(FindEngineStaticMethod("OnlyInScripts", "Run").IsNull());
    EXPECT_TRUE(FindEngineStaticMethod("StackTraceUtility", "NoSuchMethod").IsNull());
}

TEST_F(ManagedLookup, MethodByNameCountAndFilter)
{
    MonoClass* methods = FixtureClass("Methods");
    MonoClass* oneArgStart = FixtureClass("OnlyOneArgStart");
    // A count of -1 accepts any number of parameters, and a filter of 0 sets no condition.
    // OnlyOneArgStart shows the count at work: its Start is found with -1 and 1 but not with 0.
    // Filter flags combine with a bitwise or, and a method must then meet all of them, as Nothing
    // does.
    struct { MonoClass* klass; const char* name; int count; int filter; bool found; bool instance; } cases[] = {
        {methods, "Start", -1, 0, true, true},
        {oneArgStart, "Start", -1, 0, true, true},
        {oneArgStart, "Start", 0, 0, false, false},
        {oneArgStart, "Start", 1, 0, true, true},
        {methods, "InheritedOnly", -1, 0, false, false}, // declared by the parent only
        {methods, "Generic", -1, 0, true, false},         // the generic definition is skipped
        {methods, "Add", -1, kMethodFilterInstanceOnly, false, false},
        {methods, "Add", -1, kMethodFilterStaticOnly, true, false},
        {methods, "Increment", -1, kMethodFilterStaticOnly, false, false},
        {methods, "Add", -1, kMethodFilterNoParameters, false, false},
        {methods, "Nothing", -1, kMethodFilterNoParameters | kMethodFilterInstanceOnly, true, true},
        {methods, "NoSuchMethod", -1, 0, false, false},
    };
    for (const auto& c : cases)
    {
        ScriptingMethod method = ScriptClassFindMethodByNameFiltered(c.klass, c.name, c.count, c.filter);
        SCOPED_TRACE(testing::Message() << c.name << " count " << c.count << " filter " << c.filter);
        EXPECT_EQ(c.found, !method.IsNull());
        // Checked for misses too: a null result must have isInstance at zero.
        EXPECT_EQ(c.instance, method.isInstance != 0);
    }
    ScriptingMethod generic = ScriptClassFindMethodByName(methods, "Generic", -1);
    ASSERT_FALSE(generic.IsNull());
    // Mono writes type parameters in angle brackets, so a name without "<" belongs to the plain
    // overload. The string is allocated by Mono and has to be released with mono_free.
    char* fullName = mono_method_full_name(generic.method, 1);
    EXPECT_EQ(nullptr, strchr(fullName, '<')) << fullName;
    mono_free(fullName);
}

TEST_F(ManagedLookup, LookupWalksBaseClassesUnlessStopped)
{
    // The same method is missed by the search in the class alone, in the test above. This lookup
    // goes on to the parent unless the declared-only flag stops it.
    EXPECT_FALSE(LookupManagedMethod("BridgeFixture.dll", "Fixtures", "Methods", "InheritedOnly", 0).IsNull());
    EXPECT_TRUE(LookupManagedMethod("BridgeFixture.dll", "Fixtures", "Methods", "InheritedOnly", kMethodFilterDeclaredOnly).IsNull());

    std::vector<ScriptingMethod> all;
    CollectScriptingMethods(FixtureClass("Methods"), all, 0);
    std::vector<ScriptingMethod> declared;
    CollectScriptingMethods(FixtureClass("Methods"), declared, kMethodFilterDeclaredOnly);
    // Compares names only, so any overload counts as present.
    auto has = [](const std::vector<ScriptingMethod>& list, const char* name) {
        for (const ScriptingMethod& m : list)
            if (strcmp(mono_method_get_name(m.method), name) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has(all, "InheritedOnly"));
    EXPECT_TRUE(has(all, "ToString")); // System.Object, last in line
    EXPECT_FALSE(has(declared, "InheritedOnly"));
    // Shows that the declared-only list is not simply empty, which would satisfy the check before
    // it as well.
    EXPECT_TRUE(has(declared, "Increment"));
}

TEST_F(ManagedLookup, RequiredLookupsReportWhatIsMissing)
{
    // One capture spans all three lookups. The exact counts show that each miss is reported once
    // and that the successful lookup prints no such message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, RequireScriptingClass("BridgeFixture.dll", "Fixtures", "Missing"));
    EXPECT_TRUE(RequireScriptingMethod("BridgeFixture.dll", "Fixtures", "Methods", "Missing").IsNull());
    EXPECT_FALSE(RequireScriptingMethod("BridgeFixture.dll", "Fixtures", "Methods", "Add").IsNull());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, CountOccurrences(output, "Unable to find type [BridgeFixture.dll]Fixtures.Missing"));
    EXPECT_EQ(1, CountOccurrences(output, "Unable to find method Missing in [BridgeFixture.dll]Fixtures.Methods"));
    EXPECT_EQ(0, CountOccurrences(output, "Unable to find method Add"));
}
} // namespace
