// Object cloning: a deep copy of one object, or of a whole game object
// hierarchy when the source is a game object or one of its components. Empty
// clones and the table from source to clone IDs come first, the hierarchy
// links are rebuilt directly, every object's data is copied through memory
// with its references remapped through the table, and the clones are awoken
// last in the loading order.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/clone/TempRemapTable.h"

class Object;
class Transform;
namespace Qorta
{
class GameObject;
}

// The clone, named after the source with "(Clone)" appended, awake. Null for
// a null source, when the clone of the source could not be created, or when
// its Awake destroyed it.
Object* CloneObject(Object* source);
// The clone (null also when its Awake destroyed it), its transform (its game
// object's for a component) placed at the world position, then the world
// rotation, before the clones wake: Awake sees the pose it was made at.
Object* CloneObjectAt(Object* source, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation);
// Instantiation without the awake: the caller awakes the clones of the table
// (AwakeAndActivateClones) and frees it.
Object* InstantiateObjectNoAwake(Object* source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table);

Object* CloneObjectImpl(Object* source, TempRemapTable& table);
void CollectAndProduceClones(Object& source, TempRemapTable& table);
// The clone of the game object's transform (null without one).
Transform* ProduceGameObjectHierarchyClone(Qorta::GameObject& gameObject, Transform* transform, TempRemapTable& table);
// A new empty object of the source's class (null when the class cannot be created).
Object* ProduceClone(Object& source);
void AwakeAndActivateClones(const TempRemapTable& table);
