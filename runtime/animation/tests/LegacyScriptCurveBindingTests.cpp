// Legacy curves on script fields: the behaviour is found by its script's
// class (or a subclass), and the fields, which live in the script's managed
// instance, bind by their stored type and take the written floats.
#include "runtime/animation/LegacyCurveBinding.h"
#include "runtime/animation/tests/ScriptCurveFixture.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
class LegacyScriptCurveBindingTest : public ScriptCurveTest
{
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
