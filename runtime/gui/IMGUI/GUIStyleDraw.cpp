// A style's drawing on a repaint: background, image and text in the snapped
// rect, masked by the clip texture; text selection, composition underline and
// cursor.
#include "runtime/core/math/Rectf.h"
#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/gui/IMGUI/GUIStyleSupport.h"
#include "runtime/gui/elements/DrawGUITexture.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshCache.h"

#include <algorithm>
#include <cmath>

namespace
{




// Draws a style in layers: background first, then any selection or cursor, then text and image.
// Draw and DrawWithTextSelection snap the rect to whole pixels and choose the style state;
// DrawWithState first works out hover, active and focus from the current event and then calls
// Draw. The mask is shared drawing state, set through SetGUIClipTextureMatrix before the pieces it
// applies to, so code that narrows it to the content puts the visible rect back. Colours are
// multiplied by the GUI state's tints on the way.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    // Rects that don't overlap get size 0 rather than a negative one, which is what DrawContent
    // tests for.
    return Rectf(left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f));
}

void DrawSolid(const Rectf& rect, const ColorRGBAf& color)
{
    DrawGUITexture(rect, BuiltinWhiteTexture(), GUIColorBytes(color), GUI::GetBlendMaterial());
}
} // namespace

void GUIStyle::Draw(const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    // A fixed size of 0 means none, and the caller's size is used.
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // The edges are rounded, not the size, so neighbours meet without a gap. With x 10.4 and width
    // 20.3 the edges are 10 and 31, and a rect starting at 30.7 also starts at 31.
    const float x0 = std::floor(rect.x + 0.5f), x1 = std::floor(rect.x + w + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f), y1 = std::floor(rect.y + h + 0.5f);
    const Rectf snapped(x0, y0, x1 - x0, y1 - y0);
    const GUIState& state = GetActiveGUIState();
    const Rectf& visible = state.clip.visibleRect;
    // Only the vertical direction is culled.
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    const bool hover = isHover && GUIHotControlStateInstance().hoverAllowed != 0;
    const GUIStyleState& chosen = ChooseState(hover, isActive, on, hasKeyboardFocus, state.enabled != 0);
    DrawBackground(snapped, chosen);
    DrawContent(snapped, content, chosen);
}

void GUIStyle::DrawWithState(const Rectf& rect, const GUIContent& content, int controlID, bool on) const
{
    GUIState& state = GetActiveGUIState();
    const int hot = GUIHotControlStateInstance().hotControl;
    const bool mouseInRect = GUIRectContains(rect, state.Event().mousePosition);
    const bool inClip = mouseInRect && state.clip.mouseInsideClip != 0;
    bool isHover = false;
    if (inClip)
    {
        state.mouseUsed = 1;
        // While some other control is hot, nothing else shows hover, even under the mouse.
        isHover = controlID == hot || hot == 0;
    }
    const bool hasKeyboardFocus = state.enabled != 0 && controlID == state.keyboardControl && state.windowFocus != 0;
    // The hot control looks pressed only while the mouse is over it; dragging off shows it
    // released though it stays hot.
    const bool isActive = controlID == hot && mouseInRect && state.enabled != 0;
    Draw(rect, content, isHover, isActive, on, hasKeyboardFocus);
    if (!content.tooltip.empty())
    {
        // The hot control keeps its tooltip after the mouse leaves it. Each call replaces the
        // text, so the last control drawn that qualifies wins.
        if (inClip || isActive || controlID == hot)
            GUIState::SetTooltip(state, content.tooltip);
        if (hasKeyboardFocus)
            GUIState::SetKeyboardTooltip(state, content.tooltip);
    }
}

void GUIStyle::DrawBackground(const Rectf& rect, const GUIStyleState& chosen) const
{
    const GUIState& state = GetActiveGUIState();
    // Set before the early return, so the mask is the visible rect afterwards even for a style
    // with no background.
    SetGUIClipTextureMatrix(state.clip.visibleRect);
    Texture2D* background = chosen.m_Background.Resolve();
    if (background == nullptr)
        return;
    ColorRGBAf color = state.color;
    if (state.enabled == 0)
        color.a *= 0.5f;
    // The state's background takes the GUI background colour.
    color = MultiplyColors(color, state.backgroundColor);
    // The overflow moves the edges outwards. With x 10, width 100, left 4 and right 6, the drawn
    // rect has x 6 and width 110.
    const Rectf grown(rect.x - (float)m_Overflow.m_Left, rect.y - (float)m_Overflow.m_Top,
                      rect.width + (float)(m_Overflow.m_Left + m_Overflow.m_Right),
                      rect.height + (float)(m_Overflow.m_Top + m_Overflow.m_Bottom));
    DrawGUITexture(grown, background, m_Border.m_Left, m_Border.m_Right, m_Border.m_Top, m_Border.m_Bottom, GUIColorBytes(color),
                   GUI::GetBlendMaterial());
}

void GUIStyle::DrawContent(const Rectf& rect, const GUIContent& content, const GUIStyleState& chosen) const
{
    const GUIState& state = GetActiveGUIState();
    ColorRGBAf imageColor = MultiplyColors(state.color, state.contentColor);
    // Built from the image colour before either is faded, so a disabled control halves each alpha
    // exactly once.
    ColorRGBAf textColor = MultiplyColors(imageColor, chosen.m_TextColor);
    if (state.enabled == 0)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    CachedTextMesh* mesh = nullptr;
    float textW = 0, textH = 0;
    // Image position 2 leaves out the text and 3 leaves out the image; a part left out enters the
    // layout below with size 0.
    if (m_ImagePosition != 2 && !content.text.empty())
        mesh = GetTextMesh(rect, content, textColor);
    if (mesh != nullptr)
    {
        textW = mesh->textRect.width;
        textH = mesh->textRect.height;
    }
    Texture* image = m_ImagePosition != 3 ? GUIContentImage(content) : nullptr;
    const float imageW = image != nullptr ? (float)image->ReadDataWidth() : 0.0f;
    const float imageH = image != nullptr ? (float)image->ReadDataHeight() : 0.0f;
    const Rectf inner = ContentRect(rect);
    Rectf imageRect, textRect;
    Vector2f size;
    LayoutContent(inner, imageW, imageH, textW, textH, m_ImagePosition, m_Alignment, m_ContentOffset, imageRect, textRect,
                  size);
    const Rectf& visible = state.clip.visibleRect;
    // The narrower mask is used only when the content is larger than the inner rect on some side;
    // otherwise the visible rect is enough.
    const bool clipped = m_TextClipping != 0 && (size.x > inner.width || size.y > inner.height);
    if (clipped)
    {
        const Rectf clip = Intersect(Rectf(inner.x + m_ContentOffset.x + m_ClipOffset.x,
                                           inner.y + m_ContentOffset.y + m_ClipOffset.y, inner.width, inner.height),
                                     visible);
        // Nothing would show. The mask has not been narrowed yet, so there is nothing to put back.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipTextureMatrix(clip);
    }
    else
        SetGUIClipTextureMatrix(visible);
    // A width of 0 marks a part that is absent, and nothing is drawn for it.
    if (textRect.width != 0.0f && mesh != nullptr)
        DrawTextMesh(textRect, *mesh);
    if (imageRect.width != 0.0f)
        DrawGUITexture(imageRect, image, GUIColorBytes(imageColor), GUI::GetBlendMaterial());
    // What is drawn next would otherwise still be cut to this element's content.
    if (clipped)
        SetGUIClipTextureMatrix(visible);
}

void GUIStyle::DrawTextMesh(const Rectf& textRect, CachedTextMesh& mesh) const
{
    Qorta::Material* material = GUI::GetClipTextMaterial();
    Font* font = CachedTextMesh::GetFont(mesh);
    if (material == nullptr || font == nullptr || !HasCurrentGfxDevice())
        return;
    static const FastPropertyName kColor("_Color");
    static const FastPropertyName kMainTex("_MainTex");
    // The colour is in the mesh's vertices.
    material->SetColor(kColor, ColorRGBAf(1, 1, 1, 1));
    // The font's own texture comes first, and its material's main texture serves only when that is
    // missing. It is set on every draw because all fonts share this one material.
    Texture* texture = font->GetTexture().Resolve();
    if (texture == nullptr)
        if (Qorta::Material* fontMaterial = font->GetMaterial().Resolve())
            texture = fontMaterial->GetTexture(kMainTex);
    material->SetTexture(kMainTex, texture);
    GfxDevice& device = CurrentGfxDevice();
    DeviceMatricesGuard matrices(device);
    const Vector2f offset = CachedTextMesh::GetAlignedOffset(mesh, textRect);
    // The text is placed by the view matrix, so the cached mesh can be drawn anywhere without
    // being rebuilt.
    const Matrix4x4f view = Matrix4x4f::FromTranslation(Vector3f(offset.x, offset.y, 0));
    device.AssignViewMatrix(view.GetPtr());
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material->SetPass(pass))
            CachedTextMesh::Draw(mesh, static_cast<const ChannelAssigns&>(*channels));
}

void GUIStyle::DrawCursor(const Rectf& rect, const GUIContent& content, int index, const ColorRGBAf& cursorColor) const
{
    const GUIState& state = GetActiveGUIState();
    if (state.enabled == 0)
        return;
    // Taking off the clip offset moves the cursor along with text that is scrolled inside the
    // field.
    const Vector2f p = GetCursorPixelPosition(rect, content, index) - m_ClipOffset;
    DrawSolid(Rectf(p.x, p.y, 1, GetLineHeight()), MultiplyColors(cursorColor, state.color));
}

void GUIStyle::DrawWithTextSelection(const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus, bool drawAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const GUIState& state = GetActiveGUIState();
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Position and size are rounded separately here: x 10.4 and width 20.3 give 10 and 20.
    const Rectf snapped(std::floor(rect.x + 0.5f), std::floor(rect.y + 0.5f), std::floor(w + 0.5f), std::floor(h + 0.5f));
    const GUIStyleState& chosen = ChooseState(isHover, isActive, on, hasKeyboardFocus, state.enabled != 0);
    DrawBackground(snapped, chosen);
    // Without keyboard focus, or when disabled, only the background and content are drawn.
    if (hasKeyboardFocus && state.enabled != 0)
    {
        const float lh = GetLineHeight();
        const Rectf& visible = state.clip.visibleRect;
        const Rectf inner = ContentRect(snapped);
        if (m_TextClipping != 0)
        {
            Rectf clip = Intersect(inner, visible);
            clip.x += m_ContentOffset.x + m_ClipOffset.x;
            clip.y += m_ContentOffset.y + m_ClipOffset.y;
            SetGUIClipTextureMatrix(clip);
        }
        else
            SetGUIClipTextureMatrix(visible);
        // Gives all the ends below in the same scrolled coordinates; an end computed without the
        // clip offset would drift from the text.
        auto position = [&](int index) { return GetCursorPixelPosition(snapped, content, index) - m_ClipOffset; };
        int cursor = first;
        if (drawAsComposition)
        {
            const ColorRGBAf color = MultiplyColors(MultiplyColors(chosen.m_TextColor, state.color), state.contentColor);
            // The underline grows with the line height but is at least 1 thick: a height of 20
            // gives 1, and 50 gives 1.5.
            const float d = std::max(1.0f, 0.03f * lh);
            const Vector2f p1 = position(first), p2 = position(last);
            float x = p1.x, lineTop = p1.y;
            // Each line above the last is underlined to the right edge. With height 20, a start at
            // y 0 and an end at y 40, the loop draws at 0 and 20, and the line at 40 is drawn
            // after it. The 0.01 keeps a tiny rounding difference from adding a line.
            while (lineTop < p2.y - 0.01f)
            {
                DrawSolid(Rectf(x, lineTop + 0.95f * lh - d, inner.x + inner.width - x + 1, d), color);
                lineTop += std::ceil(lh);
                x = inner.x;
            }
            DrawSolid(Rectf(x, lineTop + 0.95f * lh - d, p2.x - x + 1, d), color);
            // Makes the test below true, so a composition ends with a cursor and never a
            // selection.
            cursor = last;
        }
        if (cursor == last)
        {
            Vector2f p = position(cursor);
            // At the end of the text a cursor on or past the right edge moves one unit left, to
            // keep it from falling just outside the field.
            if (cursor == (int)content.text.size() && p.x >= snapped.x + snapped.width)
                p.x -= 1;
            DrawSolid(Rectf(p.x, p.y, 1, lh), MultiplyColors(cursorColor, state.color));
        }
        else
        {
            const ColorRGBAf color = MultiplyColors(selectionColor, state.color);
            // A selection may run backwards, for example from 7 to 3, so the ends are put in text
            // order first.
            const Vector2f p1 = position(std::min(cursor, last)), p2 = position(std::max(cursor, last));
            const float right = inner.x + inner.width;
            if (p1.y == p2.y)
                DrawSolid(Rectf(p1.x, p1.y, p2.x - p1.x + 1, lh), color);
            else
            {
                // Over several lines there are three parts: the first line to the right edge, a
                // full-width block, and the last line up to its end.
                DrawSolid(Rectf(p1.x, p1.y, right - p1.x, lh), color);
                // The block covers the lines between. With height 20 and ends at y 0 and 60 it
                // starts at 20 and is 40 high; for two adjacent lines its height is 0.
                DrawSolid(Rectf(inner.x, p1.y + lh, inner.width, p2.y - p1.y - lh), color);
                // An end at the start of a line selects nothing on that line, so no sliver is
                // drawn.
                if (p2.x != inner.x)
                    DrawSolid(Rectf(inner.x, p2.y, p2.x - inner.x + 1, lh), color);
            }
        }
        if (m_TextClipping != 0)
            SetGUIClipTextureMatrix(visible);
    }
    // Comes last so that the text lies over the selection; DrawContent sets its own mask.
    DrawContent(snapped, content, chosen);
}
