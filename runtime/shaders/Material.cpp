// Materials: the saved and runtime property views, keywords, hashes that
// follow the sheet, pass set-up per draw and private instances.
#include "runtime/shaders/Material.h"

#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/ShaderPass.h"

#include <algorithm>
#include <cmath>

namespace Qorta
{
namespace
{
int gDefaultMaterialID = 0;
Material* gSharedInternalMaterial = nullptr;

constexpr int kHideAndDontSaveFlags = 13;

// Decides whether colour properties are converted on their way into and out of a sheet. The saved
// colours stay as they were given.
bool LinearColorSpace() { return ActiveColorSpaceOrNone() == 1; }

// A material whose shader is missing draws with the error shader.
Shader* OrErrorShader(Shader* shader) { return shader != nullptr ? shader : ErrorShaderInstance(); }

// Looks up without inserting, so a setter that goes through it changes a saved value only if that
// property is already known. The pointer leads into the map itself and is null when the key is
// absent.
template<class Map, class Key>
auto FindIn(Map& map, Key key) -> decltype(&map.begin()->second)
{
    auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// Gathers the pointers before a caller acts on any of them, and drops objects that fail the cast.
// The list does not own the materials.
std::vector<Material*> LiveMaterials()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(Material::kClassID, &objects, 0);
    std::vector<Material*> materials;
    for (Object* object : objects)
        if (Material* material = dynamic_cast<Material*>(object))
            materials.push_back(material);
    return materials;
}
} // namespace

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.4f);
}

// The way back, with 0.41666 standing for 1 / 2.4: 0.214 returns to about 0.5. Negative input
// becomes 0, so negative values do not survive a round trip. Above 1 the plain power mirrors the
// other direction.
float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    const float p = std::pow(value, 0.41666f);
    return value <= 1.0f ? 1.055f * p - 0.055f : p;
}

// ------------------------------------------------------ saved properties

bool QortaPropertySheet::AddNewShaderProperties(const Tintwork::PropertySheet& defaults)
{
    // Emplacing never overwrites, so a value saved earlier wins over the shader's default. The
    // result tells whether at least one property was new.
    bool added = false;
    for (const auto& [name, value] : defaults.GetFloats())
        added |= m_Floats.emplace(name, value).second;
    for (const auto& [name, value] : defaults.GetVectors())
    {
        // A texture's scale/offset and texel size also sit among the sheet's vectors. They are
        // recognised by address, not by name, and skipped here; otherwise they would be saved as
        // colours of their own.
        bool companion = false;
        for (const auto& texture : defaults.GetTextures())
            companion |= texture.second.scaleOffset == value.GetPtr() || texture.second.texelSize == value.GetPtr();
        if (!companion)
            added |= m_Colors.emplace(name, ColorRGBAf(value[0], value[1], value[2], value[3])).second;
    }
    for (const auto& [name, texture] : defaults.GetTextures())
    {
        if (m_TexEnvs.count(name) != 0 || texture.entry == nullptr)
            continue;
        // The scale sits on the diagonal and the offset in the last column of a column-major
        // matrix. A scale of (2, 3) with an offset of (0.5, 0) is read from elements 0, 5, 12 and
        // 13 as 2, 3, 0.5 and 0. The texture reference of the new entry is left unset.
        const float* matrix = texture.entry->m_Matrix.GetPtr();
        QortaTexEnv env;
        env.m_Scale = Vector2f(matrix[0], matrix[5]);
        env.m_Offset = Vector2f(matrix[12], matrix[13]);
        m_TexEnvs.emplace(name, env);
        added = true;
    }
    return added;
}

// Walks the sheet's properties, not the saved ones, so the sheet gains no names here. Saved values
// that the current shader does not declare stay saved and take effect again under a shader that
// does.
void QortaPropertySheet::AssignToPropertySheet(Tintwork::PropertySheet& sheet) const
{
    for (const auto& entry : sheet.GetFloats())
        if (const auto found = m_Floats.find(entry.first); found != m_Floats.end())
            sheet.SetFloatProperty(entry.first, found->second);
    const bool linear = LinearColorSpace();
    // The names are collected first so that the writes below do not happen during an iteration
    // over the sheet's own vectors.
    std::vector<FastPropertyName> vectorNames;
    for (const auto& entry : sheet.GetVectors())
        vectorNames.push_back(entry.first);
    for (FastPropertyName name : vectorNames)
        if (const auto found = m_Colors.find(name); found != m_Colors.end())
        {
            ColorRGBAf color = found->second;
            // Only properties the sheet marks as colours are converted; a plain vector passes
            // through unchanged, and alpha is never converted here. In linear space a saved red of
            // 0.5 reaches the sheet as about 0.214.
            if (linear && sheet.IsColorProperty(name))
                color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g),
                                   GammaToLinearSpace(color.b), color.a);
            sheet.SetVectorProperty(name, color.GetPtr());
        }
    std::vector<FastPropertyName> textureNames;
    for (const auto& entry : sheet.GetTextures())
        textureNames.push_back(entry.first);
    for (FastPropertyName name : textureNames)
        if (const auto found = m_TexEnvs.find(name); found != m_TexEnvs.end())
        {
            const QortaTexEnv& env = found->second;
            sheet.SetTextureWithScaleOffset(name, env.m_Texture.Resolve(), env.m_Scale.x, env.m_Scale.y,
                                            env.m_Offset.x, env.m_Offset.y);
        }
}

// Inserting into a map leaves existing keys alone, so entries already present keep their values.
void QortaPropertySheet::AddMissingFrom(const QortaPropertySheet& other)
{
    for (const auto& entry : other.m_Floats)
        m_Floats.insert(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.insert(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

void QortaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

// ------------------------------------------------------------ life cycle

Material::Material(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

Material::~Material()
{
    DropSheet();
    ReleaseCachedPassStates();
    // The shared material is held by a plain pointer. Clearing it here makes the next request
    // create a new one instead of returning a destroyed object.
    if (gSharedInternalMaterial == this)
        gSharedInternalMaterial = nullptr;
}

Object* Material::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Material>(label, creationMode); }

void Material::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassNamedObject, NamedObject::RegisterClass, "Material", sizeof(Material),
                          Produce, false);
}

void Material::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // The mask comes before the sheet, because building the sheet ends by computing hashes that
    // take the mask as input.
    RebuildKeywordMask();
    ReleasePropertySheet();
    BuildPropertySheet();
}

// With the saved values cleared, the new sheet starts from the shader's defaults. The keyword list
// itself is kept and only its mask is rebuilt. Without a shader or an error form the material is
// left with no sheet.
void Material::ResetToDefaults()
{
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    m_SavedProperties.Clear();
    if (m_Shader.Resolve() != nullptr || ErrorShaderForm() != nullptr)
    {
        RebuildKeywordMask();
        BuildPropertySheet();
    }
}

int Material::EstimateMemorySize() const
{
    return int(sizeof(Material)) + (m_PropertySheet != nullptr ? m_PropertySheet->EstimateMemorySize() : 0);
}

// No shader is set at this point, so a sheet made here comes from the error shader. A caller that
// assigns a shader afterwards has to build the sheet again. Returns null when the object cannot be
// created.
Material* Material::CreateEmpty(int awakeMode)
{
    Material* material = static_cast<Material*>(Object::CreateByClassID(kClassID, 0, kMemShader, kCreateObjectDefault));
    if (material == nullptr)
        return nullptr;
    material->ResetToDefaults();
    material->AwakeAfterLoad(awakeMode);
    return material;
}

Material* Material::CreateWithShader(Shader* shader, int hideFlags)
{
    Material* material = CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->ApplyHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetObjectName(shader->GetObjectName());
    material->m_Shader = PPtr<Shader>(shader);
    // Replaces the sheet that creation made from the error shader.
    material->BuildPropertySheet();
    return material;
}

// The source text goes in before the shader awakes, and the material comes last because its sheet
// is made from the shader's runtime form.
Material* Material::CreateWithString(const EngineString& source, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
    shader->ResetToDefaults();
    shader->ApplyHideFlags(hideFlags);
    shader->AssignScript(source);
    shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return CreateWithShader(shader, hideFlags);
}

// Takes over the shader and the saved values and builds a fresh sheet from them. Keywords, custom
// queue and values that live only in the source's sheet, such as matrices, are not carried over;
// InstantiateForOwner does carry them.
Material* Material::CreateCopy(const Material& source, int hideFlags)
{
    Material* material = CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->ApplyHideFlags(hideFlags);
    material->SetObjectName(source.GetObjectName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildPropertySheet();
    return material;
}

// Gives an owner its private copy once. If owner 42 asks with a shared material, it gets a copy
// marked 42; asking again with that copy returns it unchanged. A null material is replaced by the
// default one, and a null owner counts as ID 0.
Material* Material::InstantiateForOwner(Material* material, Object* owner)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_Owner == ownerID)
        return material;
    // A procedural material's own class clones its procedural part; the
    // material part is copied below for both.
    const MaterialHooks& hooks = GetMaterialHooks();
    Material* copy = material->DynamicClassID() == kProceduralClassID && hooks.cloneProcedural != nullptr
                         ? hooks.cloneProcedural(*material)
                         : CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (copy == nullptr)
        return nullptr;
    // The suffix is added for every copy made, so an instance of "Rock (Instance)" for another
    // owner is called "Rock (Instance) (Instance)".
    const std::string name = std::string(material->GetObjectName()) + " (Instance)";
    copy->SetObjectName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = ownerID;
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    // Plain assignment, not a merge: it also discards the values that creation took from the error
    // shader.
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordMask = material->m_ShaderKeywordMask;
    // A source without a sheet would leave the copy with the one made at
    // its creation, from the error shader: build it from the real shader.
    if (material->m_PropertySheet == nullptr)
    {
        copy->BuildPropertySheet();
        return copy;
    }
    // Copying the sheet keeps values that exist nowhere else, such as matrices and buffers. The
    // hashes can be copied as they are, because shader, keyword mask and sheet contents all match
    // the source.
    copy->ReplaceSheetWithCopyOf(*material->m_PropertySheet);
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_StateKey = material->m_StateKey;
    return copy;
}

MaterialHooks& GetMaterialHooks()
{
    // Created on the first call and shared by the whole process; callers install hooks through the
    // returned reference.
    static MaterialHooks hooks;
    return hooks;
}

Material* Material::GetDefaultMaterial()
{
    // The material is remembered by ID, not by pointer. If it has been destroyed the lookup fails
    // and a new one is made below.
    if (Material* existing = dynamic_cast<Material*>(Object::InstanceIDToObjectNoLock(gDefaultMaterialID)))
        return existing;
    Shader* shader = ScriptMapperInstance() != nullptr ? ScriptMapperInstance()->FindShaderByName("Diffuse") : nullptr;
    if (shader == nullptr)
        shader = ErrorShaderInstance();
    Material* material = CreateWithShader(shader, kHideAndDontSaveFlags);
    gDefaultMaterialID = material->GetInstanceID();
    return material;
}

Material* SharedInternalMaterial()
{
    if (gSharedInternalMaterial == nullptr)
    {
        gSharedInternalMaterial = Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad);
        gSharedInternalMaterial->ApplyHideFlags(kHideAndDontSaveFlags);
    }
    return gSharedInternalMaterial;
}

// Only forgets the two materials and destroys neither; the next request for each creates a new
// one.
void ResetBuiltinMaterials()
{
    gDefaultMaterialID = 0;
    gSharedInternalMaterial = nullptr;
}

void Material::ReplaceSheetWithCopyOf(const Tintwork::PropertySheet& source)
{
    // The copy is made before the old sheet is dropped, so the source may even be this material's
    // own sheet.
    Tintwork::PropertySheet* copy = QORTA_NEW(Tintwork::PropertySheet, kMemShader)(source);
    copy->SetOwner(this);
    DropSheet();
    m_PropertySheet = copy;
}

void Material::DropSheet()
{
    if (m_PropertySheet == nullptr)
        return;
    // Another holder may keep the sheet alive after this release, so its link to the material is
    // cut first. Otherwise it could point at a material that no longer exists.
    m_PropertySheet->SetOwner(nullptr);
    m_PropertySheet->Release();
    m_PropertySheet = nullptr;
}

// ------------------------------------------------------------ shader

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    if (shader == nullptr)
        return;
    // The saved values are not cleared, so properties that the old and the new shader have in
    // common keep their values across the change.
    BuildPropertySheet();
    ReleaseCachedPassStates();
}

Shader* Material::GetShaderOrError() const
{
    return OrErrorShader(m_Shader.Resolve());
}

int Material::GetRenderQueue() const
{
    // A negative value means that the shader decides, so 0 is a valid custom queue. Without a
    // runtime form the queue is 2000.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShaderOrError();
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->renderQueue : 2000;
}

int Material::GetPassCount() const
{
    Shader* shader = GetShaderOrError();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || shader->GetRuntimeShader()->subShaders.empty())
        return 0;
    return int(shader->GetRuntimeShader()->GetActiveSubShader().passes.size());
}

EngineString Material::GetTag(const EngineString& tag, bool activeOnly, const EngineString& defaultValue) const
{
    // Does not fall back to the error shader, unlike the queue and the pass count: a material with
    // a missing shader answers with the caller's default.
    Shader* shader = m_Shader.Resolve();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return defaultValue;
    const int value = shader->GetRuntimeShader()->GetTag(ShaderTagIDForName(tag.c_str()), activeOnly);
    return value >= 0 ? ShaderTagNameForID(value) : defaultValue;
}

// ------------------------------------------------------------ properties

Tintwork::PropertySheet* Material::GetOrBuildPropertySheet()
{
    EnsureSheet();
    return m_PropertySheet;
}

// The property setters share this order. The saved value goes first, so a sheet built from it
// later starts with the new value. The sheet comes next, and the hashes last because they read the
// sheet. A name the saved set does not know is written to the sheet only, and is lost when the
// sheet is rebuilt.
void Material::SetFloat(FastPropertyName name, float value)
{
    if (float* saved = FindIn(m_SavedProperties.m_Floats, name))
        *saved = value;
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetFloatProperty(name, value);
    RefreshStateForProperty(name);
}

float Material::GetFloat(FastPropertyName name)
{
    EnsureSheet();
    const float* value = m_PropertySheet != nullptr ? m_PropertySheet->GetFloat(name) : nullptr;
    return value != nullptr ? *value : 0.0f;
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    if (ColorRGBAf* saved = FindIn(m_SavedProperties.m_Colors, name))
        *saved = color;
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet == nullptr)
        return RefreshStateForProperty(name);
    // The saved colour keeps the caller's value and only the sheet gets the converted one. Saving
    // the converted value would convert it a second time at the next rebuild.
    ColorRGBAf value = color;
    if (m_PropertySheet->IsColorProperty(name) && LinearColorSpace())
        value = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                           color.a);
    m_PropertySheet->SetVectorProperty(name, value.GetPtr());
    RefreshStateForProperty(name);
}

ColorRGBAf Material::GetColor(FastPropertyName name)
{
    EnsureSheet();
    const float* value = m_PropertySheet != nullptr ? m_PropertySheet->GetVector(name) : nullptr;
    if (value == nullptr)
        return ColorRGBAf();
    // Undoes the conversion made by SetColor, so a script reads back what it set, apart from
    // rounding and negative channels.
    ColorRGBAf color(value[0], value[1], value[2], value[3]);
    if (m_PropertySheet->IsColorProperty(name) && LinearColorSpace())
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b),
                           color.a);
    return color;
}

void Material::SetColorComponent(FastPropertyName name, int component, float value)
{
    // The component indexes four consecutive floats, so a value outside 0 to 3 is ignored.
    if (component < 0 || component > 3)
        return;
    if (ColorRGBAf* saved = FindIn(m_SavedProperties.m_Colors, name))
        saved->GetPtr()[component] = value;
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
    {
        if (m_PropertySheet->IsColorProperty(name) && LinearColorSpace())
            value = GammaToLinearSpace(value);
        m_PropertySheet->SetVectorComponent(name, component, value);
    }
    RefreshStateForProperty(name);
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    if (QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name))
        saved->m_Texture = PPtr<Texture>(texture);
    Shader* shader = m_Shader.Resolve();
    // The sheet is touched only when the material's own shader has a runtime form. Otherwise the
    // texture is kept in the saved set alone, provided its name is known there, and reaches a
    // sheet at a later build.
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        EnsureSheet();
        m_PassStatesStale = true;
        if (m_PropertySheet != nullptr)
            m_PropertySheet->SetTextureProperty(name, texture);
    }
    RefreshStateForProperty(name);
}

Texture* Material::GetTexture(FastPropertyName name)
{
    EnsureSheet();
    // The answer comes from the saved set, not from the sheet. A texture set under a name the
    // saved set lacks therefore reads back as null.
    const QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name);
    return saved != nullptr ? saved->m_Texture.Resolve() : nullptr;
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    if (QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name))
        saved->m_Offset = offset;
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureOffset(name, offset.x, offset.y);
    RefreshStateForProperty(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    if (QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name))
        saved->m_Scale = scale;
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureScale(name, scale.x, scale.y);
    RefreshStateForProperty(name);
}

void Material::SetTextureScaleOffsetComponent(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    if (QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name))
    {
        // Index 0 and 1 are the scale, 2 and 3 the offset, the same layout the getters read from
        // the sheet's entry. Index 2 with 0.5 sets the horizontal offset to 0.5.
        float* fields[4] = {&saved->m_Scale.x, &saved->m_Scale.y, &saved->m_Offset.x, &saved->m_Offset.y};
        *fields[index] = value;
    }
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureScaleOffsetComponent(name, index, value);
    RefreshStateForProperty(name);
}

Vector2f Material::GetTextureOffset(FastPropertyName name)
{
    EnsureSheet();
    // The sheet's entry wins, then the saved value, then an offset of zero, which leaves texture
    // coordinates unmoved.
    if (m_PropertySheet != nullptr)
        if (const TexturePropertyEntry* entry = m_PropertySheet->FindTextureEntry(name))
            return Vector2f(entry->m_ScaleOffset[2], entry->m_ScaleOffset[3]);
    if (const QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name))
        return saved->m_Offset;
    return Vector2f(0.0f, 0.0f);
}

Vector2f Material::GetTextureScale(FastPropertyName name)
{
    EnsureSheet();
    if (m_PropertySheet != nullptr)
        if (const TexturePropertyEntry* entry = m_PropertySheet->FindTextureEntry(name))
            return Vector2f(entry->m_ScaleOffset[0], entry->m_ScaleOffset[1]);
    if (const QortaTexEnv* saved = FindIn(m_SavedProperties.m_TexEnvs, name))
        return saved->m_Scale;
    // The neutral scale is 1, not 0: a zero scale would collapse the texture to a single point.
    return Vector2f(1.0f, 1.0f);
}

// The saved set has no place for matrices, so the value lives in the sheet alone. A rebuild, for
// instance by SetShader, loses it and the caller has to set it again.
void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetFloatArray(name, 16, matrix.GetPtr());
    RefreshStateForProperty(name);
}

Matrix4x4f Material::GetMatrix(FastPropertyName name)
{
    EnsureSheet();
    Matrix4x4f matrix;
    int count = 0;
    const float* values = m_PropertySheet != nullptr ? m_PropertySheet->GetFloatArray(name, &count) : nullptr;
    // An array of another length stored under this name is not a matrix; the default-constructed
    // one is returned then.
    if (values != nullptr && count == 16)
        std::copy(values, values + 16, matrix.GetPtr());
    return matrix;
}

void Material::SetBuffer(FastPropertyName name, int bufferID)
{
    EnsureSheet();
    m_PassStatesStale = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetBuffer(name, bufferID);
}

bool Material::HasProperty(FastPropertyName name)
{
    EnsureSheet();
    return m_PropertySheet != nullptr && m_PropertySheet->HasProperty(name);
}

void Material::CopyPropertiesFrom(const Material& other)
{
    if (&other == this)
        return;
    m_SavedProperties = other.m_SavedProperties;
    // The source may still have to build its sheet, which changes the source object although the
    // parameter is const.
    Material& source = const_cast<Material&>(other);
    source.EnsureSheet();
    if (source.m_PropertySheet != nullptr)
        ReplaceSheetWithCopyOf(*source.m_PropertySheet);
    else
        DropSheet();
    m_PassStatesStale = true;
    // Shader and keywords are not copied, so the hashes must be computed afresh from the new
    // values with this material's own shader and mask.
    RefreshShaderState();
}

void Material::Lerp(Material& start, Material& end, float t)
{
    // A NaN factor (a script's 0 / 0) would turn every value NaN: it blends
    // nothing of the end.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    start.EnsureSheet();
    end.EnsureSheet();
    EnsureSheet();
    m_PassStatesStale = true;
    // If one of the sheets is missing, nothing is blended and this material keeps its values.
    if (m_PropertySheet == nullptr || start.m_PropertySheet == nullptr || end.m_PropertySheet == nullptr)
        return;
    // The blend is written to the sheet only. The saved values stay as they were, and a rebuilt
    // sheet starts from them again.
    Tintwork::Lerp(*m_PropertySheet, *start.m_PropertySheet, *end.m_PropertySheet, t);
}

// ------------------------------------------------------------ keywords

void Material::SetShaderKeywords(const KeywordList& keywords)
{
    m_ShaderKeywords = keywords;
    // The mask is an input of the hashes refreshed next, so it has to be current first.
    RebuildKeywordMask();
    RefreshShaderState();
}

void Material::EnableKeyword(const EngineString& keyword)
{
    // Avoids a second entry for the same keyword, since DisableKeyword erases one entry per call.
    // It also spares the hashes a needless refresh.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), keyword) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(keyword);
    RebuildKeywordMask();
    RefreshShaderState();
}

void Material::DisableKeyword(const EngineString& keyword)
{
    const auto found = std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), keyword);
    if (found == m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.erase(found);
    RebuildKeywordMask();
    RefreshShaderState();
}

void Material::RebuildKeywordMask()
{
    m_ShaderKeywordMask = 0;
    for (const EngineString& keyword : m_ShaderKeywords)
    {
        const int index = ShaderKeywordIndex(keyword.c_str());
        // A keyword without an index in range stays in the list but sets no bit. Index 5 sets
        // 0x20. The shift is done in 64 bits because indices from 32 up would overflow an int.
        if (index >= 0 && index < kMaxShaderKeywords)
            m_ShaderKeywordMask |= uint64_t(1) << index;
    }
}

// ------------------------------------------------------------ upkeep

void Material::BuildPropertySheet()
{
    // The steps depend on each other: a new sheet from the shader, defaults for properties not yet
    // saved, saved values written over the sheet, then the hashes of the result. Without a runtime
    // form the material is left with no sheet, which is why callers test the pointer.
    DropSheet();
    Shader* shader = GetShaderOrError();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    m_PropertySheet = shader->MakePropertySheet();
    m_PropertySheet->SetOwner(this);
    if (const Tintwork::PropertySheet* defaults = shader->GetRuntimeShader()->defaultProperties)
        m_SavedProperties.AddNewShaderProperties(*defaults);
    m_SavedProperties.AssignToPropertySheet(*m_PropertySheet);
    RefreshShaderState();
}

// The saved values stay, so a later build can restore them; whatever was only in the sheet is
// gone.
void Material::ReleasePropertySheet()
{
    DropSheet();
    m_PassStatesStale = true;
}

void Material::ReleaseCachedPassStates()
{
    // The passes keep their render-state objects per state key; the
    // material holds no reference of its own to drop.
    m_PassStatesStale = false;
}

void Material::RefreshShaderState()
{
    // Cleared before the early return, so a material without a shader or sheet does not keep
    // hashes of its former state. The error shader is not consulted here, so a material with a
    // missing shader has state key 0.
    m_ShadowCollectorHash = m_ShadowCasterHash = m_StateKey = 0;
    Shader* shader = m_Shader.Resolve();
    if (shader == nullptr || m_PropertySheet == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    if (Tintwork::ShaderPass* caster = shader->GetFirstShadowCasterPass())
        m_ShadowCasterHash = caster->ComputeParameterHash(m_ShaderKeywordMask, m_PropertySheet);
    if (Tintwork::ShaderPass* collector = shader->GetFirstShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputeParameterHash(m_ShaderKeywordMask, m_PropertySheet);
    Tintwork::RuntimeShader& form = *shader->GetRuntimeShader();
    // The key covers just the properties that render states depend on. The passes are brought up
    // to date under this key, and drawing later hands them the same key, so the two must change
    // together.
    m_StateKey = Tintwork::ComputeStatePropertyHash(form.statePropertyNames, m_PropertySheet);
    form.UpdatePassStates(int(m_StateKey), m_PropertySheet);
}

// The narrow form of RefreshShaderState for a single changed property. Each hash is recomputed
// only if its pass, or the state list, uses that name; a property used by none of them costs no
// hashing. It must run after the sheet has been written.
void Material::RefreshStateForProperty(FastPropertyName name)
{
    Shader* shader = m_Shader.Resolve();
    if (shader == nullptr || m_PropertySheet == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    Tintwork::ShaderPass* caster = shader->GetFirstShadowCasterPass();
    if (caster != nullptr && caster->usage.Contains(name))
        m_ShadowCasterHash = caster->ComputeParameterHash(m_ShaderKeywordMask, m_PropertySheet);
    Tintwork::ShaderPass* collector = shader->GetFirstShadowCollectorPass();
    if (collector != nullptr && collector->usage.Contains(name))
        m_ShadowCollectorHash = collector->ComputeParameterHash(m_ShaderKeywordMask, m_PropertySheet);
    Tintwork::RuntimeShader& form = *shader->GetRuntimeShader();
    if (std::find(form.statePropertyNames.begin(), form.statePropertyNames.end(), name) !=
        form.statePropertyNames.end())
    {
        m_StateKey = Tintwork::ComputeStatePropertyHash(form.statePropertyNames, m_PropertySheet);
        form.UpdatePassStates(int(m_StateKey), m_PropertySheet);
    }
}

// ------------------------------------------------------------ drawing

const ShaderChannelBinding* Material::SetPass(int pass, int subShader)
{
    return ApplyShaderPass(GetShaderOrError(), true, pass, subShader);
}

const ShaderChannelBinding* Material::SetPassWithShader(int pass, Shader* shader, int subShader)
{
    Shader* own = m_Shader.Resolve();
    // Passing the material's own shader is the same as SetPass, error shader included; this also
    // covers a null argument on a material without a shader. A foreign shader is applied with this
    // material's sheet and keywords but leaves the stale flag alone.
    if (shader == own)
        return ApplyShaderPass(OrErrorShader(own), true, pass, subShader);
    return ApplyShaderPass(shader, false, pass, subShader);
}

const ShaderChannelBinding* Material::ApplyShaderPass(Shader* shader, bool ownShader, int pass, int subShader)
{
    ShaderKeywordSet& global = GlobalShaderKeywords();
    const uint64_t saved = global.mask;
    // The material's keywords are added to the global ones for this call only: global 0101 with
    // material 0010 selects variants by 0111. The old mask is put back below, so a return added in
    // between would leak the material's keywords into later draws.
    global.mask = saved | m_ShaderKeywordMask;
    EnsureSheet();
    if (ownShader && m_PassStatesStale)
        ReleaseCachedPassStates();
    const ShaderChannelBinding* result =
        shader != nullptr ? shader->ApplyPass(subShader, pass, int(m_StateKey), m_PropertySheet) : nullptr;
    global.mask = saved;
    return result;
}

const ShaderChannelBinding* Material::ApplyWithKeywords(Tintwork::ShaderPass* pass, Shader* shader)
{
    // A shader need not have the requested shadow pass; null then tells the caller that nothing
    // was applied.
    if (pass == nullptr)
        return nullptr;
    ShaderKeywordSet& global = GlobalShaderKeywords();
    const uint64_t saved = global.mask;
    // The same temporary merge as in ApplyShaderPass, and the same duty to restore the mask before
    // leaving.
    global.mask = saved | m_ShaderKeywordMask;
    EnsureSheet();
    const ShaderChannelBinding* result = pass->Apply(int(m_StateKey), m_PropertySheet, shader);
    global.mask = saved;
    return result;
}

const ShaderChannelBinding* Material::SetShadowCasterPass(int subShader)
{
    Shader* shader = GetShaderOrError();
    return shader != nullptr ? ApplyWithKeywords(shader->GetShadowCasterPass(subShader), shader) : nullptr;
}

const ShaderChannelBinding* Material::SetShadowCollectorPass(int subShader)
{
    Shader* shader = GetShaderOrError();
    return shader != nullptr ? ApplyWithKeywords(shader->GetShadowCollectorPass(subShader), shader) : nullptr;
}

const ShaderChannelBinding* Material::SetShadowCasterPassWithShader(Shader* shader, int subShader)
{
    // The given shader replaces the material's own for this pass, while the sheet, state key and
    // keywords still come from the material.
    shader = OwnShaderOrErrorWhenSame(shader);
    return shader != nullptr ? ApplyWithKeywords(shader->GetShadowCasterPass(subShader), shader) : nullptr;
}

const ShaderChannelBinding* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShader)
{
    shader = OwnShaderOrErrorWhenSame(shader);
    return shader != nullptr ? ApplyWithKeywords(shader->GetShadowCollectorPass(subShader), shader) : nullptr;
}

// The error shader steps in only when the given shader is the material's own and that one is
// missing. Any other shader is returned as it is.
Shader* Material::OwnShaderOrErrorWhenSame(Shader* shader) const
{
    Shader* own = m_Shader.Resolve();
    return shader == own ? OrErrorShader(own) : shader;
}

void ReleaseAllMaterialPassStates()
{
    for (Material* material : LiveMaterials())
        material->ReleaseCachedPassStates();
}

void RefreshAllMaterialShaderState()
{
    // Recomputes the hashes from the sheets as they stand; no sheet is rebuilt here.
    for (Material* material : LiveMaterials())
        material->RefreshShaderState();
}

void ReleaseAllMaterialPropertySheets()
{
    // After this the materials hold no sheets, so pointers obtained earlier from
    // GetOrBuildPropertySheet must not be used without a reference of their own.
    for (Material* material : LiveMaterials())
        material->ReleasePropertySheet();
}
} // namespace Qorta

namespace
{
// Lets shader assets reach the materials through hooks. The rebuild hook refreshes hashes and pass
// states and leaves the sheets in place.
void InitializeMaterialClass()
{
    ShaderAssetHooks& hooks = GetShaderAssetHooks();
    hooks.releaseMaterialPassStates = Qorta::ReleaseAllMaterialPassStates;
    hooks.rebuildMaterialShaderData = Qorta::RefreshAllMaterialShaderState;
}
} // namespace

// The hooks are installed by the callback given here, not by this call itself.
void RegisterClass_Material()
{
    RegisterClassCallbacks(Qorta::Material::kClassID, Qorta::Material::RegisterClass, InitializeMaterialClass, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Qorta::Material)
