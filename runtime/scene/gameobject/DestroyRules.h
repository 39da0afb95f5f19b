// Destroying objects at once under the rules that keep the object model
// consistent: no component another needs, no lone transform, nothing twice or
// mid-activation, nothing inside callbacks that forbid it, no asset bundle;
// a game object goes with its whole hierarchy in one batch.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <vector>

class Object;
namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

// skipDependencyCheck 1 removes components whatever depends on them.
void DestroyObjectWithChecks(Object* object, int skipDependencyCheck);
// Set, with SetDestroyImmediateForbidden, while a font's texture-rebuilt
// callback runs inside a text layout that goes on with the font afterwards:
// a script may then not destroy or unload at once objects that are neither
// game objects nor their components (fonts, textures, materials, meshes,
// script assets) either. The engine's own clean-up of what it made (a mask's
// stencil materials, a bundle nobody took) still goes: the script entry
// points ask the two calls below. Callers save, set and restore it.
void SetAssetDestroyImmediateForbidden(bool forbidden);
bool IsAssetDestroyImmediateForbidden();
// Each logs its refusal and answers true while forbidden; game objects and
// components on one are left to DestroyObjectWithChecks.
bool RefuseAssetDestroyWhenForbidden(Object& object);
bool RefuseAssetUnloadWhenForbidden(int instanceID);
// False with the refusal text (empty when the game object does not list the component).
bool CanRemoveComponent(Qorta::Component& component, EngineString& error);
void DestroyGameObjectHierarchy(Qorta::GameObject& gameObject);
// Destroys the live objects of the IDs without detaching them from their files.
void DestroyObjectsByInstanceID(const int* instanceIDs, int count);

// The objects destroyed together under the object-map lock. The capacity is
// the expected count; the batch grows past it.
class DestroyBatch
{
public:
    explicit DestroyBatch(int capacity);
    // An object stored in a file is first detached from it.
    void Add(Object* object);
    void AddAttached(Object* object);
    void DestroyAll();
    int Count() const { return (int)m_Objects.size(); }

private:
    std::vector<Object*> m_Objects;
};

// Tells the watcher of destroyed game objects, when one fills its table
// (GameObjectDestroySlots in SceneRegistrations.h).
void InvokeGameObjectDestroyCallback(Qorta::GameObject& gameObject);

void ObjectDestroyStartupHook(void* mainThread);
void ObjectDestroyCleanupHook();
