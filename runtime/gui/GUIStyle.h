// GUIStyle: how a GUI control looks, as plain data: a name, eight state
// records (background and text colour), four rect offsets, a font and the
// text settings. Scripts own styles, style states and rect offsets through
// managed objects; a state or offset may also live inside a style. The stored
// body is the one script fields and assets share; the clip offset is not
// stored. Drawing and measuring belong to the immediate-mode GUI.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>

class Texture2D;
class Font;
struct GUIContent;
struct CachedTextMesh;
struct Rectf;

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor{0.0f, 0.0f, 0.0f, 1.0f};

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};

const int kGUIStyleStateCount = 8; // m_Normal ... m_OnFocused
const int kGUIStyleOffsetCount = 4; // m_Border, m_Margin, m_Padding, m_Overflow

struct GUIStyle
{
    EngineString m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    PPtr<Font> m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset{0.0f, 0.0f};
    Vector2f m_ClipOffset{0.0f, 0.0f}; // not stored
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // State 0 (normal) to 7 (on focused), offset 0 (border) to 3 (overflow);
    // null for an index outside that range.
    GUIStyleState* GetStyleState(int index);
    RectOffset* GetRectOffset(int index);

    // --- measuring and state choice (runtime/gui/IMGUI/GUIStyleMeasure.cpp)
    // The state drawn for the flags: one counts only when its background resolves.
    const GUIStyleState& ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool guiEnabled) const;
    // r less the padding.
    Rectf ContentRect(const Rectf& rect) const;
    static void LayoutContent(const Rectf& contentRect, float imageWidth, float imageHeight, float textWidth,
                              float textHeight, int imagePosition, int alignment, const Vector2f& offset,
                              Rectf& imageRect, Rectf& textRect, Vector2f& contentSize);
    // The mesh a content's text lays out to in rect, in the given colour; null when none.
    CachedTextMesh* GetTextMesh(const Rectf& rect, const GUIContent& content, const ColorRGBAf& color) const;
    CachedTextMesh* GetTextMeshForLayout(const Rectf& rect, const GUIContent& content) const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const;
    int GetNumCharactersThatFitWithinWidth(const uint16_t* text, int length, float width) const;
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;
    float GetLineHeight() const;
    // The style's font, else the default GUI font, else the built-in font.
    Font* GetFont() const;
    static float GetCursorFlashOffset();

    // --- drawing on a repaint (runtime/gui/IMGUI/GUIStyleDraw.cpp)
    void Draw(const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    void DrawWithState(const Rectf& rect, const GUIContent& content, int controlID, bool on) const;
    void DrawWithTextSelection(const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus, bool drawAsComposition, int first, int last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const;
    void DrawBackground(const Rectf& rect, const GUIStyleState& chosen) const;
    void DrawContent(const Rectf& rect, const GUIContent& content, const GUIStyleState& chosen) const;
    void DrawTextMesh(const Rectf& textRect, CachedTextMesh& mesh) const;

    // --- the GUI's fonts (runtime/gui/IMGUI/GUIResources.cpp)
    // Null stores the built-in "Arial.ttf" (or none).
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    // "Couldn't load default font or font material!" when there is none.
    static Font* GetBuiltinFont();

    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.AlignTo4();
    transfer.Transfer(m_Normal, "m_Normal");
    transfer.Transfer(m_Hover, "m_Hover");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_Focused, "m_Focused");
    transfer.Transfer(m_OnNormal, "m_OnNormal");
    transfer.Transfer(m_OnHover, "m_OnHover");
    transfer.Transfer(m_OnActive, "m_OnActive");
    transfer.Transfer(m_OnFocused, "m_OnFocused");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.AlignTo4();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset", kVectorNodeMeta);
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.AlignTo4();
}
