// Set-up that several benchmarks share: the scene classes, a program's own
// classes and global managers registered and made, and stored scenes of game
// objects with a transform each, written to a file for loading.
#pragma once

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <string>

// GameObject, Component, Transform and Behaviour; RegisterAllClasses and
// InitializeAllClasses follow in the caller, after its own classes.
void RegisterSceneClasses();

// Registers and initialises every class queued so far, then builds the message
// handler and component requirement tables.
void FinishBenchClassSetUp();

namespace Qorta { class GameObject; }

// A fresh game object of the given name with a Transform.
Qorta::GameObject* NewBenchGameObject(const char* name);

// Registers a class that the benchmark program defines itself (a component or
// behaviour that counts what it is asked to do). Once per class and process.
template<class T, class Base>
void RegisterBenchClass(ClassID classID, ClassID baseID, const char* name)
{
    // The registration callback takes no state: the values wait here for it.
    static ClassID sClassID, sBaseID;
    static const char* sName;
    sClassID = classID;
    sBaseID = baseID;
    sName = name;
    RegisterClassCallbacks(classID, [] {
        RegisterClassWithBase(sClassID, sBaseID, Base::RegisterClass, sName, sizeof(T), ProduceObject<T>, false);
    }, nullptr, nullptr, nullptr);
}

// Makes a global manager of a registered class and puts it in its slot.
template<class Manager>
Manager* InstallGlobalManager(ClassID classID, int slot)
{
    Manager* manager = static_cast<Manager*>(Object::CreateByClassID(classID, 0, kMemBaseObject, 0));
    SetGlobalManagerSlot(slot, manager);
    return manager;
}

enum class StoredSceneShape
{
    kRoots,     // every node a root
    kOneParent, // node 0 the parent of every other node
    kChain,     // each node the parent of the next
};

// The bytes of a serialized file holding a scene of `nodes` game objects with a
// transform each: node i is game object 2i + 1 and transform 2i + 2, and
// references are (file 0, local ID).
std::string StoredTransformScene(int nodes, StoredSceneShape shape);

// Writes the bytes as the whole file at path.
void WriteBenchFile(const std::string& path, const std::string& bytes);
