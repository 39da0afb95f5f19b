// The component search by script: a behaviour whose instance is of the
// script's class or a subclass of it, first in component order.
#include "runtime/scripting/ComponentSearches.h"
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/scripting/MonoScript.h"

namespace
{
typedef ScriptBehaviourTest ComponentScriptSearchTest;

TEST_F(ComponentScriptSearchTest, FindsTheFirstBehaviourOfTheScriptClassOrASubclass)
{
    Qorta::GameObject* shapes = NewObject("Shapes");
    MonoBehaviour* bumper = AddScript(shapes, "Bumper");
    MonoBehaviour* inherit = AddScript(shapes, "ShapeInherit");
    AddScript(shapes, "ShapeOverride");
    ASSERT_NE(bumper, nullptr);
    ASSERT_NE(inherit, nullptr);

    struct Case
    {
        const char* script;
        MonoBehaviour* expected;
    } cases[] = {
        {"ShapeBase", inherit},
        {"ShapeInherit", inherit},
        {"Bumper", bumper},
        {"Recorder", nullptr},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = FindOrCreateMonoScriptForClass(FixtureClass(c.script));
        ASSERT_NE(script, nullptr) << c.script;
        EXPECT_EQ(FindComponentOfClassOrScript(*shapes, kClassMonoBehaviour, script), c.expected) << c.script;
    }
}
} // namespace
