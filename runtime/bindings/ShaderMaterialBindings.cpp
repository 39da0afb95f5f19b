// Internal calls of the managed Shader and Material classes: finding shaders,
// the process's keywords, level-of-detail limits and global properties, and a
// material's properties by name ID, passes, queue, keywords and creation.
// Material.SetPass records the pass it activated for the draws that use the
// current pass (Renderer.Render and the immediate mesh draws).
#include "runtime/bindings/ComputeBufferHandle.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptPass.h"
#include "runtime/bindings/ScriptPropertyName.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/render/PassFilters.h"
#include "runtime/render/ShaderWarmup.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

#include <string>

// Shared by Material_SetPass, which writes it, and CurrentScriptPassChannels, which reads it. A
// function-local static, so the reference stays valid for the whole run.
ScriptPassRecord& LastScriptPass()
{
    static ScriptPassRecord record;
    return record;
}

// Resolves the shader anew on every call, so a destroyed shader turns the answer to null without
// anyone clearing the record. The pointer leads into the shared record, whose contents the next
// successful SetPass replaces; use it at once and don't keep it.
const ChannelAssigns* CurrentScriptPassChannels()
{
    const ScriptPassRecord& record = LastScriptPass();
    if (!record.hasChannels || record.shaderInstanceID == 0 ||
        dynamic_cast<Shader*>(PPtrResolve(record.shaderInstanceID)) == nullptr)
        return nullptr;
    return &record.channels;
}

namespace
{
using Qorta::Material;

// The Self lookups raise an exception and return null, so callers must leave with a neutral value.
// The OrNull lookups raise nothing and suit arguments for which null is a permitted value.
Shader* ShaderSelf(MonoObject* self) { return ScriptingObjectToChecked<Shader>(self, kClassShader); }
Shader* ShaderOrNull(MonoObject* shader) { return ScriptingObjectTo<Shader>(shader, kClassShader); }
Material* MaterialSelf(MonoObject* self) { return ScriptingObjectToChecked<Material>(self, Material::kClassID); }
Texture* TextureOrNull(MonoObject* texture) { return ScriptingObjectTo<Texture>(texture, kClassTexture); }
// Wraps an ID the script already holds, without any string work; Shader_PropertyToID is where
// scripts get such IDs.
FastPropertyName NameOfID(int nameID) { return FastPropertyName(nameID); }

// --- Shader

MonoObject* Shader_Find(MonoString* name)
{
    // Before the script mapper exists there is nothing to search, and the script receives null as
    // it would for a shader that isn't there.
    ScriptMapper* mapper = ScriptMapperInstance();
    if (mapper == nullptr)
        return nullptr;
    return GetOrCreateManagedWrapper(mapper->FindShaderByName(ScriptingStringToStdString(name).c_str()));
}
MonoObject* Shader_FindBuiltin(MonoString* name)
{
    // Searches the built-in resources by class and name and doesn't consult the script mapper,
    // unlike Shader_Find.
    return GetOrCreateManagedWrapper(BuiltinResourcesInstance().Get(kClassShader, ScriptingStringToStdString(name).c_str()));
}
MonoBoolean Shader_get_isSupported(MonoObject* self)
{
    Shader* shader = ShaderSelf(self);
    // 0 stands both for an unsupported shader and for a bad self; in the second case the pending
    // exception tells the script.
    return shader != nullptr && shader->IsSupported() ? 1 : 0;
}
void Shader_EnableKeyword(MonoString* keyword)
{
    // Acts on the keyword set of the whole process, whereas Material_EnableKeyword changes one
    // material. The name is turned into an index first, because the global set works by index.
    GlobalShaderKeywords().Enable(ShaderKeywordIndex(ScriptingStringToStdString(keyword).c_str()));
}
void Shader_DisableKeyword(MonoString* keyword)
{
    GlobalShaderKeywords().Disable(ShaderKeywordIndex(ScriptingStringToStdString(keyword).c_str()));
}
int Shader_get_maximumLOD(MonoObject* self)
{
    Shader* shader = ShaderSelf(self);
    return shader != nullptr ? shader->GetMaximumLOD() : 0;
}
void Shader_set_maximumLOD(MonoObject* self, int lod)
{
    if (Shader* shader = ShaderSelf(self))
        shader->SetMaximumLOD(lod);
}
// The global limit belongs to the class and not to an instance, so there is no self to look up and
// no exception to raise.
int Shader_get_globalMaximumLOD() { return Shader::GetGlobalMaximumLOD(); }
void Shader_set_globalMaximumLOD(int lod) { Shader::SetGlobalMaximumLOD(lod); }
int Shader_get_renderQueue(MonoObject* self)
{
    Shader* shader = ShaderSelf(self);
    if (shader == nullptr)
        return 0;
    Tintwork::RuntimeShader* parsed = shader->GetRuntimeShader();
    // A shader without a runtime shader reports 2000, while 0 is returned only as the neutral
    // value beside a pending exception or when the runtime shader's own queue is 0.
    return parsed != nullptr ? parsed->renderQueue : 2000;
}
// The colour arrives by pointer and is stored as a four-float vector property. Like the other
// global setters it does nothing when there is no global property sheet.
void Shader_SetGlobalColor(int nameID, const ColorRGBAf* color)
{
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetVectorProperty(NameOfID(nameID), color->GetPtr());
}
void Shader_SetGlobalFloat(int nameID, float value)
{
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetFloatProperty(NameOfID(nameID), value);
}
void Shader_SetGlobalTexture(int nameID, MonoObject* texture)
{
    // A null texture is passed on to the sheet and raises no exception, so a script can take a
    // global texture away again.
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetTextureProperty(NameOfID(nameID), TextureOrNull(texture));
}
void Shader_SetGlobalMatrix(int nameID, const Matrix4x4f* matrix)
{
    // 16 is the number of floats in the 4x4 matrix; GetPtr gives them as one run in the matrix's
    // own storage order.
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetFloatArray(NameOfID(nameID), 16, matrix->GetPtr());
}
void Shader_SetGlobalBuffer(MonoString* propertyName, MonoObject* buffer)
{
    // Takes the property by name, unlike the setters above that take an ID, and hands the sheet
    // the buffer's ID rather than a pointer to the buffer.
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        sheet->SetBuffer(FastPropertyNameFromScriptString(propertyName), ComputeBufferIDOf(buffer));
}
// Only looks an entry up and never adds one. The two callers do nothing without an entry, so a
// texture has to be set under the name before its texgen mode or matrix name can be.
TexturePropertyEntry* GlobalTextureEntry(MonoString* propertyName)
{
    Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet();
    return sheet != nullptr ? sheet->FindTextureEntry(FastPropertyNameFromScriptString(propertyName)) : nullptr;
}
void Shader_SetGlobalTexGenMode(MonoString* propertyName, int mode)
{
    if (TexturePropertyEntry* entry = GlobalTextureEntry(propertyName))
        entry->SetTexGenMode(mode);
}
// The null test comes first and spares the conversion; a null string and an empty one are treated
// alike.
bool IsNullOrEmpty(MonoString* text) { return text == nullptr || ScriptingStringToStdString(text).empty(); }
void Shader_SetGlobalTextureMatrixName(MonoString* propertyName, MonoString* matrixName)
{
    // Both names are checked before anything is looked up or changed. When both are empty only the
    // property name is reported, because the first failure returns.
    if (IsNullOrEmpty(propertyName))
    {
        LogString(kLogModeError, "SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (IsNullOrEmpty(matrixName))
    {
        LogString(kLogModeError, "SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    if (TexturePropertyEntry* entry = GlobalTextureEntry(propertyName))
    {
        // The name and the flag change together: with the flag left set, the entry would still be
        // marked as having an identity matrix although a matrix is now named.
        entry->m_MatrixName = FastPropertyNameFromScriptString(matrixName);
        entry->m_MatrixIsIdentity = false;
    }
}
// Lets a script convert a name once and then use the calls that take an ID, which skip the string
// conversion.
int Shader_PropertyToID(MonoString* name) { return FastPropertyNameFromScriptString(name).index; }
void Shader_WarmupAllShaders() { WarmupAllShaders(); }

// --- Material

MonoObject* Material_get_shader(MonoObject* self)
{
    Material* material = MaterialSelf(self);
    // The material may substitute a shader of its own choice here, so the result need not be the
    // one last passed to the setter.
    return material != nullptr ? GetOrCreateManagedWrapper(material->GetShaderOrError()) : nullptr;
}
void Material_set_shader(MonoObject* self, MonoObject* shader)
{
    // Only self is checked with an exception; a null shader goes on to the material, which decides
    // what it means.
    if (Material* material = MaterialSelf(self))
        material->SetShader(ShaderOrNull(shader));
}
void Material_SetColor(MonoObject* self, int nameID, const ColorRGBAf* color)
{
    if (Material* material = MaterialSelf(self))
        material->SetColor(NameOfID(nameID), *color);
}
ColorRGBAf Material_GetColor(MonoObject* self, int nameID)
{
    Material* material = MaterialSelf(self);
    // The neutral colour is fully transparent black, returned only beside a pending exception.
    // What a missing property yields is up to the material.
    return material != nullptr ? material->GetColor(NameOfID(nameID)) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}
void Material_SetTexture(MonoObject* self, int nameID, MonoObject* texture)
{
    // Null is a legal texture here and goes on to the material, while a null self raises.
    if (Material* material = MaterialSelf(self))
        material->SetTexture(NameOfID(nameID), TextureOrNull(texture));
}
MonoObject* Material_GetTexture(MonoObject* self, int nameID)
{
    Material* material = MaterialSelf(self);
    return material != nullptr ? GetOrCreateManagedWrapper(material->GetTexture(NameOfID(nameID))) : nullptr;
}
void Material_Internal_GetTextureOffset(MonoObject* self, MonoString* propertyName, Vector2f* out)
{
    // On a bad self *out stays untouched, so the managed caller's variable keeps its old contents
    // while the exception is pending.
    if (Material* material = MaterialSelf(self))
        *out = material->GetTextureOffset(FastPropertyNameFromScriptString(propertyName));
}
void Material_Internal_GetTextureScale(MonoObject* self, MonoString* propertyName, Vector2f* out)
{
    if (Material* material = MaterialSelf(self))
        *out = material->GetTextureScale(FastPropertyNameFromScriptString(propertyName));
}
void Material_SetTextureOffset(MonoObject* self, MonoString* propertyName, const Vector2f* offset)
{
    // The vector comes by pointer and is read only after self has been found, so a bad self
    // changes nothing.
    if (Material* material = MaterialSelf(self))
        material->SetTextureOffset(FastPropertyNameFromScriptString(propertyName), *offset);
}
void Material_SetTextureScale(MonoObject* self, MonoString* propertyName, const Vector2f* scale)
{
    if (Material* material = MaterialSelf(self))
        material->SetTextureScale(FastPropertyNameFromScriptString(propertyName), *scale);
}
void Material_SetMatrix(MonoObject* self, int nameID, const Matrix4x4f* matrix)
{
    if (Material* material = MaterialSelf(self))
        material->SetMatrix(NameOfID(nameID), *matrix);
}
Matrix4x4f Material_GetMatrix(MonoObject* self, int nameID)
{
    Material* material = MaterialSelf(self);
    // The default-constructed matrix is just a placeholder beside the pending exception.
    return material != nullptr ? material->GetMatrix(NameOfID(nameID)) : Matrix4x4f();
}
void Material_SetFloat(MonoObject* self, int nameID, float value)
{
    if (Material* material = MaterialSelf(self))
        material->SetFloat(NameOfID(nameID), value);
}
float Material_GetFloat(MonoObject* self, int nameID)
{
    Material* material = MaterialSelf(self);
    return material != nullptr ? material->GetFloat(NameOfID(nameID)) : 0.0f;
}
MonoBoolean Material_HasProperty(MonoObject* self, int nameID)
{
    Material* material = MaterialSelf(self);
    return material != nullptr && material->HasProperty(NameOfID(nameID)) ? 1 : 0;
}
MonoString* Material_GetTag(MonoObject* self, MonoString* tag, MonoBoolean searchFallbacks, MonoString* defaultValue)
{
    Material* material = MaterialSelf(self);
    if (material == nullptr)
        return nullptr;
    // The flag is turned round on the way: a script that asks to search fallbacks (1) makes the
    // argument false, and one that doesn't (0) makes it true. Passing it on unchanged would
    // reverse the meaning.
    EngineString value = material->GetTag(ScriptingStringToStdString(tag), searchFallbacks == 0,
                                          ScriptingStringToStdString(defaultValue));
    return ScriptStringNewFromString(value);
}
void Material_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    // Both sources are looked up before self, with a return after each failure, so at most one
    // exception is raised and the target isn't touched unless all three materials are there. t is
    // handed on as given.
    Material* from = MaterialSelf(start);
    if (from == nullptr)
        return;
    Material* to = MaterialSelf(end);
    if (to == nullptr)
        return;
    if (Material* material = MaterialSelf(self))
        material->Lerp(*from, *to, t);
}
int Material_get_passCount(MonoObject* self)
{
    Material* material = MaterialSelf(self);
    return material != nullptr ? material->GetPassCount() : 0;
}
// Succeeds only after three gates: a valid index, a pass the filters let through, and a channel
// binding returned by the material. The first two leave before the record is touched, so the
// previously activated pass stays the current one after a refused call.
MonoBoolean Material_SetPass(MonoObject* self, int pass)
{
    Material* material = MaterialSelf(self);
    if (material == nullptr)
        return 0;
    const int passCount = material->GetPassCount();
    // With a pass count of 2 the indices 0 and 1 are valid; with a count of 0 there is no valid
    // index and any call logs the error.
    if (pass < 0 || pass >= passCount)
    {
        // A negative pass is refused the same way: no subshader has one.
        LogStringFormat(kLogModeError, 0, "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                        pass, material->GetObjectName(), passCount);
        return 0;
    }
    // A pass that is filtered out isn't an error: nothing is logged and the script just sees
    // false, its sign not to draw.
    if (!ShouldRenderPass(pass, *material))
        return 0;
    ScriptPassRecord& record = LastScriptPass();
    // The instance ID is stored and not a pointer, so a shader destroyed later is noticed when the
    // ID no longer resolves.
    record.shaderInstanceID = material->GetShaderReference();
    const ShaderChannelBinding* channels = material->SetPass(pass, 0);
    // Set on failure too: the shader ID is already the new one, and without this the old channels
    // would be taken for that shader's.
    record.hasChannels = channels != nullptr;
    // The cast copies only the ShaderChannelBinding part of the record's ChannelAssigns. It is a
    // copy by value, so it doesn't depend on how long the pass's own binding lives.
    if (channels != nullptr)
        static_cast<ShaderChannelBinding&>(record.channels) = *channels;
    return channels != nullptr ? 1 : 0;
}
int Material_get_renderQueue(MonoObject* self)
{
    Material* material = MaterialSelf(self);
    return material != nullptr ? material->GetRenderQueue() : 0;
}
void Material_set_renderQueue(MonoObject* self, int queue)
{
    Material* material = MaterialSelf(self);
    // Compares with the custom queue and not with what the getter returns: a value equal to the
    // current render queue is still stored when the custom queue differs. An unchanged custom
    // value is not set again.
    if (material != nullptr && material->GetCustomRenderQueue() != queue)
        material->SetCustomRenderQueue(queue);
}
// The managed object already exists when these creation calls run, so the new material is tied to
// it instead of getting a fresh wrapper. If creation gave nothing, the managed object stays
// unattached.
void AttachCreatedMaterial(MonoObject* managed, Material* material)
{
    if (material != nullptr)
        AttachManagedWrapper(managed, material);
}
void Material_Internal_CreateWithString(MonoObject* managed, MonoString* contents)
{
    AttachCreatedMaterial(managed, Material::CreateWithString(ScriptingStringToStdString(contents), 0));
}
void Material_Internal_CreateWithShader(MonoObject* managed, MonoObject* shaderObject)
{
    // A null shader raises here, unlike in Material_set_shader, and no material is created.
    Shader* shader = ScriptingObjectToChecked<Shader>(shaderObject, kClassShader);
    if (shader == nullptr)
        return;
    AttachCreatedMaterial(managed, Material::CreateWithShader(shader, 0));
}
void Material_Internal_CreateWithMaterial(MonoObject* managed, MonoObject* sourceObject)
{
    // MaterialSelf is used on an argument here: the source is required, so a missing one raises
    // before anything is created.
    Material* source = MaterialSelf(sourceObject);
    if (source == nullptr)
        return;
    AttachCreatedMaterial(managed, Material::CreateCopy(*source, 0));
}
void Material_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* other)
{
    Material* material = MaterialSelf(self);
    if (material == nullptr)
        return;
    // The plain lookup is deliberate in its effect: a missing source is logged and leaves the
    // material as it was, whereas a missing self raises an exception.
    Material* source = ScriptingObjectTo<Material>(other, Material::kClassID);
    if (source == nullptr)
    {
        LogString(kLogModeError, "Trying to copy properties from null material.");
        return;
    }
    material->CopyPropertiesFrom(*source);
}
void Material_EnableKeyword(MonoObject* self, MonoString* keyword)
{
    // The keyword stays a string here, while the global calls work by index.
    if (Material* material = MaterialSelf(self))
        material->EnableKeyword(ScriptingStringToStdString(keyword));
}
void Material_DisableKeyword(MonoObject* self, MonoString* keyword)
{
    if (Material* material = MaterialSelf(self))
        material->DisableKeyword(ScriptingStringToStdString(keyword));
}
MonoArray* Material_get_shaderKeywords(MonoObject* self)
{
    Material* material = MaterialSelf(self);
    if (material == nullptr)
        return nullptr;
    const Material::KeywordList& keywords = material->GetShaderKeywords();
    // The list is copied into a vector of the type the conversion takes, so the script's array is
    // a snapshot and editing it doesn't change the material; it has to be assigned back.
    return StringVectorToScriptArray(std::vector<EngineString>(keywords.begin(), keywords.end()));
}
void Material_set_shaderKeywords(MonoObject* self, MonoArray* keywords)
{
    Material* material = MaterialSelf(self);
    if (material == nullptr)
        return;
    // The list is built completely before the material sees it, and it replaces the old keywords
    // instead of adding to them; an array of length 0 leaves none.
    Material::KeywordList list;
    const int count = ScriptArrayLength(keywords);
    for (int i = 0; i < count; ++i)
        list.push_back(ScriptingStringToStdString(ScriptArrayGetString(keywords, i)));
    material->SetShaderKeywords(list);
}

void Material_SetBuffer(MonoObject* self, MonoString* propertyName, MonoObject* buffer)
{
    // Passes the buffer's ID, as Shader_SetGlobalBuffer does, but for this material alone.
    if (Material* material = MaterialSelf(self))
        material->SetBuffer(FastPropertyNameFromScriptString(propertyName), ComputeBufferIDOf(buffer));
}

// One argument gives both the managed name and the function: MATERIAL_ROW(GetFloat) binds
// "QortaEngine.Material::GetFloat" to Material_GetFloat. Renaming a function in such a row
// therefore also changes the name it is bound under.
#define SHADER_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Shader::" #Name, &Shader_##Name)
#define MATERIAL_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Material::" #Name, &Material_##Name)

// The rows written out in full are those whose managed name has the INTERNAL_CALL_ prefix, which
// the function names here lack. Their functions take a colour, vector or matrix by const pointer.
// A misspelt managed name still compiles, so names must be checked against the managed
// declarations.
const InternalCallRow kShaderMaterialRows[] = {
    SHADER_ROW(Find),
    SHADER_ROW(FindBuiltin),
    SHADER_ROW(get_isSupported),
    SHADER_ROW(EnableKeyword),
    SHADER_ROW(DisableKeyword),
    SHADER_ROW(get_maximumLOD),
    SHADER_ROW(set_maximumLOD),
    SHADER_ROW(get_globalMaximumLOD),
    SHADER_ROW(set_globalMaximumLOD),
    SHADER_ROW(get_renderQueue),
    INTERNAL_CALL_ROW("QortaEngine.Shader::INTERNAL_CALL_SetGlobalColor", &Shader_SetGlobalColor),
    SHADER_ROW(SetGlobalFloat),
    SHADER_ROW(SetGlobalTexture),
    INTERNAL_CALL_ROW("QortaEngine.Shader::INTERNAL_CALL_SetGlobalMatrix", &Shader_SetGlobalMatrix),
    SHADER_ROW(SetGlobalTexGenMode),
    SHADER_ROW(SetGlobalTextureMatrixName),
    SHADER_ROW(SetGlobalBuffer),
    SHADER_ROW(PropertyToID),
    SHADER_ROW(WarmupAllShaders),
    MATERIAL_ROW(get_shader),
    MATERIAL_ROW(set_shader),
    INTERNAL_CALL_ROW("QortaEngine.Material::INTERNAL_CALL_SetColor", &Material_SetColor),
    MATERIAL_ROW(GetColor),
    MATERIAL_ROW(SetTexture),
    MATERIAL_ROW(GetTexture),
    MATERIAL_ROW(Internal_GetTextureOffset),
    MATERIAL_ROW(Internal_GetTextureScale),
    INTERNAL_CALL_ROW("QortaEngine.Material::INTERNAL_CALL_SetTextureOffset", &Material_SetTextureOffset),
    INTERNAL_CALL_ROW("QortaEngine.Material::INTERNAL_CALL_SetTextureScale", &Material_SetTextureScale),
    INTERNAL_CALL_ROW("QortaEngine.Material::INTERNAL_CALL_SetMatrix", &Material_SetMatrix),
    MATERIAL_ROW(GetMatrix),
    MATERIAL_ROW(SetFloat),
    MATERIAL_ROW(GetFloat),
    MATERIAL_ROW(HasProperty),
    MATERIAL_ROW(GetTag),
    MATERIAL_ROW(Lerp),
    MATERIAL_ROW(get_passCount),
    MATERIAL_ROW(SetPass),
    MATERIAL_ROW(get_renderQueue),
    MATERIAL_ROW(set_renderQueue),
    MATERIAL_ROW(Internal_CreateWithString),
    MATERIAL_ROW(Internal_CreateWithShader),
    MATERIAL_ROW(Internal_CreateWithMaterial),
    MATERIAL_ROW(CopyPropertiesFromMaterial),
    MATERIAL_ROW(EnableKeyword),
    MATERIAL_ROW(DisableKeyword),
    MATERIAL_ROW(get_shaderKeywords),
    MATERIAL_ROW(set_shaderKeywords),
    MATERIAL_ROW(SetBuffer),
};
#undef SHADER_ROW
#undef MATERIAL_ROW
} // namespace

// Gives the rows to code outside, since the table and the functions it points to have internal
// linkage.
InternalCallGroup ShaderMaterialBindingRows() { return MakeInternalCallGroup(kShaderMaterialRows); }
