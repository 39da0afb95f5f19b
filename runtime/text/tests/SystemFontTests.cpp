// System font files, fallback names and the font catalogue.
#include "runtime/text/tests/TextTestFixture.h"

#include <filesystem>
#include <fstream>

using SystemFontTest = TextSceneTest;

// Folders come in order, and the names within one are compared as bytes, so capitals go before
// small letters: B.otf, X.TTF, then a.ttf.
TEST_F(SystemFontTest, ListsFontFilesFolderByFolderInByteOrder)
{
    const std::string fonts = m_Root.Path() + "/System/Library/Fonts/";
    for (const char* folder : { "Cache", "Core", "Extra" })
        std::filesystem::create_directories(fonts + folder);
    // The files hold no font data, so the listing must go by name alone. An ending in capitals
    // counts; a .bak ending or none at all does not.
    for (const char* file : { "Core/a.ttf", "Core/B.otf", "Core/X.TTF", "Core/x.ttf.bak", "Core/noext", "Core/y.ttc",
                              "Core/z.dfont", "Cache/c.otf", "Extra/e.ttf" })
        std::ofstream(fonts + file) << "not a font";
    std::filesystem::create_directories(fonts + "Core/dir.d");
    // A folder whose name ends like a font file must not be listed.
    std::filesystem::create_directories(fonts + "Core/folder.ttf");
    const std::vector<std::string> expected = { fonts + "Cache/c.otf", fonts + "Core/B.otf", fonts + "Core/X.TTF",
                                                fonts + "Core/a.ttf",  fonts + "Core/y.ttc", fonts + "Core/z.dfont",
                                                fonts + "Extra/e.ttf" };
    EXPECT_EQ(ListSystemFontFiles(), expected);
}

TEST_F(SystemFontTest, FallbackNamesAreElevenFixedFamilies)
{
    const std::vector<std::string> first = SystemFallbackFontNames();
    const std::vector<std::string> second = SystemFallbackFontNames();
    // Must hold before front and back are read, which are undefined on an empty vector.
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front(), "Arial");
    EXPECT_EQ(first.back(), "LastResort");
}

TEST_F(SystemFontTest, CatalogueAnswersForTheFilesItKnows)
{
    // A reference, so the rows written here are the ones the lookup sees.
    FontCatalogueTable& table = FontCatalogue();
    for (int face = 0; face < 4; ++face)
        table["Known"][face] = FontCatalogueRow{ "Fam", face == 1 ? "Bold" : "Regular", face == 1 ? 2 : 0, 1 };
    // Indexing alone creates an entry without faces, and the lookup must answer for it as for a
    // name that is missing.
    table["Empty"];
    struct Case
    {
        const char* key;
        int face;
        // Known speaks for the file and found for the face: face 4 of a file with faces 0 to 3 is
        // known but not found, and the face count is still 4.
        bool known, found;
        int faceCount;
    };
    const Case cases[] = { { "Known", 0, true, true, 4 }, { "Known", 3, true, true, 4 }, { "Known", 4, true, false, 4 },
                           { "Empty", 0, false, false, 0 }, { "Missing", 0, false, false, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.face);
        const FontCatalogueAnswer answer = LookupFontCatalogue(c.key, c.face);
        EXPECT_EQ(answer.known, c.known);
        EXPECT_EQ(answer.found, c.found);
        EXPECT_EQ(answer.faceCount, c.faceCount);
    }
    EXPECT_STREQ(LookupFontCatalogue("Known", 1).row.styleName, "Bold");
}

TEST_F(SystemFontTest, CatalogueRowsSpareOpeningTheFile)
{
    // The file is no font at all: only the catalogue can describe it.
    const std::string fonts = m_Root.Path() + "/System/Library/Fonts/Core";
    std::filesystem::create_directories(fonts);
    std::ofstream(fonts + "/Described.ttf") << "no font data";
    // The key is the file's name without folder and ending.
    FontCatalogue()["Described"][0] = FontCatalogueRow{ "Described Family", "Regular", 0, 1 };
    FontFaceInfo info;
    EXPECT_TRUE(ReadFontFaceInfo(fonts + "/Described.ttf", 0, info));
    EXPECT_EQ(info.familyName, "Described Family");
    // Face 1 has no row, and the file's contents cannot supply one, so the read fails.
    EXPECT_FALSE(ReadFontFaceInfo(fonts + "/Described.ttf", 1, info));
    // Asked for only after the file and its row are in place, so that the family can appear in the
    // map.
    const OsFontMap& map = GetOsFontMap();
    ASSERT_EQ(map.count(FontFaceKey{ "Described Family", 0 }), 1u);
}
