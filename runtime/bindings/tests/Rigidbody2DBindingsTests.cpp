// Scripts drive a 2D body: every Rigidbody2D property and method through its
// internal call, the clamps of the component behind them, moves carried out
// over one step, bool words, a component without a body, a destroyed one, and
// materials made by scripts.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/bindings/tests/Physics2DBindingsTestFixture.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Joint2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Drives a native 2D body through a managed probe that runs a named operation with two floats and
// answers with one line of text, which is compared with an expected string. Run wraps a native
// object and passes it to RunWrapper, and RunCases plays a table of such calls against a single
// body. The rows of a table share that body, so each starts from the state the previous one left
// and their order matters. Tests also read the native component directly, and step the 2D manager
// where a result shows only after a step.
class Rigidbody2DBindingsTest : public Physics2DWorldBindingsTest
{
protected:
    // Takes the handle instead of the native object, so that a test can go on using it once the
    // object is destroyed. The arguments are pushed in the order text, object, float, float, which
    // has to match the probe's Run.
    std::string RunWrapper(const char* operation, MonoObject* self, float x = 0, float y = 0)
    {
        ScriptingInvocation call(FixtureClass("Rigidbody2DProbe"), "Run");
        call.arguments.PushString(operation);
        call.arguments.PushObject(self);
        call.arguments.PushFloat(x);
        call.arguments.PushFloat(y);
        MonoObject* returned = call.Call();
        // Both branches are character pointers; the returned std::string copies the text before
        // any temporary made by the conversion dies at the end of the statement.
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }
    // A null object reaches the probe as a null handle, which suits operations that need no body,
    // such as those on materials.
    std::string Run(const char* operation, Object* self, float x = 0, float y = 0)
    {
        return RunWrapper(operation, self != nullptr ? GetOrCreateManagedWrapper(self) : nullptr, x, y);
    }

    // A unit box on a body at the origin.
    Rigidbody2D* NewBody(const char* name, bool active = true)
    {
        // With active false the component ends up with a null GetBody(), which the test without a
        // body builds on; with true the body exists when this returns.
        Qorta::GameObject* gameObject = NewObject(name, active);
        Rigidbody2D* body = Add<Rigidbody2D>(gameObject, kClassRigidbody2D);
        Add<BoxCollider2D>(gameObject, kClassBoxCollider2D);
        return body;
    }

    // One probe call and its exact answer. The comparison is on text, so number formatting counts:
    // 0.5 rad/s has to read "28.648", in degrees.
    struct Case
    {
        const char* operation;
        float x, y;
        const char* expected;
    };
    // Plays [begin, end) in order. A mismatch is reported with its operation and inputs but does
    // not stop the table, so one wrong row can make later ones fail too.
    void RunCases(Rigidbody2D* body, const Case* begin, const Case* end)
    {
        for (const Case* c = begin; c != end; ++c)
            EXPECT_EQ(Run(c->operation, body, c->x, c->y), c->expected) << c->operation << " " << c->x << " " << c->y;
    }

};
} // namespace

TEST_F(Rigidbody2DBindingsTest, EveryCallIsRegisteredOnce)
{
    std::set<std::string> names;
    int rigidbodyRows = 0;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        // The set holds std::string copies, so names are compared by content; a repeated name
        // makes insert answer false in second.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // The 25 characters include the "::", which keeps out a class whose name merely begins
        // with Rigidbody2D.
        if (std::strncmp(row.name, "QortaEngine.Rigidbody2D::", 25) == 0)
            ++rigidbodyRows;
    }
    // An exact count catches a lost row as well as an extra one, so it has to follow the table
    // when calls are added or removed.
    EXPECT_EQ(rigidbodyRows, 49);
    EXPECT_NE(Row("QortaEngine.PhysicsMaterial2D::Internal_Create"), nullptr);
}

TEST_F(Rigidbody2DBindingsTest, PropertiesFromScripts)
{
    Rigidbody2D* body = NewBody("body");
    ASSERT_NE(body->GetBody(), nullptr);
    // Numbers out of range land on the nearest limit (position 2e7 gives 1000000, mass 0 gives
    // 0.0001), whereas unknown modes fall to a value of their own: interpolation 7 gives 0,
    // sleepMode 5 gives 1. The resets between rows matter: centerOfMass 0.25 reads the same in
    // world space only because position and rotation are back at 0.
    const Case cases[] = {
        {"position=", 2, 3, "2 3"},
        {"position=", 2e7f, -2e7f, "1000000 -1000000"},
        {"position=", 0, 0, "0 0"},
        {"rotation=", 90, 0, "90"},
        {"rotation=", 0, 0, "0"},
        {"velocity=", 1, -2, "1 -2"},
        {"velocity=", 0, 0, "0 0"},
        {"angularVelocity=", 45, 0, "45"},
        {"angularVelocity=", 0, 0, "0"},
        {"mass=", 0, 0, "0.0001"},
        {"mass=", 2e7f, 0, "1000000"},
        {"mass=", 1, 0, "1"},
        {"centerOfMass=", 0.25f, 0, "0.25 0 world 0.25 0"},
        {"inertia=", 0, 0, "0.0001"},
        {"inertia=", 3, 0, "3"},
        {"drag=", -1, 0, "0"},
        {"drag=", 2e6f, 0, "1000000"},
        {"drag=", 0, 0, "0"},
        {"angularDrag=", 0.5f, 0, "0.5"},
        {"gravityScale=", -2e6f, 0, "-1000000"},
        {"gravityScale=", 1, 0, "1"},
        {"interpolation=", 7, 0, "0"},
        {"interpolation=", 2, 0, "2"},
        {"sleepMode=", 5, 0, "1"},
        {"sleepMode=", 0, 0, "0"},
        {"sleepMode=", 1, 0, "1"},
        {"collisionDetectionMode=", 1, 0, "1"},
        {"collisionDetectionMode=", 3, 0, "0"},
        {"fixedAngle=", 1, 0, "True"},
        {"fixedAngle=", 0, 0, "False"},
        {"simulated=", 0, 0, "False"},
        {"simulated=", 1, 0, "True"},
        {"Sleep", 0, 0, "sleeping True awake False"},
        {"WakeUp", 0, 0, "sleeping False awake True"},
        {"isKinematic=", 1, 0, "True"},
        {"isKinematic=", 0, 0, "False"},
    };
    RunCases(body, std::begin(cases), std::end(cases));
    // Read from the component itself, to show that the last values written by the table, mass 1
    // and interpolation 2, arrived there.
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    EXPECT_EQ(body->GetInterpolation(), 2);

    // Bool words other than 1 are true; the getters answer 1.
    typedef void (*SetBool)(MonoObject*, int32_t);
    // Calling the table's functions directly puts the exact words 5 and 2 into the setters, with
    // no script in between. The casts check nothing, so these types have to match the registered
    // functions.
    typedef int32_t (*GetBool)(MonoObject*);
    SetBool setKinematic = reinterpret_cast<SetBool>(Row("QortaEngine.Rigidbody2D::set_isKinematic"));
    GetBool getKinematic = reinterpret_cast<GetBool>(Row("QortaEngine.Rigidbody2D::get_isKinematic"));
    SetBool setFixed = reinterpret_cast<SetBool>(Row("QortaEngine.Rigidbody2D::set_fixedAngle"));
    GetBool getFixed = reinterpret_cast<GetBool>(Row("QortaEngine.Rigidbody2D::get_fixedAngle"));
    ASSERT_TRUE(setKinematic && getKinematic && setFixed && getFixed);
    MonoObject* wrapper = GetOrCreateManagedWrapper(body);
    setKinematic(wrapper, 5);
    setFixed(wrapper, 2);
    EXPECT_TRUE(body->GetIsKinematic());
    EXPECT_TRUE(body->GetFixedAngle());
    EXPECT_EQ(getKinematic(wrapper), 1);
    EXPECT_EQ(getFixed(wrapper), 1);
}

TEST_F(Rigidbody2DBindingsTest, ForcesConversionsAndMoves)
{
    Rigidbody2D* body = NewBody("body");
    ASSERT_NE(body->GetBody(), nullptr);
    // With mass 1 an impulse of (1, 2) gives velocity (1, 2). For the conversions, world point (2,
    // 4) lies (0, 1) from the body at (2, 3), and undoing the 90 degree turn makes that (1, 0).
    // For the point velocities, 57.29578 degrees per second is 1 rad/s: point (3, 3) is (1, 0)
    // from the centre, so the spin adds (0, 1) to the body's (1, 0), giving (1, 1).
    const Case cases[] = {
        // A force acts in the step; an impulse (any other mode) at once.
        {"AddForce impulse", 1, 2, "1 2"},
        {"velocity=", 0, 0, "0 0"},
        {"rotation=", 90, 0, "90"},
        {"AddRelativeForce impulse", 1, 0, "0 1"},
        {"velocity=", 0, 0, "0 0"},
        {"inertia=", 2, 0, "2"},
        // Impulse (0, 1) at (1, 0) from the centre: 0.5 rad/s about it.
        {"AddForceAtPosition impulse", 1, 1, "0 1 28.648"},
        {"angularVelocity=", 0, 0, "0"},
        {"AddForce", 5, 0, "0 1"}, // unchanged until the step
        {"AddTorque", 1, 0, "0"},
        // Sleeping drops the pending force and torque.
        {"Sleep", 0, 0, "sleeping True awake False"},
        {"WakeUp", 0, 0, "sleeping False awake True"},
        {"AddTorque impulse", 1, 0, "28.648"},
        // At (2, 3) turned by 90 degrees.
        {"position=", 2, 3, "2 3"},
        {"GetPoint", 2, 4, "1 0"},
        {"GetRelativePoint", 1, 0, "2 4"},
        {"GetVector", 0, 1, "1 0"},
        {"GetRelativeVector", 1, 0, "0 1"},
        {"angularVelocity=", 57.29578f, 0, "57.296"},
        {"velocity=", 1, 0, "1 0"},
        {"GetPointVelocity", 3, 3, "1 1"},
        {"GetRelativePointVelocity", 0, 1, "1 -1"},
        // While a move is pending the velocity reads (and writes) the stash.
        {"MovePosition", 2.2f, 3, "1 0"},
    };
    RunCases(body, std::begin(cases), std::end(cases));
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_NEAR(body->GetPosition().x, 2.2f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().y, 3.0f, 1e-4f);
    // The 0.2 travelled in x belongs to the move; the velocity afterwards is the 1 set before it.
    EXPECT_NEAR(body->GetVelocity().x, 1.0f, 1e-4f);

    // Clears the spin left by the table, so that both the answer to MoveRotation and the angular
    // velocity after the step are expected to be 0.
    EXPECT_EQ(Run("angularVelocity=", body, 0), "0");
    EXPECT_EQ(Run("MoveRotation", body, 120), "0");
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_NEAR(body->GetRotation(), 120.0f, 0.01f);
    EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-3f);

    // A kinematic body takes no force, impulse or torque.
    EXPECT_EQ(Run("isKinematic=", body, 1), "True");
    // The first step left an x velocity near 1, so "0 0" needs that speed to be gone as well as
    // the impulse refused.
    EXPECT_EQ(Run("AddForce impulse", body, 3, 3), "0 0");
    EXPECT_EQ(Run("AddTorque impulse", body, 3), "0");
}

TEST_F(Rigidbody2DBindingsTest, WithoutABodyTheCallsAnswerZeroValues)
{
    Rigidbody2D* body = NewBody("inactive", false);
    // If the inactive object did have a body, the table below would be testing the ordinary case.
    ASSERT_EQ(body->GetBody(), nullptr);
    // Mass and isKinematic read back what was written, while other writes vanish: inertia 3 reads
    // 0 and simulated 1 reads False. Sleep likewise leaves the component reporting awake.
    const Case cases[] = {
        {"state", 0, 0, "sleeping False awake True mass 1"},
        {"Sleep", 0, 0, "sleeping False awake True"},
        {"position=", 2, 3, "0 0"}, // the transform's position, not moved
        {"velocity=", 1, 1, "0 0"},
        {"mass=", 3, 0, "3"}, // stored also without a body
        {"inertia=", 3, 0, "0"},
        {"centerOfMass=", 1, 1, "0 0 world 0 0"},
        {"simulated=", 1, 0, "False"},
        {"isKinematic=", 1, 0, "True"},
        {"AddForce impulse", 1, 1, "0 0"},
        {"GetRelativePoint", 1, 1, "0 0"},
        {"MovePosition", 1, 1, "0 0"},
    };
    RunCases(body, std::begin(cases), std::end(cases));
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
}

TEST_F(Rigidbody2DBindingsTest, ADestroyedBodyRaisesAndChangesNothing)
{
    Rigidbody2D* body = NewBody("doomed");
    // The handle has to be taken while the object lives; after the destroy call the body pointer
    // must not be used, and the loop works with the handle alone.
    MonoObject* wrapper = GetOrCreateManagedWrapper(body);
    DestroyObjectWithChecks(body, 0);
    const char* const operations[] = {"position=", "rotation=", "velocity=", "angularVelocity=", "mass=",
                                      "centerOfMass=", "inertia=", "drag=", "angularDrag=", "gravityScale=",
                                      "isKinematic=", "fixedAngle=", "simulated=", "interpolation=", "sleepMode=",
                                      "collisionDetectionMode=", "Sleep", "WakeUp", "state", "MovePosition",
                                      "MoveRotation", "AddForce", "AddForce impulse", "AddRelativeForce impulse",
                                      "AddForceAtPosition impulse", "AddTorque", "AddTorque impulse", "GetPoint",
                                      "GetRelativePoint", "GetVector", "GetRelativeVector", "GetPointVelocity",
                                      "GetRelativePointVelocity"};
    // Nothing follows the colon because the exception's message is empty. The inputs 1, 1 are
    // ordinary values, so the refusal comes from the handle.
    for (const char* operation : operations)
        EXPECT_EQ(RunWrapper(operation, wrapper, 1, 1), "NullReferenceException: ") << operation;
}

TEST_F(Rigidbody2DBindingsTest, ScriptsMakeMaterials)
{
    EXPECT_EQ(Run("material", nullptr), "'' True 0.4 0");
    EXPECT_EQ(Run("material named", nullptr, 0.7f), "'Ice' 0.7");
    // A negative value ends at 0, whereas 0.7 above is kept as given.
    EXPECT_EQ(Run("material named", nullptr, -1), "'Ice' 0");
}

// Non-finite input from a script is refused and leaves the body where it was.
TEST_F(Rigidbody2DBindingsTest, NonFiniteInputIsIgnored)
{
    Rigidbody2D* body = NewBody("body");
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // A bad component refuses the whole vector: position (nan, 1) still reads "2 3", so the valid
    // 1 is not taken either. Each refused row is measured against the last good value.
    const Case cases[] = {
        {"position=", 2, 3, "2 3"},
        {"position=", nan, 1, "2 3"},
        {"rotation=", 30, 0, "30"},
        {"rotation=", nan, 0, "30"},
        {"rotation=", 0, 0, "0"},
        {"AddForce impulse", nan, 1, "0 0"},
        {"AddForceAtPosition impulse", inf, 0, "0 0 0"},
        {"AddTorque impulse", nan, 0, "0"},
        {"velocity=", inf, 0, "0 0"},
        {"MovePosition", nan, 0, "0 0"},
    };
    RunCases(body, std::begin(cases), std::end(cases));
    // The last row asked for a move to nan; had it been kept as pending, this step would carry it
    // into the position.
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f);
    // Only finiteness is asked of y, since this test leaves the gravity scale alone and the body
    // may fall during the step.
    EXPECT_TRUE(std::isfinite(body->GetPosition().y));
}

// While a move is pending the script's velocities go to the stash, which the
// body takes back after the step.
TEST_F(Rigidbody2DBindingsTest, VelocitiesSetDuringAMoveAreRestoredAfterTheStep)
{
    Rigidbody2D* body = NewBody("mover");
    // Without gravity the y velocity stays exactly 3 over the step, which the text "0 3 90" below
    // needs.
    EXPECT_EQ(Run("gravityScale=", body, 0), "0");
    // The move comes before the velocity is written, so that the write meets a pending move; the
    // same holds for MoveRotation and angularVelocity.
    EXPECT_EQ(Run("MovePosition", body, 1, 0), "0 0");
    EXPECT_EQ(Run("velocity=", body, 0, 3), "0 3");
    EXPECT_EQ(Run("MoveRotation", body, 45), "0");
    EXPECT_EQ(Run("angularVelocity=", body, 90), "90");
    GetPhysics2DManager()->FixedUpdate();
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body->GetRotation(), 45.0f, 0.01f);
    EXPECT_EQ(Run("velocity", body), "0 3 90");

    // Made kinematic during a move: the body stops after it.
    EXPECT_EQ(Run("MovePosition", body, 2, 0), "0 3");
    EXPECT_EQ(Run("isKinematic=", body, 1), "True");
    GetPhysics2DManager()->FixedUpdate();
    // Had the body stayed dynamic, the stash would have come back here as "0 3 90".
    EXPECT_EQ(Run("velocity", body), "0 0 0");
}
