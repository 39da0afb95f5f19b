// 1,000 boxes and spheres piling in a static container, stepped one second
// (60 steps of 1/60 s): through the physics kit layer (simulate, fetch, the
// poses read through the actors) against the same world built and stepped
// with plain Bullet calls (one stepSimulation(dt, 0) per step, poses into an
// array). Both builds take every setting from the one world description
// below, so both tell the same story: each layer run fails when its pile's
// mean height differs from the baseline's by more than kHeightTolerance. The
// baseline is the only code outside the layer that includes Bullet. A third
// run puts every actor in report group 2, so that each touching pair is
// reported each fetch. The three run in turn in one process, so that the
// ratios compare runs under the same load.
#include "bench/support/BenchInTurn.h"
#include "platform/physics/PhysicsKit.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// The world both builds make.
constexpr int kBodies = 1000;
constexpr int kSteps = 60;
constexpr float kDt = 1.0f / 60;
constexpr float kHalf = 0.4f;
constexpr float kGravity = -9.81f;
constexpr int kIterations = 4;
constexpr float kMass = 1.0f;
constexpr float kInertia = 1.0f;
// The friction of every contact; no contact bounces. The kit averages the two
// materials' frictions; Bullet, which multiplies the two bodies' frictions,
// is told to average them too while the baseline runs.
constexpr float kFriction = 0.5f;
constexpr float kBoxMargin = 0.04f; // what the kit gives each of these boxes
constexpr float kSleepLinear = 0.15f, kSleepAngular = 0.14f;
// The two piles differ only by the kit's own rules (its angular speed limit,
// its contact filtering): well within this share of the mean height. A
// friction of 0.25 in one of them moves it by about twice as much.
constexpr double kHeightTolerance = 4e-4;

class HeapAllocator : public qphys::Allocator
{
public:
    void* allocate(size_t size, size_t alignment) override
    {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void release(void* memory) override { std::free(memory); }
};

// One SDK for the process: it also owns Bullet's allocation hooks, which the
// baseline then uses too.
qphys::Sdk& Kit()
{
    static HeapAllocator allocator;
    static qphys::Sdk* sdk = qphys::createSdk(qphys::kInterfaceVersion, allocator, nullptr);
    return *sdk;
}

struct Slot
{
    float x, y, z;
    bool sphere;
};

std::vector<Slot> Slots()
{
    std::vector<Slot> slots;
    for (int i = 0; i < kBodies; ++i)
    {
        const int ix = i % 10, iz = (i / 10) % 10, iy = i / 100;
        slots.push_back({(ix - 4.5f) * 1.0f, 1.0f + iy * 1.0f, (iz - 4.5f) * 1.0f, (i % 2) == 1});
    }
    return slots;
}

// Floor and four walls: centre and half extents.
struct Wall
{
    float x, y, z, hx, hy, hz;
};
const Wall kWalls[] = {{0, -0.5f, 0, 6, 0.5f, 6},
                       {-5.5f, 5, 0, 0.5f, 5, 6},
                       {5.5f, 5, 0, 0.5f, 5, 6},
                       {0, 5, -5.5f, 6, 5, 0.5f},
                       {0, 5, 5.5f, 6, 5, 0.5f}};

struct Pose
{
    float p[3], q[4];
};

// The pile's mean height after the run: both worlds must tell the same story.
double MeanHeight(const std::vector<Pose>& poses)
{
    double sum = 0;
    for (const Pose& pose : poses)
        sum += pose.p[1];
    return sum / static_cast<double>(poses.size());
}

double BulletMeanHeight();

struct CountContacts : qphys::ContactReport
{
    void onContactNotify(const qphys::ContactPair& pair, uint32_t) override { count += pair.pointCount; }
    size_t count = 0;
};

// The world through the kit layer, every actor in report group `group`: the
// seconds its steps took (the building and the release are not timed).
double RunLayer(uint16_t group, std::vector<Pose>& poses, CountContacts& contacts)
{
    qphys::Sdk& sdk = Kit();
    qphys::SceneDesc sceneDesc;
    sceneDesc.gravity = {0, kGravity, 0};
    qphys::Scene* scene = sdk.createScene(sceneDesc);
    qphys::MaterialDesc material;
    material.dynamicFriction = material.staticFriction = kFriction;
    scene->getMaterialFromIndex(0)->loadFromDesc(material);
    scene->setActorGroupPairFlags(2, 2, qphys::kContactStartTouch | qphys::kContactEndTouch | qphys::kContactTouch);
    scene->setUserContactReport(&contacts);
    for (const Wall& w : kWalls)
    {
        qphys::BoxShapeDesc shape;
        shape.dimensions = {w.hx, w.hy, w.hz};
        qphys::ActorDesc desc;
        desc.globalPose.p = {w.x, w.y, w.z};
        desc.shapes = {&shape};
        desc.group = group;
        scene->createActor(desc);
    }
    std::vector<qphys::Actor*> actors;
    qphys::BodyDesc body;
    body.mass = kMass;
    body.massSpaceInertia = {kInertia, kInertia, kInertia};
    body.solverIterationCount = kIterations;
    body.linearDamping = 0;
    body.angularDamping = 0;
    body.sleepLinearVelocity = kSleepLinear;
    body.sleepAngularVelocity = kSleepAngular;
    for (const Slot& s : Slots())
    {
        qphys::BoxShapeDesc box;
        box.dimensions = {kHalf, kHalf, kHalf};
        qphys::SphereShapeDesc ball;
        ball.radius = kHalf;
        qphys::ActorDesc desc;
        desc.globalPose.p = {s.x, s.y, s.z};
        desc.body = &body;
        desc.group = group;
        desc.shapes = {s.sphere ? static_cast<const qphys::ShapeDesc*>(&ball) : &box};
        actors.push_back(scene->createActor(desc));
    }
    contacts.count = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step)
    {
        scene->simulate(kDt);
        scene->fetchResults(true);
        for (size_t i = 0; i < actors.size(); ++i)
        {
            const qphys::Pose pose = actors[i]->getGlobalPose();
            poses[i] = {{pose.p.x, pose.p.y, pose.p.z}, {pose.q.x, pose.q.y, pose.q.z, pose.q.w}};
        }
    }
    benchmark::DoNotOptimize(poses.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sdk.releaseScene(*scene);
    return seconds;
}

// Fails the benchmark when a layer pile's mean height strays from Bullet's.
void CheckHeight(benchmark::State& state, const char* counter, const std::vector<Pose>& poses)
{
    const double height = MeanHeight(poses);
    const double baseline = BulletMeanHeight();
    state.counters[counter] = height / baseline;
    if (!(std::fabs(height / baseline - 1.0) <= kHeightTolerance))
    {
        char message[160];
        std::snprintf(message, sizeof message, "the kit's pile (mean height %.5f) and Bullet's (%.5f) disagree", height,
                      baseline);
        state.SkipWithError(message);
    }
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    return 0.5f * (a->getFriction() + b->getFriction());
}

// The world in plain Bullet calls: the seconds its steps took.
double RunBullet(std::vector<Pose>& poses)
{
    const CalculateCombinedCallback bulletFriction = gCalculateCombinedFrictionCallback;
    gCalculateCombinedFrictionCallback = AverageFriction;
    auto* config = new btDefaultCollisionConfiguration();
    auto* dispatcher = new btCollisionDispatcher(config);
    auto* broadphase = new btDbvtBroadphase();
    auto* solver = new btSequentialImpulseConstraintSolver();
    auto* world = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config);
    world->setGravity(btVector3(0, kGravity, 0));
    world->getSolverInfo().m_numIterations = kIterations;
    const float friction = kFriction;
    std::vector<btCollisionShape*> shapes;
    std::vector<btRigidBody*> bodies;
    for (const Wall& w : kWalls)
    {
        auto* shape = new btBoxShape(btVector3(w.hx, w.hy, w.hz));
        shape->setMargin(kBoxMargin);
        shapes.push_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        info.m_startWorldTransform.setOrigin(btVector3(w.x, w.y, w.z));
        info.m_friction = friction;
        info.m_restitution = 0;
        auto* body = new btRigidBody(info);
        world->addRigidBody(body);
        bodies.push_back(body);
    }
    std::vector<btRigidBody*> dynamic;
    for (const Slot& s : Slots())
    {
        btConvexInternalShape* shape = s.sphere ? static_cast<btConvexInternalShape*>(new btSphereShape(kHalf))
                                                : new btBoxShape(btVector3(kHalf, kHalf, kHalf));
        if (!s.sphere)
            shape->setMargin(kBoxMargin);
        shapes.push_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, shape, btVector3(kInertia, kInertia, kInertia));
        info.m_startWorldTransform.setOrigin(btVector3(s.x, s.y, s.z));
        info.m_linearDamping = 0;
        info.m_angularDamping = 0;
        info.m_friction = friction;
        info.m_restitution = 0;
        auto* body = new btRigidBody(info);
        body->setSleepingThresholds(kSleepLinear, kSleepAngular);
        world->addRigidBody(body);
        bodies.push_back(body);
        dynamic.push_back(body);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step)
    {
        world->stepSimulation(kDt, 0, kDt);
        for (size_t i = 0; i < dynamic.size(); ++i)
        {
            const btTransform& t = dynamic[i]->getWorldTransform();
            const btQuaternion q = t.getRotation();
            poses[i] = {{t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()}, {q.x(), q.y(), q.z(), q.w()}};
        }
    }
    benchmark::DoNotOptimize(poses.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (btRigidBody* body : bodies)
    {
        world->removeRigidBody(body);
        delete body;
    }
    for (btCollisionShape* shape : shapes)
        delete shape;
    delete world;
    delete solver;
    delete broadphase;
    delete dispatcher;
    delete config;
    gCalculateCombinedFrictionCallback = bulletFriction;
    return seconds;
}

// Bullet's pile, run once, untimed: what each layer run is held against.
double BulletMeanHeight()
{
    static const double height = [] {
        Kit();
        std::vector<Pose> poses(kBodies);
        RunBullet(poses);
        return MeanHeight(poses);
    }();
    return height;
}

// Bullet's world, the layer's and the layer's reporting every contact, in
// turn once per iteration, so that the three see the same load.
void BM_Physics3DLayerAgainstBullet(benchmark::State& state)
{
    BulletMeanHeight();
    std::vector<Pose> bulletPoses(kBodies), layerPoses(kBodies), reportingPoses(kBodies);
    CountContacts contacts;
    size_t reports = 0;
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 3, [&](int side, std::vector<double>& into) {
        if (side == 0)
            into.push_back(RunBullet(bulletPoses));
        else if (side == 1)
            into.push_back(RunLayer(0, layerPoses, contacts));
        else
        {
            into.push_back(RunLayer(2, reportingPoses, contacts));
            reports = contacts.count;
        }
    });
    const double bullet = BenchMedian(times[0]);
    state.counters["Bullet ms"] = bullet * 1e3;
    state.counters["layer ms"] = BenchMedian(times[1]) * 1e3;
    state.counters["layer / Bullet"] = BenchMedian(times[1]) / bullet;
    state.counters["layer reporting / Bullet"] = BenchMedian(times[2]) / bullet;
    state.counters["contact_points_reported"] = static_cast<double>(reports);
    state.counters["mean_height"] = MeanHeight(bulletPoses);
    CheckHeight(state, "height_ratio", layerPoses);
    CheckHeight(state, "reporting height_ratio", reportingPoses);
}

BENCHMARK(BM_Physics3DLayerAgainstBullet)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
