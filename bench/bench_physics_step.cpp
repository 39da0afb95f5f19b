// The 3D fixed step with the game's UI in it: 100 kinematic panels of 20
// box colliders each, moved by their transforms every frame, over 200
// dynamic boxes resting on a floor. Through the engine (transform moves,
// then PhysicsManager::FixedStep: simulate, write-back, delivery) against
// the kit driven directly in a scene of its own with the same bodies (the
// same kinematic targets, simulate, fetch, poses into an array).
#include "bench/support/BenchScene.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Two benchmarks move the same panels and step the same bodies, one through engine objects and one
// through kit actors. Each world is built once, on first use, and both take their layout from the
// position functions below, so they start alike. Building the kit world brings up the engine world
// first, because its scene is created by the engine's SDK instance. Both worlds keep their
// simulated state between runs, so a repeated run goes on from where the boxes were left.
const int kPanels = 100;
const int kWidgets = 20;
const int kBoxes = 200;
// Only the kit's simulate is given this. FixedStep() takes no step length, so the comparison holds
// only while the engine's own fixed step is equal to it.
const float kDt = 0.02f;

// Panels in a 10 x 10 grid high above the boxes; widgets in a 5 x 4 grid on
// each panel.
Vector3f PanelAt(int i, int frame)
{
    // The drift grows by 0.01 a frame and snaps back every 50 frames, so panels keep moving but
    // never leave their grid cell. Panel 23 at frame 60: x = 3 * 6 - 27 + 0.1 = -8.9, y = 20 + 2 *
    // 5 = 30.
    return Vector3f((float)(i % 10) * 6.0f - 27.0f + 0.01f * (float)(frame % 50), 20.0f + (float)(i / 10) * 5.0f,
                    0.0f);
}
// Centred on the panel: x runs from -2 to 2 and y from -1.5 to 1.5. Widgets are 0.8 wide at a
// spacing of 1, which leaves gaps of 0.2.
Vector3f WidgetOffset(int w) { return Vector3f((float)(w % 5) * 1.0f - 2.0f, (float)(w / 5) * 1.0f - 1.5f, 0.0f); }
// A 20 x 10 grid at a spacing of 1.5. A box 1 unit high centred at y = 0.5 just touches the floor,
// whose top is at 0.
Vector3f BoxAt(int i) { return Vector3f((float)(i % 20) * 1.5f - 14.0f, 0.5f, (float)(i / 20) * 1.5f - 7.0f); }

Qorta::GameObject* NewObject(const Vector3f& position, Transform* parent = nullptr)
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    object->ResetToDefaults();
    AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
    object->Activate();
    if (parent != nullptr)
        object->FindTransformComponent()->SetParent(parent);
    // Set after the parent is attached, so position means world space for a child as well.
    object->FindTransformComponent()->SetWorldPosition(position);
    return object;
}

struct EngineWorld
{
    PhysicsManager* manager = nullptr;
    std::vector<Transform*> panels;
    std::vector<Transform*> boxes;

    EngineWorld()
    {
        // Classes are registered and initialized before the tables are built, and all of it comes
        // before the manager or any object is created by class ID.
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterPhysicsClassCallbacks(nullptr);
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        manager = InstallGlobalManager<PhysicsManager>(kClassPhysicsManager, kPhysicsManagerSlot);
        manager->AwakeAfterLoad(0);
        // Centred at -0.5 and 1 high, so its top lies at y = 0. It gets no Rigidbody and stays
        // put.
        Qorta::GameObject* floor = NewObject(Vector3f(0.0f, -0.5f, 0.0f));
        static_cast<BoxCollider*>(AddComponentByClassID(*floor, kClassBoxCollider, nullptr, nullptr))
            ->SetSize(Vector3f(100.0f, 1.0f, 100.0f));
        for (int p = 0; p < kPanels; ++p)
        {
            Qorta::GameObject* panel = NewObject(PanelAt(p, 0));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponentByClassID(*panel, kClassRigidbody, nullptr, nullptr));
            body->SetIsKinematic(true);
            body->SetUseGravity(false);
            for (int w = 0; w < kWidgets; ++w)
            {
                // NewObject takes a world position, hence panel plus offset: the first widget of
                // panel 0 goes to (-29, 18.5, 0). Widgets get no Rigidbody of their own; the only
                // one is on their parent, like the kit's single actor with 20 shapes.
                Qorta::GameObject* widget = NewObject(PanelAt(p, 0) + WidgetOffset(w), panel->FindTransformComponent());
                static_cast<BoxCollider*>(AddComponentByClassID(*widget, kClassBoxCollider, nullptr, nullptr))
                    ->SetSize(Vector3f(0.8f, 0.8f, 0.1f));
            }
            panels.push_back(panel->FindTransformComponent());
        }
        for (int b = 0; b < kBoxes; ++b)
        {
            Qorta::GameObject* box = NewObject(BoxAt(b));
            // The collider keeps its default size, which has to match the 1-unit kit box for the
            // two worlds to do equal work.
            AddComponentByClassID(*box, kClassBoxCollider, nullptr, nullptr);
            AddComponentByClassID(*box, kClassRigidbody, nullptr, nullptr);
            boxes.push_back(box->FindTransformComponent());
        }
    }
};

EngineWorld& Engine()
{
    static EngineWorld world;
    return world;
}

// The same bodies in a kit scene of their own.
struct KitWorld
{
    qphys::Scene* scene = nullptr;
    std::vector<qphys::Actor*> panels;
    std::vector<qphys::Actor*> boxes;
    std::vector<qphys::Pose> poses;

    KitWorld()
    {
        // Called for its side effect: PhysicsSDKInstance() below needs the engine's physics set
        // up.
        Engine();
        qphys::SceneDesc sceneDesc;
        // These settings must agree with those of the engine's scene, or the two benchmarks would
        // time different simulations.
        sceneDesc.gravity = {0.0f, -9.81f, 0.0f};
        sceneDesc.maxTimestep = 1.0f;
        sceneDesc.maxIter = 8;
        sceneDesc.timeStepMethod = 1;
        scene = PhysicsSDKInstance()->createScene(sceneDesc);
        qphys::BoxShapeDesc floorShape;
        // Kit boxes are described by half extents: 50, 0.5, 50 here is the engine's SetSize(100,
        // 1, 100). The widget and box dimensions below are halved likewise.
        floorShape.dimensions = {50.0f, 0.5f, 50.0f};
        qphys::ActorDesc floor;
        floor.globalPose.p = {0.0f, -0.5f, 0.0f};
        floor.shapes.push_back(&floorShape);
        scene->createActor(floor);
        // Sized once and never grown, because each panel's shapes list holds pointers to these
        // elements, which a reallocation would leave dangling.
        std::vector<qphys::BoxShapeDesc> widgets(kWidgets);
        for (int p = 0; p < kPanels; ++p)
        {
            qphys::BodyDesc body;
            body.flags |= qphys::kBodyKinematic | qphys::kBodyDisableGravity;
            qphys::ActorDesc panel;
            panel.globalPose.p = ToKit(PanelAt(p, 0));
            panel.body = &body;
            for (int w = 0; w < kWidgets; ++w)
            {
                widgets[w].dimensions = {0.4f, 0.4f, 0.05f};
                // Relative to the actor, so the offset alone, without the panel's position.
                widgets[w].localPose.p = ToKit(WidgetOffset(w));
                panel.shapes.push_back(&widgets[w]);
            }
            panels.push_back(scene->createActor(panel));
        }
        for (int b = 0; b < kBoxes; ++b)
        {
            qphys::BoxShapeDesc shape;
            shape.dimensions = {0.5f, 0.5f, 0.5f};
            qphys::BodyDesc body;
            qphys::ActorDesc box;
            box.globalPose.p = ToKit(BoxAt(b));
            box.body = &body;
            box.shapes.push_back(&shape);
            boxes.push_back(scene->createActor(box));
        }
        // Sized here so that the timed loop only overwrites elements and never allocates.
        poses.resize(boxes.size());
    }
};

KitWorld& Kit()
{
    static KitWorld world;
    return world;
}

void BM_UiStep_Engine(benchmark::State& state)
{
    EngineWorld& world = Engine();
    int frame = 0;
    for (auto _ : state)
    {
        // The first timed frame is 1, as frame 0 is where the panels were built.
        ++frame;
        // Only the 100 panel transforms are set; the 2,000 widget colliders follow as their
        // children.
        for (int p = 0; p < kPanels; ++p)
            world.panels[(size_t)p]->SetWorldPosition(PanelAt(p, frame));
        world.manager->FixedStep();
    }
    benchmark::DoNotOptimize(world.boxes[0]->WorldPosition());
}
BENCHMARK(BM_UiStep_Engine)->Unit(benchmark::kMicrosecond);

void BM_UiStep_KitDirect(benchmark::State& state)
{
    KitWorld& world = Kit();
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int p = 0; p < kPanels; ++p)
        {
            qphys::Pose pose;
            pose.p = ToKit(PanelAt(p, frame));
            // Sets a kinematic target that the next simulate carries out, so it has to come before
            // that call.
            world.panels[(size_t)p]->moveGlobalPose(pose);
        }
        world.scene->simulate(kDt);
        // Waits until the step is finished; the poses read below are then the new ones.
        world.scene->fetchResults(true);
        // Stands in for the engine's write-back of body poses to transforms.
        for (size_t b = 0; b < world.boxes.size(); ++b)
            world.poses[b] = world.boxes[b]->getGlobalPose();
    }
    benchmark::DoNotOptimize(world.poses.data());
}
BENCHMARK(BM_UiStep_KitDirect)->Unit(benchmark::kMicrosecond);
} // namespace
