// Internal calls of the managed TextMesh, LineRenderer and TrailRenderer:
// accessors of the components; float colours from scripts become bytes the
// way every engine colour does (above 1 gives 255, negatives and NaN give 0).
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/text/Font.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextGenerator.h"
#include "runtime/text/TextMesh.h"
#include "runtime/text/TrailRenderer.h"

#include <cstdint>

namespace
{
TextMesh* TextMeshSelf(MonoObject* self) { return ScriptingObjectToChecked<TextMesh>(self, kClassTextMesh); }
LineRenderer* LineSelf(MonoObject* self) { return ScriptingObjectToChecked<LineRenderer>(self, kClassLineRenderer); }
TrailRenderer* TrailSelf(MonoObject* self) { return ScriptingObjectToChecked<TrailRenderer>(self, TrailRenderer::kClassID); }

MonoString* TextMesh_get_text(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    if (text == nullptr)
        return nullptr;
    return ScriptStringNewLen(text->GetText().c_str(), (int)text->GetText().size());
}

void TextMesh_set_text(MonoObject* self, MonoString* value)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetText(ScriptingStringToStdString(value));
}

MonoObject* TextMesh_get_font(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    return text != nullptr ? GetOrCreateManagedWrapper(text->GetFont()) : nullptr;
}

void TextMesh_set_font(MonoObject* self, MonoObject* font)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetFont(PPtr<Font>(ScriptingObjectToInstanceID(font)));
}

#define TEXT_MESH_VALUE(Name, Type, Getter, Setter)                                                                    \
    Type TextMesh_get_##Name(MonoObject* self)                                                                         \
    {                                                                                                                  \
        TextMesh* text = TextMeshSelf(self);                                                                           \
        return text != nullptr ? (Type)text->Getter() : Type();                                                        \
    }                                                                                                                  \
    void TextMesh_set_##Name(MonoObject* self, Type value)                                                             \
    {                                                                                                                  \
        if (TextMesh* text = TextMeshSelf(self))                                                                       \
            text->Setter(value);                                                                                       \
    }

TEXT_MESH_VALUE(fontSize, int, GetFontSize, SetFontSize)
TEXT_MESH_VALUE(fontStyle, int, GetFontStyle, SetFontStyle)
TEXT_MESH_VALUE(offsetZ, float, GetOffsetZ, SetOffsetZ)
TEXT_MESH_VALUE(characterSize, float, GetCharacterSize, SetCharacterSize)
TEXT_MESH_VALUE(lineSpacing, float, GetLineSpacing, SetLineSpacing)
TEXT_MESH_VALUE(tabSize, float, GetTabSize, SetTabSize)
#undef TEXT_MESH_VALUE

// Alignment and anchor are stored in 16 bits: the enumeration is cut to them.
int TextMesh_get_alignment(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    return text != nullptr ? text->GetAlignment() : 0;
}
void TextMesh_set_alignment(MonoObject* self, int value)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetAlignment((int16_t)value);
}
int TextMesh_get_anchor(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    return text != nullptr ? text->GetAnchor() : 0;
}
void TextMesh_set_anchor(MonoObject* self, int value)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetAnchor((int16_t)value);
}

bool TextMesh_get_richText(MonoObject* self)
{
    TextMesh* text = TextMeshSelf(self);
    return text != nullptr && text->GetRichText();
}
void TextMesh_set_richText(MonoObject* self, bool value)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetRichText(value);
}

void TextMesh_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    if (TextMesh* text = TextMeshSelf(self))
    {
        const ColorRGBA32 c = text->GetColor();
        *value = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}
void TextMesh_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    if (TextMesh* text = TextMeshSelf(self))
        text->SetColor(TextColorToColor32(*value));
}

void LineRenderer_INTERNAL_CALL_SetWidth(MonoObject* self, float start, float end)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetWidth(start, end);
}
void LineRenderer_INTERNAL_CALL_SetColors(MonoObject* self, const ColorRGBAf* start, const ColorRGBAf* end)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetColors(*start, *end);
}
void LineRenderer_INTERNAL_CALL_SetVertexCount(MonoObject* self, int count)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetVertexCount(count);
}
void LineRenderer_INTERNAL_CALL_SetPosition(MonoObject* self, int index, const Vector3f* position)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetPosition(index, *position);
}
bool LineRenderer_get_useWorldSpace(MonoObject* self)
{
    LineRenderer* line = LineSelf(self);
    return line != nullptr && line->GetUseWorldSpace();
}
void LineRenderer_set_useWorldSpace(MonoObject* self, bool value)
{
    if (LineRenderer* line = LineSelf(self))
        line->SetUseWorldSpace(value);
}

#define TRAIL_FLOAT(Name, Getter, Setter)                                                                              \
    float TrailRenderer_get_##Name(MonoObject* self)                                                                   \
    {                                                                                                                  \
        TrailRenderer* trail = TrailSelf(self);                                                                        \
        return trail != nullptr ? trail->Getter() : 0.0f;                                                              \
    }                                                                                                                  \
    void TrailRenderer_set_##Name(MonoObject* self, float value)                                                       \
    {                                                                                                                  \
        if (TrailRenderer* trail = TrailSelf(self))                                                                    \
            trail->Setter(value);                                                                                      \
    }

TRAIL_FLOAT(time, GetTime, SetTime)
TRAIL_FLOAT(startWidth, GetStartWidth, SetStartWidth)
TRAIL_FLOAT(endWidth, GetEndWidth, SetEndWidth)
#undef TRAIL_FLOAT

bool TrailRenderer_get_autodestruct(MonoObject* self)
{
    TrailRenderer* trail = TrailSelf(self);
    return trail != nullptr && trail->GetAutodestruct();
}
void TrailRenderer_set_autodestruct(MonoObject* self, bool value)
{
    if (TrailRenderer* trail = TrailSelf(self))
        trail->SetAutodestruct(value);
}

const InternalCallRow kTextLineTrailRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_text", &TextMesh_get_text),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_text", &TextMesh_set_text),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_font", &TextMesh_get_font),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_font", &TextMesh_set_font),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_fontSize", &TextMesh_get_fontSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_fontSize", &TextMesh_set_fontSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_fontStyle", &TextMesh_get_fontStyle),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_fontStyle", &TextMesh_set_fontStyle),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_offsetZ", &TextMesh_get_offsetZ),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_offsetZ", &TextMesh_set_offsetZ),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_alignment", &TextMesh_get_alignment),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_alignment", &TextMesh_set_alignment),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_anchor", &TextMesh_get_anchor),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_anchor", &TextMesh_set_anchor),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_characterSize", &TextMesh_get_characterSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_characterSize", &TextMesh_set_characterSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_lineSpacing", &TextMesh_get_lineSpacing),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_lineSpacing", &TextMesh_set_lineSpacing),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_tabSize", &TextMesh_get_tabSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_tabSize", &TextMesh_set_tabSize),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::get_richText", &TextMesh_get_richText),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::set_richText", &TextMesh_set_richText),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::INTERNAL_get_color", &TextMesh_INTERNAL_get_color),
    INTERNAL_CALL_ROW("QortaEngine.TextMesh::INTERNAL_set_color", &TextMesh_INTERNAL_set_color),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetWidth", &LineRenderer_INTERNAL_CALL_SetWidth),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetColors", &LineRenderer_INTERNAL_CALL_SetColors),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", &LineRenderer_INTERNAL_CALL_SetVertexCount),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::INTERNAL_CALL_SetPosition", &LineRenderer_INTERNAL_CALL_SetPosition),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::get_useWorldSpace", &LineRenderer_get_useWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.LineRenderer::set_useWorldSpace", &LineRenderer_set_useWorldSpace),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_time", &TrailRenderer_get_time),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_time", &TrailRenderer_set_time),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_startWidth", &TrailRenderer_get_startWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_startWidth", &TrailRenderer_set_startWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_endWidth", &TrailRenderer_get_endWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_endWidth", &TrailRenderer_set_endWidth),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::get_autodestruct", &TrailRenderer_get_autodestruct),
    INTERNAL_CALL_ROW("QortaEngine.TrailRenderer::set_autodestruct", &TrailRenderer_set_autodestruct),
};
} // namespace

InternalCallGroup TextMeshLineTrailBindingRows() { return MakeInternalCallGroup(kTextLineTrailRows); }
