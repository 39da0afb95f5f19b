// The dynamic font's glyph texture: packing rendered glyphs into D x D cells
// of the texture, rebuilding it when full and growing it when a rebuild
// still does not fit; also the rich-text format stack.
#include "runtime/text/Font.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/object/Object.h"
#include "runtime/text/FreeTypeAdapter.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/TextRegistrations.h"

#include <algorithm>
#include <vector>

// Packs rendered glyphs into one Alpha8 texture and keeps the records that map a character, size
// and style to its place there. RequestCharacters walks the text with a TextFormatStack and hands
// missing glyphs to AddCharacterToTexture, which fills one square cell at a time. When that fails,
// the first answer is a rebuild at the same size with the characters used this frame; later
// failures grow the texture and rebuild again. All steps share the packer state (used rectangles,
// free corners, cursor, cell index), which is valid only for the current cell. After a rebuild the
// text meshes are refreshed and the outermost request reports it to script.
int& FontRebuildNestingCounter();

namespace
{
const char kTextureTooLarge[] = "Failed to generate dynamic font texture, because all the needed characters do not fit "
                                "onto a single texture. Try using less text or a smaller font size.";

// Smallest power of two not below value, at most 2^30: 160 gives 256, and 1 or less gives 1. The
// callers pass a multiple of an int size, so the 64-bit shift has room to spare.
int NextPowerOfTwo(int64_t value)
{
    int64_t p = 1;
    while (p < value)
        p <<= 1;
    return (int)std::min<int64_t>(p, 1 << 30);
}

// The class ID is compared exactly before the static_cast, so a reference to another kind of
// texture yields null, just as an unresolved one does.
Texture2D* ResolveTexture2D(const PPtr<Texture>& reference)
{
    Texture* texture = reference.Resolve();
    return texture != nullptr && texture->DynamicClassID() == kClassTexture2D ? static_cast<Texture2D*>(texture) : nullptr;
}
} // namespace

void TextFormatStack::ApplyTag(const RichTextTag& tag)
{
    // A closing tag pops the top entry without comparing kinds. It relies on a properly nested tag
    // list, which RichTextParser::Parse ensures by dropping unbalanced ones.
    if ((tag.flags & 0x8000) != 0)
    {
        // The first entry stays: an unmatched closing tag cannot empty the stack.
        if (m_Depth > 1)
            Pop();
        return;
    }
    // Starting from a copy of the top lets a tag change only its own fields: italic inside bold
    // gives style 1 | 2 = 3 and keeps colour and size.
    TextFormatEntry entry = Top();
    if ((tag.flags & 1) != 0)
        entry.style |= 1;
    if ((tag.flags & 2) != 0)
        entry.style |= 2;
    if ((tag.flags & 4) != 0)
        entry.color = tag.color;
    if ((tag.flags & 8) != 0)
        entry.size = tag.size;
    if ((tag.flags & 16) != 0)
        entry.materialIndex = tag.materialIndex;
    // Pushed even when no field changed, so that each opening tag has exactly one entry for its
    // closing tag to pop.
    Push(entry);
}

// Starts an empty cell with the single free corner (0, 0). The cursor must be set again here
// because clearing the corners invalidates it.
void Font::ResetGlyphPacker()
{
    m_UsedRects.clear();
    m_Corners.clear();
    m_Corners.insert(Corner{ 0, 0 });
    m_CornerCursor = m_Corners.begin();
}

// Forgets all packed characters and blanks the texture at the current m_TextureWidth x
// m_TextureHeight. False means that there is no usable texture: the size passed the limit, the
// reference is not a Texture2D, or the storage could not be made.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    // The records go first and the lookup is rebuilt from the empty list; otherwise characters
    // would be found at places that are about to be blanked.
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const int limit = std::min(GetGfxCaps().maxTextureSize, 4096);
    // This is also what ends the growing in RequestCharacters: once a doubled side passes the
    // limit, the size is pulled back and the request fails.
    if (m_TextureWidth > limit || m_TextureHeight > limit)
    {
        LogString(kLogModeError, kTextureTooLarge);
        m_TextureWidth = m_TextureHeight = limit;
        return false;
    }
    Texture2D* texture = ResolveTexture2D(m_Texture);
    if (texture == nullptr)
        return false;
    texture->SetDeviceCopyOnly(true);
    // Storage is made anew only when the size differs or nothing was uploaded yet; a rebuild at
    // the same size keeps the texture.
    if (!(texture->ReadDataWidth() == m_TextureWidth && texture->ReadDataHeight() == m_TextureHeight &&
          texture->IsUploaded()))
    {
        if (!texture->ResetFormatAndSize(m_TextureWidth, m_TextureHeight, kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->RegenerateMipsAndSend();
    }
    // One byte per texel. The zeros matter because AddCharacterToTexture uploads only the glyph's
    // own pixels: old texels would otherwise show through in the padding and spacing around new
    // glyphs.
    const size_t bytes = (size_t)m_TextureWidth * (size_t)m_TextureHeight;
    std::vector<uint8_t> zeros(bytes, 0);
    CurrentGfxDevice().TransferTexture2DRegion(texture->GetTextureID(), zeros.data(), (int)bytes, 0, 0, 0, m_TextureWidth,
                                               m_TextureHeight, kTexFormatAlpha8, texture->DeviceColorSpace());
    ResetGlyphPacker();
    m_CellIndex = 0;
    // The cell holds about eight glyphs of the font's size per side: size 20 gives 160, rounded up
    // to 256. It does not shrink from an earlier value unless the texture width caps it.
    m_CellSize = std::min(m_TextureWidth, std::max(m_CellSize, NextPowerOfTwo(8 * (int64_t)m_FontSize)));
    return true;
}

// Coordinates are relative to the current cell. The overlap test is strict, so rectangles may
// touch: one at x = 0 with width 10 leaves x = 10 free.
bool Font::IsRectFree(int x, int y, int w, int h) const
{
    if (x < 0 || y < 0 || x + w > m_CellSize || y + h > m_CellSize)
        return false;
    for (const UsedRect& u : m_UsedRects)
        if (x < u.x + u.w && y < u.y + u.h && u.x < x + w && u.y < y + h)
            return false;
    return true;
}

// Renders one glyph, finds it a place, uploads it and records it. False means no room in the
// current or remaining cells; nothing has been uploaded or recorded then, and the caller must
// rebuild or grow.
bool Font::AddCharacterToTexture(int code, int size, int style)
{
    RenderedGlyph glyph;
    RenderGlyph(code, size, style | (int)m_DefaultStyle, glyph);
    int width = glyph.width, rows = glyph.rows, pitch = glyph.pitch;
    const uint8_t* pixels = glyph.pixels;
    bool flipped = false;
    std::vector<uint8_t> stored;
    // Wide glyphs are stored turned so that packed bitmaps are at least as tall as wide. Output
    // row r is source column width - 1 - r read from the bottom up: a 3 x 2 glyph becomes 2 x 3,
    // and its first texel is the source's last. The flipped flag goes into the record so that the
    // quad can undo it.
    if (pixels != nullptr && width > rows)
    {
        stored.resize((size_t)width * rows);
        for (int r = 0; r < width; ++r)
            for (int c = 0; c < rows; ++c)
                stored[(size_t)r * rows + c] = pixels[(size_t)(rows - 1 - c) * pitch + (width - 1 - r)];
        std::swap(width, rows);
        pitch = width;
        flipped = true;
        pixels = stored.data();
    }
    else if (pixels != nullptr && pitch > width)
    {
        // The upload is told only width and rows, so the rows must lie end to end; the bytes that
        // fill up each source row are dropped here.
        stored.resize((size_t)width * rows);
        for (int r = 0; r < rows; ++r)
            std::copy(pixels + (size_t)r * pitch, pixels + (size_t)r * pitch + width, stored.begin() + (size_t)r * width);
        pitch = width;
        pixels = stored.data();
    }
    else if (pixels == nullptr)
        width = rows = pitch = 0;
    const int p = m_CharacterPadding;
    // The quad grows by the padding on every side. The height is negative (the quad runs down from
    // y), hence + p on y and - 2 * p on h.
    const Rectf vert(glyph.x - p, glyph.y + p, glyph.w + 2 * p, glyph.h - 2 * p);
    // Spacing is reserved in the packed rectangle only; neither the quad nor the texture
    // coordinates include it.
    const int s = m_CharacterSpacing;
    const int w = width + s + 2 * p;
    const int h = rows + s + 2 * p;

    // A rectangle larger than a cell fits none: answer at once instead of
    // walking every cell of the texture.
    if (w > m_CellSize || h > m_CellSize)
        return false;
    int x = 0, y = 0;
    for (;;)
    {
        bool taken = false;
        const bool fromStart = m_CornerCursor == m_Corners.begin();
        // First pass: from the cursor to the end, which saves testing the earlier corners again
        // for every glyph.
        for (auto it = m_CornerCursor; it != m_Corners.end(); ++it)
            if (IsRectFree(it->x, it->y, w, h))
            {
                x = it->x, y = it->y;
                m_CornerCursor = m_Corners.erase(it);
                taken = true;
                break;
            }
        // Second pass over all corners, needed because new corners can sort before the cursor. It
        // is skipped when the first pass already began at the start.
        if (!taken && !fromStart)
            for (auto it = m_Corners.begin(); it != m_Corners.end(); ++it)
                if (IsRectFree(it->x, it->y, w, h))
                {
                    x = it->x, y = it->y;
                    m_CornerCursor = m_Corners.erase(it);
                    taken = true;
                    break;
                }
        if (taken)
            break;
        const int cells = (m_TextureWidth / m_CellSize) * (m_TextureHeight / m_CellSize);
        // Moving on drops the old cell's corners, so its leftover gaps stay unused until the next
        // rebuild. The glyph is known to fit an empty cell, so the retry finds corner (0, 0).
        if (m_CellIndex + 1 < cells)
        {
            ++m_CellIndex;
            ResetGlyphPacker();
            continue;
        }
        return false;
    }
    // Closes gaps by sliding towards lower x, then lower y, one texel at a time. The slide stops
    // at 1; coordinate 0 is reached only through a corner that lies there.
    while (x - 1 >= 1 && IsRectFree(x - 1, y, w, h))
        --x;
    while (y - 1 >= 1 && IsRectFree(x, y - 1, w, h))
        --y;
    m_UsedRects.push_back(UsedRect{ x, y, w, h });
    // The cursor already stands on the corner after the taken one; set
    // iterators survive the insertions.
    m_Corners.insert(Corner{ x + w, y });
    m_Corners.insert(Corner{ x, y + h });

    // Cells are numbered row by row. With width 512 and cell size 256, index 3 gives origin 768: x
    // = 768 % 512 = 256 and y = 768 / 512 * 256 = 256. This holds as long as the cell size divides
    // the width.
    const int64_t cellOrigin = (int64_t)m_CellIndex * m_CellSize;
    const int tx = x + (int)(cellOrigin % m_TextureWidth);
    const int ty = y + (int)(cellOrigin / m_TextureWidth) * m_CellSize;
    if (pixels != nullptr && width * rows != 0)
        if (Texture2D* texture = ResolveTexture2D(m_Texture))
            CurrentGfxDevice().TransferTexture2DRegion(texture->GetTextureID(), pixels, rows * pitch, 0, tx + p, ty + p,
                                                       width, rows, kTexFormatAlpha8, texture->DeviceColorSpace());
    // Begins at the far edge in y with a negative height, matching the quad's downward direction.
    // With ty = 0, 10 rows, padding 1 and height 256, it starts at 12/256 and spans -12/256.
    const Rectf uv((float)tx / (float)m_TextureWidth, (float)(ty + rows + 2 * p) / (float)m_TextureHeight,
                   (float)(width + 2 * p) / (float)m_TextureWidth, -(float)(rows + 2 * p) / (float)m_TextureHeight);
    // Glyphs without pixels are recorded too, with a size made of padding alone, so their advance
    // is kept.
    AddCharacterInfo(uv, vert, glyph.advance, code, flipped, size, style);
    return true;
}

// Doubles the shorter side, or the height when equal: 256 x 256, 256 x 512, 512 x 512. Only the
// numbers change here; ResetCachedTexture must follow to apply them.
void Font::GrowTexture(int largestSize)
{
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    // Makes cells big enough for the largest size requested: 100 gives 400, rounded up to 512, but
    // no more than the texture width.
    m_CellSize = std::min(m_TextureWidth, std::max(m_CellSize, NextPowerOfTwo(4 * (int64_t)largestSize)));
}

// The text itself followed by every character used this frame, with sizes and styles as parallel
// arrays. It must run before ResetCachedTexture, which clears the records it reads.
std::vector<uint16_t> Font::BuildReRequestList(const uint16_t* text, int length, std::vector<int>& sizes,
                                               std::vector<int>& styles)
{
    const int frame = TextFrameCount();
    std::vector<uint16_t> out(text, text + length);
    // -1 marks the characters of the text, whose size and style come from the tag stack; the
    // appended ones carry their own.
    sizes.assign(length, -1);
    styles.assign(length, -1);
    for (const CharacterInfo& entry : m_CharacterRects)
        if (entry.lastUsedFrame == frame)
        {
            out.push_back((uint16_t)entry.index);
            sizes.push_back(entry.size);
            styles.push_back(entry.style);
        }
    return out;
}

bool Font::RequestCharacters(const uint16_t* text, int length, int size, int style, const RichTextTag* tags, int tagCount)
{
    if (!IsDynamic())
        return true;
    if (m_Texture.Resolve() == nullptr && !ResetCachedTexture())
        return false;
    std::vector<uint16_t> reRequest;
    std::vector<int> sizes, styles;
    bool rebuilt = false;
    int largestSize = 0;
    const uint16_t* current = text;
    int currentLength = length;
    for (bool restart = true; restart;)
    {
        restart = false;
        TextFormatStack stack;
        TextFormatEntry first;
        first.style = style;
        first.size = size;
        stack.Push(first);
        int nextTag = 0;
        for (int f = 0; f < currentLength; ++f)
        {
            // Several tags may follow each other, so the loop goes on after skipping one: a tag at
            // 0 of length 3 moves f to 3, where the next may begin. Positions stay right for the
            // re-request list because it starts with the same text.
            while (nextTag < tagCount && tags[nextTag].position <= f)
            {
                stack.ApplyTag(tags[nextTag]);
                f += std::max(tags[nextTag].length, 0);
                ++nextTag;
            }
            if (f >= currentLength)
                break;
            int charSize = stack.Top().size;
            int charStyle = stack.Top().style;
            if (!sizes.empty() && sizes[f] != -1)
            {
                charSize = sizes[f];
                charStyle = styles[f];
            }
            if (charSize == 0)
                charSize = m_FontSize;
            // Kept across restarts, so GrowTexture sees the largest size met in any pass.
            largestSize = std::max(largestSize, charSize);
            const int code = current[f];
            if (code > 31 && !LookupCharacter(code, charSize, charStyle))
                if (!AddCharacterToTexture(code, charSize, charStyle))
                {
                    // The list is built only once. On later failures the records hold just what
                    // the current pass packed, while reRequest still names everything needed.
                    if (!rebuilt)
                    {
                        reRequest = BuildReRequestList(text, length, sizes, styles);
                        current = reRequest.data();
                        currentLength = (int)reRequest.size();
                        rebuilt = true;
                    }
                    else
                        GrowTexture(largestSize);
                    if (!ResetCachedTexture())
                        return false;
                    // The reset has thrown away the glyphs packed so far, so the walk starts over
                    // from the first character with a fresh format stack.
                    restart = true;
                    break;
                }
        }
    }
    if (rebuilt)
    {
        int& nesting = FontRebuildNestingCounter();
        // Refreshing text can request characters and rebuild again. Such an inner call finds the
        // counter above zero after its own decrement and leaves the notification to the outermost
        // one.
        ++nesting;
        // Cached meshes hold texture coordinates of the old packing, so they go before the refresh
        // makes new ones.
        ClearCachedTextMeshes();
        RefreshAllTextMeshes();
        --nesting;
        if (nesting == 0)
            InvokeTextureRebuilt();
    }
    return true;
}

void Font::InvokeTextureRebuilt()
{
    void (*invoke)(Object&) = Registered<TextSlots>().InvokeTextureRebuilt;
    if (invoke == nullptr)
        return;
    // The layout that rebuilt the texture goes on with this font and its text
    // object after the script returns: nothing may go before the frame ends.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    const bool assetsWereForbidden = IsAssetDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    SetAssetDestroyImmediateForbidden(true);
    invoke(*this);
    SetAssetDestroyImmediateForbidden(assetsWereForbidden);
    SetDestroyImmediateForbidden(wasForbidden);
}
