// The legacy particle components on game objects: their stored forms and
// load rules, the emitter list and the step that runs the animator and
// queues the renderer, and the renderer leaving and rejoining the scene.
#include "runtime/particles/tests/LegacySceneFixture.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/TypeTree.h"

#include <algorithm>
#include <limits>
#include <gtest/gtest.h>

namespace
{
// The bytes go into a string so that EXPECT_EQ can compare two objects whole and Load can take
// them back. The length is passed because binary data may hold zero bytes, at which a plain C
// string would end.
std::string Stored(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, 0);
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}
// Reads into an object that already exists and overwrites its values. The tests look at the
// clamped values straight after this call, so the load rules must have run by the time it returns.
void Load(Object& object, const std::string& stored)
{
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    ReadObjectFromMemory(object, data, 0);
}
// "name:type" of every node below the root's game object, children in
// brackets, the meta flags that matter in braces.
void Fields(const TypeTree& node, std::string& out)
{
    for (const TypeTree& child : node.m_Children)
    {
        // Skipped at each depth, since the recursion passes through here too; the expected strings
        // then list just the component's own fields.
        if (child.m_Name == "m_GameObject")
            continue;
        out += child.m_Name + ":" + child.m_Type;
        if ((child.m_MetaFlag & 0x800) != 0)
            out += "{800}";
        if ((child.m_MetaFlag & 0x200000) != 0)
            out += "{vector}";
        if (child.m_Version != 1)
            out += "{v" + std::to_string(child.m_Version) + "}";
        // A Vector3f is left closed, which keeps its three floats out of the expected strings.
        // Other types with children are opened by recursion.
        if (!child.m_Children.empty() && child.m_Type != "Vector3f")
        {
            out += "[";
            Fields(child, out);
            out += "]";
        }
        // The space follows each field, the last one in a bracket too, which is why the expected
        // strings read "unsigned int ]" and end in a space.
        out += " ";
    }
}
// Puts the root's version in front when it is not 1: the emitters' strings start with "v2 ", the
// animator's and the collider's have no prefix.
std::string Layout(Object& object)
{
    TypeTree root;
    BuildObjectLayout(object, root, 0);
    std::string out;
    if (root.m_Version != 1)
        out += "v" + std::to_string(root.m_Version) + " ";
    Fields(root, out);
    return out;
}

// The part both emitter kinds share, placed ahead of their own fields. The comparison is on text,
// so it also fixes the order of the fields: moving one in the transfer code changes the stored
// form and fails here.
const char* const kEmitterFields =
    "m_Enabled:bool m_Emit:bool{800} minSize:float{800} maxSize:float{800} minEnergy:float{800} "
    "maxEnergy:float{800} minEmission:float{800} maxEmission:float{800} worldVelocity:Vector3f{800}{vector} "
    "localVelocity:Vector3f{800}{vector} rndVelocity:Vector3f{800}{vector} emitterVelocityScale:float "
    "tangentVelocity:Vector3f{vector} angularVelocity:float{800} rndAngularVelocity:float{800} rndRotation:bool{800} "
    "Simulate in Worldspace?:bool m_OneShot:bool ";
} // namespace

using LegacyComponentTest = LegacySceneTest;

TEST_F(LegacyComponentTest, StoredFormsMatchTheirLayoutsAndClampAtLoad)
{
    Qorta::GameObject* object = NewObject("puff");
    auto* ellipsoid = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
    EXPECT_EQ(Layout(*ellipsoid), std::string("v2 ") + kEmitterFields +
                                      "m_Ellipsoid:Vector3f{800}{vector} m_MinEmitterRange:float ");
    Qorta::GameObject* meshObject = NewObject("mesh");
    auto* mesh = Add<MeshParticleEmitter>(meshObject, kClassMeshParticleEmitter);
    std::string meshLayout = Layout(*mesh);
    // Cut before the mesh reference, so the nodes below that pointer are not compared. Should the
    // name be absent, find gives npos, substr keeps the whole layout, and the check after this one
    // names the cause.
    EXPECT_EQ(meshLayout.substr(0, meshLayout.find("m_Mesh:")),
              std::string("v2 ") + kEmitterFields +
                  "m_InterpolateTriangles:bool m_Systematic:bool m_MinNormalVelocity:float m_MaxNormalVelocity:float ");
    EXPECT_NE(meshLayout.find("m_Mesh:PPtr<Mesh>"), std::string::npos);

    auto* animator = Add<ParticleAnimator>(object, kClassParticleAnimator);
    EXPECT_EQ(Layout(*animator),
              "Does Animate Color?:bool colorAnimation[0]:ColorRGBA{800}{v2}[rgba:unsigned int{800} ] "
              "colorAnimation[1]:ColorRGBA{800}{v2}[rgba:unsigned int{800} ] colorAnimation[2]:ColorRGBA{800}{v2}[rgba:unsigned int{800} ] "
              "colorAnimation[3]:ColorRGBA{800}{v2}[rgba:unsigned int{800} ] colorAnimation[4]:ColorRGBA{800}{v2}[rgba:unsigned int{800} ] "
              "worldRotationAxis:Vector3f{vector} localRotationAxis:Vector3f{vector} sizeGrow:float{800} "
              "rndForce:Vector3f{800}{vector} force:Vector3f{800}{vector} damping:float{800} stopSimulation:bool "
              "autodestruct:bool ");
    auto* collider = Add<WorldParticleCollider>(object, kClassWorldParticleCollider);
    EXPECT_EQ(Layout(*collider), "m_BounceFactor:float m_CollisionEnergyLoss:float "
                                 "m_CollidesWith:BitField{v2}[m_Bits:unsigned int ] m_SendCollisionMessage:bool "
                                 "m_MinKillVelocity:float ");
    auto* renderer = Add<ParticleRenderer>(object, kClassParticleRenderer);
    const std::string rendererLayout = Layout(*renderer);
    // Just this run of fields is searched for, as the full layout holds more than it. The layout
    // is printed on failure because a failed search would otherwise say nothing of what was there.
    EXPECT_NE(rendererLayout.find("m_CameraVelocityScale:float m_StretchParticles:int{800} m_LengthScale:float{800} "
                                  "m_VelocityScale:float m_MaxParticleSize:float UV Animation:UVAnimation[x Tile:int{800} "
                                  "y Tile:int{800} cycles:float{800} ] "),
              std::string::npos)
        << rendererLayout;

    // Round trips keep every value; load rules clamp damping and the sheet.
    ellipsoid->Core().minEmission = 7.0f;
    ellipsoid->Core().ellipsoid = Vector3f(1, 2, 3);
    ellipsoid->Core().oneShot = true;
    auto* copy = Add<EllipsoidParticleEmitter>(NewObject("copy"), kClassEllipsoidParticleEmitter);
    Load(*copy, Stored(*ellipsoid));
    // Comparing the stored bytes covers each stored field at once, including those this test never
    // sets by hand.
    EXPECT_EQ(Stored(*copy), Stored(*ellipsoid));
    EXPECT_EQ(copy->Core().ellipsoid.z, 3.0f);

    struct Case
    {
        // NaN has to load as 1, the upper limit, and not as 0. The last case shows that a value
        // inside the range comes through unchanged.
        float damping, loaded;
    } cases[] = { { 1.5f, 1.0f }, { -2.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { 0.3f, 0.3f } };
    for (const Case& c : cases)
    {
        animator->settings.damping = c.damping;
        // A new animator for each case, so that a load which wrote nothing could not pass on the
        // value left by the case before.
        auto* loaded = Add<ParticleAnimator>(NewObject("loaded"), kClassParticleAnimator);
        Load(*loaded, Stored(*animator));
        EXPECT_EQ(loaded->settings.damping, c.loaded) << c.damping;
    }
    // A stored autodestruct keeps a state that has seen particles.
    animator->SetAutodestruct(true);
    auto* seen = Add<ParticleAnimator>(NewObject("seen"), kClassParticleAnimator);
    Load(*seen, Stored(*animator));
    // The stored flag puts a newly loaded animator in state 1. State 2 is reached in the
    // autodestruct test below, after a step with particles.
    EXPECT_EQ(seen->AutodestructState(), 1);

    // Written straight into the settings, so the bad values stay until CheckConsistency runs. NaN
    // and the negative number both become 0.
    renderer->settings.maxParticleSize = std::numeric_limits<float>::quiet_NaN();
    renderer->settings.cycles = -1.0f;
    renderer->CheckConsistency();
    EXPECT_EQ(renderer->settings.maxParticleSize, 0.0f);
    EXPECT_EQ(renderer->settings.cycles, 0.0f);
    renderer->SetUVAnimationXTile(0);
    EXPECT_EQ(renderer->GetXTile(), 1);
    const Rectf one(0, 0, 1, 1);
    renderer->SetUvTiles(&one, 1);
    EXPECT_EQ(renderer->GetUvTiles().size(), 1u);
    // A negative count clears the tiles set just before and must not be turned into a huge
    // unsigned size.
    renderer->SetUvTiles(&one, -4);
    EXPECT_TRUE(renderer->GetUvTiles().empty());
}

TEST_F(LegacyComponentTest, TheStepEmitsAnimatesAndQueuesTheRenderer)
{
    Qorta::GameObject* object = NewObject("puff");
    auto* emitter = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
    auto* animator = Add<ParticleAnimator>(object, kClassParticleAnimator);
    auto* renderer = Add<ParticleRenderer>(object, kClassParticleRenderer);
    emitter->SetInEmitterList(true);
    // Expects exactly one listed emitter, so a test that leaves its emitter in the list would make
    // this one fail.
    EXPECT_EQ(ParticleEmitter::ListedCount(), 1);

    // Nothing yet: the refresh takes the renderer out of the scene.
    renderer->SetInUpdateList(true);
    Renderer::ProcessUpdateList();
    // Leaving the scene for want of particles is separate from being disabled. The enabled flag
    // must stay set, or the renderer could not return by itself when particles appear.
    EXPECT_FALSE(renderer->IsRenderable());
    EXPECT_TRUE(renderer->GetEnabled());

    emitter->Simulate(0.1f); // 50 per second: 5 particles
    EXPECT_EQ(emitter->GetParticleCount(), 5);
    // The step just queues the renderer; it is ProcessUpdateList, called next, that puts it back
    // into the scene.
    EXPECT_TRUE(renderer->IsInUpdateList());
    Renderer::ProcessUpdateList();
    EXPECT_TRUE(renderer->IsRenderable());
    // The animator aged them by the step (born with 3 + the frame's dt, here 0, + 0.001).
    for (const LegacyParticle& p : emitter->Particles())
        EXPECT_NEAR(p.energy, p.startEnergy + 0.001f - 0.1f, 1e-5f);

    // Emission off and on restarts from where the emitter stands now.
    emitter->SetEmit(false);
    TransformOf(object)->SetWorldPosition(Vector3f(100, 0, 0));
    emitter->SetEmit(true);
    // The object moved 100 units while emission was off. Both positions must be taken anew, since
    // an old previous position would look like a jump of 100 units within one step.
    EXPECT_EQ(emitter->Core().previousPosition.x, 100.0f);
    EXPECT_EQ(emitter->Core().currentPosition.x, 100.0f);

    // stopSimulation freezes the particles while emission goes on.
    animator->settings.stopSimulation = true;
    // A copy, not a reference: the next step adds particles and may move the array's storage.
    const Vector3f before = emitter->Particles()[0].position;
    emitter->Simulate(0.1f);
    // The five from before plus 50 x 0.1 = 5 new ones. New particles go to the end, so index 0 is
    // still the same particle.
    EXPECT_EQ(emitter->GetParticleCount(), 10);
    EXPECT_EQ(emitter->Particles()[0].position.x, before.x);

    // A disabled emitter, or an inactive game object, does nothing.
    emitter->SetEnabled(false);
    emitter->Simulate(0.1f);
    EXPECT_EQ(emitter->GetParticleCount(), 10);

    emitter->OnDeactivate(0);
    EXPECT_EQ(ParticleEmitter::ListedCount(), 0);
    // Deactivation also forgets that the emitter has emitted. ShouldAutodestruct reads this flag,
    // so a leftover true could make an object due as soon as it is active again.
    EXPECT_FALSE(emitter->Info().hadEverEmitted);
}

TEST_F(LegacyComponentTest, WorldSpaceBoundsAreTheParticlesBoxWhateverTheTransform)
{
    // World particles around (1, 2, 3): the world box is their box padded by
    // the largest particle's half diagonal, also under a turned, scaled or
    // flattened transform.
    const Vector3f scales[] = { Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(0, 0, 0), Vector3f(1, 0, 3) };
    for (const Vector3f& scale : scales)
    {
        Qorta::GameObject* object = NewObject("puff");
        TransformOf(object)->SetLocalPosition(Vector3f(5, 0, 0));
        TransformOf(object)->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(0.0f, 0.7853982f, 0.0f)));
        // The scales holding a zero matter most: such a transform has no inverse, so a world box
        // taken into local space and back would be lost.
        TransformOf(object)->SetLocalScale(scale);
        auto* emitter = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
        auto* renderer = Add<ParticleRenderer>(object, kClassParticleRenderer);
        // With the second particle at x = 2 this gives a box centred on x = 1 with extent 1, and
        // no extent in y and z before the padding.
        emitter->EmitOne(Vector3f(0, 2, 3), Vector3f(0, 0, 0), 0.5f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
        emitter->EmitOne(Vector3f(2, 2, 3), Vector3f(0, 0, 0), 0.5f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
        // The padding follows this value and not the particles' own size of 0.5: half the diagonal
        // of a quad of size 1 is 0.7071. The expected extents are therefore 1.7071 in x and 0.7071
        // in y and z.
        emitter->Core().maxSize = 1.0f;
        // Off, so that the step of zero length leaves just the two particles placed by hand.
        emitter->SetEmit(false);
        emitter->Simulate(0.0f); // the step's copies into the bookkeeping
        // The transform and the bounds changed behind the renderer's back, so both are marked
        // before the world box is asked for.
        renderer->MarkTransformInfoDirty();
        renderer->MarkLocalBoundsDirty();
        AABB world;
        renderer->GetWorldAABB(world);
        const float pad = 0.70710677f;
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(world.m_Center[a], (Vector3f(1, 2, 3))[a], 1e-4f) << scale.x << " " << scale.y << " " << a;
            EXPECT_NEAR(world.m_Extent[a], (Vector3f(1, 0, 0))[a] + pad, 1e-4f) << scale.x << " " << scale.y << " " << a;
        }
        DestroyObjectWithChecks(object, 0);
    }
}

TEST_F(LegacyComponentTest, AutodestructNeedsParticlesSeenOrAnEmitterThatStopped)
{
    Qorta::GameObject* object = NewObject("burst");
    auto* emitter = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
    auto* animator = Add<ParticleAnimator>(object, kClassParticleAnimator);
    // Separate from the emitter's own bookkeeping. ShouldAutodestruct combines what the caller
    // passes with the animator's own state, which lets the test change one without the other.
    LegacyParticleInfo info;
    EXPECT_FALSE(animator->ShouldAutodestruct(info));
    animator->SetAutodestruct(true);
    // Never emitted and nothing seen: kept.
    EXPECT_FALSE(animator->ShouldAutodestruct(info));
    info.hadEverEmitted = true;
    EXPECT_TRUE(animator->ShouldAutodestruct(info));
    // In state 1 an emitter that is still emitting keeps the object, even though it has emitted
    // before.
    info.isEmitting = true;
    EXPECT_FALSE(animator->ShouldAutodestruct(info));
    // A burst seen once makes the state 2: due whenever the array empties.
    emitter->Core().oneShot = true;
    emitter->Simulate(0.1f);
    EXPECT_EQ(animator->AutodestructState(), 2);
    // The info still says that it is emitting. In state 2 this no longer holds the object back.
    EXPECT_TRUE(animator->ShouldAutodestruct(info));
    // The one-shot emitter does not burst again while the test holds.
    emitter->ClearParticles();
    emitter->Simulate(0.1f);
    // An empty one-shot emitter normally bursts on its next step, so a count of 0 shows that the
    // autodestruct state stops it.
    EXPECT_EQ(emitter->GetParticleCount(), 0);
}

// A frame shorter than 1e-4 s steps no emitter; a script's Simulate with the
// same time does.
TEST_F(LegacyComponentTest, TinyFramesStepNothingButScriptsStepAnyway)
{
    auto* emitter = Add<EllipsoidParticleEmitter>(NewObject("puff"), kClassEllipsoidParticleEmitter);
    // Needed although the test never calls it: the animator is what lowers the particles' energy,
    // so without it an unchanged energy would prove nothing.
    auto* animator = Add<ParticleAnimator>(emitter->GetGameObjectPtr(), kClassParticleAnimator);
    (void)animator;
    emitter->SetInEmitterList(true);
    ParticleEmitter::UpdateAllWithDeltaTime(0.1f);
    ASSERT_EQ(emitter->GetParticleCount(), 5);
    const float energy = emitter->Particles()[0].energy;
    ParticleEmitter::UpdateAllWithDeltaTime(0.00009f);
    EXPECT_EQ(emitter->Particles()[0].energy, energy);
    // Comparisons with NaN are false, so the check for a minimum time has to be one that NaN
    // fails; otherwise NaN would spread into the energies.
    ParticleEmitter::UpdateAllWithDeltaTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(emitter->Particles()[0].energy, energy);
    emitter->Simulate(0.00009f);
    // Compared exactly, which holds if the time is subtracted once. Floats near 2.9 lie about
    // 2.4e-7 apart, so a step of 0.00009 is not lost to rounding.
    EXPECT_EQ(emitter->Particles()[0].energy, energy - 0.00009f);
}


// The collider's game object answering the collision message by destroying
// the emitter's game object at once: the remaining hits of the step find
// nothing to tell and nothing of the step is touched afterwards.
class LegacyCollisionMessageTest : public LegacySceneTest
{
protected:
    // The handler serves the listeners on both sides of a hit and counts each message. Only the
    // listener on the object named "wall" goes on to destroy the victim, from inside the message,
    // while the emitter's step is still running.
    void RegisterMoreHandlers() override
    {
        RegisterMessageHandler(kClassTestListener, kOnParticleCollision,
                               [](Object* r, int, MessageData&) {
                                   ++Messages();
                                   auto* listener = static_cast<TestListener*>(r);
                                   if (listener->GetGameObjectPtr() != nullptr &&
                                       std::string(listener->GetGameObject().GetObjectName()) == "wall")
                                       DestroyObjectWithChecks(Object::InstanceIDToObjectNoLock(Victim()), 0);
                               },
                               kClassGameObject);
    }
    // Static, because the handler lambda captures nothing and cannot reach the fixture. The count
    // outlives a test, so SetUpWallAndCollider sets it back to zero.
    static int& Messages()
    {
        static int count = 0;
        return count;
    }
    // An instance ID, not a pointer, which the handler looks up when the message arrives. It also
    // outlives a test, so each test sets it before the step.
    static int& Victim()
    {
        static int id = 0;
        return id;
    }
    // The "wall" whose listener the floor's hits name, the floor as the
    // raycast, and the messaging collider with a listener on object.
    void SetUpWallAndCollider(Qorta::GameObject* object)
    {
        // A hit names its collider by instance ID, so the floor is given the ID of the wall's
        // listener.
        m_Floor.collider = Add<TestListener>(NewObject("wall"), kClassTestListener)->GetInstanceID();
        SetIRaycastInstance(&m_Floor);
        Add<TestListener>(object, kClassTestListener);
        Add<WorldParticleCollider>(object, kClassWorldParticleCollider)->settings.sendCollisionMessage = true;
        Messages() = 0;
    }
    void TearDown() override
    {
        // The raycast instance is global and points into this fixture, so it must be cleared
        // before m_Floor goes away with it.
        SetIRaycastInstance(nullptr);
        LegacySceneTest::TearDown();
    }
    LegacyFloorRaycast m_Floor;
};

TEST_F(LegacyCollisionMessageTest, DestroyingTheEmitterFromTheMessageEndsTheStep)
{
    Qorta::GameObject* object = NewObject("puff");
    auto* emitter = Add<EllipsoidParticleEmitter>(object, kClassEllipsoidParticleEmitter);
    SetUpWallAndCollider(object);
    emitter->SetEmit(false);
    emitter->SetInEmitterList(true);
    for (int i = 0; i < 3; ++i)
        emitter->EmitOne(Vector3f(float(i), -0.01f, 0), Vector3f(0, -10, 0), 0.1f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    // Taken now because object is a dangling pointer after the step; the ID can still be looked
    // up, and gives null.
    const int objectID = object->GetInstanceID();
    Victim() = objectID;
    // There is no animator here, so nothing moves the particles. Each counts as having come from y
    // = -0.01 + 10 x 0.01 = 0.09 during the step, and so has crossed the floor at 0.
    ParticleEmitter::UpdateAllWithDeltaTime(0.01f);
    // The first hit's pair went out; then the emitter was gone.
    EXPECT_EQ(Messages(), 2);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(objectID), nullptr);
    EXPECT_EQ(ParticleEmitter::ListedCount(), 0);
}

// The list holds child, parent and later, in this order. Destroying the parent while it is being
// stepped removes the first two entries, so later moves to the front. A walk that simply went on
// at index 2 would pass over it.
TEST_F(LegacyCollisionMessageTest, DestroyingEarlierEmittersFromTheMessageSkipsNoLaterOne)
{
    // The first emitter's game object is a child of the second's: the message
    // to the second destroys both.
    Qorta::GameObject* parent = NewObject("puff");
    Qorta::GameObject* child = NewObject("earlier");
    TransformOf(child)->SetParent(TransformOf(parent));
    Qorta::GameObject* later = NewObject("later");
    ParticleEmitter* emitters[3];
    Qorta::GameObject* objects[3] = { child, parent, later };
    for (int i = 0; i < 3; ++i)
    {
        emitters[i] = Add<EllipsoidParticleEmitter>(objects[i], kClassEllipsoidParticleEmitter);
        Add<ParticleAnimator>(objects[i], kClassParticleAnimator);
        emitters[i]->SetEmit(false);
        emitters[i]->SetInEmitterList(true);
    }
    SetUpWallAndCollider(parent);
    // This emitter has an animator, so the particle starts above the floor and the step itself
    // carries it across: 0.05 - 10 x 0.01 = -0.05.
    emitters[1]->EmitOne(Vector3f(0, 0.05f, 0), Vector3f(0, -10, 0), 0.1f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    // At rest, high above the floor and without a collider: its energy changes only if its emitter
    // is stepped.
    emitters[2]->EmitOne(Vector3f(0, 5, 0), Vector3f(0, 0, 0), 0.1f, 5.0f, ColorRGBA32(), 0.0f, 0.0f);
    Victim() = parent->GetInstanceID();
    ParticleEmitter::UpdateAllWithDeltaTime(0.01f);
    EXPECT_EQ(Messages(), 2);
    // Asserted, not just expected: if the third emitter had gone too, the lines below would read a
    // destroyed object.
    ASSERT_EQ(ParticleEmitter::ListedCount(), 1);
    ASSERT_EQ(emitters[2]->GetParticleCount(), 1);
    // One step's worth of energy is gone, so the emitter was neither skipped nor stepped twice.
    EXPECT_FLOAT_EQ(emitters[2]->Particles()[0].energy, 5.0f - 0.01f);
}

// A mesh filter hands its mesh to the mesh emitter beside it, which then
// emits on the mesh's vertices in order, scaled by the world scale.
class LegacyMeshEmitterTest : public LegacySceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        LegacySceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == Mesh::kClassID || c.classID == kClassMeshFilter;
                                      }),
                       standIns.end());
        RegisterClass_Mesh();
        RegisterClass_MeshFilter();
    }
    // The emitter class is initialised after the base fixture is up and cleaned up before it comes
    // down, in the reverse order.
    void SetUp() override
    {
        LegacySceneTest::SetUp();
        MeshParticleEmitter::InitializeClass();
    }
    void TearDown() override
    {
        MeshParticleEmitter::CleanupClass();
        LegacySceneTest::TearDown();
    }
};

TEST_F(LegacyMeshEmitterTest, TheFilterHandsItsMeshToTheEmitter)
{
    Qorta::GameObject* object = NewObject("mesh puff");
    TransformOf(object)->SetLocalScale(Vector3f(2, 2, 2));
    auto* emitter = Add<MeshParticleEmitter>(object, kClassMeshParticleEmitter);
    auto* filter = Add<MeshFilter>(object, kClassMeshFilter);
    Mesh* mesh = Mesh::CreateForEngine();
    const Vector3f positions[3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    mesh->SetVertices(positions, 3);
    const uint32_t indices[3] = { 0, 1, 2 };
    mesh->SetTrianglesFromScript(indices, 3, 0, kPrimitiveTriangles);
    // The emitter is already on the object when the mesh is set, and nothing in this test gives it
    // the mesh directly. The check that follows can pass only if the filter passed it on.
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(emitter->GetMesh().GetInstanceID(), mesh->GetInstanceID());

    emitter->Core().systematic = true;
    // The particles stay in the emitter's space, yet the scale of 2 is still applied to them:
    // vertex (1, 0, 0) gives (2, 0, 0).
    emitter->Core().useWorldSpace = false;
    emitter->EmitFromScript(4);
    ASSERT_EQ(emitter->GetParticleCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // Four particles on three vertices: the fourth starts over at vertex 0.
        const Vector3f expected = positions[i % 3] * 2.0f;
        EXPECT_EQ(emitter->Particles()[size_t(i)].position.x, expected.x) << i;
        EXPECT_EQ(emitter->Particles()[size_t(i)].position.y, expected.y) << i;
    }
}
