// Runtime start-up and the assembly loader: which assemblies load at which
// index, what a failure reports, and the tables built from what loaded.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/image.h>

#include <cstdio>
#include <sys/wait.h>

namespace
{
// Creates managers from lists of assembly names and compares the load result, the images by index
// and the captured log with what the lists should give, then reads the class and method tables
// that the load has filled. CreateTestManager does the loading, and stdout is captured around it
// because failures are reported there. A manager is destroyed before the next one is created, so
// that its images and tables don't carry over. The failing runtime start-up is tried in a separate
// host process.
struct LoadCase
{
    const char* name;
    std::vector<EngineString> assemblies;
    int result;
    std::vector<bool> imageLoaded; // per index, for the indices listed
    std::vector<std::string> printed;
    std::vector<std::string> notPrinted;
};

// Two kinds of failure are kept apart. A bad engine assembly at index 0 ends the load, so
// BridgeFixture is not even mentioned. A bad script assembly leaves a gap at its own index and the
// later ones still load; a missing file counts as success, a corrupt one changes the result code.
TEST(MonoManagerLoad, AssembliesLoadByIndexAndReportFailures)
{
    ASSERT_TRUE(StartScriptingForTests());
    // Script assemblies start at index 2, which is why the lists put an empty name at index 1. In
    // the second row BridgeFixture.dll stands at index 1 itself and is skipped without a word in
    // the log.
    const LoadCase cases[] = {
        {"engine only", {"QortaEngine.dll"}, kReloadSucceeded, {true}, {"Loading "}, {"Failed"}},
        {"index 1 is never loaded", {"QortaEngine.dll", "BridgeFixture.dll"}, kReloadSucceeded, {true, false}, {}, {"BridgeFixture", "Failed"}},
        {"missing script assembly is left out and named", {"QortaEngine.dll", "", "Missing.dll", "BridgeFixture.dll"},
         kReloadSucceeded, {true, false, false, true}, {"Loading script assembly \"Managed/Missing.dll\" failed!"},
         {"Failed loading assembly"}},
        {"corrupt script assembly fails, the others load", {"QortaEngine.dll", "", "Corrupt.dll", "BridgeFixture.dll"},
         kReloadScriptAssemblyFailed, {true, false, false, true},
         {"Failed loading assembly Managed/Corrupt.dll", "Loading script assembly \"Managed/Corrupt.dll\" failed!"}, {}},
        {"good script assemblies", StandardAssemblyNames(), kReloadSucceeded, {true, false, true, true}, {}, {"Failed"}},
        {"corrupt engine assembly", {"Corrupt.dll", "", "BridgeFixture.dll"}, kReloadEngineAssemblyFailed, {},
         {"Loading script assembly \"Managed/Corrupt.dll\" failed!"}, {"BridgeFixture"}},
        {"missing engine assembly", {"Missing.dll"}, kReloadEngineAssemblyFailed, {},
         {"Loading script assembly \"Managed/Missing.dll\" failed!"}, {}},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        int result = -1;
        // A manager comes back even when the load fails, and the engine failure rows go on to ask
        // it for its image count.
        MonoManager* manager = CreateTestManager(c.assemblies, &result);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.result, result);
        // An empty list means that no image at all may be loaded. The loop below has nothing to
        // check in that case, so the count is tested here.
        if (c.imageLoaded.empty())
        {
            EXPECT_EQ(0, manager->ImageCount());
        }
        // Indices past the end of the row's list are not looked at.
        for (size_t i = 0; i < c.imageLoaded.size(); ++i)
            EXPECT_EQ(c.imageLoaded[i], manager->GetImage((int)i) != nullptr) << "image " << i;
        for (const std::string& text : c.printed)
            EXPECT_NE(std::string::npos, output.find(text)) << text << " in\n" << output;
        for (const std::string& text : c.notPrinted)
            EXPECT_EQ(std::string::npos, output.find(text)) << text << " in\n" << output;
        DestroyTestManager(manager);
    }
}

// The loader holds a reference to every image it opens: a refused image and an
// image that is no assembly must both be closed again, so that the runtime
// no longer knows them by their path.
TEST(MonoManagerLoad, RefusedImagesAreClosed)
{
    ASSERT_TRUE(StartScriptingForTests());
    testing::internal::CaptureStdout();
    // The two bad files fail at different steps: Corrupt.dll is refused as an image, while
    // NotAnAssembly.dll opens as an image and then fails to become an assembly. BridgeFixture.dll
    // comes last to show that loading went on after both.
    MonoManager* manager = CreateTestManager({"QortaEngine.dll", "", "Corrupt.dll", "NotAnAssembly.dll", "BridgeFixture.dll"});
    std::string output = testing::internal::GetCapturedStdout();

    EXPECT_NE(std::string::npos, output.find("Failed loading assembly 'Managed/NotAnAssembly.dll'")) << output;
    // The open row also guards the other two: if the path were spelled differently from the one
    // the loader used, every look-up would give null and the closed rows would pass for the wrong
    // reason.
    struct { const char* name; bool open; } cases[] = {
        {"Corrupt.dll", false},
        {"NotAnAssembly.dll", false},
        {"BridgeFixture.dll", true}, // its assembly keeps it
    };
    for (const auto& c : cases)
    {
        std::string path = FixtureDataFolder() + "/Managed/" + c.name;
        // mono_image_loaded looks among the images already open and opens nothing itself. The
        // manager is still alive here, so a closed image was closed by the load and not by the
        // manager's destruction.
        EXPECT_EQ(c.open, mono_image_loaded(path.c_str()) != nullptr) << c.name;
    }
    DestroyTestManager(manager);
}

// After a failed engine load the getters are still called, and they have to answer with null or
// zero from tables that were not filled.
TEST(MonoManagerLoad, CorruptEngineAssemblyLeavesEveryTableEmpty)
{
    ASSERT_TRUE(StartScriptingForTests());
    testing::internal::CaptureStdout();
    MonoManager* manager = CreateTestManager({"Corrupt.dll", "", "BridgeFixture.dll"});
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(0, manager->ClassIDTableSize());
    EXPECT_EQ(0, manager->EngineClassCount());
    // Entries run from 0 to the count without gaps, so the cast of the index to the enum is valid
    // for each.
    for (int entry = 0; entry < kBuiltinClassCount; ++entry)
        EXPECT_EQ(nullptr, manager->GetBuiltins().Class((BuiltinClass)entry)) << "builtin class " << entry;
    for (int entry = 0; entry < kBuiltinMethodCount; ++entry)
        EXPECT_TRUE(manager->GetBuiltins().Method((BuiltinMethod)entry).IsNull()) << "builtin method " << entry;
    EXPECT_EQ(nullptr, manager->BuiltinClassAt(kClassMonoBehaviour));
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(kClassMonoBehaviour));
    EXPECT_EQ(nullptr, manager->GetEngineClass("Object", true));
    DestroyTestManager(manager);
}

TEST(MonoManagerLoad, MissingClassLibraryFailsStartUpWithoutAbort)
{
    // A child process keeps the failed start-up away from the runtime that the other tests here
    // use. Standard error is folded into standard output because popen hands back just the latter.
    std::string command = std::string(QORTA_MANAGED_TEST_HOST) + " /nonexistent/Managed Tests.dll --class-library /nonexistent 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[512];
    // Lines longer than 511 characters arrive in pieces, and appending them puts the text together
    // again.
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    // pclose waits for the child and returns its wait status, so it follows the loop that drains
    // the pipe.
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << "the host did not exit normally:\n" << output;
    // The exact code matters as well as the normal exit. popen goes through a shell, which can
    // itself exit normally with 128 plus the signal number when its command was killed, so an
    // abort could show up as 134.
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_NE(std::string::npos, output.find("mono intialization failed")) << output;
}

class MonoManagerTables : public ScriptingTest {};

// Forward, several class IDs may share one managed class, because an ID without its own takes that
// of its nearest base. Backward, a managed class gives the one ID it belongs to, so Object leads
// to kClassObject and not to one of the managers.
TEST_F(MonoManagerTables, ClassIDsMapToTheNearestManagedBase)
{
    MonoClass* object = m_Manager->GetEngineClass("Object");
    MonoClass* behaviour = m_Manager->GetEngineClass("Behaviour");
    MonoClass* monoBehaviour = m_Manager->GetEngineClass("MonoBehaviour");
    // The last row lies past the end of the ID range and has to give null, not a read beyond the
    // table.
    struct { int classID; MonoClass* expected; } cases[] = {
        {kClassObject, object},
        {kClassBehaviour, behaviour},
        {kClassMonoBehaviour, monoBehaviour},
        {kClassEditorExtension, object},      // no managed class of its own
        {kClassTestOnlyManager, object},
        {kClassMonoManager, object},          // the managers have no managed class
        {kClassIDRange + 5, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Manager->BuiltinClassAt(c.classID)) << "class ID " << c.classID;

    EXPECT_EQ(kClassMonoBehaviour, m_Manager->ClassIDForScriptingClass(monoBehaviour));
    EXPECT_EQ(kClassObject, m_Manager->ClassIDForScriptingClass(object));
    // A class from a script assembly has no class ID, and the look-up answers -1 instead of
    // climbing to an engine base class.
    EXPECT_EQ(-1, m_Manager->ClassIDForScriptingClass(m_Manager->FindClass("ScriptAssembly.dll", "", "PlayerScript")));
    // Object, Component, Behaviour, MonoBehaviour and TextAsset have their own managed classes.
    EXPECT_EQ(5, m_Manager->EngineClassCount());
}

TEST_F(MonoManagerTables, NewObjectsForClassIDsAndWrapperFields)
{
    MonoObject* behaviour = ScriptingObjectNewForClassID(kClassMonoBehaviour);
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(m_Manager->GetEngineClass("MonoBehaviour"), mono_object_get_class(behaviour));
    EXPECT_EQ(0, ScriptObjectInstanceIDField(behaviour));
    // Both fields are written before either is read back, so a write that spilled into the other
    // field would show. The negative value checks that the sign survives.
    ScriptObjectSetInstanceIDField(behaviour, -42);
    ScriptObjectSetCachedPtr(behaviour, m_Manager);
    EXPECT_EQ(-42, ScriptObjectInstanceIDField(behaviour));
    EXPECT_EQ(static_cast<void*>(m_Manager), ScriptObjectCachedPtr(behaviour));
    // A null wrapper reads as 0, the same value as a new object without an ID, so 0 alone doesn't
    // tell the two apart.
    EXPECT_EQ(0, ScriptObjectInstanceIDField(nullptr));

    // IDs below and above the table both give null, so callers have to check the result.
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(-1));
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(kClassIDRange + 5));
}

// The expectations are worked out from the entries and from what this manager found, not from a
// fixed list, so they keep up when the record or the engine assembly grows.
TEST(MonoManagerBuiltins, OneMessagePerMissingRequiredEntry)
{
    ASSERT_TRUE(StartScriptingForTests());
    testing::internal::CaptureStdout();
    MonoManager* manager = CreateTestManager(StandardAssemblyNames());
    std::string output = testing::internal::GetCapturedStdout();

    const BuiltinScriptingClasses& builtins = manager->GetBuiltins();
    for (int entry = 0; entry < kBuiltinClassCount; ++entry)
    {
        const BuiltinEntry& e = BuiltinScriptingClasses::ClassEntry((BuiltinClass)entry);
        // The closing newline is part of the search text, so a class whose name merely begins with
        // this one is not counted.
        std::string required = std::string("Unable to find type [") + e.assembly + "]" + e.nameSpace + "." + e.className + "\n";
        // The conditional operator binds more loosely than the && before it, so the value is 1
        // just when the entry is required and was not found.
        int expected = e.lookup == kLookupRequired && builtins.Class((BuiltinClass)entry) == nullptr ? 1 : 0;
        // The record names the Event class twice.
        if (entry == kBuiltinEvent || entry == kBuiltinEventSecond)
            expected *= 2;
        EXPECT_EQ(expected, CountOccurrences(output, required)) << e.className;
        if (e.lookup == kLookupOptional)
        {
            // A missing optional class stays silent. The shorter search text, a dot, the class
            // name and the end of the line, would catch a report whatever assembly or namespace it
            // named.
            EXPECT_EQ(0, CountOccurrences(output, std::string(".") + e.className + "\n")) << e.className;
        }
    }
    for (int entry = 0; entry < kBuiltinMethodCount; ++entry)
    {
        const BuiltinEntry& e = BuiltinScriptingClasses::MethodEntry((BuiltinMethod)entry);
        std::string required = std::string("Unable to find method ") + e.methodName + " in [" + e.assembly + "]" + e.nameSpace + "." + e.className;
        // Methods follow the same rule as classes, but a missing one is a null ScriptingMethod, so
        // IsNull takes the place of the pointer comparison.
        int expected = e.lookup == kLookupRequired && builtins.Method((BuiltinMethod)entry).IsNull() ? 1 : 0;
        EXPECT_EQ(expected, CountOccurrences(output, required)) << e.methodName;
    }
    // What the engine assembly already holds is found.
    EXPECT_NE(nullptr, builtins.Class(kBuiltinMonoBehaviour));
    EXPECT_NE(nullptr, builtins.Class(kBuiltinSingleArray));
    // The recorded class has to be the very one the runtime uses for enums, hence the comparison
    // of pointers and not of names.
    EXPECT_EQ(mono_get_enum_class(), builtins.Class(kBuiltinEnum));
    EXPECT_FALSE(builtins.Method(kBuiltinExtractStringFromExceptionInternal).IsNull());
    EXPECT_FALSE(builtins.Method(kBuiltinIEnumeratorMoveNext).IsNull());
    DestroyTestManager(manager);
}

// The canvases' and the driven rectangles' managed calls run every frame from
// the manager's record: each is found in the engine assembly and served from
// the record; with the record emptied (an assembly reload) or without a
// manager (the record gone with it) the call is what a look-up by the
// entry's names finds.
TEST(MonoManagerBuiltins, FrameCallsComeFromTheManagersRecord)
{
    const BuiltinMethod entries[] = {kBuiltinSendWillRenderCanvases, kBuiltinSendReapplyDrivenProperties};
    ASSERT_TRUE(StartScriptingForTests());
    testing::internal::CaptureStdout();
    MonoManager* manager = CreateTestManager(StandardAssemblyNames());
    testing::internal::GetCapturedStdout();
    for (BuiltinMethod entry : entries)
    {
        const BuiltinEntry& names = BuiltinScriptingClasses::MethodEntry(entry);
        const ScriptingMethod& recorded = manager->GetBuiltins().Method(entry);
        EXPECT_FALSE(recorded.IsNull()) << names.methodName;
        // Comparing the method pointers shows that RecordedBuiltinMethod and the record lead to
        // the same managed method.
        EXPECT_EQ(recorded.method, RecordedBuiltinMethod(entry).method) << names.methodName;
    }
    // A record emptied for an assembly reload: the look-up by the entry's
    // names serves until the record is filled again.
    manager->GetBuiltins().Clear();
    for (BuiltinMethod entry : entries)
    {
        const BuiltinEntry& names = BuiltinScriptingClasses::MethodEntry(entry);
        const ScriptingMethod found = LookupManagedMethod(names.assembly, names.nameSpace, names.className, names.methodName, 0);
        // Clearing the record leaves the manager and its images in place, so the look-up has to
        // succeed; otherwise the next comparison could pass with null on both sides.
        EXPECT_FALSE(found.IsNull()) << names.methodName;
        EXPECT_EQ(found.method, RecordedBuiltinMethod(entry).method) << names.methodName;
    }
    DestroyTestManager(manager);
    // Fatal, because with a manager still in the slot the last loop would repeat the previous one
    // instead of covering the case without a manager.
    ASSERT_EQ(nullptr, MonoManagerPointer());
    for (BuiltinMethod entry : entries)
    {
        const BuiltinEntry& names = BuiltinScriptingClasses::MethodEntry(entry);
        const ScriptingMethod found = LookupManagedMethod(names.assembly, names.nameSpace, names.className, names.methodName, 0);
        // Here it is left open whether the look-up finds anything once the manager is gone. Two
        // null methods are as good as two equal ones, as long as both ways agree.
        EXPECT_EQ(found.method, RecordedBuiltinMethod(entry).method) << names.methodName;
    }
}
} // namespace
