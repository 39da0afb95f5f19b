// Halos: the strip's fade and layout, the manager's handles, the stored
// component and a light's halo through the real manager.
#include "runtime/render/Halo.h"
#include "runtime/render/tests/LightFixture.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Red is 255 so that the red read back shows the fade directly. The fixed handle of 1 plays no
// part in the strip tests.
HaloEntry Entry(const Vector3f& position, float size, uint32_t layerMask = 1u)
{
    return HaloEntry{position, ColorRGBA32(255, 200, 10, 255), size, 1, layerMask};
}

// Returns the colour of a lone halo, or -1 in r when it was skipped.
int FadedRed(const HaloEntry& entry, uint32_t cullingMask = ~0u)
{
    std::vector<HaloVertex> out(kHaloVerticesPerHalo);
    // A return of 0 means the halo was skipped. It is reported as -1 because 0 is a valid red for
    // a halo that was written but fully faded.
    if (WriteHaloStrip(&entry, 1, Matrix4x4f(), cullingMask, out.data()) == 0)
        return -1;
    return out[0].color.r;
}

void DumpHaloLayout(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    // Leaves out the byte size and array mark, so these dumps pin only type, name, version and
    // flags.
    snprintf(line, sizeof(line), "%*s%s %s v=%d meta=0x%x\n", depth * 2, "", node.m_Type.c_str(), node.m_Name.c_str(),
             node.m_Version, node.m_MetaFlag);
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpHaloLayout(child, depth + 1, out);
}
} // namespace

TEST(HaloStrip, FadesInBetweenOneAndTwoSizesAndSkipsWhatItCannotDraw)
{
    struct Case
    {
        const char* what;
        HaloEntry entry;
        uint32_t cullingMask;
        int red;
    };
    // The camera looks along -z, and the fade grows from 0 at a depth of s to full at 2s. With s =
    // 5, a depth of 7.5 is halfway, so k is 128 and 255 becomes 32895 >> 8 = 128. At 4.9 the halo
    // is skipped, whereas at exactly 5 it is still written with red 0. The last three cases matter
    // because comparisons with NaN are false, so a plain "too near" test would let such a halo
    // through.
    const Case cases[] = {
        {"k = 128: 255 × 129 >> 8", Entry(Vector3f(0, 0, -7.5f), 5), ~0u, 128},
        {"at z = -s every byte fades to 0", Entry(Vector3f(0, 0, -5), 5), ~0u, 0},
        {"nearer than its size", Entry(Vector3f(0, 0, -4.9f), 5), ~0u, -1},
        {"at 2s and beyond the full colour", Entry(Vector3f(0, 0, -10), 5), ~0u, 255},
        {"behind the camera", Entry(Vector3f(0, 0, 20), 5), ~0u, -1},
        {"layer 5 under a mask without bit 5", Entry(Vector3f(0, 0, -20), 5, 1u << 5), ~(1u << 5), -1},
        {"layer 5 under a mask with it", Entry(Vector3f(0, 0, -20), 5, 1u << 5), 1u << 5, 255},
        {"a size that is not a number", Entry(Vector3f(0, 0, -20), kNaN), ~0u, -1},
        {"a position that is not a number", Entry(Vector3f(kNaN, 0, -20), 5), ~0u, -1},
        {"a depth that is not a number", Entry(Vector3f(0, 0, kNaN), 5), ~0u, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadedRed(c.entry, c.cullingMask), c.red) << c.what;
}

TEST(HaloStrip, EightTrianglesAroundTheRaisedCentreJoinedByDegenerates)
{
    const HaloEntry entry = Entry(Vector3f(1, 2, -20), 3);
    std::vector<HaloVertex> v(kHaloVerticesPerHalo);
    ASSERT_EQ(WriteHaloStrip(&entry, 1, Matrix4x4f(), ~0u, v.data()), 1);
    // C, C, W, C, SW, C, S, C, SE, C, E, C, NE, C, N, C, NW, C, W, C, C.
    const float rim[9][4] = {{-3, 0, 0, 0.5f}, {-3, -3, 0, 0}, {0, -3, 0.5f, 0}, {3, -3, 1, 0}, {3, 0, 1, 0.5f},
                             {3, 3, 1, 1},     {0, 3, 0.5f, 1}, {-3, 3, 0, 1},   {-3, 0, 0, 0.5f}};
    // The centre's places among the 21 vertices: the odd ones up to 17, plus doubled copies at 0,
    // 1 and 19, 20. The doubles make triangles of no area, so the next halo's strip can follow
    // without a visible join.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_FLOAT_EQ(v[i].position.x, 1.0f);
        EXPECT_FLOAT_EQ(v[i].position.y, 2.0f);
        // The centre is moved towards the camera by about a third of the size, here from -20 to
        // -19.001, while the rim stays at -20.
        EXPECT_FLOAT_EQ(v[i].position.z, -20.0f + 0.333f * 3.0f);
        EXPECT_EQ(v[i].uv.x, 0.5f);
        EXPECT_EQ(v[i].uv.y, 0.5f);
    }
    for (int r = 0; r < 9; ++r)
    {
        // Rim vertices take the even places from 2 to 18. Three in a row such as W, C, SW form a
        // visible slice, and the C, SW, C after it has no area.
        const HaloVertex& p = v[2 + 2 * r];
        EXPECT_FLOAT_EQ(p.position.x, 1.0f + rim[r][0]) << r;
        EXPECT_FLOAT_EQ(p.position.y, 2.0f + rim[r][1]) << r;
        EXPECT_EQ(p.position.z, -20.0f) << r;
        EXPECT_EQ(p.uv.x, rim[r][2]) << r;
        EXPECT_EQ(p.uv.y, rim[r][3]) << r;
    }
    // A depth of 20 is beyond twice the size of 3, so the colour must come through unfaded on each
    // vertex.
    for (const HaloVertex& p : v)
        EXPECT_EQ(p.color, entry.color);
}

TEST(HaloStrip, DrawsNoMoreThanTheChunkHolds)
{
    // One entry more than the limit, while the output has room for the limit only: writing the
    // extra halo would run past the buffer. At 21 vertices a halo, 3120 halos fill exactly 65520.
    std::vector<HaloEntry> entries(kMaxDrawnHalos + 1, Entry(Vector3f(0, 0, -20), 1));
    std::vector<HaloVertex> out(size_t(kMaxDrawnHalos) * kHaloVerticesPerHalo);
    EXPECT_EQ(WriteHaloStrip(entries.data(), int(entries.size()), Matrix4x4f(), ~0u, out.data()), 3120);
    EXPECT_LE(kMaxDrawnHalos * kHaloVerticesPerHalo, 65520);
}

// Adds the halo classes and a real manager to the light fixture. Each override calls the base
// first, except TearDown, which undoes its own work before the base's.
class HaloTest : public LightTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        LightTest::AddStandIns(standIns);
        RegisterClass_Halo();
        RegisterClass_HaloLayer();
        RegisterClass_HaloManager();
    }
    void RegisterMoreHandlers() override
    {
        LightTest::RegisterMoreHandlers();
        Halo::InitializeClass();
    }
    void SetUp() override
    {
        LightTest::SetUp();
        m_Manager = static_cast<HaloManager*>(
            Object::CreateByClassID(kClassHaloManager, 0, kMemManager, kCreateObjectDefault));
        // The manager is in its slot before the class is initialised. TearDown goes the other way:
        // class cleanup, empty slot, then the object, so nothing global refers to a destroyed
        // manager.
        SetGlobalManagerSlot(kHaloManagerSlot, m_Manager);
        HaloManager::InitializeClass();
    }
    void TearDown() override
    {
        HaloManager::CleanupClass();
        SetGlobalManagerSlot(kHaloManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Manager);
        LightTest::TearDown();
    }
    Halo* NewHalo(const char* name, const Vector3f& position)
    {
        Qorta::GameObject* gameObject = NewObject(name, false);
        // Position and defaults are set before activation, because activation is when the
        // manager's entry appears and it should already hold them.
        TransformOf(gameObject)->SetLocalPosition(position);
        Halo* halo = Add<Halo>(gameObject, kClassHalo);
        halo->ResetToDefaults();
        gameObject->Activate();
        return halo;
    }
    HaloManager* m_Manager = nullptr;
};

// The results fit a rule of one more than the last entry's handle, or 1 for an empty list. After
// removing 2 the list is 1, 3; removing 3 leaves 1, so the next handle is 2 again. A handle kept
// after its removal may therefore come to name another halo.
TEST_F(HaloTest, HandlesIncreaseAndTheLastOneIsReusedAfterItsRemoval)
{
    EXPECT_EQ(m_Manager->AddHalo(), 1);
    EXPECT_EQ(m_Manager->AddHalo(), 2);
    EXPECT_EQ(m_Manager->AddHalo(), 3);
    m_Manager->RemoveHalo(2);
    m_Manager->UpdateHalo(9, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 7, 1);
    ASSERT_EQ(m_Manager->GetEntries().size(), 2u);
    EXPECT_EQ(m_Manager->GetEntries()[1].handle, 3);
    // The size is still the 1.0 that a new entry starts with, since no valid update has reached
    // it.
    EXPECT_EQ(m_Manager->GetEntries()[1].size, 1.0f) << "an unknown handle changes nothing";
    m_Manager->RemoveHalo(3);
    EXPECT_EQ(m_Manager->AddHalo(), 2);
    m_Manager->RemoveHalo(2);
    m_Manager->RemoveHalo(1);
    EXPECT_EQ(m_Manager->AddHalo(), 1);
}

TEST_F(HaloTest, ComponentKeepsItsEntryWhileActiveAndALightHaloIsStrengthTimesRange)
{
    Halo* halo = NewHalo("halo", Vector3f(1, 2, 3));
    ASSERT_EQ(m_Manager->GetEntries().size(), 1u);
    // A reference into the manager's own list, valid only while the entry exists; it must not be
    // used after the deactivation below.
    const HaloEntry& entry = m_Manager->GetEntries()[0];
    EXPECT_EQ(entry.handle, halo->GetHandle());
    EXPECT_EQ(entry.position.y, 2.0f);
    EXPECT_EQ(entry.size, 5.0f);
    EXPECT_EQ(entry.color, ColorRGBA32(128, 128, 128, 255));
    halo->GetGameObject().Deactivate(0);
    EXPECT_TRUE(m_Manager->GetEntries().empty());
    // Handles start at 1, so 0 marks a component that has no entry.
    EXPECT_EQ(halo->GetHandle(), 0);

    // Strength 0.25 times range 12 gives the size of 3 expected below. The first halo was
    // deactivated, so the light's entry is the only one, at index 0.
    m_Settings->SetHaloStrength(0.25f);
    Light* light = NewLight("light", 2, Vector3f(0, 0, -4));
    light->SetRange(12.0f);
    light->SetDrawHalo(true);
    ASSERT_EQ(m_Manager->GetEntries().size(), 1u);
    EXPECT_FLOAT_EQ(m_Manager->GetEntries()[0].size, 3.0f);
    light->SetDrawHalo(false);
    EXPECT_TRUE(m_Manager->GetEntries().empty());
}

TEST_F(HaloTest, StoredFormsRoundTripAndPinTheirLayouts)
{
    Halo* halo = NewHalo("stored", Vector3f());
    halo->m_Color = ColorRGBA32(1, 2, 3, 4);
    halo->m_Size = 2.5f;
    const std::string written = WriteWithBody(*halo);
    float size = 2.5f;
    // The last eight bytes are the colour and the size. The colour's bytes 1, 2, 3, 4 read as one
    // little-endian word give 0x04030201.
    EXPECT_EQ(written.substr(written.size() - 8),
              Words({int32_t(0x04030201)}) + std::string(reinterpret_cast<const char*>(&size), 4));
    Halo* loaded = NewHalo("loaded", Vector3f());
    // The first four bytes refer to the game object. They are replaced by the loading halo's own
    // object so that it does not take over the reference to the first halo's.
    const std::string own = Words({loaded->GetGameObject().GetInstanceID()});
    // Reading must use up exactly as many bytes as were written.
    EXPECT_EQ(ReadWithBody(*loaded, own + written.substr(4)), written.size());
    EXPECT_EQ(loaded->m_Color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(loaded->m_Size, 2.5f);

    // The layout carries a field's flags down to its children.
    TypeTree layout;
    BuildObjectLayout(*halo, layout, 0);
    std::string dump;
    DumpHaloLayout(layout, 0, dump);
    // Compared from the colour field to the end, which leaves the inherited fields out. The
    // child's 0x801 is the parent's 0x800 together with its own 0x1.
    EXPECT_EQ(dump.substr(dump.find("  ColorRGBA")), "  ColorRGBA m_Color v=2 meta=0x800\n"
                                                    "    unsigned int rgba v=1 meta=0x801\n"
                                                    "  float m_Size v=1 meta=0x800\n");

    HaloLayer* layer = Add<HaloLayer>(NewObject("layer"), kClassHaloLayer);
    TypeTree layerLayout;
    BuildObjectLayout(*layer, layerLayout, 0);
    std::string layerDump;
    DumpHaloLayout(layerLayout, 0, layerDump);
    // The last pair of spaces in the dump is the indent of its final line, so this picks out the
    // last field, m_Enabled.
    EXPECT_EQ(layerDump.substr(layerDump.rfind("  ")), "  UInt8 m_Enabled v=1 meta=0x4101\n");
}
