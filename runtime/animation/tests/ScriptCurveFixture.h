// Script curve tests: the scripting runtime started once over the scripting
// fixtures' Data folder, the script-field fixture assembly loaded, and a
// root with a "brain" child to put behaviours on.
#pragma once

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

inline std::string ScriptFixtureData() { return std::string(QORTA_SCRIPTING_FIXTURES) + "/Data"; }

inline bool StartScriptRuntimeOnce()
{
    static const bool started = [] {
        EngineString managed = (ScriptFixtureData() + "/Managed").c_str();
        return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
    }();
    return started;
}

class ScriptCurveTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>&) override
    {
        RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClass_MonoBehaviour();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(StartScriptRuntimeOnce()) << "the runtime did not start over " << ScriptFixtureData();
        RegisterAllMessagesHandler(kClassMonoBehaviour, MonoBehaviour::HandleMessage, MonoBehaviour::CanHandleMessage);
        BuildMessageHandlerTable();
        SetBaseDirectory(ScriptFixtureData());
        testing::internal::CaptureStdout();
        m_Manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        m_Manager->SetAssemblyNames({"QortaEngine.dll", "", "ScriptFieldsFixture.dll"});
        const int reload = m_Manager->ReloadAssembly();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(kReloadSucceeded, reload);
        m_Root = TransformOf(NewObject("root"));
        m_Brain = NewChild(m_Root, "brain");
    }
    MonoBehaviour* AddScript(Transform* transform, const char* className)
    {
        MonoClass* klass = m_Manager->FindClass("ScriptFieldsFixture.dll", "FieldFixtures", className);
        EXPECT_NE(klass, nullptr) << className;
        EngineString error;
        Object* added = AddComponentByClassID(*transform->GetGameObjectPtr(), kClassMonoBehaviour,
                                              reinterpret_cast<ScriptingClass*>(klass), &error);
        EXPECT_TRUE(error.empty()) << error.c_str();
        return AsMonoBehaviour(added);
    }
    PPtr<MonoScript> ScriptOf(const char* className)
    {
        return PPtr<MonoScript>(
            FindOrCreateMonoScriptForClass(m_Manager->FindClass("ScriptFieldsFixture.dll", "FieldFixtures", className)));
    }
    template<class T>
    static T FieldValue(MonoBehaviour* behaviour, const char* name)
    {
        MonoObject* instance = behaviour->GetInstance();
        T value{};
        mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name), &value);
        return value;
    }

    MonoManager* m_Manager = nullptr;
    Transform* m_Root = nullptr;
    Transform* m_Brain = nullptr;
};
