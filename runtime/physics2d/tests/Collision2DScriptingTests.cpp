// The managed Collision2D of a queued record, seen from each side: the other
// side's objects, the normal pointing at the receiver, its own velocity minus
// the other's, and the 32-byte ContactPoint2D elements.
#include "runtime/physics2d/CollisionListener2D.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include <mono/metadata/object.h>

namespace
{
// T must have the size and layout of the managed field, because mono copies the field's raw value
// into it.
template<class T>
T Field(MonoObject* object, const char* name)
{
    // Zeroed, so a missing field returns a defined value after the failure is reported.
    T value{};
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
    EXPECT_NE(field, nullptr) << name;
    // EXPECT_NE does not stop the function, so the null field has to be kept from mono here.
    if (field != nullptr)
        mono_field_get_value(object, field, &value);
    return value;
}

class Collision2DScriptingTest : public ScriptingTest
{
};

TEST_F(Collision2DScriptingTest, EachSideSeesTheOtherWithFlippedNormalAndVelocity)
{
    ContactRecord record;
    record.pointCount = 2;
    record.normal = Vector2f(0.0f, 1.0f);
    record.points[0] = Vector2f(1.0f, 2.0f);
    record.points[1] = Vector2f(3.0f, 4.0f);
    record.relativeVelocity = Vector2f(0.5f, -2.0f);

    struct Case
    {
        uint8_t seenFromA;
        // Factor for both the normal and the velocity: seen from A, (0.5, -2) becomes (-0.5, 2)
        // and the normal (0, 1) points down.
        float sign;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{1, -1.0f}})
    {
        record.seenFromA = c.seenFromA;
        MonoObject* collision = Collision2DToScripting(&record);
        ASSERT_NE(collision, nullptr);
        EXPECT_STREQ(ScriptClassGetName(mono_object_get_class(collision)), "Collision2D");
        // The record names no colliders, so there is no rigidbody to report.
        EXPECT_EQ(Field<MonoObject*>(collision, "m_Rigidbody"), nullptr);
        const Vector2f relative = Field<Vector2f>(collision, "m_RelativeVelocity");
        EXPECT_EQ(relative, Vector2f(0.5f * c.sign, -2.0f * c.sign));
        MonoArray* contacts = Field<MonoArray*>(collision, "m_Contacts");
        ASSERT_NE(contacts, nullptr);
        ASSERT_EQ(ScriptArrayLength(contacts), 2);
        EXPECT_EQ(ScriptArrayClassElementSize(mono_object_get_class(reinterpret_cast<MonoObject*>(contacts))), 32);
        // Reads the second element as floats: the point in 0 and 1, the normal in 2 and 3. Using
        // the second one also checks the 32-byte stride.
        const float* second = static_cast<const float*>(ScriptArrayElementAddress(contacts, 1, 32));
        EXPECT_EQ(second[0], 3.0f);
        EXPECT_EQ(second[1], 4.0f);
        // Holds for the flipped normal too, as -0.0 equals 0.0.
        EXPECT_EQ(second[2], 0.0f);
        EXPECT_EQ(second[3], c.sign);
    }
}
} // namespace
