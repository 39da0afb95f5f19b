// Internal calls of the managed GUIStyleState, RectOffset and GUIStyle: each
// managed object's first field points to a native record, its own (made by
// Init or InitCopy, freed by Cleanup) or, for a state or offset, one inside a
// style. A missing record, or an address that is no live one, raises "GetRef". Drawing and measuring come with
// the immediate-mode GUI.
#include "runtime/bindings/GUIStyleBindings.h"

#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIWindows.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/text/Font.h"

#include <mono/metadata/object.h>

#include <cstddef>
#include <cstdint>

namespace
{
// The class a background reference is looked up as. When the lookup finds no such object,
// StyleReferenceID turns the result into instance ID 0.
const ClassID kClassTexture2DID = 28;

// The records managed styles, states and offsets own (made by Init or
// InitCopy, not yet cleaned up); a state or offset may also be one inside a
// live style. Kept to the end of the process: finalizers may clean up late.
OwnedRecordSet& OwnedRecords(const GUIStyle*)
{
    // Only the parameter's type matters: it selects the set by overload, and its value is not
    // read. That is why InsideLiveStyle can pass a null pointer. The set is made on first use.
    static OwnedRecordSet* styles = new OwnedRecordSet();
    return *styles;
}
// Holds states made by their own Init. States inside a style are not entered, as they live and die
// with the style's record.
OwnedRecordSet& OwnedRecords(const GUIStyleState*)
{
    static OwnedRecordSet* states = new OwnedRecordSet();
    return *states;
}
// Filled by Init and also by AdoptOwnedRectOffset, which the border getter of GUITexture uses.
OwnedRecordSet& OwnedRecords(const RectOffset*)
{
    static OwnedRecordSet* offsets = new OwnedRecordSet();
    return *offsets;
}

// Where each state and offset sits inside a style, from one laid-out record.
struct StyleSlotOffsets
{
    // Distances in bytes from the start of a GUIStyle. Entry i belongs to the slot that
    // GetStyleState(i), or GetRectOffset(i) for the array below, returns.
    uintptr_t states[kGUIStyleStateCount];
    uintptr_t offsets[kGUIStyleOffsetCount];
};

// The distances are measured on a temporary style the first time they are needed and then kept.
// They hold for every GUIStyle because objects of one class share one layout, provided the two
// getters return addresses inside the record itself. If the style at address 1000 has a state at
// 1040, that state's entry is 40.
const StyleSlotOffsets& SlotOffsets()
{
    static const StyleSlotOffsets slots = [] {
        GUIStyle layout;
        const uintptr_t base = reinterpret_cast<uintptr_t>(&layout);
        StyleSlotOffsets result;
        for (int i = 0; i < kGUIStyleStateCount; ++i)
            result.states[i] = reinterpret_cast<uintptr_t>(layout.GetStyleState(i)) - base;
        for (int i = 0; i < kGUIStyleOffsetCount; ++i)
            result.offsets[i] = reinterpret_cast<uintptr_t>(layout.GetRectOffset(i)) - base;
        return result;
    }();
    return slots;
}

// Works backwards from the address: it subtracts each slot's distance and asks whether a live
// style starts there. With a distance of 40 and a live style at 1000, address 1040 leads to 1000
// and is accepted, while 1044 leads to 1004 for that slot and is not. The address is only
// compared, not read through, so a stale or made-up one can be tested.
template<size_t Count>
bool InsideLiveStyle(const void* address, const uintptr_t (&slots)[Count])
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    // The test at >= slot keeps the unsigned subtraction from wrapping: address 16 with distance
    // 40 would otherwise become a huge number.
    for (uintptr_t slot : slots)
        if (at >= slot && OwnedRecords((const GUIStyle*)nullptr).Contains(reinterpret_cast<const void*>(at - slot)))
            return true;
    return false;
}

// A style counts only by the start address of an owned record. Styles made by NewFieldStyle are
// not in the set and so are not live in this sense.
bool IsLive(const GUIStyle* style) { return OwnedRecords(style).Contains(style); }
// The state's own set is asked first, then the styles. Once a style is cleaned up, its states stop
// being live too, with no entry of their own to remove.
bool IsLive(const GUIStyleState* state) { return OwnedRecords(state).Contains(state) || InsideLiveStyle(state, SlotOffsets().states); }
// The same two steps for offsets, with the offset distances in place of the state ones.
bool IsLive(const RectOffset* offset) { return OwnedRecords(offset).Contains(offset) || InsideLiveStyle(offset, SlotOffsets().offsets); }

// Casting before the check is harmless here, as IsLive works on the address alone and the pointer
// is returned only after it passes. The record type picks the set to search, so the address of a
// stand-alone RectOffset is not accepted where a GUIStyleState is asked for.
template<class Record>
Record* LiveRecord(const void* address)
{
    Record* record = static_cast<Record*>(const_cast<void*>(address));
    return record != nullptr && IsLive(record) ? record : nullptr;
}

// Null when self holds no live record: missing, cleaned up or forged alike.
template<class Record>
Record* StyleRecordOf(MonoObject* self)
{
    return self != nullptr ? LiveRecord<Record>(ScriptFields::NativeValueOf(self)) : nullptr;
}

// Declares the record in the calling function, which must have a parameter named self. The last
// argument is what the function returns after raising: RECORD_OR_RAISE(RectOffset, offset, 0)
// declares offset and returns 0 on failure. A void function leaves it out, and __VA_OPT__ then
// drops the comma as well. Code after the macro can rely on a live record.
#define RECORD_OR_RAISE(Type, record, ...)                                                                     \
    Type* record = StyleRecordOf<Type>(self);                                                                       \
    if (record == nullptr)                                                                                     \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef") __VA_OPT__(, ) __VA_ARGS__);

// The record joins the owned set as it is stored in the object; without that, the next call on the
// object would raise "GetRef". The field's previous value is not looked at, so this is for an
// object that holds no record yet.
template<class Record>
void InitStyleRecord(MonoObject* self)
{
    Record* record = QORTA_NEW(Record, kMemDefault)();
    ScriptFields::SetNativeValueOf(self, OwnedRecords(record).Adopt(record));
}

// Frees only a record the object owns: a state or offset inside a style, or
// an address a script wrote, is left alone. The managed side clears its field.
template<class Record>
void CleanupStyleRecord(MonoObject* self)
{
    // A null self is ignored here, whereas the accessors raise an exception for it.
    if (self == nullptr)
        return;
    // This is still only an address from the managed field and must not be read through until
    // Release has confirmed it.
    Record* record = static_cast<Record*>(ScriptFields::NativeValueOf(self));
    // Release both tests for the record and takes it out of the set. A second Cleanup with the
    // same address therefore finds nothing and does not delete twice.
    if (OwnedRecords(record).Release(record))
        QORTA_DELETE(record, kMemDefault);
}

// Styles refer to textures and fonts by instance ID instead of by pointer, so the object is
// resolved again at each read. A reference that yields no object becomes 0, which is how assigning
// null clears a background or a font.
int StyleReferenceID(MonoObject* reference, ClassID classID)
{
    Object* object = ScriptingObjectToObjectOfClass(reference, classID);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// --- GUIStyleState

void GUIStyleState_SetBackgroundInternal(MonoObject* self, MonoObject* texture)
{
    RECORD_OR_RAISE(GUIStyleState, state)
    state->m_Background.SetInstanceID(StyleReferenceID(texture, kClassTexture2DID));
}

MonoObject* GUIStyleState_GetBackgroundInternal(MonoObject* self)
{
    RECORD_OR_RAISE(GUIStyleState, state, nullptr)
    // Resolved as their classes (the font's too): a loaded style's references may name any object.
    return GetOrCreateManagedWrapper(state->m_Background.Resolve());
}

void GUIStyleState_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* value)
{
    // When this raises, *value is left unwritten, as in the other getters that answer through a
    // pointer.
    RECORD_OR_RAISE(GUIStyleState, state)
    *value = state->m_TextColor;
}

void GUIStyleState_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    RECORD_OR_RAISE(GUIStyleState, state)
    state->m_TextColor = *value;
}

// --- RectOffset

#define RECT_OFFSET_PROPERTY(NAME, FIELD)                                                                      \
    int RectOffset_get_##NAME(MonoObject* self)                                                                \
    {                                                                                                          \
        RECORD_OR_RAISE(RectOffset, offset, 0)                                                                 \
        return offset->FIELD;                                                                                  \
    }                                                                                                          \
    void RectOffset_set_##NAME(MonoObject* self, int value)                                                    \
    {                                                                                                          \
        RECORD_OR_RAISE(RectOffset, offset)                                                                    \
        offset->FIELD = value;                                                                                 \
    }
// Each line defines the pair of functions that OFFSET_ACCESSOR_ROWS later names in the table. The
// values are not checked, so negative offsets are stored too.
RECT_OFFSET_PROPERTY(left, m_Left)
RECT_OFFSET_PROPERTY(right, m_Right)
RECT_OFFSET_PROPERTY(top, m_Top)
RECT_OFFSET_PROPERTY(bottom, m_Bottom)
#undef RECT_OFFSET_PROPERTY

int RectOffset_get_horizontal(MonoObject* self)
{
    // The sum is made in integers and is not stored, so it follows each change of left or right: 3
    // and 4 give 7.
    RECORD_OR_RAISE(RectOffset, offset, 0)
    return offset->m_Left + offset->m_Right;
}

int RectOffset_get_vertical(MonoObject* self)
{
    RECORD_OR_RAISE(RectOffset, offset, 0)
    return offset->m_Top + offset->m_Bottom;
}

// The integers become floats before each addition, left to right.
Rectf RectOffset_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    // Grows the rectangle outwards. With left 1, right 2, top 3 and bottom 4, the rectangle (10,
    // 20, 100, 50) becomes (9, 17, 103, 57): the origin moves by left and top, the size grows by
    // both sides.
    RECORD_OR_RAISE(RectOffset, offset, Rectf())
    return Rectf(rect->x - (float)offset->m_Left, rect->y - (float)offset->m_Top,
                 rect->width + (float)offset->m_Left + (float)offset->m_Right,
                 rect->height + (float)offset->m_Top + (float)offset->m_Bottom);
}

Rectf RectOffset_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    // The inverse of Add: (9, 17, 103, 57) with the same offsets goes back to (10, 20, 100, 50).
    // The size is not clamped, so a width of 2 less 1 and 2 gives -1.
    RECORD_OR_RAISE(RectOffset, offset, Rectf())
    return Rectf(rect->x + (float)offset->m_Left, rect->y + (float)offset->m_Top,
                 rect->width - (float)offset->m_Left - (float)offset->m_Right,
                 rect->height - (float)offset->m_Top - (float)offset->m_Bottom);
}

// --- GUIStyle

void GUIStyle_Init(MonoObject* self) { InitStyleRecord<GUIStyle>(self); }

// Freeing a style also ends the states and offsets inside it. Managed objects that still point at
// them get "GetRef" afterwards, because InsideLiveStyle no longer finds their style.
void GUIStyle_Cleanup(MonoObject* self) { CleanupStyleRecord<GUIStyle>(self); }

void GUIStyle_InitCopy(MonoObject* self, MonoObject* other)
{
    // The record comes from other, not self, so the macro for self does not fit. The test comes
    // before the allocation, so a refused source creates nothing and leaves self's field as it
    // was.
    GUIStyle* source = StyleRecordOf<GUIStyle>(other);
    if (source == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    // The copy is entered in the set as a record of its own, so cleaning up either object does not
    // remove the other's entry.
    GUIStyle* copy = QORTA_NEW(GUIStyle, kMemDefault)(*source);
    ScriptFields::SetNativeValueOf(self, OwnedRecords(copy).Adopt(copy));
}

MonoString* GUIStyle_get_name(MonoObject* self)
{
    RECORD_OR_RAISE(GUIStyle, style, nullptr)
    return ScriptStringNewUTF8(style->m_Name.c_str());
}

void GUIStyle_set_name(MonoObject* self, MonoString* name)
{
    RECORD_OR_RAISE(GUIStyle, style)
    style->m_Name = ScriptingStringToStdString(name);
}

// The managed API passes only valid indices; any other is refused before
// anything is read or written.
void* GUIStyle_GetStyleStatePtr(MonoObject* self, int index)
{
    RECORD_OR_RAISE(GUIStyle, style, nullptr)
    GUIStyleState* state = style->GetStyleState(index);
    // GetStyleState answers null for an index it doesn't have, so -1 and 8 both end here. The
    // range in the message is plain text and has to be changed along with the number of states.
    if (state == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException("Style state index %d is outside 0 to 7", index), nullptr);
    // This is the address inside the style, not a copy, so writing through it changes the style.
    // It is not entered in the set of owned states: Cleanup won't free it, and it is accepted only
    // while the style is live.
    return state;
}

// Self, index and source are all checked before the one assignment, so a call that raises leaves
// the style unchanged.
void GUIStyle_AssignStyleState(MonoObject* self, int index, const void* sourceAddress)
{
    RECORD_OR_RAISE(GUIStyle, style)
    GUIStyleState* state = style->GetStyleState(index);
    if (state == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException("Style state index %d is outside 0 to 7", index));
    // The source arrives as a bare address, so it is checked like the pointer in a managed field.
    // A state with its own record and one inside any live style are both accepted.
    const GUIStyleState* source = LiveRecord<GUIStyleState>(sourceAddress);
    if (source == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    *state = *source;
}

void* GUIStyle_GetRectOffsetPtr(MonoObject* self, int index)
{
    RECORD_OR_RAISE(GUIStyle, style, nullptr)
    RectOffset* offset = style->GetRectOffset(index);
    // An index that has no offset, such as 4, is refused here. As with the states, the message
    // spells out the range by hand.
    if (offset == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException("Rect offset index %d is outside 0 to 3", index), nullptr);
    // As with the states, this points into the style, and its Cleanup leaves it alone because the
    // offset set has no entry for it.
    return offset;
}

void GUIStyle_AssignRectOffset(MonoObject* self, int index, const void* sourceAddress)
{
    RECORD_OR_RAISE(GUIStyle, style)
    RectOffset* offset = style->GetRectOffset(index);
    if (offset == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException("Rect offset index %d is outside 0 to 3", index));
    // After this check the four numbers are copied by value, so later changes to the source offset
    // do not reach the style.
    const RectOffset* source = LiveRecord<RectOffset>(sourceAddress);
    if (source == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    *offset = *source;
}

// The getter returns TYPE(), that is zero, after raising. Settings such as alignment and clipping
// pass as plain integers with no check of their range.
#define STYLE_VALUE(NAME, FIELD, TYPE)                                                                         \
    TYPE GUIStyle_get_##NAME(MonoObject* self)                                                                 \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style, TYPE())                                                               \
        return style->FIELD;                                                                                   \
    }                                                                                                          \
    void GUIStyle_set_##NAME(MonoObject* self, TYPE value)                                                     \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style)                                                                       \
        style->FIELD = value;                                                                                  \
    }
// MonoBoolean is a number, so both directions normalize: any nonzero input is stored as true, and
// the getter returns exactly 0 or 1.
#define STYLE_BOOL(NAME, FIELD)                                                                                \
    MonoBoolean GUIStyle_get_##NAME(MonoObject* self)                                                          \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style, 0)                                                                    \
        return style->FIELD ? 1 : 0;                                                                           \
    }                                                                                                          \
    void GUIStyle_set_##NAME(MonoObject* self, MonoBoolean value)                                              \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style)                                                                       \
        style->FIELD = value != 0;                                                                             \
    }
// The vector goes through a pointer in both directions. The pasted name keeps its own prefix:
// Internal_clipOffset yields GUIStyle_INTERNAL_get_Internal_clipOffset, and the table row needs
// that same name.
#define STYLE_VECTOR(NAME, FIELD)                                                                              \
    void GUIStyle_INTERNAL_get_##NAME(MonoObject* self, Vector2f* value)                                       \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style)                                                                       \
        *value = style->FIELD;                                                                                 \
    }                                                                                                          \
    void GUIStyle_INTERNAL_set_##NAME(MonoObject* self, const Vector2f* value)                                 \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style)                                                                       \
        style->FIELD = *value;                                                                                 \
    }
// The values the layout reads are read through Internal_GetLayoutValues.
#define STYLE_SET_VALUE(NAME, FIELD, TYPE)                                                                     \
    void GUIStyle_set_##NAME(MonoObject* self, TYPE value)                                                     \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style)                                                                       \
        style->FIELD = value;                                                                                  \
    }
// The setter half of STYLE_BOOL, for flags whose value is read back only as part of the layout
// values.
#define STYLE_SET_BOOL(NAME, FIELD)                                                                            \
    void GUIStyle_set_##NAME(MonoObject* self, MonoBoolean value)                                              \
    {                                                                                                          \
        RECORD_OR_RAISE(GUIStyle, style)                                                                       \
        style->FIELD = value != 0;                                                                             \
    }
// A new property needs its line here and its row in kStyleRows. One that the layout reads also
// needs a field in StyleLayoutValues and a line in the function that fills it.
STYLE_SET_VALUE(imagePosition, m_ImagePosition, int)
STYLE_VALUE(alignment, m_Alignment, int)
STYLE_SET_BOOL(wordWrap, m_WordWrap)
STYLE_VALUE(clipping, m_TextClipping, int)
STYLE_VECTOR(contentOffset, m_ContentOffset)
STYLE_VECTOR(Internal_clipOffset, m_ClipOffset)
STYLE_SET_VALUE(fixedWidth, m_FixedWidth, float)
STYLE_SET_VALUE(fixedHeight, m_FixedHeight, float)
STYLE_SET_BOOL(stretchWidth, m_StretchWidth)
STYLE_SET_BOOL(stretchHeight, m_StretchHeight)
STYLE_VALUE(fontSize, m_FontSize, int)
STYLE_VALUE(fontStyle, m_FontStyle, int)
STYLE_BOOL(richText, m_RichText)
#undef STYLE_VALUE
#undef STYLE_BOOL
#undef STYLE_VECTOR
#undef STYLE_SET_VALUE
#undef STYLE_SET_BOOL

// What the automatic layout reads of a style, in one call; the managed
// GUIStyle keeps it until a setter or a load changes a style.
struct StyleLayoutValues
{
    // The struct is written into memory passed by the managed caller, so order and size of the
    // fields must match on both sides. It has 2 floats and 12 integers of 4 bytes each, 56 bytes
    // in all with no padding between them.
    float fixedWidth, fixedHeight;
    // The flags are full 32-bit integers instead of bool, which keeps each field the same size.
    int32_t stretchWidth, stretchHeight, wordWrap, imagePosition;
    int32_t marginLeft, marginRight, marginTop, marginBottom;
    int32_t paddingLeft, paddingRight, paddingTop, paddingBottom;
};

void GUIStyle_Internal_GetLayoutValues(MonoObject* self, StyleLayoutValues* values)
{
    // If this raises, nothing has been written to values, so the caller must not use it as a
    // result.
    RECORD_OR_RAISE(GUIStyle, style)
    values->fixedWidth = style->m_FixedWidth;
    values->fixedHeight = style->m_FixedHeight;
    // The three flags are written as exactly 0 or 1.
    values->stretchWidth = style->m_StretchWidth ? 1 : 0;
    values->stretchHeight = style->m_StretchHeight ? 1 : 0;
    values->wordWrap = style->m_WordWrap ? 1 : 0;
    values->imagePosition = style->m_ImagePosition;
    values->marginLeft = style->m_Margin.m_Left;
    values->marginRight = style->m_Margin.m_Right;
    values->marginTop = style->m_Margin.m_Top;
    values->marginBottom = style->m_Margin.m_Bottom;
    values->paddingLeft = style->m_Padding.m_Left;
    values->paddingRight = style->m_Padding.m_Right;
    values->paddingTop = style->m_Padding.m_Top;
    values->paddingBottom = style->m_Padding.m_Bottom;
}

void GUIStyle_SetFontInternal(MonoObject* self, MonoObject* font)
{
    // The lookup is made as a font; with no font found, ID 0 is stored and the style has no font
    // reference.
    RECORD_OR_RAISE(GUIStyle, style)
    style->m_Font.SetInstanceID(StyleReferenceID(font, kClassFont));
}

MonoObject* GUIStyle_GetFontInternal(MonoObject* self)
{
    RECORD_OR_RAISE(GUIStyle, style, nullptr)
    return GetOrCreateManagedWrapper(style->m_Font.Resolve());
}

#undef RECORD_OR_RAISE

// Adjacent string literals join, so NAME must be a literal: STATE_ROW("Init", ...) gives
// "QortaEngine.GUIStyleState::Init". The & is added here, and rows pass the bare function name.
#define STATE_ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.GUIStyleState::" NAME, &FUNCTION)
#define OFFSET_ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.RectOffset::" NAME, &FUNCTION)
#define STYLE_ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.GUIStyle::" NAME, &FUNCTION)
// The layout reads offsets and a style's layout values through the managed
// side's cache, whose setters go through these names.
#define OFFSET_ACCESSOR_ROWS(CAP, NAME)                                                                        \
    OFFSET_ROW("Internal_Get" #CAP, RectOffset_get_##NAME), OFFSET_ROW("Internal_Set" #CAP, RectOffset_set_##NAME)
// Turns NAME into both text and function names: fontSize gives "get_fontSize" with
// GUIStyle_get_fontSize, and the setter likewise. Both functions must exist, so properties with
// only a setter are written as single STYLE_ROW entries.
#define STYLE_PROPERTY_ROWS(NAME) STYLE_ROW("get_" #NAME, GUIStyle_get_##NAME), STYLE_ROW("set_" #NAME, GUIStyle_set_##NAME)
#define STYLE_VECTOR_ROWS(NAME)                                                                                \
    STYLE_ROW("INTERNAL_get_" #NAME, GUIStyle_INTERNAL_get_##NAME),                                            \
        STYLE_ROW("INTERNAL_set_" #NAME, GUIStyle_INTERNAL_set_##NAME)

// States and offsets use the Init and Cleanup templates directly, one instance per record type, so
// each works on its own set of owned records.
const InternalCallRow kStyleRows[] = {
    STATE_ROW("Init", InitStyleRecord<GUIStyleState>),
    STATE_ROW("Cleanup", CleanupStyleRecord<GUIStyleState>),
    STATE_ROW("SetBackgroundInternal", GUIStyleState_SetBackgroundInternal),
    STATE_ROW("GetBackgroundInternal", GUIStyleState_GetBackgroundInternal),
    STATE_ROW("INTERNAL_get_textColor", GUIStyleState_INTERNAL_get_textColor),
    STATE_ROW("INTERNAL_set_textColor", GUIStyleState_INTERNAL_set_textColor),
    OFFSET_ROW("Init", InitStyleRecord<RectOffset>),
    OFFSET_ROW("Cleanup", CleanupStyleRecord<RectOffset>),
    OFFSET_ACCESSOR_ROWS(Left, left),
    OFFSET_ACCESSOR_ROWS(Right, right),
    OFFSET_ACCESSOR_ROWS(Top, top),
    OFFSET_ACCESSOR_ROWS(Bottom, bottom),
    OFFSET_ROW("get_horizontal", RectOffset_get_horizontal),
    OFFSET_ROW("get_vertical", RectOffset_get_vertical),
    OFFSET_ROW("INTERNAL_CALL_Add", RectOffset_INTERNAL_CALL_Add),
    OFFSET_ROW("INTERNAL_CALL_Remove", RectOffset_INTERNAL_CALL_Remove),
    STYLE_ROW("Init", GUIStyle_Init),
    STYLE_ROW("InitCopy", GUIStyle_InitCopy),
    STYLE_ROW("Cleanup", GUIStyle_Cleanup),
    STYLE_PROPERTY_ROWS(name),
    STYLE_ROW("GetStyleStatePtr", GUIStyle_GetStyleStatePtr),
    STYLE_ROW("AssignStyleState", GUIStyle_AssignStyleState),
    STYLE_ROW("GetRectOffsetPtr", GUIStyle_GetRectOffsetPtr),
    STYLE_ROW("AssignRectOffset", GUIStyle_AssignRectOffset),
    STYLE_ROW("Internal_SetImagePosition", GUIStyle_set_imagePosition),
    STYLE_PROPERTY_ROWS(alignment),
    STYLE_ROW("Internal_SetWordWrap", GUIStyle_set_wordWrap),
    STYLE_PROPERTY_ROWS(clipping),
    STYLE_VECTOR_ROWS(contentOffset),
    STYLE_VECTOR_ROWS(Internal_clipOffset),
    STYLE_ROW("Internal_SetFixedWidth", GUIStyle_set_fixedWidth),
    STYLE_ROW("Internal_SetFixedHeight", GUIStyle_set_fixedHeight),
    STYLE_ROW("Internal_SetStretchWidth", GUIStyle_set_stretchWidth),
    STYLE_ROW("Internal_SetStretchHeight", GUIStyle_set_stretchHeight),
    STYLE_PROPERTY_ROWS(fontSize),
    STYLE_PROPERTY_ROWS(fontStyle),
    STYLE_PROPERTY_ROWS(richText),
    STYLE_ROW("SetFontInternal", GUIStyle_SetFontInternal),
    STYLE_ROW("GetFontInternal", GUIStyle_GetFontInternal),
    STYLE_ROW("Internal_GetLayoutValues", GUIStyle_Internal_GetLayoutValues),
};

#undef STATE_ROW
#undef OFFSET_ROW
#undef STYLE_ROW
#undef OFFSET_ACCESSOR_ROWS
#undef STYLE_PROPERTY_ROWS
#undef STYLE_VECTOR_ROWS
// --- the style record as script fields store it

GUIStyle* StyleOf(void* style) { return static_cast<GUIStyle*>(style); }

// The style belongs to the script field code and is not entered in the owned set. It is freed
// through DeleteFieldStyle alone, and LiveRecord does not accept it.
void* NewFieldStyle() { return QORTA_NEW(GUIStyle, kMemDefault)(); }
// Only for styles from NewFieldStyle. Deleting a record of the owned set this way would leave its
// freed address listed as live.
void DeleteFieldStyle(void* style) { QORTA_DELETE(StyleOf(style), kMemDefault); }
void CopyFieldStyle(void* to, const void* from) { *StyleOf(to) = *static_cast<const GUIStyle*>(from); }
// Reading and writing run the same Transfer function of GUIStyle, so the order of the fields is
// the same both ways.
void ReadFieldStyle(BinaryReadTransfer& transfer, void* style) { StyleOf(style)->Transfer(transfer); }
void WriteFieldStyle(BinaryWriteTransfer& transfer, void* style) { StyleOf(style)->Transfer(transfer); }

void DescribeFieldStyle(LayoutTransfer& transfer, const char* name, const void* address, uint32_t flags)
{
    // The fields are described from a fresh default style, so the record at address is not read
    // here; the address is only passed on to BeginField.
    GUIStyle defaults;
    // Everything transferred up to EndField is described as lying inside this field, so the two
    // calls must stay paired around Transfer.
    transfer.BeginField(name, GUIStyle::GetTypeString(), address, flags);
    defaults.Transfer(transfer);
    transfer.EndField();
}

// Gathers the nine object references of a style: entries 0 to 7 are the backgrounds in state order
// and entry 8 is the font. The const_cast is there to call the non-const slot getter; the style is
// only read.
void GetFieldStyleReferences(const void* style, int32_t ids[9])
{
    GUIStyle& record = *StyleOf(const_cast<void*>(style));
    for (int i = 0; i < kGUIStyleStateCount; ++i)
        ids[i] = record.GetStyleState(i)->m_Background.GetInstanceID();
    ids[8] = record.m_Font.GetInstanceID();
}

// Must use the same order as GetFieldStyleReferences, since IDs saved by one are put back by the
// other. The IDs are stored without looking up the objects.
void SetFieldStyleReferences(void* style, const int32_t ids[9])
{
    GUIStyle& record = *StyleOf(style);
    for (int i = 0; i < kGUIStyleStateCount; ++i)
        record.GetStyleState(i)->m_Background.SetInstanceID(ids[i]);
    record.m_Font.SetInstanceID(ids[8]);
}
} // namespace

InternalCallGroup GUIStyleBindingRows() { return MakeInternalCallGroup(kStyleRows); }

// Gives null for a null, cleaned-up or unknown address, so callers need to test the result before
// use.
GUIStyle* LiveStyleRecord(void* address) { return LiveRecord<GUIStyle>(address); }

// From here on the record counts as live, and the Cleanup of the offset object holding it frees
// it. The caller must not delete it itself.
RectOffset* AdoptOwnedRectOffset(RectOffset* record) { return OwnedRecords(record).Adopt(record); }

// The same check the RectOffset calls make, for the border setter; it accepts offsets inside a
// live style too.
const RectOffset* LiveRectOffsetRecord(const void* address) { return LiveRecord<RectOffset>(address); }

// Fills two separate registries, each only while it is still empty, so calling it again changes
// nothing.
void InstallGUIStyleFieldSlots()
{
    GUIWindowStyleSlots& windows = Registered<GUIWindowStyleSlots>();
    // This comes before the early return below, so the window slot is filled even when the field
    // slots are already set. The lambda checks the style each time it is asked and gives null for
    // one without a live record.
    if (windows.liveStyleOf == nullptr)
        windows.liveStyleOf = [](MonoObject* style) -> const GUIStyle* { return StyleRecordOf<GUIStyle>(style); };
    ScriptFieldStyleSlots& slots = Registered<ScriptFieldStyleSlots>();
    // The create slot stands for the whole group, as all eight functions are assigned together.
    if (slots.create != nullptr)
        return;
    // The functions are matched to the struct's members by position, so their order must follow
    // the declaration of ScriptFieldStyleSlots.
    slots = ScriptFieldStyleSlots{NewFieldStyle,        DeleteFieldStyle,        CopyFieldStyle,          ReadFieldStyle,
                                  WriteFieldStyle,      DescribeFieldStyle,      GetFieldStyleReferences, SetFieldStyleReferences};
}
