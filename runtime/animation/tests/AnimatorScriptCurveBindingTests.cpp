// Animator curves on script fields: floats and flags bind inside the
// script's managed instance through the script class's table, references
// to engine objects bind the managed field, and writes report changes.
#include "runtime/animation/animator/GenericCurveBinding.h"
#include "runtime/animation/tests/ScriptCurveFixture.h"
#include "runtime/serialize/StreamHashes.h"

#include <cstring>

namespace
{
class AnimatorScriptCurveBindingTest : public ScriptCurveTest
{
protected:
    void TearDown() override
    {
        ReleaseCurvePropertyTables();
        ScriptCurveTest::TearDown();
    }
    GenericBinding Curve(const char* field, bool reference)
    {
        GenericBinding b;
        b.attribute = ~Crc32Update(0xFFFFFFFFu, field, std::strlen(field));
        b.script = ScriptOf("KitchenSink").GetInstanceID();
        b.classID = kClassMonoBehaviour;
        b.isObjectReference = reference ? 1 : 0;
        return b;
    }
};
} // namespace

TEST_F(AnimatorScriptCurveBindingTest, FieldsAndReferencesBindInTheScriptInstance)
{
    MonoBehaviour* sink = AddScript(m_Brain, "KitchenSink");
    ASSERT_NE(sink, nullptr);
    AnimationBindingRegistry& registry = AnimationBindingRegistryInstance();
    const struct
    {
        const char* field;
        bool reference;
        int result;
        int kind;
    } cases[] = {
        { "single", false, kBoundValueFloat, kCurveTargetFloatField },
        { "flag", false, kBoundValueBool, kCurveTargetBoolField },
        { "number", false, kBindingFailed, 0 },
        { "missing", false, kBindingFailed, 0 },
        { "single", true, kBindingFailed, 0 },
        { "target", true, kClassGameObject, kCurveTargetObjectReferenceField },
        { "place", true, kClassTransform, kCurveTargetObjectReferenceField },
        { "other", true, kBindingFailed, 0 }, // a script class is no engine class to refer to
    };
    CurveTarget single, target;
    for (const auto& c : cases)
    {
        CurveTarget bound;
        const GenericBinding binding = Curve(c.field, c.reference);
        const int result = c.reference ? BindObjectReferenceCurve(registry, binding, *m_Brain, bound)
                                       : BindFloatCurve(registry, binding, *m_Brain, bound);
        EXPECT_EQ(result, c.result) << c.field;
        EXPECT_EQ(bound.boundKind, c.kind) << c.field;
        EXPECT_EQ(bound.targetObject, c.kind != 0 ? sink : nullptr) << c.field;
        if (std::strcmp(c.field, "single") == 0 && !c.reference)
            single = bound;
        if (std::strcmp(c.field, "target") == 0)
            target = bound;
    }

    EXPECT_TRUE(SetBoundFloatValue(single, 2.5f));
    EXPECT_FALSE(SetBoundFloatValue(single, 2.5f));
    EXPECT_EQ(FieldValue<float>(sink, "single"), 2.5f);
    EXPECT_EQ(GetBoundFloatValue(single), 2.5f);

    const int rootObject = m_Root->GetGameObjectPtr()->GetInstanceID();
    EXPECT_TRUE(SetBoundObjectReference(target, rootObject));
    EXPECT_FALSE(SetBoundObjectReference(target, rootObject));
    EXPECT_EQ(GetBoundObjectReference(target), rootObject);
    EXPECT_NE(FieldValue<MonoObject*>(sink, "target"), nullptr);
    // An instance id that names nothing stores null.
    EXPECT_TRUE(SetBoundObjectReference(target, rootObject + 100000));
    EXPECT_EQ(FieldValue<MonoObject*>(sink, "target"), nullptr);
    EXPECT_EQ(GetBoundObjectReference(target), 0);
    // So does an object the field's type cannot hold (a Transform in a
    // GameObject field).
    EXPECT_TRUE(SetBoundObjectReference(target, rootObject));
    EXPECT_TRUE(SetBoundObjectReference(target, m_Root->GetInstanceID()));
    EXPECT_EQ(FieldValue<MonoObject*>(sink, "target"), nullptr);
}
