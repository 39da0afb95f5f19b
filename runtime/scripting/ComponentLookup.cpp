// Component searches by managed type: the single search, the collection over
// a hierarchy, and the two forms that hand the result to scripts.
#include "runtime/scripting/ComponentLookup.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>

namespace
{
bool ScriptClassMatches(Qorta::Component* component, MonoClass* klass)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(component);
    MonoClass* scriptClass = behaviour != nullptr ? behaviour->CachedScriptClass() : nullptr;
    return scriptClass != nullptr && (scriptClass == klass || ScriptClassIsSubclassOf(scriptClass, klass));
}

// The component at index i when it matches: an engine class by ID (classID >= 0)
// or a script class.
Qorta::Component* MatchAt(Qorta::GameObject& gameObject, int i, int classID, MonoClass* klass)
{
    const ClassID entry = gameObject.ComponentClassIDAtIndex(i);
    if (classID >= 0)
    {
        if (entry != classID && !Object::IsDerivedFromClassID(entry, classID))
            return nullptr;
        return gameObject.ComponentAtIndex(i);
    }
    if (entry != kClassMonoBehaviour)
        return nullptr;
    Qorta::Component* component = gameObject.ComponentAtIndex(i);
    return ScriptClassMatches(component, klass) ? component : nullptr;
}

// Every match of one game object; none when inactive excluded it.
void CollectOn(Qorta::GameObject& gameObject, bool includeInactive, int classID, MonoClass* klass,
               ComponentPointers& output)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Qorta::Component* component = MatchAt(gameObject, i, classID, klass))
        {
            // Room for a few at the first match: a search that finds nothing,
            // as most per-frame ones do, allocates nothing.
            if (output.capacity() == 0)
                output.reserve(10);
            output.push_back(component);
        }
}

Qorta::Component* FindFirst(Qorta::GameObject& gameObject, bool includeInactive, int classID, MonoClass* klass)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Qorta::Component* component = MatchAt(gameObject, i, classID, klass))
            return component;
    return nullptr;
}

void CollectChildren(Qorta::GameObject& gameObject, bool includeInactive, int classID, MonoClass* klass,
                     ComponentPointers& output)
{
    CollectOn(gameObject, includeInactive, classID, klass, output);
    Transform* transform = gameObject.FindTransformComponent();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->ChildAt(i);
        Qorta::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
            CollectChildren(*childObject, includeInactive, classID, klass, output);
    }
}

// Depth first in child order. A game object that is not active in the
// hierarchy has no active object below it, so its subtree is left unwalked.
Qorta::Component* FindFirstInActiveChildren(Qorta::GameObject& gameObject, int classID, MonoClass* klass)
{
    if (!gameObject.IsActiveInHierarchy())
        return nullptr;
    if (Qorta::Component* found = FindFirst(gameObject, true, classID, klass))
        return found;
    Transform* transform = gameObject.FindTransformComponent();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->ChildAt(i);
        Qorta::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        if (Qorta::Component* found = FindFirstInActiveChildren(*childObject, classID, klass))
            return found;
    }
    return nullptr;
}

// A list's fields by name: their order is the class library's. Handlers
// collect into lists every event, and a lookup by name walks the class's
// fields with string compares, so the last few list classes keep theirs. The
// player runs one domain whose classes live until the process ends, so a
// class pointer never comes to name another class.
struct ListFieldSet
{
    MonoClass* klass = nullptr;
    MonoClassField* items = nullptr;
    MonoClassField* size = nullptr;
    MonoClassField* version = nullptr;
};

const ListFieldSet& ListFieldsOf(MonoClass* listClass)
{
    constexpr int kKept = 4;
    thread_local ListFieldSet kept[kKept];
    thread_local int nextSlot = 0;
    for (const ListFieldSet& entry : kept)
        if (entry.klass == listClass && listClass != nullptr)
            return entry;
    ListFieldSet& entry = kept[nextSlot];
    nextSlot = (nextSlot + 1) % kKept;
    entry.klass = listClass;
    entry.items = listClass != nullptr ? ScriptClassGetFieldFromName(listClass, "_items") : nullptr;
    entry.size = listClass != nullptr ? ScriptClassGetFieldFromName(listClass, "_size") : nullptr;
    entry.version = listClass != nullptr ? ScriptClassGetFieldFromName(listClass, "_version") : nullptr;
    return entry;
}

MonoClass* ComponentClass()
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->BuiltinClassAt(kClassComponent) : nullptr;
}
} // namespace

int ClassifyScriptingType(MonoClass* klass)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr && klass != nullptr ? manager->ClassIDForScriptingClass(klass) : -1;
}

Qorta::Component* FindComponentByClassID(Qorta::GameObject& gameObject, bool includeInactive, ClassID classID)
{
    return FindFirst(gameObject, includeInactive, classID, nullptr);
}

Qorta::Component* FindScriptComponentByClass(Qorta::GameObject& gameObject, bool includeInactive, MonoClass* klass)
{
    return klass != nullptr ? FindFirst(gameObject, includeInactive, -1, klass) : nullptr;
}

Qorta::Component* GetComponentByScriptingClass(Qorta::GameObject& gameObject, MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindFirst(gameObject, true, ClassifyScriptingType(klass), klass);
}

MonoObject* GetComponentWrapperByScriptingClass(Qorta::GameObject& gameObject, MonoClass* klass)
{
    return GetOrCreateManagedWrapper(GetComponentByScriptingClass(gameObject, klass));
}

MonoObject* GetByManagedType(Qorta::GameObject& gameObject, MonoObject* systemType, bool)
{
    if (systemType == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Type cannot be null."), nullptr);
    return GetComponentWrapperByScriptingClass(gameObject, ScriptingClassFromSystemType(systemType));
}

MonoObject* GetInChildrenByManagedType(Qorta::GameObject& gameObject, MonoObject* systemType)
{
    if (systemType == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Type cannot be null."), nullptr);
    MonoClass* klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    return GetOrCreateManagedWrapper(FindFirstInActiveChildren(gameObject, ClassifyScriptingType(klass), klass));
}

MonoClass* CollectComponentsByType(Qorta::GameObject& gameObject, MonoObject* systemType, bool useRequestedClass,
                                   bool recursive, bool includeInactive, int direction, ComponentPointers& output)
{
    MonoClass* klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return ComponentClass();
    const int classID = ClassifyScriptingType(klass);
    if (!recursive)
        CollectOn(gameObject, includeInactive, classID, klass, output);
    else if (direction != kSearchParents)
        CollectChildren(gameObject, includeInactive, classID, klass, output);
    else
    {
        // The game object itself first, then each ancestor up to the root.
        for (Qorta::GameObject* current = &gameObject; current != nullptr;)
        {
            CollectOn(*current, includeInactive, classID, klass, output);
            Transform* transform = current->FindTransformComponent();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
    }
    return useRequestedClass ? klass : ComponentClass();
}

MonoArray* GetComponentsOfTypeArray(Qorta::GameObject& gameObject, MonoObject* systemType, bool useRequestedClass,
                                    bool recursive, bool includeInactive, int direction)
{
    ComponentPointers found;
    MonoClass* elementClass =
        CollectComponentsByType(gameObject, systemType, useRequestedClass, recursive, includeInactive, direction, found);
    MonoArray* array = ScriptArrayNew(elementClass, (int)sizeof(MonoObject*), (int)found.size());
    for (size_t i = 0; i < found.size(); ++i)
        ScriptArraySetObject(array, (int)i, GetOrCreateManagedWrapper(found[i]));
    return array;
}

void GetComponentsOfTypeIntoList(Qorta::GameObject& gameObject, MonoObject* systemType, MonoObject* listElementType,
                                 bool recursive, bool includeInactive, int direction, MonoObject* list)
{
    if (list == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The results list cannot be null"));
    ComponentPointers found;
    MonoClass* searchClass =
        CollectComponentsByType(gameObject, systemType, true, recursive, includeInactive, direction, found);

    const ListFieldSet& fields = ListFieldsOf(ScriptObjectGetClass(list));
    MonoClassField* itemsField = fields.items;
    MonoClassField* sizeField = fields.size;
    MonoClassField* versionField = fields.version;
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        return;
    MonoArray* items = nullptr;
    mono_field_get_value(list, itemsField, &items);
    // The list's own element class decides what may be stored: the found
    // wrappers are written unchecked, so a list of values or of an unrelated
    // class (reachable only by calling this through reflection) is refused.
    MonoClass* heldClass = items != nullptr ? mono_class_get_element_class(ScriptObjectGetClass((MonoObject*)items)) : nullptr;
    if (heldClass != nullptr && !ScriptClassIsSubclassOf(searchClass, heldClass) &&
        !ScriptClassIsSubclassOf(ComponentClass(), heldClass))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("The results list cannot hold the components searched for"));
    const int count = (int)found.size();
    if (ScriptArrayLength(items) < count)
    {
        MonoClass* elementClass = heldClass != nullptr ? heldClass : ScriptingClassFromSystemType(listElementType);
        items = ScriptArrayNew(elementClass != nullptr ? elementClass : ComponentClass(), (int)sizeof(MonoObject*), count);
        mono_field_set_value(list, itemsField, items);
    }
    // The list keeps every slot past its size empty, so only the places it
    // used and this call does not are cleared: a pooled list with a large
    // capacity costs no more than a small one.
    int32_t oldSize = 0;
    mono_field_get_value(list, sizeField, &oldSize);
    const int used = std::min(std::max((int)oldSize, count), ScriptArrayLength(items));
    for (int i = 0; i < count; ++i)
        ScriptArraySetObject(items, i, GetOrCreateManagedWrapper(found[(size_t)i]));
    for (int i = count; i < used; ++i)
        ScriptArraySetObject(items, i, nullptr);
    int32_t version = 0;
    mono_field_get_value(list, versionField, &version);
    ++version;
    int32_t size = count;
    mono_field_set_value(list, sizeField, &size);
    mono_field_set_value(list, versionField, &version);
}
