// Player settings: the stored form byte by byte (defaults, every field, the
// conversions, the renames, the type tree), the orientation lookup, the
// consistency clamps, the colour space and the default cursor.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Gives each test a registry with the player settings class and one settings object with default
// values. The global manager slot starts empty: a test that needs the global access functions must
// put m_Settings there itself.
class PlayerSettingsTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        SetUpRegistry({PlayerSettings::RegisterClass});
        m_Settings = Create();
    }
    void TearDown() override
    {
        // Clears the slot before the objects are destroyed, so the global pointer does not outlive
        // the settings it points to.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        for (PlayerSettings* settings : m_Created)
            DestroyObjectNoChecks(settings);
        TearDownRegistry();
    }
    // The fixture owns what this returns and destroys it in TearDown, so tests must not delete it.
    // Growing the vector moves the pointers but not the objects, which keeps earlier results
    // valid.
    PlayerSettings* Create()
    {
        m_Created.push_back(
            static_cast<PlayerSettings*>(Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault)));
        return m_Created.back();
    }

    // Also listed in m_Created, which is what gets it destroyed.
    PlayerSettings* m_Settings = nullptr;
    std::vector<PlayerSettings*> m_Created;
};

// Built from a range so that zero bytes are kept; a string made from a literal would end at the
// first of them.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }
std::string Float(float value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// Stored offsets, counted by hand from the field list for the values that
// EveryFieldRoundTrips stores: company "Qorta" (5 characters, 3 bytes of
// padding), product "Demo Game" (9, 3), bundle "com.qorta.demo" (14, 2).
struct IntField
{
    const char* name;
    int32_t PlayerSettings::*member;
    size_t offset;
    // Must differ from the field's default, which the round-trip test asserts. A field that is
    // never stored would otherwise go unnoticed.
    int32_t value;
};
// The step from 24 to 72 is made up as follows. The company name starts at 28 and takes 4 bytes of
// length, 5 of text and 3 of padding, up to 40. The product name takes 4 + 9 + 3, up to 56. The
// cursor reference and the hotspot take 8 bytes each, which ends at 72. Changing one of the
// strings stored by the test moves the offsets behind it.
const IntField kIntFields[] = {
    {"defaultScreenOrientation", &PlayerSettings::m_DefaultScreenOrientation, 4, 3}, // after the first align
    {"targetDevice", &PlayerSettings::m_TargetDevice, 8, 1},
    {"targetGlesGraphics", &PlayerSettings::m_TargetGlesGraphics, 12, 2},
    {"targetIOSGraphics", &PlayerSettings::m_TargetIOSGraphics, 16, 3},
    {"targetResolution", &PlayerSettings::m_TargetResolution, 20, 5},
    {"accelerometerFrequency", &PlayerSettings::m_AccelerometerFrequency, 24, 30},
    {"defaultScreenWidth", &PlayerSettings::m_DefaultScreenWidth, 72, 800}, // after both strings and the reference
    {"defaultScreenHeight", &PlayerSettings::m_DefaultScreenHeight, 76, 600},
    {"defaultScreenWidthWeb", &PlayerSettings::m_DefaultScreenWidthWeb, 80, 640},
    {"defaultScreenHeightWeb", &PlayerSettings::m_DefaultScreenHeightWeb, 84, 480},
    {"m_RenderingPath", &PlayerSettings::m_RenderingPath, 88, 2},
    {"m_MobileRenderingPath", &PlayerSettings::m_MobileRenderingPath, 92, 0},
    {"m_ActiveColorSpace", &PlayerSettings::m_ActiveColorSpace, 96, 1},
    {"iosShowActivityIndicatorOnLoading", &PlayerSettings::m_IOSShowActivityIndicatorOnLoading, 104, 2},
    {"androidShowActivityIndicatorOnLoading", &PlayerSettings::m_AndroidShowActivityIndicatorOnLoading, 108, 3},
    {"displayResolutionDialog", &PlayerSettings::m_DisplayResolutionDialog, 112, 0},
    {"macFullscreenMode", &PlayerSettings::m_MacFullscreenMode, 144, 1},
    {"d3d9FullscreenMode", &PlayerSettings::m_D3D9FullscreenMode, 148, 0},
    {"videoMemoryForVertexBuffers", &PlayerSettings::m_VideoMemoryForVertexBuffers, 164, 16},
};

// Has no value column, since the test stores the opposite of each default.
struct BoolField
{
    const char* name;
    bool PlayerSettings::*member;
    size_t offset;
};
// Bools take one byte each and are packed without gaps until an align. The three at 120 to 122 are
// followed by one padding byte, so the next run starts at 124.
const BoolField kBoolFields[] = {
    {"AndroidProfiler", &PlayerSettings::m_AndroidProfiler, 0},
    {"m_MTRendering", &PlayerSettings::m_MTRendering, 100},
    {"m_MobileMTRendering", &PlayerSettings::m_MobileMTRendering, 101},
    {"m_UseDX11", &PlayerSettings::m_UseDX11, 102},
    {"m_Stereoscopic3D", &PlayerSettings::m_Stereoscopic3D, 103},
    {"allowedAutorotateToPortrait", &PlayerSettings::m_AllowedAutorotateToPortrait, 116},
    {"allowedAutorotateToPortraitUpsideDown", &PlayerSettings::m_AllowedAutorotateToPortraitUpsideDown, 117},
    {"allowedAutorotateToLandscapeRight", &PlayerSettings::m_AllowedAutorotateToLandscapeRight, 118},
    {"allowedAutorotateToLandscapeLeft", &PlayerSettings::m_AllowedAutorotateToLandscapeLeft, 119},
    {"useOSAutorotation", &PlayerSettings::m_UseOSAutorotation, 120},
    {"use32BitDisplayBuffer", &PlayerSettings::m_Use32BitDisplayBuffer, 121},
    {"use24BitDepthBuffer", &PlayerSettings::m_Use24BitDepthBuffer, 122},
    {"defaultIsFullScreen", &PlayerSettings::m_DefaultIsFullScreen, 124},
    {"defaultIsNativeResolution", &PlayerSettings::m_DefaultIsNativeResolution, 125},
    {"runInBackground", &PlayerSettings::m_RunInBackground, 126},
    {"captureSingleScreen", &PlayerSettings::m_CaptureSingleScreen, 127},
    {"Override IPod Music", &PlayerSettings::m_OverrideIPodMusic, 128},
    {"Prepare IOS For Recording", &PlayerSettings::m_PrepareIOSForRecording, 129},
    {"enableHWStatistics", &PlayerSettings::m_EnableHWStatistics, 130},
    {"usePlayerLog", &PlayerSettings::m_UsePlayerLog, 131},
    {"stripPhysics", &PlayerSettings::m_StripPhysics, 132},
    {"forceSingleInstance", &PlayerSettings::m_ForceSingleInstance, 133},
    {"resizableWindow", &PlayerSettings::m_ResizableWindow, 134},
    {"m_ReservedStoreFlag", &PlayerSettings::m_ReservedStoreFlag, 135},
    {"gpuSkinning", &PlayerSettings::m_GPUSkinning, 136},
    {"xboxPIXTextureCapture", &PlayerSettings::m_XboxPIXTextureCapture, 137},
    {"xboxEnableAvatar", &PlayerSettings::m_XboxEnableAvatar, 138},
    {"xboxEnableKinect", &PlayerSettings::m_XboxEnableKinect, 139},
    {"xboxEnableKinectAutoTracking", &PlayerSettings::m_XboxEnableKinectAutoTracking, 140},
    {"xboxEnableFitness", &PlayerSettings::m_XboxEnableFitness, 141},
    {"visibleInBackground", &PlayerSettings::m_VisibleInBackground, 142},
    {"d3d11ForceExclusiveMode", &PlayerSettings::m_D3D11ForceExclusiveMode, 152},
    {"xboxEnableHeadOrientation", &PlayerSettings::m_XboxEnableHeadOrientation, 160},
    {"xboxEnableGuest", &PlayerSettings::m_XboxEnableGuest, 161},
    {"metroEnableIndependentInputSource", &PlayerSettings::m_MetroEnableIndependentInputSource, 196},
    {"metroEnableLowLatencyPresentationAPI", &PlayerSettings::m_MetroEnableLowLatencyPresentationAPI, 197},
};

// Padding the stream must hold as zeros: after each align and each string.
const size_t kPaddingOffsets[] = {1, 2, 3, 37, 38, 39, 53, 54, 55, 123, 143, 153, 154, 155, 162, 163, 173, 174, 175, 194, 195, 198, 199};
// The checks account for all 200 bytes: 19 integers make 76, the bools 36 and the padding 23. The
// remaining 65 are the strings with their lengths, the reference, the hotspot, xboxSpeechDB and
// the five aspect ratios. A new stored field has to be added to one of these groups.
const size_t kStoredSize = 200;

const uint32_t kSpeechDB = 0xDEADBEEFu;
const int32_t kCursorInstanceID = 4242;
} // namespace

// Pins the stored form of an untouched object, so a changed default or a moved field shows up
// here. Where a bool stands alone before an align, it is written together with its padding as one
// word, as with the first Word(0).
TEST_F(PlayerSettingsTest, DefaultsAreStoredAsTheFieldListSays)
{
    // Both names are empty and take just their 4-byte length. This stream is therefore shorter
    // than the one of EveryFieldRoundTrips by 8 bytes after the company name and by 20 after the
    // product name.
    const std::string expected =
        Word(0) + Word(4) + Word(2) + Word(1) + Word((uint32_t)-1) + Word(0) + Word(60) + Str("") + Str("") + Word(0) +
        Word(0) + Float(0) + Float(0) + Word(1024) + Word(768) + Word(960) + Word(600) + Word(1) + Word(1) + Word(0) +
        Bytes({1, 0, 1, 0}) + Word((uint32_t)-1) + Word((uint32_t)-1) + Word(1) + Bytes({1, 1, 1, 1, 1, 1, 1, 0}) +
        Bytes({1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + Word(2) + Word(1) + Word(0) + Word(0) +
        Word(0) + Word(0) + Bytes({1, 1, 1, 1, 1, 0, 0, 0}) + Str("com.Company.ProductName") + Word(0);
    EXPECT_EQ(StoredBytes(*m_Settings), expected);
    EXPECT_EQ(m_Settings->GetRenderingPath(), 1);
    // These two are not among the stored fields, so the bytes above say nothing about them and
    // they are checked on the object.
    EXPECT_TRUE(m_Settings->m_AbsoluteURL.empty());
    EXPECT_TRUE(m_Settings->m_SrcValue.empty());
}

// Stores a non-default value in each field and checks where it lands, then reads the bytes into a
// second object. The offsets matter as much as the round trip: two fields swapped in both writing
// and reading would still come back right.
TEST_F(PlayerSettingsTest, EveryFieldRoundTripsByteForByteAtItsOffset)
{
    // An untouched second object supplies the defaults, so the test does not repeat them and
    // follows when one changes.
    const PlayerSettings* defaults = Create();
    for (const IntField& field : kIntFields)
    {
        ASSERT_NE(defaults->*field.member, field.value) << field.name << ": the case must store a non-default value";
        m_Settings->*field.member = field.value;
    }
    for (const BoolField& field : kBoolFields)
        m_Settings->*field.member = !(defaults->*field.member);
    m_Settings->m_XboxSpeechDB = kSpeechDB;
    m_Settings->m_SupportedAspectRatios = AspectRatios{false, false, false, false, false};
    m_Settings->m_CompanyName = "Qorta";
    m_Settings->m_ProductName = "Demo Game";
    m_Settings->m_IPhoneBundleIdentifier = "com.qorta.demo";
    m_Settings->m_DefaultCursor.SetInstanceID(kCursorInstanceID);
    m_Settings->m_CursorHotspot = Vector2f(1.5f, 2.5f);

    const std::string stored = StoredBytes(*m_Settings);
    ASSERT_EQ(stored.size(), kStoredSize);
    for (const IntField& field : kIntFields)
        EXPECT_EQ(StoredValueAt<int32_t>(stored, field.offset), field.value) << field.name;
    for (const BoolField& field : kBoolFields)
        EXPECT_EQ(StoredValueAt<uint8_t>(stored, field.offset), !(defaults->*field.member) ? 1 : 0) << field.name;
    // Checks that the gaps hold zeros. Leftover memory there would make the stored bytes differ
    // from one run to the next.
    for (size_t offset : kPaddingOffsets)
        EXPECT_EQ(StoredValueAt<uint8_t>(stored, offset), 0) << "padding at " << offset;
    // A string is stored as a 4-byte length and its characters without a terminator, so 5
    // characters take 9 bytes before the padding.
    EXPECT_EQ(stored.substr(28, 9), Word(5) + "Qorta");
    EXPECT_EQ(stored.substr(40, 13), Word(9) + "Demo Game");
    EXPECT_EQ(stored.substr(56, 8), Word(kCursorInstanceID) + Word(0)) << "the reference: instance ID, then path ID 0";
    EXPECT_EQ(stored.substr(64, 8), Float(1.5f) + Float(2.5f));
    EXPECT_EQ(StoredValueAt<uint32_t>(stored, 156), kSpeechDB);
    EXPECT_EQ(stored.substr(168, 5), Bytes({0, 0, 0, 0, 0}));
    EXPECT_EQ(stored.substr(176, 18), Word(14) + "com.qorta.demo");

    PlayerSettings* loaded = Create();
    ReadStoredBytes(*loaded, stored);
    // Storing the loaded object again compares all stored fields at once. A field that reading
    // skipped would come back with its default and differ.
    EXPECT_EQ(StoredBytes(*loaded), stored);
    EXPECT_EQ(loaded->m_DefaultCursor.GetInstanceID(), kCursorInstanceID);
    EXPECT_EQ(loaded->m_CursorHotspot, Vector2f(1.5f, 2.5f));
    EXPECT_EQ(loaded->m_ProductName, "Demo Game");
    // The mobile path was stored as 0 and the other one as 2, so this shows that GetRenderingPath
    // returns the mobile one. With the defaults both are 1 and the two cannot be told apart.
    EXPECT_EQ(loaded->GetRenderingPath(), 0);
}

// The round-trip test stores all five ratios as false, which cannot reveal two of them in the
// wrong order. Here one at a time is switched off, so its position in the stream is visible.
TEST_F(PlayerSettingsTest, AspectRatiosAreStoredInTheirOwnOrder)
{
    // In a stream of defaults both strings are empty: the ratios start 20
    // bytes before their place in the stream of EveryFieldRoundTrips.
    const size_t kRatiosOffset = 148;
    struct Case
    {
        const char* name;
        bool AspectRatios::*member;
        size_t position;
    };
    const Case cases[] = {
        {"4:3", &AspectRatios::m_Ratio4x3, 0},   {"5:4", &AspectRatios::m_Ratio5x4, 1}, {"16:10", &AspectRatios::m_Ratio16x10, 2},
        {"16:9", &AspectRatios::m_Ratio16x9, 3}, {"Others", &AspectRatios::m_Others, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PlayerSettings* settings = Create();
        settings->m_SupportedAspectRatios.*test.member = false;
        // Five ratios, all on by default, and three bytes of padding. For "16:10" at position 2
        // the expected bytes become 1, 1, 0, 1, 1, 0, 0, 0.
        std::string expected = Bytes({1, 1, 1, 1, 1, 0, 0, 0});
        expected[test.position] = 0;
        std::string stored = StoredBytes(*settings);
        EXPECT_EQ(stored.substr(kRatiosOffset, 8), expected);

        PlayerSettings* loaded = Create();
        ReadStoredBytes(*loaded, stored);
        EXPECT_FALSE(loaded->m_SupportedAspectRatios.*test.member);
        EXPECT_EQ(StoredBytes(*loaded), stored);
    }
}

// Some stored numbers are replaced while reading. For targetIOSGraphics 9000 becomes 4; for
// targetResolution 1 becomes 6 and 2 becomes 0. The other rows are neighbouring values that must
// come through unchanged, so that the conversion does not spread.
TEST_F(PlayerSettingsTest, OldTargetValuesAreConvertedOnLoading)
{
    struct Case
    {
        const char* name;
        size_t offset; // in a stream of defaults
        int32_t stored;
        int32_t PlayerSettings::*member;
        int32_t loaded;
    };
    // Offsets 16 and 20 lie before the first string, so they are the same in a stream of defaults
    // as in the table of integer fields.
    const Case cases[] = {
        {"targetIOSGraphics 9000", 16, 9000, &PlayerSettings::m_TargetIOSGraphics, 4},
        {"targetIOSGraphics 3", 16, 3, &PlayerSettings::m_TargetIOSGraphics, 3},
        {"targetIOSGraphics -1", 16, -1, &PlayerSettings::m_TargetIOSGraphics, -1},
        {"targetResolution 1", 20, 1, &PlayerSettings::m_TargetResolution, 6},
        {"targetResolution 2", 20, 2, &PlayerSettings::m_TargetResolution, 0},
        {"targetResolution 0", 20, 0, &PlayerSettings::m_TargetResolution, 0},
        {"targetResolution 3", 20, 3, &PlayerSettings::m_TargetResolution, 3},
        {"targetResolution 7", 20, 7, &PlayerSettings::m_TargetResolution, 7},
    };
    const std::string defaults = StoredBytes(*m_Settings);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each row patches its own copy, so a value from one row cannot leak into the next.
        std::string stored = defaults;
        PatchStoredValue(stored, test.offset, test.stored);
        PlayerSettings* loaded = Create();
        ReadStoredBytes(*loaded, stored);
        EXPECT_EQ(loaded->*test.member, test.loaded);
    }
}

// The player reads stored data by position; the renames let readers of old
// data by name find the fields' current names.
TEST_F(PlayerSettingsTest, TheWebScreenSizesKeepTheirEarlierNames)
{
    // The rename table is global. It is emptied first so that exactly one earlier name per field
    // can be expected, then InitializeClass fills it. It is emptied again at the end to leave
    // nothing behind for other tests.
    ClearFieldRenames();
    PlayerSettings::InitializeClass();
    struct Case
    {
        const char* earlierName;
        const char* currentName;
        size_t offset; // in a stream of defaults
        int32_t PlayerSettings::*member;
    };
    const Case cases[] = {
        {"defaultWebScreenWidth", "defaultScreenWidthWeb", 60, &PlayerSettings::m_DefaultScreenWidthWeb},
        {"defaultWebScreenHeight", "defaultScreenHeightWeb", 64, &PlayerSettings::m_DefaultScreenHeightWeb},
    };
    TypeTree layout;
    BuildObjectLayout(*m_Settings, layout, 0);
    std::string stored = StoredBytes(*m_Settings);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.earlierName);
        std::vector<const char*> earlier = EarlierFieldNames("PlayerSettings", test.currentName);
        ASSERT_EQ(earlier.size(), 1u);
        EXPECT_STREQ(earlier[0], test.earlierName);
        // The earlier name belongs in the rename table only: a layout built now must list the
        // field under its current name.
        EXPECT_EQ(TypeTree::FindByPath(layout, test.earlierName), nullptr);
        ASSERT_NE(TypeTree::FindByPath(layout, test.currentName), nullptr);
        // The values 1060 and 1064 differ from each other and from the defaults 960 and 600, so
        // swapped or unread fields would show below. Both patches go into the same stream, which
        // is read once after the loop.
        PatchStoredValue(stored, test.offset, (int32_t)(1000 + test.offset));
    }
    PlayerSettings* loaded = Create();
    ReadStoredBytes(*loaded, stored);
    for (const Case& test : cases)
        EXPECT_EQ(loaded->*test.member, (int32_t)(1000 + test.offset)) << test.currentName;
    ClearFieldRenames();
}

// Compares the whole layout as text: names, types, order, nesting, flags and aligns. A change to
// the field list must be made here too, and it moves the offsets used by the other tests.
TEST_F(PlayerSettingsTest, TypeTreeNamesEveryStoredField)
{
    // The lines stand in stream order, and "align" marks a field after which the stream is padded
    // to a multiple of four. After AndroidProfiler this adds three bytes, but after
    // accelerometerFrequency none, as that field already ends at 28.
    const char* const kGolden =
        "PlayerSettings Base v3\n"
        "  bool AndroidProfiler align\n"
        "  int defaultScreenOrientation\n"
        "  int targetDevice\n"
        "  int targetGlesGraphics\n"
        "  int targetIOSGraphics\n"
        "  int targetResolution\n"
        "  int accelerometerFrequency align\n"
        "  string companyName\n"
        "    Array Array 0x1 align\n"
        "      int size 0x1\n"
        "      char data 0x1\n"
        "  string productName\n"
        "    Array Array 0x1 align\n"
        "      int size 0x1\n"
        "      char data 0x1\n"
        "  PPtr<Texture2D> defaultCursor\n"
        "    int m_FileID 0x1\n"
        "    int m_PathID 0x1\n"
        "  Vector2f cursorHotspot 0x200000\n"
        "    float x 0x200000\n"
        "    float y 0x200000\n"
        "  int defaultScreenWidth\n"
        "  int defaultScreenHeight\n"
        "  int defaultScreenWidthWeb\n"
        "  int defaultScreenHeightWeb\n"
        "  int m_RenderingPath\n"
        "  int m_MobileRenderingPath\n"
        "  int m_ActiveColorSpace\n"
        "  bool m_MTRendering\n"
        "  bool m_MobileMTRendering\n"
        "  bool m_UseDX11\n"
        "  bool m_Stereoscopic3D align\n"
        "  int iosShowActivityIndicatorOnLoading\n"
        "  int androidShowActivityIndicatorOnLoading\n"
        "  int displayResolutionDialog\n"
        "  bool allowedAutorotateToPortrait\n"
        "  bool allowedAutorotateToPortraitUpsideDown\n"
        "  bool allowedAutorotateToLandscapeRight\n"
        "  bool allowedAutorotateToLandscapeLeft\n"
        "  bool useOSAutorotation\n"
        "  bool use32BitDisplayBuffer\n"
        "  bool use24BitDepthBuffer align\n"
        "  bool defaultIsFullScreen\n"
        "  bool defaultIsNativeResolution\n"
        "  bool runInBackground\n"
        "  bool captureSingleScreen\n"
        "  bool Override IPod Music\n"
        "  bool Prepare IOS For Recording\n"
        "  bool enableHWStatistics\n"
        "  bool usePlayerLog\n"
        "  bool stripPhysics\n"
        "  bool forceSingleInstance\n"
        "  bool resizableWindow\n"
        "  bool m_ReservedStoreFlag\n"
        "  bool gpuSkinning\n"
        "  bool xboxPIXTextureCapture\n"
        "  bool xboxEnableAvatar\n"
        "  bool xboxEnableKinect\n"
        "  bool xboxEnableKinectAutoTracking\n"
        "  bool xboxEnableFitness\n"
        "  bool visibleInBackground align\n"
        "  int macFullscreenMode\n"
        "  int d3d9FullscreenMode\n"
        "  bool d3d11ForceExclusiveMode align\n"
        "  unsigned int xboxSpeechDB\n"
        "  bool xboxEnableHeadOrientation\n"
        "  bool xboxEnableGuest align\n"
        "  int videoMemoryForVertexBuffers\n"
        "  AspectRatios m_SupportedAspectRatios\n"
        "    bool 4:3\n"
        "    bool 5:4\n"
        "    bool 16:10\n"
        "    bool 16:9\n"
        "    bool Others align\n"
        "  string iPhoneBundleIdentifier\n"
        "    Array Array 0x1 align\n"
        "      int size 0x1\n"
        "      char data 0x1\n"
        "  bool metroEnableIndependentInputSource\n"
        "  bool metroEnableLowLatencyPresentationAPI align\n";
    EXPECT_EQ(DumpObjectLayout(*m_Settings), kGolden);

    TypeTree layout;
    BuildObjectLayout(*m_Settings, layout, 0);
    struct Case
    {
        const char* path;
        int32_t byteSize;
    };
    // A node's size is the sum of its members without the padding behind it. The aspect ratios
    // therefore count 5, though they take 8 bytes in the stream, while the cursor's two integers
    // and the hotspot's two floats give 8 each.
    for (const Case& test : {Case{"AndroidProfiler", 1}, Case{"xboxSpeechDB", 4}, Case{"cursorHotspot.x", 4},
                             Case{"cursorHotspot", 8}, Case{"defaultCursor", 8}, Case{"m_SupportedAspectRatios", 5}})
    {
        SCOPED_TRACE(test.path);
        const TypeTree* node = TypeTree::FindByPath(layout, test.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_ByteSize, test.byteSize);
    }
}

// The index picks one of the four autorotation flags: 0 portrait, 1 upside down, 2 landscape
// right, 3 landscape left. Right and left are given different values so that mixing them up would
// fail. The indexes 4 and -1, just outside the range, give false and log an error.
TEST_F(PlayerSettingsTest, AutoRotationByOrientationIndex)
{
    m_Settings->m_AllowedAutorotateToPortrait = true;
    m_Settings->m_AllowedAutorotateToPortraitUpsideDown = false;
    m_Settings->m_AllowedAutorotateToLandscapeRight = false;
    m_Settings->m_AllowedAutorotateToLandscapeLeft = true;
    struct Case
    {
        int index;
        bool allowed;
        bool error;
    };
    const Case cases[] = {{0, true, false}, {1, false, false}, {2, false, false}, {3, true, false},
                          {4, false, true},  {-1, false, true}};
    // (message, file, line, mode) of each log entry.
    static std::vector<std::string> entries;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.index);
        entries.clear();
        LogCapture log;
        // The handler captures nothing, which works because entries is static. It joins the parts
        // of an entry with bars so that one string comparison covers them all.
        SetLogEntryHandler([](const char* text, int, const char* file, int line, int mode, int, int) {
            entries.push_back(std::string(text) + "|" + file + "|" + std::to_string(line) + "|" + std::to_string(mode));
        });
        EXPECT_EQ(m_Settings->GetAutoRotationAllowed(test.index), test.allowed);
        std::vector<CapturedConsoleLine> lines = log.Lines();
        // Asserted, not just expected, because the code below reads the first line and must not do
        // so when the list is empty.
        ASSERT_EQ(lines.size(), test.error ? 1u : 0u);
        if (test.error)
        {
            EXPECT_EQ(lines[0].type, kConsoleError);
            EXPECT_EQ(entries, std::vector<std::string>{"orientation out of range\n||199|1"});
        }
    }
}

// The rendering path is limited to 0 to 2 and the colour space to 0 to 1. A value outside moves to
// the nearer end, so -3 becomes 0, 7 becomes 2 and a colour space of 5 becomes 1. Values within
// the range stay as they are.
TEST_F(PlayerSettingsTest, ConsistencyCheckClampsPathAndColourSpace)
{
    struct Case
    {
        int renderingPath, colorSpace;
        int checkedPath, checkedColorSpace;
    };
    const Case cases[] = {{-3, 5, 0, 1}, {7, -1, 2, 0}, {1, 1, 1, 1}, {2, 0, 2, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.renderingPath << ", " << test.colorSpace);
        m_Settings->m_RenderingPath = test.renderingPath;
        m_Settings->m_ActiveColorSpace = test.colorSpace;
        // Deliberately beyond the limit of 2 that applies to the other path, so a clamp applied to
        // this one as well would show.
        m_Settings->m_MobileRenderingPath = 5;
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->m_RenderingPath, test.checkedPath);
        EXPECT_EQ(m_Settings->m_ActiveColorSpace, test.checkedColorSpace);
        EXPECT_EQ(m_Settings->GetRenderingPath(), 5) << "the mobile path is left alone";
    }
}

// The stored colour space is a wish, and the active one is worked out when asked for. Linear,
// stored as 1, is active only if the device reports sRGB textures. A missing capability function
// counts as no support and gives 0.
TEST_F(PlayerSettingsTest, ActiveColourSpaceNeedsSRGBSupport)
{
    // Static so that the lambda below can read it without a capture.
    static bool sRGB;
    struct Case
    {
        const char* name;
        bool slotFilled, supported;
        int stored, active;
    };
    const Case cases[] = {
        {"no capability yet", false, false, 1, 0},
        {"without sRGB", true, false, 1, 0},
        {"with sRGB", true, true, 1, 1},
        {"gamma with sRGB", true, true, 0, 0},
    };
    // Has to come before the slot is filled: -1 tells that there are no settings, as distinct from
    // colour space 0.
    EXPECT_EQ(ActiveColorSpaceOrNone(), -1) << "before the settings exist";
    SetGlobalManagerSlot(kPlayerSettingsSlot, m_Settings);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        sRGB = test.supported;
        // The plus turns the lambda into a plain function pointer. Without it the two branches of
        // the conditional would have no common type.
        Registered<GfxDeviceSlots>().HasSRGBTextureSupport = test.slotFilled ? +[]() { return sRGB; } : nullptr;
        m_Settings->m_ActiveColorSpace = test.stored;
        EXPECT_EQ(QualitySettings::ActiveColorSpace(*m_Settings), test.active);
        EXPECT_EQ(ActiveColorSpaceOrNone(), test.active);
        // The query must leave the stored wish alone, or the settings would lose it on a device
        // without support.
        EXPECT_EQ(m_Settings->m_ActiveColorSpace, test.stored) << "the desired colour space";
    }
}

// The pointer form may be called before the settings exist and then gives null. The reference form
// is used here only once the slot is filled.
TEST_F(PlayerSettingsTest, InstanceIsTheManagerOfSlotZero)
{
    EXPECT_EQ(PlayerSettingsPointer(), nullptr);
    SetGlobalManagerSlot(kPlayerSettingsSlot, m_Settings);
    EXPECT_EQ(PlayerSettingsPointer(), m_Settings);
    EXPECT_EQ(&PlayerSettingsInstance(), m_Settings);
}

namespace
{
// Records the cursor calls; textures are stood in for by addresses of this table.
struct CursorRecorder
{
    // Only the address matters: it is cast to a texture pointer and compared, never read through.
    static inline char textures[1];
    static inline std::vector<int> resolved;
    static inline std::vector<std::string> cursors;
    // The one ID the recorder resolves. While it is 0 nothing resolves, since 0 is refused as
    // well.
    static inline int resolvableID = 0;

    // Empties both records and puts the recorder into the cursor slots. It does not touch
    // resolvableID, so a test sets that itself.
    static void Install()
    {
        resolved.clear();
        cursors.clear();
        Registered<CursorSlots>().ResolveTexture2D = [](int instanceID) {
            resolved.push_back(instanceID);
            return instanceID == resolvableID && instanceID != 0 ? reinterpret_cast<Texture2D*>(textures) : nullptr;
        };
        Registered<CursorSlots>().SetDefaultCursor = [](Texture2D* texture, float x, float y) {
            cursors.push_back(testing::PrintToString(texture == reinterpret_cast<Texture2D*>(textures)) + " " +
                              testing::PrintToString(x) + " " + testing::PrintToString(y));
        };
    }
};
} // namespace

// Takes PostInitializeClass through three states: no settings in the slot, a cursor that does not
// resolve, and one that does. The cursor is handed over in the last state alone, together with its
// hotspot.
TEST_F(PlayerSettingsTest, PostInitialisationHandsTheDefaultCursorOver)
{
    CursorRecorder::Install();
    CursorRecorder::resolvableID = kCursorInstanceID;
    m_Settings->m_CursorHotspot = Vector2f(3.0f, 4.5f);

    PlayerSettings::PostInitializeClass();
    EXPECT_TRUE(CursorRecorder::resolved.empty()) << "no settings yet";

    SetGlobalManagerSlot(kPlayerSettingsSlot, m_Settings);
    // 77 is not the ID the recorder resolves. The lookup is made, as the record shows, but its
    // null result must not reach SetDefaultCursor.
    m_Settings->m_DefaultCursor.SetInstanceID(77);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(CursorRecorder::resolved, std::vector<int>{77});
    EXPECT_TRUE(CursorRecorder::cursors.empty()) << "an unresolved cursor leaves the cursor state alone";

    m_Settings->m_DefaultCursor.SetInstanceID(kCursorInstanceID);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(CursorRecorder::cursors, std::vector<std::string>{"true 3 4.5"});
}

// Two conditions must hold together: the object was loaded from disk or from a bundle, and a
// graphics device exists. A default awake or a threaded load leaves the cursor alone even with a
// device. The settings are not in the global slot here, so the cursor comes from the object being
// awakened.
TEST_F(PlayerSettingsTest, AwakeSetsTheCursorOnlyWhenLoadedWithAGraphicsDevice)
{
    static bool hasDevice;
    CursorRecorder::Install();
    CursorRecorder::resolvableID = kCursorInstanceID;
    m_Settings->m_DefaultCursor.SetInstanceID(kCursorInstanceID);
    struct Case
    {
        int mode;
        bool device;
        bool cursorSet;
    };
    const Case cases[] = {
        {kDefaultAwakeFromLoad, true, false}, {kDidLoadFromDisk, true, true},   {kDidLoadFromBundle, true, true},
        {kDidLoadThreaded, true, false},      {kDidLoadFromDisk, false, false}, {kDidLoadFromBundle, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << test.mode << " device " << test.device);
        // Cleared for each row, so that the count below belongs to this awakening.
        CursorRecorder::cursors.clear();
        hasDevice = test.device;
        Registered<GfxDeviceSlots>().HasCurrentGfxDevice = []() { return hasDevice; };
        m_Settings->AwakeAfterLoad(test.mode);
        EXPECT_EQ(CursorRecorder::cursors.size(), test.cursorSet ? 1u : 0u);
    }
    // An empty slot must be checked before it is called. The row that set the cursor is repeated
    // without the function and now does nothing.
    Registered<GfxDeviceSlots>().HasCurrentGfxDevice = nullptr;
    CursorRecorder::cursors.clear();
    m_Settings->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_TRUE(CursorRecorder::cursors.empty()) << "no device slot reads as no device";
}
