// The finish handlers the play field's tweens store name their method as
// text: the kit binds it by name when the tween finishes, and a name its
// target's class no longer has binds to nothing there, silently. Each stored
// name must be one the kit's own rule (EventHandlerRef.BindableMethod) finds
// on its target's script class in the assembly the player ships.
#include "Classes/ProcessEntry.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "testing/ChildTestProcess.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include <string>

TEST(GameStoredHandlers, EveryTweenFinishHandlerNamesAMethodTheKitBindsOnItsTarget)
{
    ChildTestResult child = RunTestInChildProcess(
        "GameStoredHandlersChild.DISABLED_EveryTweenFinishHandlerNamesAMethodTheKitBindsOnItsTarget", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

// A fresh process, registered and started as the player is.
TEST(GameStoredHandlersChild, DISABLED_EveryTweenFinishHandlerNamesAMethodTheKitBindsOnItsTarget)
{
    using S = DataFolderPlayFieldScreens;
    RegisterModulesAndSymbols();
    const EngineString managed = QORTA_PLAYER_MANAGED_FOLDER;
    ASSERT_TRUE(InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed));
    MonoDomain* domain = mono_domain_get();
    ASSERT_NE(mono_domain_assembly_open(domain, QORTA_PLAYER_MANAGED_FOLDER "/QortaEngine.dll"), nullptr);
    MonoAssembly* game = mono_domain_assembly_open(domain, QORTA_PLAYER_MANAGED_FOLDER "/Assembly-CSharp.dll");
    ASSERT_NE(game, nullptr);
    MonoImage* image = mono_assembly_get_image(game);
    MonoClass* handlerClass = mono_class_from_name(image, "", "EventHandlerRef");
    ASSERT_NE(handlerClass, nullptr);
    MonoMethod* bindable = mono_class_get_method_from_name(handlerClass, "BindableMethod", 2);
    ASSERT_NE(bindable, nullptr);

    for (const S::StoredHandler& handler : {S::kLoadingFadeFinished, S::kPromoOpenFinished})
    {
        const std::string what = std::string(handler.script) + "." + handler.method;
        MonoClass* target = mono_class_from_name(image, "", handler.script);
        ASSERT_NE(target, nullptr) << what;
        void* arguments[] = {mono_type_get_object(domain, mono_class_get_type(target)),
                             mono_string_new(domain, handler.method)};
        MonoObject* exception = nullptr;
        MonoObject* method = mono_runtime_invoke(bindable, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << what;
        EXPECT_NE(method, nullptr) << what << " is not a method the kit binds";
    }
}
