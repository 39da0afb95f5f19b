// TextMesh: a text set in a font, turned into a mesh that the MeshRenderer on
// the same game object draws in the scene. The layout comes from the
// text-mesh cache; the text mesh places it by anchor and alignment, scales
// it to world units and copies it into its own hidden mesh.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/text/Font.h"
#include "runtime/transfer/MathTransfer.h"

// Holds the text, font and layout settings of a scene text and defines how they are saved and
// loaded. The getters return the stored fields, and Transfer visits the same fields under fixed
// names, so a new setting needs both a default here and a place in that sequence. The mesh ID and
// the apply count are left out of Transfer: they belong to the running object and start from 0.
enum : ClassID
{
    kClassTextMesh = 102,
};

class TextMesh : public Qorta::Component
{
public:
    enum : ClassID
    {
        kClassID = kClassTextMesh
    };
    TextMesh(MemoryLabel label, int creationMode);
    ~TextMesh() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TextMesh"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(TextMesh)

    Mesh* GetOrCreateMesh();
    Font* GetFont() const;
    void AssignMeshToRenderer();
    void ApplyToMesh();
    int GetApplyCount() const { return m_ApplyCount; }

    const EngineString& GetText() const { return m_Text; }
    void SetText(const EngineString& text);
    void SetFont(PPtr<Font> font);
    void SetFontSize(int size);
    void SetFontStyle(int style);
    void SetAlignment(int16_t alignment);
    void SetOffsetZ(float offset);
    void SetAnchor(int16_t anchor);
    void SetCharacterSize(float size);
    void SetLineSpacing(float spacing);
    void SetTabSize(float size);
    void SetRichText(bool rich);
    void SetColor(ColorRGBA32 color);
    ColorRGBA32 GetColor() const { return m_Color; }
    float GetCharacterSize() const { return m_CharacterSize; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    bool GetRichText() const { return m_RichText; }
    int16_t GetAnchor() const { return m_Anchor; }
    int16_t GetAlignment() const { return m_Alignment; }
    float GetOffsetZ() const { return m_OffsetZ; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }

private:
    EngineString m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0;
    // The layout moves a line for 1 (centre) and 2 (right); the cache turns 3 into the anchor's
    // column, so anchor 5 gives alignment 2.
    int16_t m_Alignment = 0;
    // The cache reads 0 to 8 as a grid, column anchor % 3 and row anchor / 3: 5 is the right
    // column of the middle row.
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    // Counted in space widths; the cache truncates it to an int, so 4.9 lays out as 4.
    float m_TabSize = 4;
    // The layout takes 0 as the font's own size.
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{ 255, 255, 255, 255 };
    bool m_RichText = true;
    // The generated mesh, by instance ID: it is hidden and owned here.
    int m_MeshInstanceID = 0;
    int m_ApplyCount = 0;
};

void RegisterClass_TextMesh();

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    // Two 16-bit values in a row fill four bytes, so the float after them needs no padding.
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    // The bool before this takes a single byte; the padding puts the font reference back on a
    // four-byte boundary.
    transfer.AlignTo4();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}
