// Font faces: opening a font's own data, the system family map, the face
// search for a character, and rendering one glyph.
#include "runtime/text/FontFaces.h"

#include "runtime/core/log/Log.h"
#include "runtime/text/SystemFonts.h"

#include <cstring>

namespace
{
// Finds the FreeType face that can draw a character and renders the glyph with it. RenderGlyph
// tries the font's names in order, then the system fallback names, and finally repeats the search
// through the built-in font's cache. Each step goes through FaceCache::GetFace, which looks in the
// given cache, then in the caches of the fallback fonts, then in a process-wide map from family
// and style to file. That map is built on first use and lives until ForgetOsFontMap. A face
// belongs to the cache that holds it, and CloseFaces closes those of one font.
OsFontMap* gOsFontMap = nullptr;
// Shared by all fonts; FontRebuildNesting reads it and FontRebuildNestingCounter hands out a
// reference for changing it.
int gRebuildNesting = 0;

// FreeType has italic in bit 0 and bold in bit 1, while face keys use 1 for bold and 2 for italic.
// The two bits swap: 2 becomes 1, 1 becomes 2, 3 stays 3.
int StyleBitsOfFlags(int styleFlags) { return ((styleFlags & 2) != 0 ? 1 : 0) | ((styleFlags & 1) != 0 ? 2 : 0); }

void BuildOsFontMap(OsFontMap& map)
{
    for (const std::string& path : ListSystemFontFiles())
    {
        // Face 0 is probed first, and its answer supplies the real number of faces in the file.
        int faceCount = 1;
        for (int j = 0; j < faceCount; ++j)
        {
            FontFaceInfo info;
            const bool found = ReadFontFaceInfo(path, j, info);
            // Taken before the skip below, so an unusable first face does not hide the others of a
            // collection.
            faceCount = info.faceCount;
            // Bit 0 of FreeType's face flags marks a scalable face; others are left out of the
            // map.
            if (!found || (info.faceFlags & 1) == 0)
                continue;
            const FontFaceKey key{ info.familyName, StyleBitsOfFlags(info.styleFlags) };
            // The first face found for a key stays unless a later one carries the canonical style
            // name. A "Light" face has neither bold nor italic set and so shares key style 0 with
            // "Regular"; whichever is listed first, "Regular" ends up in the map.
            auto existing = map.find(key);
            if (existing == map.end())
                map.emplace(key, SystemFontLocation{ path, j });
            else if ((existing->second.path != path || existing->second.faceIndex != j) &&
                     info.styleName == CanonicalStyleName(key.style))
                existing->second = SystemFontLocation{ path, j };
        }
    }
}
} // namespace

// Cuts the directory first, so a dot in a folder name does not count: "/fonts.d/Foo-Bold.ttf"
// gives "Foo-Bold", and "a.b.ttf" gives "a.b".
std::string FileKeyOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

const char* CanonicalStyleName(int styleBits)
{
    static const char* const kNames[4] = { "Regular", "Bold", "Italic", "Bold Italic" };
    // The mask keeps the index inside the table; 3 gives "Bold Italic".
    return kNames[styleBits & 3];
}

int FontRebuildNesting() { return gRebuildNesting; }
int& FontRebuildNestingCounter() { return gRebuildNesting; }

void FontSystem::Initialize()
{
    InitSystemFontTables();
    // A failure is logged and start-up goes on; RenderGlyph checks FontLibraryReady before it
    // draws.
    if (InitFontLibraryWithHooks() != 0)
        LogString(kLogModeError, "Could not initialize FreeType");
}

void FontSystem::Cleanup()
{
    DoneFreeTypeLibrary();
    ForgetOsFontMap();
    DestroySystemFontTables();
}

// Asks the catalogue first and opens the file only when the catalogue does not know it.
bool ReadFontFaceInfo(const std::string& path, int faceIndex, FontFaceInfo& info)
{
    info = FontFaceInfo();
    const FontCatalogueAnswer answer = LookupFontCatalogue(FileKeyOf(path), faceIndex);
    if (answer.known)
    {
        // Set even when this face is not found, because BuildOsFontMap takes its loop bound from
        // it.
        info.faceCount = answer.faceCount;
        if (!answer.found)
            return false;
        info.familyName = answer.row.familyName;
        info.styleName = answer.row.styleName;
        info.styleFlags = answer.row.styleFlags;
        info.faceFlags = answer.row.faceFlags;
        info.hasFamilyName = true;
        return true;
    }
    FontFace* face = OpenFontFaceFromFile(path.c_str(), faceIndex);
    if (face == nullptr)
        return false;
    info = ReadFontFaceInfoOf(face);
    CloseFontFace(face);
    // A face without a family name counts as not found, since it cannot form a key, but info keeps
    // its face count.
    return info.hasFamilyName;
}

// The returned reference is valid until ForgetOsFontMap; a call after that builds a new map.
const OsFontMap& GetOsFontMap()
{
    if (gOsFontMap == nullptr)
    {
        gOsFontMap = new OsFontMap();
        BuildOsFontMap(*gOsFontMap);
    }
    return *gOsFontMap;
}

void ForgetOsFontMap()
{
    delete gOsFontMap;
    gOsFontMap = nullptr;
}

// The result stays owned by the cache it came from, so callers must not close it.
FontFace* FaceCache::GetFace(FontFaceCache& cache, const FontFaceKey& key, const Font::FontReferences& fallbacks)
{
    auto own = cache.find(key);
    // A stored null is an answer too: it ends the search here, and a file that failed to open is
    // not tried again.
    if (own != cache.end())
        return own->second;
    for (const PPtr<Font>& reference : fallbacks)
        if (Font* fallback = reference.Resolve())
        {
            // Only faces the fallback font has already loaded are considered; nothing is opened on
            // its behalf.
            auto entry = fallback->GetFaceCache().find(key);
            if (entry != fallback->GetFaceCache().end())
                return entry->second;
        }
    const OsFontMap& map = GetOsFontMap();
    auto location = map.find(key);
    // A key missing from the system map is not remembered, so the next request searches again.
    if (location == map.end())
        return nullptr;
    FontFace* face = OpenFontFaceFromFile(location->second.path.c_str(), location->second.faceIndex);
    // Stored even when opening failed, which is what makes the early return above work for bad
    // files.
    cache[key] = face;
    return face;
}

FontFace* FaceCache::GetFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key,
                                          const Font::FontReferences& fallbacks, uint32_t code)
{
    FontFace* face = FaceCache::GetFace(cache, key, fallbacks);
    // FreeType returns glyph index 0 for a character the face does not have.
    if (face != nullptr && FontFaceGlyphIndex(face, code) != 0)
        return face;
    if (key.style == 0)
        return nullptr;
    // A styled face may lack the character while the regular one has it, so style 0 of the same
    // family gets a second chance.
    face = FaceCache::GetFace(cache, FontFaceKey{ key.name, 0 }, fallbacks);
    return face != nullptr && FontFaceGlyphIndex(face, code) != 0 ? face : nullptr;
}

// Order decides the result: each name is tried as written, then with its style words removed,
// before the next name gets a turn.
FontFace* FaceCache::FindFaceForCharacter(FontFaceCache& cache, const Font::FontNames& names,
                                          const Font::FontReferences& fallbacks, int style, uint32_t code)
{
    for (const EngineString& storedName : names)
    {
        const std::string name(storedName.c_str(), storedName.size());
        if (FontFace* face = FaceCache::GetFaceWithCharacter(cache, FontFaceKey{ name, style }, fallbacks, code))
            return face;
        if (name.find(" Bold") == std::string::npos && name.find(" Italic") == std::string::npos)
            continue;
        // Family names in the map carry no style words of this kind, so they move into the style
        // bits: "Foo Bold Italic" with style 0 becomes "Foo" with style 3. The erased lengths, 5
        // and 7, include the leading space.
        std::string bare = name;
        int bareStyle = style;
        size_t at = bare.find(" Bold");
        if (at != std::string::npos)
        {
            bare.erase(at, 5);
            bareStyle |= 1;
        }
        at = bare.find(" Italic");
        if (at != std::string::npos)
        {
            bare.erase(at, 7);
            bareStyle |= 2;
        }
        if (FontFace* face = FaceCache::GetFaceWithCharacter(cache, FontFaceKey{ bare, bareStyle }, fallbacks, code))
            return face;
    }
    for (const std::string& name : SystemFallbackFontNames())
        if (FontFace* face = FaceCache::GetFaceWithCharacter(cache, FontFaceKey{ name, style }, fallbacks, code))
            return face;
    return nullptr;
}

void Font::CloseFaces()
{
    // One face may sit under two keys only when both came from this font's
    // data; each key opened its own face, so each is closed once.
    for (auto& entry : m_FaceCache)
        CloseFontFace(entry.second);
    m_FaceCache.clear();
}

void Font::LoadFaceFromFontData()
{
    // A font without data of its own relies on its names and the system fonts.
    if (m_FontData.empty())
        return;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(m_FontData.data());
    FontFace* face = OpenFontFaceFromMemory(data, m_FontData.size(), 0);
    if (face == nullptr)
    {
        LogString(kLogModeError, "Failed to load font from memory");
        return;
    }
    FontFaceInfo info = ReadFontFaceInfoOf(face);
    const std::string family = info.hasFamilyName ? info.familyName : std::string("Unreadeable font name.");
    // The search goes through the names in order, so the family of the font's own data is put
    // first unless it is there already.
    if (m_FontNames.empty() || std::string(m_FontNames[0].c_str(), m_FontNames[0].size()) != family)
        m_FontNames.insert(m_FontNames.begin(), EngineString(family.c_str()));
    const int style = FontFaceStyleBits(face);
    // Takes over the new face and closes the one it replaces, so loading again does not leak.
    auto put = [this](const FontFaceKey& key, FontFace* value) {
        auto existing = m_FaceCache.find(key);
        if (existing != m_FaceCache.end())
        {
            CloseFontFace(existing->second);
            existing->second = value;
        }
        else
            m_FaceCache.emplace(key, value);
    };
    put(FontFaceKey{ family, style }, face);
    // Data holding only a bold face is also entered under style 0. A plain request then finds this
    // font's own face instead of moving on to the next name.
    if (style != 0)
        if (FontFace* regular = OpenFontFaceFromMemory(data, m_FontData.size(), 0))
            put(FontFaceKey{ family, 0 }, regular);
}

// Renders one glyph into out, which is cleared first, so a false return from the checks here
// leaves it empty.
bool Font::RenderGlyph(int code, int size, int style, RenderedGlyph& out)
{
    out = RenderedGlyph();
    if (size == 0)
        size = m_FontSize;
    // Sizes come from scripts and files: beyond the cap no glyph is made.
    if (size <= 0 || size > kMaxFontMetric || !FontLibraryReady())
        return false;
    FontFace* face = FaceCache::FindFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, style, (uint32_t)code);
    if (face == nullptr)
    {
        Object* (*builtin)() = Registered<TextSlots>().GetBuiltinFont;
        Object* builtinObject = builtin != nullptr ? builtin() : nullptr;
        // The slot returns a plain Object, so the class is checked before the downcast.
        Font* builtinFont = builtinObject != nullptr && builtinObject->DynamicClassID() == kClassFont
                                ? static_cast<Font*>(builtinObject)
                                : nullptr;
        if (builtinFont == nullptr)
            return false;
        // Searches for this font's names again, but with the built-in font's cache and fallbacks.
        // Faces opened here are stored in, and later closed by, the built-in font.
        face = FaceCache::FindFaceForCharacter(builtinFont->m_FaceCache, m_FontNames, builtinFont->m_FallbackFonts,
                                               style, (uint32_t)code);
        if (face == nullptr)
            return false;
    }
    // Size, style, rendering mode and ascent come from this font even when the face belongs to
    // another one.
    return RenderFontFaceGlyph(face, (uint32_t)code, size, style, m_FontRenderingMode, m_Ascent, out);
}
