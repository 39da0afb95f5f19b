// Property sheets: the floats, vectors, float arrays, textures and buffer ids
// that shader programs and fixed-function state read, keyed by property name.
// A runtime shader's defaults, each material and the one global sheet are
// sheets. Binding looks each parameter up in a fixed order of sources and
// reports where the value came from: recording keeps patches for values that
// may change after the draw was recorded, so the source matters as much as
// the value. The sheets live here, beside the device layer's program
// layouts, because gathering a layout's values reads them.
#pragma once

#include "runtime/core/math/Vector4f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/ThreadSharedObject.h"

#include <cstdint>
#include <map>
#include <set>

class Texture;
struct BuiltinShaderParamValues;
struct ShaderTextureEnv;

namespace Tintwork
{
enum PropertySource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobalSheet = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNotSet = 3,
    kPropertySourceDefaults = 4
};

// Only sources that a recorded draw must re-read: the global sheet and the
// device's values change between recording and playback; the shared
// defaults are patched too so that a later setting of the name is seen.
inline bool IsPatchableSource(PropertySource source)
{
    return source == kPropertySourceGlobalSheet || source == kPropertySourceBuiltin ||
           source == kPropertySourceDefaults;
}

// The material whose values a sheet holds. A texture that pushes a new UV
// scale or mip bias into one of the sheet's entries tells it, because the
// passes it drew with were set up with the old values.
class PropertySheetOwner
{
public:
    virtual void OnTextureSamplingChanged() = 0;

protected:
    ~PropertySheetOwner() = default;
};

class PropertySheet : public ThreadSharedObject
{
public:
    struct FloatArray
    {
        int32_t start; // into the float pool
        int32_t count;
    };
    // A texture property and its companion vectors <name>_ST and
    // <name>_TexelSize (storage in the vector map or the device's values).
    struct TextureProperty
    {
        TexturePropertyEntry* entry;
        float* scaleOffset;
        float* texelSize;
    };

    template<class Value>
    using NameMap = std::map<FastPropertyName, Value, std::less<FastPropertyName>,
                             StlAllocator<std::pair<const FastPropertyName, Value>, kMemShader>>;
    typedef NameMap<float> FloatMap;
    typedef NameMap<Vector4f> VectorMap;
    typedef NameMap<FloatArray> FloatArrayMap;
    typedef NameMap<TextureProperty> TextureMap;
    typedef NameMap<int32_t> BufferMap;
    typedef std::set<FastPropertyName, std::less<FastPropertyName>, StlAllocator<FastPropertyName, kMemShader>>
        ColorNameSet;

    PropertySheet();
    // Values and colour names copied; each texture entry copied (linked to
    // the same texture) with its companions found or made here and given the
    // source's current values. No owner.
    PropertySheet(const PropertySheet& source);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    int EstimateMemorySize() const;

    // --- setters: each inserts the property when absent
    void SetFloatProperty(FastPropertyName name, float value);
    void SetVectorProperty(FastPropertyName name, const float value[4]);
    void SetVectorValues(FastPropertyName name, const uint32_t bits[4]);
    // Component 0-3; a new vector starts as zeros.
    void SetVectorComponent(FastPropertyName name, int component, float value);
    // A new name, or one whose slice is too small, takes a fresh slice at the
    // pool's end (the old one is abandoned); otherwise the slice is reused.
    void SetFloatArray(FastPropertyName name, int count, const float* values);
    void SetBuffer(FastPropertyName name, int bufferID);
    void AddColorName(FastPropertyName name);
    // Binds a texture (null unbinds) and keeps the companions up to date.
    TextureProperty& SetTextureProperty(FastPropertyName name, Texture* texture);
    // A bare 2D texture id (render targets); 0 unbinds.
    void SetTextureFromID(FastPropertyName name, int textureID, int width, int height, float texelX, float texelY,
                          float uvScaleX, float uvScaleY);
    void SetTextureWithScaleOffset(FastPropertyName name, Texture* texture, float scaleX, float scaleY, float offsetX,
                                   float offsetY);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value);

    // --- getters: no insertion
    const float* GetFloat(FastPropertyName name) const;
    const float* GetVector(FastPropertyName name) const;
    // Null when absent.
    const float* GetFloatArray(FastPropertyName name, int* count) const;
    const int* GetBuffer(FastPropertyName name) const;
    TexturePropertyEntry* FindTextureEntry(FastPropertyName name) const;
    const TextureProperty* FindTextureProperty(FastPropertyName name) const;
    // Among floats, vectors, float arrays, textures or buffers.
    bool HasProperty(FastPropertyName name) const;
    bool IsColorProperty(FastPropertyName name) const;

    const FloatMap& GetFloats() const { return m_Floats; }
    const VectorMap& GetVectors() const { return m_Vectors; }
    const FloatArrayMap& GetFloatArrays() const { return m_FloatArrays; }
    const TextureMap& GetTextures() const { return m_Textures; }
    const BufferMap& GetBuffers() const { return m_Buffers; }
    const DynamicArray<float>& GetFloatPool() const { return m_FloatPool; }

    // The material whose properties these are (null for shaders and the
    // global sheet). The owner clears it before it lets the sheet go: other
    // holders (the render thread) may keep the sheet alive after it.
    PropertySheetOwner* GetOwner() const { return m_Owner; }
    void SetOwner(PropertySheetOwner* owner) { m_Owner = owner; }
    void NotifyOwnerOfTextureSampling() const
    {
        if (m_Owner != nullptr)
            m_Owner->OnTextureSamplingChanged();
    }

    // --- lookups for binding (the free functions below with this sheet)
    const float* LookupFloat(FastPropertyName name, PropertySource& source) const;
    const Vector4f* LookupVector(FastPropertyName name, PropertySource& source) const;
    // At least min(wanted, 16) floats; count (when given) is how many the
    // source holds of the wanted ones.
    const float* LookupFloatArray(FastPropertyName name, int wanted, PropertySource& source,
                                  int* count = nullptr) const;
    const TexturePropertyEntry* LookupTexture(FastPropertyName name, int dimension, PropertySource& source) const;
    const int32_t* LookupBuffer(FastPropertyName name, PropertySource& source) const;

private:
    TextureProperty& FindOrAddTexture(FastPropertyName name);
    void MakeCompanionVectors(FastPropertyName name, TextureProperty& property);
    float* FindOrAddCompanion(const char* name, const char* suffix, const Vector4f& initial);
    void WriteTexelSize(TextureProperty& property, Texture* texture);

    FloatMap m_Floats;
    VectorMap m_Vectors;
    FloatArrayMap m_FloatArrays;
    DynamicArray<float> m_FloatPool;
    TextureMap m_Textures;
    ColorNameSet m_ColorNames;
    BufferMap m_Buffers;
    PropertySheetOwner* m_Owner = nullptr;
};

// Lookups for binding. A null sheet is allowed (only the global sheet and the
// device answer). Sources: 0 this sheet, 1 the global sheet, 2 the device's
// built-in values, 3 name unset, 4 shared default.
const float* LookupFloat(const PropertySheet* sheet, FastPropertyName name, PropertySource* source);
const Vector4f* LookupVector(const PropertySheet* sheet, FastPropertyName name, PropertySource* source);
const float* LookupFloatArray(const PropertySheet* sheet, FastPropertyName name, int wanted, int* count,
                              PropertySource* source);
const int32_t* LookupBuffer(const PropertySheet* sheet, FastPropertyName name, PropertySource* source);
// Dimension 5 accepts any. Null only before InitializeModule.
const TexturePropertyEntry* LookupTexture(const PropertySheet* sheet, FastPropertyName name, int dimension,
                                          PropertySource* source);
// -1, -1 when no sheet has an entry for the name.
void LookupTextureInfo(const PropertySheet* sheet, FastPropertyName name, int* dimension, int* texGenMode);
// LookupTexture of the stage's texture name with any dimension.
const TexturePropertyEntry* FindTextureForBinding(const PropertySheet* sheet, const ShaderTextureEnv& stage);
// False only for a 3D texture on a device without 3D textures.
bool TextureStageSupported(const ShaderTextureEnv& stage, int dimension);
// The device's built-in values that lookups answer built-in names from: the
// current device's, or a process-wide set while there is no device.
BuiltinShaderParamValues& BuiltinValuesForLookups();
// Floats and vectors of a blended towards b's (zero where b lacks them).
void Lerp(PropertySheet& destination, const PropertySheet& a, const PropertySheet& b, float t);

// --- the shader system's shared objects (InitializeModule to CleanupModule)
// Creates the global sheet and the six default texture entries (idempotent)
// and links texture entries to textures.
void InitializeModule();
// Releases them and frees the name, tag and keyword tables.
void CleanupModule();
// Frees the property name, tag and keyword tables.
void CleanupNameTables();
// Null outside InitializeModule to CleanupModule.
PropertySheet* GlobalPropertySheet();
// The shared entry of a dimension 0-5 with no texture; null outside the module.
const TexturePropertyEntry* DefaultTextureEntry(int dimension);
} // namespace Tintwork
