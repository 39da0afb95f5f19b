// The global manager that owns the script assemblies: it loads the engine's
// managed assembly and the script assemblies into the root domain, and keeps
// their images and the runtime class record of every class ID.
#pragma once

#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/scripting/ScriptingManager.h"

#include <vector>

enum { kClassMonoManager = 116 };

// One bit per entry of the assembly name list.
typedef std::vector<bool> AssemblyLoadMask;

enum AssemblyReloadResult
{
    kReloadSucceeded = 0,
    kReloadScriptAssemblyFailed = 1,
    kReloadEngineAssemblyFailed = 2,
};

class MonoManager : public ScriptingManager
{
public:
    MonoManager(MemoryLabel label, int creationMode);
    ~MonoManager() override;

    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(MonoManager)

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassMonoManager; }
    void RebuildClassIDToScriptingClass() override;
    virtual void SetupBuiltinClasses();

    // The awake step: loads the assemblies and rebuilds every table.
    int ReloadAssembly();
    int BeginReloadAssembly();
    AssemblyLoadMask CollectAssembliesToLoad() const;
    // The error that names a script assembly which did not load.
    void ReportAssemblyLoadFailure(const EngineString& relativePath) const;
    // Whether the last reload tried an assembly and could not load it (the
    // engine's missing, one its digest does not describe, or one the runtime
    // refused); a listed script assembly that is absent is skipped, not failed.
    bool AnyAssemblyFailed() const { return m_AnyAssemblyFailed; }
    int EndReloadAssembly(const AssemblyLoadMask& mask);
    bool LoadAssemblies(const AssemblyLoadMask& mask);

    // "Managed" joined to entry i of the assembly names.
    EngineString AssemblyPath(int index) const;
    int AssemblyIndex(const char* assemblyFileName) const;
    // The stored list is read with the manager; tests and tools set it directly.
    void SetAssemblyNames(const std::vector<EngineString>& names);
    int AssemblyNameCount() const { return (int)m_AssemblyNames.size(); }
    const EngineString& AssemblyName(int index) const { return m_AssemblyNames[(size_t)index]; }

    MonoImage* GetImage(int index) const;
    int ImageCount() const { return (int)m_Images.size(); }
    int ImageIndex(MonoImage* image) const;

    MonoClass* GetScriptingClass(const char* className, const char* nameSpace, const char* assemblyFileName) const;
    MonoClass* FindClass(const char* assemblyFileName, const char* nameSpace, const char* className) const;
    MonoClass* FindClassInLoadedImages(const char* nameSpace, const char* className) const;
    MonoClass* GetEngineClass(const char* className, const char* nameSpace, bool optional) const;
    MonoClass* GetEngineClass(const char* className, bool optional = false) const;
    MonoObject* NewInstanceForClassID(int classID) const;
    // The managed method that turns an exception into its message and stack
    // trace; null until the engine assembly is loaded.
    MonoMethod* ExceptionTextMethod() const;

    // The scripts: each search resolves m_Scripts in instance-ID order (a
    // script not in memory is loaded) and forgets references that resolve to
    // nothing as it passes them; the first match wins.
    void RegisterScript(MonoScript* script);
    MonoScript* FindScriptByClassName(const char* className);
    // All three names equal, byte for byte.
    MonoScript* FindScript(const char* className, const char* nameSpace, const char* assemblyName);
    MonoScript* FindScriptByClass(MonoClass* klass);

private:
    template<class Matches>
    MonoScript* FindScriptWhere(Matches matches);
    void ClearAfterFailedLoad();

    DynamicArray<MonoImage*> m_Images{kMemScriptManager};
    // Index 0 is the engine's managed assembly, index 1 is never loaded by
    // the player, script assemblies follow; relative to "Managed".
    std::vector<EngineString, StlAllocator<EngineString, kMemScriptManager>> m_AssemblyNames;
    DynamicArray<MonoVTable*> m_ClassVTables{kMemScriptManager};
    double m_ReloadStartTime;
    bool m_AnyAssemblyFailed = false;
};

// The published start of the runtime class records, read without the manager.
MonoVTable* const* PublishedScriptingClassVTables(int* count);
