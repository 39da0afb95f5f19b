// Finding a game object's components by managed type, as scripts ask for
// them. A managed class with an engine class ID is searched by class ID
// (through the derivation matrix); any other class is a script class and is
// compared with the script classes of the script components.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <vector>

namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

enum ComponentSearchDirection
{
    kSearchChildren = 0,
    kSearchParents = 1,
};

typedef std::vector<Qorta::Component*, StlAllocator<Qorta::Component*, kMemTempAlloc>> ComponentPointers;

// The engine class ID of an engine managed class, -1 for a script class.
int ClassifyScriptingType(MonoClass* klass);

Qorta::Component* FindComponentByClassID(Qorta::GameObject& gameObject, bool includeInactive, ClassID classID);
Qorta::Component* FindScriptComponentByClass(Qorta::GameObject& gameObject, bool includeInactive, MonoClass* klass);
// Inactive game objects included; null for a null class.
Qorta::Component* GetComponentByScriptingClass(Qorta::GameObject& gameObject, MonoClass* klass);
MonoObject* GetComponentWrapperByScriptingClass(Qorta::GameObject& gameObject, MonoClass* klass);
// A null type raises ArgumentException "Type cannot be null." (pending; the
// answer is then null).
MonoObject* GetByManagedType(Qorta::GameObject& gameObject, MonoObject* systemType, bool unused);
// The first component of the type on the game object or below it, depth
// first in child order, on game objects active in the hierarchy only. A null
// type raises as GetByManagedType does.
MonoObject* GetInChildrenByManagedType(Qorta::GameObject& gameObject, MonoObject* systemType);

// Appends every match in order (this game object's, then depth first its
// children's or its parents' up to the root) and answers the element class of
// a result array: the requested class, or Component's.
MonoClass* CollectComponentsByType(Qorta::GameObject& gameObject, MonoObject* systemType, bool useRequestedClass,
                                   bool recursive, bool includeInactive, int direction, ComponentPointers& output);
MonoArray* GetComponentsOfTypeArray(Qorta::GameObject& gameObject, MonoObject* systemType, bool useRequestedClass,
                                    bool recursive, bool includeInactive, int direction);
// Fills a List<T>: its items array is replaced only when too short, the tail
// past the matches is cleared, its size set and its version bumped. A null
// list raises ArgumentException "The results list cannot be null".
void GetComponentsOfTypeIntoList(Qorta::GameObject& gameObject, MonoObject* systemType, MonoObject* listElementType,
                                 bool recursive, bool includeInactive, int direction, MonoObject* list);
