// The class registry: every engine class registers once under its class ID
// with its base, name, size, factory and abstract flag, and hands in its
// register / initialise / post-initialise / clean-up functions, which the
// start-up and shut-down run in class-ID order.
#pragma once

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/object/Object.h"

typedef void (*ClassCallback)();

struct ClassRecord
{
    const ClassRecord* base; // null for Object and when the base was missing at registration
    ObjectFactory factory;   // null for abstract classes
    ClassID classID;
    const char* name;        // the registered class name (the stored type name)
    int objectSize;
    bool isAbstract;
};

void RegisterClassCallbacks(ClassID classID, ClassCallback registerClass, ClassCallback initializeClass,
                            ClassCallback postInitializeClass, ClassCallback cleanupClass);
void RegisterAllClasses();
void InitializeAllClasses();
void PostInitializeAllClasses();
void CleanupAllClasses();

// The factory of a concrete class: allocates the instance under the given
// label (aligned to 16 bytes, or more when the class asks for it) and runs
// its constructor with the label and creation mode.
template<class T>
Object* ProduceObject(MemoryLabel label, int creationMode)
{
    void* memory = LabelAlloc(sizeof(T), label, alignof(T) > 16 ? (int)alignof(T) : 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, creationMode);
}

// The registration pattern of every class: its base first when missing, then
// its own record. Registration is therefore correct in any order.
inline void RegisterClassWithBase(ClassID classID, ClassID baseClassID, ClassCallback registerBase, const char* name,
                                  int objectSize, ObjectFactory factory, bool isAbstract)
{
    if (Object::FindClassRecord(baseClassID) == nullptr && registerBase != nullptr)
        registerBase();
    Object::AddClassRecord(classID, baseClassID, name, objectSize, factory, isAbstract);
}
