// Static colliders: stored forms, kit sizes under scale, the capsule's axis,
// the shape's life with the enabled switch and activity, trigger flags, layer
// and actor groups, bounds, the error texts, the material's load order and
// ignored pairs across re-created shapes.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>

namespace
{
// These tests put colliders on game objects, change a setting or load stored bytes, and then read
// the result from the kit shape behind the collider or from the bounds. The shape is not
// permanent: disabling the collider or deactivating its object removes it, and a new one is made
// when both are on again. So a test calls GetShape() again after such a step instead of keeping
// the old pointer. The fixture supplies the manager, the scene and the Add helpers that the tests
// share.
class ColliderTest : public PhysicsTest
{
protected:
    // The record after the component part: material reference, the two flags
    // (aligned), then the kind's fields; the component part is what is left.
    static size_t KindStart(const std::string& bytes, size_t kindSize) { return bytes.size() - kindSize; }
};

// Offsets count back from the end of the record, so the test does not depend on the length of the
// component part. Size and centre get six different values, so a swapped or shifted field shows up
// as a wrong number.
TEST_F(ColliderTest, StoredFormsPlaceTheKindsFieldsAfterTheColliderRecord)
{
    Qorta::GameObject* object = NewObject("o");
    BoxCollider* box = AddBox(object, Vector3f(1.0f, 2.0f, 3.0f));
    box->SetCenter(Vector3f(4.0f, 5.0f, 6.0f));
    box->SetIsTrigger(true);
    const std::string boxBytes = StoredBytes(*box);
    const size_t boxAt = KindStart(boxBytes, 24);
    // The two one-byte flags start the aligned four-byte group just before the kind's fields,
    // which puts them at -4 and -3; the last two bytes are padding.
    EXPECT_EQ(StoredAt<uint8_t>(boxBytes, boxAt - 4), 1) << "m_IsTrigger";
    EXPECT_EQ(StoredAt<uint8_t>(boxBytes, boxAt - 3), 1) << "m_Enabled";
    // The box's 24 bytes are two vectors of three floats. Offset 4 is therefore the y of the size,
    // 2, and offset 12 is the x of the centre, 4.
    EXPECT_EQ(StoredAt<float>(boxBytes, boxAt + 4), 2.0f) << "m_Size first";
    EXPECT_EQ(StoredAt<float>(boxBytes, boxAt + 12), 4.0f) << "then m_Center";

    SphereCollider* sphere = AddSphere(NewObject("s"), 1.25f);
    const std::string sphereBytes = StoredBytes(*sphere);
    // A sphere stores 16 bytes: the radius first, then the 12 bytes of its centre.
    EXPECT_EQ(StoredAt<float>(sphereBytes, KindStart(sphereBytes, 16)), 1.25f);

    CapsuleCollider* capsule = AddCapsule(NewObject("c"));
    capsule->SetDirection(2);
    capsule->SetHeight(3.0f);
    const std::string capsuleBytes = StoredBytes(*capsule);
    const size_t capsuleAt = KindStart(capsuleBytes, 24);
    // The capsule's radius, height and direction take four bytes each and its centre 12. That
    // makes 24 as for the box, which is why the two whole records must come out equally long
    // below.
    EXPECT_EQ(StoredAt<float>(capsuleBytes, capsuleAt), 0.5f);
    EXPECT_EQ(StoredAt<float>(capsuleBytes, capsuleAt + 4), 3.0f);
    EXPECT_EQ(StoredAt<int32_t>(capsuleBytes, capsuleAt + 8), 2);
    EXPECT_EQ(boxBytes.size(), capsuleBytes.size());

    BoxCollider* loaded = AddBox(NewObject("copy"));
    LoadBytes(*loaded, boxBytes);
    EXPECT_EQ(loaded->GetSize(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded->GetCenter(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(loaded->GetIsTrigger());

    // The layout version belongs to the class: the box is at 2 while the capsule is at 1, although
    // their records have the same length.
    TypeTree layout;
    BuildObjectLayout(*box, layout, 0);
    EXPECT_EQ(layout.m_Version, 2);
    TypeTree capsuleLayout;
    BuildObjectLayout(*capsule, capsuleLayout, 0);
    EXPECT_EQ(capsuleLayout.m_Version, 1);
    for (const char* name : {"m_Material", "m_IsTrigger", "m_Enabled", "m_Size", "m_Center"})
        EXPECT_NE(TypeTree::FindByPath(layout, name), nullptr) << name;
}

TEST_F(ColliderTest, KitSizesFollowTheWorldScale)
{
    // The kit takes half sizes, and a negative scale counts by its magnitude: size 1 under scale
    // -3 gives 1.5. A zero size stays zero for a box, with no lower limit.
    struct Case
    {
        Vector3f scale;
        Vector3f size;
        Vector3f half;
    } boxes[] = {
        {Vector3f(2.0f, -3.0f, 0.5f), Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.5f, 0.25f)},
        {Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.5f, 0.5f)},
    };
    for (const Case& c : boxes)
    {
        Qorta::GameObject* object = NewObject("box");
        TransformOf(object)->SetLocalScale(c.scale);
        BoxCollider* box = AddBox(object, c.size);
        ASSERT_NE(box->GetShape(), nullptr);
        EXPECT_VEC3_NEAR(Vector3f(box->GetShape()->getDimensions().x, box->GetShape()->getDimensions().y, box->GetShape()->getDimensions().z), c.half.x, c.half.y, c.half.z, 1e-6f);
        EXPECT_EQ(box->GetSize(), c.size) << "stored sizes never change with scale";
    }

    // A sphere stays round under uneven scale by taking the largest axis: 0.5 under (1, 4, 2)
    // gives 2. Unlike the box, a zero radius is raised to 1e-5.
    struct SphereCase
    {
        Vector3f scale;
        float radius, kit;
    } spheres[] = {{Vector3f(1.0f, 4.0f, 2.0f), 0.5f, 2.0f}, {Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 1e-5f}};
    for (const SphereCase& c : spheres)
    {
        Qorta::GameObject* object = NewObject("sphere");
        TransformOf(object)->SetLocalScale(c.scale);
        SphereCollider* sphere = AddSphere(object, c.radius);
        EXPECT_FLOAT_EQ(sphere->GetScaledRadius(), c.kit);
        EXPECT_FLOAT_EQ(sphere->GetShape()->getRadius(), c.kit);
    }

    // The kit height leaves out the two round caps, so it is the scaled height less twice the
    // scaled radius, and at least 1e-5: height 1 with radius 0.5 leaves nothing and gets that
    // minimum. The last two rows both lie along x, yet the x scale of 3 widens the radius (5 - 2 *
    // 1.5 = 2) and the y scale of 4 stretches the height (2 * 4 - 2 * 0.5 = 7).
    struct CapsuleCase
    {
        Vector3f scale;
        int direction;
        float height;
        float radius, kitHeight;
    } capsules[] = {
        {Vector3f(1.0f, 1.0f, 1.0f), 1, 1.0f, 0.5f, 1e-5f},
        {Vector3f(1.0f, 1.0f, 1.0f), 1, 3.0f, 0.5f, 2.0f},
        {Vector3f(3.0f, 1.0f, 1.0f), 0, 5.0f, 1.5f, 2.0f},
        {Vector3f(1.0f, 4.0f, 1.0f), 0, 2.0f, 0.5f, 7.0f},
    };
    for (const CapsuleCase& c : capsules)
    {
        Qorta::GameObject* object = NewObject("capsule");
        TransformOf(object)->SetLocalScale(c.scale);
        CapsuleCollider* capsule = AddCapsule(object);
        capsule->SetDirection(c.direction);
        capsule->SetHeight(c.height);
        EXPECT_FLOAT_EQ(capsule->GetShape()->getRadius(), c.radius) << c.height;
        EXPECT_FLOAT_EQ(capsule->GetShape()->getHeight(), c.kitHeight) << c.height;
    }
}

// The height covers the caps, so a capsule of height 3 reaches 1.5 along its axis and its radius,
// 0.5, across it. A direction outside 0 to 2, here 7, behaves like 1, the y axis.
TEST_F(ColliderTest, ACapsuleLiesAlongItsDirection)
{
    struct Case
    {
        int direction;
        Vector3f halfSpan; // bounds' extents of a capsule of radius 0.5, height 3
    } cases[] = {{0, Vector3f(1.5f, 0.5f, 0.5f)}, {1, Vector3f(0.5f, 1.5f, 0.5f)}, {2, Vector3f(0.5f, 0.5f, 1.5f)},
                 {7, Vector3f(0.5f, 1.5f, 0.5f)}};
    for (const Case& c : cases)
    {
        CapsuleCollider* capsule = AddCapsule(NewObject("capsule", Vector3f(1.0f, 2.0f, 3.0f)));
        capsule->SetHeight(3.0f);
        capsule->SetDirection(c.direction);
        const AABB bounds = capsule->ReadBounds();
        EXPECT_VEC3_NEAR(bounds.m_Center, 1.0f, 2.0f, 3.0f, 1e-5f);
        EXPECT_VEC3_NEAR(bounds.m_Extent, c.halfSpan.x, c.halfSpan.y, c.halfSpan.z, 1e-5f);
        // The kit's own bounds agree with the capsule's.
        const qphys::Bounds kit = capsule->GetShape()->getWorldBounds();
        // Only x is compared with the kit, which tells direction 0 from the others but not 1 from
        // 2.
        EXPECT_NEAR((kit.max.x - kit.min.x) * 0.5f, c.halfSpan.x, 1e-3f) << c.direction;
    }
}

TEST_F(ColliderTest, TheShapeLivesWhileTheObjectIsActiveAndTheColliderEnabled)
{
    Qorta::GameObject* object = NewObject("o");
    BoxCollider* box = AddBox(object);
    ASSERT_NE(box->GetShape(), nullptr);
    // The count is taken while the shape is live, so the check below sees the collider's own actor
    // leave.
    const uint32_t actors = PhysicsSceneInstance()->getNbActors();
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(PhysicsSceneInstance()->getNbActors(), actors - 1) << "the static actor goes with its shape";
    // The order matters here: the collider is switched on while its object is inactive, which only
    // records the switch, and the later activation makes the shape.
    object->SetActive(false);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr) << "enabling while inactive makes nothing";
    object->SetActive(true);
    EXPECT_NE(box->GetShape(), nullptr);
    object->SetActive(false);
    EXPECT_EQ(box->GetShape(), nullptr);
}

TEST_F(ColliderTest, TriggersChangeTheirFlagsInPlaceAndHideFromRaysOnlyWhenAsked)
{
    for (bool hitTriggers : {true, false})
    {
        // The manager's setting is in place before the box becomes a trigger, because the shape's
        // raycast flag is derived from it.
        m_Manager->m_RaycastsHitTriggers = hitTriggers;
        BoxCollider* box = AddBox(NewObject("trigger", Vector3f(5.0f, 0.0f, 0.0f)));
        qphys::Shape* shape = box->GetShape();
        box->SetIsTrigger(true);
        EXPECT_EQ(box->GetShape(), shape) << "not re-created";
        EXPECT_TRUE(shape->isTrigger());
        RaycastHit hit;
        const bool hitIt = m_Manager->Raycast(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), INFINITY,
                                              hit, 0xFFFFFFFFu);
        EXPECT_EQ(hitIt, hitTriggers) << hitTriggers;
        // Off and on again builds a new shape, which must take up the stored trigger state and the
        // raycast flag by itself; the pointer kept above is stale from here on.
        box->SetEnabled(false);
        box->SetEnabled(true);
        EXPECT_TRUE(box->GetShape()->isTrigger());
        EXPECT_EQ(box->GetShape()->getFlag(qphys::kShapeDisableRaycasting), !hitTriggers);
        // A collider that stops being a trigger can be hit again, even when the manager hides
        // triggers from rays.
        box->SetIsTrigger(false);
        EXPECT_FALSE(box->GetShape()->getFlag(qphys::kShapeDisableRaycasting));
        // The box is solid by now and sits in the path of the next pass's ray. Left in place, it
        // would be hit when the second pass expects a miss.
        DestroyRootHierarchies();
    }
}

TEST_F(ColliderTest, LayerAndScriptMessagesSetGroups)
{
    Qorta::GameObject* object = NewObject("o");
    BoxCollider* box = AddBox(object);
    object->SetLayer(9);
    EXPECT_EQ(box->GetShape()->getGroup(), 9);
    // The layer goes to the shape's group, while the message mask goes to the actor's. Bit 0 of
    // the mask gives group 2 and wins when both bits are set, bit 1 alone gives 1, and an empty
    // mask gives 0.
    struct Case
    {
        uint32_t mask;
        uint16_t group;
    } cases[] = {{1, 2}, {3, 2}, {2, 1}, {0, 0}};
    for (const Case& c : cases)
    {
        box->OnGameObjectMaskChanged(c.mask);
        EXPECT_EQ(box->GetShape()->getActor().getGroup(), c.group) << c.mask;
    }
}

TEST_F(ColliderTest, BoundsAndClosestPointWithAndWithoutAShape)
{
    Qorta::GameObject* object = NewObject("o", Vector3f(1.0f, 2.0f, 3.0f));
    BoxCollider* box = AddBox(object, Vector3f(2.0f, 2.0f, 2.0f));
    const AABB bounds = box->ReadBounds();
    EXPECT_VEC3_NEAR(bounds.m_Center, 1.0f, 2.0f, 3.0f, 1e-4f);
    EXPECT_VEC3_NEAR(bounds.m_Extent, 1.0f, 1.0f, 1.0f, 1e-3f);
    Vector3f closest;
    float squared;
    // The box reaches from x = 0 to x = 2, so the nearest point to x = 5 lies on the face at 2,
    // and the squared distance is 3 * 3 = 9.
    box->ClosestPointOnBounds(Vector3f(5.0f, 2.0f, 3.0f), closest, squared);
    EXPECT_NEAR(closest.x, 2.0f, 1e-3f);
    EXPECT_NEAR(squared, 9.0f, 1e-2f);

    // Without a shape the bounds shrink to the object's position with zero extent. The closest
    // point is then that position, and z = 7 against z = 3 gives 4 * 4 = 16.
    box->SetEnabled(false);
    const AABB point = box->ReadBounds();
    EXPECT_EQ(point.m_Center, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(point.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
    box->ClosestPointOnBounds(Vector3f(1.0f, 2.0f, 7.0f), closest, squared);
    EXPECT_EQ(closest, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(squared, 16.0f);
    RaycastHit hit;
    EXPECT_FALSE(box->Raycast(Ray(Vector3f(1.0f, 2.0f, -5.0f), Vector3f(0.0f, 0.0f, 1.0f)), INFINITY, hit));
    box->SetEnabled(true);
    ASSERT_TRUE(box->Raycast(Ray(Vector3f(1.0f, 2.0f, -5.0f), Vector3f(0.0f, 0.0f, 1.0f)), INFINITY, hit));
    // The ray starts at z = -5 and meets the near face at z = 3 - 1 = 2, a distance of 7.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    EXPECT_EQ(hit.collider, box);
}

TEST_F(ColliderTest, BadParametersAndMaterialsLogTheirTexts)
{
    LogCapture log;
    BoxCollider* box = AddBox(NewObject("bad"), Vector3f(NAN, 1.0f, 1.0f));
    // Switching off and on runs the shape's creation again with the NaN size already stored, so
    // the newest message comes from that attempt.
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr);
    std::vector<std::string> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(kColliderIllegalParameters), std::string::npos) << messages.back();

    CapsuleCollider* capsule = AddCapsule(NewObject("far"));
    // This capsule's sizes are valid and only its position is infinite, so a different text is
    // expected than for the bad size.
    TransformOf(capsule->GetGameObjectPtr())->SetWorldPosition(Vector3f(INFINITY, 0.0f, 0.0f));
    messages = log.Messages();
    EXPECT_NE(messages.back().find(kColliderInvalidParameter), std::string::npos) << messages.back();
}

// A collider that wakes before its material (load order) makes the material's
// kit material instead of handing the kit index -1.
TEST_F(ColliderTest, AMaterialWithoutKitMaterialYetIsMadeFirst)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material->ResetToDefaults();
    ASSERT_EQ(material->GetMaterialIndex(), -1);
    Qorta::GameObject* object = NewObject("o");
    BoxCollider* box = AddBox(object);
    // The material is assigned while there is no shape, so building the shape in SetEnabled(true)
    // is the step that first needs the kit material.
    box->SetEnabled(false);
    box->SetSharedMaterial(PPtr<PhysicMaterial>(material));
    box->SetEnabled(true);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_GE(material->GetMaterialIndex(), 3);
    EXPECT_EQ(box->GetShape()->getMaterial(), material->GetMaterialIndex());
    // Clearing the material reaches the live shape directly, with no switching off and on, and
    // puts it back on index 0.
    box->SetSharedMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(box->GetShape()->getMaterial(), 0);
}

// Stored data may name a game object that is not there: the live shape goes
// and nothing reaches for the missing transform.
TEST_F(ColliderTest, StoredDataNamingAMissingGameObjectLeavesNoShape)
{
    Qorta::GameObject* gone = NewObject("gone");
    for (ClassID classID : {kClassBoxCollider, kClassSphereCollider, kClassCapsuleCollider})
    {
        Collider* source = static_cast<Collider*>(AddComponentByClassID(*gone, classID, nullptr, nullptr));
        // The bytes are taken while the source still exists, so they name its game object; only
        // then is that object destroyed, which leaves the reference pointing at nothing.
        const std::string bytes = StoredBytes(*source);
        Collider* live = static_cast<Collider*>(AddComponentByClassID(*NewObject("live"), classID, nullptr, nullptr));
        // The shape must exist first, or finding none after the load would prove nothing.
        ASSERT_NE(live->GetShape(), nullptr);
        DestroyGameObjectHierarchy(*gone);
        LoadBytes(*live, bytes);
        live->AwakeAfterLoad(0);
        EXPECT_EQ(live->GetShape(), nullptr) << classID;
        EXPECT_EQ(live->ReadBounds().m_Extent, Vector3f(0.0f, 0.0f, 0.0f)) << classID;
        // Each pass destroys its source object, so the next collider kind needs a new one.
        gone = NewObject("gone");
    }
}

// Ignored pairs are kept by collider and survive disabling, re-parenting and
// rescaling; a destroyed collider takes its pairs with it.
TEST_F(ColliderTest, AnIgnoredPairSurvivesRecreatedShapes)
{
    BoxCollider* a = AddBox(NewObject("a"));
    BoxCollider* b = AddBox(NewObject("b"));
    m_Manager->IgnoreCollision(a, b, true);
    // One shape is re-created through the enabled switch and the other through its object's
    // activity, so neither shape that was alive when the pair was set remains.
    a->SetEnabled(false);
    a->SetEnabled(true);
    b->GetGameObjectPtr()->SetActive(false);
    b->GetGameObjectPtr()->SetActive(true);
    EXPECT_EQ(PhysicsSceneInstance()->getShapePairFlags(*a->GetShape(), *b->GetShape()), (uint32_t)qphys::kPairIgnore);
    // The pair is cleared with its colliders in the opposite order, since a pair has no direction.
    // Re-creating the shape afterwards shows that the cleared pair does not come back.
    m_Manager->IgnoreCollision(b, a, false);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(PhysicsSceneInstance()->getShapePairFlags(*a->GetShape(), *b->GetShape()), 0u);

    LogCapture log;
    // An existing pair outlives a disabled collider, but a new one cannot be made while either
    // side has no shape: the call logs one message and records nothing.
    a->SetEnabled(false);
    m_Manager->IgnoreCollision(a, b, true);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Ignore collision failed. Both colliders need to be activated when calling this "
                               "IgnoreCollision"),
              std::string::npos);
    EXPECT_FALSE(m_Manager->IsIgnoredPair(a, b));
}
} // namespace
