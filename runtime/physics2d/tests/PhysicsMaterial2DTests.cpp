// The 2D physics material: clamps at run time and on load, its stored form,
// and that fixtures keep what they were built with.
#include "runtime/physics2d/PhysicsMaterial2D.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>
#include <cstring>

namespace
{
// Makes a material with its default values through the class registry, for tests that follow
// friction and bounciness from the setters to the stored bytes and into fixtures. The range test
// sends the same values through the setters and through a patched stored body, and expects equal
// results. The last test slides a box along the ground to show that a fixture copies its
// material's values when it is built. A later change to the material therefore acts only after
// Recreate.
PhysicsMaterial2D* NewMaterial()
{
    PhysicsMaterial2D* material =
        static_cast<PhysicsMaterial2D*>(Object::CreateByClassID(kClassPhysicsMaterial2D, 0, kMemBaseObject, 0));
    material->ResetToDefaults();
    return material;
}

} // namespace

using PhysicsMaterial2DTest = ColliderSceneTest;

TEST_F(PhysicsMaterial2DTest, SettersAndLoadClampToTheRange)
{
    struct Case
    {
        float given;
        float stored;
    };
    // Both values are limited to 0..100000, ends included. Infinity goes to the upper end, while
    // NaN, which compares false with everything, has to end at 0.
    const Case cases[] = {{-1.0f, 0.0f}, {200000.0f, 100000.0f}, {5.0f, 5.0f}, {0.0f, 0.0f},
                          {100000.0f, 100000.0f}, {INFINITY, 100000.0f}, {NAN, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        PhysicsMaterial2D* material = NewMaterial();
        material->SetFriction(c.given);
        material->SetBounciness(c.given);
        EXPECT_EQ(material->GetFriction(), c.stored);
        EXPECT_EQ(material->GetBounciness(), c.stored);

        // The same values straight from a file, repaired by the load check.
        SerializedFileWriter writer;
        PhysicsMaterial2D* source = NewMaterial();
        std::string body = writer.WriteBody(*source);
        // Friction and bounciness are the last two floats of the stored body, so replacing the
        // final 8 bytes plants raw values that the setters would never let through.
        body.replace(body.size() - 8, 8, Floats({c.given, c.given}));
        PhysicsMaterial2D* loaded = NewMaterial();
        TestMemoryBlocks blocks(body, 16);
        BinaryReadTransfer read(0);
        read.GetCursor().Begin(blocks.Reader(), 0, body.size());
        loaded->SerializeRead(read);
        // The read must consume the body exactly; a different count would mean that the reading
        // and writing layouts disagree.
        EXPECT_EQ(read.GetCursor().EndReading(), body.size());
        loaded->CheckConsistency();
        EXPECT_EQ(loaded->GetFriction(), c.stored);
        EXPECT_EQ(loaded->GetBounciness(), c.stored);
    }
}

TEST_F(PhysicsMaterial2DTest, StoresTheNameThenFrictionAndBounciness)
{
    PhysicsMaterial2D* material = NewMaterial();
    EXPECT_EQ(material->GetFriction(), 0.4f);
    EXPECT_EQ(material->GetBounciness(), 0.0f);
    material->SetObjectName("ice");
    material->SetFriction(0.05f);
    material->SetBounciness(0.25f);
    SerializedFileWriter writer;
    const std::string body = writer.WriteBody(*material);
    // The name is a length of 3, its three characters and one zero byte that pads to a multiple of
    // four, so the body is 4 + 4 + 8 = 16 bytes. The explicit length of 4 keeps the zero byte,
    // which a plain C string would lose.
    EXPECT_EQ(body, Words({3}) + std::string("ice\0", 4) + Floats({0.05f, 0.25f}));

    TypeTree root;
    LayoutTransfer layout(root, 0, material, sizeof(PhysicsMaterial2D));
    material->SerializeTypeTree(layout);
    const TypeTree& base = root;
    EXPECT_EQ(base.m_Type, "PhysicsMaterial2D");
    for (const char* name : {"friction", "bounciness"})
    {
        SCOPED_TRACE(name);
        const TypeTree* field = TypeTree::FindByPath(base, name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_Type, "float");
        EXPECT_EQ(field->m_ByteSize, 4);
        EXPECT_EQ(field->m_MetaFlag & 0x800u, 0x800u);
    }
}

TEST_F(PhysicsMaterial2DTest, FixturesKeepTheValuesTheyWereBuiltWith)
{
    // The slider names the material; the ground gets it as the settings' default.
    PhysicsMaterial2D* ice = NewMaterial();
    ice->SetFriction(0.0f);
    // Set before any collider exists, because the ground's fixture takes the default when it is
    // built.
    m_Settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>(ice));
    Qorta::GameObject* ground = NewPlaced("ground", Vector3f(0, -0.5f, 0));
    BoxCollider2D* floor = AddBox(ground, Vector2f(200, 1));
    // The floor is 1 high and centred at -0.5, so its top is at y = 0, just where the bottom of
    // the unit box centred at 0.5 sits. Starting at x = -50 leaves 150 units of floor ahead.
    Qorta::GameObject* sled = NewPlaced("sled", Vector3f(-50, 0.5f, 0));
    Rigidbody2D* body = AddBody(sled);
    BoxCollider2D* runner = AddBox(sled, Vector2f(1, 1));
    runner->SetSharedMaterial(PPtr<PhysicsMaterial2D>(ice));
    runner->Recreate(false, nullptr);
    // Lets the contact settle before the box is given its speed.
    Step(5);
    body->SetVelocity(Vector2f(5, 0));

    Step(20);
    EXPECT_NEAR(body->GetVelocity().x, 5.0f, 0.05f) << "no friction on ice";
    ice->SetFriction(1.0f);
    Step(20);
    EXPECT_NEAR(body->GetVelocity().x, 5.0f, 0.05f) << "built fixtures keep their friction";
    runner->Recreate(true, nullptr);
    // Both sides are rebuilt because the contact's friction comes from the two fixtures together.
    // With Box2D's default mix, the square root of the product, a floor still at 0 would cancel
    // the box's new 1.
    floor->Recreate(true, nullptr);
    Step(20);
    EXPECT_LT(body->GetVelocity().x, 2.0f) << "rebuilt fixtures take the new friction";

    // Without any material the fallback friction (0.4) applies: slower than
    // on ice, faster than with friction 1 (about 0.8 and 2 per 10 steps
    // at full grip; the new contact starts part way into the steps).
    body->SetVelocity(Vector2f(5, 0));
    m_Settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>());
    runner->SetSharedMaterial(PPtr<PhysicsMaterial2D>());
    runner->Recreate(true, nullptr);
    floor->Recreate(true, nullptr);
    Step(10);
    const float speed = body->GetVelocity().x;
    // The limits separate the three cases: about 5 would remain on ice, about 4.2 with friction
    // 0.4 and about 3 with friction 1.
    EXPECT_LT(speed, 4.7f);
    EXPECT_GT(speed, 3.8f);
}
