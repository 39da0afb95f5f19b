// The scene the navigation component tests run in: the object model with
// the navigation classes registered, a time manager on a settable clock, a
// scene whose settings name a mesh asset, and one frame of the navigation
// step at a time.
#pragma once

#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/NavigationModule.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/time/TimeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Builds a fresh object model for each test and moves time by hand. A test usually makes an asset,
// hands it to LoadScene, adds agents and calls Frame. The clock is one static value returned by
// reference: Frame writes it and the time manager's callback reads it, so a frame lasts exactly as
// long as the test says. TearDown destroys the game objects before it empties the manager slots
// and drops the clock callback.
inline double& Clock()
{
    static double now = 0.0;
    return now;
}

class NavMeshSceneFixture : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The static outlives a test, so without this a test would start at the time the last one
        // reached.
        Clock() = 0.0;
        SetTimeManagerClock([] { return Clock(); });
        RegisterTestClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_GameObject();
        RegisterClass_Component();
        RegisterClass_Transform();
        RegisterClass_Behaviour();
        RegisterClass_NamedObject();
        RegisterClass_TimeManager();
        RegisterNavigationClassCallbacks(nullptr);
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        // Creation goes by class ID, so this has to stay below the registration and initialisation
        // calls above.
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->ResetState();
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_NE(nullptr, NavMeshManagerInstance());
        NavMeshManagerInstance()->SetJobScheduler(nullptr);
    }

    void TearDown() override
    {
        // The IDs are gathered first and looked up again one by one, because destroying a
        // hierarchy can take later entries with it. An ID that no longer gives a game object is
        // skipped.
        std::vector<int> objects;
        Object::FindAllDerivedObjects(kClassGameObject, &objects, 0);
        for (int id : objects)
            if (Qorta::GameObject* object = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(id)))
                DestroyGameObjectHierarchy(*object);
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        SetTimeManagerClock(nullptr);
        ObjectModelTest::TearDown();
    }

    NavMesh* NewAsset(const std::string& blob)
    {
        NavMesh* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
        return asset;
    }

    // A scene whose settings name the asset (or none), awake.
    NavMeshSettings* LoadScene(NavMesh* asset)
    {
        auto* settings = static_cast<NavMeshSettings*>(
            Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->SetNavMesh(asset);
        // The settings go into their slot before they awake, so code run by the awake call can
        // already find them there.
        SetGlobalManagerSlot(kNavMeshSettingsSlot, settings);
        settings->AwakeAfterLoad(kDidLoadFromDisk);
        return settings;
    }

    NavMeshAgent* NewAgent(float x, float z)
    {
        Qorta::GameObject* object = NewGameObjectWithComponents("agent", "Transform", nullptr);
        // The position is set before the agent is added and enabled, so the agent never starts at
        // the origin by accident. The y coordinate is fixed at 0.
        object->FindTransformComponent()->SetLocalPosition(Vector3f(x, 0, z));
        EngineString error;
        auto* agent = static_cast<NavMeshAgent*>(AddComponentByClassID(*object, NavMeshAgent::kClassID, nullptr, &error));
        agent->ChangeEnabled(true);
        return agent;
    }

    static Transform* TransformOf(NavMeshAgent* agent) { return agent->GetGameObject().FindTransformComponent(); }

    void Frame(float seconds = 1.0f / 30.0f)
    {
        // The order matters: the clock moves, the time manager takes its step from it, then
        // navigation updates with that step. With the default length, 30 calls add up to about one
        // second.
        Clock() += seconds;
        m_Time->Update();
        NavMeshManagerInstance()->Update();
    }

    dtCrowd* Crowd() { return NavMeshManagerInstance()->GetCrowd(); }

    TimeManager* m_Time = nullptr;
};

