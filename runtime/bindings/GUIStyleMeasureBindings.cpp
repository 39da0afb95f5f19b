// Internal calls of the managed GUIStyle that draw and measure content
// against the current GUI state, the native label, button and toggle, the
// GUI's materials, clip texture, skins and default font. A style arrives
// as the address its managed object keeps: only live style records are
// accepted, others raise ArgumentException.
#include "runtime/bindings/GUIBindingSupport.h"
#include "runtime/bindings/GUIStyleBindings.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIControls.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/gui/IMGUI/GUIState.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/text/Font.h"

#include <mono/metadata/object.h>

namespace
{
// Needs a variable named address in the calling function, declares style there and leaves the
// function when the lookup fails. It expands to a declaration plus an if, so it has to stand as
// its own statement in a block. The optional second argument is the value returned beside the
// exception; void functions give none, and __VA_OPT__ then drops the comma too.
#define STYLE_OR_RAISE(style, ...)                                                                            \
    GUIStyle* style = LiveStyleRecord(address);                                                               \
    if (style == nullptr)                                                                                     \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The address is no live GUIStyle.") __VA_OPT__(, ) __VA_ARGS__);

float GUIStyle_Internal_GetLineHeight(void* address)
{
    STYLE_OR_RAISE(style, 0.0f)
    return style->GetLineHeight();
}

float GUIStyle_Internal_GetCursorFlashOffset() { return GUIStyle::GetCursorFlashOffset(); }

void GUIStyle_SetDefaultFont(MonoObject* font)
{
    GUIStyle::SetDefaultFont(static_cast<Font*>(ScriptingObjectToObjectOfClass(font, kClassFont)));
}

// The result goes out through a pointer and is written only after the style has passed the lookup,
// so a refused address leaves the caller's value as it was.
void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* address, const Rectf* position, MonoObject* content,
                                                             int index, Vector2f* out)
{
    STYLE_OR_RAISE(style)
    *out = style->GetCursorPixelPosition(*position, GUIContentFromScripting(content), index);
}

int GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* address, const Rectf* position, MonoObject* content,
                                                          const Vector2f* point)
{
    STYLE_OR_RAISE(style, 0)
    return style->GetCursorStringIndex(*position, GUIContentFromScripting(content), *point);
}

// Returns 0 together with the exception when the style is refused, before the text is converted.
int GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(void* address, MonoString* text, float width)
{
    STYLE_OR_RAISE(style, 0)
    const std::u16string characters = ManagedStringToUTF16(text);
    // The count passed is in UTF-16 units, not visible characters: the letter a followed by one
    // surrogate pair gives 3. The cast only changes the unit's type name, both being 16 bits wide,
    // and the local string keeps the buffer alive until the call returns.
    return style->GetNumCharactersThatFitWithinWidth(reinterpret_cast<const uint16_t*>(characters.data()),
                                                     (int)characters.size(), width);
}

void GUIStyle_Internal_CalcSize(void* address, MonoObject* content, Vector2f* out)
{
    STYLE_OR_RAISE(style)
    *out = style->CalcSize(GUIContentFromScripting(content));
}

float GUIStyle_Internal_CalcHeight(void* address, MonoObject* content, float width)
{
    STYLE_OR_RAISE(style, 0.0f)
    return style->CalcHeight(GUIContentFromScripting(content), width);
}

// Both widths are bound as references to the caller's floats, so the style writes straight into
// them; after a refused address neither has been touched.
void GUIStyle_Internal_CalcMinMaxWidth(void* address, MonoObject* content, float* minWidth, float* maxWidth)
{
    STYLE_OR_RAISE(style)
    style->CalcMinMaxWidth(GUIContentFromScripting(content), *minWidth, *maxWidth);
}

// The managed argument records, field for field.
struct DrawArguments
{
    // Comes straight from managed code and is no more than an address until Internal_Draw has put
    // it through the live style lookup.
    void* target;
    Rectf position;
    // Managed flags arrive as 32-bit integers, 16 bytes for the four, and the draw call compares
    // each with 0. Narrowing them to bool would break the match with the managed layout.
    int32_t isHover, isActive, on, hasKeyboardFocus;
};

// Not an extension of DrawArguments: the selection range and colours sit between the position and
// the flags, so only target and position are laid out alike. A pointer to one record must not be
// read as the other.
struct DrawWithTextSelectionArguments
{
    void* target;
    Rectf position;
    // The ends of the selection are handed to the style as they come; no order or range is checked
    // on the way.
    int32_t first, last;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

void GUIStyle_Internal_Draw(MonoObject* content, const DrawArguments* arguments)
{
    // Copied into a local of this name because STYLE_OR_RAISE reads address; here the style comes
    // inside the record instead of as a parameter. The record itself is read before any check, so
    // it must not be null.
    void* address = arguments->target;
    STYLE_OR_RAISE(style)
    style->Draw(arguments->position, GUIContentFromScripting(content), arguments->isHover != 0,
                arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

// Takes a control ID in place of the hover, active and focus flags of Internal_Draw, which leaves
// those states for DrawWithState to settle. Only the on state is given by the caller.
void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* address, const Rectf* position, MonoObject* content, int controlID,
                                           MonoBoolean on)
{
    STYLE_OR_RAISE(style)
    style->DrawWithState(*position, GUIContentFromScripting(content), controlID, on != 0);
}

// Ends in the same native call as Internal_Draw2. The managed side knows the two under separate
// names, so each needs its own function and row, and a change to how one draws does not reach the
// other.
void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(void* address, const Rectf* position, MonoObject* content,
                                                     int controlID, MonoBoolean on)
{
    STYLE_OR_RAISE(style)
    style->DrawWithState(*position, GUIContentFromScripting(content), controlID, on != 0);
}

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* address, const Rectf* position, MonoObject* content, int index,
                                                const ColorRGBAf* cursorColor)
{
    STYLE_OR_RAISE(style)
    style->DrawCursor(*position, GUIContentFromScripting(content), index, *cursorColor);
}

// The native call wants the arguments in another order than the record stores them: the
// composition flag comes before first and last, and the colours come at the end. Integers and
// bools convert into each other silently, so a swapped pair here would still compile.
void GUIStyle_Internal_DrawWithTextSelection(MonoObject* content, const DrawWithTextSelectionArguments* arguments)
{
    void* address = arguments->target;
    STYLE_OR_RAISE(style)
    style->DrawWithTextSelection(arguments->position, GUIContentFromScripting(content), arguments->isHover != 0,
                                 arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0,
                                 arguments->drawSelectionAsComposition != 0, arguments->first, arguments->last,
                                 arguments->cursorColor, arguments->selectionColor);
}

// --- the native controls and resources of the managed GUI

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, void* address)
{
    // The style is checked before the GUI state is fetched or the content converted, so a refused
    // label has no effect on either. Button and toggle below keep the same order.
    STYLE_OR_RAISE(style)
    GUI::DoLabel(GetActiveGUIState(), *position, GUIContentFromScripting(content), *style);
}

// With a refused style the result is 0, the same as a button that was not pressed.
MonoBoolean GUI_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, void* address)
{
    STYLE_OR_RAISE(style, 0)
    return GUI::DoButton(GetActiveGUIState(), *position, GUIContentFromScripting(content), *style);
}

// With a refused style the incoming value is returned, so the toggle keeps its state instead of
// falling back to off.
MonoBoolean GUI_INTERNAL_CALL_DoToggle(const Rectf* position, int controlID, MonoBoolean value, MonoObject* content,
                                       void* address)
{
    STYLE_OR_RAISE(style, value)
    return GUI::DoToggle(GetActiveGUIState(), *position, controlID, value != 0, GUIContentFromScripting(content), *style);
}

void GUI_InitializeGUIClipTexture() { GUIClipTexture::Initialize(); }
MonoObject* GUI_get_blendMaterial() { return GetOrCreateManagedWrapper(GUI::GetBlendMaterial()); }
MonoObject* GUI_get_blitMaterial() { return GetOrCreateManagedWrapper(GUI::GetBlitMaterial()); }

#undef STYLE_OR_RAISE

// The skin's managed instance as it is; none is made here.
MonoObject* SkinInstance(Object* skin)
{
    // Null is tested first because the class query needs an object. The exact class ID is what
    // makes the static_cast below valid, since that cast checks nothing at run time; any other
    // class gives null.
    if (skin == nullptr || skin->DynamicClassID() != kClassMonoBehaviour)
        return nullptr;
    return static_cast<MonoBehaviour*>(skin)->GetInstance();
}

MonoObject* GUIUtility_Internal_GetDefaultSkin() { return SkinInstance(GUIUtility::GetDefaultSkin()); }
// The index goes through unchecked, and a null skin from the lookup reaches the script as null.
MonoObject* GUIUtility_Internal_GetBuiltinSkin(int index) { return SkinInstance(GUIUtility::GetBuiltinSkin(index)); }

// Builds the managed name and the function name from one word: MEASURE_ROW(Internal_CalcSize)
// gives "QortaEngine.GUIStyle::Internal_CalcSize" and &GUIStyle_Internal_CalcSize. Renaming a
// function therefore means renaming its managed declaration as well.
#define MEASURE_ROW(NAME) INTERNAL_CALL_ROW("QortaEngine.GUIStyle::" #NAME, &GUIStyle_##NAME)
// Rows of GUI and GUIUtility are written out in full because the macro fixes the GUIStyle prefix.
// The functions are local to this namespace, so one without a row cannot be reached from managed
// code. Parameter lists must match the managed declarations by hand; the C++ compiler cannot
// compare them.
const InternalCallRow kGUIStyleMeasureRows[] = {
    MEASURE_ROW(Internal_GetLineHeight),
    MEASURE_ROW(Internal_Draw),
    MEASURE_ROW(INTERNAL_CALL_Internal_Draw2),
    MEASURE_ROW(INTERNAL_CALL_Internal_DrawPrefixLabel),
    MEASURE_ROW(INTERNAL_CALL_Internal_DrawCursor),
    MEASURE_ROW(Internal_DrawWithTextSelection),
    MEASURE_ROW(Internal_GetCursorFlashOffset),
    MEASURE_ROW(SetDefaultFont),
    MEASURE_ROW(INTERNAL_CALL_Internal_GetCursorPixelPosition),
    MEASURE_ROW(INTERNAL_CALL_Internal_GetCursorStringIndex),
    MEASURE_ROW(Internal_GetNumCharactersThatFitWithinWidth),
    MEASURE_ROW(Internal_CalcSize),
    MEASURE_ROW(Internal_CalcHeight),
    MEASURE_ROW(Internal_CalcMinMaxWidth),
    INTERNAL_CALL_ROW("QortaEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_INTERNAL_CALL_DoLabel),
    INTERNAL_CALL_ROW("QortaEngine.GUI::INTERNAL_CALL_DoButton", &GUI_INTERNAL_CALL_DoButton),
    INTERNAL_CALL_ROW("QortaEngine.GUI::INTERNAL_CALL_DoToggle", &GUI_INTERNAL_CALL_DoToggle),
    INTERNAL_CALL_ROW("QortaEngine.GUI::InitializeGUIClipTexture", &GUI_InitializeGUIClipTexture),
    INTERNAL_CALL_ROW("QortaEngine.GUI::get_blendMaterial", &GUI_get_blendMaterial),
    INTERNAL_CALL_ROW("QortaEngine.GUI::get_blitMaterial", &GUI_get_blitMaterial),
    INTERNAL_CALL_ROW("QortaEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_Internal_GetDefaultSkin),
    INTERNAL_CALL_ROW("QortaEngine.GUIUtility::Internal_GetBuiltinSkin", &GUIUtility_Internal_GetBuiltinSkin),
};
#undef MEASURE_ROW
} // namespace

// Stands outside the unnamed namespace so that other sources can link to it; the table and the
// functions stay private.
InternalCallGroup GUIStyleMeasureBindingRows() { return MakeInternalCallGroup(kGUIStyleMeasureRows); }
