// The system font catalogue: which table the running system gets, keys and
// faces as the font layer looks them up, and the font layer listing a
// catalogued file without FreeType.
#include "Classes/SystemFontCatalogue.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceSystem.h"
#include "runtime/text/Font.h"
#include "runtime/text/FontFaces.h"
#include "runtime/text/FreeTypeAdapter.h"
#include "runtime/text/SystemFonts.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Checks the font catalogue in three ways: single look-ups per system version, building and adding
// rows on a local table, and the font layer listing real files under a temporary device root. The
// catalogue, the OS font map, the device root and the system version are process-wide, so the
// fixture sets them up before a test and resets them after it. A catalogue that is already filled
// is kept, so a test chooses its version first and then starts from an empty one.
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SystemFontCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The font files of the last test go below this root, apart from the host's own system
        // folders.
        DeviceContainer::SetRoot(m_Root.Path());
        FontCatalogue().clear();
        ForgetOsFontMap();
        RegisterSystemFontCatalogue();
    }
    void TearDown() override
    {
        // With the slot empty, later tests in the same program no longer fill the catalogue from
        // the system tables.
        Registered<TextSlots>().FillFontCatalogue = nullptr;
        FontCatalogue().clear();
        ForgetOsFontMap();
        DeviceContainer::SetRoot("");
        UseSystemVersion("");
    }
    static void UseSystemVersion(const char* version)
    {
        // The flags are worked out from the version text, so the text has to be set first.
        DeviceSystem::SetSystemVersion(version);
        SetSystemVersionFlags();
    }

    TemporaryFolder m_Root;
};
} // namespace

TEST_F(SystemFontCatalogueTest, TheRunningSystemsTableAnswers)
{
    struct Case
    {
        const char* version;
        const char* path;
        int face;
        // known says the file is in the table, found that the asked face is too. Faces count from
        // 0, so face 13 of HelveticaNeue's 13 is known but not found, and the face count is still
        // answered.
        bool known, found;
        int faceCount;
        const char* family;
        const char* style;
        // In these rows 2 goes with bold and 3 with bold italic, as in FreeType's style flags
        // (italic 1, bold 2).
        int styleFlags, faceFlags;
    };
    // Kohinoor shows that the version picks the table: face flags 537 on 8.3, 601 on 8.0.2, and no
    // such file on 7.1. The lower-case helveticaneue row shows that keys are case-sensitive.
    const Case cases[] = {
        {"8.2", "/Fonts/Core/HelveticaNeue.ttc", 0, true, true, 13, "Helvetica Neue", "Regular", 0, 2137},
        {"8.2", "/Fonts/Core/HelveticaNeue.ttc", 12, true, true, 13, ".Helvetica Neue Interface", "Bold Italic", 3, 2137},
        {"8.2", "/Fonts/Core/HelveticaNeue.ttc", 13, true, false, 13, "", "", 0, 0},
        {"8.2", "/Fonts/Core/helveticaneue.ttc", 0, false, false, 0, "", "", 0, 0},
        {"8.3", "/Fonts/Core/Kohinoor.ttc", 0, true, true, 1, "Kohinoor Devanagari", "Book", 0, 537},
        {"8.1", "/Fonts/Cache/AppleColorEmoji@2x.ttf", 0, true, true, 1, "Apple Color Emoji", "Regular", 0, 2105},
        {"8.1", "/Fonts/Core/CourierNewBold", 0, true, true, 1, "Courier New", "Bold", 2, 2077},
        // Bold by name, regular by flags: callers go by the flags.
        {"8.1", "/Fonts/Core/AppleSDGothicNeo-Bold.otf", 0, true, true, 1, "Apple SD Gothic Neo", "Bold", 0, 57},
        {"8.0.2", "/Fonts/Core/Kohinoor.ttc", 0, true, true, 1, "Kohinoor Devanagari", "Book", 0, 601},
        {"7.1", "/Fonts/Core/Kohinoor.ttc", 0, false, false, 0, "", "", 0, 0},
        {"6.1", "/Fonts/Core/_H_Optima.ttc", 4, true, true, 5, "Optima", "ExtraBlack", 2, 2073},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.path << " " << c.face);
        UseSystemVersion(c.version);
        // A filled catalogue is not built again, so without this the 8.3 row would be looked up
        // among the 8.2 faces.
        FontCatalogue().clear();
        const std::string path = c.path;
        const FontCatalogueAnswer answer = LookupFontCatalogue(FileKeyOf(path), c.face);
        EXPECT_EQ(answer.known, c.known);
        EXPECT_EQ(answer.found, c.found);
        EXPECT_EQ(answer.faceCount, c.faceCount);
        // EXPECT_STREQ tells null from "", so a face that is not found must still carry empty
        // names, not null ones.
        EXPECT_STREQ(answer.row.familyName, c.family);
        EXPECT_STREQ(answer.row.styleName, c.style);
        EXPECT_EQ(answer.row.styleFlags, c.styleFlags);
        EXPECT_EQ(answer.row.faceFlags, c.faceFlags);
    }
}

TEST_F(SystemFontCatalogueTest, IsBuiltOnceAndKeepsWhatItHolds)
{
    UseSystemVersion("8.2");
    FontCatalogueTable catalogue;
    SystemFontMap::Build(catalogue);
    const size_t files = catalogue.size();
    ASSERT_GT(files, 0u);
    // Keeps the pointer, not a copy: the check after the second Build compares addresses.
    const char* family = catalogue["HelveticaNeue"][0].familyName;
    SystemFontMap::AddFace(catalogue, "Extra", 0, "Extra Family", "Regular", 0, 1);
    SystemFontMap::Build(catalogue);
    EXPECT_EQ(catalogue.size(), files + 1) << "a filled catalogue is not built again";
    EXPECT_EQ(catalogue["HelveticaNeue"][0].familyName, family) << "the table's own text, not a copy";
    // The same file and face number again replaces the row instead of being ignored.
    SystemFontMap::AddFace(catalogue, "Extra", 0, "Replaced", "Bold", 2, 1);
    EXPECT_STREQ(catalogue["Extra"][0].familyName, "Replaced");
}

// A DejaVu file under a catalogued name reads as the catalogue says (FreeType
// would have said "DejaVu Sans" and one face); under its own name FreeType reads it.
TEST_F(SystemFontCatalogueTest, TheFontLayerListsCataloguedFilesWithoutOpeningThem)
{
    if (!std::filesystem::exists(kDejaVuSans))
        GTEST_SKIP() << "no DejaVu Sans";
    UseSystemVersion("8.2");
    const std::string fonts = m_Root.Path() + "/System/Library/Fonts/Core";
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(kDejaVuSans, fonts + "/HelveticaNeue.ttc");
    std::filesystem::copy_file(kDejaVuSans, fonts + "/DejaVuSans.ttf");
    FontSystem::Initialize();

    FontFaceInfo info;
    // The copied file holds one face, so face 4 can only be answered from the catalogue.
    ASSERT_TRUE(ReadFontFaceInfo(fonts + "/HelveticaNeue.ttc", 4, info));
    EXPECT_EQ(info.faceCount, 13);
    EXPECT_EQ(info.familyName, ".Helvetica NeueUI");
    const OsFontMap& map = GetOsFontMap();
    ASSERT_EQ(map.count(FontFaceKey{"Helvetica Neue", 0}), 1u);
    EXPECT_EQ(map.at(FontFaceKey{"Helvetica Neue", 0}).path, fonts + "/HelveticaNeue.ttc");
    ASSERT_EQ(map.count(FontFaceKey{"DejaVu Sans", 0}), 1u);
    EXPECT_EQ(map.at(FontFaceKey{"DejaVu Sans", 0}).path, fonts + "/DejaVuSans.ttf");
    FontSystem::Cleanup();
}
