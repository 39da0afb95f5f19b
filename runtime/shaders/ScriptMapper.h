// ScriptMapper: the global manager that maps every shader of the build to
// its name, with a fixed table of old built-in names; and the lookup that
// shader builds use (fallbacks, dependencies, use-passes).
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Shader.h"

#include <map>
#include <string>

enum : ClassID
{
    kClassScriptMapper = 94,
};

// Shader references and their names: the stored map from reference (by
// instance id) to name, and the in-memory multimap from name back to the
// references, rebuilt after every read.
struct ShaderNameToObjectMap
{
    typedef std::map<PPtr<Shader>, EngineString, std::less<PPtr<Shader>>,
                     StlAllocator<std::pair<const PPtr<Shader>, EngineString>, kMemShader>>
        ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

    ObjectToName objectToName;
    NameToObject nameToObject;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    static constexpr size_t kMinStoredSize = 4;

    void Add(Shader* shader, const std::string& name);
    void RebuildNameToObject();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
            objectToName.clear();
        transfer.Transfer(objectToName, "m_ObjectToName");
        if constexpr (TransferFunction::kIsReading)
            RebuildNameToObject();
    }
};

class ScriptMapper : public GlobalGameManager
{
public:
    ScriptMapper(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassScriptMapper; }
    int ClassTraitFlag() const override { return 1; }

    static const char* GetClassStringStatic() { return "ScriptMapper"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Among equal names the highest instance id wins unless it is hidden and
    // not saved; old built-in names resolve through the rename table.
    Shader* FindShaderByName(const std::string& name) const;
    // Adds a shader under its name (the data builder and tests).
    void AddShader(Shader* shader) { m_Shaders.Add(shader, shader->GetShaderName().c_str()); }
    void AddShader(Shader* shader, const std::string& name) { m_Shaders.Add(shader, name); }
    const ShaderNameToObjectMap& GetShaders() const { return m_Shaders; }

    QORTA_DECLARE_OBJECT_SERIALIZE(ScriptMapper)

private:
    Shader* FindExact(const std::string& name) const;

    ShaderNameToObjectMap m_Shaders;
};

// The manager in slot 4 of the global manager table, null when there is none.
ScriptMapper* ScriptMapperInstance();
// The current name of an old built-in shader name, or null.
const char* RenamedShaderName(const std::string& name);
// The lookup of shader builds: lookup mode 1 searches the dependencies only,
// others ask the script mapper and add what they find to the dependencies.
// The shader found is parsed before it is returned. Builds nested more than
// 64 deep find nothing (with an error naming the shader).
Shader* FindShaderForBuild(const std::string& name, Tintwork::ShaderDependencyList& dependencies, int lookupMode);

void RegisterClass_ScriptMapper();

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}
