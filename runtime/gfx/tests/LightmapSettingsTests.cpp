// LightmapSettings: the texture-ID table, the append limit, light probes and
// the stored form; LightProbeGroup stores only its Behaviour part.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Checks how a list of lightmap entries becomes a table of texture IDs, where appending stops, and
// which words the settings write when stored. SetUp gives each case fresh settings once the
// classes are registered; further objects go into m_Objects, and TearDown destroys those before
// the settings. A case that destroys such an object itself must also take it out of the list, or
// TearDown would destroy it twice. Entries name textures by instance ID while the table holds
// texture IDs, so the cases compare the two.
class LightmapSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTextureAssetClasses();
        // Set before any case runs, because NewTexture makes volume textures.
        GetGfxCaps().has3DTextures = 1;
        m_Settings = NewAsset<LightmapSettings>(kClassLightmapSettings);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        DestroyObjectNoChecks(m_Settings);
    }
    // Any texture gives its ID to the table; a volume is the simplest to make.
    Texture* NewTexture()
    {
        Texture3D* texture = NewAsset<Texture3D>(kClassTexture3D);
        m_Objects.push_back(texture);
        return texture;
    }
    // Copies one entry count times. The default ID 0 makes a null reference, which is enough where
    // only the number of entries matters; the third lightmap keeps its default.
    static std::vector<LightmapData> Lightmaps(int count, int lightmapID = 0, int indirectID = 0)
    {
        LightmapData data;
        data.m_Lightmap = PPtr<Texture2D>(lightmapID);
        data.m_IndirectLightmap = PPtr<Texture2D>(indirectID);
        return std::vector<LightmapData>((size_t)count, data);
    }

    // Built with the fixture, before SetUp, and destroyed after TearDown, so the assets are made
    // and destroyed within it.
    AssetDeviceScope m_Scope;
    LightmapSettings* m_Settings = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(LightmapSettingsTest, TableHoldsTheTextureIDsOfEachEntry)
{
    Texture* lightmap = NewTexture();
    Texture* indirect = NewTexture();
    std::vector<LightmapData> lightmaps = Lightmaps(1, lightmap->GetInstanceID(), indirect->GetInstanceID());
    // An entry without textures still takes a row, of three zeros, so table rows keep the indices
    // of the list.
    lightmaps.push_back(LightmapData());
    m_Settings->SetLightmaps(lightmaps);
    ASSERT_EQ(m_Settings->TextureIDTableLength(), 2);
    EXPECT_EQ(*m_Settings->TextureIDsAt(0), (std::array<int, 3>{lightmap->GetTextureID(), indirect->GetTextureID(), 0}));
    EXPECT_EQ(*m_Settings->TextureIDsAt(1), (std::array<int, 3>{0, 0, 0}));
    // The first index past the end gives null instead of a row.
    EXPECT_EQ(m_Settings->TextureIDsAt(2), nullptr);

    // A destroyed texture gives 0 when the table is rebuilt.
    DestroyObjectNoChecks(indirect);
    // The indirect texture was the last one made, so dropping the last element removes exactly
    // that one.
    m_Objects.pop_back();
    // The entry still names the destroyed texture's instance ID; this call looks the references up
    // again.
    m_Settings->AwakeAfterLoad(0);
    EXPECT_EQ((*m_Settings->TextureIDsAt(0))[1], 0);
    EXPECT_EQ((*m_Settings->TextureIDsAt(0))[0], lightmap->GetTextureID());
}

TEST_F(LightmapSettingsTest, AppendStopsAtTheLimit)
{
    const char kLimit[] = "Can't append %d lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                          "only %d lightmaps.";
    // 250 + 10 has room for 254 - 250 = 4. A full list accepts 0 but still reports it, while 240 +
    // 14 lands exactly on 254 and stays silent.
    struct Case
    {
        int existing, appended, expectedCount;
        int reportedAppend; // -1: no message
    } cases[] = {{250, 10, 254, 4}, {254, 3, 254, 0}, {240, 14, 254, -1}, {0, 300, 254, 254}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.existing << " + " << c.appended);
        m_Settings->SetLightmaps(Lightmaps(c.existing));
        // Opened after SetLightmaps, so only the append's messages are counted.
        LogCapture log;
        m_Settings->AppendLightmaps(Lightmaps(c.appended));
        EXPECT_EQ((int)m_Settings->GetLightmaps().size(), c.expectedCount);
        EXPECT_EQ(m_Settings->TextureIDTableLength(), c.expectedCount);
        const std::vector<std::string> messages = log.Messages();
        if (c.reportedAppend < 0)
            EXPECT_TRUE(messages.empty());
        else
        {
            char expected[256];
            snprintf(expected, sizeof(expected), kLimit, c.appended, c.reportedAppend);
            ASSERT_EQ(messages.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and text may follow the message.
            EXPECT_EQ(messages[0].rfind(expected, 0), 0u) << messages[0];
        }
    }
}

TEST_F(LightmapSettingsTest, LightProbesAndDualLightmaps)
{
    Texture* probes = NewTexture();
    m_Settings->SetLightProbes(probes);
    EXPECT_EQ(m_Settings->GetLightProbes(), probes);
    m_Settings->SetLightProbes(nullptr);
    EXPECT_EQ(m_Settings->GetLightProbes(), nullptr);

    EXPECT_FALSE(m_Settings->UsesDualLightmapsInForward());
    m_Settings->SetUseDualLightmapsInForward(true);
    EXPECT_TRUE(m_Settings->UsesDualLightmapsInForward());
    // No call switches the flag off here; mode 0 alone makes the answer false.
    m_Settings->SetLightmapsMode(0);
    EXPECT_FALSE(m_Settings->UsesDualLightmapsInForward());
}

TEST_F(LightmapSettingsTest, StoredForm)
{
    // 7 and 9 are bare instance IDs with no texture behind them, as the stored form needs only the
    // numbers.
    m_Settings->SetLightmaps(Lightmaps(2, 7, 9));
    m_Settings->SetBakedColorSpace(1);
    m_Settings->SetUseDualLightmapsInForward(true);
    const std::string bytes = WriteWithBody(*m_Settings);
    // Probes (0, 0); two entries of two references (instance IDs without
    // file references); mode 1; colour space 1; the flag, aligned.
    EXPECT_EQ(bytes, Words({0, 0, 2, 7, 0, 9, 0, 7, 0, 9, 0, 1, 1, 1}));

    LightmapSettings* copy = NewAsset<LightmapSettings>(kClassLightmapSettings);
    m_Objects.push_back(copy);
    ReadWithBody(*copy, bytes);
    ASSERT_EQ(copy->GetLightmaps().size(), 2u);
    EXPECT_EQ(copy->GetLightmaps()[1].m_IndirectLightmap.GetInstanceID(), 9);
    // The third lightmap is not among the stored words, so it comes back as a null reference.
    EXPECT_EQ(copy->GetLightmaps()[1].m_ThirdLightmap.GetInstanceID(), 0);
    EXPECT_TRUE(copy->UsesDualLightmapsInForward());
}

TEST_F(LightmapSettingsTest, LightProbeGroupIsAnEnabledBehaviourThatStoresOnlyThat)
{
    LightProbeGroup* group = NewAsset<LightProbeGroup>(kClassLightProbeGroup);
    m_Objects.push_back(group);
    EXPECT_TRUE(group->GetEnabled());
    EXPECT_TRUE(Object::IsDerivedFromClassID(kClassLightProbeGroup, kClassBehaviour));
    // 8 bytes of reference, 1 byte for the flag and 3 of padding make 12.
    EXPECT_EQ(WriteWithBody(*group).size(), 12u) << "game object reference and the enabled byte, aligned";
}
} // namespace
