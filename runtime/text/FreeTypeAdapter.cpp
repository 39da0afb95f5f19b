// FreeType behind the engine: the library with our memory hooks, faces and
// glyph rendering. Debian's FreeType is the only one used; no copy is built.
#include "runtime/text/FreeTypeAdapter.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <cmath>

// Runs FreeType on the engine's allocator, opens and closes faces, and renders single glyphs to
// one byte per pixel. InitFontLibraryWithHooks must succeed before a face can be opened, and faces
// must be closed before DoneFreeTypeLibrary, which destroys those left open. A rendered glyph's
// pixels belong to the face's glyph slot or to one grey bitmap shared by all faces, so they must
// be used or copied before the next render.
struct FontFace
{
    FT_Face face;
};

namespace
{
FT_Library gLibrary = nullptr;
FT_Memory gMemoryRecord = nullptr;
FT_Bitmap gGreyBitmap;
bool gGreyBitmapMade = false;

// Out of memory comes back as null, which FreeType turns into an error code for its caller.
// FontRealloc follows the same rule, and all three hooks must use the same label.
void* FontAlloc(FT_Memory, long size)
{
    return LabelAllocAligned((size_t)size, 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void FontFree(FT_Memory, void* block) { LabelFree(block, kMemFont); }
void* FontRealloc(FT_Memory, long, long newSize, void* block)
{
    return LabelRealloc(block, (size_t)newSize, 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
} // namespace

// Calling it again after success does nothing and returns 0. The globals are set only at the end,
// so FontLibraryReady does not report a half-built library.
int InitFontLibraryWithHooks()
{
    if (gLibrary != nullptr)
        return 0;
    // FreeType keeps a pointer to this record and allocates through it, so it lives on the heap
    // until the library is gone.
    FT_Memory memory = (FT_Memory)LabelAllocAligned(sizeof(*memory), 16, kMemFont, kAllocateOptionReturnNullIfOutOfMemory,
                                                    __FILE__, __LINE__);
    if (memory == nullptr)
    {
        LogString(kLogModeError, "FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    memory->user = nullptr;
    memory->alloc = FontAlloc;
    memory->free = FontFree;
    memory->realloc = FontRealloc;
    FT_Library library = nullptr;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        LabelFree(memory, kMemFont);
        return error;
    }
    // FT_New_Library gives a library without modules; without this step there would be no driver
    // to open a font and no rasterizer.
    FT_Add_Default_Modules(library);
    gLibrary = library;
    gMemoryRecord = memory;
    return 0;
}

// Tears down in reverse order of creation; a second call finds everything null and does nothing.
void DoneFreeTypeLibrary()
{
    // The grey bitmap's buffer is freed through the library's memory, so this comes before
    // FT_Done_Library.
    if (gGreyBitmapMade && gLibrary != nullptr)
        FT_Bitmap_Done(gLibrary, &gGreyBitmap);
    gGreyBitmapMade = false;
    if (gLibrary == nullptr)
        return;
    FT_Done_Library(gLibrary);
    // Last, because FT_Done_Library still frees its blocks through this record.
    LabelFree(gMemoryRecord, kMemFont);
    gLibrary = nullptr;
    gMemoryRecord = nullptr;
}

bool FontLibraryReady() { return gLibrary != nullptr; }

namespace
{
// Turns FreeType's result into the handle the engine holds, or null on error. The handle owns the
// face from here on; CloseFontFace releases both.
FontFace* WrapFace(FT_Error error, FT_Face face)
{
    if (error != 0 || face == nullptr)
        return nullptr;
    FontFace* wrapped = QORTA_NEW(FontFace, kMemFont)();
    wrapped->face = face;
    return wrapped;
}
} // namespace

FontFace* OpenFontFaceFromMemory(const uint8_t* data, size_t size, int faceIndex)
{
    if (gLibrary == nullptr || data == nullptr || size == 0)
        return nullptr;
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(gLibrary, data, (FT_Long)size, faceIndex, &face);
    return WrapFace(error, face);
}

FontFace* OpenFontFaceFromFile(const char* path, int faceIndex)
{
    if (gLibrary == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Face(gLibrary, path, faceIndex, &face);
    return WrapFace(error, face);
}

void CloseFontFace(FontFace* face)
{
    if (face == nullptr)
        return;
    // The FreeType face goes first, while the wrapper that holds its pointer still exists. The
    // wrapper was built with the Font label and is freed with it.
    FT_Done_Face(face->face);
    face->~FontFace();
    LabelFree(face, kMemFont);
}

FontFaceInfo ReadFontFaceInfoOf(FontFace* face)
{
    FontFaceInfo info;
    FT_Face f = face->face;
    info.faceCount = (int)f->num_faces;
    info.styleFlags = (int)f->style_flags;
    info.faceFlags = (int)f->face_flags;
    // FreeType may have no family name; hasFamilyName tells that case from an empty name. The
    // names are copied into strings, so the result outlives the face.
    if (f->family_name != nullptr)
    {
        info.hasFamilyName = true;
        info.familyName = f->family_name;
    }
    if (f->style_name != nullptr)
        info.styleName = f->style_name;
    return info;
}

// The two numberings are crossed: FreeType has italic as 1 and bold as 2, while the engine has
// bold as 1 and italic as 2. A face flagged 1 by FreeType returns 2 here.
int FontFaceStyleBits(FontFace* face)
{
    const long flags = face->face->style_flags;
    return ((flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0) | ((flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0);
}

unsigned FontFaceGlyphIndex(FontFace* face, uint32_t code) { return FT_Get_Char_Index(face->face, code); }

// The result serves twice: FreeType reads it when loading, and RenderFontFaceGlyph takes the
// render mode from bits 16 to 19, where FT_LOAD_TARGET_MONO keeps its value.
int32_t LoadFlagsForRenderingMode(int mode)
{
    switch (mode)
    {
        case 0:
        case 3: return FT_LOAD_NO_HINTING;
        case 1: return FT_LOAD_DEFAULT;
        case 2: return FT_LOAD_TARGET_MONO;
        default:
            LogString(kLogModeError, "Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// 26.6 has 64 units per pixel at 72 dpi: size 16 gives 1024.
int32_t CharacterHeight26Dot6(int size) { return (int32_t)((float)size * 64.0f); }

// Rounds to whole pixels, halves upwards: 600 / 64 = 9.375 gives 9, 608 / 64 = 9.5 gives 10.
float AdvanceFromMetric(long metric) { return (float)std::floor((double)metric / 64.0 + 0.5); }

bool RenderFontFaceGlyph(FontFace* face, uint32_t code, int size, int requestedStyle, int renderingMode, float ascent,
                         RenderedGlyph& out)
{
    // Cleared first, so a false return leaves an empty glyph instead of the previous one.
    out = RenderedGlyph();
    FT_Face f = face->face;
    const int faceStyle = FontFaceStyleBits(face);
    FT_Matrix transform;
    // 16.16 values: 0x14000 stretches x by 1.25 for bold, and 0x4000 adds a quarter of y to x for
    // italic, moving a point 8 pixels up by 2 to the right. A style that the face already has is
    // not applied twice.
    transform.xx = (requestedStyle & 1) != 0 && (faceStyle & 1) == 0 ? 0x14000 : 0x10000;
    transform.xy = (requestedStyle & 2) != 0 && (faceStyle & 2) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    // The transform stays with the face, so it is set on every call, even to identity, to undo
    // that of the previous glyph.
    FT_Set_Transform(f, &transform, nullptr);
    if (FT_Set_Char_Size(f, 0, CharacterHeight26Dot6(size), 72, 72) != 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(f, code);
    // Index 0 is FreeType's answer for a character the face lacks; returning here avoids drawing
    // the font's placeholder shape.
    if (index == 0)
        return false;
    const int32_t loadFlags = LoadFlagsForRenderingMode(renderingMode);
    if (FT_Load_Glyph(f, index, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = f->glyph;
    // Glyphs that the font stores as bitmaps are loaded ready-made; only outlines need rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
        if (FT_Render_Glyph(slot, (FT_Render_Mode)((loadFlags >> 16) & 15)) != 0)
            return false;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!gGreyBitmapMade)
        {
            FT_Bitmap_Init(&gGreyBitmap);
            gGreyBitmapMade = true;
        }
        // Unpacks to one byte per pixel, with row lengths rounded up to a multiple of 4. That is
        // why pitch can exceed width and AddCharacterToTexture packs the rows.
        if (FT_Bitmap_Convert(gLibrary, bitmap, &gGreyBitmap, 4) != 0)
            return false;
        const int levels = gGreyBitmap.num_grays;
        // Converted values run from 0 to levels - 1 and are spread to 0..255: with 2 levels, 1
        // becomes 255. The test for more than one level keeps the division from being by zero.
        if (levels != 256 && levels > 1)
        {
            const size_t count = (size_t)gGreyBitmap.rows * (size_t)std::abs(gGreyBitmap.pitch);
            for (size_t i = 0; i < count; ++i)
                gGreyBitmap.buffer[i] =
                    (unsigned char)(int)((double)gGreyBitmap.buffer[i] * (1.0 / (levels - 1)) * 255.0);
        }
        bitmap = &gGreyBitmap;
    }
    out.width = (int)bitmap->width;
    out.rows = (int)bitmap->rows;
    out.pitch = std::abs(bitmap->pitch);
    out.x = (float)slot->bitmap_left;
    // Measured from the ascent line and growing upwards, with a negative height: top 12 and ascent
    // 14 give y = -2, and 10 rows reach down to -12.
    out.y = (float)slot->bitmap_top - ascent;
    out.w = (float)bitmap->width;
    out.h = -(float)bitmap->rows;
    out.advance = AdvanceFromMetric(slot->advance.x);
    // An empty glyph such as a space still succeeds: pixels stay null while the advance is set.
    if (out.width * out.rows != 0)
        out.pixels = bitmap->buffer;
    return true;
}
