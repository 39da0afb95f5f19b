// Internal calls of the managed ProceduralMaterial and ProceduralTexture: the
// descriptions of a material's inputs, inputs by name, input caching,
// rebuilds (queued on the procedural worker, or waited for), loading
// behaviour, presets and the generated textures with their pixels.
// GetPixels32 makes the array from the script's block size and the texture
// writes at most that many colours into it, whatever the image's size.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <vector>

namespace
{
// Lets scripts inspect and drive procedural materials and the textures they generate. Each
// instance call resolves its managed object through ProceduralSelf or ProceduralTextureSelf and,
// if that gives null, answers with zero, false or null or does nothing; otherwise it converts
// names to UTF-8 and forwards to the engine object. Descriptions, texture lists and pixels travel
// back as newly made managed arrays. A few calls are static and act on shared state instead:
// stopping rebuilds, the support flag and the processor share. The row table at the end serves
// both classes.
ProceduralMaterial* ProceduralSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<ProceduralMaterial>(self, ProceduralMaterial::kClassID);
}
// The counterpart of ProceduralSelf for textures; a null result is each caller's sign to return
// its neutral value.
ProceduralTexture* ProceduralTextureSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<ProceduralTexture>(self, ProceduralTexture::kClassID);
}
// Input names and generated texture names both pass through here, so they are converted in the
// same way. Callers convert after the null test on the material, which spares the work when there
// is none.
EngineString InputName(MonoString* name) { return ScriptStringToUTF8String(name); }

// --- input descriptions

void SetDescriptionField(MonoObject* record, MonoClass* klass, const char* name, void* value)
{
    // A field that the script class does not have is skipped, so its absence costs that one value
    // and not the whole record. Mono expects value to be the address of the data for a number or
    // boolean, but the object pointer itself for a string or array; the calls below follow that
    // split.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(record, field, value);
}

// Copies one input into a new managed record. The fields are found by name, so these strings must
// match the script class, while its field order does not matter.
MonoObject* NewPropertyDescription(MonoClass* klass, const SubstanceInput& input)
{
    MonoObject* record = ScriptObjectNew(klass);
    SetDescriptionField(record, klass, "name", ScriptStringNewFromString(input.name));
    SetDescriptionField(record, klass, "label", ScriptStringNewFromString(input.label));
    SetDescriptionField(record, klass, "group", ScriptStringNewFromString(input.group));
    // A local of fixed width gives an address to pass and makes sure that exactly four bytes are
    // there to be read.
    int32_t type = input.type;
    SetDescriptionField(record, klass, "type", &type);
    // Reduced to 1 or 0 before storing: MonoBoolean is one byte, and a masked flag above the low
    // eight bits would be cut to zero.
    MonoBoolean hasRange = (input.flags & SubstanceInput::kClamp) != 0 ? 1 : 0;
    SetDescriptionField(record, klass, "hasRange", &hasRange);
    // The limits and the step are filled in even when hasRange is 0, so a script has to look at
    // hasRange before it relies on them.
    float minimum = input.minimum, maximum = input.maximum, step = input.step;
    SetDescriptionField(record, klass, "minimum", &minimum);
    SetDescriptionField(record, klass, "maximum", &maximum);
    SetDescriptionField(record, klass, "step", &step);
    // Only the texts of the enum items are passed on, in their stored order; the numbers that
    // belong to them are not part of the description. An input without enum items gives an empty
    // list.
    std::vector<EngineString> options;
    options.reserve(input.enumValues.size());
    for (const SubstanceEnumItem& item : input.enumValues)
        options.push_back(item.text);
    SetDescriptionField(record, klass, "enumOptions", StringVectorToScriptArray(options));
    SetDescriptionField(record, klass, "componentLabels", StringVectorToScriptArray(input.componentLabels));
    return record;
}

MonoArray* ProceduralMaterial_GetProceduralPropertyDescriptions(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // unused
    if (material == nullptr)
        return nullptr;
    // A script assembly without the description class gives null, just as an unresolved material
    // does; a material without inputs asks for an array of length zero instead.
    MonoClass* klass = BindingBuiltinClass(kBuiltinProceduralPropertyDescription);
    if (klass == nullptr)
        return nullptr;
    // A reference to the material's own list, so the inputs are read in place and not copied.
    const ProceduralMaterial::Inputs& inputs = material->m_Inputs;
    // The descriptions are objects, so an element is one reference wide.
    MonoArray* array = ScriptArrayNew(klass, (int)sizeof(void*), (int)inputs.size());
    // Element i describes input i, which keeps the material's order visible to scripts.
    for (size_t i = 0; i < inputs.size(); ++i)
        ScriptArraySetObject(array, (int)i, NewPropertyDescription(klass, inputs[i]));
    return array;
}

// --- inputs by name

MonoBoolean ProceduralMaterial_HasProceduralProperty(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // False covers both an unresolved material and an unknown name; a script cannot tell them
    // apart by this call.
    return material != nullptr && material->HasProceduralProperty(InputName(name)) ? 1 : 0;
}
MonoBoolean ProceduralMaterial_GetProceduralBoolean(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    return material != nullptr && material->GetProceduralBoolean(InputName(name)) ? 1 : 0;
}
void ProceduralMaterial_SetProceduralBoolean(MonoObject* self, MonoString* name, MonoBoolean value)
{
    // Any non-zero byte from the script counts as true.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetProceduralBoolean(InputName(name), value != 0);
}
float ProceduralMaterial_GetProceduralFloat(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // The 0 here stands only for a missing material; what an unknown name gives is decided by the
    // material itself.
    return material != nullptr ? material->GetProceduralFloat(InputName(name)) : 0.0f;
}
void ProceduralMaterial_SetProceduralFloat(MonoObject* self, MonoString* name, float value)
{
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetProceduralFloat(InputName(name), value);
}
ColorRGBAf ProceduralMaterial_GetProceduralVector(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // All four components are zero when the material does not resolve, alpha included.
    return material != nullptr ? material->GetProceduralVector(InputName(name)) : ColorRGBAf(0, 0, 0, 0);
}
void ProceduralMaterial_INTERNAL_CALL_SetProceduralVector(MonoObject* self, MonoString* name, const ColorRGBAf* value)
{
    // The vector comes by address and is read only once the material has been found.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetProceduralVector(InputName(name), *value);
}
// Colours are four-component inputs: the same storage as vectors.
ColorRGBAf ProceduralMaterial_GetProceduralColor(MonoObject* self, MonoString* name)
{
    // Going through the vector call means a colour gets the same lookup and the same all-zero
    // fallback, with no conversion between the two.
    return ProceduralMaterial_GetProceduralVector(self, name);
}
void ProceduralMaterial_INTERNAL_CALL_SetProceduralColor(MonoObject* self, MonoString* name, const ColorRGBAf* value)
{
    // A colour set here can be read back through GetProceduralVector under the same name.
    ProceduralMaterial_INTERNAL_CALL_SetProceduralVector(self, name, value);
}
int ProceduralMaterial_GetProceduralEnum(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // Since 0 is also the fallback, it is not proof that the input was found.
    return material != nullptr ? material->GetProceduralEnum(InputName(name)) : 0;
}
void ProceduralMaterial_SetProceduralEnum(MonoObject* self, MonoString* name, int value)
{
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetProceduralEnum(InputName(name), value);
}
MonoObject* ProceduralMaterial_GetProceduralTexture(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // The null test covers the material; the texture's wrapper is fetched, or made on first need,
    // by the shared wrapper function.
    return material != nullptr ? GetOrCreateManagedWrapper(material->GetProceduralTexture(InputName(name))) : nullptr;
}
void ProceduralMaterial_SetProceduralTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    // The material goes through the checked lookup, but the texture argument uses
    // ScriptingObjectTo, and its result is handed on without a test here.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetProceduralTexture(InputName(name), ScriptingObjectTo<Texture2D>(texture, kClassTexture2D));
}

// --- caching

MonoBoolean ProceduralMaterial_IsProceduralPropertyCached(MonoObject* self, MonoString* name)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // Tells whether the named input is marked for caching; get_isCachedDataAvailable below is a
    // separate question about the material as a whole.
    return material != nullptr && material->IsProceduralPropertyCached(InputName(name)) ? 1 : 0;
}
void ProceduralMaterial_CacheProceduralProperty(MonoObject* self, MonoString* name, MonoBoolean value)
{
    // One call serves both directions: a non-zero value turns caching on for the input, zero turns
    // it off.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->CacheProceduralProperty(InputName(name), value != 0);
}
void ProceduralMaterial_ClearCache(MonoObject* self)
{
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->ClearCache();
}
int ProceduralMaterial_get_cacheSize(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // The number is the material's own measure, passed through without conversion in either
    // direction.
    return material != nullptr ? material->GetCacheSize() : 0;
}
void ProceduralMaterial_set_cacheSize(MonoObject* self, int size)
{
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetCacheSize(size);
}
int ProceduralMaterial_get_animationUpdateRate(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // Read straight from the field, unlike the cache size, which goes through methods of the
    // material.
    return material != nullptr ? material->m_AnimationUpdateRate : 0;
}
void ProceduralMaterial_set_animationUpdateRate(MonoObject* self, int rate)
{
    // Only the field changes; this call starts no rebuild and stores the rate exactly as given.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->m_AnimationUpdateRate = rate;
}

// --- rebuilds

void ProceduralMaterial_RebuildTextures(MonoObject* self)
{
    // Returns without waiting for the textures; get_isProcessing lets a script follow the
    // progress.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->RebuildTextures();
}
void ProceduralMaterial_RebuildTexturesImmediately(MonoObject* self)
{
    // The calling script is held up until the rebuild is done, so its cost falls on the caller.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->RebuildTexturesImmediately();
}
MonoBoolean ProceduralMaterial_get_isProcessing(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    return material != nullptr && material->IsProcessing() ? 1 : 0;
}
// A static call with no material argument: it does not pick out the rebuilds of one material.
void ProceduralMaterial_StopRebuilds() { ProceduralMaterial::StopRebuilds(); }
MonoBoolean ProceduralMaterial_get_isCachedDataAvailable(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    return material != nullptr && material->GetIsCachedDataAvailable() ? 1 : 0;
}

// --- loading behaviour, flags and the processor share

MonoBoolean ProceduralMaterial_get_isLoadTimeGenerated(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    if (material == nullptr)
        return 0;
    // The animated flag decides first: such a material answers true whatever its loading
    // behaviour, even 0.
    if ((material->m_Flags & ProceduralMaterial::kAnimated) != 0)
        return 1;
    // For the rest, behaviours 0 and 5 answer false and every other number true: 1 and 2 give 1, 5
    // gives 0.
    return material->m_LoadingBehavior != 0 && material->m_LoadingBehavior != 5 ? 1 : 0;
}
void ProceduralMaterial_set_isLoadTimeGenerated(MonoObject* self, MonoBoolean generated)
{
    // Writes only 1 or 0, so any other behaviour, such as 5, is lost even when the answer of the
    // getter stays the same. On an animated material, setting false stores 0 but the getter still
    // returns true.
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->m_LoadingBehavior = generated != 0 ? 1 : 0;
}
int ProceduralMaterial_get_loadingBehavior(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // Gives the raw number, which tells apart the cases that isLoadTimeGenerated merges. The table
    // has no setter for it.
    return material != nullptr ? material->m_LoadingBehavior : 0;
}
MonoBoolean ProceduralMaterial_get_isSupported() { return 1; }
int ProceduralMaterial_get_substanceProcessorUsage()
{
    // The processor share belongs to the one SubstanceSystem and not to a material, so a change
    // applies to all of them. Without a system it reads as 0 and a new value is dropped.
    SubstanceSystem* system = SubstanceSystemInstance();
    return system != nullptr ? system->GetProcessorUsage() : 0;
}
void ProceduralMaterial_set_substanceProcessorUsage(int usage)
{
    if (SubstanceSystem* system = SubstanceSystemInstance())
        system->SetProcessorUsage(usage);
}
MonoString* ProceduralMaterial_get_preset(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // A missing material gives a null string, which differs from a preset that is merely empty.
    return material != nullptr ? ScriptStringNewFromString(material->GetPreset()) : nullptr;
}
void ProceduralMaterial_set_preset(MonoObject* self, MonoString* preset)
{
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetPreset(ScriptStringToUTF8String(preset));
}
MonoBoolean ProceduralMaterial_get_isReadable(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // Reading tests the flag bit directly, while the setter below goes through SetReadable; new
    // code should keep using that method and not write the bit itself.
    return material != nullptr && (material->m_Flags & ProceduralMaterial::kReadable) != 0 ? 1 : 0;
}
void ProceduralMaterial_set_isReadable(MonoObject* self, MonoBoolean readable)
{
    if (ProceduralMaterial* material = ProceduralSelf(self))
        material->SetReadable(readable != 0);
}

// --- generated textures

MonoArray* ProceduralMaterial_GetGeneratedTextures(MonoObject* self)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // Null means that the material did not resolve; a material with no generated textures leads to
    // an array of length zero.
    if (material == nullptr)
        return nullptr;
    const ProceduralMaterial::Textures& textures = material->GetGeneratedTextures();
    // The element class is the one for kClassTexture, so scripts receive an array of the general
    // texture type.
    MonoArray* array = ScriptArrayNew(ManagedClassForClassID(kClassTexture), (int)sizeof(void*), (int)textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
        ScriptArraySetObject(array, (int)i, GetOrCreateManagedWrapper(textures[i]));
    return array;
}
MonoObject* ProceduralMaterial_GetGeneratedTexture(MonoObject* self, MonoString* textureName)
{
    ProceduralMaterial* material = ProceduralSelf(self);
    // The name is that of a texture, not of an input, though both are converted by InputName.
    return material != nullptr ? GetOrCreateManagedWrapper(material->GetGeneratedTexture(InputName(textureName)))
                               : nullptr;
}

// --- ProceduralTexture

int ProceduralTexture_GetProceduralOutputType(MonoObject* self)
{
    ProceduralTexture* texture = ProceduralTextureSelf(self);
    // The type is passed on as a plain number, and 0 doubles as the answer for an unresolved
    // texture.
    return texture != nullptr ? texture->GetProceduralOutputType() : 0;
}
MonoObject* ProceduralTexture_GetProceduralMaterial(MonoObject* self)
{
    ProceduralTexture* texture = ProceduralTextureSelf(self);
    // The way back from a texture to its material, the reverse of GetGeneratedTextures.
    return texture != nullptr ? GetOrCreateManagedWrapper(texture->GetProceduralMaterial()) : nullptr;
}
MonoBoolean ProceduralTexture_get_hasAlpha(MonoObject* self)
{
    ProceduralTexture* texture = ProceduralTextureSelf(self);
    return texture != nullptr && texture->HasAlpha() ? 1 : 0;
}
MonoBoolean ProceduralTexture_HasBeenGenerated(MonoObject* self)
{
    ProceduralTexture* texture = ProceduralTextureSelf(self);
    // Lets a script check for finished content first, since a rebuild may still be queued.
    return texture != nullptr && texture->HasBeenGenerated() ? 1 : 0;
}
int ProceduralTexture_get_format(MonoObject* self)
{
    ProceduralTexture* texture = ProceduralTextureSelf(self);
    // The format is given in the scripts' numbering, as GetScriptFormat supplies it.
    return texture != nullptr ? texture->GetScriptFormat() : 0;
}
MonoArray* ProceduralTexture_GetPixels32(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    (void)x, (void)y;
    ProceduralTexture* texture = ProceduralTextureSelf(self);
    if (texture == nullptr)
        return nullptr;
    // A block that does not fit an int is refused rather than wrapped into a
    // small array the image would then overrun.
    const long long count = (long long)std::max(1, blockWidth) * (long long)std::max(1, blockHeight);
    // Each side counts as at least 1, so -3 x 8 asks for 8 colours. The product is formed in 64
    // bits, and dividing the limit keeps the byte size within an int too. With four-byte colours
    // the limit is 2147483647 / 4 = 536870911: 16384 x 16384 = 268435456 passes, 32768 x 32768 =
    // 1073741824 is refused.
    if (count > 0x7FFFFFFF / (long long)sizeof(ColorRGBA32))
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("GetPixels32: a block of %d x %d is too large", blockWidth, blockHeight), nullptr);
    // The narrowing to int loses nothing, because the test above has already bounded the count.
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinColor32), (int)sizeof(ColorRGBA32), (int)count);
    // The runtime may refuse a large array: nothing is written then.
    if (array == nullptr)
        return nullptr;
    // The length is taken from the array itself, so the limit given to the texture always agrees
    // with the memory it writes to.
    texture->GetPixels32(static_cast<ColorRGBA32*>(ScriptArrayElementAddress(array, 0, sizeof(ColorRGBA32))),
                         ScriptArrayLength(array));
    return array;
}

// One name is used twice: as text for the script's method and pasted into the C++ function's name.
// The two must therefore be spelled alike, prefixes such as get_ or INTERNAL_CALL_ included, and a
// function without a row here cannot be called by scripts.
#define PROCEDURAL_MATERIAL_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.ProceduralMaterial::" #Name, &ProceduralMaterial_##Name)
#define PROCEDURAL_TEXTURE_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.ProceduralTexture::" #Name, &ProceduralTexture_##Name)

// Rows of both classes share this one table, so a single group registers them together.
const InternalCallRow kProceduralMaterialRows[] = {
    PROCEDURAL_MATERIAL_ROW(GetProceduralPropertyDescriptions),
    PROCEDURAL_MATERIAL_ROW(HasProceduralProperty),
    PROCEDURAL_MATERIAL_ROW(GetProceduralBoolean),
    PROCEDURAL_MATERIAL_ROW(SetProceduralBoolean),
    PROCEDURAL_MATERIAL_ROW(GetProceduralFloat),
    PROCEDURAL_MATERIAL_ROW(SetProceduralFloat),
    PROCEDURAL_MATERIAL_ROW(GetProceduralVector),
    PROCEDURAL_MATERIAL_ROW(INTERNAL_CALL_SetProceduralVector),
    PROCEDURAL_MATERIAL_ROW(GetProceduralColor),
    PROCEDURAL_MATERIAL_ROW(INTERNAL_CALL_SetProceduralColor),
    PROCEDURAL_MATERIAL_ROW(GetProceduralEnum),
    PROCEDURAL_MATERIAL_ROW(SetProceduralEnum),
    PROCEDURAL_MATERIAL_ROW(GetProceduralTexture),
    PROCEDURAL_MATERIAL_ROW(SetProceduralTexture),
    PROCEDURAL_MATERIAL_ROW(IsProceduralPropertyCached),
    PROCEDURAL_MATERIAL_ROW(CacheProceduralProperty),
    PROCEDURAL_MATERIAL_ROW(ClearCache),
    PROCEDURAL_MATERIAL_ROW(get_cacheSize),
    PROCEDURAL_MATERIAL_ROW(set_cacheSize),
    PROCEDURAL_MATERIAL_ROW(get_animationUpdateRate),
    PROCEDURAL_MATERIAL_ROW(set_animationUpdateRate),
    PROCEDURAL_MATERIAL_ROW(RebuildTextures),
    PROCEDURAL_MATERIAL_ROW(RebuildTexturesImmediately),
    PROCEDURAL_MATERIAL_ROW(get_isProcessing),
    PROCEDURAL_MATERIAL_ROW(StopRebuilds),
    PROCEDURAL_MATERIAL_ROW(get_isCachedDataAvailable),
    PROCEDURAL_MATERIAL_ROW(get_isLoadTimeGenerated),
    PROCEDURAL_MATERIAL_ROW(set_isLoadTimeGenerated),
    PROCEDURAL_MATERIAL_ROW(get_loadingBehavior),
    PROCEDURAL_MATERIAL_ROW(get_isSupported),
    PROCEDURAL_MATERIAL_ROW(get_substanceProcessorUsage),
    PROCEDURAL_MATERIAL_ROW(set_substanceProcessorUsage),
    PROCEDURAL_MATERIAL_ROW(get_preset),
    PROCEDURAL_MATERIAL_ROW(set_preset),
    PROCEDURAL_MATERIAL_ROW(GetGeneratedTextures),
    PROCEDURAL_MATERIAL_ROW(GetGeneratedTexture),
    PROCEDURAL_MATERIAL_ROW(get_isReadable),
    PROCEDURAL_MATERIAL_ROW(set_isReadable),
    PROCEDURAL_TEXTURE_ROW(GetProceduralOutputType),
    PROCEDURAL_TEXTURE_ROW(GetProceduralMaterial),
    PROCEDURAL_TEXTURE_ROW(get_hasAlpha),
    PROCEDURAL_TEXTURE_ROW(HasBeenGenerated),
    PROCEDURAL_TEXTURE_ROW(get_format),
    PROCEDURAL_TEXTURE_ROW(GetPixels32),
};
} // namespace

// Hands out the table, which is otherwise private to this file, for registration.
InternalCallGroup ProceduralMaterialBindingRows() { return MakeInternalCallGroup(kProceduralMaterialRows); }
