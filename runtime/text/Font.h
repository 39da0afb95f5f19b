// Font: the font asset every text renderer reads. A static font looks its
// characters up in stored tables; a dynamic font (m_ConvertCase -2) renders
// glyphs on demand through FreeType from its own data, its fallback fonts
// and the device's system fonts, and packs them into its glyph texture.
// Faces live in FontFaces.cpp, the glyph texture in FontTexture.cpp.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class Texture;
namespace Qorta
{
class Material;
}
struct FontFace;

enum : ClassID
{
    kClassFont = 128,
};

const int kDynamicFontConvertCase = -2;
// The largest size, spacing and padding a font takes: beyond it no glyph is
// rendered, so cell and texture arithmetic cannot overflow.
const int kMaxFontMetric = 4096;

// One character: stored as index, uv, vert, width, flipped (44 bytes);
// size, style and the last-used frame live only in memory.
struct CharacterInfo
{
    int32_t index = -1;
    Rectf uv{ 0, 0, 0, 0 };
    Rectf vert{ 0, 0, 0, 0 };
    float width = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;
    // Rendered by a dynamic font: present in the direct table even with a
    // zero advance (a character no face has), so it is not packed again.
    bool rendered = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t storedIndex = (uint32_t)index;
        transfer.Transfer(storedIndex, "index");
        index = (int32_t)storedIndex;
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.AlignTo4();
    }
};

// A kerning pair: (left, right) and the amount, in the order read.
typedef std::pair<std::pair<uint16_t, uint16_t>, float> KerningPair;
struct KerningTable : std::vector<KerningPair>
{
};
template<>
struct SerializeTraits<KerningTable> : ArraySerializeTraits<KerningTable, MapTypeString>
{
};

// A rich-text tag as the format stack reads it.
struct RichTextTag
{
    int position = 0;
    int length = 0;
    uint32_t color = 0xFFFFFFFF;
    int size = 0;
    int materialIndex = 0;
    // The image rectangle of a quad, in texture coordinates.
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    // 1 bold, 2 italic, 4 colour, 8 size, 16 material, 32 quad; 0x8000 closing.
    int flags = 0;
};

struct TextFormatEntry
{
    int32_t style = 0;
    uint32_t color = 0xFFFFFFFF;
    int32_t size = 0;
    int32_t materialIndex = 0;
    int32_t reserved0 = 0, reserved1 = 0;
    float scale0 = 1.0f, scale1 = 1.0f;
};

class TextFormatStack
{
public:
    void Push(const TextFormatEntry& entry)
    {
        if (m_Depth < kInlineDepth)
            m_Inline[m_Depth] = entry;
        else
            m_Deeper.push_back(entry);
        ++m_Depth;
    }
    void ApplyTag(const RichTextTag& tag);
    const TextFormatEntry& Top() const { return m_Depth <= kInlineDepth ? m_Inline[m_Depth - 1] : m_Deeper.back(); }
    size_t Depth() const { return m_Depth; }

private:
    void Pop()
    {
        if (m_Depth > kInlineDepth)
            m_Deeper.pop_back();
        --m_Depth;
    }

    // Rich text rarely nests deeper than this: those levels live here, so a
    // character request or a text mesh build allocates nothing for them.
    static constexpr size_t kInlineDepth = 8;
    TextFormatEntry m_Inline[kInlineDepth];
    size_t m_Depth = 0;
    std::vector<TextFormatEntry> m_Deeper;
};

// The key of a font face: family name and style bits (1 bold, 2 italic).
struct FontFaceKey
{
    std::string name;
    int style = 0;
    bool operator<(const FontFaceKey& o) const { return name != o.name ? name < o.name : style < o.style; }
};
// A face per key; an entry may hold none (a file that failed to open).
typedef std::map<FontFaceKey, FontFace*> FontFaceCache;

class Font : public NamedObject
{
public:
    typedef std::vector<CharacterInfo, StlAllocator<CharacterInfo, kMemFont>> CharacterArray;
    typedef std::vector<PPtr<Font>, StlAllocator<PPtr<Font>, kMemFont>> FontReferences;
    typedef std::vector<EngineString, StlAllocator<EngineString, kMemFont>> FontNames;
    typedef std::vector<char, StlAllocator<char, kMemFont>> FontData;

    Font(MemoryLabel label, int creationMode);
    ~Font() override;

    int DynamicClassID() const override { return kClassFont; }
    static const char* GetClassStringStatic() { return "Font"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Font)

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }

    // --- character queries
    int CharacterToIndex(int code) const;
    bool LookupCharacter(int code, int size, int style);
    bool HasCharacter(int code, int size, int style);
    bool GetCharacterRects(int code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped);
    float GetCharacterAdvance(int code, int size, int style);
    // LookupCharacter, then GetCharacterRects and GetCharacterAdvance, with
    // one search of the tables: the scripts' per-character query.
    bool LookupCharacterRectsAndAdvance(int code, int size, int style, Rectf& vert, Rectf& uv, bool& flipped, float& advance);
    float GetLineSpacingForSize(int size) const;
    float GetSizeForLineSpacing(float value) const;
    void RebuildCharacterLookup();
    void EnterCharacterInLookup(const CharacterInfo& entry);
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int code, bool flipped, int size, int style);
    void SetFontNames(const FontNames& names);

    // --- faces and glyphs (FontFaces.cpp)
    void LoadFaceFromFontData();
    bool RenderGlyph(int code, int size, int style, struct RenderedGlyph& out);
    FontFaceCache& GetFaceCache() { return m_FaceCache; }
    void CloseFaces();

    // --- the glyph texture (FontTexture.cpp)
    bool RequestCharacters(const uint16_t* text, int length, int size, int style, const RichTextTag* tags, int tagCount);
    bool ResetCachedTexture();
    bool AddCharacterToTexture(int code, int size, int style);
    void GrowTexture(int largestSize);
    void ResetGlyphPacker();
    bool IsRectFree(int x, int y, int w, int h) const;
    void InvokeTextureRebuilt();

    // --- fields
    const CharacterArray& GetCharacterRects() const { return m_CharacterRects; }
    void SetCharacterRects(const CharacterArray& rects)
    {
        m_CharacterRects = rects;
        RebuildCharacterLookup();
    }
    const KerningTable& GetKerningValues() const { return m_KerningValues; }
    KerningTable& GetKerningValuesForWrite() { return m_KerningValues; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float v) { m_LineSpacing = v; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float v) { m_Kerning = v; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float v) { m_PixelScale = v; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float v) { m_Ascent = v; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int v) { m_ConvertCase = v; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int v) { m_AsciiStartOffset = v; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int v) { m_CharacterSpacing = v; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int v) { m_CharacterPadding = v; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int v) { m_FontRenderingMode = v; }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(uint32_t v) { m_DefaultStyle = v; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> t) { m_Texture = t; }
    PPtr<Qorta::Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Qorta::Material> m) { m_DefaultMaterial = m; }
    const FontData& GetFontData() const { return m_FontData; }
    // The faces read the old bytes: they are closed first.
    void SetFontData(const FontData& data)
    {
        CloseFaces();
        m_FontData = data;
    }
    const FontNames& GetFontNames() const { return m_FontNames; }
    FontNames& GetFontNamesForWrite() { return m_FontNames; }
    const FontReferences& GetFallbackFonts() const { return m_FallbackFonts; }
    FontReferences& GetFallbackFontsForWrite() { return m_FallbackFonts; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetCellSize() const { return m_CellSize; }
    int GetCellIndex() const { return m_CellIndex; }

private:
    struct GlyphKey
    {
        uint32_t index;
        int32_t size;
        uint32_t style;
        bool operator<(const GlyphKey& o) const { return std::tie(index, size, style) < std::tie(o.index, o.size, o.style); }
    };
    struct Corner
    {
        int x, y;
        bool operator<(const Corner& o) const { return x + y != o.x + o.y ? x + y < o.x + o.y : x < o.x; }
    };
    struct UsedRect
    {
        int x, y, w, h;
    };

    // The shared rule of the size- and style-aware queries: the entry, or null.
    CharacterInfo* FindEntry(int code, int size, int style, bool& direct);
    std::vector<uint16_t> BuildReRequestList(const uint16_t* text, int length, std::vector<int>& sizes,
                                             std::vector<int>& styles);
    void ClampStoredMetrics();

    KerningTable m_KerningValues;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_FontSize = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Qorta::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    CharacterArray m_CharacterRects;
    std::map<GlyphKey, CharacterInfo> m_GlyphTable;
    std::vector<CharacterInfo> m_DirectTable;
    FontData m_FontData;
    FontNames m_FontNames;
    FontReferences m_FallbackFonts;
    // Glyph packer of dynamic fonts.
    std::vector<UsedRect> m_UsedRects;
    std::set<Corner> m_Corners;
    std::set<Corner>::iterator m_CornerCursor;
    int m_TextureWidth = 256;
    int m_TextureHeight = 256;
    int m_CellSize = 1;
    int m_CellIndex = 0;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int32_t m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;
};

void RegisterClass_Font();
// Regenerates the mesh of every live text mesh (after a glyph texture rebuild).
void RefreshAllTextMeshes();
// The font system's start-up and clean-up (FreeType and the system-font tables).
namespace FontSystem
{
void Initialize();
void Cleanup();
} // namespace FontSystem
// The process-wide glyph-texture rebuild nesting.
int FontRebuildNesting();

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    // The faces opened from the font data read its bytes, which a read
    // replaces: they are closed, and the next awakening opens them again.
    if constexpr (TransferFunction::kIsReading)
        CloseFaces();
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (IsDynamic() && !TransferFunction::kIsDescribingLayout && !TransferFunction::kIsRemapping)
    {
        // A dynamic font's table is made at run time: written empty, read and dropped.
        CharacterArray unused;
        transfer.Transfer(unused, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", kMetaFlag1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kMetaFlag1);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaFlag1);
    transfer.AlignTo4();
    transfer.Transfer(m_FontData, "m_FontData", kMetaFlag1);
    transfer.AlignTo4();
    float storedSize = (float)m_FontSize;
    transfer.Transfer(storedSize, "m_FontSize", kMetaFlag1);
    if constexpr (TransferFunction::kIsReading)
        m_FontSize = storedSize > 0.0f && storedSize < (float)kMaxFontMetric ? (int32_t)storedSize
                     : storedSize >= (float)kMaxFontMetric                  ? kMaxFontMetric
                                                                            : 0;
    transfer.Transfer(m_Ascent, "m_Ascent", kMetaFlag1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaFlag1);
    transfer.Transfer(m_FontNames, "m_FontNames", kMetaFlag1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaFlag1);
    transfer.AlignTo4();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    if constexpr (TransferFunction::kIsReading)
        ClampStoredMetrics();
}
