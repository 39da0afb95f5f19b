// Finding the face that draws a character: the font's own faces, its
// fallback fonts' already loaded faces, then the device's system fonts
// through the process-wide family map.
#pragma once

#include "runtime/text/Font.h"
#include "runtime/text/FreeTypeAdapter.h"

#include <string>
#include <vector>

struct SystemFontLocation
{
    std::string path;
    int faceIndex = 0;
};
typedef std::map<FontFaceKey, SystemFontLocation> OsFontMap;

// The catalogue key of a font file: its last path component cut at its last ".".
std::string FileKeyOf(const std::string& path);
// Found flag, then what the catalogue or FreeType says of face j of a file.
bool ReadFontFaceInfo(const std::string& path, int faceIndex, FontFaceInfo& info);
// The family map of the system fonts, built on first use.
const OsFontMap& GetOsFontMap();
void ForgetOsFontMap();

// The face search of a font's cache: its own faces, its fallback fonts' loaded
// faces, then the system fonts.
namespace FaceCache
{
FontFace* GetFace(FontFaceCache& cache, const FontFaceKey& key, const Font::FontReferences& fallbacks);
FontFace* GetFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key, const Font::FontReferences& fallbacks,
                               uint32_t code);
FontFace* FindFaceForCharacter(FontFaceCache& cache, const Font::FontNames& names,
                               const Font::FontReferences& fallbacks, int style, uint32_t code);
} // namespace FaceCache

// Canonical style names: "Regular", "Bold", "Italic", "Bold Italic".
const char* CanonicalStyleName(int styleBits);
