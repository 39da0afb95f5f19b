// The built-in tables of the system font catalogue. Each table lists the faces
// of its system versions that are known here; a file it does not list is read
// by FreeType.
#include "Classes/SystemFontCatalogue.h"

#include "Classes/SystemVersionFlags.h"
#include "runtime/core/utility/Registration.h"

#include <iterator>

namespace
{
// Picks one static table of font faces by the system version flags and copies its rows into the
// font layer's catalogue, keyed by file and then by face index. Registration just stores Build in
// a slot; the table is chosen when Build runs, so SetSystemVersionFlags has to come first, as the
// flags read false until then and the 6.0 table would be taken. The names are string literals,
// which satisfies AddFace's demand that they outlive the map.
struct CatalogueRow
{
    const char* fileKey;
    int faceIndex;
    const char* familyName;
    const char* styleName;
    int styleFlags;
    int faceFlags;
};

struct CatalogueTable
{
    // Points into one of the static arrays, or is null with a count of zero.
    const CatalogueRow* rows;
    size_t count;
};

// 6.0 up to 7.0.
const CatalogueRow kSystem6Rows[] = {
    {"_H_Optima", 4, "Optima", "ExtraBlack", 2, 2073},
    {"Fallback", 0, ".PhoneFallback", "Regular", 0, 2073},
};

// 8.0 up to 8.1.
const CatalogueRow kSystem80Rows[] = {
    {"Kohinoor", 0, "Kohinoor Devanagari", "Book", 0, 601},
};

// 8.1 up to 8.2.
const CatalogueRow kSystem81Rows[] = {
    {"AlNile", 0, "Al Nile", "Regular", 0, 2073},
    {"AlNile", 3, ".Al Nile PUA", "Bold", 2, 2073},
    {"CourierNew", 0, "Courier New", "Regular", 0, 2079},
    {"CourierNewBold", 0, "Courier New", "Bold", 2, 2077},
    {"AppleSDGothicNeo-Bold", 0, "Apple SD Gothic Neo", "Bold", 0, 57},
    {"AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 2105},
};

// 8.2 and later.
const CatalogueRow kSystem82Rows[] = {
    {"HelveticaNeue", 0, "Helvetica Neue", "Regular", 0, 2137},
    {"HelveticaNeue", 4, ".Helvetica NeueUI", "Regular", 0, 2137},
    {"HelveticaNeue", 8, ".Helvetica Neue ATV", "Regular", 0, 2137},
    {"HelveticaNeue", 10, "Helvetica Neue", "Medium Italic", 0, 2137},
    {"HelveticaNeue", 12, ".Helvetica Neue Interface", "Bold Italic", 3, 2137},
    {"ArialBoldItalic", 0, "Arial", "Bold Italic", 3, 2137},
    {"Kohinoor", 0, "Kohinoor Devanagari", "Book", 0, 537},
    {"Cochin", 1, "Cochin", "Bold", 2, 2139},
    {"Symbol", 0, "Symbol", "Regular", 0, 2075},
    {"LastResort", 0, ".LastResort", "Regular", 0, 2073},
};

CatalogueTable RunningSystemTable()
{
    if (IsSystemVersionAtLeast(kSystemVersion8_2))
        return {kSystem82Rows, std::size(kSystem82Rows)};
    if (IsSystemVersionAtLeast(kSystemVersion8_1))
        return {kSystem81Rows, std::size(kSystem81Rows)};
    if (IsSystemVersionAtLeast(kSystemVersion8_0))
        return {kSystem80Rows, std::size(kSystem80Rows)};
    // From 7.0 up to 8.0 there are no rows: Build's loop does not run and the catalogue stays
    // empty.
    if (IsSystemVersionAtLeast(kSystemVersion7_0))
        return {nullptr, 0};
    return {kSystem6Rows, std::size(kSystem6Rows)};
}
} // namespace

void SystemFontMap::AddFace(FontCatalogueTable& catalogue, const char* fileKey, int faceIndex, const char* familyName,
                            const char* styleName, int styleFlags, int faceFlags)
{
    // The face index is a key, not a position: HelveticaNeue has entries at 0, 4, 8, 10 and 12.
    FontCatalogueRow& row = catalogue[fileKey][faceIndex];
    row.familyName = familyName;
    row.styleName = styleName;
    row.styleFlags = styleFlags;
    row.faceFlags = faceFlags;
}

void SystemFontMap::Build(FontCatalogueTable& catalogue)
{
    if (!catalogue.empty())
        return;
    const CatalogueTable table = RunningSystemTable();
    for (size_t i = 0; i < table.count; ++i)
    {
        const CatalogueRow& row = table.rows[i];
        AddFace(catalogue, row.fileKey, row.faceIndex, row.familyName, row.styleName, row.styleFlags, row.faceFlags);
    }
}

void RegisterSystemFontCatalogue()
{
    Registered<TextSlots>().FillFontCatalogue = SystemFontMap::Build;
}
