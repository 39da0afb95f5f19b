// The physics manager: its stored form byte for byte, the rename, matrices of
// any row count, the kit parameters, the layer table, gravity, the scene
// rebuild after an unload and a run without a kit.
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/ControllerManager.h"
#include "runtime/physics/ControllerManagerHolder.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>

namespace
{
// Gravity 0, material reference 12, the five kit floats 20..36, iterations 40,
// the flag 44, the matrix count 48 and its rows from 52.
const size_t kMatrixCount = 48;

// Compares what the manager answers with what it stores and with what the kit holds. The tests use
// the fixture's m_Manager, and a second manager from Fresh where stored bytes are loaded back.
// Both managers work on the same SDK and scene, so a kit parameter set through one is also seen
// through the other.
class PhysicsManagerTest : public PhysicsTest
{
protected:
    // Gives a manager to load into, so that the fixture's own manager keeps its gravity and
    // matrix.
    PhysicsManager* Fresh()
    {
        return static_cast<PhysicsManager*>(
            Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Keeps the 48 bytes before the matrix and writes a new count and rows behind them, all with
    // the same value. Four rows give 48 + 4 + 16 = 68 bytes; zero rows end right after the count.
    std::string WithRows(const std::string& stored, int rows, uint32_t value)
    {
        std::string bytes = stored.substr(0, kMatrixCount);
        bytes.append(reinterpret_cast<const char*>(&rows), 4);
        for (int i = 0; i < rows; ++i)
            bytes.append(reinterpret_cast<const char*>(&value), 4);
        return bytes;
    }
};

TEST_F(PhysicsManagerTest, StoredFormHasTheFieldsAtTheirOffsetsAndRoundTrips)
{
    PhysicsManager& m = *m_Manager;
    m.SetGravity(Vector3f(1.0f, -2.0f, 3.0f));
    m.SetBounceThreshold(2.0f);
    m.SetSleepVelocity(0.15f);
    m.SetSleepAngularVelocity(0.5f);
    m.SetMaxAngularVelocity(9.0f);
    m.SetMinPenetrationForPenalty(0.05f);
    m.SetSolverIterationCount(11);
    m.m_RaycastsHitTriggers = false;
    // Clears one bit in two rows, since a set bit means that the layers collide: bit 5 of row 3
    // and bit 3 of row 5.
    m.IgnoreLayerCollision(3, 5, true);

    const std::string bytes = StoredBytes(m);
    // 52 bytes up to the first row and 32 rows of 4 bytes: 180 in all.
    ASSERT_EQ(bytes.size(), 52u + 32u * 4u);
    EXPECT_EQ(StoredAt<float>(bytes, 4), -2.0f);
    EXPECT_EQ(StoredAt<float>(bytes, 20), 2.0f);
    // Compared with a tolerance because the sleep velocities pass through a square and a root:
    // 0.15 is held as 0.0225.
    EXPECT_NEAR(StoredAt<float>(bytes, 24), 0.15f, 1e-6f);
    EXPECT_NEAR(StoredAt<float>(bytes, 28), 0.5f, 1e-6f);
    EXPECT_EQ(StoredAt<float>(bytes, 32), 9.0f);
    EXPECT_EQ(StoredAt<float>(bytes, 36), 0.05f);
    EXPECT_EQ(StoredAt<int32_t>(bytes, 40), 11);
    // The flag takes one byte, and alignment moves the matrix count on to 48.
    EXPECT_EQ(StoredAt<uint8_t>(bytes, 44), 0);
    EXPECT_EQ(StoredAt<int32_t>(bytes, kMatrixCount), 32);
    // Row 3 starts at 64 and row 5 at 72.
    EXPECT_EQ(StoredAt<uint32_t>(bytes, 52 + 3 * 4), ~(1u << 5));
    EXPECT_EQ(StoredAt<uint32_t>(bytes, 52 + 5 * 4), ~(1u << 3));
    // The kit holds squares and the negated threshold.
    EXPECT_EQ(PhysicsSDKInstance()->getParameter(qphys::kParamBounceThreshold), -2.0f);
    EXPECT_NEAR(PhysicsSDKInstance()->getParameter(qphys::kParamSleepLinVelSquared), 0.0225f, 1e-7f);

    PhysicsManager* loaded = Fresh();
    // Overwrites the shared kit parameter, so the 2.0 read back below can only come from the load
    // and not from the value set at the start.
    m.SetBounceThreshold(7.0f);
    LoadBytes(*loaded, bytes);
    EXPECT_EQ(loaded->GetGravity(), Vector3f(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(loaded->GetSolverIterationCount(), 11);
    EXPECT_FALSE(loaded->GetRaycastsHitTriggers());
    EXPECT_EQ(loaded->GetBounceThreshold(), 2.0f);
    // Storing the loaded manager again must give identical bytes, which also covers the matrix and
    // the fields not read one by one above.
    EXPECT_EQ(StoredBytes(*loaded), bytes);
}

TEST_F(PhysicsManagerTest, LayoutNamesTheFieldsAndTheOldThresholdNameIsRecorded)
{
    // Field names are part of the stored layout. Renaming one needs an entry in the rename table
    // as well, as the threshold has.
    TypeTree layout;
    BuildObjectLayout(*m_Manager, layout, 0);
    for (const char* name : {"m_Gravity", "m_DefaultMaterial", "m_BounceThreshold", "m_SleepVelocity",
                             "m_SleepAngularVelocity", "m_MaxAngularVelocity", "m_MinPenetrationForPenalty",
                             "m_SolverIterationCount", "m_RaycastsHitTriggers", "m_LayerCollisionMatrix"})
        EXPECT_NE(TypeTree::FindByPath(layout, name), nullptr) << name;
    std::vector<const char*> earlier = EarlierFieldNames("PhysicsManager", "m_BounceThreshold");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_BounceTreshold");
}

// Downloaded data may carry any row count: short matrices collide on the
// missing rows, long ones are cut to 32.
TEST_F(PhysicsManagerTest, StoredMatricesOfAnyRowCountBecomeThirtyTwoRows)
{
    const std::string stored = StoredBytes(*m_Manager);
    struct Case
    {
        // With four rows of 0, rows 0 to 3 stay 0 and rows 4 to 31 become all ones. With forty
        // rows, the first 32 are kept and the last eight are dropped.
        int rows;
        uint32_t value;
        uint32_t row31;
    } cases[] = {{0, 0, 0xFFFFFFFFu}, {4, 0, 0xFFFFFFFFu}, {40, 0x0000FFFFu, 0x0000FFFFu}};
    for (const Case& c : cases)
    {
        // A new manager for each case, so that no row of an earlier matrix can pass for a loaded
        // one.
        PhysicsManager* loaded = Fresh();
        LoadBytes(*loaded, WithRows(stored, c.rows, c.value));
        ASSERT_EQ(loaded->GetLayerCollisionMatrix().size(), 32u) << c.rows;
        EXPECT_EQ(loaded->GetLayerCollisionMatrix()[31], c.row31) << c.rows;
        // With no stored rows, row 0 is filled with ones as well and does not hold the case's
        // value.
        if (c.rows > 0)
        {
            EXPECT_EQ(loaded->GetLayerCollisionMatrix()[0], c.value) << c.rows;
        }
        // The getter asks the scene, not the loaded matrix. In the four-row case row 2 is 0, which
        // would mean ignored, yet the answer is still false.
        EXPECT_FALSE(loaded->GetIgnoreLayerCollision(2, 3)); // the live scene is untouched until awake
        DestroyObjectNoChecks(loaded);
    }
}

TEST_F(PhysicsManagerTest, AMatrixWithEveryBitSetLetsLayerThreeCollideWithItself)
{
    // Changes the scene behind the manager's back. The matrix still has the bit set, so applying
    // it has to write the diagonal too, not just pairs of different layers.
    PhysicsSceneInstance()->setGroupCollisionFlag(3, 3, false); // as a fresh scene has it
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(3, 3));
    m_Manager->ApplyLayerCollisionMatrix();
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(3, 3));
}

TEST_F(PhysicsManagerTest, IgnoringLayersIsSymmetricAndOutOfRangeLayersAreRefused)
{
    m_Manager->IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(5, 3));
    m_Manager->IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(3, 5));
    // Taking the ignore back sets the bit again, which leaves row 3 as if it had not been touched.
    EXPECT_EQ(m_Manager->GetLayerCollisionMatrix()[3], 0xFFFFFFFFu);

    LogCapture log;
    // One number just below the range and one just above it. The setter and the getter both refuse
    // and log, so two pairs give four messages, and a refused query answers false.
    for (auto layers : {std::make_pair(-1, 0), std::make_pair(0, 32)})
    {
        m_Manager->IgnoreLayerCollision(layers.first, layers.second, true);
        EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(layers.first, layers.second));
    }
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_NE(messages[0].find("layer numbers must be between 0 and 31"), std::string::npos);
}

TEST_F(PhysicsManagerTest, KitParametersRoundTripAndSolverIterationsAreClamped)
{
    struct Case
    {
        // The count is held between 1 and 100: 0 becomes 1, 500 becomes 100, and 7 passes
        // unchanged.
        int set, stored;
    } iterations[] = {{0, 1}, {500, 100}, {7, 7}};
    for (const Case& c : iterations)
    {
        m_Manager->SetSolverIterationCount(c.set);
        EXPECT_EQ(m_Manager->GetSolverIterationCount(), c.stored) << c.set;
    }
    m_Manager->SetSleepVelocity(0.15f);
    EXPECT_NEAR(m_Manager->GetSleepVelocity(), 0.15f, 1e-6f);
    m_Manager->SetBounceThreshold(2.0f);
    EXPECT_EQ(m_Manager->GetBounceThreshold(), 2.0f);
    // A negative maximum would turn every spin around.
    m_Manager->SetMaxAngularVelocity(-1.0f);
    EXPECT_EQ(m_Manager->GetMaxAngularVelocity(), 0.0f);
    EXPECT_EQ(m_Manager->GetMinPenetrationForPenalty(), 0.01f) << "the construction's value";
}

TEST_F(PhysicsManagerTest, GravityReachesTheSceneOnlyWhenItChanges)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    // Puts a value into the scene that the manager does not know of. Setting the manager's own
    // gravity again is then no change and leaves the 1.0 in place, so code that writes to the
    // scene directly cannot be undone this way.
    scene->setGravity({0.0f, 1.0f, 0.0f});
    m_Manager->SetGravity(m_Manager->GetGravity());
    EXPECT_EQ(scene->getGravity().y, 1.0f) << "an equal value does not reach the kit";
    m_Manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(scene->getGravity().y, -3.0f);
}

TEST_F(PhysicsManagerTest, ClassSetUpMakesTheScenesTheServiceAndClothSlots)
{
    EXPECT_NE(PhysicsSceneInstance(), nullptr);
    EXPECT_NE(InactiveBodiesSceneInstance(), nullptr);
    EXPECT_NE(IRaycastInstance(), nullptr);
    EXPECT_GE(ClothSceneSlotCount(), 1u);
    EXPECT_LE(ClothSceneSlotCount(), 32u);
    // Material 0 and the two scene materials after it; the default friction.
    qphys::Material* sceneDefault = PhysicsSceneInstance()->getMaterialFromIndex(0);
    ASSERT_NE(sceneDefault, nullptr);
    // 0.6 belongs to the scene as it is built. A new PhysicMaterial has 0.4, which reaches
    // material 0 when a default material is applied.
    EXPECT_EQ(sceneDefault->getDynamicFriction(), 0.6f);
    ASSERT_NE(PhysicsSceneInstance()->getMaterialFromIndex(2), nullptr);
    EXPECT_EQ(PhysicsSceneInstance()->getMaterialFromIndex(2)->getFlags(), 16u);
}

TEST_F(PhysicsManagerTest, RebuildAfterAnUnloadRemakesMaterialsUnderNewIndices)
{
    PhysicMaterial* material = NewMaterial("Ice");
    material->SetBounciness(0.75f);
    qphys::Scene* before = PhysicsSceneInstance();
    // Set before the rebuild, so the last check can show that the manager's matrix outlives the
    // scene.
    m_Manager->IgnoreLayerCollision(4, 6, true);

    Qorta::GameObject* wall = NewObject("wall");
    AddBox(wall);
    // The wall's collider is an actor in the scene, so this call must change nothing.
    PhysicsManager::RecreateSceneIfEmpty();
    EXPECT_EQ(PhysicsSceneInstance(), before) << "a scene with actors stays";

    // The hierarchies have to go before the hook runs, because a scene that still has actors is
    // kept.
    DestroyRootHierarchies();
    EventHookList::Invoke(EngineEventHooksInstance().lists[kHookSceneUnloaded]);
    ASSERT_NE(PhysicsSceneInstance(), nullptr);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // The material is looked up by its current index. Neither a kit material pointer nor an index
    // taken before an unload may be used after it.
    EXPECT_EQ(PhysicsSceneInstance()->getMaterialFromIndex((uint16_t)material->GetMaterialIndex()),
              material->GetKitMaterial());
    // The values are carried over from the PhysicMaterial, not from the kit material that went
    // with the old scene.
    EXPECT_EQ(material->GetKitMaterial()->getRestitution(), 0.75f);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(6, 4)) << "the matrix is applied to the new scene";
}

// The kit's reports reach the engine log: notes (206) are dropped, errors and
// failed assertions are logged, prints become plain lines.
TEST_F(PhysicsManagerTest, KitReportsReachTheLogExceptNotes)
{
    LogCapture log;
    qphys::Sdk* sdk = PhysicsSDKInstance();
    // The note is checked by itself first, so the indices below start with the first report that
    // is logged.
    sdk->report(qphys::kErrorNote, "a note", "Kit.cpp", 7);
    EXPECT_TRUE(log.Messages().empty());
    sdk->report(qphys::kErrorInvalidParameter, "a bad value", "Kit.cpp", 9);
    EXPECT_EQ(sdk->output()->reportAssertViolation("an assertion", "Kit.cpp", 11), 0);
    sdk->output()->print("a line");
    const std::vector<std::string> messages = log.Messages();
    // One message per report, in the order of the calls.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("a bad value"), std::string::npos);
    EXPECT_NE(messages[1].find("an assertion"), std::string::npos);
    EXPECT_NE(messages[2].find("a line"), std::string::npos);
}

// A kit that does not load: fatal texts, inert setters, minimum penetration 1.
class PhysicsWithoutKitTest : public ObjectModelTest
{
protected:
    // Empties the manager slots before the base class tears down the object system, so that no
    // slot points at a manager that is gone. The failure switches are global and are reset last,
    // so the next test gets a working kit.
    void TearDown() override
    {
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        ObjectModelTest::TearDown();
        qphys::setFailForTesting(false, false);
    }
};

TEST_F(PhysicsWithoutKitTest, SettersAreInertAndGettersAnswerTheirFallbacks)
{
    struct Case
    {
        // Either the SDK or the cooking part fails. The two texts differ just by the space at the
        // end of the second.
        bool sdk, cooking;
        const char* text;
    } cases[] = {{true, false, "Couldn't load physics"}, {false, true, "Couldn't load physics "}};
    for (const Case& c : cases)
    {
        LogCapture log;
        // Has to come before the class set-up, which is what loads the kit.
        qphys::setFailForTesting(c.sdk, c.cooking);
        PhysicsTest::SetUpClassesForTest();
        const std::vector<std::string> messages = log.Messages();
        std::string all;
        // The brackets mark where a message begins and ends. Together with the newline they force
        // a match of the whole text, so "Couldn't load physics " cannot pass for the text without
        // the space.
        for (const std::string& m : messages)
            all += "[" + m + "]";
        EXPECT_NE(all.find(std::string("[") + c.text + "\n]"), std::string::npos) << all;
        qphys::setFailForTesting(false, false);
        // Undoes the class set-up and starts an empty registry, so that the set-up can run again
        // in the next round and once more after the loop.
        DestroyMessageHandlerTable();
        CleanupAllClasses();
        Object::CleanupRegistry();
        Object::InitializeRegistry();
    }
    qphys::setFailForTesting(true, false);
    LogCapture log;
    PhysicsTest::SetUpClassesForTest();
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetSolverIterationCount(50);
    manager->SetBounceThreshold(3.0f);
    // The 50 set above is dropped, and the getter answers its fixed fallback.
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    // With a kit the value would be 0.01.
    EXPECT_EQ(manager->GetMinPenetrationForPenalty(), 1.0f);
    EXPECT_EQ(manager->GetBounceThreshold(), 0.0f);
    EXPECT_EQ(manager->GetSleepVelocity(), 0.0f);
    EXPECT_EQ(manager->GetMaxAngularVelocity(), 0.0f);
    const std::string bytes = StoredBytes(*manager);
    // The fallback is also what gets stored when there is no kit.
    EXPECT_EQ(StoredAt<float>(bytes, 36), 1.0f);
}
} // namespace

namespace
{
class ControllerManagerTest : public PhysicsTest
{
};

// The class set-up makes the controller manager beside the SDK; controllers
// made through it are kinematic actors of the scene they were made in.
TEST_F(ControllerManagerTest, LivesBesideTheSdkAndOwnsItsControllers)
{
    qphys::ControllerManager* manager = GetControllerManager();
    ASSERT_NE(manager, nullptr);
    qphys::Scene* scene = PhysicsSceneInstance();
    // Counts are compared with this starting value, so the test does not depend on the scene being
    // empty.
    const uint32_t actors = scene->getNbActors();
    qphys::CapsuleControllerDesc desc;
    desc.position = {0.0f, 1.0f, 0.0f};
    qphys::CapsuleController* controller = manager->createController(*scene, desc);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->getActor()->isKinematic());
    EXPECT_EQ(scene->getNbActors(), actors + 1);
    // A negative radius is refused with null. The first controller stays until the purge.
    desc.radius = -1.0f;
    EXPECT_EQ(manager->createController(*scene, desc), nullptr);
    // Purging removes the controllers together with their actors, so the controller pointer is
    // dead from here on.
    manager->purgeControllers();
    EXPECT_EQ(manager->getNbControllers(), 0u);
    EXPECT_EQ(scene->getNbActors(), actors);
}
} // namespace
