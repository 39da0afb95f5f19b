// Property sheets, the lookups that binding makes through them, and the
// shader system's shared sheet and default texture entries.
#include "runtime/gfx/PropertySheet.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/TextureCombiners.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace Tintwork
{
namespace
{
// Lookups return pointers, so a missing value needs storage that outlives the call. These
// constants provide it and must never be written through.
const float kZeroFloats[16] = {};
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const int32_t kZeroBuffer = 0;
const Matrix4x4f kIdentityMatrix;

// The second place a lookup searches, after the caller's sheet. It is null before InitializeModule
// and after CleanupModule, which is why each lookup tests it.
PropertySheet* gGlobalSheet = nullptr;
// Indexed by texture dimension, 0 to 5; LookupTexture ends here when neither sheet has a match.
TexturePropertyEntry* gDefaultEntries[6] = {};

bool IsOrdinary(FastPropertyName name) { return name.IsSet() && !name.IsBuiltin(); }

// The result points into the map itself, so it is good only while that element stays in the map.
template<class Map>
const typename Map::mapped_type* Find(const Map& map, FastPropertyName name)
{
    typename Map::const_iterator found = map.find(name);
    return found != map.end() ? &found->second : nullptr;
}

// Texture ID 0 means that nothing is assigned, so such an entry does not count as found and the
// search goes on. A null entry is accepted as input and refused.
bool Acceptable(const TexturePropertyEntry* entry, int dimension)
{
    return entry != nullptr && entry->m_TextureID != 0 &&
           (dimension == TexturePropertyEntry::kAnyDimension || dimension == entry->m_Dimension);
}

// The index is not checked here: callers test it with BuiltinInRange first.
const TexturePropertyEntry& BuiltinTexture(FastPropertyName name)
{
    return BuiltinValuesForLookups().GetTextureParam(name.BuiltinIndex());
}

// Built-in values past their list's end (scripts may pass any integer) read
// as the shared defaults.
bool BuiltinInRange(FastPropertyName name, int count) { return name.BuiltinIndex() < count; }

// A built-in name of another kind reads as the shared default; one past the
// end of its list (no device storage at all) as not set.
PropertySource BuiltinKindMismatch(FastPropertyName name)
{
    // The count comes from the list of the name's own kind. A built-in vector asked for as a
    // matrix gives the defaults while its index is below kShaderVecCount, and not set from there
    // on.
    const int count = name.IsBuiltinVector() ? int(kShaderVecCount)
                      : name.IsBuiltinMatrix() ? int(kShaderMatCount)
                                               : int(kShaderTexCount);
    return BuiltinInRange(name, count) ? kPropertySourceDefaults : kPropertySourceNotSet;
}

// Plain functions around the entry's methods, because the slot table that InitializeModule fills
// holds function pointers.
void TextureSlotSetBackLink(TexturePropertyEntry* entry, Texture* texture, int index)
{
    entry->SetLink(texture, index);
}
void TextureSlotSetMipBias(TexturePropertyEntry* entry, float bias) { entry->SetMipBias(bias); }
void TextureSlotSetUVScale(TexturePropertyEntry* entry, float x, float y) { entry->SetUVScale(x, y); }
} // namespace

// Both the lookups and the companion vectors go through this function, so a value written under a
// built-in name is read back from the same storage. The static set is used while there is no
// device.
BuiltinShaderParamValues& BuiltinValuesForLookups()
{
    static BuiltinShaderParamValues withoutDevice;
    return HasCurrentGfxDevice() ? CurrentGfxDevice().GetBuiltinParamValues() : withoutDevice;
}

// ---------------------------------------------------------------- the sheet

PropertySheet::PropertySheet() : ThreadSharedObject(kMemShader), m_FloatPool(kMemDynamicArray) {}

// Plain values are copied map by map. Textures are left out of the initialiser list because their
// entries are owned through raw pointers and refer back to their sheet, so each needs a new entry
// bound to this one.
PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject(kMemShader), m_Floats(source.m_Floats), m_Vectors(source.m_Vectors),
      m_FloatArrays(source.m_FloatArrays), m_FloatPool(source.m_FloatPool), m_ColorNames(source.m_ColorNames),
      m_Buffers(source.m_Buffers)
{
    for (const TextureMap::value_type& texture : source.m_Textures)
    {
        TexturePropertyEntry* entry = QORTA_NEW(TexturePropertyEntry, kMemShader)(*texture.second.entry);
        entry->m_Sheet = this;
        TextureProperty& property = m_Textures[texture.first] = TextureProperty{entry, nullptr, nullptr};
        // The vectors were copied above, so the companions are normally found with their values
        // already in place, and only their addresses are new.
        MakeCompanionVectors(texture.first, property);
        // The two pointers are equal when the companion is a built-in vector, since both sheets
        // then share that storage and there is nothing to copy.
        if (texture.second.scaleOffset != nullptr && property.scaleOffset != texture.second.scaleOffset)
            std::memcpy(property.scaleOffset, texture.second.scaleOffset, sizeof(float) * 4);
        if (texture.second.texelSize != nullptr && property.texelSize != texture.second.texelSize)
            std::memcpy(property.texelSize, texture.second.texelSize, sizeof(float) * 4);
        // The new entry must refer to this sheet's vector, not to one owned by the source, which
        // may be destroyed first.
        entry->m_ScaleOffsetVector = property.scaleOffset;
    }
}

// The sheet owns the entries, not the companion vectors: those lie in m_Vectors or in the built-in
// values.
PropertySheet::~PropertySheet()
{
    for (TextureMap::value_type& texture : m_Textures)
        QORTA_DELETE(texture.second.entry, kMemShader);
}

// An estimate from fixed weights for each element, not a measurement: a sheet with two floats and
// one vector gives 172 + 16 + 20 = 208.
int PropertySheet::EstimateMemorySize() const
{
    return 172 + 8 * int(m_Floats.size()) + 20 * int(m_Vectors.size()) + 12 * int(m_FloatArrays.size()) +
           int(m_FloatPool.size()) + 16 * int(m_Textures.size()) + 8 * int(m_ColorNames.size()) +
           8 * int(m_Buffers.size());
}

void PropertySheet::SetFloatProperty(FastPropertyName name, float value) { m_Floats[name] = value; }

void PropertySheet::SetVectorProperty(FastPropertyName name, const float value[4])
{
    m_Vectors[name] = Vector4f(value[0], value[1], value[2], value[3]);
}

void PropertySheet::SetVectorValues(FastPropertyName name, const uint32_t bits[4])
{
    // The bits as they are: a NaN pattern must survive.
    std::memcpy(static_cast<void*>(&m_Vectors[name]), bits, sizeof(Vector4f));
}

void PropertySheet::SetVectorComponent(FastPropertyName name, int component, float value)
{
    // An index outside 0 to 3 is ignored before the lookup, so it does not create the vector
    // either.
    if (component < 0 || component > 3)
        return;
    VectorMap::iterator found = m_Vectors.find(name);
    // A missing vector starts from zeros: setting component 2 to 5 gives (0, 0, 5, 0).
    if (found == m_Vectors.end())
        found = m_Vectors.emplace(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)).first;
    found->second[component] = value;
}

// The arrays share one pool, each a slice given by start and count. A slice is reused while the
// new count fits the current one, else a new slice is appended and the old floats stay behind
// unused. Shrinking forgets the larger size: an array of 8 set to 4 and then to 6 moves to a new
// slice. Pointers from GetFloatArray do not survive growth.
void PropertySheet::SetFloatArray(FastPropertyName name, int count, const float* values)
{
    if (count < 0)
        return;
    FloatArrayMap::iterator found = m_FloatArrays.find(name);
    if (found == m_FloatArrays.end() || found->second.count < count)
    {
        // The values may be another array of this sheet: growing moves the
        // pool under them.
        const float* pool = m_FloatPool.data();
        // std::less orders unrelated pointers consistently, which the plain operator does not
        // promise; the values may well come from outside the pool.
        const std::less<const float*> before;
        const bool inPool = pool != nullptr && !before(values, pool) && before(values, pool + m_FloatPool.size());
        // Kept as an offset because the address becomes stale when the resize moves the pool.
        const size_t offset = inPool ? size_t(values - pool) : 0;
        const size_t start = m_FloatPool.size();
        // Starts are stored as int32_t, so the pool may not grow past what that can index.
        if (start + size_t(count) > size_t(INT32_MAX))
            return;
        m_FloatPool.resize(start + size_t(count));
        if (m_FloatPool.size() != start + size_t(count))
            return; // no storage for it: the sheet stays as it was
        if (inPool)
            values = m_FloatPool.data() + offset;
        // The name is added only once its storage exists, so the early returns above leave no
        // array pointing at a missing slice.
        if (found == m_FloatArrays.end())
            found = m_FloatArrays.emplace(name, FloatArray{int32_t(start), count}).first;
        found->second.start = int32_t(start);
    }
    // Also set when the slice is reused, where the new count may be smaller than the old.
    found->second.count = count;
    // A slice reused for values from itself may overlap them.
    if (count > 0)
        std::memmove(m_FloatPool.data() + found->second.start, values, sizeof(float) * size_t(count));
}

void PropertySheet::SetBuffer(FastPropertyName name, int bufferID) { m_Buffers[name] = bufferID; }

void PropertySheet::AddColorName(FastPropertyName name) { m_ColorNames.insert(name); }

// Returns the vector belonging to a texture, such as _MainTex_ST for _MainTex and _ST. The caller
// keeps the pointer for as long as the texture property exists, so m_Vectors must not move its
// values when others are added, nor lose this one.
float* PropertySheet::FindOrAddCompanion(const char* name, const char* suffix, const Vector4f& initial)
{
    std::string text(name);
    text += suffix;
    int builtin = 0;
    // A built-in name refers to storage shared by all sheets; the initial value is not applied, so
    // what is there stays.
    if (FindBuiltinVectorParam(text.c_str(), builtin))
        return &BuiltinValuesForLookups().GetWritableVectorParam(builtin).x;
    const FastPropertyName companion(text.c_str());
    // emplace leaves an existing vector alone: a value set before the texture was first mentioned
    // is kept.
    return &m_Vectors.emplace(companion, initial).first->second.x;
}

void PropertySheet::MakeCompanionVectors(FastPropertyName name, TextureProperty& property)
{
    // Both pointers are set together, so testing one is enough; repeated calls from
    // FindOrAddTexture cost no string work.
    if (property.scaleOffset != nullptr)
        return;
    const char* text = name.GetName();
    // Components 0 and 1 are the scale, 2 and 3 the offset, so the start value leaves coordinates
    // unchanged.
    property.scaleOffset = FindOrAddCompanion(text, "_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    property.texelSize = FindOrAddCompanion(text, "_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// Any setter that touches a texture name creates its entry here, so a scale or offset can be
// stored before a texture is assigned. On return both companion pointers are set, and the setters
// write through them without a test.
PropertySheet::TextureProperty& PropertySheet::FindOrAddTexture(FastPropertyName name)
{
    TextureMap::iterator found = m_Textures.find(name);
    if (found == m_Textures.end())
    {
        TexturePropertyEntry* entry = QORTA_NEW(TexturePropertyEntry, kMemShader)();
        entry->m_Sheet = this;
        found = m_Textures.emplace(name, TextureProperty{entry, nullptr, nullptr}).first;
    }
    MakeCompanionVectors(name, found->second);
    return found->second;
}

void PropertySheet::WriteTexelSize(TextureProperty& property, Texture* texture)
{
    if (texture == nullptr)
    {
        // The same values that a new companion starts with, so removing a texture restores the
        // initial state.
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(property.texelSize, ones, sizeof(ones));
        return;
    }
    property.texelSize[0] = texture->GetTexelSize()[0];
    property.texelSize[1] = texture->GetTexelSize()[1];
    // A 512 x 256 texture leaves 512 and 256 in the last two components.
    property.texelSize[2] = float(texture->GetGLWidth());
    property.texelSize[3] = float(texture->GetGLHeight());
}

namespace
{
// This only reports: callers have already stored the texture, and it stays assigned. The later
// search by dimension is what passes it over.
void LogDimensionMismatch(const TexturePropertyEntry& entry, Texture* texture, FastPropertyName name)
{
    const int dimension = texture->ReadDimension();
    // Compared with the dimension the property was declared with, since the entry's current one
    // has just been set from this texture. A property declared for any dimension accepts all of
    // them.
    if (entry.m_DeclaredDimension == TexturePropertyEntry::kAnyDimension || entry.m_DeclaredDimension == dimension)
        return;
    // Property names are as long as the shader text made them.
    const EngineString message =
        FormatToString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                       TextureDimensionName(dimension), TextureDimensionName(entry.m_DeclaredDimension), name.GetName());
    EmitLogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, texture->GetInstanceID(), 0);
}
} // namespace

PropertySheet::TextureProperty& PropertySheet::SetTextureProperty(FastPropertyName name, Texture* texture)
{
    // Must come first: SetTexture is handed the scale and offset vector that this call creates.
    TextureProperty& property = FindOrAddTexture(name);
    if (texture != nullptr)
    {
        property.entry->SetTexture(texture->GetTextureID(), texture->ReadDimension(), texture, property.scaleOffset);
        WriteTexelSize(property, texture);
        LogDimensionMismatch(*property.entry, texture, name);
    }
    else
    {
        property.entry->SetTexture(0, 0, nullptr, property.scaleOffset);
        WriteTexelSize(property, nullptr);
    }
    // Done last on both branches, once the entry has its final texture, so that the vector agrees
    // with it.
    property.entry->WriteScaleOffsetVector();
    return property;
}

// Assigns a texture known by its ID alone. With no Texture object to ask, the caller supplies the
// size, texel size and UV scale; for ID 0 these are ignored and the property is cleared.
void PropertySheet::SetTextureFromID(FastPropertyName name, int textureID, int width, int height, float texelX,
                                     float texelY, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = FindOrAddTexture(name);
    if (textureID != 0)
    {
        // The dimension is fixed at 2 and no owner is passed, so the dimension check made by the
        // other setters does not apply.
        property.entry->SetTexture(textureID, 2, nullptr, property.scaleOffset);
        // Set before the vector is written below, because the shader's scale is the user's scale
        // times the UV scale.
        property.entry->SetUVScale(uvScaleX, uvScaleY);
        property.texelSize[0] = texelX;
        property.texelSize[1] = texelY;
        property.texelSize[2] = float(width);
        property.texelSize[3] = float(height);
    }
    else
    {
        property.entry->SetTexture(0, 0, nullptr, property.scaleOffset);
        WriteTexelSize(property, nullptr);
    }
    property.entry->WriteScaleOffsetVector();
}

void PropertySheet::SetTextureWithScaleOffset(FastPropertyName name, Texture* texture, float scaleX, float scaleY,
                                              float offsetX, float offsetY)
{
    TextureProperty& property = FindOrAddTexture(name);
    if (texture != nullptr)
        property.entry->SetTexture(texture->GetTextureID(), texture->ReadDimension(), texture, property.scaleOffset);
    else
        property.entry->SetTexture(0, 0, nullptr, property.scaleOffset);
    // Offset and scale are stored in the entry first, so a single write below carries both into
    // the vector.
    property.entry->SetOffset(offsetX, offsetY);
    property.entry->SetScale(scaleX, scaleY);
    property.entry->WriteScaleOffsetVector();
    // Accepts null and writes ones then, so it serves both cases.
    WriteTexelSize(property, texture);
    if (texture != nullptr)
        LogDimensionMismatch(*property.entry, texture, name);
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& property = FindOrAddTexture(name);
    property.entry->SetOffset(x, y);
    // Written straight to the vector. The UV scale applies to the scale alone, so the offset needs
    // no multiplication.
    property.scaleOffset[2] = x;
    property.scaleOffset[3] = y;
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& property = FindOrAddTexture(name);
    property.entry->SetScale(x, y);
    // The entry keeps the scale as set, the vector gets the effective one: scale 2 with UV scale
    // 0.5 stores 2 in the entry and 1 in the vector.
    property.scaleOffset[0] = x * property.entry->m_UVScale[0];
    property.scaleOffset[1] = y * property.entry->m_UVScale[1];
}

void PropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    TextureProperty& property = FindOrAddTexture(name);
    property.entry->SetScaleOffsetComponent(component, value);
    // Components 0 and 1 are scales and take the UV factor, 2 and 3 are offsets and do not. The
    // test also keeps the index within the two UV scales.
    property.scaleOffset[component] = component < 2 ? value * property.entry->m_UVScale[component] : value;
}

// Reads this sheet alone, without the global sheet or the built-in values. A missing float looks
// the same as a stored 0; HasProperty tells them apart.
const float* PropertySheet::GetFloat(FastPropertyName name) const
{
    const float* value = Find(m_Floats, name);
    return value != nullptr ? value : kZeroFloats;
}

const float* PropertySheet::GetVector(FastPropertyName name) const
{
    const Vector4f* value = Find(m_Vectors, name);
    return value != nullptr ? &value->x : &kZeroVector.x;
}

const float* PropertySheet::GetFloatArray(FastPropertyName name, int* count) const
{
    const FloatArray* array = Find(m_FloatArrays, name);
    // Unlike the float and vector getters this one returns null for a missing name, and then
    // leaves the count unwritten.
    if (array == nullptr)
        return nullptr;
    if (count != nullptr)
        *count = array->count;
    return m_FloatPool.data() + array->start;
}

const int* PropertySheet::GetBuffer(FastPropertyName name) const
{
    const int32_t* value = Find(m_Buffers, name);
    return value != nullptr ? value : &kZeroBuffer;
}

TexturePropertyEntry* PropertySheet::FindTextureEntry(FastPropertyName name) const
{
    const TextureProperty* property = Find(m_Textures, name);
    return property != nullptr ? property->entry : nullptr;
}

const PropertySheet::TextureProperty* PropertySheet::FindTextureProperty(FastPropertyName name) const
{
    return Find(m_Textures, name);
}

// Colour names are not consulted: they mark how a property is meant and hold no value.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_FloatArrays.count(name) != 0 ||
           m_Textures.count(name) != 0 || m_Buffers.count(name) != 0;
}

bool PropertySheet::IsColorProperty(FastPropertyName name) const { return m_ColorNames.count(name) != 0; }

const float* PropertySheet::LookupFloat(FastPropertyName name, PropertySource& source) const
{
    // The namespace must be spelled out, since the bare name would find this member and not the
    // free function.
    return Tintwork::LookupFloat(this, name, &source);
}

const Vector4f* PropertySheet::LookupVector(FastPropertyName name, PropertySource& source) const
{
    return Tintwork::LookupVector(this, name, &source);
}

const float* PropertySheet::LookupFloatArray(FastPropertyName name, int wanted, PropertySource& source,
                                             int* count) const
{
    // The free function writes its count unconditionally, while here the caller may pass null, so
    // a local takes it.
    int found = 0;
    const float* values = Tintwork::LookupFloatArray(this, name, wanted, &found, &source);
    if (count != nullptr)
        *count = found;
    return values;
}

const TexturePropertyEntry* PropertySheet::LookupTexture(FastPropertyName name, int dimension,
                                                         PropertySource& source) const
{
    return Tintwork::LookupTexture(this, name, dimension, &source);
}

const int32_t* PropertySheet::LookupBuffer(FastPropertyName name, PropertySource& source) const
{
    return Tintwork::LookupBuffer(this, name, &source);
}

// ---------------------------------------------------------------- lookups

const float* LookupFloat(const PropertySheet* sheet, FastPropertyName name, PropertySource* source)
{
    // In these returns the assignment runs first and the value after the comma is returned. The
    // order of search is: unset name, built-in value, the caller's sheet, the global sheet, shared
    // zero.
    if (!name.IsSet())
        return *source = kPropertySourceNotSet, kZeroFloats;
    if (name.IsBuiltin())
    {
        // A built-in vector read as a float gives its x component, the address of which also leads
        // to the other three.
        if (name.IsBuiltinVector() && BuiltinInRange(name, kShaderVecCount))
            return *source = kPropertySourceBuiltin, &BuiltinValuesForLookups().GetVectorParam(name.BuiltinIndex()).x;
        return *source = BuiltinKindMismatch(name), kZeroFloats;
    }
    if (sheet != nullptr)
        if (const float* value = Find(sheet->GetFloats(), name))
            return *source = kPropertySourceSheet, value;
    if (gGlobalSheet != nullptr)
        if (const float* value = Find(gGlobalSheet->GetFloats(), name))
            return *source = kPropertySourceGlobalSheet, value;
    return *source = kPropertySourceDefaults, kZeroFloats;
}

const Vector4f* LookupVector(const PropertySheet* sheet, FastPropertyName name, PropertySource* source)
{
    if (!name.IsSet())
        return *source = kPropertySourceNotSet, &kZeroVector;
    // Built-in names are settled here and never searched for in a sheet, so a vector stored under
    // one would not be found by this lookup.
    if (name.IsBuiltin())
    {
        if (name.IsBuiltinVector() && BuiltinInRange(name, kShaderVecCount))
            return *source = kPropertySourceBuiltin, &BuiltinValuesForLookups().GetVectorParam(name.BuiltinIndex());
        return *source = BuiltinKindMismatch(name), &kZeroVector;
    }
    if (sheet != nullptr)
        if (const Vector4f* value = Find(sheet->GetVectors(), name))
            return *source = kPropertySourceSheet, value;
    if (gGlobalSheet != nullptr)
        if (const Vector4f* value = Find(gGlobalSheet->GetVectors(), name))
            return *source = kPropertySourceGlobalSheet, value;
    return *source = kPropertySourceDefaults, &kZeroVector;
}

const float* LookupFloatArray(const PropertySheet* sheet, FastPropertyName name, int wanted, int* count,
                              PropertySource* source)
{
    // The fallbacks below are matrices of 16 floats, so the reported count may not exceed that:
    // wanted 40 reports 16, wanted 4 reports 4.
    const int capped = wanted < 16 ? wanted : 16;
    *count = capped;
    if (!name.IsSet())
        return *source = kPropertySourceNotSet, kIdentityMatrix.m_Data;
    if (name.IsBuiltin())
    {
        // Matrices are the one built-in kind readable as an array; other built-in names get the
        // fallback matrix.
        if (name.IsBuiltinMatrix() && BuiltinInRange(name, kShaderMatCount))
            return *source = kPropertySourceBuiltin,
                   BuiltinValuesForLookups().GetMatrixParam(name.BuiltinIndex()).m_Data;
        return *source = BuiltinKindMismatch(name), kIdentityMatrix.m_Data;
    }
    const PropertySheet* const sheets[2] = {sheet, gGlobalSheet};
    for (int i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        // Needs a start value because GetFloatArray does not write it when the name is missing.
        int stored = 0;
        const float* values = sheets[i]->GetFloatArray(name, &stored);
        // Up to 16 floats, an array shorter than wanted is passed over: 8 stored for 12 wanted
        // goes on to the global sheet. Above 16 a short array is accepted with its own length, so
        // 20 stored for 32 wanted returns 20.
        if (values != nullptr && (wanted > 16 || stored >= wanted))
        {
            *count = stored < wanted ? stored : wanted;
            *source = i == 0 ? kPropertySourceSheet : kPropertySourceGlobalSheet;
            return values;
        }
    }
    return *source = kPropertySourceDefaults, kIdentityMatrix.m_Data;
}

const int32_t* LookupBuffer(const PropertySheet* sheet, FastPropertyName name, PropertySource* source)
{
    if (!name.IsSet())
        return *source = kPropertySourceNotSet, &kZeroBuffer;
    // A stored ID of 0 counts as no buffer, so clearing one in the caller's sheet uncovers the
    // global sheet's.
    if (sheet != nullptr)
        if (const int32_t* value = Find(sheet->GetBuffers(), name); value != nullptr && *value != 0)
            return *source = kPropertySourceSheet, value;
    if (gGlobalSheet != nullptr)
        if (const int32_t* value = Find(gGlobalSheet->GetBuffers(), name); value != nullptr && *value != 0)
            return *source = kPropertySourceGlobalSheet, value;
    return *source = kPropertySourceDefaults, &kZeroBuffer;
}

// Finds the texture to bind: a built-in one, the sheet's own, that entry's default, the global
// sheet's, then the default entry of the dimension. The result can be null, so callers must test
// it.
const TexturePropertyEntry* LookupTexture(const PropertySheet* sheet, FastPropertyName name, int dimension,
                                          PropertySource* source)
{
    if (name.IsBuiltinTexture())
    {
        // The requested dimension is not compared for built-in textures.
        if (BuiltinInRange(name, kShaderTexCount))
            return *source = kPropertySourceBuiltin, &BuiltinTexture(name);
        return *source = kPropertySourceNotSet, nullptr;
    }
    if (sheet != nullptr && name.IsSet())
        if (const TexturePropertyEntry* own = sheet->FindTextureEntry(name))
        {
            // Refused when no texture is assigned or the dimension differs; the entry then still
            // serves to name its default.
            if (Acceptable(own, dimension))
                return *source = kPropertySourceSheet, own;
            // Nothing fit in this sheet: its default texture stands in.
            const FastPropertyName fallback = own->m_DefaultTextureName;
            // The default is chosen by name alone, without a test of its dimension, here and for
            // the global sheet below.
            if (fallback.IsBuiltinTexture() && BuiltinInRange(fallback, kShaderTexCount))
                return *source = kPropertySourceBuiltin, &BuiltinTexture(fallback);
            if (gGlobalSheet != nullptr && IsOrdinary(fallback))
                if (const TexturePropertyEntry* global = gGlobalSheet->FindTextureEntry(fallback))
                    return *source = kPropertySourceGlobalSheet, global;
        }
    if (gGlobalSheet != nullptr && IsOrdinary(name))
        if (const TexturePropertyEntry* global = gGlobalSheet->FindTextureEntry(name); Acceptable(global, dimension))
            return *source = kPropertySourceGlobalSheet, global;
    *source = kPropertySourceDefaults;
    // The bounds test protects the array, so a request outside 0 to 5 ends with null, even though
    // the source says defaults.
    return dimension >= 0 && dimension <= 5 ? gDefaultEntries[dimension] : nullptr;
}

// Reports what the entry records, even if no texture is assigned to it, and applies no default.
// Both outputs are -1 when there is no entry.
void LookupTextureInfo(const PropertySheet* sheet, FastPropertyName name, int* dimension, int* texGenMode)
{
    const TexturePropertyEntry* entry = nullptr;
    if (name.IsBuiltinTexture() && BuiltinInRange(name, kShaderTexCount))
        entry = &BuiltinTexture(name);
    else if (name.IsSet())
    {
        if (sheet != nullptr)
            entry = sheet->FindTextureEntry(name);
        // The global sheet is asked only if the caller's sheet has no entry at all; an entry
        // without a texture is enough to hide it.
        if (entry == nullptr && gGlobalSheet != nullptr)
            entry = gGlobalSheet->FindTextureEntry(name);
    }
    *dimension = entry != nullptr ? entry->m_Dimension : -1;
    *texGenMode = entry != nullptr ? entry->m_TexGenMode : -1;
}

const TexturePropertyEntry* FindTextureForBinding(const PropertySheet* sheet, const ShaderTextureEnv& stage)
{
    // The source is a required output of the lookup, and binding has no use for it.
    PropertySource source = kPropertySourceNotSet;
    return LookupTexture(sheet, stage.textureName, TexturePropertyEntry::kAnyDimension, &source);
}

bool TextureStageSupported(const ShaderTextureEnv&, int dimension)
{
    // Dimension 3 alone depends on the device's capabilities; the stage itself has no influence.
    return dimension != 3 || GetGfxCaps().has3DTextures != 0;
}

// Walks the names of the first sheet: one that only the second has is not written, and one missing
// from the second blends towards 0. For 4 against a missing value, t = 0.25 gives 3. Arrays,
// textures and buffers are not blended.
void Lerp(PropertySheet& destination, const PropertySheet& a, const PropertySheet& b, float t)
{
    for (const PropertySheet::FloatMap::value_type& value : a.GetFloats())
    {
        const float* other = Find(b.GetFloats(), value.first);
        destination.SetFloatProperty(value.first, (1.0f - t) * value.second + t * (other != nullptr ? *other : 0.0f));
    }
    for (const PropertySheet::VectorMap::value_type& value : a.GetVectors())
    {
        const Vector4f* other = Find(b.GetVectors(), value.first);
        float blended[4];
        for (int i = 0; i < 4; ++i)
            blended[i] = (1.0f - t) * value.second[i] + t * (other != nullptr ? (*other)[i] : 0.0f);
        destination.SetVectorProperty(value.first, blended);
    }
}

// ---------------------------------------------------------------- the module

void InitializeModule()
{
    // The global sheet doubles as the mark that the module is running, so a second call changes
    // nothing.
    if (gGlobalSheet != nullptr)
        return;
    gGlobalSheet = QORTA_NEW(PropertySheet, kMemShader)();
    for (int dimension = 0; dimension < 6; ++dimension)
    {
        TexturePropertyEntry* entry = QORTA_NEW(TexturePropertyEntry, kMemShader)();
        // Each default entry declares the dimension it stands for but is given no texture here.
        entry->m_Dimension = entry->m_DeclaredDimension = dimension;
        gDefaultEntries[dimension] = entry;
    }
    // Code that knows only the slot table can reach the entries' setters from here on.
    Registered<TexturePropertyEntrySlots>() =
        TexturePropertyEntrySlots{TextureSlotSetBackLink, TextureSlotSetMipBias, TextureSlotSetUVScale};
}

void CleanupModule()
{
    if (gGlobalSheet != nullptr)
    {
        // Released, not deleted, because sheets are shared by reference count; another holder may
        // still keep it alive.
        gGlobalSheet->Release();
        gGlobalSheet = nullptr;
    }
    // Iterates by reference to the pointer, so the array slot itself is cleared and a later lookup
    // gets null instead of a deleted entry.
    for (TexturePropertyEntry*& entry : gDefaultEntries)
    {
        QORTA_DELETE(entry, kMemShader);
        entry = nullptr;
    }
    // Comes after the release of the global sheet, whose maps are keyed by names from the first of
    // these tables.
    CleanupNameTables();
}

void CleanupNameTables()
{
    FastPropertyName::CleanupNameTable();
    CleanupShaderTagTable();
    CleanupShaderKeywordTable();
}

// Null outside the span between InitializeModule and CleanupModule, so callers have to test it.
PropertySheet* GlobalPropertySheet() { return gGlobalSheet; }

const TexturePropertyEntry* DefaultTextureEntry(int dimension)
{
    return dimension >= 0 && dimension <= 5 ? gDefaultEntries[dimension] : nullptr;
}
} // namespace Tintwork
