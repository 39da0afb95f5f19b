// The fixed scene of the fuzz targets, built through the engine's own calls.
#include "fuzz/FuzzScene.h"

#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"
#include "tools/writers/SerializedFileWriter.h"

namespace
{
// What a player's main data holds besides scenes, by class ID: the time,
// input, tag, delayed-call, build, graphics, quality, player and resource
// managers, and a shared-assets preload list.
const ClassID kManagerClasses[] = { 5, 13, 78, 98, 141, 30, 47, 129, 147, 150 };
} // namespace

// The IDs follow from the order of the calls below: each one takes m_NextID and moves it on by 2.
// Root is 2 and its transform 4, Child 6 and 8, Panel 10 and 12, Leaf 14 and 16, which leaves 18
// for the first manager. Adding or reordering an object shifts the IDs after it.
FuzzScene::FuzzScene() : m_NextID(kRootID)
{
    auto newGameObject = [this](const char* name) {
        Qorta::GameObject* gameObject =
            Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, m_NextID, kMemBaseObject, kCreateObjectDefault));
        // Steps of two keep the IDs even, as the enum in the header requires.
        m_NextID += 2;
        gameObject->ResetToDefaults();
        gameObject->SetObjectName(name);
        gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Hierarchy.push_back(gameObject);
        return gameObject;
    };
    auto attach = [this](Qorta::GameObject* gameObject, ClassID classID) {
        Qorta::Component* component =
            Qorta::AsComponent(Object::CreateByClassID(classID, m_NextID, kMemBaseObject, kCreateObjectDefault));
        m_NextID += 2;
        component->ResetToDefaults();
        // The component joins its game object before it is woken, so it already has an owner when
        // AwakeAfterLoad runs.
        gameObject->AddComponentInternal(component);
        component->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Hierarchy.push_back(component);
        // The cast holds only for transform classes: the calls below pass kClassTransform and
        // kClassRectTransform, and nothing else may be attached this way.
        return static_cast<Transform*>(component);
    };

    Qorta::GameObject* root = newGameObject("Root");
    root->SetLayer(3);
    Transform* rootTransform = attach(root, kClassTransform);
    rootTransform->SetLocalPosition(Vector3f(1, 2, 3));
    root->Activate();

    Qorta::GameObject* child = newGameObject("Child");
    Transform* childTransform = attach(child, kClassTransform);
    child->Activate();
    childTransform->SetParent(rootTransform, 0);
    childTransform->SetLocalScale(Vector3f(2, 2, 2));

    Qorta::GameObject* panel = newGameObject("Panel");
    Transform* panelTransform = attach(panel, kClassRectTransform);
    panel->Activate();
    panelTransform->SetParent(rootTransform, 0);

    // Leaf is the inactive one: unlike the three objects above, it gets no Activate call.
    Qorta::GameObject* leaf = newGameObject("Leaf");
    Transform* leafTransform = attach(leaf, kClassTransform);
    leafTransform->SetParent(childTransform, 0);
    leafTransform->SetLocalPosition(Vector3f(0, -1, 0.5f));
}

FuzzScene::~FuzzScene()
{
    // A target may have destroyed the scene already: only what is still alive goes.
    if (Qorta::GameObject* root = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(kRootID)))
        DestroyGameObjectHierarchy(*root);
    // Managers are looked up by ID, not through the pointers in m_Managers, which dangle once a
    // target has destroyed the objects.
    for (int instanceID : m_ManagerIDs)
        if (Object* manager = Object::InstanceIDToObjectNoLock(instanceID))
            DestroyObjectNoChecks(manager);
}

const std::vector<Object*>& FuzzScene::Managers()
{
    // An empty list means not built yet, so if no class could be created the next call tries
    // again, with further IDs.
    if (m_Managers.empty())
    {
        for (ClassID classID : kManagerClasses)
        {
            Object* manager = Object::CreateByClassID(classID, m_NextID, kMemBaseObject, kCreateObjectDefault);
            // The ID is used up before the null check, so a class that can't be created doesn't
            // shift the rest: class 13 gets 20 whether or not class 5 got 18.
            m_NextID += 2;
            if (manager == nullptr)
                continue;
            manager->ResetToDefaults();
            m_Managers.push_back(manager);
            m_ManagerIDs.push_back(manager->GetInstanceID());
        }
    }
    return m_Managers;
}

void FuzzScene::AddTo(SerializedFileWriter& writer) const
{
    int64_t localID = 0;
    // The pre-increment starts local IDs at 1, so Root is 1, its transform 2 and Leaf's transform
    // 8. The pointers are raw, so the hierarchy must still be alive.
    for (Object* object : m_Hierarchy)
        writer.AddObject(++localID, *object);
}

void FuzzScene::AddManagersTo(SerializedFileWriter& writer)
{
    int64_t localID = 0;
    for (Object* manager : Managers())
        writer.AddObject(++localID, *manager);
}
