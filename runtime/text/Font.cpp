// The font class: stored form, character tables and the queries.
#include "runtime/text/Font.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/TextRegistrations.h"

#include <cmath>
#include <cstring>

namespace
{
// Answers what a font knows about a character (its rectangles, advance and presence) and keeps the
// tables behind those answers. A request passes through CharacterToIndex and FindEntry, which turn
// code, size and style into either a slot of the 256-entry direct table or a key of the glyph map.
// Both tables hold copies of entries, filled by EnterCharacterInLookup, so edits to
// m_CharacterRects stay unseen until RebuildCharacterLookup runs. AwakeAfterLoad must follow a
// load: it converts old metrics, builds the tables and, for dynamic fonts, opens the face and
// resets the glyph texture.
const char kOverrideError[] = "Font size and style overrides are only supported for dynamic fonts.";
const char kNamesError[] = "Font.names can only be set for dynamic fonts.";
const char kNoNamesError[] = "Font does not contain font names!";

// Limits a value to 0..kMaxFontMetric: -3 becomes 0, 5000 becomes 4096.
int ClampMetric(int value) { return value < 0 ? 0 : value > kMaxFontMetric ? kMaxFontMetric : value; }
} // namespace

Font::Font(MemoryLabel label, int creationMode) : NamedObject(label, creationMode), m_DirectTable(256)
{
    // The packer starts with a single corner at the origin, and the cursor has to point into the
    // set from the beginning.
    m_Corners.insert(Corner{ 0, 0 });
    m_CornerCursor = m_Corners.begin();
}

Font::~Font()
{
    // The faces read the font data: they go first.
    CloseFaces();
}

Object* Font::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Font>(label, creationMode); }

void Font::RegisterClass()
{
    RegisterClassWithBase(kClassFont, kClassNamedObject, NamedObject::RegisterClass, "Font", sizeof(Font), Produce, false);
}

void RegisterClass_Font()
{
    RegisterClassCallbacks(kClassFont, Font::RegisterClass, FontSystem::Initialize, nullptr, FontSystem::Cleanup);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Font)

void Font::ResetToDefaults()
{
    // Only these four fields are set back; a m_ConvertCase of 0 also makes the font static.
    NamedObject::ResetToDefaults();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// Runs at the end of a reading Transfer, so spacing, padding and size from a file are in range
// before other code computes with them.
void Font::ClampStoredMetrics()
{
    m_CharacterSpacing = ClampMetric(m_CharacterSpacing);
    m_CharacterPadding = ClampMetric(m_CharacterPadding);
    m_FontSize = ClampMetric(m_FontSize);
}

// Maps a character code to a table index. With m_ConvertCase 1 and an offset of 32, 'a' (97)
// becomes 'A' (65) and then index 33. Other modes, the dynamic -2 among them, only subtract the
// offset.
int Font::CharacterToIndex(int code) const
{
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        // Case conversion works on the low byte taken as signed, so 200 becomes -56. Such an
        // index, read as unsigned, lies far beyond the direct table and is looked up in the glyph
        // map.
        code = (int8_t)(uint8_t)code;
        if (m_ConvertCase == 1 && code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        else if (m_ConvertCase == 2 && code >= 'A' && code <= 'Z')
            code += 'a' - 'A';
    }
    // The offset comes from files: wrap instead of overflowing.
    return (int)((uint32_t)code - (uint32_t)m_AsciiStartOffset);
}

CharacterInfo* Font::FindEntry(int code, int size, int style, bool& direct)
{
    // Size 0 stands for the font's own size in both tables. Doing this before the static check
    // lets a static font of size 16 accept a request for 16 without logging an error.
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        LogString(kLogModeError, kOverrideError);
        // A static font still answers after the error, with its plain character.
        size = 0;
        style = 0;
    }
    const int index = CharacterToIndex(code);
    direct = (uint32_t)index < 256u && size == 0 && style == 0;
    // A direct slot is returned even when empty, so a non-null result with direct set does not
    // prove that the character exists. Callers who need that test width and rendered.
    if (direct)
        return &m_DirectTable[index];
    auto found = m_GlyphTable.find(GlyphKey{ (uint32_t)index, size, (uint32_t)style });
    return found != m_GlyphTable.end() ? &found->second : nullptr;
}

// Tells whether the character is present and stamps its entry with the current frame.
// GetCharacterRects and GetCharacterAdvance leave the stamp alone.
bool Font::LookupCharacter(int code, int size, int style)
{
    bool direct = false;
    CharacterInfo* entry = FindEntry(code, size, style, direct);
    if (entry != nullptr && direct && entry->width == 0.0f && !entry->rendered)
    {
        // An empty direct slot: the glyph table may still hold the key.
        const int index = CharacterToIndex(code);
        auto found = m_GlyphTable.find(GlyphKey{ (uint32_t)index, 0, 0 });
        entry = found != m_GlyphTable.end() ? &found->second : nullptr;
    }
    if (entry == nullptr)
        return false;
    entry->lastUsedFrame = TextFrameCount();
    return true;
}

bool Font::HasCharacter(int code, int size, int style)
{
    // Dynamic fonts make glyphs on demand, so each code from 32 up counts as present without a
    // search for a face that has it.
    if (IsDynamic())
        return (uint32_t)code > 31u;
    return LookupCharacter(code, size, style);
}

bool Font::GetCharacterRects(int code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped)
{
    bool direct = false;
    const CharacterInfo* entry = FindEntry(code, size, style, direct);
    // Reached only for keys outside the direct table. An empty direct slot returns true with zero
    // rectangles.
    if (entry == nullptr)
    {
        vert = uv = Rectf{ 0, 0, 0, 0 };
        flipped = false;
        return false;
    }
    vert = entry->vert;
    uv = entry->uv;
    flipped = entry->flipped;
    return true;
}

float Font::GetCharacterAdvance(int code, int size, int style)
{
    bool direct = false;
    const CharacterInfo* entry = FindEntry(code, size, style, direct);
    // m_Kerning multiplies the advance: a width of 10 with 1.5 gives 15.
    return entry != nullptr ? m_Kerning * entry->width : 0.0f;
}

bool Font::LookupCharacterRectsAndAdvance(int code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped,
                                          float& advance)
{
    // No glyph is rendered past the size cap: the entry a request leaves
    // there (so that layout does not ask again) is no character for scripts.
    if (size > kMaxFontMetric)
        return false;
    bool direct = false;
    CharacterInfo* entry = FindEntry(code, size, style, direct);
    CharacterInfo* looked = entry;
    if (looked != nullptr && direct && looked->width == 0.0f && !looked->rendered)
    {
        // As LookupCharacter: the glyph table may hold the key; the rectangles
        // and advance still come from the entry the queries find.
        auto found = m_GlyphTable.find(GlyphKey{ (uint32_t)CharacterToIndex(code), 0, 0 });
        looked = found != m_GlyphTable.end() ? &found->second : nullptr;
    }
    if (looked == nullptr)
        return false;
    looked->lastUsedFrame = TextFrameCount();
    vert = entry != nullptr ? entry->vert : Rectf{ 0, 0, 0, 0 };
    uv = entry != nullptr ? entry->uv : Rectf{ 0, 0, 0, 0 };
    flipped = entry != nullptr && entry->flipped;
    advance = entry != nullptr ? m_Kerning * entry->width : 0.0f;
    return true;
}

// Scales the spacing in proportion to size: 20 at font size 16 gives 40 for size 32. A zero on
// either side returns the stored value, which also avoids dividing by a font size of 0.
float Font::GetLineSpacingForSize(int size) const
{
    if (size == 0 || m_FontSize == 0)
        return m_LineSpacing;
    return m_LineSpacing * (float)size / (float)m_FontSize;
}

// The inverse of GetLineSpacingForSize: with spacing 20 at font size 16, a value of 40 gives size
// 32.
float Font::GetSizeForLineSpacing(float value) const { return value * (float)m_FontSize / m_LineSpacing; }

// Duplicates differ by table: a later entry overwrites a direct slot, while emplace keeps the
// first entry of a glyph key.
void Font::EnterCharacterInLookup(const CharacterInfo& entry)
{
    if ((uint32_t)entry.index < 256u && entry.size == 0 && entry.style == 0)
    {
        m_DirectTable[entry.index] = entry;
        return;
    }
    m_GlyphTable.emplace(GlyphKey{ (uint32_t)entry.index, entry.size, (uint32_t)entry.style }, entry);
}

void Font::RebuildCharacterLookup()
{
    m_DirectTable.assign(256, CharacterInfo());
    m_GlyphTable.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        // An entry without an index takes its position in the array, and that number is written
        // back to the stored entry too.
        if (m_CharacterRects[i].index == -1)
            m_CharacterRects[i].index = (int32_t)i;
        EnterCharacterInLookup(m_CharacterRects[i]);
    }
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, int style)
{
    CharacterInfo entry;
    // Same wrapping subtraction as CharacterToIndex but without case conversion; the two agree for
    // dynamic fonts, which convert no case.
    entry.index = (int32_t)((uint32_t)code - (uint32_t)m_AsciiStartOffset);
    entry.uv = uv;
    entry.vert = vert;
    entry.width = advance;
    // Has to match the size rule of FindEntry, or a glyph added at the font's own size would never
    // be found.
    entry.size = size == m_FontSize ? 0 : size;
    entry.style = style;
    entry.lastUsedFrame = TextFrameCount();
    entry.flipped = flipped;
    entry.rendered = IsDynamic();
    m_CharacterRects.push_back(entry);
    EnterCharacterInLookup(entry);
}

void Font::SetFontNames(const FontNames& names)
{
    if (!IsDynamic())
    {
        LogString(kLogModeError, kNamesError);
        return;
    }
    // Sizes are compared before bytes, so memcmp stays within both strings. Setting equal names
    // returns early and keeps the packed glyphs.
    bool same = names.size() == m_FontNames.size();
    for (size_t i = 0; same && i < names.size(); ++i)
        same = names[i].size() == m_FontNames[i].size() &&
               memcmp(names[i].data(), m_FontNames[i].data(), names[i].size()) == 0;
    if (same)
        return;
    m_FontNames = names;
    ResetCachedTexture();
    // The reset dropped every glyph: a cached text mesh of this font would
    // draw whatever is packed next where its glyphs were.
    ClearCachedTextMeshes();
    RefreshAllTextMeshes();
}

void Font::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // A negative scale marks metrics still to be converted. With -16 and a texture 256 wide, scale
    // is 0.0625: rectangles become 16 by -16, and advances and line spacing grow 16 times. The
    // positive scale stored afterwards keeps a second awakening from converting again.
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = m_Texture.Resolve();
        if (texture == nullptr)
            if (Qorta::Material* material = m_DefaultMaterial.Resolve())
                texture = material->GetTexture(FastPropertyName("_MainTex"));
        const float scale = texture != nullptr && texture->ReadDataWidth() > 0
                                ? -m_PixelScale / (float)texture->ReadDataWidth()
                                : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& entry : m_CharacterRects)
        {
            entry.vert = Rectf{ 0, 0, 1.0f / scale, -1.0f / scale };
            entry.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    // Must come after the conversion, since the tables copy the entries.
    RebuildCharacterLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            LogString(kLogModeError, kNoNamesError);
            // Gives the face search at least one name. If the font data then holds another family,
            // LoadFaceFromFontData puts that family in front and this name stays second.
            m_FontNames.emplace_back("Arial");
        }
        LoadFaceFromFontData();
        ResetCachedTexture();
    }
    // Bit 0 of mode suppresses the mesh refresh; the tables and faces are still set up.
    if ((mode & 1) == 0)
        RefreshAllTextMeshes();
}
