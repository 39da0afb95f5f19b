// A text drawn flat over the camera's image at its transform's position in
// viewport units (0..1 across the screen), laid out by the text-mesh cache;
// with pixel correction it sits on whole pixels at the font's own size.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gui/elements/GUIElement.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

class Font;
namespace Qorta
{
class Material;
}

class GUIText : public GUIElement
{
public:
    static constexpr ClassID kClassID = 132;

    GUIText(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    void ResetToDefaults() override;
    void Draw(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // Its font and material, the default font's where it has none; both null
    // (and logged) when the default font or its material is missing.
    void GetFontAndMaterial(Font*& font, Qorta::Material*& material);
    Font* GetFont();
    void SetFont(Font* font);
    Qorta::Material* GetMaterial();
    void SetMaterial(Qorta::Material* material);

    const EngineString& GetText() const { return m_Text; }
    void SetText(const EngineString& text) { m_Text = text; }
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset{0, 0};
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};

    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(GUIText)

private:
    struct CachedTextMesh* Generate(Font* font);

    EngineString m_Text;
    // The text in UTF-16 as the layout reads it, rewritten at each draw.
    std::vector<uint16_t> m_UTF16Text;
    PPtr<Font> m_Font;
    PPtr<Qorta::Material> m_Material;
};

void RegisterClass_GUIText();
