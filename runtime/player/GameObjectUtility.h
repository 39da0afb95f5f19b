// Game-object utilities that scripts and the application-state code share:
// the text that names an object, the searches by tag, and a message to every
// active game object.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <vector>

class Object;
struct MessageData;
struct MessageIdentifier;
namespace Qorta
{
class GameObject;
}

// Delivers the message to the components of every game object that is active
// in its hierarchy, in ascending instance-ID order. The receivers are chosen
// before the first delivery: objects that receivers create are not reached,
// and those they destroy or deactivate are skipped.
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data);

// The game objects with the tag among the active ones, tagged list first,
// each list in the order in which its objects became active.
Qorta::GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, std::vector<Qorta::GameObject*>& output);

// The main camera: among the active game objects tagged "MainCamera" (tag 5),
// in the order above, the first whose own Camera (exact class) is enabled.
class Camera;
Camera* FindMainCamera();

// "null", or "name (type)": a script component's type is its script's full
// class name, any other object's "QortaEngine." and its class name.
EngineString ObjectToDisplayString(Object* object);

// Object::ResetToDefaults, ResetFromSiblings, then the awake with mode 0.
void ResetAndAwakeObject(Object& object);

// The shared default material: made on first use with the shader named
// "Diffuse" (the error shader without one), hidden and never saved.
namespace Qorta
{
class Material;
}
Qorta::Material* DefaultDiffuseMaterial();

// A sphere (0), capsule (1), cylinder (2), cube (3), plane (4) or quad (5):
// a game object with mesh filter, collider and mesh renderer, the built-in
// mesh and the default material; null for any other type.
Qorta::GameObject* CreatePrimitive(int type);
