// Internal calls of the managed Font and TextGenerator. A font is an engine
// object (its characters, names and dynamic glyphs); a text generator owns a
// native record through the pointer field right after its header, made by
// Init and freed by Dispose_cpp, and a missing record raises "GetRef".
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextGenerator.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <utility>

namespace
{

// The managed CharacterInfo's layout: the engine record's fields without its
// in-memory extras.
struct ManagedCharacterInfo
{
    // Whole elements are copied with memcpy in both directions, and sizeof(ManagedCharacterInfo)
    // is the element size of the arrays, so the order and width of these fields must stay those of
    // the managed struct. A field inserted or moved here shifts the later ones for scripts without
    // any compile error.
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    // A byte rather than a bool, so a script's value becomes a bool by a comparison with zero
    // instead of being copied into one. The padding the compiler adds after it counts in sizeof,
    // and so in the array stride.
    uint8_t flipped;
};

// Asks the manager on each call and caches nothing, so a class the manager has replaced is picked
// up the next time. Gives null while there is no manager.
MonoClass* FontBuiltinClass(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// The font calls below test the result for null before using it and then return null, zero or
// nothing; they raise nothing themselves.
Font* FontChecked(MonoObject* self) { return ScriptingObjectToChecked<Font>(self, kClassFont); }

// --- Font

void Font_Internal_CreateFont(MonoObject* self, MonoString* name)
{
    // The order matters: defaults, awake and name come first and the managed object is attached
    // last, so it does not get hold of a half-built font. If creation fails, the function returns
    // before the attach and the managed object stays as it was.
    Font* font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    if (font == nullptr)
        return;
    font->ResetToDefaults();
    font->AwakeAfterLoad(kDefaultAwakeFromLoad);
    font->SetObjectName(ScriptingStringToStdString(name).c_str());
    AttachManagedWrapper(self, font);
}

MonoObject* Font_get_material(MonoObject* self)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return nullptr;
    // Resolved as a material: a loaded font's reference may name any object.
    return GetOrCreateManagedWrapper(font->GetMaterial().Resolve());
}

void Font_set_material(MonoObject* self, MonoObject* material)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return;
    // The reference is built from the instance ID alone, with no check of the object's type here.
    // Whether it names a material is settled when the getter resolves it.
    font->SetMaterial(PPtr<Qorta::Material>(ScriptingObjectToInstanceID(material)));
}

MonoBoolean Font_HasCharacter(MonoObject* self, int character)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return 0;
    // The managed call carries no size or style, so both are passed as zero.
    return font->HasCharacter(character, 0, 0) ? 1 : 0;
}

MonoArray* Font_get_fontNames(MonoObject* self)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return nullptr;
    const Font::FontNames& names = font->GetFontNames();
    MonoArray* array = ScriptArrayNew(FontBuiltinClass(kBuiltinString), sizeof(MonoObject*), (int)names.size());
    // References are stored one at a time through the setter, whereas the plain structs of
    // characterInfo are copied as bytes. A garbage collector may have to be told of a reference
    // written into an array, which a memcpy would not do.
    for (size_t i = 0; i < names.size(); ++i)
        ScriptArraySetObject(array, (int)i, (MonoObject*)ScriptStringNewUTF8(names[i].c_str()));
    return array;
}

void Font_set_fontNames(MonoObject* self, MonoArray* names)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return;
    // The full list is built before the single SetFontNames call, so the font does not see a
    // partial set of names.
    Font::FontNames list;
    const int count = ScriptArrayLength(names);
    for (int i = 0; i < count; ++i)
        list.push_back(ScriptStringToUTF8String(ScriptArrayGetString(names, i)));
    font->SetFontNames(list);
}

MonoArray* Font_get_characterInfo(MonoObject* self)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return nullptr;
    const Font::CharacterArray& records = font->GetCharacterRects();
    MonoArray* array = ScriptArrayNew(FontBuiltinClass(kBuiltinCharacterInfo), sizeof(ManagedCharacterInfo), (int)records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CharacterInfo& record = records[i];
        // Converted field by field, because a memcpy straight from the engine record would not
        // line up with the managed layout. The flag is written as exactly 0 or 1.
        ManagedCharacterInfo info{record.index, record.uv, record.vert, record.width, record.size, record.style,
                                  (uint8_t)(record.flipped ? 1 : 0)};
        // The address is computed with the same element size the array was created with. If the
        // two differed, element 0 would still be right but element 1 onwards would land at a wrong
        // offset.
        memcpy(ScriptArrayElementAddress(array, (int)i, sizeof(ManagedCharacterInfo)), &info, sizeof(info));
    }
    return array;
}

void Font_set_characterInfo(MonoObject* self, MonoArray* infos)
{
    const int count = ScriptArrayLength(infos);
    // The array is converted before the font is looked up, so with no font behind the managed
    // object the records are built and then simply dropped.
    Font::CharacterArray records((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        ManagedCharacterInfo info;
        // Copied into a local first, so the fields are read from a properly typed object and not
        // through a cast of the array's memory.
        memcpy(&info, ScriptArrayElementAddress(infos, i, sizeof(ManagedCharacterInfo)), sizeof(info));
        CharacterInfo& record = records[(size_t)i];
        record.index = info.index;
        record.uv = info.uv;
        record.vert = info.vert;
        record.width = info.width;
        record.size = info.size;
        record.style = info.style;
        // Any nonzero byte counts as true: a 2 from a script becomes true here, and the getter
        // would write a true flag as 1.
        record.flipped = info.flipped != 0;
    }
    Font* font = FontChecked(self);
    if (font == nullptr)
        return;
    font->SetCharacterRects(records);
}

void Font_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return;
    // The script's UTF-16 text is what the font asks for: read in place.
    if (characters == nullptr)
        return;
    // The length comes from the string object, not from a terminator, so an embedded zero does not
    // cut the text short. It counts UTF-16 units: a character outside the Basic Multilingual Plane
    // counts as two.
    const uint16_t* text = reinterpret_cast<const uint16_t*>(mono_string_chars(characters));
    font->RequestCharacters(text, (int)mono_string_length(characters), size, style, nullptr, 0);
}

MonoBoolean Font_GetCharacterInfo(MonoObject* self, int character, ManagedCharacterInfo* info, int size, int style)
{
    Font* font = FontChecked(self);
    if (font == nullptr)
        return 0;
    // One search for the lookup, rectangles and advance; nothing is written
    // for a character the font does not have.
    Rectf vert, uv;
    bool flipped = false;
    float advance = 0.0f;
    if (!font->LookupCharacterRectsAndAdvance(character, size, style, vert, uv, flipped, advance))
        return 0;
    // Index, size and style are the caller's own arguments handed back; the rectangles, the flip
    // flag and the advance are what the font supplied.
    info->index = character;
    info->size = size;
    info->style = style;
    info->vert = vert;
    info->uv = uv;
    info->flipped = flipped ? 1 : 0;
    info->width = advance;
    return 1;
}

MonoBoolean Font_get_dynamic(MonoObject* self)
{
    Font* font = FontChecked(self);
    // There is no separate flag for a dynamic font: it is recognised by one reserved convert-case
    // value. The conditional applies to the whole && expression, so a missing font gives 0.
    return font != nullptr && font->GetConvertCase() == kDynamicFontConvertCase ? 1 : 0;
}

int Font_get_fontSize(MonoObject* self)
{
    Font* font = FontChecked(self);
    return font != nullptr ? font->GetFontSize() : 0;
}

// --- TextGenerator

// The records managed generators own (made by Init, not yet disposed): the
// pointer field is a plain field a script can overwrite, so an address is
// taken only when it is one of them. Kept to the end of the process:
// finalizers may dispose late.
OwnedRecordSet& OwnedGenerators()
{
    // The static is a pointer to a heap object, so no destructor of the set runs at process exit.
    // The set is created on first use.
    static OwnedRecordSet* records = new OwnedRecordSet();
    return *records;
}

// The address is looked up in the set before it is cast or read, so a stale or made-up one is
// compared as a number and not dereferenced. The result holds only until something runs that can
// dispose of the record, such as a script callback or a finalizer; after that, callers must look
// it up again.
TextGenerator* GeneratorRecordOf(MonoObject* self)
{
    void* address = self != nullptr ? ScriptFields::NativeValueOf(self) : nullptr;
    return OwnedGenerators().Contains(address) ? static_cast<TextGenerator*>(address) : nullptr;
}

void TextGenerator_Init(MonoObject* self)
{
    // Adopt enters the record in the owned set and returns the address to store, which is what
    // makes GeneratorRecordOf accept it afterwards. The memory label must stay the one Dispose_cpp
    // deletes with.
    ScriptFields::SetNativeValueOf(self, OwnedGenerators().Adopt(QORTA_NEW(TextGenerator, kMemDynamicArray)()));
}

void TextGenerator_Dispose_cpp(MonoObject* self)
{
    // The handle is cleared here too, so a second dispose (the finalizer's
    // after an explicit one) finds nothing to free; an address that is no
    // owned record (forged, or one another generator already freed) is left alone.
    if (self == nullptr)
        return;
    void* address = ScriptFields::NativeValueOf(self);
    ScriptFields::SetNativeValueOf(self, nullptr);
    // Release tests and removes in one step, so ownership ends before the memory does and a lookup
    // cannot accept an address whose record is being destroyed.
    if (OwnedGenerators().Release(address))
        QORTA_DELETE(static_cast<TextGenerator*>(address), kMemDynamicArray);
}

// Packs the flat argument list into settings, lays the text out in a local generator and moves the
// outcome into the object's record. The parameter order is a contract with the managed
// declaration. Vertical overflow comes before horizontal and both are plain ints, so exchanging
// them would compile and go unnoticed.
MonoBoolean TextGenerator_Populate(MonoObject* self, MonoString* text, MonoObject* font, ColorRGBAf* color, int fontSize,
                                   float lineSpacing, int fontStyle, MonoBoolean richText, MonoBoolean bestFit,
                                   int minSize, int maxSize, int verticalOverflow, int horizontalOverflow,
                                   MonoBoolean updateBounds, int anchor, float extentsX, float extentsY, float pivotX,
                                   float pivotY, MonoBoolean generateOutOfBounds)
{
    TextGenerator* record = GeneratorRecordOf(self);
    if (record == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), 0);
    TextGenerationSettings settings;
    settings.color = TextColorToColor32(*color);
    settings.fontSize = fontSize;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = fontStyle;
    settings.richText = richText != 0;
    settings.resizeTextForBestFit = bestFit != 0;
    settings.resizeTextMinSize = minSize;
    settings.resizeTextMaxSize = maxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds != 0;
    settings.textAnchor = anchor;
    settings.generationExtents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds != 0;
    // Converted before the layout starts, so nothing below depends on the managed string while
    // scripts may be running.
    const EngineString utf8 = ScriptingStringToStdString(text);
    // The layout may run the font's rebuild callback, and a script there may
    // dispose of the record: the layout fills one of its own (with the
    // record's storage), handed to the record the object holds afterwards.
    TextGenerator generated;
    // During the layout the object's own record holds the state of a newly built generator. A
    // script that reads it from the callback therefore sees that state and not half-finished
    // output.
    std::swap(generated, *record);
    generated.Populate(utf8.c_str(), ScriptingObjectTo<Font>(font, kClassFont), settings);
    // The earlier pointer may be dangling by now, so it is looked up again. If the callback
    // disposed of the generator and called Init again, this finds the new record, and that one
    // receives the result.
    record = GeneratorRecordOf(self);
    if (record == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), 0);
    *record = std::move(generated);
    return record->valid ? 1 : 0;
}

// Declares the record variable in the caller's scope and leaves the function when there is none,
// so it must stand as a statement of its own in a function with a self parameter. The extra
// arguments are the return value; a void function passes none, and __VA_OPT__ then drops the comma
// as well. It ends in its own semicolon, hence the uses without one.
#define TEXT_GENERATOR_RECORD_OR_RAISE(record, ...)                                                            \
    TextGenerator* record = GeneratorRecordOf(self);                                                                    \
    if (record == nullptr)                                                                                     \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef") __VA_OPT__(, ) __VA_ARGS__);

// The valid flag is not consulted here, unlike in the counts below. The origin is fixed at zero
// and just the size comes from the record.
Rectf TextGenerator_get_rectExtents(MonoObject* self)
{
    TEXT_GENERATOR_RECORD_OR_RAISE(record, Rectf())
    return Rectf(0.0f, 0.0f, record->extentsWidth, record->extentsHeight);
}

// Read from the record's own counter and not from the size of its vertex list, while
// GetVerticesArray goes by the list. An invalid record answers 0 whatever it still holds.
int TextGenerator_get_vertexCount(MonoObject* self)
{
    TEXT_GENERATOR_RECORD_OR_RAISE(record, 0)
    return record->valid ? record->vertexCount : 0;
}

int TextGenerator_get_characterCount(MonoObject* self)
{
    TEXT_GENERATOR_RECORD_OR_RAISE(record, 0)
    return record->valid ? (int)record->characters.size() : 0;
}

int TextGenerator_get_lineCount(MonoObject* self)
{
    TEXT_GENERATOR_RECORD_OR_RAISE(record, 0)
    return record->valid ? (int)record->lines.size() : 0;
}

int TextGenerator_get_fontSizeUsedForBestFit(MonoObject* self)
{
    TEXT_GENERATOR_RECORD_OR_RAISE(record, 0)
    return record->fontSizeUsedForBestFit;
}

// Fills the list with a copy of the record's entries (valid or not). A
// shorter items array is replaced; a longer one keeps its tail.
template<class Entry>
void FillList(MonoObject* self, MonoObject* list, BuiltinClass elementClass,
              const TextGenerator::List<Entry> TextGenerator::*entries)
{
    // The null list, the missing record and the wrong list type are all ruled out before the list
    // is changed, so a call that raises leaves it as it was.
    if (list == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The results list cannot be null"));
    TEXT_GENERATOR_RECORD_OR_RAISE(record)
    ListFields fields;
    // This check has to come before the copy: entries are written as raw bytes of sizeof(Entry),
    // which would overrun or garble a list of another element type.
    if (!FindListFields(list, FontBuiltinClass(elementClass), fields))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The results list is not a List of the entry type"));
    const TextGenerator::List<Entry>& source = record->*entries;
    const int count = (int)source.size();
    MonoArray* items = nullptr;
    mono_field_get_value(list, fields.items, &items);
    // With 40 entries and an items array of 100, the array is kept, elements 0 to 39 are
    // overwritten and the size becomes 40, so the list no longer shows the rest. With an items
    // array of 10, a new one of exactly 40 replaces it.
    if (ScriptArrayLength(items) < count)
    {
        items = ScriptArrayNew(FontBuiltinClass(elementClass), sizeof(Entry), count);
        // For a reference field Mono takes the object pointer itself, whereas the integer fields
        // below are passed by address. Passing &items here would store a wrong reference.
        mono_field_set_value(list, fields.items, items);
    }
    // With no entries, the address of element 0 is not asked for, as the array may be empty.
    if (count > 0)
        memcpy(ScriptArrayElementAddress(items, 0, sizeof(Entry)), source.data(), sizeof(Entry) * (size_t)count);
    // List's own methods raise the version on a change, and its enumerators compare it. Raising it
    // here makes a foreach already running over the list fail at its next step instead of going on
    // over replaced items.
    int version = 0;
    mono_field_get_value(list, fields.version, &version);
    ++version;
    // The size is written after the items array is in place, so the list does not claim more
    // entries than its array can hold.
    mono_field_set_value(list, fields.size, (void*)&count);
    mono_field_set_value(list, fields.version, &version);
}

// Where FillList copies the entries of an invalid record too, this returns an array of length zero
// for one, not null.
template<class Entry>
MonoArray* NewEntryArray(MonoObject* self, BuiltinClass elementClass, const TextGenerator::List<Entry> TextGenerator::*entries)
{
    TEXT_GENERATOR_RECORD_OR_RAISE(record, nullptr)
    const int count = record->valid ? (int)(record->*entries).size() : 0;
    MonoArray* array = ScriptArrayNew(FontBuiltinClass(elementClass), sizeof(Entry), count);
    // Allocating may run a finalizer that disposes the record: look again.
    record = GeneratorRecordOf(self);
    if (record == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"), nullptr);
    // The count dates from before the allocation. If it was 12 and the record found now has 5
    // entries, nothing is copied and the array stays as allocated; the test keeps the read within
    // the source list.
    if (count > 0 && (int)(record->*entries).size() >= count)
        memcpy(ScriptArrayElementAddress(array, 0, sizeof(Entry)), (record->*entries).data(), sizeof(Entry) * (size_t)count);
    return array;
}

// The entry type here and in the calls below is copied as one block, so each native struct must
// keep the layout of its managed counterpart.
void TextGenerator_GetVerticesInternal(MonoObject* self, MonoObject* list)
{
    FillList<UIVertex>(self, list, kBuiltinUIVertex, &TextGenerator::vertices);
}
void TextGenerator_GetCharactersInternal(MonoObject* self, MonoObject* list)
{
    FillList<UICharInfo>(self, list, kBuiltinUICharInfo, &TextGenerator::characters);
}
void TextGenerator_GetLinesInternal(MonoObject* self, MonoObject* list)
{
    FillList<UILineInfo>(self, list, kBuiltinUILineInfo, &TextGenerator::lines);
}
MonoArray* TextGenerator_GetVerticesArray(MonoObject* self)
{
    return NewEntryArray<UIVertex>(self, kBuiltinUIVertex, &TextGenerator::vertices);
}
MonoArray* TextGenerator_GetCharactersArray(MonoObject* self)
{
    return NewEntryArray<UICharInfo>(self, kBuiltinUICharInfo, &TextGenerator::characters);
}
MonoArray* TextGenerator_GetLinesArray(MonoObject* self)
{
    return NewEntryArray<UILineInfo>(self, kBuiltinUILineInfo, &TextGenerator::lines);
}

#undef TEXT_GENERATOR_RECORD_OR_RAISE

// One name gives both the managed method string and the native function, so a function must be
// called Font_ plus the exact managed name to be listed this way. The generator macro works alike.
#define FONT_ROW(NAME) INTERNAL_CALL_ROW("QortaEngine.Font::" #NAME, &Font_##NAME)
#define GENERATOR_ROW(NAME) INTERNAL_CALL_ROW("QortaEngine.TextGenerator::" #NAME, &TextGenerator_##NAME)

// Populate's row is written out in full because its managed name differs from that of the native
// function.
const InternalCallRow kFontRows[] = {
    FONT_ROW(Internal_CreateFont),
    FONT_ROW(get_material),
    FONT_ROW(set_material),
    FONT_ROW(HasCharacter),
    FONT_ROW(get_fontNames),
    FONT_ROW(set_fontNames),
    FONT_ROW(get_characterInfo),
    FONT_ROW(set_characterInfo),
    FONT_ROW(RequestCharactersInTexture),
    FONT_ROW(GetCharacterInfo),
    FONT_ROW(get_dynamic),
    FONT_ROW(get_fontSize),
    GENERATOR_ROW(Init),
    GENERATOR_ROW(Dispose_cpp),
    INTERNAL_CALL_ROW("QortaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", &TextGenerator_Populate),
    GENERATOR_ROW(get_rectExtents),
    GENERATOR_ROW(get_vertexCount),
    GENERATOR_ROW(GetVerticesInternal),
    GENERATOR_ROW(GetVerticesArray),
    GENERATOR_ROW(get_characterCount),
    GENERATOR_ROW(GetCharactersInternal),
    GENERATOR_ROW(GetCharactersArray),
    GENERATOR_ROW(get_lineCount),
    GENERATOR_ROW(GetLinesInternal),
    GENERATOR_ROW(GetLinesArray),
    GENERATOR_ROW(get_fontSizeUsedForBestFit),
};

#undef FONT_ROW
#undef GENERATOR_ROW
} // namespace

// The one function here visible to other files: the bindings and the table sit in the unnamed
// namespace and are reached through the pointers in the rows. The table has static storage, so its
// rows stay valid after this returns.
InternalCallGroup FontBindingRows() { return MakeInternalCallGroup(kFontRows); }
