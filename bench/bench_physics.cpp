// 3D physics queries among 300 box colliders (the widgets of a UI screen):
// one touch ray through PhysicsManager::Raycast with its hit record, against
// the kit layer's own closest-shape raycast on the same scene; and 1,000
// batched segments of the raycast service from 4 threads at once against 1;
// and 10,000 rays a frame onto a static mesh collider of a 20,000-triangle
// terrain through the native path of Physics.Raycast, in turn with Bullet's
// own rayTest on a tree of the same triangles (closest hit, every group).
// Joints: a 100-link hinge chain and 50 two-body ragdolls on character
// joints (100 D6 joints), one fixed step through the physics manager against
// the same world in Bullet directly (same bodies and widgets, hinge and
// 6-dof constraints, iterations, one stepSimulation(dt, 0), poses into an
// array).
// Character controllers: 100 capsules each moving 0.1 m a frame through
// CharacterController::Move in a walled room on a mesh-collider floor,
// against the same collide-and-slide (lift by the step offset, sideways
// slide, drop; up to 8 sweeps a pass, same capsules and skin width) written
// directly on Bullet's convexSweepTest.
// Cloth: one 1/50 s step of a 32 x 32 cloth pinned along its top edge over a
// box, reported alone (Bullet has no counterpart with the same constraints).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchScene.h"
#include "platform/physics/ClothKit.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/physics/CharacterController.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Row-major grid: index i gives column i % 20 and row i / 20, so the centres span x from -19 to 19
// and y from -7 to 7. The Bullet joint world loops over the same product to copy the widgets, so a
// change here reaches both worlds.
const int kColumns = 20;
const int kRows = 15;
const int kSegments = 1000;

// Widgets 1.6 x 0.8 x 0.1 on a grid 2 apart in the plane z = 10; the touch
// looks along +z at the widget in the middle.
Vector3f WidgetAt(int i) { return Vector3f((i % kColumns) * 2.0f - 19.0f, (i / kColumns) * 1.0f - 7.0f, 10.0f); }
// Starts at (1, 0, 0), which lines up with column 10 (10 * 2 - 19 = 1) of row 7 (7 - 7 = 0), that
// is widget 150. Its near face is half a thickness before the centre, at z = 10 - 0.05 = 9.95, the
// distance the benchmark checks for.
const Ray kTouch(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));

struct PhysicsScene
{
    PhysicsManager* manager = nullptr;
    std::vector<RaycastSegment> segments;
    std::vector<Qorta::GameObject*> widgets;

    // The class tables are registered, initialised and built first, then the physics manager is
    // installed and woken, and then the widgets are made, since CreateByClassID and
    // AddComponentByClassID work from class IDs. Keep new setup in that order.
    PhysicsScene()
    {
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterPhysicsClassCallbacks(nullptr);
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        CreateMessageHandlerTable();
        RegisterAllClasses();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        manager = InstallGlobalManager<PhysicsManager>(kClassPhysicsManager, kPhysicsManagerSlot);
        manager->AwakeAfterLoad(0);
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
            object->ResetToDefaults();
            AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
            object->Activate();
            object->FindTransformComponent()->SetWorldPosition(WidgetAt(i));
            auto* box = static_cast<BoxCollider*>(AddComponentByClassID(*object, kClassBoxCollider, nullptr, nullptr));
            box->SetSize(Vector3f(1.6f, 0.8f, 0.1f));
            widgets.push_back(object);
        }
        // Particles falling through the grid: short segments along -z and -y.
        for (int i = 0; i < kSegments; ++i)
        {
            // The offsets keep each segment on its own widget: x moves by at most 0.6 of the 0.8
            // half width and y by at most 0.2 of the 0.4 half height. z runs from 0.5 before the
            // centre to 0.5 behind it, so the segment passes through the full thickness while
            // sinking 0.1. Indices from 300 on wrap round to the first widgets again.
            const Vector3f start = WidgetAt(i % (kColumns * kRows)) + Vector3f(0.1f * (i % 7), 0.05f * (i % 5), -0.5f);
            segments.push_back({0, start, start + Vector3f(0.0f, -0.1f, 1.0f)});
        }
    }
};

// Built on the first call and shared by the benchmarks from then on, so whatever one of them adds
// or switches off is still there for the next. Callers fetch it before their timed loop to keep
// the setup out of the measurement.
PhysicsScene& Scene()
{
    static PhysicsScene scene;
    return scene;
}

void BM_TouchRay_PhysicsManager(benchmark::State& state)
{
    PhysicsManager& manager = *Scene().manager;
    RaycastHit hit;
    for (auto _ : state)
    {
        const bool found = manager.Raycast(kTouch, INFINITY, hit, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(hit);
    }
    // Checked once, after the timed loop, on the hit left by the last iteration. The null test
    // comes first because a miss leaves no meaningful distance to compare.
    if (hit.collider == nullptr || std::fabs(hit.distance - 9.95f) > 1e-3f)
        state.SkipWithError("the touch ray missed its widget");
}
BENCHMARK(BM_TouchRay_PhysicsManager);

void BM_TouchRay_KitClosestShape(benchmark::State& state)
{
    // Called for its effect alone: the engine scene has to exist before PhysicsSceneInstance() is
    // dereferenced on the next line.
    Scene();
    const qphys::Scene& scene = *PhysicsSceneInstance();
    const qphys::Ray ray{{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    qphys::RaycastHit hit;
    for (auto _ : state)
    {
        // The limit is the largest finite float, so distance does not cut the ray short, just as
        // INFINITY does not on the manager's side.
        qphys::Shape* shape = scene.raycastClosestShape(ray, qphys::kAllShapes, hit, 0xFFFFFFFFu, 3.4028235e38f);
        benchmark::DoNotOptimize(shape);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_TouchRay_KitClosestShape);

// Each of the threads casts all 1,000 segments.
void BM_BatchedSegments(benchmark::State& state)
{
    PhysicsScene& scene = Scene();
    const int threads = (int)state.range(0);
    int hits = 0;
    for (auto _ : state)
    {
        // Threads are started and joined inside the timed loop, so their creation counts towards
        // the result. With 4 threads the total work is 4,000 segments against 1,000, so perfect
        // scaling would show the same time for both arguments, not a quarter of it.
        std::vector<std::thread> workers;
        std::vector<int> counts((size_t)threads);
        // t is captured by value because the loop changes it while earlier workers may still be
        // starting; the rest is captured by reference and outlives them thanks to the join below.
        // No lock is needed: a worker writes its own counts slot and its own output array, and the
        // segments are just read.
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                std::vector<RaycastSegmentHit> out(scene.segments.size());
                counts[(size_t)t] = IRaycastInstance()->BatchRaycast(scene.segments.data(), kSegments, out.data(),
                                                                     0xFFFFFFFFu, false);
            });
        for (std::thread& worker : workers)
            worker.join();
        // One thread's count is enough to report, as the workers cast the same segments against a
        // scene that does not change meanwhile.
        hits = counts[0];
    }
    state.counters["hits"] = hits;
    state.counters["segments_per_call"] = kSegments;
}
// Real time is measured because the casting happens on the workers, whose CPU time is not part of
// the benchmark thread's own.
BENCHMARK(BM_BatchedSegments)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

const int kLinks = 100;
const int kRagdolls = 50;
const float kLinkHalf[3] = {0.25f, 0.05f, 0.05f};
const float kLimbHalf[3] = {0.05f, 0.25f, 0.05f};
Vector3f LinkAt(int i) { return Vector3f(1000.0f + i * 0.5f, 50.0f, 0.0f); }
Vector3f UpperAt(int j) { return Vector3f(2000.0f + j * 2.0f, 50.0f, 0.0f); }
Vector3f LowerAt(int j) { return UpperAt(j) - Vector3f(0.0f, 0.6f, 0.0f); }

struct Pose
{
    float p[3], q[4];
};

// Takes half extents, the form Bullet's box shape uses, and doubles them for SetSize, which takes
// full sizes; both worlds can so share the same constants. The Rigidbody is added last, when the
// position and the collider are already in place.
Rigidbody* NewBody(const Vector3f& position, const float half[3])
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    object->ResetToDefaults();
    AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
    object->Activate();
    object->FindTransformComponent()->SetWorldPosition(position);
    auto* box = static_cast<BoxCollider*>(AddComponentByClassID(*object, kClassBoxCollider, nullptr, nullptr));
    box->SetSize(Vector3f(half[0] * 2, half[1] * 2, half[2] * 2));
    return static_cast<Rigidbody*>(AddComponentByClassID(*object, kClassRigidbody, nullptr, nullptr));
}

// The joint world in the engine, on the widget scene.
struct JointScene
{
    std::vector<Rigidbody*> bodies;
    JointScene()
    {
        Scene();
        Rigidbody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            Rigidbody* link = NewBody(LinkAt(i), kLinkHalf);
            auto* hinge = static_cast<HingeJoint*>(AddComponentByClassID(link->GetGameObject(), kClassHingeJoint, nullptr, nullptr));
            hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
            hinge->SetAnchor(Vector3f(-0.25f, 0.0f, 0.0f));
            // For link 0 previous is still null, so the hinge has no second body; its counterpart
            // in the Bullet world is tied to getFixedBody(). Each later link hangs on the one
            // before it, its anchor at -0.25 meeting the other's far end.
            hinge->SetConnectedBody(PPtr<Rigidbody>(previous));
            bodies.push_back(link);
            previous = link;
        }
        for (int j = 0; j < kRagdolls; ++j)
        {
            Rigidbody* upper = NewBody(UpperAt(j), kLimbHalf);
            Rigidbody* lower = NewBody(LowerAt(j), kLimbHalf);
            auto* shoulder = static_cast<CharacterJoint*>(
                AddComponentByClassID(upper->GetGameObject(), kClassCharacterJoint, nullptr, nullptr));
            // 0.3 above the centre is 0.05 beyond the top of the limb. The shoulder gets no
            // connected body; the elbow below uses the same anchor on the lower limb and connects
            // to the upper one.
            shoulder->SetAnchor(Vector3f(0.0f, 0.3f, 0.0f));
            auto* elbow = static_cast<CharacterJoint*>(
                AddComponentByClassID(lower->GetGameObject(), kClassCharacterJoint, nullptr, nullptr));
            elbow->SetAnchor(Vector3f(0.0f, 0.3f, 0.0f));
            elbow->SetConnectedBody(PPtr<Rigidbody>(upper));
            // The order upper, then lower, is relied on by the push below: after the 100 links,
            // ragdoll j has its upper limb at 100 + 2j and its lower at 101 + 2j, so ragdoll 0 is
            // pushed at index 101.
            bodies.push_back(upper);
            bodies.push_back(lower);
        }
        // A push so that the ragdolls swing.
        for (int j = 0; j < kRagdolls; ++j)
            bodies[(size_t)(kLinks + 2 * j + 1)]->SetVelocity(Vector3f(0.0f, 0.0f, 1.0f));
    }
};

void BM_JointStep_PhysicsManager(benchmark::State& state)
{
    // Static, so the joints are built once however often the benchmark function is called, and the
    // motion carries on from where the previous call stopped.
    static JointScene joints;
    PhysicsManager& manager = *Scene().manager;
    std::vector<Pose> poses(joints.bodies.size());
    for (auto _ : state)
    {
        manager.FixedStep();
        // Reading the poses back is part of the timed work, as it is in the Bullet version, so the
        // two figures cover the same job.
        for (size_t i = 0; i < joints.bodies.size(); ++i)
        {
            const Vector3f p = joints.bodies[i]->GetPosition();
            const Quaternionf q = joints.bodies[i]->GetRotation();
            poses[i] = {{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}};
        }
        benchmark::DoNotOptimize(poses.data());
    }
    state.counters["joints"] = (double)PhysicsSceneInstance()->getNbJoints();
}
BENCHMARK(BM_JointStep_PhysicsManager);

// The same world (with the widgets) in plain Bullet calls.
struct BulletJointWorld
{
    // The order of these members matters: the dispatcher takes the address of config, and the
    // world takes the addresses of all four before it. They are constructed from top to bottom and
    // destroyed in reverse, so the world goes before the parts it points to.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape widget{btVector3(0.8f, 0.4f, 0.05f)};
    btBoxShape link{btVector3(kLinkHalf[0], kLinkHalf[1], kLinkHalf[2])};
    btBoxShape limb{btVector3(kLimbHalf[0], kLimbHalf[1], kLimbHalf[2])};
    std::vector<btRigidBody*> statics, bodies;
    std::vector<btTypedConstraint*> constraints;

    // Mass 0 makes a static body in Bullet and keeps the inertia at zero, which is how the widgets
    // are added. There is no motion state, so the start position comes from the construction info
    // and later poses are read from the body itself. The body goes into the given list, from which
    // the destructor deletes it.
    btRigidBody* Add(btCollisionShape& shape, float mass, const Vector3f& at, std::vector<btRigidBody*>& list)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
        info.m_angularDamping = 0.05f;
        auto* body = new btRigidBody(info);
        PhysicsManager& manager = *Scene().manager;
        // Bodies take the engine's sleep velocities, linear first and then angular; different
        // thresholds would let one world rest bodies while the other still solves them.
        body->setSleepingThresholds(manager.GetSleepVelocity(), manager.GetSleepAngularVelocity());
        world.addRigidBody(body);
        list.push_back(body);
        return body;
    }
    void Join(btTypedConstraint* c)
    {
        // false leaves collisions between the two joined bodies switched on. The constraint is
        // kept in the list because the world does not own it.
        world.addConstraint(c, false);
        constraints.push_back(c);
    }
    BulletJointWorld()
    {
        PhysicsManager& manager = *Scene().manager;
        // Gravity and the iteration count are read from the manager so that a change of its
        // settings reaches this world too. Gravity is set before any body is added, since
        // addRigidBody hands the world's current value to each dynamic body. Just the y part is
        // passed on.
        world.setGravity(btVector3(0, manager.GetGravity().y, 0));
        world.getSolverInfo().m_numIterations = manager.GetSolverIterationCount();
        for (int i = 0; i < kColumns * kRows; ++i)
            Add(widget, 0, WidgetAt(i), statics);
        // Hinge frames in the body's own space, at the two ends of a link. Bullet's hinge turns
        // about the z axis of its frame, so the identity rotation gives the same axis as
        // SetAxis(0, 0, 1) in the engine.
        const btTransform left(btQuaternion::getIdentity(), btVector3(-0.25f, 0, 0));
        const btTransform right(btQuaternion::getIdentity(), btVector3(0.25f, 0, 0));
        btRigidBody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            btRigidBody* body = Add(link, 1, LinkAt(i), bodies);
            // The fixed body sits at the world origin, so the second frame of the first hinge is
            // given in world coordinates: x = 1000 - 0.25 = 999.75, the left end of link 0.
            if (previous == nullptr)
                Join(new btHingeConstraint(*body, btTypedConstraint::getFixedBody(), left,
                                           btTransform(btQuaternion::getIdentity(), btVector3(LinkAt(0).x - 0.25f, 50, 0))));
            else
                Join(new btHingeConstraint(*body, *previous, left, right));
            previous = body;
        }
        const btTransform top(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0));
        const btTransform bottom(btQuaternion::getIdentity(), btVector3(0, -0.3f, 0));
        const float toRadians = 3.1415927f / 180.0f;
        for (int j = 0; j < kRagdolls; ++j)
        {
            btRigidBody* upper = Add(limb, 1, UpperAt(j), bodies);
            btRigidBody* lower = Add(limb, 1, LowerAt(j), bodies);
            // Given in world coordinates, as the other side is the fixed body: 50 + 0.3 is where
            // the upper limb's top frame starts. At the elbow, bottom on the upper limb (50 - 0.3)
            // and top on the lower one (49.4 + 0.3) meet at 49.7, so no joint starts out
            // stretched.
            const btTransform shoulder(btQuaternion::getIdentity(), btVector3(UpperAt(j).x, 50.3f, 0));
            btGeneric6DofSpring2Constraint* pair[2] = {
                new btGeneric6DofSpring2Constraint(*upper, btTypedConstraint::getFixedBody(), top, shoulder, RO_XYZ),
                new btGeneric6DofSpring2Constraint(*lower, *upper, top, bottom, RO_XYZ)};
            // In this constraint axes 0 to 2 are linear and 3 to 5 angular, with angles in
            // radians. Equal lower and upper limits lock an axis, so the position and the last
            // rotation are held, while the other two rotations may move from -20 to 70 and from
            // -40 to 40 degrees.
            for (btGeneric6DofSpring2Constraint* c : pair)
            {
                for (int axis = 0; axis < 3; ++axis)
                    c->setLimit(axis, 0, 0);
                c->setLimit(3, -20 * toRadians, 70 * toRadians);
                c->setLimit(4, -40 * toRadians, 40 * toRadians);
                c->setLimit(5, 0, 0);
                Join(c);
            }
            lower->setLinearVelocity(btVector3(0, 0, 1));
        }
    }
    // Constraints go first because they refer to the bodies, and each object leaves the world
    // before it is deleted. This body runs before the members are destroyed, so the world and the
    // shapes are still alive here.
    ~BulletJointWorld()
    {
        for (btTypedConstraint* c : constraints)
        {
            world.removeConstraint(c);
            delete c;
        }
        for (auto* list : {&statics, &bodies})
            for (btRigidBody* body : *list)
            {
                world.removeRigidBody(body);
                delete body;
            }
    }
};

void BM_JointStep_BulletDirect(benchmark::State& state)
{
    // Has to come before raw. The engine's scene hands Bullet its allocator, and the members of
    // BulletJointWorld already allocate before that class's constructor body reaches its own call
    // of Scene().
    Scene();
    BulletJointWorld raw;
    std::vector<Pose> poses(raw.bodies.size());
    const float dt = 0.02f;
    for (auto _ : state)
    {
        // Zero substeps tells Bullet to take exactly one step of the given length, with no
        // accumulated time and no interpolation, so each iteration is one solve.
        raw.world.stepSimulation(dt, 0, dt);
        for (size_t i = 0; i < raw.bodies.size(); ++i)
        {
            const btTransform& t = raw.bodies[i]->getWorldTransform();
            const btQuaternion q = t.getRotation();
            poses[i] = {{t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()}, {q.x(), q.y(), q.z(), q.w()}};
        }
        benchmark::DoNotOptimize(poses.data());
    }
    state.counters["joints"] = (double)raw.constraints.size();
}
BENCHMARK(BM_JointStep_BulletDirect);
} // namespace

namespace
{
// 101 x 101 points 1 apart, rolling heights: 20,000 triangles.
const int kTerrainSide = 101;
const int kTerrainRays = 10000;

// Stays within 2.5 of zero. With the ground at y = -100 and the rays starting at y = -80, each hit
// lies between 17.5 and 22.5 away, well inside the ray length of 100.
float TerrainHeight(int x, int z) { return 2.0f * std::sin(0.21f * x) * std::cos(0.17f * z) + 0.5f * std::sin(0.9f * x + 0.4f * z); }

struct TerrainScene
{
    // Bullet's vertex array keeps pointers into points and indices rather than copies, so neither
    // vector may grow or go away once the tree is built.
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    std::vector<Ray> rays;
    // The baseline: Bullet alone over the same triangles.
    std::vector<int> indices;
    btTriangleIndexVertexArray* arrays = nullptr;
    btBvhTriangleMeshShape* tree = nullptr;
    btDefaultCollisionConfiguration* config = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btCollisionWorld* world = nullptr;
    btCollisionObject* object = nullptr;

    // Switching off the widgets lasts for the rest of the run, as Scene() is shared. A benchmark
    // that needs them has to be registered before the first one that calls Terrain().
    TerrainScene()
    {
        // The terrain stands alone, as in the baseline's world: the widgets
        // (whose benchmarks ran before) are switched off.
        for (Qorta::GameObject* widget : Scene().widgets)
            widget->Deactivate(0);
        for (int z = 0; z < kTerrainSide; ++z)
            for (int x = 0; x < kTerrainSide; ++x)
                points.push_back(Vector3f(x - 50.0f, TerrainHeight(x, z), z - 50.0f));
        for (int z = 0; z + 1 < kTerrainSide; ++z)
            for (int x = 0; x + 1 < kTerrainSide; ++x)
            {
                // a and b are neighbours along x, c and d the same pair one row further in z. For
                // the first cell that is 0, 1, 101 and 102, giving the triangles 0, 101, 1 and 1,
                // 101, 102. In both, the cross product of the first two edges points up, towards
                // the rays.
                const uint32_t a = (uint32_t)(z * kTerrainSide + x), b = a + 1, c = a + kTerrainSide, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(points.data(), (int)points.size());
        mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
        Qorta::GameObject* ground = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        ground->ResetToDefaults();
        AddComponentByClassID(*ground, kClassTransform, nullptr, nullptr);
        ground->Activate();
        // Away from the widgets: the rays meet the terrain alone.
        ground->FindTransformComponent()->SetWorldPosition(Vector3f(0.0f, -100.0f, 0.0f));
        auto* collider = static_cast<MeshCollider*>(AddComponentByClassID(*ground, kClassMeshCollider, nullptr, nullptr));
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        for (int i = 0; i < kTerrainRays; ++i)
        {
            // A repeatable scatter without a random generator. The moduli are primes above the ray
            // count, so no x and no z repeats; ray 1 lands near x = 28.55, z = -3.58. Values stay
            // in [-49, 49), inside the terrain's edge at 50. The product i * 104729 fits an int up
            // to i = 20505, which limits how far kTerrainRays can be raised.
            const float x = -49.0f + 98.0f * (float)((i * 7919) % 10007) / 10007.0f;
            const float z = -49.0f + 98.0f * (float)((i * 104729) % 10009) / 10009.0f;
            rays.push_back(Ray(Vector3f(x, -80.0f, z), Vector3f(0.0f, -1.0f, 0.0f)));
        }

        // A copy of the same triangles as int, the index type Bullet's array takes; the stride of
        // 12 below is three of them.
        indices.assign(triangles.begin(), triangles.end());
        arrays = new btTriangleIndexVertexArray((int)indices.size() / 3, indices.data(), 12, (int)points.size(),
                                                &points[0].x, (int)sizeof(Vector3f));
        tree = new btBvhTriangleMeshShape(arrays, true);
        config = new btDefaultCollisionConfiguration();
        dispatcher = new btCollisionDispatcher(config);
        broadphase = new btDbvtBroadphase();
        world = new btCollisionWorld(dispatcher, broadphase, config);
        object = new btCollisionObject();
        object->setCollisionShape(tree);
        // The transform is set before the object is added, because the world computes its
        // broadphase box from it at that moment.
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -100.0f, 0.0f)));
        world->addCollisionObject(object);
    }
};

TerrainScene& Terrain()
{
    static TerrainScene scene;
    return scene;
}

// The engine's rays against Bullet's: "engine / bullet" is the ratio to hold.
void BM_TerrainRays_PhysicsRaycastAgainstBulletRayTest(benchmark::State& state)
{
    TerrainScene& terrain = Terrain();
    PhysicsManager& manager = *Scene().manager;
    int engineHits = 0, bulletHits = 0;
    float engineSum = 0, bulletSum = 0;
    BenchTurnTimes times = TimeInTurn<false>(
        state,
        [&] {
            // Reset at the start of each turn, as the lambda runs many times; the comparison after
            // the timing therefore sees the totals of the last turn alone.
            engineHits = 0;
            engineSum = 0;
            RaycastHit hit;
            for (const Ray& ray : terrain.rays)
                if (manager.Raycast(ray, 100.0f, hit, 0xFFFFFFFFu))
                    (++engineHits, engineSum += hit.distance);
        },
        [&] {
            bulletHits = 0;
            bulletSum = 0;
            for (const Ray& ray : terrain.rays)
            {
                const btVector3 from(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
                const btVector3 to = from + btVector3(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z) * 100.0f;
                // The result starts at fraction 1 and keeps the nearest hit. The directions have
                // unit length and the segment is 100 long, so the fraction times 100 is the
                // distance that the engine reports in hit.distance.
                btCollisionWorld::ClosestRayResultCallback result(from, to);
                terrain.world->rayTest(from, to, result);
                if (result.hasHit())
                    (++bulletHits, bulletSum += result.m_closestHitFraction * 100.0f);
            }
        });
    // Every ray must hit in both, and the sums may differ by 100 in total, that is 0.01 per ray on
    // average. The sums themselves are near 200,000 (about 20 for each of 10,000 rays), which
    // leaves room for float rounding as they grow.
    if (engineHits != kTerrainRays || bulletHits != kTerrainRays || std::fabs(engineSum - bulletSum) > 1e-2f * kTerrainRays)
        state.SkipWithError("the two ray walks disagree");
    const double engine = BenchMedian(times.first), bullet = BenchMedian(times.second);
    state.counters["engine ms"] = engine * 1e3;
    state.counters["bullet ms"] = bullet * 1e3;
    state.counters["engine / bullet"] = engine / bullet;
}
BENCHMARK(BM_TerrainRays_PhysicsRaycastAgainstBulletRayTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- character controllers
const int kControllers = 100;
const Vector3f kRoom(500.0f, 0.0f, 500.0f);
// The engine's controllers are given the radius and the height alone. Skin and step are used just
// by the Bullet loop, so they have to match the values a CharacterController starts with, or the
// two walks drift apart.
const float kControllerRadius = 0.3f, kControllerHeight = 2.0f, kControllerSkin = 0.08f, kControllerStep = 0.3f;

// The heading of controller i in frame f: each turns a little every frame,
// so that some walk along the walls and into each other.
Vector3f Heading(int i, int frame)
{
    // Each frame asks for 0.1 sideways and 0.02 down, turned by 0.05 radians from the frame
    // before. Unhindered, that is an arc of radius 2, and after 50 frames a controller stands
    // about 3.8 from its start.
    const float a = 0.7f * (float)i + 0.05f * (float)frame;
    return Vector3f(std::cos(a) * 0.1f, -0.02f, std::sin(a) * 0.1f);
}

Vector3f ControllerStart(int i)
{
    // Ten by ten, 1.6 apart, from -7.2 to 7.2 about the room's centre, while the inner wall faces
    // are at 8.75. The height 1.09 is half the capsule (1.0) plus the skin (0.08) plus 0.01, so
    // nobody starts in contact with the floor.
    return kRoom + Vector3f((float)(i % 10) * 1.6f - 7.2f, 1.09f, (float)(i / 10) * 1.6f - 7.2f);
}

// The raw loop: a Bullet collision world of the same floor, walls and
// capsules, each character moved by the same three passes.
struct RawControllers
{
    std::vector<Vector3f> floorPoints;
    std::vector<int> floorIndices;
    btTriangleIndexVertexArray* arrays = nullptr;
    btBvhTriangleMeshShape* floorShape = nullptr;
    std::vector<btCollisionShape*> shapes;
    std::vector<btCollisionObject*> objects;
    std::vector<btCollisionObject*> characters;
    btCapsuleShape* sweepShape = nullptr;
    btDefaultCollisionConfiguration* config = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btCollisionWorld* world = nullptr;

    void Add(btCollisionShape* shape, const btVector3& at)
    {
        auto* object = new btCollisionObject();
        object->setCollisionShape(shape);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world->addCollisionObject(object);
        objects.push_back(object);
    }

    RawControllers()
    {
        config = new btDefaultCollisionConfiguration();
        dispatcher = new btCollisionDispatcher(config);
        broadphase = new btDbvtBroadphase();
        world = new btCollisionWorld(dispatcher, broadphase, config);
        floorPoints = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        floorIndices = {0, 2, 1, 0, 3, 2};
        arrays = new btTriangleIndexVertexArray(2, floorIndices.data(), 12, 4, &floorPoints[0].x, (int)sizeof(Vector3f));
        floorShape = new btBvhTriangleMeshShape(arrays, true);
        Add(floorShape, btVector3(kRoom.x, kRoom.y, kRoom.z));
        for (int side = 0; side < 4; ++side)
        {
            const bool alongX = side < 2;
            const float offset = (side % 2 == 0 ? -1.0f : 1.0f) * 9.0f;
            auto* wall = new btBoxShape(alongX ? btVector3(9.0f, 1.0f, 0.25f) : btVector3(0.25f, 1.0f, 9.0f));
            shapes.push_back(wall);
            Add(wall, alongX ? btVector3(kRoom.x, 1.0f, kRoom.z + offset) : btVector3(kRoom.x + offset, 1.0f, kRoom.z));
        }
        // Bullet's capsule height is the distance between the two sphere centres: 2.0 - 2 * 0.3 =
        // 1.4, which with the end caps gives 2.0 again. All the characters share this one shape,
        // and characters[i] belongs to controller i.
        auto* capsule = new btCapsuleShape(kControllerRadius, kControllerHeight - 2 * kControllerRadius);
        shapes.push_back(capsule);
        for (int i = 0; i < kControllers; ++i)
        {
            const Vector3f p = ControllerStart(i);
            Add(capsule, btVector3(p.x, p.y, p.z));
            characters.push_back(objects.back());
        }
        // The moving capsule is larger by the skin while the standing ones keep the bare radius,
        // so a sweep stops 0.08 before the surface of whatever it meets. Its half height becomes
        // 0.7 + 0.38 = 1.08.
        sweepShape = new btCapsuleShape(kControllerRadius + kControllerSkin, kControllerHeight - 2 * kControllerRadius);
    }
    void Reset()
    {
        for (int i = 0; i < kControllers; ++i)
        {
            const Vector3f p = ControllerStart(i);
            characters[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Sweeps pick their candidates by broadphase box, and setting a transform does not
            // refresh it; without this call the others would still be searched for at their old
            // places.
            world->updateSingleAabb(characters[i]);
        }
    }

    // Keeps the closest hit of a sweep while passing over the character that moves, which would
    // otherwise hit itself at once, and contacts the motion merely grazes.
    struct NotSelf : btCollisionWorld::ClosestConvexResultCallback
    {
        NotSelf(const btCollisionObject* self, const btVector3& from, const btVector3& to, const btVector3& dir)
            : ClosestConvexResultCallback(from, to), m_Self(self), m_Dir(dir)
        {
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            return proxy->m_clientObject != m_Self && ClosestConvexResultCallback::needsCollision(proxy);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                             : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                   result.m_hitNormalLocal;
            // The normal is turned to face against the motion. Contacts nearly parallel to it are
            // dropped by returning without calling the base class, so the closest fraction stays
            // as it was. The same threshold keeps -n.dot(dir) at 1e-3 or more, which Slide divides
            // by.
            if (n.dot(m_Dir) > 0)
                n = -n;
            if (-n.dot(m_Dir) < 1e-3f)
                return 1.0f;
            // The normal is already in world space here, so the base class is told so and does not
            // rotate it a second time.
            result.m_hitNormalLocal = n;
            return ClosestConvexResultCallback::addSingleResult(result, true);
        }
        const btCollisionObject* m_Self;
        btVector3 m_Dir;
    };

    // One pass: up to 8 sweeps, each stopping 0.001 short along the normal.
    bool Slide(btCollisionObject* self, btVector3& position, btVector3 motion, int kind)
    {
        bool touched = false;
        btVector3 previous(0, 0, 0);
        bool hasPrevious = false;
        for (int iteration = 0; iteration < 8; ++iteration)
        {
            const float len = motion.length();
            // Written as a negated comparison so that NaN ends the loop too; it also guards the
            // division by len that follows.
            if (!(len > 1e-7f))
                break;
            const btVector3 dir = motion / len;
            const float swept = len + 0.05f;
            // The sweep begins 0.05 behind the position and is that much longer, so a surface the
            // capsule already rests against is met on the way rather than at the very start. The
            // 0.05 is taken off the hit distance again, and a negative result is clamped to zero.
            const btVector3 from = position - dir * 0.05f, to = from + dir * swept;
            NotSelf result(self, from, to, dir);
            world->convexSweepTest(sweepShape, btTransform(btQuaternion::getIdentity(), from),
                                   btTransform(btQuaternion::getIdentity(), to), result);
            if (!result.hasHit())
            {
                position += motion;
                break;
            }
            touched = true;
            const btVector3 n = result.m_hitNormalWorld;
            const float distance = std::max(0.0f, result.m_closestHitFraction * swept - 0.05f);
            // Dividing by the cosine turns a gap of 0.001 along the normal into a distance along
            // the path. Example: len 0.1 gives swept 0.15; a head-on hit at fraction 0.6 is 0.09 -
            // 0.05 = 0.04 away, so the capsule moves 0.039 and 0.061 is left to slide.
            const float moved = std::max(0.0f, distance - 0.001f / -n.dot(dir));
            position += dir * moved;
            // kind 0 is the lift, which ends at its first contact; kind 1 the sideways pass, which
            // goes on sliding; kind 2 the drop, which ends on ground of up to 45 degrees (0.7071
            // is its cosine) and slides down anything steeper.
            if (kind != 1 && (kind == 0 || n.y() >= 0.70710678f))
                break;
            btVector3 rest = dir * (len - moved);
            rest -= n * rest.dot(n);
            // Sliding off the new surface would press back into the previous one, as in a corner,
            // so the motion is kept to the line where the two meet. Between upright walls that
            // line is vertical, a level motion shrinks to nothing, and the length test ends the
            // loop.
            if (hasPrevious && rest.dot(previous) < 0)
            {
                const btVector3 crease = previous.cross(n);
                // Nearly parallel normals have no usable crease, and the division below would blow
                // up.
                if (!(crease.length2() > 1e-10f))
                    break;
                rest = crease * (rest.dot(crease) / crease.length2());
            }
            previous = n;
            hasPrevious = true;
            motion = rest;
        }
        return touched;
    }

    void Move(int i, const Vector3f& d)
    {
        btCollisionObject* self = characters[i];
        btVector3 position = self->getWorldTransform().getOrigin();
        const float startY = position.y();
        const btVector3 side(d.x, 0, d.z);
        // An upward d.y is not used: down is clamped to zero. On level floor the first move goes
        // up 0.3, 0.1 sideways, then down by up to 0.32; it meets the floor after 0.31 and stops
        // at y = 1.081.
        const float lift = kControllerStep, down = std::max(0.0f, -d.y);
        Slide(self, position, btVector3(0, lift, 0), 0);
        // Measured before the sideways pass, so that the drop takes back the height really gained,
        // which is less than the step when something overhead cuts the lift short.
        const float lifted = std::max(0.0f, std::min(lift, position.y() - startY));
        Slide(self, position, side, 1);
        Slide(self, position, btVector3(0, -(lifted + down), 0), 2);
        self->getWorldTransform().setOrigin(position);
        // Needed before the next character moves: within one frame, later ones sweep against the
        // places the earlier ones have already taken.
        world->updateSingleAabb(self);
    }
};

struct ControllerScene
{
    std::vector<Qorta::GameObject*> players;
    std::vector<CharacterController*> controllers;
    // Made after the engine's scene, which hands Bullet the engine's allocator.
    std::unique_ptr<RawControllers> raw;

    static Qorta::GameObject* Place(const Vector3f& at)
    {
        Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        object->ResetToDefaults();
        AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
        object->Activate();
        object->FindTransformComponent()->SetWorldPosition(at);
        return object;
    }

    ControllerScene()
    {
        Scene();
        Mesh* mesh = Mesh::CreateForScript();
        const Vector3f positions[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(positions, 4);
        mesh->SetTrianglesFromScript(indices, 6, 0, kPrimitiveTriangles);
        auto* floor = static_cast<MeshCollider*>(AddComponentByClassID(*Place(kRoom), kClassMeshCollider, nullptr, nullptr));
        floor->SetSharedMesh(PPtr<Mesh>(mesh));
        for (int side = 0; side < 4; ++side)
        {
            const bool alongX = side < 2;
            const float offset = (side % 2 == 0 ? -1.0f : 1.0f) * 9.0f;
            const Vector3f at = alongX ? kRoom + Vector3f(0, 1, offset) : kRoom + Vector3f(offset, 1, 0);
            auto* wall = static_cast<BoxCollider*>(AddComponentByClassID(*Place(at), kClassBoxCollider, nullptr, nullptr));
            // Full sizes, twice the half extents that RawControllers gives its walls; the centres
            // at y = 1 and the offsets of 9 are the same, and have to be changed in both places
            // together.
            wall->SetSize(alongX ? Vector3f(18.0f, 2.0f, 0.5f) : Vector3f(0.5f, 2.0f, 18.0f));
        }
        for (int i = 0; i < kControllers; ++i)
        {
            Qorta::GameObject* player = Place(ControllerStart(i));
            auto* controller = static_cast<CharacterController*>(
                AddComponentByClassID(*player, kClassCharacterController, nullptr, nullptr));
            controller->SetRadius(kControllerRadius);
            controller->SetHeight(kControllerHeight);
            players.push_back(player);
            controllers.push_back(controller);
        }
        raw = std::make_unique<RawControllers>();
    }
    void Reset()
    {
        for (int i = 0; i < kControllers; ++i)
            players[i]->FindTransformComponent()->SetWorldPosition(ControllerStart(i));
        raw->Reset();
    }
};

// 50 frames of 100 moves each; "engine / bullet" is the ratio to hold.
void BM_CharacterControllers_MoveAgainstBulletConvexSweeps(benchmark::State& state)
{
    static ControllerScene scene;
    const int kFrames = 50;
    double engineTravel = 0, bulletTravel = 0;
    BenchTurnTimes times = TimeInTurn<false>(
        state,
        [&] {
            // Controllers stay where the last turn left them, so each turn starts by putting them
            // back; otherwise the two sides would walk different paths.
            scene.Reset();
            for (int frame = 0; frame < kFrames; ++frame)
                for (int i = 0; i < kControllers; ++i)
                    scene.controllers[i]->Move(Heading(i, frame));
            // Sums the straight distance from start to end, not the path walked, so it compares
            // where the controllers finish. The check below allows a difference of 5 percent.
            engineTravel = 0;
            for (int i = 0; i < kControllers; ++i)
                engineTravel += Magnitude(scene.players[i]->FindTransformComponent()->WorldPosition() - ControllerStart(i));
        },
        [&] {
            scene.raw->Reset();
            for (int frame = 0; frame < kFrames; ++frame)
                for (int i = 0; i < kControllers; ++i)
                    scene.raw->Move(i, Heading(i, frame));
            bulletTravel = 0;
            for (int i = 0; i < kControllers; ++i)
            {
                const btVector3 p = scene.raw->characters[i]->getWorldTransform().getOrigin();
                bulletTravel += Magnitude(Vector3f(p.x(), p.y(), p.z()) - ControllerStart(i));
            }
        });
    // Both walks cover about the same ground (they differ only in float rounding).
    if (std::fabs(engineTravel - bulletTravel) > 0.05 * bulletTravel)
        state.SkipWithError("the two controller walks disagree");
    const double engine = BenchMedian(times.first), bullet = BenchMedian(times.second);
    state.counters["engine ms"] = engine * 1e3;
    state.counters["bullet ms"] = bullet * 1e3;
    state.counters["engine / bullet"] = engine / bullet;
    state.counters["travel m"] = engineTravel / kControllers;
}
BENCHMARK(BM_CharacterControllers_MoveAgainstBulletConvexSweeps)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 32 x 32 sheet (1,024 vertices, 1,922 triangles) hanging from a bar in the
// engine's main scene, stepped by the kit alone.
void BM_ClothStep_32x32(benchmark::State& state)
{
    Scene();
    qphys::Scene& scene = *PhysicsSceneInstance();
    const int n = 32;
    std::vector<qphys::Vec3> points;
    std::vector<uint16_t> triangles;
    // A sheet 1 x 1 in the plane z = 30. Row 0 is the top edge at y = 20 and the spacing is 1/31,
    // so the second row hangs at about 19.968.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            points.push_back({i / float(n - 1), 20.0f - j / float(n - 1), 30.0f});
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    qphys::ClothMeshDesc mesh;
    mesh.numVertices = (uint32_t)points.size();
    mesh.numTriangles = (uint32_t)triangles.size() / 3;
    // The strides describe the arrays above: three floats per point and three uint16_t per
    // triangle. The second has to agree with the 16-bit index flag; 1,024 vertices fit that type
    // easily.
    mesh.pointStrideBytes = 12;
    mesh.triangleStrideBytes = 6;
    mesh.points = points.data();
    mesh.triangles = triangles.data();
    mesh.flags = qphys::kClothMesh16BitIndices;
    MemoryStream stream;
    if (!qphys::cookClothMesh(mesh, stream))
    {
        state.SkipWithError("cooking failed");
        return;
    }
    qphys::ClothMesh* cooked = qphys::createClothMesh(*PhysicsSDKInstance(), stream);
    std::vector<qphys::Vec3> positions(points.size()), normals(points.size());
    std::vector<uint16_t> indices(triangles.size());
    uint32_t vertexCount = 0, indexCount = 0;
    qphys::ClothDesc desc;
    desc.clothMesh = cooked;
    // The kit is given pointers to these local buffers and counters and writes its results through
    // them, so they must keep their size and outlive the cloth, which is released before the
    // function returns.
    desc.meshData.positions = positions.data();
    desc.meshData.normals = normals.data();
    desc.meshData.maxVertices = (uint32_t)positions.size();
    desc.meshData.numVertices = &vertexCount;
    desc.meshData.indices = indices.data();
    desc.meshData.maxIndices = (uint32_t)indices.size();
    desc.meshData.numIndices = &indexCount;
    desc.meshData.flags = qphys::kMeshData16BitIndices;
    desc.flags |= qphys::kClothBending | qphys::kClothDamping;
    // One null test covers both steps, as no cloth is created from a mesh that failed to build.
    qphys::Cloth* cloth = cooked != nullptr ? qphys::createCloth(scene, desc) : nullptr;
    if (cloth == nullptr)
    {
        state.SkipWithError("no cloth");
        return;
    }
    qphys::ActorDesc bar;
    qphys::BoxShapeDesc box;
    box.dimensions = {0.6f, 0.01f, 0.05f};
    bar.globalPose.p = {0.5f, 20.0f, 30.0f};
    bar.shapes.push_back(&box);
    qphys::Actor* barActor = scene.createActor(bar);
    // The bar is centred at y = 20 and reaches no lower than 19.99, so of the sheet's rows the top
    // one alone lies at its height and gets pinned.
    cloth->attachToShape(barActor->getShapes()[0], 0);
    for (auto _ : state)
    {
        // Without this a cloth that has come to rest could fall asleep, and later iterations would
        // time a step with nothing to do.
        cloth->wakeUp();
        qphys::stepCloths(scene, 0.02f);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["vertices"] = (double)vertexCount;
    // The cloth goes first, because it was made from the cooked mesh and is attached to the bar's
    // shape; those two are released once nothing uses them.
    qphys::releaseCloth(scene, *cloth);
    qphys::releaseClothMesh(*PhysicsSDKInstance(), *cooked);
    scene.releaseActor(*barActor);
}
BENCHMARK(BM_ClothStep_32x32)->Unit(benchmark::kMillisecond);
} // namespace
