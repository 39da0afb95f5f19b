// 2D physics settings: the stored form byte for byte, the rename, a short
// stored matrix, the clamps (NaN included), the layer table and the gravity
// wake rule.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/physics2d/tests/Physics2DTestFixture.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
std::string Stored(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}

void Load(Object& object, const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    ReadObjectFromMemory(object, data, 0);
}

template<class T>
T At(const std::string& bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

class Physics2DSettingsTest : public Physics2DTest
{
protected:
    Physics2DSettings* Fresh()
    {
        return static_cast<Physics2DSettings*>(
            Object::CreateByClassID(kClassPhysics2DSettings, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

// Offsets of the stored fields after the base part (which stores nothing):
// gravity 0, material 8 (file ID, path ID), iterations 16 and 20, the eleven
// floats from 24, the three bools 68..70, the matrix count at 72.
TEST_F(Physics2DSettingsTest, StoredFormHasTheFieldsAtTheirOffsetsAndRoundTrips)
{
    Physics2DSettings& s = *m_Settings;
    s.m_Gravity = Vector2f(1.5f, -3.0f);
    s.m_VelocityIterations = 11;
    s.m_PositionIterations = 7;
    s.m_MaxRotationSpeed = 123.0f;
    s.m_AngularSleepTolerance = 4.5f;
    s.m_RaycastsHitTriggers = false;
    s.m_ChangeStopsCallbacks = true;
    s.IgnoreLayerCollision(2, 9, true);

    const std::string bytes = Stored(s);
    ASSERT_EQ(bytes.size(), 72u + 4u + 32u * 4u);
    EXPECT_EQ(At<float>(bytes, 0), 1.5f);
    EXPECT_EQ(At<float>(bytes, 4), -3.0f);
    EXPECT_EQ(At<int32_t>(bytes, 16), 11);
    EXPECT_EQ(At<int32_t>(bytes, 20), 7);
    EXPECT_EQ(At<float>(bytes, 24), 1.0f);    // velocity threshold
    EXPECT_EQ(At<float>(bytes, 40), 123.0f);  // max rotation speed
    EXPECT_EQ(At<float>(bytes, 64), 4.5f);    // angular sleep tolerance
    EXPECT_EQ(At<uint8_t>(bytes, 68), 0);     // raycasts hit triggers
    EXPECT_EQ(At<uint8_t>(bytes, 69), 1);     // raycasts start in colliders
    EXPECT_EQ(At<uint8_t>(bytes, 70), 1);     // change stops callbacks
    EXPECT_EQ(At<int32_t>(bytes, 72), 32);
    EXPECT_EQ(At<uint32_t>(bytes, 76 + 2 * 4), 0xFFFFFFFFu & ~(1u << 9));
    EXPECT_EQ(At<uint32_t>(bytes, 76 + 9 * 4), 0xFFFFFFFFu & ~(1u << 2));

    Physics2DSettings* loaded = Fresh();
    Load(*loaded, bytes);
    EXPECT_EQ(Stored(*loaded), bytes);
    EXPECT_TRUE(loaded->GetIgnoreLayerCollision(9, 2));
}

TEST_F(Physics2DSettingsTest, LayoutNamesTheFieldsAndTheOldNameIsRecorded)
{
    TypeTree layout;
    BuildObjectLayout(*m_Settings, layout, 0);
    for (const char* name : {"m_Gravity", "m_DefaultMaterial", "m_MinPenetrationForPenalty", "m_ChangeStopsCallbacks",
                             "m_LayerCollisionMatrix"})
        EXPECT_NE(TypeTree::FindByPath(layout, name), nullptr) << name;
    const TypeTree* matrix = TypeTree::FindByPath(layout, "m_LayerCollisionMatrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->m_Type, "vector");

    std::vector<const char*> earlier = EarlierFieldNames("Physics2DSettings", "m_ChangeStopsCallbacks");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_DeleteStopsCallbacks");
}

// A file with fewer than 32 words: the missing layers collide with all.
TEST_F(Physics2DSettingsTest, ShortStoredMatrixIsPaddedWithAllLayers)
{
    std::string bytes = Stored(*m_Settings);
    bytes.resize(72);
    const int32_t count = 3;
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (uint32_t word : {0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu})
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    Physics2DSettings* loaded = Fresh();
    Load(*loaded, bytes);
    loaded->CheckConsistency();
    ASSERT_EQ(loaded->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(loaded->GetLayerCollisionMatrix()[0], 0xFFFFFFFEu);
    EXPECT_EQ(loaded->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
    EXPECT_TRUE(loaded->GetIgnoreLayerCollision(0, 0));
    EXPECT_FALSE(loaded->GetIgnoreLayerCollision(31, 30));
    loaded->IgnoreLayerCollision(31, 30, true);
    EXPECT_TRUE(loaded->GetIgnoreLayerCollision(30, 31));
}

TEST_F(Physics2DSettingsTest, SettersClampAndNaNTakesTheDefault)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        // Sets the value, answers what reads back. A plain function rather
        // than a pair of member-function pointers: GCC's address sanitizer
        // build misreads those through the case table (an 8-byte load from
        // a 4-byte slot of the test's own frame), failing the run without
        // a fault in the settings.
        float (*setThenGet)(Physics2DSettings&, float);
        float input;
        float expected;
    };
#define SET_GET(Name) [](Physics2DSettings& s, float v) { s.Set##Name(v); return s.Get##Name(); }
    const Case cases[] = {
        {"skin 5", SET_GET(MinPenetrationForPenalty), 5.0f, 1.0f},
        {"skin NaN", SET_GET(MinPenetrationForPenalty), nan, 0.01f},
        {"sleep 0", SET_GET(TimeToSleep), 0.0f, 0.0001f},
        {"sleep NaN", SET_GET(TimeToSleep), nan, 0.5f},
        {"rotation 2e6", SET_GET(MaxRotationSpeed), 2000000.0f, 1000000.0f},
        {"threshold -1", SET_GET(VelocityThreshold), -1.0f, 0.0001f},
        {"threshold NaN", SET_GET(VelocityThreshold), nan, 1.0f},
        {"baumgarte in range", SET_GET(BaumgarteScale), 0.5f, 0.5f},
        {"angular tolerance NaN", SET_GET(AngularSleepTolerance), nan, 2.0f},
    };
#undef SET_GET
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.setThenGet(*m_Settings, test.input), test.expected) << test.name;
    }

    const int iterations[][2] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}};
    for (const auto& test : iterations)
    {
        m_Settings->SetVelocityIterations(test[0]);
        EXPECT_EQ(m_Settings->GetVelocityIterations(), test[1]) << test[0];
    }

    // The library sees the pushed values: the skin of the next shape.
    m_Settings->SetMinPenetrationForPenalty(0.05f);
    EXPECT_FLOAT_EQ(Box2DAdapter::CurrentTuningValues().skinRadius, 0.05f);

    // Loaded values go through the same clamps.
    m_Settings->m_TimeToSleep = nan;
    m_Settings->m_Gravity = Vector2f(nan, 1.0f);
    m_Settings->m_PositionIterations = 0;
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->m_TimeToSleep, 0.5f);
    EXPECT_EQ(m_Settings->m_Gravity, Vector2f(0.0f, -9.81f));
    EXPECT_EQ(m_Settings->m_PositionIterations, 1);

    m_Settings->SetGravity(Vector2f(nan, nan));
    EXPECT_EQ(Box2DAdapter::GetGravity(m_World), Vector2f(0.0f, -9.81f));
}

TEST_F(Physics2DSettingsTest, LayerTable)
{
    LogCapture log;
    struct Case
    {
        int a, b;
        bool ignore;
        bool logs;
    };
    const Case sets[] = {{3, 40, true, true}, {2, 9, true, false}, {5, 5, true, false}, {-1, 0, true, true}};
    for (const Case& c : sets)
        m_Settings->IgnoreLayerCollision(c.a, c.b, c.ignore);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Failed IgnoreLayerCollision : layer numbers must be between 0 and 31\n");

    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(9, 2));
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(2, 9));
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(5, 5));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(3, 31));
    EXPECT_EQ(m_Settings->GetLayerCollisionMatrix()[5], 0xFFFFFFFFu & ~(1u << 5));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(-1, 0));
    EXPECT_EQ(log.Messages().back(), "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31\n");

    m_Settings->IgnoreLayerCollision(9, 2, false);
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(2, 9));
}

// A non-zero gravity wakes sleeping dynamic bodies every time it is set;
// a zero one and bodies with gravity scale 0 stay asleep.
TEST_F(Physics2DSettingsTest, GravityWakesSleepingDynamicBodies)
{
    Box2DAdapter::BodySettings dynamic;
    dynamic.kind = Box2DAdapter::kBodyDynamic;
    b2Body* falling = Box2DAdapter::CreateBody(m_World, dynamic);
    b2Body* floating = Box2DAdapter::CreateBody(m_World, dynamic);
    Box2DAdapter::SetGravityScale(floating, 0.0f);
    dynamic.kind = Box2DAdapter::kBodyKinematic;
    b2Body* kinematic = Box2DAdapter::CreateBody(m_World, dynamic);
    auto sleepAll = [&] {
        for (b2Body* body : {falling, floating, kinematic})
            Box2DAdapter::PutToSleep(body);
    };

    struct Case
    {
        Vector2f gravity;
        bool wakes;
    };
    const Case cases[] = {{Vector2f(0.0f, 0.0f), false}, {Vector2f(0.0f, -9.81f), true}, {Vector2f(0.0f, -9.81f), true}};
    for (const Case& c : cases)
    {
        sleepAll();
        m_Settings->SetGravity(c.gravity);
        EXPECT_EQ(Box2DAdapter::IsAwake(falling), c.wakes) << c.gravity.y;
        EXPECT_FALSE(Box2DAdapter::IsAwake(floating));
        EXPECT_FALSE(Box2DAdapter::IsAwake(kinematic));
        EXPECT_EQ(Box2DAdapter::GetGravity(m_World), c.gravity);
    }
}
} // namespace
