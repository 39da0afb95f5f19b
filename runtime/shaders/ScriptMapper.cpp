// ScriptMapper: the name maps, the rename table of old built-in names and
// the registration.
#include "runtime/shaders/ScriptMapper.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cstring>

namespace
{
// Resolves shader names to live shaders through an in-memory multimap derived from the stored map
// of references to names. Add and a reading Transfer both rebuild that multimap in full, so
// lookups match the stored map. FindShaderByName asks for the name as given and turns to the
// rename table when that finds nothing. The remaining functions register the class and fetch the
// manager from its slot in the global table.
struct RenamedShader
{
    const char* oldName;
    const char* newName;
};

// A new name is not looked up in the table again, so each row has to give the final name: "
// Diffuse (fast)" goes straight to "Legacy Shaders/Diffuse Fast", not by way of "Diffuse Fast".
const RenamedShader kRenamedShaders[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// Hide in hierarchy, don't save, not editable.
constexpr int kHideAndDontSave = 13;
} // namespace

// Whole names are compared, case and leading space included: " Glossy" gives "Specular", while
// "Glossy" gives null. The result points into the static table, so the caller must not free it.
const char* RenamedShaderName(const std::string& name)
{
    for (const RenamedShader& entry : kRenamedShaders)
        if (name == entry.oldName)
            return entry.newName;
    return nullptr;
}

void ShaderNameToObjectMap::Add(Shader* shader, const std::string& name)
{
    // emplace leaves an existing entry alone, so adding a shader a second time under another name
    // keeps the first name and skips the rebuild.
    if (objectToName.emplace(PPtr<Shader>(shader), EngineString(name.c_str())).second)
        RebuildNameToObject();
}

void ShaderNameToObjectMap::RebuildNameToObject()
{
    // The object map is ordered by instance id, so equal names keep that order.
    nameToObject.clear();
    // emplace on a multimap puts an equal key behind those already there; FindExact relies on this
    // when it lets later entries win.
    for (const auto& entry : objectToName)
        nameToObject.emplace(std::string(entry.second.data(), entry.second.size()), entry.first);
}

ScriptMapper::ScriptMapper(MemoryLabel label, int creationMode) : GlobalGameManager(label, creationMode) {}

Shader* ScriptMapper::FindExact(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_Shaders.nameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second.Resolve();
        if (shader == nullptr)
            continue;
        // A later match replaces an earlier one unless its flags hold all bits of the mask. With
        // ids 10 and 20 visible and 30 hidden the result is 20; if all three are hidden it stays
        // 10, the first that resolved.
        if (result == nullptr || (shader->GetHideFlags() & kHideAndDontSave) != kHideAndDontSave)
            result = shader;
    }
    return result;
}

Shader* ScriptMapper::FindShaderByName(const std::string& name) const
{
    if (Shader* shader = FindExact(name))
        return shader;
    if (const char* renamed = RenamedShaderName(name))
        return FindExact(renamed);
    return nullptr;
}

Object* ScriptMapper::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<ScriptMapper>(label, creationMode);
}

void ScriptMapper::RegisterClass()
{
    RegisterClassWithBase(kClassScriptMapper, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "ScriptMapper", sizeof(ScriptMapper), Factory, false);
}

void RegisterClass_ScriptMapper()
{
    RegisterClassCallbacks(kClassScriptMapper, ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
}

// The cast also gives null when the slot holds a manager of another type.
ScriptMapper* ScriptMapperInstance() { return dynamic_cast<ScriptMapper*>(GlobalManagerAt(kScriptMapperSlot)); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
