// What the text module asks of modules above it: the built-in font, the
// player's frame counter, the managed font callback and the iOS services'
// font catalogue. The owners fill the table at start-up; an empty entry is
// skipped (no built-in font, frame 0, no script call, an empty catalogue).
#pragma once

#include "runtime/core/utility/Registration.h"

#include <map>
#include <string>

class Object;

// One face of a system font file as the catalogue describes it; style flags
// and face flags as FreeType gives them. The names are the catalogue's
// constant texts, never copied.
struct FontCatalogueRow
{
    const char* familyName = "";
    const char* styleName = "";
    int styleFlags = 0;
    int faceFlags = 0;
};
// File key (the name without folder and extension) -> face index -> row.
typedef std::map<std::string, std::map<int, FontCatalogueRow>> FontCatalogueTable;

struct TextSlots
{
    // The built-in resource of class Font named "Arial.ttf", or null.
    Object* (*GetBuiltinFont)();
    // The player loop's frame counter.
    int (*FrameCount)();
    // Calls "InvokeTextureRebuilt_Internal" on the font's managed object.
    void (*InvokeTextureRebuilt)(Object& font);
    // Fills the catalogue once, while it is empty.
    void (*FillFontCatalogue)(FontCatalogueTable& table);
};

inline int TextFrameCount()
{
    int (*count)() = Registered<TextSlots>().FrameCount;
    return count != nullptr ? count() : 0;
}
