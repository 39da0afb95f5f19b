// MonoScript: the asset that names one script class. A script behaviour
// refers to its script, and the script resolves the name to a managed class
// and the class's shared method cache.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"
#include "runtime/scripting/TextAsset.h"

#include <cstdint>

class MonoScriptCache;

enum : ClassID
{
    kClassMonoScript = 115,
};

class MonoScript : public TextAsset
{
public:
    MonoScript(MemoryLabel label, int creationMode);
    // Lets go of the cache reference.
    ~MonoScript() override;

    // Resolves the class unless the loading thread did already (mode bit 2).
    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;
    int ClassTraitFlag() const override { return 1; }
    int DynamicClassID() const override { return kClassMonoScript; }
    EngineString ReadScriptName() const override { return m_ClassName; }

    // Null without a cache.
    MonoClass* GetClass() const;
    // The cache's script type; -1 without a cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(uint32_t hash) { m_PropertiesHash = hash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    const EngineString& GetScriptClassName() const { return m_ClassName; }
    const EngineString& GetNameSpace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.Class", or the class name alone in the global namespace.
    EngineString GetScriptFullClassName() const;

    // Resolves the names to a class (null when it is not found) and takes the class's cache.
    void Rebuild();
    void RebuildFromClass(MonoClass* klass);
    // Stores the text and the names, clears the properties hash and adds the
    // script to the manager's scripts.
    void Init(const EngineString& scriptText, const char* className, const char* nameSpace, const char* assemblyName,
              bool isEditorScript);
    void InitFromClass(MonoClass* klass);

    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(MonoScript)

private:
    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    MonoScriptCache* m_ScriptCache; // one counted reference, null until resolved
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_MonoScript();

// A new run-time script for the class, registered with the manager and resolved.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);
// What adding a script component from code needs: the script of the class,
// made when there is none yet.
MonoScript* FindOrCreateMonoScriptForClass(MonoClass* klass);

// Scripts store the name only of the text asset part, then version 4 of
// their own fields; the three names are strings aligned to 4.
template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaFlag10);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMetaFlag10);
    transfer.Transfer(m_ClassName, "m_ClassName", kMetaFlag10);
    transfer.Transfer(m_Namespace, "m_Namespace", kMetaFlag10);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaFlag10);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaFlag1);
}
