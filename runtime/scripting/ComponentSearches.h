// Component searches over a game object's hierarchy, shared by the scripting
// API and engine subsystems: up the parent chain, down through the children,
// and by engine class or script class.
#pragma once

#include "runtime/scene/object/ClassID.h"

#include <vector>

class MonoScript;
namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

// The first component of exactly the class on the game object or, in turn, on
// each of its parents; null without a transform.
Qorta::Component* FindComponentInParents(Qorta::GameObject& gameObject, ClassID classID);
// Components derived from the class on the game object (when it is active in
// its hierarchy or inactive ones count) and then on every child, depth first
// in child order; each game object applies the activity test itself.
void CollectComponentsInChildren(Qorta::GameObject& gameObject, bool includeInactive, ClassID classID,
                                 std::vector<Qorta::Component*>& output);
// Components of exactly the class, the whole hierarchy, active or not.
void CollectComponentsOfExactClassInChildren(Qorta::GameObject& gameObject, ClassID classID, std::vector<Qorta::Component*>& output);
// The first component derived from the class; for MonoBehaviour, the first
// behaviour whose managed instance exists and is of the script's class or a
// subclass of it (null without a script or script class).
Qorta::Component* FindComponentOfClassOrScript(Qorta::GameObject& gameObject, ClassID classID, MonoScript* script);
