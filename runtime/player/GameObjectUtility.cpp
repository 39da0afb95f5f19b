#include "runtime/player/GameObjectUtility.h"

#include "runtime/core/utility/StringUtility.h"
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
    std::set<int> receivers;
    for (Object* object : gameObjects)
        if (static_cast<Qorta::GameObject*>(object)->IsActiveInHierarchy())
            receivers.insert(object->GetInstanceID());
    for (int instanceID : receivers)
    {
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
        if (camera == nullptr || !camera->GetEnabled())
            return true;
        found = camera;
        return false;
    });
    return found;
}

namespace
{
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
    if (object->DynamicClassID() == kClassMonoBehaviour)
    {
        if (MonoBehaviour* behaviour = AsMonoBehaviour(object))
            typeName = ScriptTypeName(*behaviour);
    }
    else
        typeName = JoinClassName("QortaEngine", Object::ClassNameForID(object->DynamicClassID()));
    return FormatToString("%s (%s)", object->GetObjectName(), typeName.c_str());
}
