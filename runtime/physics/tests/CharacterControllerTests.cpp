// The character controller component on a mesh-collider floor: the scaled
// capsule, moves and their hit messages, walking under gravity, teleports,
// root motion, the fit to the renderers' bounds and the trigger refusal.
#include "platform/physics/ControllerManager.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/physics/CharacterController.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// At rest on the floor at y = 0 with the default capsule (radius 0.3,
// height 2, skin 0.08) the transform sits at 1.08.
constexpr float kRestY = 1.08f;

// Fixture for the tests below: SetUp builds the time manager and a mesh-collider floor, and the
// helpers add players and boxes. The players' heights and fall distances assume the floor at y = 0
// and a frame of 0.02 s, so changing either breaks the expected numbers.
class CharacterControllerTest : public PhysicsTest
{
protected:
    // SetUp creates a TimeManager by class ID, a Mesh and a MeshCollider on top of what the base
    // fixture gives, so the mesh and time classes have to be registered as well.
    void RegisterMoreClasses() override
    {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_MeshFilter();
        RegisterClass_TimeManager();
    }
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        // 50 frames a second fixes the frame time at 1 / 50 s. Walk distances and falls are
        // products of that time, so a real clock would make the expected positions vary from run
        // to run.
        m_Time->SetCaptureFramerate(50);
        m_Time->Update(); // every frame 0.02 s from here on
        m_Floor = NewObject("Floor");
        Mesh* mesh = Mesh::CreateForScript();
        // A flat 40 x 40 quad. Its index order gives both triangles a cross product along +y,
        // towards the players; swapping two indices of a triangle would turn it over.
        const Vector3f positions[4] = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
        const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(positions, 4);
        mesh->SetTrianglesFromScript(indices, 6, 0, kPrimitiveTriangles);
        auto* collider =
            static_cast<MeshCollider*>(AddComponentByClassID(*m_Floor, kClassMeshCollider, nullptr, nullptr));
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
    }
    void TearDown() override
    {
        // This hook is global and outlives the fixture. Left set, it would feed the bounds from
        // RendererBounds to controllers that later tests add and expect to have no renderers.
        GetLODServices().CalculateObjectLocalAABB = nullptr;
        PhysicsTest::TearDown();
    }
    // The radius has to be put back because the default fit gives 0.5, while the tests measure
    // side distances with 0.3: a capsule stops 0.3 + 0.08 skin = 0.38 from a wall. The height
    // needs no reset, as the default fit already gives 2.
    CharacterController* AddController(Qorta::GameObject* gameObject)
    {
        auto* controller = static_cast<CharacterController*>(
            AddComponentByClassID(*gameObject, kClassCharacterController, nullptr, nullptr));
        // Adding fits the capsule to the (absent) renderers: back to the defaults.
        controller->SetRadius(0.3f);
        return controller;
    }
    // The position is the box's centre and the size its full edge lengths: a box at x = 1.5 with
    // size 1 has its near face at x = 1.0.
    Qorta::GameObject* Wall(const char* name, const Vector3f& position, const Vector3f& size)
    {
        Qorta::GameObject* wall = NewObject(name, position);
        AddBox(wall, size);
        return wall;
    }
    static float Y(Qorta::GameObject* gameObject) { return TransformOf(gameObject)->WorldPosition().y; }

    TimeManager* m_Time = nullptr;
    Qorta::GameObject* m_Floor = nullptr;
};

// The kit's radius is the radius times the larger absolute x or z scale. Its height leaves out the
// two round caps, and its slope limit is a cosine. First case: 0.3 x 2 = 0.6, 2 x 3 - 2 x 0.6 =
// 4.8, cos 45 = 0.7071. In the second, 0.5 - 0.6 is negative, so the height is held at 0.00001.
TEST_F(CharacterControllerTest, TheKitCapsuleFollowsScaleHeightAndSlopeLimit)
{
    struct Case
    {
        Vector3f scale;
        float height, slope;
        float radius, kitHeight, kitSlope;
    } cases[] = {
        {{2, 3, 1}, 2.0f, 45, 0.6f, 4.8f, 0.70710677f},
        {{1, 1, 1}, 0.5f, 90, 0.3f, 0.00001f, 0.0f},
        {{1, 1, 1}, 2.0f, 0, 0.3f, 1.4f, 1.0f},
        {{-1, 1, 0.5f}, 2.0f, 60, 0.3f, 1.4f, 0.5f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.height);
        Qorta::GameObject* player = NewObject("Player", Vector3f(0, 10, 0));
        TransformOf(player)->SetLocalScale(k.scale);
        CharacterController* controller = AddController(player);
        controller->SetHeight(k.height);
        controller->SetSlopeLimit(k.slope);
        // An assertion that ends the test, because the next lines go through this pointer.
        ASSERT_NE(controller->GetKitController(), nullptr);
        EXPECT_NEAR(controller->GetKitController()->getRadius(), k.radius, 1e-6f);
        EXPECT_NEAR(controller->GetKitController()->getHeight(), k.kitHeight, 1e-5f);
        EXPECT_NEAR(controller->GetKitController()->getSlopeLimit(), k.kitSlope, 1e-6f);
        EXPECT_EQ(controller->GetShape(), controller->GetKitController()->getActor()->getShapes()[0]);
        // The kit shape points back to its component, which is how a shape can be traced to the
        // controller that owns it.
        EXPECT_EQ(controller->GetShape()->userData, controller);
        // Deactivating drops the kit controller, so the next case's player, placed at the same
        // point, does not start inside this one.
        player->Deactivate(0);
    }
}

// Follows one player through the fall, the landing, a grounded walk and a walk off the edge. The
// order matters, since the grounded state and speed left by one move decide what the next one does
// with its argument.
TEST_F(CharacterControllerTest, SimpleMoveFallsLandsAndWalksWithTheGroundedSpeed)
{
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, kRestY + 0.5f, 0));
    CharacterController* controller = AddController(player);
    // Airborne from the start: the new speed's x and z are not used.
    EXPECT_FALSE(controller->SimpleMove(Vector3f(1, 0, 0)));
    EXPECT_FLOAT_EQ(TransformOf(player)->WorldPosition().x, 0.0f);
    EXPECT_LT(controller->GetFallSpeed(), 0.0f);
    bool grounded = false;
    // The speed grows by 9.81 x 0.02 a frame, so n moves fall about 0.0039 x n(n + 1) / 2. That
    // passes the 0.5 start height near the 16th move; 60 is just a bound that stops a controller
    // which does not land from looping forever.
    for (int frame = 0; frame < 60 && !grounded; ++frame)
        grounded = controller->SimpleMove(Vector3f(1, 0, 0));
    ASSERT_TRUE(grounded);
    // Bit 4 of the flags is the contact below, the one that goes with being grounded.
    EXPECT_EQ(controller->GetCollisionFlags() & 4, 4);
    EXPECT_FLOAT_EQ(controller->GetFallSpeed(), 0.0f) << "landing stops the fall";
    EXPECT_NEAR(Y(player), kRestY, 0.01f);
    // Grounded: 1 m/s for 0.02 s, the walk velocity kept.
    const float x = TransformOf(player)->WorldPosition().x;
    EXPECT_TRUE(controller->SimpleMove(Vector3f(1, 5, 0)));
    EXPECT_NEAR(TransformOf(player)->WorldPosition().x - x, 0.02f, 1e-4f);
    EXPECT_NEAR(controller->GetVelocity().x, 1.0f, 0.01f);
    EXPECT_NEAR(Y(player), kRestY, 0.01f) << "the speed's y is never used";

    // Off the floor's edge the walk goes on at the last grounded speed.
    TransformOf(player)->SetWorldPosition(Vector3f(19.5f, kRestY, 0));
    // 100 frames at 2 m/s cover 4 units, and the floor ends at x = 20, so the player leaves it
    // after roughly an eighth of them and falls for the rest.
    for (int frame = 0; frame < 100; ++frame)
        controller->SimpleMove(Vector3f(2, 0, 0));
    EXPECT_FALSE(controller->IsGrounded());
    EXPECT_LT(Y(player), kRestY - 1.0f);
    const float airborneX = TransformOf(player)->WorldPosition().x;
    // The full 4 units show that the first frame after the teleport still counted as grounded and
    // took the new speed. One frame at the old 1 m/s would fall 0.02 short, outside the tolerance.
    EXPECT_NEAR(airborneX, 19.5f + 100 * 0.02f * 2, 0.01f);
    // A zero speed does not stop an airborne player: the last grounded 2 m/s still carries it 0.4
    // units in ten frames.
    for (int frame = 0; frame < 10; ++frame)
        controller->SimpleMove(Vector3f(0, 0, 0));
    EXPECT_NEAR(TransformOf(player)->WorldPosition().x - airborneX, 10 * 0.02f * 2, 1e-3f);
}

// A move writes the transform itself, and that write must not count as a teleport. If it did, the
// fall speed would return to zero after each move and a falling player would not accelerate.
TEST_F(CharacterControllerTest, AScriptTeleportResetsTheFallAndTheOwnMoveDoesNot)
{
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, 5, 0));
    CharacterController* controller = AddController(player);
    controller->SimpleMove(Vector3f(0, 0, 0));
    controller->SimpleMove(Vector3f(0, 0, 0));
    const float falling = controller->GetFallSpeed();
    EXPECT_LT(falling, 0.0f) << "the own placement of the transform kept the fall";
    TransformOf(player)->SetWorldPosition(Vector3f(3, 6, 0));
    EXPECT_FLOAT_EQ(controller->GetFallSpeed(), 0.0f);
    double kit[3];
    // Read with no move in between, so the kit position has to follow the transform as soon as it
    // is set.
    controller->GetKitController()->getPositionD(kit);
    EXPECT_DOUBLE_EQ(kit[0], 3.0);
    EXPECT_DOUBLE_EQ(kit[1], 6.0);
    // The centre offset: the capsule sits at the transform's local centre.
    controller->SetCenter(Vector3f(0, 1, 0));
    controller->Move(Vector3f(0, -0.5f, 0));
    controller->GetKitController()->getPositionD(kit);
    // The transform goes from 6 to 5.5 and the capsule sits one unit above it, at 6.5. The offset
    // must be added on the way to the kit and taken off on the way back, or the player would drift
    // by it.
    EXPECT_NEAR(kit[1], 6.5, 1e-4);
    EXPECT_NEAR(Y(player), 5.5f, 1e-4f);
}

// While inactive there is no kit controller, and a move returns no flags and leaves position and
// velocity alone. Activating builds the kit controller again, so a pointer to it must not be kept
// across the change.
TEST_F(CharacterControllerTest, AnInactiveControllerMovesNothing)
{
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, 3, 0));
    CharacterController* controller = AddController(player);
    player->Deactivate(0);
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(controller->Move(Vector3f(0, -1, 0)), 0);
    EXPECT_FLOAT_EQ(Y(player), 3.0f);
    EXPECT_EQ(controller->GetCollisionFlags(), 0);
    EXPECT_FLOAT_EQ(controller->GetVelocity().y, 0.0f);
    player->Activate();
    EXPECT_NE(controller->GetKitController(), nullptr);
}

// The ceiling's lower face is 0.2 above the capsule's top, near enough for the lift to reach it.
// One move thus touches three colliders, and the flags come to 7, with all three low bits set.
TEST_F(CharacterControllerTest, EveryTouchedColliderGetsAMessageInTheOrderMet)
{
    // Ceiling, wall and floor: the lift, the side pass and the drop.
    Wall("Ceiling", Vector3f(0, kRestY + 1.0f + 0.2f + 0.5f, 0), Vector3f(6, 1, 6));
    Wall("Wall", Vector3f(1.5f, 1, 0), Vector3f(1, 2, 6));
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, kRestY, 0));
    CharacterController* controller = AddController(player);
    // Without a handler nothing is collected or sent.
    EXPECT_EQ(controller->Move(Vector3f(1, -0.01f, 0)), 7);
    EXPECT_TRUE(ContactRecorder3D::Log().empty());
    // The recorder supplies the hit handler, so hits are collected from the next move on. The
    // earlier move already pushed the player against the wall.
    AddRecorder(player);
    EXPECT_EQ(controller->Move(Vector3f(0.5f, -0.01f, 0)), 7);
    // The wall's face at x = 1.0 less radius 0.3 and skin 0.08 gives 0.62; the second push gains
    // nothing.
    EXPECT_NEAR(TransformOf(player)->WorldPosition().x, 1.0f - 0.38f, 0.005f);
    EXPECT_EQ(ContactRecorder3D::Log(),
              (std::vector<std::string>{"Player OnControllerColliderHit Ceiling", "Player OnControllerColliderHit Wall",
                                        "Player OnControllerColliderHit Floor"}));
    EXPECT_TRUE(controller->IsGrounded());
}

// Move delivers its hits before it stores the flags and places the transform. A handler that
// disables the controller therefore leaves both as they were, and hits still waiting are dropped:
// the floor would have come after the wall.
TEST_F(CharacterControllerTest, AHandlerThatDisablesTheControllerEndsTheDelivery)
{
    Wall("Wall", Vector3f(1.5f, 1, 0), Vector3f(1, 2, 6));
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, kRestY, 0));
    CharacterController* controller = AddController(player);
    AddRecorder(player);
    controller->Move(Vector3f(0, -0.1f, 0));
    const int flagsBefore = controller->GetCollisionFlags();
    const Vector3f positionBefore = TransformOf(player)->WorldPosition();
    // The settling move above already logged its floor contact, so the log is emptied to count the
    // next move's messages alone.
    ContactRecorder3D::Log().clear();
    ContactRecorder3D::AfterRecord() = [controller](const std::string&) { controller->SetEnabled(false); };
    controller->Move(Vector3f(1, -0.01f, 0));
    ContactRecorder3D::AfterRecord() = nullptr;
    ASSERT_EQ(ContactRecorder3D::Log().size(), 1u);
    EXPECT_EQ(ContactRecorder3D::Log()[0], "Player OnControllerColliderHit Wall");
    EXPECT_EQ(controller->GetCollisionFlags(), flagsBefore);
    EXPECT_VEC3_NEAR(TransformOf(player)->WorldPosition(), positionBefore.x, positionBefore.y, positionBefore.z, 1e-6f);
}

TEST_F(CharacterControllerTest, AHandlerMayMoveAgainButNotDestroyImmediately)
{
    Wall("Ceiling", Vector3f(0, kRestY + 1.0f + 0.2f + 0.5f, 0), Vector3f(6, 1, 6));
    Qorta::GameObject* wall = Wall("Wall", Vector3f(1.5f, 1, 0), Vector3f(1, 2, 6));
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, kRestY, 0));
    CharacterController* controller = AddController(player);
    AddRecorder(player);
    bool first = true;
    ContactRecorder3D::AfterRecord() = [&](const std::string&) {
        if (!first)
            return;
        // Must be cleared before the inner move, whose own hits call this handler again; otherwise
        // the calls would nest without end.
        first = false;
        // The inner move delivers its own hits; the outer ones go on after it.
        controller->Move(Vector3f(-0.3f, -0.01f, 0));
        DestroyObjectWithChecks(wall, 0);
        DestroyObjectWithChecks(player, 0);
    };
    EXPECT_EQ(controller->Move(Vector3f(1, -0.01f, 0)), 7);
    // The handler is held outside the test and captures locals by reference, so it has to be
    // removed before they go out of scope.
    ContactRecorder3D::AfterRecord() = nullptr;
    // The first and the last two entries belong to the outer move. The second and third come from
    // the inner one, which backs away from the wall and so meets just the ceiling and the floor.
    EXPECT_EQ(ContactRecorder3D::Log(),
              (std::vector<std::string>{"Player OnControllerColliderHit Ceiling", "Player OnControllerColliderHit Ceiling",
                                        "Player OnControllerColliderHit Floor", "Player OnControllerColliderHit Wall",
                                        "Player OnControllerColliderHit Floor"}));
    // The inner move starts from where the outer one brought the capsule: 0.62 - 0.3 = 0.32. The
    // outer move must place the transform from the capsule's position after the delivery, or it
    // would undo the inner step.
    EXPECT_NEAR(TransformOf(player)->WorldPosition().x, 1.0f - 0.38f - 0.3f, 0.005f);
    EXPECT_NE(wall->FindComponentDerivedFrom(kClassCollider), nullptr) << "the immediate destroy was refused";
    EXPECT_NE(controller->GetKitController(), nullptr);
}

TEST_F(CharacterControllerTest, AnotherControllerBlocksWithoutAMessage)
{
    Qorta::GameObject* other = NewObject("Other", Vector3f(1.5f, kRestY, 0));
    AddController(other);
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, kRestY, 0));
    CharacterController* controller = AddController(player);
    AddRecorder(player);
    controller->Move(Vector3f(1.5f, 0, 0));
    // Two capsules of radius 0.3 cannot have their centres closer than 0.6. The log may still hold
    // floor hits, so the loop checks just for the other controller's name.
    EXPECT_LT(TransformOf(player)->WorldPosition().x, 1.5f - 0.6f);
    for (const std::string& line : ContactRecorder3D::Log())
        EXPECT_EQ(line.find("Other"), std::string::npos) << line;
}

// The weight blends the vertical delta from the animation's 0.25 at 0 to the fall's -0.0039 at 1.
// It is held at 0 from below: unclamped, -3 would give about 1.01 instead of 0.25. The sideways
// delta and the rotation apply in full in each case.
TEST_F(CharacterControllerTest, RootMotionWeighsTheAnimationsVerticalDeltaAgainstTheFall)
{
    struct Case
    {
        float weight;
        float expectedDy;
    } cases[] = {
        // Weight 1: the fall replaces the animation's vertical delta.
        {1.0f, -9.81f * 0.02f * 0.02f},
        {0.0f, 0.25f},
        {-3.0f, 0.25f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.weight);
        Qorta::GameObject* player = NewObject("Player", Vector3f(0, 5, 0));
        CharacterController* controller = AddController(player);
        RootMotionPayload record;
        record.positionDelta = Vector3f(0.1f, 0.25f, 0);
        // A quarter turn about y. The x delta still arrives as 0.1 in world x, so the delta is not
        // turned by this rotation.
        record.rotation = Quaternionf(0, 0.70710677f, 0, 0.70710677f);
        record.weight = k.weight;
        controller->OnAnimatorMoveBuiltin(record);
        EXPECT_EQ(record.handled, 1);
        EXPECT_NEAR(Y(player) - 5.0f, k.expectedDy, 1e-5f);
        EXPECT_NEAR(TransformOf(player)->WorldPosition().x, 0.1f, 1e-5f);
        EXPECT_NEAR(TransformOf(player)->WorldRotation().y, 0.70710677f, 1e-5f);
        EXPECT_LT(controller->GetFallSpeed(), 0.0f) << "the fall accumulates whatever the weight";
        player->Deactivate(0);
    }
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, 5, 0));
    CharacterController* controller = AddController(player);
    controller->SetEnabled(false);
    RootMotionPayload record;
    controller->OnAnimatorMoveBuiltin(record);
    EXPECT_EQ(record.handled, 0) << "a disabled controller leaves the motion to others";
}

TEST_F(CharacterControllerTest, StoredFormHoldsOnlyTheComponentPartAndTheNineFloats)
{
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, 5, 0));
    CharacterController* controller = AddController(player);
    controller->SetHeight(3.0f);
    controller->SetSlopeLimit(30.0f);
    controller->SetCenter(Vector3f(0.5f, 1.5f, -2.0f));
    const std::string bytes = StoredBytes(*controller);
    ASSERT_GE(bytes.size(), 36u);
    // Counting back from the end, 9 floats x 4 bytes, keeps the check independent of how long the
    // component part before them is.
    const size_t at = bytes.size() - 36;
    // The order is the stored layout: height first, radius second, slope limit third and the
    // centre in the last three. Element 6, the centre's x, lies 24 bytes in. Reordering the fields
    // would make existing data load into the wrong ones.
    const float expected[9] = {3.0f, 0.3f, 30.0f, 0.3f, 0.08f, 0.0f, 0.5f, 1.5f, -2.0f};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(StoredAt<float>(bytes, at + 4 * i), expected[i]) << i;
    Qorta::GameObject* copy = NewObject("Copy", Vector3f(0, 8, 0));
    CharacterController* loaded = AddController(copy);
    LoadBytes(*loaded, bytes);
    EXPECT_FLOAT_EQ(loaded->GetHeight(), 3.0f);
    EXPECT_FLOAT_EQ(loaded->GetSlopeLimit(), 30.0f);
    EXPECT_VEC3_NEAR(loaded->GetCenter(), 0.5f, 1.5f, -2.0f, 0.0f);
}

// Stands in for the bounds service. The second vector holds half sizes, so the box is 1 wide, 2
// high and 0.5 deep.
bool RendererBounds(Qorta::GameObject&, AABB& bounds)
{
    bounds = AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.25f));
    return true;
}

TEST_F(CharacterControllerTest, ResetFromSiblingsFitsTheRenderersBoundsOrTakesTheDefaults)
{
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, 5, 0));
    CharacterController* controller = AddController(player);
    // With no bounds service set, the defaults are taken. The radius changes from AddController's
    // 0.3 to 0.5, which shows that the call had an effect.
    controller->ResetFromSiblings();
    EXPECT_FLOAT_EQ(controller->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(controller->GetHeight(), 2.0f);
    GetLODServices().CalculateObjectLocalAABB = RendererBounds;
    controller->ResetFromSiblings();
    EXPECT_FLOAT_EQ(controller->GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(controller->GetHeight(), 4.0f);
    // The kit height follows the refitted values at once: the height less two caps of radius 0.5.
    EXPECT_NEAR(controller->GetKitController()->getHeight(), 4.0f - 1.0f, 1e-5f);
}

TEST_F(CharacterControllerTest, ATriggerIsRefusedAndHostileSizesLeaveNoKitController)
{
    Qorta::GameObject* player = NewObject("Player", Vector3f(0, 5, 0));
    CharacterController* controller = AddController(player);
    // The capture has to exist before the call that logs the refusal.
    LogCapture log;
    controller->SetIsTrigger(true);
    EXPECT_FALSE(controller->GetIsTrigger());
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find(kCharacterControllerTriggerError) != std::string::npos;
    }));
    EXPECT_FALSE(controller->GetShape()->isTrigger());

    // Slope limit NaN: the kit refuses the rebuilt controller; moves do nothing.
    controller->SetSlopeLimit(NAN);
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(controller->GetShape(), nullptr);
    EXPECT_EQ(controller->Move(Vector3f(0, -1, 0)), 0);
    controller->SetSlopeLimit(45);
    EXPECT_NE(controller->GetKitController(), nullptr) << "a refused controller is built again by a sound value";
    // Disabling and enabling builds the kit controller anew, so the bounds below come from a fresh
    // capsule.
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    ASSERT_NE(controller->GetKitController(), nullptr);
    const AABB bounds = controller->ReadBounds();
    // Half the straight part, 1.4 / 2 = 0.7, plus one cap of 0.3 gives the vertical extent; the
    // skin is not part of the bounds.
    EXPECT_VEC3_NEAR(bounds.m_Extent, 0.3f, 0.7f + 0.3f, 0.3f, 1e-5f);
    // A NaN move keeps the capsule where it was; a NaN radius leaves no
    // controller, never a NaN or a tiny one.
    EXPECT_EQ(controller->Move(Vector3f(NAN, 0, 0)), 0);
    EXPECT_FLOAT_EQ(Y(player), 5.0f);
    controller->SetRadius(NAN);
    EXPECT_EQ(controller->GetKitController(), nullptr);
    EXPECT_EQ(controller->Move(Vector3f(0, -1, 0)), 0);
    EXPECT_FLOAT_EQ(Y(player), 5.0f);
}
} // namespace

