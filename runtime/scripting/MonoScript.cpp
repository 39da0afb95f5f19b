// MonoScript: registration, resolving the class and its cache, scripts made
// at run time, and the manager's searches of its scripts.
#include "runtime/scripting/MonoScript.h"

#include "runtime/core/utility/PathUtility.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstring>

// Turns the three stored names of a script asset into a managed class and holds one counted
// reference on that class's method cache. Awaking on either thread goes through Rebuild, which
// asks the manager for the class and hands the result, null or not, to RebuildFromClass to swap
// the cache. The class and the script type are then read from that cache alone. The manager's
// searches at the end share one walk over the registered scripts.
MonoScript::MonoScript(MemoryLabel label, int creationMode)
    : TextAsset(label, creationMode), m_ExecutionOrder(0), m_PropertiesHash(0), m_ScriptCache(nullptr), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

void MonoScript::AwakeAfterLoad(int mode)
{
    TextAsset::AwakeAfterLoad(mode);
    if ((mode & kDidLoadFromBundle) == 0)
        Rebuild();
}

void MonoScript::AwakeOnLoadingThread()
{
    Rebuild();
}

MonoClass* MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeNotInitialized;
}

EngineString MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void MonoScript::Rebuild()
{
    // Without a manager, or when no class has these names, klass is null and the rebuild still
    // goes on. The script then holds a cache of type kScriptTypeMissing, which callers can tell
    // from the "not initialized" type of a script that was never rebuilt.
    MonoManager* manager = MonoManagerPointer();
    MonoClass* klass = manager != nullptr ? manager->GetScriptingClass(m_ClassName.c_str(), m_Namespace.c_str(), m_AssemblyName.c_str())
                                          : nullptr;
    RebuildFromClass(klass);
}

void MonoScript::RebuildFromClass(MonoClass* klass)
{
    // The old reference goes before the new one is asked for, so a cache that only this script was
    // using can leave the registry and be built afresh, even for the same class.
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
    // Build hands over the cache with this script's reference already taken.
    m_ScriptCache = MonoScriptCache::Build(klass, m_IsEditorScript, this);
}

void MonoScript::Init(const EngineString& scriptText, const char* className, const char* nameSpace, const char* assemblyName,
                      bool isEditorScript)
{
    AssignScript(scriptText);
    // A null name is stored as an empty string. FindScript rejects null arguments, so a script of
    // the global namespace is found by passing "" for the namespace.
    m_ClassName = className != nullptr ? className : "";
    m_Namespace = nameSpace != nullptr ? nameSpace : "";
    m_AssemblyName = assemblyName != nullptr ? assemblyName : "";
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = 0;
    // Registering does not resolve anything: until a rebuild has run, FindScriptByClass cannot
    // find this script by its new class.
    if (MonoManager* manager = MonoManagerPointer())
        manager->RegisterScript(this);
}

void MonoScript::InitFromClass(MonoClass* klass)
{
    // A null class leaves the names untouched and the script unregistered.
    if (klass == nullptr)
        return;
    // The image name comes without an extension, but scripts name their assembly by file: image
    // "Game" is stored as "Game.dll".
    EngineString assembly = AppendPathExtension(ScriptClassGetImageName(klass), "dll");
    Init(EngineString(), ScriptClassGetName(klass), ScriptClassGetNamespace(klass), assembly.c_str(), false);
}

Object* MonoScript::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<MonoScript>(label, creationMode);
}

void MonoScript::RegisterClass()
{
    RegisterClassWithBase(kClassMonoScript, kClassTextAsset, TextAsset::RegisterClass, "MonoScript", sizeof(MonoScript),
                          Produce, false);
}

void RegisterClass_MonoScript()
{
    RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->ResetToDefaults();
    // The names must be stored before the awake call, because that call looks the class up again
    // by name and does not use klass itself.
    script->InitFromClass(klass);
    script->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

MonoScript* FindOrCreateMonoScriptForClass(MonoClass* klass)
{
    MonoManager* manager = MonoManagerPointer();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    MonoScript* script = manager->FindScriptByClass(klass);
    return script != nullptr ? script : CreateMonoScriptForClass(klass);
}

// --- the manager's scripts

void MonoManager::RegisterScript(MonoScript* script)
{
    if (script != nullptr)
        m_Scripts.insert(PPtr<MonoScript>(script->GetInstanceID()));
}

template<class Matches>
MonoScript* MonoManager::FindScriptWhere(Matches matches)
{
    // The loop header has no step because erase already returns the next entry. With IDs 3, 5 and
    // 9, where 5 resolves to nothing, the walk tests 3, erases 5 and goes straight on to 9.
    for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        MonoScript* script = it->Resolve();
        if (script == nullptr)
        {
            it = m_Scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}

MonoScript* MonoManager::FindScriptByClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    // The namespace is not compared, so of two classes with the same short name the script with
    // the lower instance ID is returned.
    return FindScriptWhere([&](const MonoScript& script) { return script.ReadScriptName() == className; });
}

MonoScript* MonoManager::FindScript(const char* className, const char* nameSpace, const char* assemblyName)
{
    if (className == nullptr || nameSpace == nullptr || assemblyName == nullptr)
        return nullptr;
    return FindScriptWhere([&](const MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
               script.GetAssemblyName() == assemblyName;
    });
}

MonoScript* MonoManager::FindScriptByClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // Scripts that have no cache or whose class is missing give null here, and klass is not null,
    // so they cannot match.
    return FindScriptWhere([&](const MonoScript& script) { return script.GetClass() == klass; });
}
