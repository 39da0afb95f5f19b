// The FreeType layer: the process-wide library over the engine's memory,
// faces opened from memory or system files, and one glyph rendered into
// 8-bit coverage. The only file that includes FreeType's headers is
// FreeTypeAdapter.cpp; everything else sees opaque faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct FontFace;

// FreeType style flags: bit 0 italic, bit 1 bold. Face flags: bit 0 scalable.
struct FontFaceInfo
{
    std::string familyName;
    std::string styleName;
    int styleFlags = 0;
    int faceFlags = 0;
    int faceCount = 0;
    bool hasFamilyName = false;
};

// A glyph as the dynamic font texture takes it; pixels stay valid until the
// next render.
struct RenderedGlyph
{
    const uint8_t* pixels = nullptr;
    int width = 0;
    int rows = 0;
    int pitch = 0;
    float x = 0, y = 0, w = 0, h = 0;
    float advance = 0;
};

// The engine's hooks under FreeType (allocations may fail, label "Font"),
// then FreeType's default modules. Returns FreeType's error code; 7 when the
// memory record could not be had.
int InitFontLibraryWithHooks();
void DoneFreeTypeLibrary();
bool FontLibraryReady();

// Null when FreeType refuses the data (a failed open is no face). The data
// must outlive the face.
FontFace* OpenFontFaceFromMemory(const uint8_t* data, size_t size, int faceIndex);
FontFace* OpenFontFaceFromFile(const char* path, int faceIndex);
void CloseFontFace(FontFace* face);
FontFaceInfo ReadFontFaceInfoOf(FontFace* face);
// Style bits of the face: 1 bold, 2 italic.
int FontFaceStyleBits(FontFace* face);
unsigned FontFaceGlyphIndex(FontFace* face, uint32_t code);

// Load flags of a rendering mode (0 and 3 no hinting, 1 the font's hinting,
// 2 hinting for one-bit output); others log "Unknown font rendering mode.".
int32_t LoadFlagsForRenderingMode(int mode);
// The 26.6 character height FreeType is asked for at a size (72 dpi).
int32_t CharacterHeight26Dot6(int size);
// The advance of a 26.6 advance metric.
float AdvanceFromMetric(long metric);

// Renders code with a 16.16 shear/stretch for the synthetic styles asked for
// that the face lacks. False: no glyph.
bool RenderFontFaceGlyph(FontFace* face, uint32_t code, int size, int requestedStyle, int renderingMode, float ascent,
                         RenderedGlyph& out);
