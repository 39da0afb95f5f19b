// System font files, fallback family names and the font catalogue.
#include "runtime/text/SystemFonts.h"

#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/device/ApplicationFolders.h"

namespace
{
// State shared by the functions below. It is created on first use, and references handed out by
// SystemFallbackFontNames and FontCatalogue point into it, so they end with
// DestroySystemFontTables.
struct FontSystemTables
{
    std::vector<std::string> directories;
    FontCatalogueTable catalogue;
    std::vector<std::string> fallbackNames;
};
FontSystemTables* gTables = nullptr;

FontSystemTables& Tables()
{
    // Callers need not run InitSystemFontTables first; a call after the tables were destroyed
    // starts again with empty ones.
    if (gTables == nullptr)
        InitSystemFontTables();
    return *gTables;
}

bool IsFontExtension(const std::string& path)
{
    // A dot in a folder name is no extension: in "/fonts.d/readme" a slash follows the last dot,
    // so the path is turned down.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    // Only ASCII letters are folded, so the result does not depend on the locale.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont";
}
} // namespace

void InitSystemFontTables()
{
    if (gTables == nullptr)
        gTables = new FontSystemTables();
}

void DestroySystemFontTables()
{
    delete gTables;
    gTables = nullptr;
}

std::vector<std::string> ListSystemFontFiles()
{
    FontSystemTables& tables = Tables();
    std::vector<std::string> result;
    // The folders are asked for anew on each call, so none from an earlier call remain.
    tables.directories.clear();
    for (const EngineString& folder : SystemFontFolders())
        tables.directories.emplace_back(folder.c_str());
    for (const std::string& directory : tables.directories)
    {
        EnginePathSet entries;
        // A folder that can't be listed is skipped and the others still count.
        if (!ListDirectoryEntriesButFolders(directory, entries))
            continue;
        for (const EngineString& entry : entries)
        {
            const std::string path(entry.c_str());
            if (IsFontExtension(path))
                result.push_back(path);
        }
    }
    return result;
}

const std::vector<std::string>& SystemFallbackFontNames()
{
    std::vector<std::string>& names = Tables().fallbackNames;
    if (names.empty())
        names = { "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
                  "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort" };
    return names;
}

FontCatalogueTable& FontCatalogue() { return Tables().catalogue; }

FontCatalogueAnswer LookupFontCatalogue(const std::string& fileKey, int faceIndex)
{
    FontCatalogueTable& table = FontCatalogue();
    // The registered filler runs only while the table is empty. Rows added beforehand keep it from
    // running, and a filler that adds nothing is called again at the next lookup.
    if (table.empty())
        if (void (*fill)(FontCatalogueTable&) = Registered<TextSlots>().FillFontCatalogue)
            fill(table);
    FontCatalogueAnswer answer;
    auto file = table.find(fileKey);
    if (file == table.end() || file->second.empty())
        return answer;
    answer.known = true;
    // The count comes from the highest face index, not the number of rows: rows 0 and 2 give 3,
    // and asking for face 1 then answers known but not found.
    answer.faceCount = file->second.rbegin()->first + 1;
    auto face = file->second.find(faceIndex);
    if (face != file->second.end())
    {
        answer.found = true;
        answer.row = face->second;
    }
    return answer;
}
