// The script object over a native record that is no engine object (an
// animation state): one per record while it lives, holding the record's
// address in its first field.
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <cstdint>

namespace
{
class TrackedWrapperTest : public BindingsTest
{
};

struct Record
{
    uint32_t handle = 0;
    int payload = 0;
};
} // namespace

TEST_F(TrackedWrapperTest, ARecordKeepsOneWrapperThatPointsAtIt)
{
    MonoClass* klass = EngineClass("AnimationState");
    ASSERT_NE(klass, nullptr);
    Record first;
    Record second;
    MonoObject* wrapper = GetOrCreateTrackedWrapper(&first.handle, &first, klass);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_NE(first.handle, 0u);
    EXPECT_EQ(ScriptFields::NativeValueOf(wrapper), &first);
    EXPECT_EQ(GetOrCreateTrackedWrapper(&first.handle, &first, klass), wrapper);
    MonoObject* other = GetOrCreateTrackedWrapper(&second.handle, &second, klass);
    EXPECT_NE(other, wrapper);
    EXPECT_EQ(ScriptFields::NativeValueOf(other), &second);

    EXPECT_EQ(GetOrCreateTrackedWrapper(nullptr, &first, klass), nullptr);
    Record classless;
    EXPECT_EQ(GetOrCreateTrackedWrapper(&classless.handle, &classless, nullptr), nullptr);
    EXPECT_EQ(classless.handle, 0u);
    ScriptGCHandleFree(first.handle);
    ScriptGCHandleFree(second.handle);
}
