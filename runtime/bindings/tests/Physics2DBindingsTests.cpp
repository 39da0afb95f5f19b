// Scripts reach the 2D colliders and joints: polygon paths and their errors,
// primitives, joint value structs passed whole, bool words, the lookup's
// exception for a missing component, and queries over a pendulum scene loaded
// from its stored file.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/bindings/tests/Physics2DBindingsTestFixture.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DModule.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
class Physics2DBindingsTest : public Physics2DWorldBindingsTest
{
protected:
    std::string Run(const char* operation, Object* self, int n = 0, float x = 0, float y = 0)
    {
        ScriptingInvocation call(FixtureClass("Physics2DProbe"), "Run");
        call.arguments.PushString(operation);
        call.arguments.PushObject(self != nullptr ? GetOrCreateManagedWrapper(self) : nullptr);
        call.arguments.PushInt(n);
        call.arguments.PushFloat(x);
        call.arguments.PushFloat(y);
        MonoObject* returned = call.Call();
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }
};
} // namespace

TEST_F(Physics2DBindingsTest, PolygonPathsFromScripts)
{
    Qorta::GameObject* gameObject = NewObject("polygon");
    PolygonCollider2D* polygon = Add<PolygonCollider2D>(gameObject, kClassPolygonCollider2D);
    struct Case
    {
        const char* operation;
        int n;
        float x, y;
        const char* expected;
    } const cases[] = {
        {"GetPath", 0, 0, 0, "count 5"},
        {"GetPath", 1, 0, 0, "ArgumentException: Path 1 does not exist."},
        {"GetPath", -1, 0, 0, "ArgumentException: Path -1 does not exist; negative path index is invalid."},
        {"SetPath", -1, 1, 1, "ArgumentException: Path -1 does not exist; negative path index is invalid."},
        // Out of range: logged, nothing changes, the collider is rebuilt.
        {"SetPath", 5, 1, 1, "paths 1 shapes 1"},
        {"SetPath", 0, 2, 2, "paths 1 shapes 1"},
        {"OverlapPoint", 0, 0.5f, 0.5f, "true"},
        {"OverlapPoint", 0, 1.5f, 1.5f, "false"},
        {"pathCount=", 3, 0, 0, "total 3"},
        {"GetPath", 2, 0, 0, "count 0"},
        {"pathCount=", 0, 0, 0, "total 0"},
        {"points", 0, 0, 0, "count 0"}, // an empty array, never null
        {"SetPath", 0, 1, 1, "paths 1 shapes 1"}, // index 0 of an empty outline adds the path
        {"CreatePrimitive", 2, 1, 1, "total 3"}, // refused: too few sides
        {"CreatePrimitive", 6, 0, 1, "total 3"}, // refused: zero scale
        {"CreatePrimitive", 6, 1, 1, "total 6"},
    };
    for (const Case& c : cases)
    {
        std::string result;
        const std::string output = Output([&] { result = Run(c.operation, polygon, c.n, c.x, c.y); });
        EXPECT_EQ(result, c.expected) << c.operation << " " << c.n;
        if (std::strcmp(c.operation, "SetPath") == 0 && c.n == 5)
        {
            EXPECT_NE(output.find("Failed setting path. Index is out of bounds."), std::string::npos) << output;
        }
        if (std::strcmp(c.operation, "CreatePrimitive") == 0 && c.n == 2)
        {
            EXPECT_NE(output.find("less than two sides"), std::string::npos) << output;
        }
    }
    // A wrapper whose component is gone: the lookup's empty exception, after
    // the argument checks that run before it (a negative path index, the
    // primitive's sides).
    MonoObject* wrapper = GetOrCreateManagedWrapper(polygon);
    DestroyObjectWithChecks(polygon, 0);
    const Case gone[] = {
        {"GetPath", 0, 0, 0, "NullReferenceException: "},
        {"SetPath", 0, 1, 1, "NullReferenceException: "},
        {"SetPath", -1, 1, 1, "ArgumentException: Path -1 does not exist; negative path index is invalid."},
        {"CreatePrimitive", 2, 1, 1, "NullReferenceException: "}, // from the point count read after it
    };
    for (const Case& c : gone)
    {
        std::string result;
        const std::string output = Output([&] {
            ScriptingInvocation call(FixtureClass("Physics2DProbe"), "Run");
            call.arguments.PushString(c.operation);
            call.arguments.PushObject(wrapper);
            call.arguments.PushInt(c.n);
            call.arguments.PushFloat(c.x);
            call.arguments.PushFloat(c.y);
            MonoObject* returned = call.Call();
            result = returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
        });
        EXPECT_EQ(result, c.expected) << "gone: " << c.operation << " " << c.n;
        if (std::strcmp(c.operation, "CreatePrimitive") == 0)
        {
            EXPECT_NE(output.find("less than two sides"), std::string::npos) << output;
        }
    }
}

TEST_F(Physics2DBindingsTest, JointValuesTravelWhole)
{
    Qorta::GameObject* gameObject = NewObject("hinged");
    Add<Rigidbody2D>(gameObject, kClassRigidbody2D);
    HingeJoint2D* hinge = Add<HingeJoint2D>(gameObject, kClassHingeJoint2D);
    DistanceJoint2D* rod = Add<DistanceJoint2D>(gameObject, kClassDistanceJoint2D);
    EXPECT_EQ(Run("limits=", hinge, 0, 30, -30), "limits 30 -30 True");
    // A copy changed and not assigned back leaves the joint alone.
    EXPECT_EQ(Run("motor copy", hinge, 0, 77), "speed 0");
    EXPECT_EQ(Run("suspension new", hinge), "0 0 0");
    EXPECT_EQ(Run("anchor=", hinge, 0, 0.25f, 1), "anchor 0.25");
    EXPECT_EQ(Run("distance=", rod, 0, 0.0f), "distance 0.005");
    EXPECT_EQ(Run("GetReactionForce", rod, 0, 0.00005f), "force 0");
    EXPECT_EQ(Run("distance=", hinge, 0, 1.0f).rfind("InvalidCastException", 0), 0u);

    // A bool word of 2 is true, and the getter gives the stored byte back.
    typedef void (*SetBool)(MonoObject*, int32_t);
    typedef int32_t (*GetBool)(MonoObject*);
    SetBool set = reinterpret_cast<SetBool>(Row("QortaEngine.Joint2D::set_collideConnected"));
    GetBool get = reinterpret_cast<GetBool>(Row("QortaEngine.Joint2D::get_collideConnected"));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(get, nullptr);
    set(GetOrCreateManagedWrapper(hinge), 2);
    EXPECT_TRUE(hinge->GetCollideConnected());
    EXPECT_EQ(get(GetOrCreateManagedWrapper(hinge)), 1);
}

namespace
{
class Physics2DQueryBindingsTest : public Physics2DBindingsTest
{
protected:
    std::string Query(const char* operation, Qorta::GameObject* target, float x, float y)
    {
        ScriptingInvocation call(FixtureClass("Physics2DQueryProbe"), "Run");
        call.arguments.PushString(operation);
        call.arguments.PushObject(target != nullptr ? GetOrCreateManagedWrapper(target) : nullptr);
        call.arguments.PushFloat(x);
        call.arguments.PushFloat(y);
        MonoObject* returned = call.Call();
        return returned != nullptr ? ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str() : "(none)";
    }
    Qorta::GameObject* NewPolygonAt(const char* name, float x, int layer = 0)
    {
        Qorta::GameObject* gameObject = NewObject(name);
        TransformOf(gameObject)->SetLocalPosition(Vector3f(x, 0, 0));
        gameObject->SetLayer(layer);
        Add<PolygonCollider2D>(gameObject, kClassPolygonCollider2D)->CreatePrimitive(4, Vector2f(0.5f, 0.5f), Vector2f());
        return gameObject;
    }
};
} // namespace

TEST_F(Physics2DQueryBindingsTest, QueriesInTheirThreeShapes)
{
    NewPolygonAt("first", 2);
    NewPolygonAt("second", 4);
    NewPolygonAt("third", 6);
    NewPolygonAt("hidden", 10, 2); // layer 2: outside the default mask
    Qorta::GameObject* body = NewPolygonAt("body", 20);
    Rigidbody2D* rigidbody = Add<Rigidbody2D>(body, kClassRigidbody2D);
    struct Case
    {
        const char* operation;
        float x, y;
        const char* expected;
    } const cases[] = {
        {"Raycast miss keeps", 0, 50, "miss 0 null"},
        {"Raycast", 0, 0, "first 1.5 first"},
        {"RaycastAll", 0, 50, "count 0"},
        {"RaycastAll", 0, 0, "count 4"},
        {"RaycastNonAlloc short", 0, 0, "2 first second"},
        {"RaycastNonAlloc null", 0, 0, "ArgumentNullException: Value cannot be null.\nParameter name: results"},
        {"OverlapPoint", 4, 0, "second"},
        {"OverlapPoint", 40, 0, "null"},
        {"OverlapPoint", 10, 0, "null"},
        {"OverlapPoint all layers", 10, 0, "hidden"},
        {"OverlapPointAll", 40, 0, "count 0"},
        {"OverlapPointNonAlloc short", 6, 0, "count 1 True"},
        {"compare dead", 0, 0, "0 0"},
        {"deleteStopsCallbacks", 0, 0, "changeStopsCallbacks True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query(c.operation, nullptr, c.x, c.y), c.expected) << c.operation;

    // The drag hold restores what it changed even when a held body is gone.
    EXPECT_EQ(Query("drag", body, 0, 0), "kinematic True");
    EXPECT_TRUE(rigidbody->GetIsKinematic());
    EXPECT_EQ(Query("release", nullptr, 0, 0), "ok");
    EXPECT_FALSE(rigidbody->GetIsKinematic());
    EXPECT_EQ(Query("drag", body, 0, 0), "kinematic True");
    DestroyObjectWithChecks(rigidbody, 0);
    EXPECT_EQ(Query("release", nullptr, 0, 0), "ok");
    EXPECT_EQ(Query("release", nullptr, 0, 0), "ok");
}

namespace
{
// Query tests over objects loaded from a serialized file: a path-name
// persistent manager of its own and a folder for the written files.
class Physics2DStoredQueryBindingsTest : public Physics2DQueryBindingsTest
{
protected:
    void SetUp() override
    {
        Physics2DQueryBindingsTest::SetUp();
        ASSERT_EQ(PersistentManagerPointer(), nullptr);
        PathNamePersistentManager::Create();
    }
    void TearDown() override
    {
        // Loaded objects detach from their file as they go, so the manager outlives them.
        Physics2DQueryBindingsTest::TearDown();
        PersistentManager::DestroyGlobal();
    }

    TemporaryFolder m_Folder;
};
} // namespace

// The demo's pendulum as a scene holds it: a box hung by a hinge limited to
// +-30 degrees over a concave polygon floor, written to a serialized file,
// read back through the loading path a scene load takes (entered, then awakened
// in class order) after the originals are gone. The loaded box swings within
// its limits, and a script finds it with Physics2D.OverlapPoint wherever it is.
TEST_F(Physics2DStoredQueryBindingsTest, PendulumSwingsWithinItsLimitsAndScriptsFindIt)
{
    Qorta::GameObject* floor = NewObject("Pendulum Floor");
    const Vector2f outline[] = {Vector2f(-6, -5), Vector2f(6, -5), Vector2f(6, -3), Vector2f(3, -3.5f),
                                Vector2f(-3, -3.5f), Vector2f(-6, -3)};
    PolygonCollider2D* floorCollider = Add<PolygonCollider2D>(floor, kClassPolygonCollider2D);
    floorCollider->GetPolygonForEdit().SetOnePath(outline, 6);
    floorCollider->OnPolygonChanged();

    Qorta::GameObject* box = NewObject("Pendulum");
    TransformOf(box)->SetLocalPosition(Vector3f(1.5f, 0, 0));
    Rigidbody2D* body = Add<Rigidbody2D>(box, kClassRigidbody2D);
    BoxCollider2D* boxCollider = Add<BoxCollider2D>(box, kClassBoxCollider2D);
    HingeJoint2D* hinge = Add<HingeJoint2D>(box, kClassHingeJoint2D);
    hinge->SetAnchor(Vector2f(-1.5f, 0));
    hinge->SetConnectedAnchor(Vector2f(0, 0));
    hinge->SetLimits(JointAngleLimit2D{-30, 30});

    SerializedFileWriter writer;
    writer.AddObject(1, *floor);
    writer.AddObject(2, *TransformOf(floor));
    writer.AddObject(3, *floorCollider);
    writer.AddObject(4, *box);
    writer.AddObject(5, *TransformOf(box));
    writer.AddObject(6, *body);
    writer.AddObject(7, *boxCollider);
    writer.AddObject(8, *hinge);
    m_Folder.WriteFile("pendulum", writer.Build());
    DestroyObjectWithChecks(floor, 0);
    DestroyObjectWithChecks(box, 0);
    // Nothing left in the world for the script to find but what is loaded.
    ASSERT_EQ(Query("OverlapPoint", nullptr, 1.5f, 0), "null");

    PersistentManager& persistent = PersistentManagerInstance();
    ASSERT_TRUE(persistent.LoadStreamFromFile("pendulum", m_Folder / "pendulum"));
    DynamicArray<int> instanceIDs;
    ASSERT_EQ(persistent.LoadObjectsForIntegration("pendulum", nullptr, instanceIDs, -1, true, nullptr), 0);
    ASSERT_EQ(instanceIDs.size(), 8u);
    {
        LoadedObjectQueues queues;
        queues.Init(kMemTempAlloc);
        persistent.MovePendingToQueues(queues);
        queues.RegisterAll();
        // A scene's objects are never read from its file again.
        persistent.CloseStream("pendulum");
        queues.AwakeAll(kDidLoadThreaded);
    }

    Qorta::GameObject* loadedFloor = nullptr;
    Qorta::GameObject* loadedBox = nullptr;
    for (int instanceID : instanceIDs)
        if (Qorta::GameObject* object = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID)))
            (std::strcmp(object->GetObjectName(), "Pendulum") == 0 ? loadedBox : loadedFloor) = object;
    ASSERT_NE(loadedFloor, nullptr);
    ASSERT_NE(loadedBox, nullptr);
    ASSERT_TRUE(loadedBox->IsActiveInHierarchy());
    auto* loadedFloorCollider =
        static_cast<PolygonCollider2D*>(loadedFloor->FindComponentExactClass(kClassPolygonCollider2D));
    auto* loadedBody = static_cast<Rigidbody2D*>(loadedBox->FindComponentExactClass(kClassRigidbody2D));
    auto* loadedBoxCollider = static_cast<BoxCollider2D*>(loadedBox->FindComponentExactClass(kClassBoxCollider2D));
    auto* loadedHinge = static_cast<HingeJoint2D*>(loadedBox->FindComponentExactClass(kClassHingeJoint2D));
    ASSERT_NE(loadedFloorCollider, nullptr);
    ASSERT_NE(loadedBody, nullptr);
    ASSERT_NE(loadedBoxCollider, nullptr);
    ASSERT_NE(loadedHinge, nullptr);
    // The concave floor splits into convex pieces again; the box is in the
    // world with its shape on its body, and the hinge holds it to the ground.
    EXPECT_GE(loadedFloorCollider->GetShapeCount(), 2);
    EXPECT_EQ(loadedBoxCollider->GetShapeCount(), 1);
    EXPECT_NEAR(loadedBody->GetPosition().x, 1.5f, 1e-6f);
    EXPECT_TRUE(loadedHinge->GetUseLimits());
    ASSERT_NE(loadedHinge->GetJoint(), nullptr);

    bool reachedLimit = false;
    for (int step = 0; step < 200; ++step)
    {
        GetPhysics2DManager()->FixedUpdate();
        // Within the limit and the library's angular slop.
        ASSERT_LE(std::fabs(loadedHinge->GetJointAngle()), 32.5f) << step;
        reachedLimit = reachedLimit || loadedHinge->GetLimitState() != 0;
        if (step % 50 == 49)
        {
            const Vector2f at = loadedBody->GetPosition();
            EXPECT_EQ(Query("OverlapPoint", nullptr, at.x, at.y), "Pendulum") << step;
        }
    }
    EXPECT_TRUE(reachedLimit);
    // Hanging 1.5 from the hinge: never down to the floor.
    EXPECT_GT(loadedBody->GetPosition().y, -1.0f);
    EXPECT_EQ(Query("OverlapPoint", nullptr, 0, -4), "Pendulum Floor");
}
