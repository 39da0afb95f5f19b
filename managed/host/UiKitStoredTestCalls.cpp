// The internal call through which the UI kit's managed tests store kit objects
// in a serialized file with the engine's write passes and load them back
// through the persistent manager, as the player loads a stored atlas.
#include "managed/host/TestInternalCalls.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/image.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>

namespace
{
// References to missing objects point at local IDs from here on, which the file never holds.
constexpr int kMissingLocalIDs = 1000;

// The player lists the game's assembly among its script assemblies; the host
// lists only the test assembly, and the stored fields of a script class hold
// nested records only of classes from listed assemblies. Loading an
// assembly already in the domain hands back the loaded one.
void ListImageOf(MonoManager& manager, MonoClass* klass)
{
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib() || manager.ImageIndex(image) != -1)
        return;
    std::vector<EngineString> names;
    for (int i = 0; i < manager.AssemblyNameCount(); ++i)
        names.push_back(manager.AssemblyName(i));
    names.push_back(EngineString(mono_image_get_name(image)) + ".dll");
    manager.SetAssemblyNames(names);
    manager.LoadAssemblies(manager.CollectAssembliesToLoad());
}

// The behaviour's own assembly and those of its fields' classes (a record of
// the engine's UI assembly held by a test's behaviour).
void ListScriptAssemblyOf(MonoManager& manager, MonoClass* klass)
{
    ListImageOf(manager, klass);
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        if (MonoClass* fieldClass = mono_class_from_mono_type(mono_field_get_type(field)))
            ListImageOf(manager, fieldClass);
}

// The script asset of the behaviour's class, known to the scripting manager
// (made once per class), so that the stored behaviour names its class.
MonoScript* ScriptOf(MonoManager& manager, MonoClass* klass)
{
    if (MonoScript* known = manager.FindScriptByClass(klass))
        return known;
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
    const EngineString assembly = EngineString(mono_image_get_name(mono_class_get_image(klass))) + ".dll";
    script->Init(EngineString(), mono_class_get_name(klass), mono_class_get_namespace(klass), assembly.c_str(), false);
    script->RebuildFromClass(klass);
    manager.RegisterScript(script);
    return script;
}

std::vector<Object*> NativeObjects(MonoArray* objects)
{
    std::vector<Object*> natives;
    for (int i = 0; objects != nullptr && i < ScriptArrayLength(objects); ++i)
    {
        MonoObject* object = *static_cast<MonoObject**>(ScriptArrayElementAddress(objects, i, sizeof(void*)));
        if (Object* native = ScriptingObjectToObject(object))
            natives.push_back(native);
    }
    return natives;
}

// Writes the game object with its components, their scripts and the assets
// into a new file, references to the missing objects pointing at objects the
// file does not hold, and loads the game object back from it (its
// components and assets load through their references). None when the file
// could not be written.
MonoObject* StoredAndLoaded(MonoObject* rootObject, MonoArray* assets, MonoArray* missing)
{
    Qorta::GameObject* root = Qorta::AsGameObject(ScriptingObjectToObject(rootObject));
    MonoManager* manager = MonoManagerPointer();
    if (root == nullptr || manager == nullptr)
        return nullptr;
    if (PersistentManagerPointer() == nullptr)
        PathNamePersistentManager::Create();

    SerializedFileWriter writer;
    int64_t localID = 0;
    for (int i = 0; i < root->GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(root->ComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->CachedScriptClass() == nullptr)
            continue;
        MonoClass* klass = behaviour->CachedScriptClass();
        ListScriptAssemblyOf(*manager, klass);
        MonoScript* script = ScriptOf(*manager, klass);
        behaviour->SetStoredScriptReference(script->GetInstanceID());
        writer.AddObject(++localID, *script);
    }
    const int64_t rootID = ++localID;
    writer.AddObject(rootID, *root);
    for (int i = 0; i < root->GetComponentCount(); ++i)
        writer.AddObject(++localID, *root->ComponentAtIndex(i));
    for (Object* asset : NativeObjects(assets))
        writer.AddObject(++localID, *asset);
    int absent = kMissingLocalIDs;
    for (Object* gone : NativeObjects(missing))
        writer.MapExternalObject(gone->GetInstanceID(), 0, absent++);

    // Every call gets a file of its own: the manager keeps a path's stream open.
    static int files = 0;
    const std::string name = "stored-kit-objects-" + std::to_string(++files) + ".assets";
    const std::string bytes = writer.Build();
    FILE* file = std::fopen((std::string(BaseDirectory().c_str()) + "/" + name).c_str(), "wb");
    if (file == nullptr)
        return nullptr;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written)
        return nullptr;
    Object* loaded = PPtrResolve(PersistentManagerInstance().InstanceIdFor(name, (int)rootID));
    return loaded != nullptr ? GetOrCreateManagedWrapper(loaded) : nullptr;
}
} // namespace

void RegisterUiKitStoredTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.TestEngine::StoredAndLoaded", (const void*)StoredAndLoaded);
}
