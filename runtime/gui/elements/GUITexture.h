// A texture drawn flat over the camera's image: its rectangle is the
// transform's position and scale in viewport units plus a pixel inset, with
// borders that keep their pixel size (nine slices), in its colour through
// the built-in GUI texture shader (texel x colour, blended), so the default
// colour of 0.5 draws at half.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gui/elements/GUIElement.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

class Texture;

class GUITexture : public GUIElement
{
public:
    static constexpr ClassID kClassID = 131;

    GUITexture(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void Draw(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom);
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    // The texture size the element last drew with; a change is picked up at the next draw.
    int GetCachedWidth() const { return m_TextureWidth; }
    int GetCachedHeight() const { return m_TextureHeight; }

    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(GUITexture)

private:
    void UpdateDrawData();
    void DrawNineSlice(const Rectf& r, Texture& texture);

    int m_LeftBorder = 0;
    int m_RightBorder = 0;
    int m_TopBorder = 0;
    int m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0, 0, 0, 0};
    int m_TextureWidth = 0;
    int m_TextureHeight = 0;
};

void RegisterClass_GUITexture();
