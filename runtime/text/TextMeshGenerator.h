// TextMeshGenerator: one UTF-16 text set in a font becomes glyph quads (four
// vertices and six indices a character), pen positions, advances and lines,
// with wrapping at spaces, tab stops, kerning and per-line alignment. The
// space is y-down: the pen starts at (0, 0) and each line moves it down.
// With rich text on, the tag characters lay empty quads and change the
// format (style, colour, size, material); a quad tag lays an image quad.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/text/Font.h"

#include <cstdint>
#include <vector>

struct TextVertex
{
    Vector3f position;
    uint32_t color = 0xFFFFFFFF;
    Vector2f uv;
};

const int kMaxTextMeshCharacters = 16382;

struct TextMeshSettings
{
    uint32_t color = 0xFFFFFFFF;
    int fontSize = 0;
    float width = 0.0f;
    float height = 3.4e38f;
    bool richText = false;
    int fontStyle = 0;
    float lineSpacing = 1.0f;
    int alignment = 0;
    int tabSize = 4;
    bool pixelCorrect = false;
    float scale = 1.0f;
    bool keepGoing = false;
};

class TextMeshGenerator
{
public:
    TextMeshGenerator(const uint16_t* text, int length, Font& font, const TextMeshSettings& settings);
    bool Prepare();
    bool Generate();
    Rectf GetTextRect() const;

    const std::vector<TextVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    int GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<Vector2f>& GetPositions() const { return m_Positions; }
    const std::vector<float>& GetWidths() const { return m_Widths; }
    const std::vector<int>& GetLineStarts() const { return m_LineStarts; }
    const std::vector<float>& GetLineHeights() const { return m_LineHeights; }
    int GetCharacterCount() const { return m_Count; }
    float GetPenY() const { return m_PenY; }
    // The height of the line being laid out (the first line's after Prepare).
    float GetLineHeight() const { return m_LineHeight; }
    float GetMaxLineWidth() const { return m_MaxLineWidth; }

private:
    float Round(float v) const;
    void EmptyQuad(int i);
    bool CharacterStep(int i, int ch);
    void SpaceStep(int i);
    bool TabStep(int i);
    bool LineEndStep(int i, bool implied);
    void AlignRun(int from, int to, float width);
    void ShiftBaseline(int from, int to, float lineHeight, bool positionsToo);
    void MoveRun(int from, int to, float dx, float dy);
    void ResetLine(int i);
    // Skips the tag characters due at i (advancing i) and applies their format changes.
    void ApplyDueFormatChanges(int& i);
    void ImageQuad(int slot, const RichTextTag& quad);

    std::vector<uint16_t> m_Text;
    Font& m_Font;
    TextMeshSettings m_Settings;
    int m_EffectiveSize = 0;
    TextFormatStack m_Stack;
    std::vector<RichTextTag> m_FormatChanges;
    size_t m_NextFormatChange = 0;
    std::vector<TextVertex> m_Vertices;
    std::vector<uint16_t> m_Indices[8];
    int m_MaterialCount = 1;
    int m_Count = 0;
    int m_Previous = -1;
    float m_PenX = 0, m_PenY = 0;
    float m_LineHeight = 0, m_BaseLineHeight = 0;
    float m_LineWidth = 0, m_WordWidth = 0, m_MaxLineWidth = 0;
    int m_LineStart = 0, m_WordStart = 0, m_SpaceRunStart = 0;
    float m_SpaceRunStartX = 0, m_AfterSpaceX = 0;
    float m_PendingSpaceWidth = 0;
    int m_PendingSpaceCount = 0;
    float m_TabPixels = 0;
    std::vector<Vector2f> m_Positions;
    std::vector<float> m_Widths;
    std::vector<float> m_CharLineHeights;
    std::vector<int> m_LineStarts;
    std::vector<float> m_LineHeights;
    bool m_Fits = true;
};
