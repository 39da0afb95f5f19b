// Physic materials: the stored form and its rename, defaults, the validated
// setters, combine-mode numbering, anisotropy, a collider's own copy and the
// mirroring of the default material into the scene's material 0.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <cmath>

namespace
{
// Checks a physic material in the places that have to agree: its getters, its stored bytes and the
// kit material behind it. The tests make materials through the fixture, change them with the
// setters and read the result back from one or more of those places. The last two tests go on to
// the scene's material 0, which follows the material the manager holds as default. There
// ApplyDefaultMaterial runs once, after which the setters are expected to reach the scene by
// themselves.
class PhysicMaterialTest : public PhysicsTest
{
};

// After the name (count 4 + "Ice" aligned = 8 bytes): the three floats,
// the two combine modes, the direction and the two second frictions.
TEST_F(PhysicMaterialTest, StoredFormRoundTripsAndNotNumbersReadAsZero)
{
    PhysicMaterial* material = NewMaterial("Ice");
    material->SetDynamicFriction(0.1f);
    material->SetBounciness(0.5f);
    material->SetFrictionCombine(1);
    material->SetFrictionDirection2(Vector3f(0.0f, 0.0f, 2.0f));
    material->SetStaticFriction2(0.25f);
    const std::string bytes = StoredBytes(*material);
    // The 40 bytes are three floats at 8, 12 and 16, the modes at 20 and 24, the direction at 28,
    // 32 and 36, and the second frictions at 40 and 44.
    ASSERT_EQ(bytes.size(), 8u + 40u);
    EXPECT_EQ(StoredAt<float>(bytes, 8), 0.1f);
    // Static friction was not set above, so its default is what gets stored.
    EXPECT_EQ(StoredAt<float>(bytes, 12), 0.4f);
    EXPECT_EQ(StoredAt<float>(bytes, 16), 0.5f);
    EXPECT_EQ(StoredAt<int32_t>(bytes, 20), 2) << "script multiply is stored as the kit's 2";
    // The stored direction keeps its length of 2; it is the kit material that receives a unit
    // vector.
    EXPECT_EQ(StoredAt<float>(bytes, 36), 2.0f);
    EXPECT_EQ(StoredAt<float>(bytes, 44), 0.25f);

    std::string corrupt = bytes;
    const float nan = std::nanf("");
    // Offset 12 is the static friction. Loading must turn the NaN into 0, not into the default
    // 0.4, and must leave the neighbouring fields as they were stored.
    memcpy(&corrupt[12], &nan, 4);
    PhysicMaterial* loaded = NewMaterial("x");
    LoadBytes(*loaded, corrupt);
    EXPECT_EQ(loaded->GetStaticFriction(), 0.0f);
    EXPECT_EQ(loaded->GetDynamicFriction(), 0.1f);
    EXPECT_EQ(std::string(loaded->GetObjectName()), "Ice");

    // Data written under the earlier spelling finds its field through this entry, so dropping it
    // would lose the bounciness of such data.
    std::vector<const char*> earlier = EarlierFieldNames("PhysicMaterial", "bounciness");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "bouncyness");
}

TEST_F(PhysicMaterialTest, ANewMaterialHasTheDefaultsAndAKitMaterial)
{
    PhysicMaterial* material = NewMaterial("m");
    EXPECT_EQ(material->GetDynamicFriction(), 0.4f);
    EXPECT_EQ(material->GetStaticFriction(), 0.4f);
    EXPECT_EQ(material->GetBounciness(), 0.0f);
    EXPECT_EQ(material->GetFrictionCombine(), 0);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // A lower bound, because other materials may already hold index 3 and up.
    EXPECT_GE(material->GetMaterialIndex(), 3) << "after material 0 and the two scene materials";
    EXPECT_EQ(material->GetKitMaterial()->getFlags() & qphys::kMaterialAnisotropic, 0u);
}

TEST_F(PhysicMaterialTest, RefusedValuesAreLoggedAndRepaired)
{
    PhysicMaterial* material = NewMaterial("Rubber");
    struct Case
    {
        // The setter and getter are member pointers, so one loop can run the same check for five
        // properties. A null message marks a value that must be accepted silently.
        void (PhysicMaterial::*set)(float);
        float (PhysicMaterial::*get)() const;
        float value, stored;
        const char* message;
    } cases[] = {
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.5f, 1.0f,
         "Physics material Rubber cannot have bounciness = 1.500000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, -0.5f, 0.0f,
         "Physics material Rubber cannot have bounciness = -0.500000"},
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, -1.0f, 0.0f,
         "Physics material Rubber cannot have dynamicFriction = -1.000000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, -2.0f, 0.0f,
         "Physics material Rubber cannot have staticFriction = -2.000000"},
        {&PhysicMaterial::SetDynamicFriction2, &PhysicMaterial::GetDynamicFriction2, -1.0f, 0.0f,
         "Physics material Rubber cannot have dynamicFriction2 = -1.000000"},
        {&PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, -1.0f, 0.0f,
         "Physics material Rubber cannot have staticFriction2 = -1.000000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, 3.0f, 3.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that the count of one message below cannot include an
        // earlier row's text.
        LogCapture log;
        (material->*c.set)(c.value);
        EXPECT_EQ((material->*c.get)(), c.stored) << c.value;
        const std::vector<std::string> messages = log.Messages();
        if (c.message == nullptr)
        {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        // The message carries the refused value, not the repaired one: 1.5 is logged as 1.500000
        // while 1.0 is kept.
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    }
    // Relies on the last row of the table, which leaves static friction at 3.0. Friction above 1
    // is legal, unlike bounciness.
    EXPECT_EQ(material->GetKitMaterial()->getStaticFriction(), 3.0f);
}

TEST_F(PhysicMaterialTest, CombineModesConvertBothWays)
{
    PhysicMaterial* material = NewMaterial("m");
    struct Case
    {
        // Scripts and the kit number modes 1 and 2 the other way round: script 1 is stored as 2
        // and reads back as 1. Numbers outside 0 to 3, such as 7 and -1, fall back to 0.
        int script, stored, readBack;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 1, 2}, {3, 3, 3}, {7, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases)
    {
        material->SetFrictionCombine(c.script);
        material->SetBounceCombine(c.script);
        EXPECT_EQ(material->GetStoredFrictionCombine(), c.stored) << c.script;
        EXPECT_EQ(material->GetFrictionCombine(), c.readBack) << c.script;
        EXPECT_EQ(material->GetBounceCombine(), c.readBack) << c.script;
        // The kit gets the stored number, not the script's.
        EXPECT_EQ(material->GetKitMaterial()->getFrictionCombineMode(), c.stored) << c.script;
    }
}

TEST_F(PhysicMaterialTest, ShortDirectionsAreIsotropicLongerOnesNormalised)
{
    PhysicMaterial* material = NewMaterial("m");
    // A length of 0.05 is too short to count as a direction, so the anisotropic flag stays clear;
    // the vector of length 2 below sets it and arrives as z = 1.
    material->SetFrictionDirection2(Vector3f(0.05f, 0.0f, 0.0f));
    EXPECT_EQ(material->GetKitMaterial()->getFlags() & qphys::kMaterialAnisotropic, 0u);
    material->SetFrictionDirection2(Vector3f(0.0f, 0.0f, 2.0f));
    EXPECT_NE(material->GetKitMaterial()->getFlags() & qphys::kMaterialAnisotropic, 0u);
    EXPECT_EQ(material->GetKitMaterial()->getDirOfAnisotropy().z, 1.0f);
}

TEST_F(PhysicMaterialTest, AColliderOwnCopyIsMadeOnceAndNamedAfterItsSource)
{
    BoxCollider* box = AddBox(NewObject("crate"));
    PhysicMaterial* shared = NewMaterial("Wood");
    shared->SetBounciness(0.3f);
    PhysicMaterial* copy = PhysicMaterial::GetInstanceForCollider(shared, *box);
    EXPECT_NE(copy, shared);
    EXPECT_EQ(std::string(copy->GetObjectName()), "Wood (Instance)");
    EXPECT_EQ(copy->GetBounciness(), 0.3f);
    EXPECT_NE(copy->GetKitMaterial(), nullptr);
    // Passing in the collider's own copy returns that same copy. Without this, repeated access
    // would make a new material each time and lose earlier changes.
    EXPECT_EQ(PhysicMaterial::GetInstanceForCollider(copy, *box), copy);

    // With no source the copy starts from the default values and takes the name "Default", even
    // though this box already has a copy of "Wood".
    PhysicMaterial* fromNone = PhysicMaterial::GetInstanceForCollider(nullptr, *box);
    EXPECT_EQ(std::string(fromNone->GetObjectName()), "Default (Instance)");
    EXPECT_EQ(fromNone->GetDynamicFriction(), 0.4f);
}

// Every setter of the default material reaches the scene's material 0, the
// frictions as well.
TEST_F(PhysicMaterialTest, TheDefaultMaterialIsMirroredAfterEverySetter)
{
    PhysicMaterial* material = NewMaterial("Default");
    m_Manager->SetDefaultMaterial(PPtr<PhysicMaterial>(material));
    // Brings material 0 to this material's values; the scene itself starts with a friction of 0.6.
    m_Manager->ApplyDefaultMaterial();
    qphys::Material* sceneDefault = PhysicsSceneInstance()->getMaterialFromIndex(0);
    EXPECT_EQ(sceneDefault->getDynamicFriction(), 0.4f);
    // From here on no further apply call is made: the setter itself has to update material 0.
    material->SetBounciness(0.9f);
    EXPECT_EQ(sceneDefault->getRestitution(), 0.9f);
    material->SetDynamicFriction(0.2f);
    EXPECT_EQ(sceneDefault->getDynamicFriction(), 0.2f);
    material->SetStaticFriction(0.7f);
    EXPECT_EQ(sceneDefault->getStaticFriction(), 0.7f);

    PhysicMaterial* other = NewMaterial("Other");
    other->SetBounciness(0.1f);
    EXPECT_EQ(sceneDefault->getRestitution(), 0.9f) << "only the default material is mirrored";
}
} // namespace

namespace
{
// The manager holds the default material by instance ID: once it is
// destroyed it resolves to none, and no later material (which may reuse its
// memory) is taken for it.
TEST_F(PhysicMaterialTest, ADestroyedDefaultMaterialIsNoLongerMirrored)
{
    PhysicMaterial* material = NewMaterial("Default");
    m_Manager->SetDefaultMaterial(PPtr<PhysicMaterial>(material));
    m_Manager->ApplyDefaultMaterial();
    // Saved now, because the pointer may not be used once the material is destroyed.
    const int destroyedID = material->GetInstanceID();
    EXPECT_EQ(m_Manager->GetResolvedDefaultMaterialID(), destroyedID);
    qphys::Material* sceneDefault = PhysicsSceneInstance()->getMaterialFromIndex(0);
    // 0.5 marks the last mirrored value. The later materials use 0.25, so a mistaken match would
    // show in material 0.
    material->SetBounciness(0.5f);
    DestroyObjectWithChecks(material, 1);

    EXPECT_EQ(m_Manager->GetResolvedDefaultMaterial(), nullptr);
    // Several allocations make it likelier that one lands at the freed address, where a comparison
    // by pointer would take it for the default material.
    for (int i = 0; i < 4; ++i)
    {
        PhysicMaterial* later = NewMaterial("Later");
        EXPECT_NE(later->GetInstanceID(), destroyedID);
        later->SetBounciness(0.25f);
    }
    EXPECT_EQ(sceneDefault->getRestitution(), 0.5f) << "a later material is not the default one";
}
} // namespace
