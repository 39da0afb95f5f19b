// GUIText: the font and material it draws with, its draw through the text-mesh
// cache (aligned within the text's rectangle, on whole pixels when pixel
// correct) and its screen rectangle in the window's pixels.
#include "runtime/gui/elements/GUIText.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/utility/UTF8Conversion.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/transfer/MathTransfer.h"

#include <cmath>
#include <cstddef>

namespace
{
// (x, y) -> (sx x + t.x, sy y + t.y).
Matrix4x4f TextScaleThenMove(float sx, float sy, const Vector3f& t)
{
    Matrix4x4f m;
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.SetPosition(t);
    return m;
}
} // namespace

GUIText::GUIText(MemoryLabel label, int creationMode) : GUIElement(label, creationMode) {}

// The UTF-16 buffer is left out, since Generate resizes and rewrites it before each use.
void GUIText::ResetToDefaults()
{
    m_Text = EngineString();
    m_Alignment = m_Anchor = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = m_RichText = true;
    m_PixelOffset = Vector2f(0, 0);
    m_FontSize = m_FontStyle = 0;
    m_Color = ColorRGBA32(255, 255, 255, 255);
    m_Font = PPtr<Font>();
    m_Material = PPtr<Qorta::Material>();
}

// Font and material are settled separately: the text's own material comes first, then that of its
// own font, then the default font's. A text with a material but no font therefore keeps its
// material and takes the default font.
void GUIText::GetFontAndMaterial(Font*& font, Qorta::Material*& material)
{
    font = m_Font.Resolve();
    material = m_Material.Resolve();
    if (material == nullptr && font != nullptr)
        material = font->GetMaterial().Resolve();
    // Returning here keeps a complete pair independent of the default font, which is then neither
    // asked for nor logged as missing.
    if (font != nullptr && material != nullptr)
        return;
    Font* fallback = GetDefaultTextFont();
    if (fallback == nullptr)
    {
        LogString(kLogModeMessage, "Couldn't load default font!");
        // Both results are cleared even if one had been found, so a caller gets a full pair or
        // nothing.
        font = nullptr;
        material = nullptr;
        return;
    }
    Qorta::Material* fallbackMaterial = fallback->GetMaterial().Resolve();
    // The default material is required even when only the font was missing, so a text with its own
    // material also ends with nothing here.
    if (fallbackMaterial == nullptr)
    {
        LogString(kLogModeMessage, "Couldn't load default font material!");
        font = nullptr;
        material = nullptr;
        return;
    }
    if (font == nullptr)
        font = fallback;
    if (material == nullptr)
        material = fallbackMaterial;
}

void GUIText::SetFont(Font* font) { m_Font = PPtr<Font>(font); }

void GUIText::SetMaterial(Qorta::Material* material) { m_Material = PPtr<Qorta::Material>(material); }

// Looks at the font alone and logs nothing itself. GetScreenRect uses it, so a text can report a
// rectangle while Draw, which also needs a material, draws nothing.
Font* GUIText::GetFont()
{
    if (Font* font = m_Font.Resolve())
        return font;
    return GetDefaultTextFont();
}

// Gives the same choice as Draw makes, and so can log the same messages.
Qorta::Material* GUIText::GetMaterial()
{
    Font* font = nullptr;
    Qorta::Material* material = nullptr;
    GetFontAndMaterial(font, material);
    return material;
}

// Draw and GetScreenRect both lay out through here, so they work from the same settings. The
// result is null when there is no mesh or it has no vertices, as for a text without visible
// glyphs.
CachedTextMesh* GUIText::Generate(Font* font)
{
    // A UTF-8 text never takes more UTF-16 units than it has bytes; the buffer
    // is kept, so a frame that draws the same text allocates nothing.
    size_t length = 0;
    // The size is only an upper bound and length holds the units really written: a two-byte UTF-8
    // character becomes one unit.
    m_UTF16Text.resize(m_Text.size());
    // A text that fails to convert is laid out as an empty one.
    if (!m_Text.empty() && !UTF8ToUTF16(m_Text.c_str(), m_Text.size(), m_UTF16Text.data(), length))
        length = 0;
    CachedTextMesh* e = GetCachedTextMesh(length != 0 ? m_UTF16Text.data() : nullptr, (int)length, font, m_Anchor,
                                          m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText, m_PixelCorrect,
                                          m_Color.GetUInt32(), m_FontSize, m_FontStyle);
    return e != nullptr && !e->drawVertices.empty() ? e : nullptr;
}

void GUIText::Draw(const Rectf& c)
{
    if (m_Text.empty() || !HasCurrentGfxDevice())
        return;
    Font* font = nullptr;
    Qorta::Material* material = nullptr;
    GetFontAndMaterial(font, material);
    if (font == nullptr || material == nullptr)
        return;
    CachedTextMesh* e = Generate(font);
    if (e == nullptr)
        return;
    const float w = e->textRect.width, h = e->textRect.height;
    // GetScreenRect asks for the offset with this same rectangle; change the two together, or the
    // drawn text and its reported rectangle drift apart.
    Vector2f o = CachedTextMesh::GetAlignedOffset(*e, Rectf(0, 0, -w, 2 * h));
    // Alignment 1 moves the origin by half the width and 2 by all of it. Pixel-correct halves are
    // rounded to stay on whole pixels: a width of 101 moves by 51, not 50.5.
    if (m_Alignment == 1)
        o.x += m_PixelCorrect ? std::floor(w / 2 + 0.5f) : w / 2;
    else if (m_Alignment == 2)
        o.x += w;

    GfxDevice& device = CurrentGfxDevice();
    // Made before the projection and world matrix are set below, so that the guard covers both
    // changes.
    DeviceMatricesGuard matrices(device);
    Vector3f position, s;
    WorldPositionAndScale(position, s);
    Matrix4x4f world;
    if (m_PixelCorrect)
    {
        SetupPixelProjection(Rectf(0, 0, c.width, c.height), device, true, false);
        // Rounds the anchor to the nearest pixel: 0.5 of a width of 801 is 400.5, which gives 401.
        // The transform's scale plays no part in this branch.
        const Vector3f p(std::floor(m_PixelOffset.x + c.width * position.x + 0.5f),
                         std::floor(m_PixelOffset.y + c.height * position.y + 0.5f), 0.0f);
        // The y scale of -1 turns the layout's downward y into the projection's upward y.
        world = TextScaleThenMove(1.0f, -1.0f, Vector3f(p.x + o.x, p.y + o.y, 0.0f));
    }
    else
    {
        LoadOrthoZeroToOne(-1.0f, 100.0f, false, device);
        // Here the units are fractions of the screen, and the pixel offset is not used. With a
        // scale and a pixel scale of 1, a text 10 units wide covers 10 * 0.05 = 0.5 of the width.
        const float sx = s.x * font->GetPixelScale() * 0.05f, sy = s.y * font->GetPixelScale() * -0.05f;
        // The offset is in layout units, so it is scaled too. As sy is negative for a positive
        // scale, the subtraction moves up: o.y = 2 with sy = -0.05 adds 0.1.
        world = TextScaleThenMove(sx, sy, Vector3f(position.x + o.x * sx, position.y - o.y * sy, 0.0f));
    }
    device.AssignWorldMatrix(world.GetPtr());
    // A pass for which SetPass gives no channels is skipped; the remaining passes still draw.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ShaderChannelBinding* channels = material->SetPass(pass))
            CachedTextMesh::Draw(*e, static_cast<const ChannelAssigns&>(*channels));
}

// The camera rectangle is ignored and the window's size used instead. Without a render driver that
// size counts as 0, which leaves a pixel-correct text at its pixel offset alone and gives any
// other an empty rectangle.
Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0, 0, 0, 0);
    Font* font = GetFont();
    if (font == nullptr)
        return Rectf(0, 0, 0, 0);
    CachedTextMesh* e = Generate(font);
    if (e == nullptr)
        return Rectf(0, 0, 0, 0);
    const float w = e->textRect.width, h = e->textRect.height;
    const Vector2f o = CachedTextMesh::GetAlignedOffset(*e, Rectf(0, 0, -w, 2 * h));
    const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    const float W = driver != nullptr ? driver->GetWindowRect().width : 0.0f;
    const float H = driver != nullptr ? driver->GetWindowRect().height : 0.0f;
    Vector3f position, s;
    WorldPositionAndScale(position, s);
    if (m_PixelCorrect)
    {
        const float X = std::floor(W * position.x + m_PixelOffset.x + 0.5f);
        const float Y = std::floor(H * position.y + m_PixelOffset.y + 0.5f);
        // Y + o.y is the top edge and y points up, so the height is taken off to reach the bottom:
        // a top of 300 and a height of 20 give y = 280.
        return Rectf(X + o.x, Y + o.y - h, w, h);
    }
    const float sx = s.x * font->GetPixelScale() * 0.05f, sy = s.y * font->GetPixelScale() * -0.05f;
    Rectf r(W * (position.x + o.x * sx), H * (position.y - o.y * sy), W * w * sx, H * h * sy);
    // With a positive scale, sy makes the height negative. Flipping keeps the same area: y = 300
    // with height -20 becomes y = 280 with height 20.
    if (r.height < 0)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

// Behaviour's transfer is called directly, as GUIElement declares no fields of its own. The quoted
// names identify the stored fields, so renaming one loses its value in existing data. The UTF-16
// buffer is derived and not stored.
template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kMetaFlag800);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaFlag800);
    transfer.Transfer(m_Alignment, "m_Alignment", kMetaFlag800);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(GUIText)

void GUIText::RegisterClass()
{
    RegisterClassWithBase(kClassID, GUIElement::kClassID, GUIElement::RegisterClass, "GUIText", sizeof(GUIText),
                          ProduceObject<GUIText>, false);
}

void RegisterClass_GUIText()
{
    RegisterClassCallbacks(GUIText::kClassID, GUIText::RegisterClass, nullptr, nullptr, nullptr);
}
