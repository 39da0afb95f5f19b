// Wind zones (the active list and the force on a box) and the occlusion
// area and portal components.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/render/OcclusionComponents.h"
#include "runtime/render/Pipeline.h"
#include "runtime/render/WindZone.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Wind zones are placed in a scene and the force on a box is compared with the formula written
// out, both for a single zone and summed over the active list. Force vectors hold the wind's
// direction and strength in x, y and z and the turbulence in w. The occlusion and pipeline tests
// use the light fixture directly, since all they need is a game object to add components to.
class WindTest : public LightTest
{
protected:
    WindZone* NewZone(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Qorta::GameObject* gameObject = NewObject(name);
        TransformOf(gameObject)->SetLocalPosition(position);
        return Add<WindZone>(gameObject, kClassWindZone);
    }
    // Gives the zones' names in list order, so a test can check the order as well as the
    // membership.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        GetActiveWindZones().ForEach([&](WindZone& z) { names.push_back(z.GetGameObject().GetObjectName()); });
        return names;
    }
};

TEST_F(WindTest, DirectionalZoneWithoutPulseIsConstant)
{
    WindZone* zone = NewZone("Z");
    // With no pulse, time and position drop out: the result is the main strength 2 along the
    // unrotated zone's +z and the turbulence 0.5 in w, the same at each of the three times.
    zone->m_WindPulseMagnitude = 0.0f;
    zone->m_WindMain = 2.0f;
    zone->m_WindTurbulence = 0.5f;
    for (float t : {0.0f, 3.0f, 100.0f})
    {
        const Vector4f f = ComputeTotalWind(GetActiveWindZones(), AABB(Vector3f(7, 0, 3), Vector3f(1, 1, 1)), t);
        EXPECT_EQ(f, Vector4f(0, 0, 2, 0.5f)) << t;
    }
}

TEST_F(WindTest, PulseFollowsThePhase)
{
    WindZone* zone = NewZone("Z");
    const float t = 10.0f;
    // The phase grows with time and shifts with the box's x + z, here 1 + 2, so neighbouring boxes
    // do not pulse together. At t = 10 it is about 0.314 + 0.3 = 0.614, which makes the pulse
    // about 1.465. A fresh zone's strength and turbulence are both 1, so z and w equal the pulse
    // itself.
    const float a = 3.14159265f * t * 0.01f + 0.1f * (1.0f + 2.0f);
    const float pulse = 1.0f + 0.5f * 0.333f * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a));
    const Vector4f f = zone->ComputeForce(AABB(Vector3f(1, 0, 2), Vector3f(1, 1, 1)), t);
    EXPECT_NEAR(f.z, pulse, 1e-6);
    EXPECT_NEAR(f.w, pulse, 1e-6);
}

TEST_F(WindTest, RadialZoneEdgeCases)
{
    WindZone* zone = NewZone("Z");
    zone->m_Mode = 1;
    zone->m_Radius = 2.0f;
    zone->m_WindPulseMagnitude = 0.0f;
    // For the half-way box the distance of 1 is 1.5 - 0.5, not the centre's x; 1.5 would give 1 -
    // 2.25 / 4 = 0.4375. A box whose sample point is on the zone has no direction to be pushed in,
    // so its force must be zero, turbulence included, and not NaN from normalizing a zero vector.
    const struct
    {
        const char* name;
        AABB box;
        Vector4f expected;
    } cases[] = {
        {"out of reach", AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), Vector4f(0, 0, 0, 0)},
        // 1 - 1²/2² of the strength, along +x from the zone.
        {"half way", AABB(Vector3f(1.5f, -1, 0), Vector3f(0.5f, 2, 0.5f)), Vector4f(0.75f, 0, 0, 0.75f)},
        {"at the sample point", AABB(Vector3f(0, -1, 0), Vector3f(1, 2, 1)), Vector4f(0, 0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        const Vector4f f = zone->ComputeForce(c.box, 0.0f);
        EXPECT_NEAR(f.x, c.expected.x, 1e-6) << c.name;
        EXPECT_NEAR(f.y, c.expected.y, 1e-6) << c.name;
        EXPECT_NEAR(f.w, c.expected.w, 1e-6) << c.name;
    }
}

TEST_F(WindTest, ListOrderAndSums)
{
    WindZone* a = NewZone("A");
    NewZone("B");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Both zones have default settings and the same orientation, so the total must be twice what
    // one gives alone. It is taken before A is disabled.
    const Vector4f two = ComputeTotalWind(GetActiveWindZones(), box, 1.0f);
    EXPECT_NEAR(two.z, 2.0f * a->ComputeForce(box, 1.0f).z, 1e-6);
    a->ChangeEnabled(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
    a->ChangeEnabled(true);
    // Enabling a zone again appends it to the list; it does not get its old place back.
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(LightTest, OcclusionAreaResetAndPortalState)
{
    Qorta::GameObject* gameObject = NewObject("O");
    OcclusionArea* area = Add<OcclusionArea>(gameObject, kClassOcclusionArea);
    area->ResetToDefaults();
    EXPECT_EQ(area->GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(area->GetCenter(), Vector3f(0, 0, 0));
    EXPECT_TRUE(area->IsViewVolume());

    OcclusionPortal* portal = Add<OcclusionPortal>(gameObject, kClassOcclusionPortal);
    EXPECT_EQ(portal->GetPortalIndex(), -1);
    // Closes the portal while its game object is active, so the stored flag and the effective
    // state agree here; they part once the object is deactivated below.
    portal->SetOpen(false);
    EXPECT_FALSE(portal->GetOpen());
    EXPECT_FALSE(portal->IsEffectivelyOpen());
    // The renderer scene's binding gives the index and reads the effective state.
    bool open = true;
    ASSERT_TRUE(GetOcclusionPortalSlots().BindPortal(*portal, 3, open));
    EXPECT_EQ(portal->GetPortalIndex(), 3);
    EXPECT_FALSE(open);
    // An occlusion area is a component too, but not a portal, so the binding must refuse it.
    EXPECT_FALSE(GetOcclusionPortalSlots().BindPortal(*area, 4, open));
    // An inactive game object counts as open; the stored flag stays.
    gameObject->Deactivate(0);
    EXPECT_TRUE(portal->IsEffectivelyOpen());
    EXPECT_FALSE(portal->GetOpen());
}
} // namespace

namespace
{
// A stored pipeline is its component part alone: it loads and round-trips.
TEST_F(LightTest, APipelineIsMadeByClassIDAndRoundTripsItsComponentPart)
{
    Qorta::GameObject* gameObject = NewObject("P");
    Pipeline* pipeline = Add<Pipeline>(gameObject, kClassPipeline);
    // Stops the test here if the class could not be created, as the lines below dereference the
    // pointer.
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->DynamicClassID(), 17);
    DynamicArray<UInt8> written;
    WriteObjectToMemory(*pipeline, written, 0);
    // Reads the bytes back into the same object, so the link to its game object has to survive the
    // load. Writing once more and comparing the bytes then shows that the load changed nothing
    // that is stored.
    ReadObjectFromMemory(*pipeline, written, 0);
    EXPECT_EQ(pipeline->GetGameObjectPtr(), gameObject);
    DynamicArray<UInt8> again;
    WriteObjectToMemory(*pipeline, again, 0);
    EXPECT_EQ(std::vector<UInt8>(again.begin(), again.end()), std::vector<UInt8>(written.begin(), written.end()));
}
} // namespace
