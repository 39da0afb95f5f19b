// Internal calls of the managed GUIElement, GUILayer, GUITexture and GUIText:
// hit tests and screen rectangles through the camera's pixel rectangle (or
// the window's without a camera), and the elements' fields stored as given.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/GUIStyleBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"

#include <cstdint>

namespace
{
// Each of these IDs has to agree with the C++ type of the cast it is passed with: kClassTextureID
// goes with Texture, kClassMaterialID with Qorta::Material and kClassFontID with Font.
const ClassID kClassTextureID = 27;
const ClassID kClassMaterialID = 21;
const ClassID kClassFontID = 128;

// The looked-up camera is handed on without a null test, because having no camera is a case the
// rectangle helper answers itself. The hit test and the screen rectangle both go through here, so
// they measure against the same area.
Rectf CameraRectOf(MonoObject* camera) { return GetCameraPixelRectOrWindow(ScriptingObjectTo<Camera>(camera, kClassCamera)); }

// Only x and y of the point take part, so (10, 20, 5) is tested as (10, 20).
MonoBoolean GUIElement_HitTest(MonoObject* self, const Vector3f* point, MonoObject* camera)
{
    GUIElement* element = ScriptingObjectToChecked<GUIElement>(self, GUIElement::kClassID);
    // With no element behind self the answer is 0, which the caller can't tell from an ordinary
    // miss.
    if (element == nullptr)
        return 0;
    return element->HitTestRect(Vector2f(point->x, point->y), CameraRectOf(camera)) ? 1 : 0;
}

// The rectangle is returned by value, while pixelInset travels through a pointer argument; the
// managed declarations have to follow each form. Without an element the result is a
// default-constructed Rectf.
Rectf GUIElement_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    GUIElement* element = ScriptingObjectToChecked<GUIElement>(self, GUIElement::kClassID);
    return element != nullptr ? element->GetScreenRect(CameraRectOf(camera)) : Rectf();
}

// Unlike the element's own hit test, this one takes no camera and passes the whole point, z
// included, to the layer. Null means either no layer or no element hit.
MonoObject* GUILayer_HitTest(MonoObject* self, const Vector3f* point)
{
    GUILayer* layer = ScriptingObjectToChecked<GUILayer>(self, GUILayer::kClassID);
    if (layer == nullptr)
        return nullptr;
    GUIElement* hit = layer->HitTest(*point);
    return hit != nullptr ? GetOrCreateManagedWrapper(hit) : nullptr;
}

// Shared by the GUITexture calls below. Each caller tests the result for null itself, and a setter
// without an element does nothing.
GUITexture* TextureSelf(MonoObject* self) { return ScriptingObjectToChecked<GUITexture>(self, GUITexture::kClassID); }

// Without an element *out is not written, so the caller keeps whatever value it passed in. The
// pixelInset getter behaves the same way.
void GUITexture_get_color(MonoObject* self, ColorRGBAf* out)
{
    if (GUITexture* element = TextureSelf(self))
        *out = element->GetColor();
}
void GUITexture_set_color(MonoObject* self, const ColorRGBAf* value)
{
    if (GUITexture* element = TextureSelf(self))
        element->SetColor(*value);
}
MonoObject* GUITexture_get_texture(MonoObject* self)
{
    GUITexture* element = TextureSelf(self);
    return element != nullptr ? GetOrCreateManagedWrapper(element->GetTexture()) : nullptr;
}
void GUITexture_set_texture(MonoObject* self, MonoObject* texture)
{
    // The lookup result goes to SetTexture as it is, so assigning a null reference is not filtered
    // out here.
    if (GUITexture* element = TextureSelf(self))
        element->SetTexture(ScriptingObjectTo<Texture>(texture, kClassTextureID));
}
void GUITexture_get_pixelInset(MonoObject* self, Rectf* out)
{
    if (GUITexture* element = TextureSelf(self))
        *out = element->GetPixelInset();
}
void GUITexture_set_pixelInset(MonoObject* self, const Rectf* value)
{
    if (GUITexture* element = TextureSelf(self))
        element->SetPixelInset(*value);
}
// The border as a new RectOffset owning a copy of the four borders (a live
// record, freed by its Cleanup); setting copies them back from the argument's
// record, when it is a live one.
MonoObject* GUITexture_get_border(MonoObject* self)
{
    GUITexture* element = TextureSelf(self);
    if (element == nullptr)
        return nullptr;
    // The managed object is made before the native record. If that fails, the early return leaves
    // no record behind that would have to be freed.
    MonoObject* offset = ScriptObjectNew(BindingBuiltinClass(kBuiltinRectOffset));
    if (offset == nullptr)
        return nullptr;
    // The record has no tie to the element once it is filled. A script that changes the left
    // border of the returned offset changes only this copy; the texture sees it after the offset
    // is passed to GUITexture_set_border.
    RectOffset* record = QORTA_NEW(RectOffset, kMemDefault)();
    record->m_Left = element->GetLeftBorder();
    record->m_Right = element->GetRightBorder();
    record->m_Top = element->GetTopBorder();
    record->m_Bottom = element->GetBottomBorder();
    // Adopting enters the record in the set that the RectOffset calls and LiveRectOffsetRecord
    // check. A pointer stored without this step would be refused with "GetRef", and Cleanup would
    // not free it.
    ScriptFields::SetNativeValueOf(offset, AdoptOwnedRectOffset(record));
    return offset;
}
void GUITexture_set_border(MonoObject* self, MonoObject* border)
{
    // The element is looked up first, so a missing one returns before the border argument is
    // examined at all.
    GUITexture* element = TextureSelf(self);
    if (element == nullptr)
        return;
    // Only a live record: the offset's pointer field is one a script can write.
    const RectOffset* record = border != nullptr ? LiveRectOffsetRecord(ScriptFields::NativeValueOf(border)) : nullptr;
    // A null border, an offset already cleaned up and an address of no live record all end here,
    // before SetBorders, so the element keeps its old borders.
    if (record == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    // The order is left, right, top, bottom, not clockwise. Borders 1, 2, 3, 4 set this way come
    // back from the getter as left 1, right 2, top 3, bottom 4.
    element->SetBorders(record->m_Left, record->m_Right, record->m_Top, record->m_Bottom);
}

// The GUIText counterpart of TextureSelf, with the same duty on the callers to test for null.
GUIText* TextSelf(MonoObject* self) { return ScriptingObjectToChecked<GUIText>(self, GUIText::kClassID); }

MonoString* GUIText_get_text(MonoObject* self)
{
    GUIText* element = TextSelf(self);
    return element != nullptr ? ScriptStringNewUTF8(element->GetText().c_str()) : nullptr;
}
void GUIText_set_text(MonoObject* self, MonoString* text)
{
    // A null managed string is stored as an empty text, so the conversion is called only with a
    // real string.
    if (GUIText* element = TextSelf(self))
        element->SetText(text != nullptr ? ScriptStringToUTF8String(text) : EngineString());
}
// Reading the material gives the element its own copy, made once and kept.
MonoObject* GUIText_get_material(MonoObject* self)
{
    GUIText* element = TextSelf(self);
    if (element == nullptr)
        return nullptr;
    Qorta::Material* material = element->GetMaterial();
    // An element without a material reports null and stays as it was; nothing is instantiated for
    // it.
    if (material == nullptr)
        return nullptr;
    // This gives back either the material passed in or a different one made for this element. Only
    // a different one has to be stored. Without that, the script would hold a material the element
    // does not use, and its changes would have no effect on the element.
    Qorta::Material* own = Qorta::Material::InstantiateForOwner(material, element);
    if (own != material)
        element->SetMaterial(own);
    return GetOrCreateManagedWrapper(own);
}
// The material is stored as looked up, with no copy made here. If the element needs its own copy,
// that happens when the material is read through GUIText_get_material.
void GUIText_set_material(MonoObject* self, MonoObject* material)
{
    if (GUIText* element = TextSelf(self))
        element->SetMaterial(ScriptingObjectTo<Qorta::Material>(material, kClassMaterialID));
}
void GUIText_get_pixelOffset(MonoObject* self, Vector2f* out)
{
    if (GUIText* element = TextSelf(self))
        *out = element->m_PixelOffset;
}
void GUIText_set_pixelOffset(MonoObject* self, const Vector2f* value)
{
    if (GUIText* element = TextSelf(self))
        element->m_PixelOffset = *value;
}
MonoObject* GUIText_get_font(MonoObject* self)
{
    GUIText* element = TextSelf(self);
    return element != nullptr ? GetOrCreateManagedWrapper(element->GetFont()) : nullptr;
}
void GUIText_set_font(MonoObject* self, MonoObject* font)
{
    if (GUIText* element = TextSelf(self))
        element->SetFont(ScriptingObjectTo<Font>(font, kClassFontID));
}
// Kept as 16-bit values: the setter keeps the low 16 bits, the getter sign-extends.
int GUIText_get_alignment(MonoObject* self)
{
    GUIText* element = TextSelf(self);
    return element != nullptr ? element->m_Alignment : 0;
}
// Values from -32768 to 32767 read back unchanged. Others wrap: 65537 is stored as 1, and 40000 as
// -25536.
void GUIText_set_alignment(MonoObject* self, int value)
{
    if (GUIText* element = TextSelf(self))
        element->m_Alignment = (int16_t)(uint16_t)(value & 0xFFFF);
}
int GUIText_get_anchor(MonoObject* self)
{
    GUIText* element = TextSelf(self);
    return element != nullptr ? element->m_Anchor : 0;
}
void GUIText_set_anchor(MonoObject* self, int value)
{
    // The same narrowing as for the alignment. For -1 the mask gives 65535, which the cast to
    // int16_t turns back into -1.
    if (GUIText* element = TextSelf(self))
        element->m_Anchor = (int16_t)(uint16_t)(value & 0xFFFF);
}

// Makes a getter and a setter for one field without any range check. TYPE is the type the managed
// side sees, so it must match the managed declaration, and the cast converts from the field's own
// type. For tabSize it defines GUIText_get_tabSize and GUIText_set_tabSize, the names used in
// kGUIElementRows.
#define GUI_TEXT_FIELD(NAME, TYPE, FIELD)                      \
    TYPE GUIText_get_##NAME(MonoObject* self)                  \
    {                                                          \
        GUIText* element = TextSelf(self);                     \
        return element != nullptr ? (TYPE)element->FIELD : 0;  \
    }                                                          \
    void GUIText_set_##NAME(MonoObject* self, TYPE value)      \
    {                                                          \
        if (GUIText* element = TextSelf(self))                 \
            element->FIELD = value;                            \
    }
GUI_TEXT_FIELD(lineSpacing, float, m_LineSpacing)
GUI_TEXT_FIELD(tabSize, float, m_TabSize)
GUI_TEXT_FIELD(fontSize, int, m_FontSize)
GUI_TEXT_FIELD(fontStyle, int, m_FontStyle)
#undef GUI_TEXT_FIELD

MonoBoolean GUIText_get_richText(MonoObject* self)
{
    GUIText* element = TextSelf(self);
    // The && binds before the ?, so a missing element reads as 0, like a flag that is off.
    return element != nullptr && element->m_RichText ? 1 : 0;
}
void GUIText_set_richText(MonoObject* self, MonoBoolean value)
{
    // Any nonzero value counts as true: 2 is stored as true and read back as 1.
    if (GUIText* element = TextSelf(self))
        element->m_RichText = value != 0;
}

uint8_t ColorByte(float value)
{
    // Clamping comes before the cast because converting a float outside the byte's range to
    // uint8_t is undefined in C++. So 1.5 becomes 1 and -0.2 becomes 0.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // Adding 0.5 turns the cast's truncation into rounding to nearest: 0.5 gives 127.5 + 0.5 =
    // 128. The top value 1 gives 255.5, which still truncates to 255.
    return (uint8_t)(clamped * 255.0f + 0.5f);
}
// The color is kept as four bytes, so a read may differ slightly from what was set: 0.5 is stored
// as 128 and returned as about 0.502. Setting that value again stores 128 once more.
void GUIText_get_color(MonoObject* self, ColorRGBAf* out)
{
    if (GUIText* element = TextSelf(self))
    {
        const ColorRGBA32 c = element->m_Color;
        *out = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}
void GUIText_set_color(MonoObject* self, const ColorRGBAf* value)
{
    if (GUIText* element = TextSelf(self))
        element->m_Color = ColorRGBA32(ColorByte(value->r), ColorByte(value->g), ColorByte(value->b), ColorByte(value->a));
}

// Pairs the managed name with the native function. The names are matched as text and need not
// resemble the function: Internal_GetPixelOffset leads to GUIText_get_pixelOffset. A new function
// needs a row here to be reachable, since the functions above have internal linkage.
const InternalCallRow kGUIElementRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.GUIElement::INTERNAL_CALL_HitTest", &GUIElement_HitTest),
    INTERNAL_CALL_ROW("QortaEngine.GUIElement::GetScreenRect", &GUIElement_GetScreenRect),
    INTERNAL_CALL_ROW("QortaEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_HitTest),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::INTERNAL_get_color", &GUITexture_get_color),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::INTERNAL_set_color", &GUITexture_set_color),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::get_texture", &GUITexture_get_texture),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::set_texture", &GUITexture_set_texture),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::INTERNAL_get_pixelInset", &GUITexture_get_pixelInset),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::INTERNAL_set_pixelInset", &GUITexture_set_pixelInset),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::get_border", &GUITexture_get_border),
    INTERNAL_CALL_ROW("QortaEngine.GUITexture::set_border", &GUITexture_set_border),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_text", &GUIText_get_text),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_text", &GUIText_set_text),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_material", &GUIText_get_material),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_material", &GUIText_set_material),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::Internal_GetPixelOffset", &GUIText_get_pixelOffset),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset", &GUIText_set_pixelOffset),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_font", &GUIText_get_font),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_font", &GUIText_set_font),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_alignment", &GUIText_get_alignment),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_alignment", &GUIText_set_alignment),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_anchor", &GUIText_get_anchor),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_anchor", &GUIText_set_anchor),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_lineSpacing", &GUIText_get_lineSpacing),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_lineSpacing", &GUIText_set_lineSpacing),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_tabSize", &GUIText_get_tabSize),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_tabSize", &GUIText_set_tabSize),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_fontSize", &GUIText_get_fontSize),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_fontSize", &GUIText_set_fontSize),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_fontStyle", &GUIText_get_fontStyle),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_fontStyle", &GUIText_set_fontStyle),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::get_richText", &GUIText_get_richText),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::set_richText", &GUIText_set_richText),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::INTERNAL_get_color", &GUIText_get_color),
    INTERNAL_CALL_ROW("QortaEngine.GUIText::INTERNAL_set_color", &GUIText_set_color),
};
} // namespace

// The one function of these bindings with external linkage; it hands the table to whoever
// registers the calls.
InternalCallGroup GUIElementBindingRows() { return MakeInternalCallGroup(kGUIElementRows); }
