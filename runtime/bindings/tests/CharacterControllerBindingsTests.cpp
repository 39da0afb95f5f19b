// Scripts move a character controller: every call registered once, the
// flags a move returns and the grounded test read from them, the settings
// through the managed class, the bool word and the managed hit record.
#include "platform/physics/ControllerManager.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/PhysicsBindingsFixture.h"
#include "runtime/physics/CharacterController.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace
{
// Each test starts with a static scene of one floor and a player that carries the controller, both
// built anew in SetUp. The expected strings in the tests are what the managed ControllerProbe
// class returns.
class CharacterControllerBindingsTest : public PhysicsBindingsTest
{
protected:
    void SetUp() override
    {
        PhysicsBindingsTest::SetUp();
        Qorta::GameObject* floor = NewObject("floor", true);
        m_Floor = floor;
        // The box added next is 1 high, so centring it at -0.5 puts the floor's top at y = 0.
        floor->FindTransformComponent()->SetWorldPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider*>(AddComponentByClassID(*floor, kClassBoxCollider, nullptr, nullptr))
            ->SetSize(Vector3f(20, 1, 20));
        Qorta::GameObject* player = NewObject("player", true);
        player->FindTransformComponent()->SetWorldPosition(Vector3f(0, 2.0f, 0));
        m_Controller = static_cast<CharacterController*>(
            AddComponentByClassID(*player, kClassCharacterController, nullptr, nullptr));
    }
    std::string Run(const char* operation, float x = 0) { return RunProbe("ControllerProbe", operation, m_Controller, x); }

    CharacterController* m_Controller = nullptr;
    Qorta::GameObject* m_Floor = nullptr;
};
} // namespace

TEST_F(CharacterControllerBindingsTest, EveryControllerCallIsRegisteredOnce)
{
    std::set<std::string> names;
    int rows = 0;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        // The set takes names from the whole table, so a duplicate among any other class's calls
        // fails here as well.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // 33 is the length of the prefix including the two colons; it has to change together with
        // the text, or the comparison covers the wrong number of characters.
        rows += std::strncmp(row.name, "QortaEngine.CharacterController::", 33) == 0;
    }
    EXPECT_EQ(rows, 17);
}

// A move returns the flags it stores; grounded is their bit 4 alone.
TEST_F(CharacterControllerBindingsTest, MovesReturnTheirFlagsAndGroundedReadsTheDownBit)
{
    EXPECT_EQ(Run("move"), "0 0 False") << "0.5 above the floor after the first half metre";
    EXPECT_EQ(Run("move"), "4 4 True");
    // The wall is 1 wide and centred at x = 1.5, so its near face is at x = 1, in the way of the
    // sideways move.
    Qorta::GameObject* wall = NewObject("wall", true);
    wall->FindTransformComponent()->SetWorldPosition(Vector3f(1.5f, 1, 0));
    static_cast<BoxCollider*>(AddComponentByClassID(*wall, kClassBoxCollider, nullptr, nullptr))
        ->SetSize(Vector3f(1, 10, 1));
    // 5 is the side bit 1 plus the down bit 4: the player touches the wall while still standing on
    // the floor.
    EXPECT_EQ(Run("move", 2), "5 5 True");
    // Lifted off the floor, against the wall: sides alone is not grounded.
    m_Controller->GetGameObject().FindTransformComponent()->SetWorldPosition(Vector3f(0.3f, 3, 0));
    // The rows are called directly, with a raw vector and no managed code in between. Nothing
    // checks the casts, so these signatures must match the native functions.
    typedef int (*MoveCall)(MonoObject*, const Vector3f*);
    typedef MonoBoolean (*BoolGet)(MonoObject*);
    MoveCall move = reinterpret_cast<MoveCall>(Row("QortaEngine.CharacterController::INTERNAL_CALL_Move"));
    BoolGet grounded = reinterpret_cast<BoolGet>(Row("QortaEngine.CharacterController::get_isGrounded"));
    ASSERT_TRUE(move && grounded);
    MonoObject* self = GetOrCreateManagedWrapper(m_Controller);
    const Vector3f sideways(1, 0, 0);
    // The mask looks at the side bit alone; that the down bit is clear shows in the grounded call
    // that follows.
    EXPECT_EQ(move(self, &sideways) & 1, 1);
    EXPECT_EQ(grounded(self), 0);
}

TEST_F(CharacterControllerBindingsTest, SettingsRoundTripAndTheBoolWordIsNormalised)
{
    EXPECT_EQ(Run("settings", 0.4f), "0.4 0.8 30 0.25 False");
    // Read from the component as well, so a value that was kept on the managed side only would not
    // pass.
    EXPECT_FLOAT_EQ(m_Controller->GetStepOffset(), 0.25f);
    EXPECT_EQ(Run("center", 0.75f), "0.75");
    EXPECT_FLOAT_EQ(m_Controller->GetCenter().y, 0.75f);
    typedef void (*BoolSet)(MonoObject*, MonoBoolean);
    typedef MonoBoolean (*BoolGet)(MonoObject*);
    BoolSet set = reinterpret_cast<BoolSet>(Row("QortaEngine.CharacterController::set_detectCollisions"));
    BoolGet get = reinterpret_cast<BoolGet>(Row("QortaEngine.CharacterController::get_detectCollisions"));
    ASSERT_TRUE(set && get);
    MonoObject* self = GetOrCreateManagedWrapper(m_Controller);
    set(self, 9);
    // The 9 written above must read back as 1: a nonzero word counts as true and is not handed
    // back raw.
    EXPECT_EQ(get(self), 1);
    // The setting must also have reached the underlying kit controller, not just the component's
    // own copy.
    EXPECT_TRUE(m_Controller->GetKitController()->getCollision());
}

TEST_F(CharacterControllerBindingsTest, TheHitRecordsPushAndANullController)
{
    EXPECT_EQ(Run("push"), "False True True");
    // A move through a null controller has to arrive in script as a managed exception that the
    // probe can name.
    EXPECT_EQ(Run("null move"), "NullReferenceException");
}

// The engine fills the managed hit by field name: every field reaches scripts.
TEST_F(CharacterControllerBindingsTest, TheEngineBuiltHitCarriesItsRecord)
{
    // The values differ from field to field, and the collider belongs to the floor while the
    // controller belongs to the player, so a swapped or unfilled field changes the text.
    ControllerHitRecord record;
    record.collider = static_cast<Collider*>(m_Floor->FindComponentExactClass(kClassBoxCollider));
    record.point = Vector3f(1.5f, 0, 0);
    record.normal = Vector3f(0, 1, 0);
    record.moveDirection = Vector3f(0, 0, -1);
    record.moveLength = 0.25f;
    MonoObject* hit = NewScriptControllerHit(*m_Controller, record);
    ASSERT_NE(hit, nullptr);
    ScriptingInvocation call(FixtureClass("ControllerProbe"), "Describe");
    call.arguments.PushObject(hit);
    MonoObject* returned = call.Call();
    ASSERT_NE(returned, nullptr);
    // In the text, player comes from the controller and floor from the collider; then 1.5 is the
    // point's x, 1 the normal's y, -1 the move direction's z and 0.25 the move length.
    EXPECT_EQ(std::string(ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str()),
              "player floor floor 1.5 1 -1 0.25 False True");
}
