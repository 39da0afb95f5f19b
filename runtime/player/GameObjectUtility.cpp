/*
 * Finds, messages, names and builds game objects for callers that hold only a tag, a message or a
 * type number. The tag searches share one walk over the active-object lists and differ only in the
 * visitor that decides when to stop. Display names are put together from an object's name and its
 * native or script class. Primitive creation gathers a new game object, a built-in mesh, a
 * collider and the shared default material, and reuses the reset-and-awake helper for some
 * colliders.
 */
#include "runtime/player/GameObjectUtility.h"

#include "runtime/core/utility/StringUtility.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/MonoBehaviour.h"

#include <mono/metadata/class.h>

#include <set>
#include <vector>

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 0);
    // The set sorts the IDs, which gives the delivery order. IDs are kept rather than pointers
    // because a handler may destroy a later receiver and leave its pointer dangling.
    std::set<int> receivers;
    for (Object* object : gameObjects)
        if (static_cast<Qorta::GameObject*>(object)->IsActiveInHierarchy())
            receivers.insert(object->GetInstanceID());
    for (int instanceID : receivers)
    {
        // Each ID is looked up and its activity checked again just before delivery, since earlier
        // handlers may have changed both. An object activated during the pass is not in the set
        // and gets nothing.
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->SendMessageToComponents(message, data);
    }
}

namespace
{
// Visits the active game objects with the tag until the visitor returns false.
template<class Visitor>
void VisitActiveWithTag(uint32_t tag, Visitor visit)
{
    Qorta::ActiveGameObjectLists* lists = Qorta::ActiveGameObjectListsInstance();
    if (lists == nullptr)
        return;
    // The lists are circular, so a walk ends on returning to its head, which carries no object.
    // The next link is read after the visitor returns, so a visitor must not destroy or deactivate
    // the object it is given. A false result leaves both lists at once.
    for (Qorta::ActiveListNode* head : {&lists->tagged, &lists->untagged})
        for (Qorta::ActiveListNode* node = head->Next(); node != nullptr && node != head; node = node->Next())
            if (node->owner != nullptr && node->owner->GetTag() == tag && !visit(node->owner))
                return;
}
} // namespace

Qorta::GameObject* FindGameObjectWithTag(uint32_t tag)
{
    Qorta::GameObject* found = nullptr;
    VisitActiveWithTag(tag, [&found](Qorta::GameObject* gameObject) {
        found = gameObject;
        return false;
    });
    return found;
}

void FindGameObjectsWithTag(uint32_t tag, std::vector<Qorta::GameObject*>& output)
{
    VisitActiveWithTag(tag, [&output](Qorta::GameObject* gameObject) {
        output.push_back(gameObject);
        return true;
    });
}

Camera* FindMainCamera()
{
    const uint32_t kMainCameraTag = 5;
    Camera* found = nullptr;
    VisitActiveWithTag(kMainCameraTag, [&found](Qorta::GameObject* gameObject) {
        Camera* camera = AsCamera(gameObject->FindComponentExactClass(kClassCamera));
        // Returning true goes on with the next object, so a tagged object with a disabled camera,
        // or none, does not hide a usable one behind it.
        if (camera == nullptr || !camera->GetEnabled())
            return true;
        found = camera;
        return false;
    });
    return found;
}

namespace
{
// Puts the dot in only when there is a namespace: "Game" and "Player" give "Game.Player", while an
// empty or null namespace gives "Player".
EngineString JoinClassName(const char* nameSpace, const char* className)
{
    EngineString name;
    if (nameSpace != nullptr && nameSpace[0] != '\0')
    {
        name = nameSpace;
        name += '.';
    }
    name += className != nullptr ? className : "";
    return name;
}

// A script component names its script's class; without a script asset the
// class of its instance, and nothing without either.
EngineString ScriptTypeName(MonoBehaviour& behaviour)
{
    if (MonoScript* script = behaviour.ResolveScript())
        return JoinClassName(script->GetNameSpace().c_str(), script->GetScriptClassName().c_str());
    if (MonoClass* klass = behaviour.CachedScriptClass())
        return JoinClassName(mono_class_get_namespace(klass), mono_class_get_name(klass));
    return EngineString();
}
} // namespace

EngineString ObjectToDisplayString(Object* object)
{
    if (object == nullptr)
        return "null";
    EngineString typeName;
    // A script component with neither script nor class leaves the type empty, so the text ends in
    // "()".
    if (object->DynamicClassID() == kClassMonoBehaviour)
    {
        if (MonoBehaviour* behaviour = AsMonoBehaviour(object))
            typeName = ScriptTypeName(*behaviour);
    }
    else
        typeName = JoinClassName("QortaEngine", Object::ClassNameForID(object->DynamicClassID()));
    return FormatToString("%s (%s)", object->GetObjectName(), typeName.c_str());
}

// The awake comes last so that it works on the values both resets have left.
void ResetAndAwakeObject(Object& object)
{
    object.ResetToDefaults();
    object.ResetFromSiblings();
    object.AwakeAfterLoad(kDefaultAwakeFromLoad);
}

Qorta::Material* DefaultDiffuseMaterial()
{
    // Held by instance ID: a material destroyed since is made again.
    static PPtr<Qorta::Material> material;
    // Resolves to null on the first call and after the material was destroyed; both cases fall
    // through to making a new one.
    if (Qorta::Material* existing = material.Resolve())
        return existing;
    Shader* shader = nullptr;
    if (const ScriptMapper* mapper = ScriptMapperInstance())
        shader = mapper->FindShaderByName("Diffuse");
    // Covers a missing mapper as well as a failed lookup by name.
    if (shader == nullptr)
        shader = ErrorShaderInstance();
    Qorta::Material* made = Qorta::Material::CreateWithShader(shader, 13);
    material = PPtr<Qorta::Material>(made);
    return made;
}

namespace
{
struct PrimitiveRow
{
    const char* name;
    const char* collider;
    const char* mesh;
};
// The row index is the primitive's type number, and CreatePrimitive also compares that number
// directly, so reordering rows means changing its collider branches too. The cylinder shares the
// capsule's collider.
const PrimitiveRow kPrimitives[6] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"}, {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"}, {"Quad", "MeshCollider", "Quad.fbx"},
};
} // namespace

Qorta::GameObject* CreatePrimitive(int type)
{
    // Keeps the index inside the six-row table.
    if (type < 0 || type > 5)
        return nullptr;
    const PrimitiveRow& row = kPrimitives[type];
    // The closing null ends the list of component names.
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents(row.name, "MeshFilter", row.collider, "MeshRenderer", nullptr);
    if (gameObject == nullptr)
        return nullptr;
    if (auto* filter = static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter)))
    {
        Object* mesh = BuiltinResourcesInstance().Get(Mesh::kClassID, row.mesh);
        // The mesh is assigned before the collider is reset below, so ResetFromSiblings runs with
        // the mesh filter already filled.
        filter->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(mesh)));
    }
    // Colliders come with 3D physics: without it there is none to fit.
    if (Qorta::Component* collider = gameObject->FindComponentDerivedFrom(56))
    {
        // Capsule and cylinder get an explicit height of 2, provided the physics interface exists.
        // Cube, plane and quad are reset and awakened again now that the mesh is there. The
        // sphere, type 0, matches neither branch and keeps its collider as created.
        if (type == 1 || type == 2)
        {
            if (IPhysics* physics = IPhysicsInstance())
                physics->SetCapsuleColliderHeight(*collider, 2.0f);
        }
        else if (type >= 3)
            ResetAndAwakeObject(*collider);
    }
    if (auto* renderer = static_cast<Renderer*>(gameObject->FindComponentDerivedFrom(kClassRenderer)))
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(DefaultDiffuseMaterial()));
    return gameObject;
}
