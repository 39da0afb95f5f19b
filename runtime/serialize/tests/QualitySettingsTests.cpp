// Quality settings: the clamps of the consistency check and the setters, the
// remembered level, selecting and applying a level (texture, LOD and screen
// state through recorders in their slots) and the stored form.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/device/PlayerPrefs.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "runtime/settings/QualitySettings.h"
#include "testing/FileTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// AwakeAfterLoad reads the remembered level under this key and SetCurrentIndex writes it, so it
// must match the key that QualitySettings uses.
const char kPreference[] = "QortaGraphicsQuality";

// What the level pushes, one line a call.
struct ServiceRecorder
{
    // Static because the recording lambdas capture nothing and can only reach static state.
    // Entries stay in call order, and the tests rely on that when they look at the front, the back
    // or the whole list.
    static inline std::vector<std::string> calls;
    // Fields are width, height, full screen and refresh rate, and -1 means that field is not
    // pending. The value outlives a test, so SetUp puts it back.
    static inline ScreenModeRequest pending{-1, -1, -1, -1};
    // The source for whatever is not pending. No test changes it, so 1024x768, full screen, 60 is
    // the expected fallback throughout.
    static inline ScreenModeRequest current{1024, 768, 1, 60};

    // Runs in each SetUp, which also refills the LOD and screen slots after a test has emptied
    // them.
    static void Install()
    {
        calls.clear();
        Registered<GfxDeviceSlots>().SetAnisotropicFilteringMode = [](int mode) { calls.push_back("anisotropic " + std::to_string(mode)); };
        Registered<GfxDeviceSlots>().SetMasterTextureLimit = [](int limit, bool reload) {
            // The reload mark comes last, so a search for "texture limit" matches with or without
            // it, while "texture limit 2 reload" pins down both.
            calls.push_back("texture limit " + std::to_string(limit) + (reload ? " reload" : ""));
        };
        // The awake test builds its expected text with the same PrintToString, so both sides
        // format a float alike.
        Registered<LODManagerSlots>().SetLODBias = [](float bias) { calls.push_back("lod bias " + testing::PrintToString(bias)); };
        Registered<LODManagerSlots>().SetMaximumLODLevel = [](int level) { calls.push_back("maximum lod " + std::to_string(level)); };
        // Reads the static at the time of the call, so a test can change pending after Install and
        // the next request sees it.
        Registered<ScreenManagerSlots>().PendingRequest = []() { return pending; };
        Registered<ScreenManagerSlots>().CurrentMode = []() { return current; };
        Registered<ScreenManagerSlots>().RequestResolution = [](int width, int height, bool fullScreen, int refreshRate) {
            calls.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) +
                            (fullScreen ? " full " : " window ") + std::to_string(refreshRate));
        };
    }
    // Matches on the start of an entry, so a test can ask whether a kind of call happened without
    // knowing its values: "resolution" finds "resolution 640x480 full 60".
    static bool Called(const std::string& prefix)
    {
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
};

// Each test starts from the six default levels with Good (index 3) current, no preferences,
// nothing pending and an empty call list.
class QualitySettingsTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        DeviceContainer::SetRoot(m_Root.Path());
        PlayerPrefs::DeleteAll();
        // The class has to be registered before Create asks for an object by its class ID.
        SetUpRegistry({QualitySettings::RegisterClass});
        m_Settings = Create();
        // A new object has an empty level list, so without this Level() would index into nothing.
        m_Settings->ResetToDefaults();
        // The resolution test leaves its last case, a full-screen value of 2, in this static.
        // Without the reset a later test would request a window.
        ServiceRecorder::pending = {-1, -1, -1, -1};
        ServiceRecorder::Install();
    }
    void TearDown() override
    {
        // Covers m_Settings too, as it also came from Create. The objects go before the registry
        // that made them is torn down.
        for (QualitySettings* settings : m_Created)
            DestroyObjectNoChecks(settings);
        TearDownRegistry();
    }
    // The fixture keeps ownership and destroys the object in TearDown, so a test must not delete
    // it. The list holds pointers, so earlier results stay valid as it grows.
    QualitySettings* Create()
    {
        m_Created.push_back(
            static_cast<QualitySettings*>(Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault)));
        return m_Created.back();
    }
    // Looks only at m_Settings and does not check the index. The reference points into the level
    // list, so fetch it again after anything that clears or refills the list.
    QualitySetting& Level(int index) { return m_Settings->m_QualitySettings[(size_t)index]; }

    TemporaryFolder m_Root;
    QualitySettings* m_Settings = nullptr;
    std::vector<QualitySettings*> m_Created;
};

// Gives the float's four bytes as they lie in memory, for comparison with a slice of the stored
// form.
std::string Float(float value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
} // namespace

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithGoodCurrent)
{
    // A value other than the default 0, so a reset that cleared the field would show up below.
    m_Settings->m_StrippedMaximumLODLevel = 3;
    m_Settings->ResetToDefaults();
    QualitySettings::NameList stored = m_Settings->GetQualityNames();
    std::vector<std::string> names(stored.begin(), stored.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));
    EXPECT_EQ(m_Settings->GetCurrentIndex(), QualitySettings::kGood);
    // 40 is Good's distance, which shows that the index really leads to Good's values and not just
    // to the right number.
    EXPECT_EQ(m_Settings->CurrentShadowDistance(), 40.0f);
    EXPECT_EQ(m_Settings->m_StrippedMaximumLODLevel, 3) << "the stripped limit is not a level value";

    // Created without a reset, to show that construction alone fills in no levels.
    QualitySettings* fresh = Create();
    EXPECT_TRUE(fresh->m_QualitySettings.empty());
    EXPECT_EQ(fresh->m_StrippedMaximumLODLevel, 0);
}

TEST_F(QualitySettingsTest, ConsistencyCheckClampsEveryLevel)
{
    struct Case
    {
        const char* name;
        // A pointer to member lets one loop write and read back a different field for each case.
        int32_t QualitySetting::*member;
        int32_t stored, checked;
    };
    // Fields with a fixed set of values round down to the nearest one: anti-aliasing 3 gives 2, 5
    // gives 4 and 16 gives 8, while 1 gives 0. Cascades and blend weights have 1 as their lowest
    // value, so 0 goes up to 1. The others are cut to a range, and the raycast budget is left
    // alone even when negative.
    const Case cases[] = {
        {"antiAliasing 1", &QualitySetting::antiAliasing, 1, 0},   {"antiAliasing 3", &QualitySetting::antiAliasing, 3, 2},
        {"antiAliasing 5", &QualitySetting::antiAliasing, 5, 4},   {"antiAliasing 16", &QualitySetting::antiAliasing, 16, 8},
        {"antiAliasing -2", &QualitySetting::antiAliasing, -2, 0}, {"shadowCascades 3", &QualitySetting::shadowCascades, 3, 2},
        {"shadowCascades 0", &QualitySetting::shadowCascades, 0, 1}, {"shadowCascades 9", &QualitySetting::shadowCascades, 9, 4},
        {"blendWeights 3", &QualitySetting::blendWeights, 3, 2},   {"blendWeights 0", &QualitySetting::blendWeights, 0, 1},
        {"pixelLightCount -1", &QualitySetting::pixelLightCount, -1, 0},
        {"shadows 5", &QualitySetting::shadows, 5, 2},             {"shadowResolution 9", &QualitySetting::shadowResolution, 9, 3},
        {"shadowProjection -1", &QualitySetting::shadowProjection, -1, 0},
        {"textureQuality 11", &QualitySetting::textureQuality, 11, 10},
        {"anisotropicTextures 4", &QualitySetting::anisotropicTextures, 4, 3},
        {"vSyncCount 3", &QualitySetting::vSyncCount, 3, 2},       {"maximumLODLevel 8", &QualitySetting::maximumLODLevel, 8, 7},
        {"particleRaycastBudget -7 kept", &QualitySetting::particleRaycastBudget, -7, -7},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Starts over for each case, so a value left by the one before cannot affect the result.
        m_Settings->ResetToDefaults();
        // Level 5 is not the current one, which is 3, so a check that mended only the current
        // level would fail here.
        Level(5).*test.member = test.stored;
        m_Settings->CheckConsistency();
        EXPECT_EQ(Level(5).*test.member, test.checked);
    }

    struct FloatCase
    {
        const char* name;
        float QualitySetting::*member;
        float stored, checked;
    };
    // These cases show a lower bound of 0 only: -1 and -5 become 0, while 0.5 and 12 pass
    // unchanged.
    const FloatCase floatCases[] = {
        {"lodBias 0", &QualitySetting::lodBias, 0.0f, 0.0f},         {"lodBias -1", &QualitySetting::lodBias, -1.0f, 0.0f},
        {"lodBias 0.5", &QualitySetting::lodBias, 0.5f, 0.5f},       {"shadowDistance -5", &QualitySetting::shadowDistance, -5.0f, 0.0f},
        {"shadowDistance 12", &QualitySetting::shadowDistance, 12.0f, 12.0f},
    };
    for (const FloatCase& test : floatCases)
    {
        SCOPED_TRACE(test.name);
        Level(0).*test.member = test.stored;
        m_Settings->CheckConsistency();
        EXPECT_EQ(Level(0).*test.member, test.checked);
    }

    // With six levels the valid indexes are 0 to 5, so 9 becomes 5, -1 becomes 0 and 4 stays.
    for (auto [stored, checked] : {std::pair{9, 5}, std::pair{-1, 0}, std::pair{4, 4}})
    {
        m_Settings->m_CurrentQuality = stored;
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->GetCurrentIndex(), checked) << "current index " << stored;
    }
}

TEST_F(QualitySettingsTest, AnEmptyListGetsOneGoodLevel)
{
    // Good starts at 220: 8 bytes of index and count, then 72 for Fastest, 68 for Fast and 72 for
    // Simple. Its own 68 bytes are a name of 8 and values of 60. They are taken now because each
    // case clears the list.
    const std::string good = StoredBytes(*m_Settings).substr(220, 68);
    struct Case
    {
        const char* name;
        std::function<void(QualitySettings&)> repair;
    };
    const Case cases[] = {
        {"consistency check", [](QualitySettings& settings) { settings.CheckConsistency(); }},
        {"awake after loading", [](QualitySettings& settings) { settings.AwakeAfterLoad(kDidLoadFromDisk); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Settings->m_QualitySettings.clear();
        // Leaves an index that no longer fits, so the repair has to bring it to 0 as well as add a
        // level.
        m_Settings->m_CurrentQuality = 3;
        test.repair(*m_Settings);
        ASSERT_EQ(m_Settings->m_QualitySettings.size(), 1u);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), 0);
        // As the only level it now starts straight after the index and count. Comparing the bytes
        // covers all of its stored fields at once.
        EXPECT_EQ(StoredBytes(*m_Settings).substr(8, 68), good) << "the default \"Good\" values";
    }
}

TEST_F(QualitySettingsTest, AwakeTakesTheRememberedLevelAndAppliesIt)
{
    struct Case
    {
        const char* name;
        // Writes the preference in the case's own way, because the type of the stored value
        // decides whether it counts.
        std::function<void()> remember;
        int stored, current;
    };
    // Only an integer overrides the stored index, and it is clamped to the list. The text "2" with
    // a stored 4 must give 4, so a version that parsed the text would fail, and the float 1.0 with
    // a stored 2 must give 2.
    const Case cases[] = {
        {"9 is past the last", [] { PlayerPrefs::SetInt(kPreference, 9); }, 3, 5},
        {"-2 is before the first", [] { PlayerPrefs::SetInt(kPreference, -2); }, 3, 0},
        {"1", [] { PlayerPrefs::SetInt(kPreference, 1); }, 3, 1},
        {"a text keeps the stored index", [] { PlayerPrefs::SetString(kPreference, "2"); }, 4, 4},
        {"a float keeps the stored index", [] { PlayerPrefs::SetFloat(kPreference, 1.0f); }, 2, 2},
        {"none keeps the stored index", [] {}, 1, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PlayerPrefs::DeleteAll();
        test.remember();
        m_Settings->m_CurrentQuality = test.stored;
        ServiceRecorder::calls.clear();
        m_Settings->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), test.current);
        const QualitySetting& level = Level(test.current);
        // Compares the whole list, so both the order of the four calls and the absence of a screen
        // request are checked. The LOD limit is 0 because neither the level nor the stripped limit
        // raises it.
        EXPECT_EQ(ServiceRecorder::calls,
                  (std::vector<std::string>{"anisotropic " + std::to_string(level.anisotropicTextures),
                                            "texture limit " + std::to_string(level.textureQuality) + " reload",
                                            "lod bias " + testing::PrintToString(level.lodBias), "maximum lod 0"}));
    }
}

TEST_F(QualitySettingsTest, SelectingALevelRemembersItAndReappliesTheScreenOnlyWhenExpensiveAndNeeded)
{
    struct Case
    {
        const char* name;
        int from, to;
        // Permits a screen request but does not force one: anti-aliasing or vSync must differ
        // between the two levels as well.
        bool expensive;
        int selected;
        bool resolution;
    };
    // Good to Beautiful requests the screen when expensive, as anti-aliasing goes from 0 to 2, but
    // not when the flag is off. Beautiful to Fantastic changes neither value, so it requests
    // nothing even with the flag on.
    const Case cases[] = {
        {"Good to Beautiful (anti-aliasing 0 to 2)", 3, 4, true, 4, true},
        {"Beautiful to Fantastic (same anti-aliasing and vSync)", 4, 5, true, 5, false},
        {"Simple to Good (vSync 0 to 1)", 2, 3, true, 3, true},
        {"Good to Beautiful, not expensive", 3, 4, false, 4, false},
        {"Fastest to Fantastic, not expensive", 0, 5, false, 5, false},
        {"the same level again", 3, 3, true, 3, false},
        {"9 selects the last", 3, 9, true, 5, true},
        {"-4 selects the first", 5, -4, true, 0, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PlayerPrefs::DeleteAll();
        // Writes the field directly, so the starting level is neither remembered nor applied and
        // any trace found below comes from SetCurrentIndex.
        m_Settings->m_CurrentQuality = test.from;
        ServiceRecorder::calls.clear();
        m_Settings->SetCurrentIndex(test.to, test.expensive);
        EXPECT_EQ(m_Settings->GetCurrentIndex(), test.selected);
        EXPECT_TRUE(PlayerPrefs::HasKey(kPreference)) << "remembered also when unchanged";
        // The fallback of -100 is no valid index, so a missing value cannot pass. For a request of
        // 9 the remembered value is the clamped 5, not 9.
        EXPECT_EQ(PlayerPrefs::GetInt(kPreference, -100), test.selected);
        EXPECT_TRUE(ServiceRecorder::Called("texture limit")) << "re-applied also when unchanged";
        EXPECT_TRUE(ServiceRecorder::Called("maximum lod"));
        EXPECT_EQ(ServiceRecorder::Called("resolution"), test.resolution);
    }
}

TEST_F(QualitySettingsTest, TheStrippedMaximumLODLevelIsALowerBound)
{
    struct Case
    {
        int stripped, level;
        const char* pushed;
    };
    // The larger of the two limits is pushed: 2 against 1 gives 2, and 0 against 3 gives 3.
    for (const Case& test : {Case{2, 1, "maximum lod 2"}, Case{0, 3, "maximum lod 3"}, Case{2, 2, "maximum lod 2"}})
    {
        SCOPED_TRACE(test.pushed);
        m_Settings->m_StrippedMaximumLODLevel = test.stripped;
        // Level 3 is the current level, the one that this apply pushes.
        Level(3).maximumLODLevel = test.level;
        ServiceRecorder::calls.clear();
        m_Settings->ApplySettings(-1, false);
        // Relies on the LOD limit being the last thing an apply pushes.
        EXPECT_EQ(ServiceRecorder::calls.back(), test.pushed);
    }
    // Empties all the LOD slots at once, as when no manager has registered. The two device calls
    // must still go out.
    Registered<LODManagerSlots>() = {};
    ServiceRecorder::calls.clear();
    m_Settings->ApplySettings(-1, false);
    EXPECT_EQ(ServiceRecorder::calls, (std::vector<std::string>{"anisotropic 1", "texture limit 0 reload"}))
        << "without an LOD manager its step is skipped";
}

TEST_F(QualitySettingsTest, SettersStoreClampAndFollowUp)
{
    // Says which recorded call must appear after a setter. The loop tests for both kinds, so
    // kNothing demands that neither is there.
    enum FollowUp
    {
        kNothing,
        kResolution, // consistency check, then the screen again
        kApply,      // consistency check, then the level's texture and LOD state
    };
    struct Case
    {
        const char* name;
        std::function<void(QualitySettings&)> set;
        // Returns a float so that integer, bool and float fields share one expected value. The
        // numbers used here are small enough to convert exactly.
        std::function<float(const QualitySetting&)> get;
        float stored;
        FollowUp followUp;
    };
    // Good: anti-aliasing 0, vSync 1, anisotropic 1, texture 0, LOD bias 1, blend weights 2.
    const Case cases[] = {
        {"pixel lights -3", [](QualitySettings& q) { q.SetPixelLightCount(-3); }, [](const QualitySetting& l) { return (float)l.pixelLightCount; }, -3, kNothing},
        {"projection 5", [](QualitySettings& q) { q.SetShadowProjection(5); }, [](const QualitySetting& l) { return (float)l.shadowProjection; }, 1, kNothing},
        {"cascades 3", [](QualitySettings& q) { q.SetShadowCascades(3); }, [](const QualitySetting& l) { return (float)l.shadowCascades; }, 2, kNothing},
        {"cascades 0", [](QualitySettings& q) { q.SetShadowCascades(0); }, [](const QualitySetting& l) { return (float)l.shadowCascades; }, 1, kNothing},
        {"cascades 7", [](QualitySettings& q) { q.SetShadowCascades(7); }, [](const QualitySetting& l) { return (float)l.shadowCascades; }, 4, kNothing},
        {"shadow distance -5", [](QualitySettings& q) { q.SetShadowDistance(-5); }, [](const QualitySetting& l) { return l.shadowDistance; }, 0, kNothing},
        {"soft vegetation off", [](QualitySettings& q) { q.SetSoftVegetation(false); }, [](const QualitySetting& l) { return (float)l.softVegetation; }, 0, kNothing},
        {"anti-aliasing 3", [](QualitySettings& q) { q.SetAntiAliasing(3); }, [](const QualitySetting& l) { return (float)l.antiAliasing; }, 2, kResolution},
        {"anti-aliasing 16", [](QualitySettings& q) { q.SetAntiAliasing(16); }, [](const QualitySetting& l) { return (float)l.antiAliasing; }, 8, kResolution},
        {"anti-aliasing unchanged", [](QualitySettings& q) { q.SetAntiAliasing(0); }, [](const QualitySetting& l) { return (float)l.antiAliasing; }, 0, kNothing},
        {"vSync 5", [](QualitySettings& q) { q.SetVSyncCount(5); }, [](const QualitySetting& l) { return (float)l.vSyncCount; }, 2, kResolution},
        {"vSync unchanged", [](QualitySettings& q) { q.SetVSyncCount(1); }, [](const QualitySetting& l) { return (float)l.vSyncCount; }, 1, kNothing},
        {"anisotropic 2", [](QualitySettings& q) { q.SetAnisotropicTextures(2); }, [](const QualitySetting& l) { return (float)l.anisotropicTextures; }, 2, kApply},
        {"anisotropic unchanged", [](QualitySettings& q) { q.SetAnisotropicTextures(1); }, [](const QualitySetting& l) { return (float)l.anisotropicTextures; }, 1, kNothing},
        {"LOD bias -1", [](QualitySettings& q) { q.SetLODBias(-1); }, [](const QualitySetting& l) { return l.lodBias; }, 0, kApply},
        {"maximum LOD 9", [](QualitySettings& q) { q.SetMaximumLODLevel(9); }, [](const QualitySetting& l) { return (float)l.maximumLODLevel; }, 7, kApply},
        {"raycast budget 99", [](QualitySettings& q) { q.SetParticleRaycastBudget(99); }, [](const QualitySetting& l) { return (float)l.particleRaycastBudget; }, 99, kApply},
        {"blend weights 3", [](QualitySettings& q) { q.SetBlendWeights(3); }, [](const QualitySetting& l) { return (float)l.blendWeights; }, 2, kApply},
        {"texture quality 12", [](QualitySettings& q) { q.SetTextureQuality(12); }, [](const QualitySetting& l) { return (float)l.textureQuality; }, 10, kApply},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The "unchanged" cases depend on this: they set the value Good already has and must cause
        // no follow-up.
        m_Settings->ResetToDefaults();
        ServiceRecorder::calls.clear();
        test.set(*m_Settings);
        // Read from level 3, since the setters change the current level and the reset has just
        // made Good current.
        EXPECT_EQ(test.get(Level(3)), test.stored);
        EXPECT_EQ(ServiceRecorder::Called("resolution"), test.followUp == kResolution);
        EXPECT_EQ(ServiceRecorder::Called("texture limit"), test.followUp == kApply);
    }

    // The check runs over the whole manager, so a setter also mends other levels.
    m_Settings->ResetToDefaults();
    Level(0).antiAliasing = 3;
    // Good's texture quality becomes 2, and the follow-up check then brings level 0 from 3 to 2
    // although the setter never named that level.
    m_Settings->SetTextureQuality(2);
    EXPECT_EQ(Level(0).antiAliasing, 2);
    EXPECT_EQ(ServiceRecorder::calls.back(), "maximum lod 0");
    EXPECT_TRUE(ServiceRecorder::Called("texture limit 2 reload"));
}

TEST_F(QualitySettingsTest, ReapplyingTheResolutionFillsWhatIsNotPending)
{
    struct Case
    {
        const char* name;
        ScreenModeRequest pending;
        const char* requested;
    };
    // Each field is filled in separately: with 640x480 pending, full screen and 60 still come from
    // the current mode. For full screen only 1 counts as on, so 2 asks for a window.
    const Case cases[] = {
        {"nothing pending", {-1, -1, -1, -1}, "resolution 1024x768 full 60"},
        {"a pending size", {640, 480, -1, -1}, "resolution 640x480 full 60"},
        {"pending window", {-1, -1, 0, 30}, "resolution 1024x768 window 30"},
        {"a full-screen value of 2 counts as 0", {-1, -1, 2, -1}, "resolution 1024x768 window 60"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ServiceRecorder::pending = test.pending;
        ServiceRecorder::calls.clear();
        ReapplyScreenResolution();
        EXPECT_EQ(ServiceRecorder::calls, std::vector<std::string>{test.requested});
    }
    // With the slots empty there is no mode to read and nothing to send a request to, so the call
    // must simply return.
    Registered<ScreenManagerSlots>() = {};
    ServiceRecorder::calls.clear();
    ReapplyScreenResolution();
    EXPECT_TRUE(ServiceRecorder::calls.empty()) << "no screen manager yet";
}

TEST_F(QualitySettingsTest, StoredFormRoundTripsAtItsOffsets)
{
    // This and the next value differ from their defaults, so the offsets below cannot match by
    // chance on zeros.
    m_Settings->m_StrippedMaximumLODLevel = 2;
    Level(3).maximumLODLevel = 6;
    const std::string stored = StoredBytes(*m_Settings);
    // Level sizes: 60 bytes of values after a name of 12 ("Fastest",
    // "Simple"), 8 ("Fast", "Good") or 16 ("Beautiful", "Fantastic").
    ASSERT_EQ(stored.size(), 444u);
    EXPECT_EQ(stored.substr(0, 8), Word(3) + Word(6)) << "current index, level count";
    EXPECT_EQ(stored.substr(8, 12), Str("Fastest"));
    EXPECT_EQ(stored.substr(220, 8), Str("Good"));
    // Good's name ends at 228 and five integers of 4 bytes come before the distance, which gives
    // 248.
    EXPECT_EQ(stored.substr(248, 4), Float(40.0f)) << "Good's shadow distance";
    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty. Two bools fill two bytes, and two bytes of padding bring the next field to 272.
    EXPECT_EQ(stored.substr(268, 4), std::string("\0\x01\0\0", 4)) << "soft particles, soft vegetation, padding";
    EXPECT_EQ(stored.substr(272, 16), Word(1) + Float(1.0f) + Word(6) + Word(256)) << "vSync, LOD bias and limit, budget";
    EXPECT_EQ(stored.substr(364, 16), Str("Fantastic"));
    // Fantastic starts at 364 and takes 16 + 60 bytes, so its last value is at 436 and the
    // stripped limit at 440 ends the 444 bytes.
    EXPECT_EQ(stored.substr(436, 8), Word(4096) + Word(2)) << "Fantastic's budget, the stripped limit";

    QualitySettings* loaded = Create();
    ReadStoredBytes(*loaded, stored);
    // Storing the loaded object again compares all of its stored fields, not just the ones picked
    // out above.
    EXPECT_EQ(StoredBytes(*loaded), stored);
    EXPECT_EQ(loaded->m_QualitySettings.size(), 6u);
    EXPECT_EQ(loaded->GetCurrentIndex(), 3);
}

TEST_F(QualitySettingsTest, TypeTreeCarriesVersionsAndMetaFlags)
{
    // Two spaces of indent stand for one level of nesting, and the order of the lines is the order
    // in the stored form. The align marks agree with the padding seen there: after the characters
    // of a name and after the second bool.
    const char* const kGolden =
        "QualitySettings Base v5\n"
        "  int m_CurrentQuality 0x800\n"
        "  vector m_QualitySettings 0x800\n"
        "    Array Array 0x800\n"
        "      int size 0x800\n"
        "      QualitySetting data 0x800 v2\n"
        "        string name 0x800\n"
        "          Array Array 0x801 align\n"
        "            int size 0x801\n"
        "            char data 0x801\n"
        "        int pixelLightCount 0x800\n"
        "        int shadows 0x800\n"
        "        int shadowResolution 0x800\n"
        "        int shadowProjection 0x800\n"
        "        int shadowCascades 0x800\n"
        "        float shadowDistance 0x800\n"
        "        int blendWeights 0x800\n"
        "        int textureQuality 0x800\n"
        "        int anisotropicTextures 0x800\n"
        "        int antiAliasing 0x800\n"
        "        bool softParticles 0x800\n"
        "        bool softVegetation 0x801 align\n"
        "        int vSyncCount 0x800\n"
        "        float lodBias 0x800\n"
        "        int maximumLODLevel 0x800\n"
        "        int particleRaycastBudget 0x800 align\n"
        "  int m_StrippedMaximumLODLevel\n";
    EXPECT_EQ(DumpObjectLayout(*m_Settings), kGolden);
}

// Loading runs no check, and callers may reach the manager before its awake
// (or after a reload): every operation that reads a level must stand an empty
// list and a stored index outside it. An empty list reads as "Good"; an index
// outside the list reads as the nearest level.
TEST_F(QualitySettingsTest, HostileStoredListsAndIndexesAreSafeToUse)
{
    const std::string sixLevels = StoredBytes(*m_Settings);
    // Patches a copy at offset 0, where the current index lies, so the six levels and the stripped
    // limit stay as they were stored.
    auto withIndex = [&](int32_t index) {
        std::string stored = sixLevels;
        PatchStoredValue(stored, 0, index);
        return stored;
    };
    struct Stream
    {
        const char* name;
        std::string stored;
        size_t levels;   // after loading
        int anisotropic; // of the level the index reads as
        float shadowDistance;
        bool corrupt; // the read reports it
    };
    // The first three streams' words are index, level count and stripped limit. The expected pairs
    // name the level: 1 and 40 for Good, 2 and 150 for Fantastic, 0 and 15 for Fastest. So index
    // 1000 must read as the last level and -3 as the first.
    const Stream streams[] = {
        {"an empty list, index -5", Word((uint32_t)-5) + Word(0) + Word(0), 0, 1, 40.0f, false},
        {"an empty list, index 7", Word(7) + Word(0) + Word(0), 0, 1, 40.0f, false},
        {"a count past the object", Word(2) + Word(0x7fffffff) + Word(0), 0, 1, 40.0f, true},
        {"a negative count", Word(1) + Word(0x80000000u) + Word(0), 0, 1, 40.0f, true},
        {"six levels, index 1000", withIndex(1000), 6, 2, 150.0f, false},
        {"six levels, index -3", withIndex(-3), 6, 0, 15.0f, false},
        {"six levels, the lowest index", withIndex(INT32_MIN), 6, 0, 15.0f, false},
    };
    struct Operation
    {
        const char* name;
        std::function<void(QualitySettings&)> run;
        // False for an operation that only reads, which need not repair the list or the index, so
        // the checks on the repaired state are skipped.
        bool changesState;
    };
    const Operation operations[] = {
        {"apply", [](QualitySettings& q) { q.ApplySettings(-1, false); }, true},
        {"apply expensive", [](QualitySettings& q) { q.ApplySettings(-1, true); }, true},
        {"select 2", [](QualitySettings& q) { q.SetCurrentIndex(2, true); }, true},
        {"select -1", [](QualitySettings& q) { q.SetCurrentIndex(-1, false); }, true},
        {"pixel lights", [](QualitySettings& q) { q.SetPixelLightCount(5); }, true},
        {"shadow distance", [](QualitySettings& q) { q.SetShadowDistance(3.0f); }, true},
        {"anti-aliasing", [](QualitySettings& q) { q.SetAntiAliasing(4); }, true},
        {"texture quality", [](QualitySettings& q) { q.SetTextureQuality(3); }, true},
        {"awake", [](QualitySettings& q) { q.AwakeAfterLoad(kDidLoadFromDisk); }, true},
        {"read the current level", [](QualitySettings& q) { (void)q.CurrentShadowDistance(); }, false},
    };
    for (const Stream& stream : streams)
    {
        for (const Operation& operation : operations)
        {
            SCOPED_TRACE(testing::Message() << stream.name << ": " << operation.name);
            PlayerPrefs::DeleteAll();
            // A new object for each pair of stream and operation, since an operation may repair
            // what was loaded and hide the problem from the next one.
            QualitySettings* loaded = Create();
            {
                // Holds back the messages a corrupt stream causes while it is read. The scope ends
                // before the operation runs.
                LogCapture quiet;
                ReadStoredBytes(*loaded, stream.stored);
            }
            ASSERT_EQ(loaded->m_QualitySettings.size(), stream.levels);
            // Read before the operation, so it shows that the getters cope with the state exactly
            // as loaded.
            EXPECT_EQ(loaded->CurrentShadowDistance(), stream.shadowDistance);
            EXPECT_EQ(loaded->GetCurrent().anisotropicTextures, stream.anisotropic);
            ServiceRecorder::calls.clear();
            operation.run(*loaded);
            if (!operation.changesState)
                continue;
            ASSERT_FALSE(loaded->m_QualitySettings.empty());
            EXPECT_GE(loaded->GetCurrentIndex(), 0);
            EXPECT_LT(loaded->GetCurrentIndex(), (int)loaded->m_QualitySettings.size());
            // The key was deleted at the start, so it exists only if this operation wrote it. What
            // it wrote must be the index after clamping, not the one asked for.
            if (PlayerPrefs::HasKey(kPreference))
            {
                EXPECT_EQ(PlayerPrefs::GetInt(kPreference, -100), loaded->GetCurrentIndex()) << "the remembered level";
            }
        }
    }

    // What an apply pushes is the level the index reads as.
    for (const Stream& stream : streams)
    {
        SCOPED_TRACE(stream.name);
        QualitySettings* loaded = Create();
        {
            LogCapture log;
            ReadStoredBytes(*loaded, stream.stored);
            // The log must have lines exactly when the stream is corrupt: an empty list or an
            // index outside the list loads silently.
            EXPECT_EQ(!log.Lines().empty(), stream.corrupt);
        }
        ServiceRecorder::calls.clear();
        loaded->ApplySettings(-1, false);
        ASSERT_FALSE(ServiceRecorder::calls.empty());
        // The anisotropic mode is the first thing pushed, and its values 0, 1 and 2 differ between
        // Fastest, Good and Fantastic, so this one line tells which level was applied.
        EXPECT_EQ(ServiceRecorder::calls.front(), "anisotropic " + std::to_string(stream.anisotropic));
    }
}
