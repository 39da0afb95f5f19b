// A style's state choice, content layout and measuring: sizes, heights,
// widths and cursor positions, from the text-mesh cache.
#include "runtime/core/math/Rectf.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/gui/IMGUI/GUIStyleSupport.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshCache.h"

#include <algorithm>
#include <cmath>

namespace
{
// Chooses which of a style's states to draw, places an image and text inside a padded rect, and
// measures content. The measuring methods get a text mesh from the shared cache through GetFont
// and read its textRect or cursor positions. Padding comes off in ContentRect before text is
// wrapped or located, and goes back on when a size, height or width is reported. A fixed width or
// height replaces the measured value, padding included.
bool HasBackground(const GUIStyleState& state) { return state.m_Background.Resolve() != nullptr; }


// Position 3 shows text alone, so its image counts as absent. A missing image gives (0, 0), which
// callers detect by testing the width.
Vector2f ImageSize(const GUIContent& content, int imagePosition)
{
    Texture* image = imagePosition != 3 ? GUIContentImage(content) : nullptr;
    return image != nullptr ? Vector2f((float)image->ReadDataWidth(), (float)image->ReadDataHeight()) : Vector2f(0, 0);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }



// The pointer aliases the content's own string, so it lasts only as long as that storage. Callers
// pass text.size() along with it.
const uint16_t* TextOf(const GUIContent& content) { return reinterpret_cast<const uint16_t*>(content.text.data()); }
} // namespace

// Later tests override earlier ones: hover, then keyboard focus, then active, then disabled. A
// state without a background is passed over, so a style that defines just m_Normal still gets a
// usable result.
const GUIStyleState& GUIStyle::ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                           bool guiEnabled) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState& normal = on ? m_OnNormal : m_Normal;
    const GUIStyleState* candidate = isHover && HasBackground(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused background borrows the hover one, even when the
        // pointer is elsewhere.
        if (HasBackground(focused))
            candidate = &focused;
        else if (HasBackground(hover))
            candidate = &hover;
    }
    // Active also needs the pointer over the control, so a pressed control loses the look while
    // the pointer is dragged off it.
    if (isActive && isHover && HasBackground(active))
        candidate = &active;
    if (!guiEnabled)
        candidate = &normal;
    if (!on)
        return candidate != nullptr && HasBackground(*candidate) ? *candidate : m_Normal;
    // An "on" control falls back to m_OnNormal first and to m_Normal only when that has no
    // background. Disabled controls take this path too.
    if (candidate == nullptr || !HasBackground(*candidate) || !guiEnabled)
        return HasBackground(m_OnNormal) ? m_OnNormal : m_Normal;
    return *candidate;
}

// Nothing is clamped: a rect narrower than its padding gives a negative width. A 100 wide rect
// with padding 6 and 4 leaves 90.
Rectf GUIStyle::ContentRect(const Rectf& r) const
{
    return Rectf(r.x + (float)m_Padding.m_Left, r.y + (float)m_Padding.m_Top,
                 r.width - (float)m_Padding.m_Left - (float)m_Padding.m_Right,
                 r.height - (float)m_Padding.m_Top - (float)m_Padding.m_Bottom);
}

// Positions are 0 image left of text, 1 image above text, 2 image alone, 3 text alone. Sizes are
// worked out first, then the block is aligned as a whole, then the parts are placed inside it. An
// imageW of 0 means no image and skips the divisions.
void GUIStyle::LayoutContent(const Rectf& rect, float imageW, float imageH, float textW, float textH, int imagePosition,
                             int alignment, const Vector2f& offset, Rectf& imageRect, Rectf& textRect,
                             Vector2f& contentSize)
{
    imageRect = textRect = Rectf();
    float s = 1.0f;
    switch (imagePosition)
    {
    case 0:
        // Text keeps its full width and the image shrinks into what is left. With a 100x20 rect,
        // 60 wide text and a 64x32 image, both ratios are 0.625, so the image becomes 40x20.
        // Clamping stops enlargement and drops the image when the text alone overfills the rect.
        if (imageW > 0)
            s = Clamp01(std::min((rect.width - textW) / imageW, rect.height / imageH));
        break;
    case 1:
        if (imageW > 0)
            s = Clamp01(std::min(rect.width / imageW, (rect.height - textH) / imageH));
        break;
    case 2:
        if (imageW > 0)
            s = std::min({1.0f, rect.width / imageW, rect.height / imageH});
        break;
    default:
        break;
    }
    const float iw = imageW > 0 ? std::floor(imageW * s + 0.5f) : 0.0f;
    const float ih = imageW > 0 ? std::floor(imageH * s + 0.5f) : 0.0f;
    float cw = 0, ch = 0;
    switch (imagePosition)
    {
    case 0: cw = textW + iw; ch = std::max(ih, textH); break;
    case 1: cw = std::max(iw, textW); ch = textH + ih; break;
    case 2: cw = iw; ch = ih; break;
    case 3: cw = textW; ch = textH; break;
    default: break;
    }
    contentSize = Vector2f(cw, ch);
    const float factors[3] = {0.0f, 0.5f, 1.0f};
    // Alignment counts along rows of three: the remainder picks the column, the quotient the row.
    // 5 gives factors 1 and 0.5, right edge and vertical middle. Values outside 0 to 8 fall back
    // to top left.
    const float hf = alignment >= 0 && alignment <= 8 ? factors[alignment % 3] : 0.0f;
    const float vf = alignment >= 0 && alignment <= 8 ? factors[alignment / 3] : 0.0f;
    // The origin is rounded to a whole pixel. Centring 35 in a 100 wide rect at x 10 gives 42.5,
    // rounded to 43. Content wider than the rect overhangs according to the same factor.
    const float x0 = std::floor(rect.x + offset.x + hf * (rect.width - cw) + 0.5f);
    const float y0 = std::floor(rect.y + offset.y + vf * (rect.height - ch) + 0.5f);
    switch (imagePosition)
    {
    case 0:
        if (iw > 0)
            imageRect = Rectf(x0, y0 + (ch - ih) / 2, iw, ih);
        // Text starts one pixel after the image; contentSize does not count that pixel.
        if (textW > 0)
            textRect = Rectf(iw > 0 ? x0 + iw + 1 : x0, y0 + (ch - textH) / 2, textW, textH);
        break;
    case 1:
        if (iw > 0)
            imageRect = Rectf(std::floor(x0 + (cw - iw) / 2 + 0.5f), y0, iw, ih);
        if (textW > 0)
            textRect = Rectf(std::floor(x0 + (cw - textW) / 2 + 0.5f), y0 + ih, textW, textH);
        break;
    case 2:
        if (iw > 0)
            imageRect = Rectf(std::floor(x0 + (cw - iw) / 2 + 0.5f), y0, iw, ih);
        break;
    case 3:
        if (textW > 0)
            textRect = Rectf(x0, y0, textW, textH);
        break;
    default:
        break;
    }
}

// Returns null for a word-wrapped style that shows the image alone, so callers must test the
// result. A wrap of 0 is passed when word wrap is off.
CachedTextMesh* GUIStyle::GetTextMesh(const Rectf& rect, const GUIContent& content, const ColorRGBAf& color) const
{
    const Rectf r = ContentRect(rect);
    float wrap = 0.0f;
    if (m_WordWrap)
    {
        if (m_ImagePosition == 2)
            return nullptr;
        wrap = r.width;
        const Vector2f image = ImageSize(content, m_ImagePosition);
        // Text beside an image wraps in the width the scaled image leaves. A 200x20 content rect
        // with a 64x32 image scales by 0.625 to 40, leaving 160. Text width can't take part in
        // this scale, since it depends on the wrap.
        if (m_ImagePosition == 0 && image.x > 0)
            wrap -= std::floor(image.x * Clamp01(std::min(r.height / image.y, r.width / image.x)) + 0.5f);
    }
    return GetCachedTextMesh(TextOf(content), (int)content.text.size(), GetFont(), m_Alignment, 3, wrap, 16.0f, 1.0f,
                             m_RichText, true, GUIColorBytes(color), m_FontSize, m_FontStyle);
}

// Uses m_Normal's text colour whatever state the control is in, with alpha halved while the GUI is
// disabled.
CachedTextMesh* GUIStyle::GetTextMeshForLayout(const Rectf& rect, const GUIContent& content) const
{
    const GUIState& state = GetActiveGUIState();
    ColorRGBAf color = MultiplyColors(MultiplyColors(state.color, state.contentColor), m_Normal.m_TextColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    return GetTextMesh(rect, content, color);
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    CachedTextMesh* mesh = GetTextMeshForLayout(rect, content);
    if (mesh == nullptr)
        return Vector2f(0, 0);
    // Both offsets are added here and subtracted in GetCursorStringIndex; the two must stay
    // mirrored, or a click lands on a different character than the cursor shows.
    return CachedTextMesh::GetCursorPosition(*mesh, ContentRect(rect), index) + m_ContentOffset + m_ClipOffset;
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& point) const
{
    CachedTextMesh* mesh = GetTextMeshForLayout(rect, content);
    if (mesh == nullptr)
        return 0;
    return CachedTextMesh::GetCursorIndexAtPoint(*mesh, ContentRect(rect), point - m_ContentOffset - m_ClipOffset);
}

// Returns how many leading characters fit inside the padding, or -1 as soon as one has no advance.
// With advances of 8, width 30 and padding 2 + 2, the room is 26 and the sum passes it at 32, so
// the result is 3. Ending exactly on the limit still fits.
int GUIStyle::GetNumCharactersThatFitWithinWidth(const uint16_t* text, int length, float width) const
{
    if (length <= 0)
        return 0;
    Font* font = GetFont();
    if (font == nullptr)
        return 0;
    font->RequestCharacters(text, length, 0, 0, nullptr, 0);
    const float room = width - (float)m_Padding.m_Left - (float)m_Padding.m_Right;
    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const float advance = font->GetCharacterAdvance(text[i], m_FontSize, m_FontStyle);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > room)
            return i;
    }
    return length;
}

// With both dimensions fixed, no mesh is requested. Otherwise the image counts at its full size,
// without the scaling LayoutContent applies.
Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f text(0, 0);
    if (m_ImagePosition != 2 && !content.text.empty())
        if (CachedTextMesh* mesh = GetTextMeshForLayout(Rectf(), content))
            text = Vector2f(mesh->textRect.width, mesh->textRect.height);
    const Vector2f image = ImageSize(content, m_ImagePosition);
    Vector2f size(0, 0);
    switch (m_ImagePosition)
    {
    case 0: size = Vector2f(text.x + image.x, std::max(text.y, image.y)); break;
    case 1: size = Vector2f(std::max(text.x, image.x), text.y + image.y); break;
    case 2: size = image; break;
    case 3: size = text; break;
    default: break;
    }
    // With neither text nor image, one line height is used, so an empty control doesn't collapse
    // to its padding.
    if (m_ImagePosition != 2 && image.x == 0 && content.text.empty())
        size.y = GetLineHeight();
    size.x = m_FixedWidth != 0.0f ? m_FixedWidth : size.x + (float)(m_Padding.m_Left + m_Padding.m_Right);
    size.y = m_FixedHeight != 0.0f ? m_FixedHeight : size.y + (float)(m_Padding.m_Top + m_Padding.m_Bottom);
    return size;
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    float textH = 0.0f;
    // The width includes padding, which ContentRect removes before wrapping. The height of 1000
    // matters only for wrapped text beside an image, where it enters the image scale.
    if (CachedTextMesh* mesh = GetTextMeshForLayout(Rectf(0, 0, width, 1000), content))
        textH = mesh->textRect.height;
    const float imageH = ImageSize(content, m_ImagePosition).y;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case 0: height = std::max(textH, imageH); break;
    case 1: height = textH + imageH; break;
    case 2: height = imageH; break;
    case 3: height = textH; break;
    default: break;
    }
    return height + (float)(m_Padding.m_Top + m_Padding.m_Bottom);
}

// The maximum is the unwrapped width; the minimum drops to 32 if the style wraps and the text is
// at least that wide. Wrapped text of 200 beside a 16 wide image with padding 4 + 4 gives 56 and
// 224.
void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    const bool ownFont = m_Font.Resolve() != nullptr;
    // Size and style are passed only when the style has its own font; with a fallback font both
    // are 0.
    CachedTextMesh* mesh = GetCachedTextMesh(TextOf(content), (int)content.text.size(), GetFont(), m_Alignment, 3, 0.0f,
                                             16.0f, 1.0f, m_RichText, true, 0xFFFFFFFF, ownFont ? m_FontSize : 0,
                                             ownFont ? m_FontStyle : 0);
    maxWidth = mesh != nullptr ? mesh->textRect.width : 0.0f;
    minWidth = m_WordWrap && maxWidth >= 32.0f ? 32.0f : maxWidth;
    const float iw = ImageSize(content, m_ImagePosition).x;
    if (iw > 0)
    {
        if (m_ImagePosition == 2)
            minWidth = maxWidth = iw;
        else if (m_ImagePosition == 1)
        {
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
        }
        else if (m_ImagePosition == 0)
        {
            minWidth += iw;
            maxWidth += iw;
        }
    }
    const float padding = (float)(m_Padding.m_Left + m_Padding.m_Right);
    minWidth += padding;
    maxWidth += padding;
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetFont();
    return font != nullptr ? font->GetLineSpacingForSize(m_FontSize) : 0.0f;
}

// Tries the style's font, then the default, then the built-in one. Callers still test for null.
Font* GUIStyle::GetFont() const
{
    if (Font* own = m_Font.Resolve())
        return own;
    if (Font* fallback = GetDefaultFont())
        return fallback;
    return GetBuiltinFont();
}

float GUIStyle::GetCursorFlashOffset()
{
    GUIDispatcher* dispatcher = GUIDispatcherInstance();
    return dispatcher != nullptr ? dispatcher->LastInputTime() : 0.0f;
}
