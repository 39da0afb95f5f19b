// The device's font files: which files in the system font folders count as
// fonts, the family names tried when a font's own fail, and the catalogue
// that describes a system file without opening it.
#pragma once

#include "runtime/text/TextRegistrations.h"

#include <string>
#include <vector>

void InitSystemFontTables();
void DestroySystemFontTables();

// Folder by folder in the system's order, each folder's fonts by path byte
// order; extensions ttf, ttc, otf and dfont in any case.
std::vector<std::string> ListSystemFontFiles();
const std::vector<std::string>& SystemFallbackFontNames();

struct FontCatalogueAnswer
{
    bool known = false;
    bool found = false;
    int faceCount = 0;
    FontCatalogueRow row;
};
FontCatalogueAnswer LookupFontCatalogue(const std::string& fileKey, int faceIndex);
// The table itself (tests add rows).
FontCatalogueTable& FontCatalogue();
