// What the Component and GameObject bindings share: the component shortcuts,
// tags by name, and the game object of a component as scripts may reach it.
// Each raises its managed exception as pending and answers a neutral value.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

enum ComponentShortcut
{
    kShortcutRigidbody, kShortcutRigidbody2D, kShortcutCamera, kShortcutLight, kShortcutAnimation,
    kShortcutConstantForce, kShortcutRenderer, kShortcutAudio, kShortcutGUIText, kShortcutNetworkView,
    kShortcutGUIElement, kShortcutGUITexture, kShortcutCollider, kShortcutCollider2D, kShortcutHingeJoint,
    kShortcutParticleEmitter, kShortcutParticleSystem,
};

// The wrapper of the shortcut's component on the game object, or null.
MonoObject* ComponentShortcutOf(Qorta::GameObject& gameObject, ComponentShortcut shortcut);
MonoObject* TransformWrapperOf(Qorta::GameObject& gameObject);

// The checked component's game object; a component without one raises
// QortaException "The component is not attached to any game object!".
Qorta::GameObject* AttachedGameObjectOrThrow(MonoObject* self);

// The tag ID of the name; an unknown name raises QortaException and answers -1.
int TagFromScriptString(MonoString* tag);
// The tag's name; a tag without one raises QortaException and answers null.
MonoString* TagToScriptString(Qorta::GameObject& gameObject);
// Sets the tag of that name; an unknown name raises and changes nothing.
void SetTagFromScriptString(Qorta::GameObject& gameObject, MonoString* tag);
// Whether the game object has the tag of that name; an unknown name raises.
bool CompareTagWithScriptString(const Qorta::GameObject& gameObject, MonoString* tag);
