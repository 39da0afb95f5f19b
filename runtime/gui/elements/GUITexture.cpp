// GUITexture: its screen rectangle from the transform and the pixel inset,
// and its nine-slice draw in y-up pixels through the device's dynamic buffer.
#include "runtime/gui/elements/GUITexture.h"

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/gui/elements/DrawGUITexture.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/transfer/MathTransfer.h"

#include <cmath>

namespace
{
// Clamped to 0..1, x 255, + 0.5, truncated: above 1 gives 255.
uint8_t ToByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // A channel of 0.5 gives 127.5 + 0.5 = 128.
    return (uint8_t)(clamped * 255.0f + 0.5f);
}

} // namespace

GUITexture::GUITexture(MemoryLabel label, int creationMode) : GUIElement(label, creationMode) {}

void GUITexture::ResetToDefaults()
{
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_Texture = PPtr<Texture>();
    m_Color = ColorRGBAf{0.5f, 0.5f, 0.5f, 0.5f};
    m_PixelInset = Rectf(0, 0, 0, 0);
}

// The cached texture size is not serialized, so it has to be read again once the texture reference
// has been loaded.
void GUITexture::AwakeAfterLoad(int mode)
{
    GUIElement::AwakeAfterLoad(mode);
    UpdateDrawData();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    UpdateDrawData();
}

Texture* GUITexture::GetTexture() const { return m_Texture.Resolve(); }

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateDrawData();
}

// Nothing needs refreshing here, because DrawNineSlice reads the borders at each draw.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

// Without a texture the size is 0. DrawNineSlice divides by it, but Draw returns before that when
// the texture is null.
void GUITexture::UpdateDrawData()
{
    Texture* texture = m_Texture.Resolve();
    m_TextureWidth = texture != nullptr ? texture->ReadDataWidth() : 0;
    m_TextureHeight = texture != nullptr ? texture->ReadDataHeight() : 0;
}

// The position is the centre, and the inset shifts both edges. For a width of 800, position 0.5,
// scale 0.25 and an inset of x 10, width 20, the left edge is 10 + 300 = 310 and the right 500 +
// 30 = 530, so the width is 220. With a scale of 0 the inset's own size is left. The camera
// rectangle's x and y are not used.
Rectf GUITexture::GetScreenRect(const Rectf& c)
{
    Vector3f position, s;
    WorldPositionAndScale(position, s);
    const Rectf& inset = m_PixelInset;
    Rectf r;
    r.x = inset.x + c.width * (position.x - s.x / 2);
    r.width = c.width * (position.x + s.x / 2) + (inset.x + inset.width) - r.x;
    r.y = inset.y + c.height * (position.y - s.y / 2);
    r.height = c.height * (position.y + s.y / 2) + (inset.y + inset.height) - r.y;
    return r;
}

void GUITexture::Draw(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.Resolve();
    if (texture == nullptr || !HasCurrentGfxDevice())
        return;
    // The texture may have been resized since the size was cached; an old size would put the
    // border texture coordinates in the wrong place.
    if (texture->ReadDataWidth() != m_TextureWidth || texture->ReadDataHeight() != m_TextureHeight)
        UpdateDrawData();
    GfxDevice& device = CurrentGfxDevice();
    DeviceMatricesGuard matrices(device);
    // The projection starts at (0, 0) with the camera rectangle's size, the same space
    // GetScreenRect answers in.
    SetupPixelProjection(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
    DrawNineSlice(GetScreenRect(cameraRect), *texture);
}

// Borders wider than the rectangle are left as they are (the middle then has a negative size).
void GUITexture::DrawNineSlice(const Rectf& r, Texture& texture)
{
    Qorta::Material* material = GUI::GetGUITextureMaterial();
    if (material == nullptr)
        return;
    static const FastPropertyName kMainTex("_MainTex");
    // This material is not the element's own, so texture, scale and offset are all set again for
    // each draw.
    material->SetTexture(kMainTex, &texture);
    const float* uvScale = texture.GetUVScale();
    // The coordinates below run from 0 to 1; the texture's UV scale reaches them through the
    // material and is not multiplied in here.
    material->SetTextureScale(kMainTex, Vector2f(uvScale[0], uvScale[1]));
    material->SetTextureOffset(kMainTex, Vector2f(0, 0));

    const float w = (float)m_TextureWidth, h = (float)m_TextureHeight;
    const ColorRGBA32 colour(ToByte(m_Color.r), ToByte(m_Color.g), ToByte(m_Color.b), ToByte(m_Color.a));
    // Both edges are rounded, not the size, so rectangles that share an edge meet without a gap.
    // With x = 10.4 and width 20.3 the edges are 10 and 31.
    const float x0 = std::floor(r.x + 0.5f), x3 = std::floor(r.x + r.width + 0.5f);
    const float y0 = std::floor(r.y + 0.5f), y3 = std::floor(r.y + r.height + 0.5f);
    // A border is as many pixels on screen as texels in the texture, so only the middle stretches.
    // A left border of 8 on a texture 64 wide ends at x0 + 8 and u = 0.125.
    const float xs[4] = {x0, x0 + (float)m_LeftBorder, x3 - (float)m_RightBorder, x3};
    const float us[4] = {0.0f, (float)m_LeftBorder / w, 1.0f - (float)m_RightBorder / w, 1.0f};
    // With y up the bottom border comes first, and v = 0 lies on the bottom edge.
    const float ys[4] = {y0, y0 + (float)m_BottomBorder, y3 - (float)m_TopBorder, y3};
    const float vs[4] = {0.0f, (float)m_BottomBorder / h, 1.0f - (float)m_TopBorder / h, 1.0f};
    GUITextureVertex vertices[16];
    // Vertices go row by row from the bottom, 0 to 3 on the lowest edge and 12 to 15 on the
    // highest. The shared index table relies on this order: nine quads of six indices make the 54.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {{xs[column], ys[row], 0}, colour.GetUInt32(), {us[column], vs[row]}};

    DrawGUITextureVertices(*material, vertices, 16, kGUITextureNineSliceIndices, 54);
}

// The keys in quotes must stay as they are for stored data to load. The cached width and height
// are left out, as UpdateDrawData derives them from the texture.
template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kMetaFlag800);
    transfer.Transfer(m_Color, "m_Color", kMetaFlag800);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

void GUITexture::RegisterClass()
{
    RegisterClassWithBase(kClassID, GUIElement::kClassID, GUIElement::RegisterClass, "GUITexture", sizeof(GUITexture),
                          ProduceObject<GUITexture>, false);
}

void RegisterClass_GUITexture()
{
    RegisterClassCallbacks(GUITexture::kClassID, GUITexture::RegisterClass, nullptr, nullptr, nullptr);
}
