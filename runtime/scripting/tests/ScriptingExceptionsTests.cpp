// Exceptions raised by native code as managed code catches them, with and
// without the engine assembly that holds QortaException.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <mono/metadata/loader.h>

namespace
{
void RaiseEngineError(MonoString* message)
{
    EngineString text = ScriptStringToUTF8String(message);
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", text.c_str()));
}

std::string CatchEngineError(MonoMethod* method, const char* message)
{
    ScriptingInvocation call(method, false);
    call.arguments.PushString(message);
    return ScriptStringToUTF8String(reinterpret_cast<MonoString*>(call.Call())).c_str();
}

TEST(ScriptingExceptions, QortaExceptionFallsBackToItsBaseWithoutTheEngineAssembly)
{
    ASSERT_TRUE(StartScriptingForTests());
    static const bool registered = (mono_add_internal_call("Fixtures.Raises::RaiseEngineError", (const void*)RaiseEngineError), true);
    (void)registered;

    // The fixture assembly stays loaded in the domain after its manager goes.
    MonoManager* standard = CreateTestManager(StandardAssemblyNames());
    ScriptingMethod catcher = ScriptClassFindMethodByName(standard->FindClass("BridgeFixture.dll", "Fixtures", "Raises"), "CatchEngineError", 1);
    ASSERT_FALSE(catcher.IsNull());
    EXPECT_EQ("QortaEngine.QortaException: engine says no", CatchEngineError(catcher.method, "engine says no"));
    DestroyTestManager(standard);

    struct { const char* name; std::vector<EngineString> assemblies; } cases[] = {
        {"no manager", {}},
        {"a manager whose engine assembly failed", {"Corrupt.dll", "", "BridgeFixture.dll"}},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        MonoManager* manager = c.assemblies.empty() ? nullptr : CreateTestManager(c.assemblies);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ("System.SystemException: engine says no", CatchEngineError(catcher.method, "engine says no")) << c.name;
        if (manager != nullptr)
            DestroyTestManager(manager);
    }
}
} // namespace
