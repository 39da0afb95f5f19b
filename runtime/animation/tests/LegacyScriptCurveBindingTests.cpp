// Legacy curves on script fields: the behaviour is found by its script's
// class (or a subclass), and the fields, which live in the script's managed
// instance, bind by their stored type and take the written floats.
#include "runtime/animation/LegacyCurveBinding.h"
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

namespace
{
std::string ScriptFixtureData() { return std::string(QORTA_SCRIPTING_FIXTURES) + "/Data"; }

bool StartScriptRuntimeOnce()
{
    static const bool started = [] {
        EngineString managed = (ScriptFixtureData() + "/Managed").c_str();
        return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
    }();
    return started;
}

class LegacyScriptCurveBindingTest : public SceneTest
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
} // namespace

TEST_F(LegacyScriptCurveBindingTest, ScriptFieldsBindInsideTheInstanceAndTakeFloats)
{
    MonoBehaviour* sink = AddScript(m_Brain, "KitchenSink");
    MonoBehaviour* selection = AddScript(m_Brain, "Selection");
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(sink->GetInstance(), nullptr);
    const PPtr<MonoScript> sinkScript = ScriptOf("KitchenSink");
    const PPtr<MonoScript> selectionBase = ScriptOf("SelectionBase");
    // A curve naming a base script class animates a behaviour of a subclass.
    EXPECT_EQ(LegacyCurveBinder::FindTargetObject(CurveKey("brain", kClassMonoBehaviour, "baseField", selectionBase), *m_Root),
              selection);
    EXPECT_EQ(LegacyCurveBinder::FindTargetObject(CurveKey("brain", kClassMonoBehaviour, "single", sinkScript), *m_Root), sink);
    struct Case
    {
        const char* attribute;
        PPtr<MonoScript> script;
        uint32_t kind; // 0: stays unbound
        MonoBehaviour* object;
    };
    const Case cases[] = {
        { "single", sinkScript, kBindFloatField, sink },
        { "flag", sinkScript, kBindBoolField, sink },
        // The scripts' layout gives the members of a value field no address.
        { "v3.y", sinkScript, 0, nullptr },
        { "number", sinkScript, 0, nullptr },                    // an int
        { "wide", sinkScript, 0, nullptr },                      // a double
        { "missing", sinkScript, 0, nullptr },
        { "single", PPtr<MonoScript>(), 0, nullptr },            // no script: no behaviour
        { "baseField", selectionBase, 0, nullptr },              // an int
    };
    for (const Case& c : cases)
    {
        LegacyCurveTarget target;
        const bool bound =
            LegacyCurveBinderInstance().BindCurve(CurveKey("brain", kClassMonoBehaviour, c.attribute, c.script), *m_Root, target);
        EXPECT_EQ(bound, c.kind != 0) << c.attribute;
        EXPECT_EQ(target.bindKind, c.kind) << c.attribute;
        if (c.kind == 0)
            continue;
        EXPECT_EQ(target.targetObject, c.object) << c.attribute;
        // The address lies inside the managed instance.
        const uintptr_t start = reinterpret_cast<uintptr_t>(sink->GetInstance());
        EXPECT_GE(target.targetAddress, start) << c.attribute;
        EXPECT_LT(target.targetAddress - start, (uintptr_t)ScriptClassGetInstanceSize(mono_object_get_class(sink->GetInstance())));
    }

    struct Write
    {
        const char* attribute;
        float value;
    };
    for (const Write& w : { Write{ "single", 2.5f }, Write{ "flag", 0.5f } })
    {
        LegacyCurveTarget target;
        ASSERT_TRUE(LegacyCurveBinderInstance().BindCurve(CurveKey("brain", kClassMonoBehaviour, w.attribute, sinkScript), *m_Root, target));
        EXPECT_TRUE(ApplyFloatToTarget(target, w.value)) << w.attribute;
        NotifyTargetAfterFieldWrite(target);
    }
    EXPECT_EQ(FieldValue<float>(sink, "single"), 2.5f);
    EXPECT_EQ(FieldValue<uint8_t>(sink, "flag"), 1);
}
