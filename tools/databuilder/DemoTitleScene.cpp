// The demo's first scene ("Assets/Scenes/Title.scene"): its cubes, door,
// batches, pendulum, fountain, text and line, bent strip, lit wall, halo
// light and the scripted and sensor objects.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/AvatarBuilder.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/core/curves/AnimationCurve.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Halo.h"
#include "runtime/render/LensFlare.h"
#include "runtime/render/lights/Light.h"
#include "runtime/text/Font.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "tools/writers/BentStripAnimator.h"
#include "tools/writers/DemoCubeMesh.h"
#include "tools/writers/DemoTurningClip.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using namespace DataFolderParts;

// Fills the simulation that the system already holds, so modules and values not named here keep
// what they had. The floor may be null: the fountain then runs without collisions. AddDemoFountain
// passes the transform of an otherwise empty object, whose plane the particles bounce on. It has
// to run before the system is written, since it changes the object in memory.
void SetDemoFountainSettings(ParticleSystem& system, Transform* floor)
{
    ParticleSimulation& sim = system.GetSimulation();
    sim.settings.looping = true;
    sim.emission.rate.SetScalar(50.0f);
    sim.initial.startSpeed.SetScalar(2.0f);
    // At 50 particles a second and 2 seconds of life, about 50 * 2 = 100 particles are alive once
    // the fountain has settled.
    sim.initial.startLifetime.SetScalar(2.0f);
    sim.initial.startSize.SetScalar(0.3f);
    sim.initial.gravityModifier = 0.3f;
    // Unturned quads: the stored rotation's default is a whole radian.
    sim.initial.startRotation.SetScalar(0.0f);
    // The kind of shape is not chosen here, so the angle and radius apply to whatever shape the
    // module already holds.
    sim.shape.angle = 25.0f;
    sim.shape.radius = 0.1f;
    sim.color.SetEnabled(true);
    // The keys below go into maxGradient alone, so the state has to be one that reads that
    // gradient.
    sim.color.gradient.minMaxState = 1;
    // Both key lists run over the particle's life from 0 to 1. Halfway the colour is (1, 0.5, 0)
    // and the alpha 0.5, so a particle is orange and half faded before it vanishes in red.
    const GradientColorKey yellowToRed[2] = { { ColorRGBAf(1, 1, 0, 1), 0.0f }, { ColorRGBAf(1, 0, 0, 1), 1.0f } };
    const GradientAlphaKey fade[2] = { { 1.0f, 0.0f }, { 0.0f, 1.0f } };
    sim.color.gradient.maxGradient.SetKeys(yellowToRed, 2, fade, 2);
    sim.size.SetEnabled(true);
    AnimationCurve& shrink = sim.size.curve.GetMaxCurve();
    // The curve's existing keys go first; left in place, they would mix with the two added here
    // and bend the line.
    shrink.GetKeys().clear();
    // The tangents equal the slope between the keys, (0.3 - 1) / (1 - 0) = -0.7, which makes the
    // curve a straight line. At half life the factor is 0.65, so a particle of start size 0.3
    // measures 0.195. When a key's value changes, the tangents must follow or the line turns into
    // a wave.
    shrink.AddKey(Keyframe(0.0f, 1.0f, -0.7f, -0.7f));
    shrink.AddKey(Keyframe(1.0f, 0.3f, -0.7f, -0.7f));
    sim.size.curve.SetState(kMinMaxCurve);
    // The plane slot below is written even for a null floor, but the module is then off and does
    // not use it.
    sim.collision.SetEnabled(floor != nullptr);
    sim.collision.planes[0] = PPtr<Transform>(floor);
    // Half of the speed into the plane is kept on a bounce.
    sim.collision.bounce = 0.5f;
}

namespace DataFolderParts
{
// The first scene's fountain (DataFolderFountain) with the demo fountain's
// settings, drawn with the particle material.
void AddDemoFountain(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Qorta::Material* material)
{
    // Both classes are needed, the second to draw the particles. The test comes first, so when one
    // is missing neither the fountain nor its floor is added.
    if (Object::FindClassRecord(kClassParticleSystem) == nullptr ||
        Object::FindClassRecord(kClassParticleSystemRenderer) == nullptr)
        return;
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents("Fountain", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    roots.push_back(gameObject);
    Transform* transform = gameObject->FindTransformComponent();
    transform->SetLocalPosition(DataFolderFountain::Position());
    transform->SetLocalRotation(DataFolderFountain::Rotation());
    // A bare transform is enough, because the collision module reads its position and up direction
    // as a plane. There is no collider, so physics bodies do not meet this floor.
    Qorta::GameObject* floor = NewGameObjectWithComponents("Fountain Floor", "Transform", nullptr);
    roots.push_back(floor);
    floor->FindTransformComponent()->SetLocalPosition(DataFolderFountain::FloorPosition());
    // The floor has to exist by now, because its transform becomes the collision plane.
    SetDemoFountainSettings(*static_cast<ParticleSystem*>(gameObject->FindComponentExactClass(kClassParticleSystem)),
                            floor->FindTransformComponent());
    auto* renderer = static_cast<ParticleSystemRenderer*>(gameObject->FindComponentExactClass(kClassParticleSystemRenderer));
    // The slot count is set to 1 before slot 0 is filled, an order the other renderers in the
    // scene follow too. With a null material the renderer keeps the slots it was made with.
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    // Both objects are written last, when the fountain's settings already point at the floor's
    // transform; a change made after the write would not reach the file.
    WriteGameObject(writer, localID, *gameObject);
    WriteGameObject(writer, localID, *floor);
}

// The particle collision probe (DataFolderParticleCollisionProbe): a spray
// pointed down (its z axis turned onto -y) over a box collider, both with the
// probe's script.
void AddDemoParticleCollisionProbe(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                                   const SaveObjects& save)
{
    using P = DataFolderParticleCollisionProbe;
    // The probe script is what the group is there for, so without it nothing is added. The breaker
    // script further down is optional.
    MonoScript* probe = ScriptNamed(save, "DemoParticleCollisionProbe");
    if (probe == nullptr || Object::FindClassRecord(kClassParticleSystem) == nullptr ||
        Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    Qorta::GameObject* spray = NewGameObjectWithComponents("Collision Spray", "Transform", "ParticleSystem", nullptr);
    Qorta::GameObject* floor = NewGameObjectWithComponents("Collision Spray Floor", "Transform", "BoxCollider", nullptr);
    spray->FindTransformComponent()->SetLocalPosition(P::Position());
    // The two numbers are the sine and cosine of 45 degrees, because a quaternion stores half of
    // the turn, here 90 degrees about x.
    spray->FindTransformComponent()->SetLocalRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
    // The box's position is its centre, so half its thickness is added to the drop to put its top
    // face exactly kDrop below the spray. For a drop of 2 and a thickness of 0.5, the centre would
    // lie 2.25 below and the top 2 below.
    floor->FindTransformComponent()->SetLocalPosition(P::Position() -
                                                      Vector3f(0.0f, P::kDrop + P::FloorSize().y * 0.5f, 0.0f));
    static_cast<BoxCollider*>(floor->FindComponentExactClass(kClassBoxCollider))->SetSize(P::FloorSize());
    ParticleSimulation& sim = static_cast<ParticleSystem*>(spray->FindComponentExactClass(kClassParticleSystem))->GetSimulation();
    sim.settings.looping = true;
    // Particles are simulated apart from the spray's transform, so those already in the air stay
    // on their path if the spray moves.
    sim.settings.moveWithTransform = false;
    sim.emission.rate.SetScalar(P::kRate);
    sim.initial.startSpeed.SetScalar(P::kSpeed);
    // With gravity off, a particle covers kSpeed units in its one second of life. kSpeed must stay
    // above kDrop, or the particles die before they reach the floor and no collision is reported.
    sim.initial.startLifetime.SetScalar(1.0f);
    sim.initial.startSize.SetScalar(0.05f);
    sim.initial.gravityModifier = 0.0f;
    // With the shape off, the particles leave along the spray's z axis without spreading, so they
    // go straight down onto the box.
    sim.shape.SetEnabled(false);
    sim.collision.SetEnabled(true);
    // World collisions test against the scene's colliders, which is why this floor has a
    // BoxCollider while the fountain's floor is a bare transform used as a plane.
    sim.collision.type = CollisionModule::kWorld;
    sim.collision.quality = 0;
    // Without this flag the particles would still collide, but the scripts on the two objects
    // would not be told.
    sim.collision.collisionMessages = true;
    AddScript(*spray, *probe);
    // The breaker goes on the spray alone, after the probe. When it was not made, the probe still
    // runs by itself.
    if (MonoScript* breaker = ScriptNamed(save, "DemoParticleCollisionBreaker"))
        AddScript(*spray, *breaker);
    AddScript(*floor, *probe);
    for (Qorta::GameObject* gameObject : {spray, floor})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's pendulum: a box on a 2D body hung from the ground by a
// hinge limited to 30 degrees either way, over a concave polygon floor.
void AddDemoPendulum(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Sprite* sprite, Qorta::Material* spriteMaterial)
{
    // Without the hinge or the polygon collider the whole pendulum is left out, its floor
    // included.
    if (Object::FindClassRecord(kClassHingeJoint2D) == nullptr || Object::FindClassRecord(kClassPolygonCollider2D) == nullptr)
        return;
    Qorta::GameObject* floor = NewGameObjectWithComponents("Pendulum Floor", "Transform", "PolygonCollider2D", nullptr);
    // The corners run counterclockwise from the lower left, and the last joins the first. The top
    // lies at -3 at the two ends and sinks to -3.5 between x = -3 and x = 3, which gives a shallow
    // tray; the corners at x = -3 and 3 are the ones that make the outline concave.
    const Vector2f outline[] = {Vector2f(-6, -5), Vector2f(6, -5), Vector2f(6, -3), Vector2f(3, -3.5f),
                                Vector2f(-3, -3.5f), Vector2f(-6, -3)};
    // The 6 is the number of corners in outline and has to change with them.
    static_cast<PolygonCollider2D*>(floor->FindComponentExactClass(kClassPolygonCollider2D))
        ->GetPolygonForEdit()
        .SetOnePath(outline, 6);
    // The swinging box shows the demo sprite where sprite renderers exist.
    const bool drawn = sprite != nullptr && Object::FindClassRecord(kClassSpriteRenderer) != nullptr;
    // The two calls differ in the SpriteRenderer alone, so the pendulum swings the same with and
    // without a picture.
    Qorta::GameObject* box =
        drawn ? NewGameObjectWithComponents("Pendulum", "Transform", "Rigidbody2D", "BoxCollider2D", "HingeJoint2D",
                                            "SpriteRenderer", nullptr)
              : NewGameObjectWithComponents("Pendulum", "Transform", "Rigidbody2D", "BoxCollider2D", "HingeJoint2D", nullptr);
    if (drawn)
    {
        auto* renderer = static_cast<SpriteRenderer*>(box->FindComponentExactClass(kClassSpriteRenderer));
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
        // Without a sprite material the renderer keeps its own slots but still holds the sprite.
        if (spriteMaterial != nullptr)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(spriteMaterial));
        }
    }
    box->FindTransformComponent()->SetLocalPosition(Vector3f(1.5f, 0.0f, 0.0f));
    auto* hinge = static_cast<HingeJoint2D*>(box->FindComponentExactClass(kClassHingeJoint2D));
    // The anchor is local to the box: its centre at x = 1.5 and the anchor at -1.5 put the pivot
    // at the world origin. No connected body is set, so the connected anchor is a world point,
    // also (0, 0). Because the two agree at the start, the joint does not jerk the box into place.
    // The box's position and this anchor have to be moved together.
    hinge->SetAnchor(Vector2f(-1.5f, 0.0f));
    hinge->SetConnectedAnchor(Vector2f(0.0f, 0.0f));
    // The arm is 1.5 long and starts level, so at 30 degrees the box's centre is 1.5 * sin 30 =
    // 0.75 below the pivot, well above the floor's surface at -3.5.
    hinge->SetLimits(JointAngleLimit2D{-30.0f, 30.0f});
    for (Qorta::GameObject* gameObject : {floor, box})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's cube: its mesh, then a game object that draws it with the
// diffuse material (when there is one).
void AddDemoCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material)
{
    // Without mesh renderers nothing is added, not even the physics floor at the end, although
    // that floor is not drawn.
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    // The mesh gets its ID and is written ahead of the objects that refer to it. The ground, the
    // floor's collider and the falling cube below share this one mesh.
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* gameObject = NewGameObjectWithComponents("Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(gameObject);
    gameObject->FindTransformComponent()->SetLocalPosition(DataFolderDemoFrame::CubePosition());
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    // Without a material the cube is still added and keeps its mesh.
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *gameObject);

    // The ground under the cube: the same mesh, flattened.
    Qorta::GameObject* ground = NewGameObjectWithComponents("Demo Ground", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(ground);
    ground->FindTransformComponent()->SetLocalPosition(DataFolderDemoFrame::GroundPosition());
    // Scale alone flattens the cube, so no second mesh has to be stored.
    ground->FindTransformComponent()->SetLocalScale(DataFolderDemoFrame::GroundScale());
    static_cast<MeshFilter*>(ground->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(ground->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *ground);

    // A copy that falls onto a floor under 3D physics.
    if (Object::FindClassRecord(kClassRigidbody) == nullptr)
        return;
    // The floor collides with the hull of the demo's cube mesh, scaled to its
    // size: a box landing on the inner diagonal of a triangle face would be
    // pushed aside by Bullet's one-point triangle contacts.
    Qorta::GameObject* floor = NewGameObjectWithComponents("Floor", "Transform", "MeshCollider", nullptr);
    // This floor has no mesh filter or renderer: it is there for physics and is not drawn. The
    // visible ground above has no collider, so the falling cube does not land on that.
    floor->FindTransformComponent()->SetLocalPosition(DataFolderFallingCube::FloorPosition());
    floor->FindTransformComponent()->SetLocalScale(DataFolderFallingCube::FloorSize());
    MeshCollider* floorCollider = static_cast<MeshCollider*>(floor->FindComponentExactClass(kClassMeshCollider));
    // Convex is chosen before the mesh is handed over, so the collider already knows to use a hull
    // when the mesh arrives.
    floorCollider->SetConvex(true);
    floorCollider->SetSharedMesh(PPtr<Mesh>(cube));
    // The box collider's size and the body's mass are not set here, so both stay at their
    // defaults.
    Qorta::GameObject* falling = NewGameObjectWithComponents("Falling Cube", "Transform", "MeshFilter", "MeshRenderer",
                                                             "BoxCollider", "Rigidbody", nullptr);
    falling->FindTransformComponent()->SetLocalPosition(DataFolderFallingCube::Start());
    static_cast<MeshFilter*>(falling->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(falling->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    // These two are listed and written apart from the cube and the ground, which are already in
    // the file when the Rigidbody test above returns early.
    for (Qorta::GameObject* added : {floor, falling})
    {
        roots.push_back(added);
        WriteGameObject(writer, localID, *added);
    }
}

// The first scene's door on a hinge, pushed open by a falling box (see
// DataFolderDoor); the cube mesh is the demo cube's.
void AddDemoDoor(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material)
{
    using D = DataFolderDoor;
    // A missing hinge or mesh renderer class drops the whole group, since the door is held up by
    // its hinge and the pusher has no purpose without the door.
    if (Object::FindClassRecord(kClassHingeJoint) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    // The mesh is made anew here, so the door group has its own mesh asset with its own ID. The
    // door and the box that hits it share it.
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    // A null joint ends the component list early.
    auto drawnBody = [&](const char* name, const Vector3f& position, const Vector3f& scale, float mass, const char* joint) {
        Qorta::GameObject* body = NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", "BoxCollider",
                                                              "Rigidbody", joint, nullptr);
        body->FindTransformComponent()->SetLocalPosition(position);
        // One scale sizes both the drawn mesh and the box collider, whose own size is left alone,
        // so the two grow together.
        body->FindTransformComponent()->SetLocalScale(scale);
        static_cast<MeshFilter*>(body->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        if (material != nullptr)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(body->FindComponentExactClass(kClassMeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
        // The mass is passed in per body, because the ratio between door and box decides how
        // easily the box pushes the door over.
        static_cast<Rigidbody*>(body->FindComponentExactClass(kClassRigidbody))->SetMass(mass);
        return body;
    };
    Qorta::GameObject* door = drawnBody("Door", D::DoorCenter(), D::DoorSize(), D::kDoorMass, "HingeJoint");
    // The hinge's anchor and axis are given in the door's own space, so they turn with it when the
    // door is rotated.
    door->FindTransformComponent()->SetLocalRotation(D::Rotation());
    auto* hinge = static_cast<HingeJoint*>(door->FindComponentExactClass(kClassHingeJoint));
    // In the door's local space (scaled): the middle of its lower edge.
    hinge->SetAnchor(Vector3f(0.0f, -0.5f, 0.0f));
    // The limits below run from 0 to kLimit, so from its starting pose the door can turn one way
    // about this axis. Flipping the sign of the axis would make it open the other way.
    hinge->SetAxis(Vector3f(0.0f, 0.0f, -1.0f));
    JointLimits limits;
    // Angles are in degrees and count from the pose in which the door starts, so 0 keeps it from
    // swinging back past that pose.
    limits.min = 0.0f;
    limits.max = D::kLimit;
    hinge->SetLimits(limits);
    // Setting the limits does not switch them on; without this flag the door could swing past
    // kLimit.
    hinge->SetUseLimits(true);
    const float box = D::kBoxSize;
    Qorta::GameObject* pusher = drawnBody("Door Box", D::BoxStart(), Vector3f(box, box, box), D::kBoxMass, nullptr);
    // The catch and the wall have a collider but no Rigidbody, so they stay put when they are hit.
    // They carry no mesh, so SetSize gives them their size and their scale is left at its default.
    Qorta::GameObject* stop = NewGameObjectWithComponents("Door Catch", "Transform", "BoxCollider", nullptr);
    stop->FindTransformComponent()->SetLocalPosition(D::CatchCenter());
    static_cast<BoxCollider*>(stop->FindComponentExactClass(kClassBoxCollider))->SetSize(D::CatchSize());
    Qorta::GameObject* wall = NewGameObjectWithComponents("Door Wall", "Transform", "BoxCollider", nullptr);
    wall->FindTransformComponent()->SetLocalPosition(D::WallCenter());
    static_cast<BoxCollider*>(wall->FindComponentExactClass(kClassBoxCollider))->SetSize(D::WallSize());
    for (Qorta::GameObject* added : {door, pusher, stop, wall})
    {
        roots.push_back(added);
        WriteGameObject(writer, localID, *added);
    }
}

// The first scene's wall for the point and spot lights (layer-limited, so
// that they light nothing else), and the small boxes whose shadows they
// throw onto it.
void AddDemoLitWall(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, Qorta::Material* material, int shadowType)
{
    // Both classes are needed: the wall is there to show these lights, and the lights reach no
    // other layer.
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr || Object::FindClassRecord(kClassLight) == nullptr)
        return;
    // The wall and both casters share this mesh and differ in position and scale.
    Mesh* mesh = NewDemoCubeMesh();
    assets.push_back(mesh);
    writer.AddObject(++localID, *mesh);
    Qorta::GameObject* wall = NewGameObjectWithComponents("Lit Wall", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The wall, the casters and the lights' culling masks below use the same layer number. A wall
    // or caster moved to another layer would drop out of what these lights reach.
    wall->SetLayer(DataFolderLitWall::kLayer);
    wall->FindTransformComponent()->SetLocalPosition(DataFolderLitWall::WallCenter());
    wall->FindTransformComponent()->SetLocalScale(DataFolderLitWall::WallScale());
    static_cast<MeshFilter*>(wall->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(wall->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    // Collects the wall, then the casters, then the lights; one loop at the end lists and writes
    // them in that order.
    std::vector<Qorta::GameObject*> added{wall};
    // One row per caster: a name, a centre and a side length. Another box for the shadows needs
    // just another row.
    const struct
    {
        const char* name;
        Vector3f position;
        float size;
    } casters[] = {{"Wall Point Caster", DataFolderLitWall::PointCasterPosition(), DataFolderLitWall::kPointCasterSize},
                   {"Wall Spot Caster", DataFolderLitWall::SpotCasterPosition(), DataFolderLitWall::kSpotCasterSize}};
    for (const auto& entry : casters)
    {
        Qorta::GameObject* caster =
            NewGameObjectWithComponents(entry.name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        caster->SetLayer(DataFolderLitWall::kLayer);
        caster->FindTransformComponent()->SetLocalPosition(entry.position);
        // One number scales the three axes, so the casters stay cubes.
        caster->FindTransformComponent()->SetLocalScale(Vector3f(entry.size, entry.size, entry.size));
        static_cast<MeshFilter*>(caster->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(mesh));
        if (material != nullptr)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(caster->FindComponentExactClass(kClassMeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
        added.push_back(caster);
    }
    // One row per light. The point and the spot light go through the same steps in the loop, so
    // what differs between them has to stand in this table.
    const struct
    {
        const char* name;
        int type;
        Vector3f position;
        ColorRGBAf color;
        float intensity, range;
    } lights[] = {{"Wall Point Light", kLightPoint, DataFolderLitWall::PointPosition(), DataFolderLitWall::PointColor(),
                   DataFolderLitWall::kPointIntensity, DataFolderLitWall::kPointRange},
                  {"Wall Spot Light", kLightSpot, DataFolderLitWall::SpotPosition(), DataFolderLitWall::SpotColor(),
                   DataFolderLitWall::kSpotIntensity, DataFolderLitWall::kSpotRange}};
    for (const auto& entry : lights)
    {
        Qorta::GameObject* gameObject = NewGameObjectWithComponents(entry.name, "Transform", "Light", nullptr);
        gameObject->FindTransformComponent()->SetLocalPosition(entry.position);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight));
        // The reset comes before the setters, or it would undo them.
        light->ResetToDefaults();
        light->SetType(entry.type);
        light->SetColor(entry.color);
        light->SetIntensity(entry.intensity);
        light->SetRange(entry.range);
        // Set on both lights, though the cone's angle matters for the spot light alone.
        light->SetSpotAngle(DataFolderLitWall::kSpotAngle);
        // The mask holds one bit per layer. For a layer number of 8, 1u << 8 = 256 sets bit 8 and
        // leaves the others clear, so the light reaches that layer alone.
        light->SetCullingMask(1u << DataFolderLitWall::kLayer);
        // The caller chooses the shadows for both lights at once. With 0 there are none, and the
        // casters then leave no shadow on the wall.
        light->SetShadowType(shadowType);
        light->SetEnabledStored(true);
        added.push_back(gameObject);
    }
    for (Qorta::GameObject* gameObject : added)
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The first scene's glowing light: "Halo Light", a short-range point light
// on the sky low in the frame with a halo and a flare of two elements (layout
// 2 over a soft disc the builder draws); "Main Camera" draws flares through
// its FlareLayer (AddSceneCamera).
// The scene's HaloManager is written first, so that the light finds it.
void AddDemoHaloLight(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets)
{
    // The flare layer is not made here, but the main camera needs one to draw the flare, so its
    // class is tested along with the three that are used.
    if (Object::FindClassRecord(kClassLight) == nullptr || Object::FindClassRecord(kClassHaloManager) == nullptr ||
        Object::FindClassRecord(kClassFlare) == nullptr || Object::FindClassRecord(kClassFlareLayer) == nullptr)
        return;
    Object* manager = Object::CreateByClassID(kClassHaloManager, 0, kMemManager, kCreateObjectDefault);
    Texture2D* disc = NewTexture2D(kMemTexture, kCreateObjectDefault);
    auto* flare = static_cast<Flare*>(Object::CreateByClassID(kClassFlare, 0, kMemBaseObject, kCreateObjectDefault));
    // Tested before the first asset is listed or written, so a failed creation cannot leave a
    // flare in the file without its texture.
    if (manager == nullptr || disc == nullptr || flare == nullptr)
        return;
    assets.push_back(manager);
    writer.AddObject(++localID, *manager);

    const int size = DataFolderHaloLight::kDiscSize;
    disc->SetObjectName("Flare Disc");
    // This format takes four bytes a texel, which the index arithmetic below relies on.
    disc->ResetFormatAndSize(size, size, kTexFormatRGBA32, 0, 1, 0);
    disc->SetWrapMode(1);
    if (uint8_t* texels = disc->GetRawImageData())
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The added 0.5 measures from the texel's centre, which keeps the disc symmetric.
                // With a size of 4, x = 0 to 3 gives dx = -0.75, -0.25, 0.25 and 0.75.
                const float half = size * 0.5f;
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                const float r2 = dx * dx + dy * dy;
                // The squared distance is enough, so no root is taken. For a size of 4 the corner
                // has r2 = 1.125 and becomes 0, while a texel next to the middle has r2 = 0.125
                // and becomes 0.875 * 255 + 0.5 = 223.6, cut to 223. Outside the circle 1 - r2 is
                // negative, and a negative float must not reach the cast to an unsigned byte.
                const uint8_t value = r2 >= 1.0f ? 0 : (uint8_t)((1.0f - r2) * 255.0f + 0.5f);
                uint8_t* texel = texels + ((size_t)y * size + x) * 4;
                // The alpha falls off together with the colour, so the disc's edge fades out in
                // both.
                texel[0] = texel[1] = texel[2] = texel[3] = value;
            }
    assets.push_back(disc);
    // The disc is written before the flare, which refers to it.
    writer.AddObject(++localID, *disc);

    flare->ResetToDefaults();
    flare->SetObjectName("Halo Light Flare");
    flare->m_FlareTexture = PPtr<Texture>(disc);
    flare->m_TextureLayout = 2;
    flare->m_UseFog = false;
    // The two elements are made first, and the loop then fills them in place through a reference.
    flare->m_Elements.assign(2, FlareElement());
    for (int i = 0; i < 2; ++i)
    {
        FlareElement& element = flare->m_Elements[size_t(i)];
        element.m_Position = DataFolderHaloLight::ElementPosition(i);
        element.m_Size = DataFolderHaloLight::ElementSize(i);
        element.m_Color = ColorRGBAf(1, 1, 1, 1);
        element.m_Zoom = false;
    }
    assets.push_back(flare);
    // The flare follows its texture and comes before the light that holds a reference to it.
    writer.AddObject(++localID, *flare);

    Qorta::GameObject* gameObject = NewGameObjectWithComponents("Halo Light", "Transform", "Light", nullptr);
    gameObject->FindTransformComponent()->SetLocalPosition(DataFolderHaloLight::Position());
    auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight));
    light->ResetToDefaults();
    light->SetType(kLightPoint);
    light->SetColor(DataFolderHaloLight::Color());
    light->SetRange(DataFolderHaloLight::kRange);
    // The halo depends on this flag and the flare on the reference given next; one can be dropped
    // without the other.
    light->SetDrawHalo(true);
    light->SetFlare(flare);
    // The mask reuses the lit wall's layer, so the light falls on no other layer. The cubes and
    // the ground keep their look while the halo and the flare still show.
    light->SetCullingMask(1u << DataFolderLitWall::kLayer);
    light->SetEnabledStored(true);
    roots.push_back(gameObject);
    WriteGameObject(writer, localID, *gameObject);
}

// The first scene's second view of the cube: a camera drawing into a render
// texture that an unlit quad in front of the main camera shows.
void AddDemoCubeView(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets)
{
    // The view needs a camera to draw it, a render texture to hold it and a renderer to show it,
    // so a missing class drops the whole group.
    if (Object::FindClassRecord(kClassCamera) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        Object::FindClassRecord(kClassRenderTexture) == nullptr)
        return;
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(kClassRenderTexture, 0, kMemTexture, kCreateObjectDefault));
    Shader* shader = NewShaderAsset(UnlitTextureShaderText());
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    // The assets are written together further down, so a failure here leaves the file and the ID
    // counter untouched.
    if (texture == nullptr || shader == nullptr || material == nullptr)
        return;
    texture->SetObjectName("Cube View");
    // Width and height use the same constant and the quad is square too, so the picture is not
    // stretched.
    texture->SetWidth(DataFolderCubeView::kTextureSize);
    texture->SetHeight(DataFolderCubeView::kTextureSize);
    // The camera draws solid objects into this texture, and the depth buffer keeps near faces in
    // front of far ones.
    texture->SetDepthFormat(kDepthFormat24);
    material->SetObjectName("Cube View");
    material->SetShader(shader);
    // The texture goes straight into the material's saved properties, so the stored material
    // already refers to the render texture.
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture);

    // The quad: two triangles wound clockwise seen from -z (the main camera).
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                   Vector3f(0.5f, -0.5f, 0)};
    // The normals point to -z, toward the main camera, the side from which the triangles are seen.
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    // The two triangles share the edge from corner 0 to corner 2. The indices must stay below 4,
    // the number of corners.
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    Mesh* quad = Mesh::CreateForScript();
    quad->SetObjectName("Cube View Quad");
    quad->SetVertices(positions, 4);
    quad->SetNormals(normals, 4);
    quad->SetUV(0, uv, 4);
    // Triangles come after the vertices, since their indices name vertices that must already be
    // there.
    quad->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
    // The texture and the shader come before the material that refers to them, and the mesh before
    // the object that shows it.
    for (Object* object : std::initializer_list<Object*>{texture, shader, material, quad})
    {
        assets.push_back(object);
        writer.AddObject(++localID, *object);
    }

    Qorta::GameObject* viewer = NewGameObjectWithComponents("Cube Camera", "Transform", "Camera", nullptr);
    if (auto* camera = static_cast<Camera*>(viewer->FindComponentExactClass(kClassCamera)))
    {
        camera->ResetToDefaults();
        camera->SetClearFlags(kCameraClearSkybox);
        camera->SetFieldOfView(DataFolderCubeView::kFieldOfView);
        // Cameras with a lower depth draw first. At -1 this one is done before a camera at 0
        // starts, so the quad can show the picture of the same frame.
        camera->SetDepth(-1.0f);
        // The mask covers the layers except the quad's own. For a layer number of 5, ~(1u << 5) is
        // 0xFFFFFFDF. Without this the camera could see the quad that shows its own target, and
        // the texture would be read while it is drawn into.
        camera->SetCullingMask(~(1u << DataFolderCubeView::kQuadLayer));
        // With a target set, the camera draws into the texture and not onto the screen.
        camera->SetTargetTexture(PPtr<RenderTexture>(texture));
        camera->SetEnabledStored(true);
    }
    Qorta::GameObject* shown = NewGameObjectWithComponents("Cube View Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // This must be the layer that the camera's mask leaves out above.
    shown->SetLayer(DataFolderCubeView::kQuadLayer);
    Transform* transform = shown->FindTransformComponent();
    transform->SetLocalPosition(DataFolderCubeView::QuadCenter());
    const float size = DataFolderCubeView::kQuadSize;
    // The quad is flat, so size goes into x and y while z keeps a scale of 1.
    transform->SetLocalScale(Vector3f(size, size, 1.0f));
    static_cast<MeshFilter*>(shown->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(shown->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    for (Qorta::GameObject* added : {viewer, shown})
    {
        roots.push_back(added);
        WriteGameObject(writer, localID, *added);
    }
}

// The first scene's turning cube: another copy of the demo cube whose
// Animation plays the stored looping turn about y (rotation stored compressed).
void AddDemoTurningCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        std::vector<Object*>& assets, Qorta::Material* material)
{
    // Without the Animation class the cube is left out rather than shown standing still.
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr || Object::FindClassRecord(kClassAnimation) == nullptr)
        return;
    Mesh* cube = NewDemoCubeMesh();
    AnimationClip* turn = NewDemoTurningClip();
    // The mesh and the clip are written before the object whose components refer to them.
    for (Object* asset : std::initializer_list<Object*>{cube, turn})
    {
        assets.push_back(asset);
        writer.AddObject(++localID, *asset);
    }
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents("Turning Cube", "Transform", "MeshFilter", "MeshRenderer", "Animation", nullptr);
    roots.push_back(gameObject);
    Transform* transform = gameObject->FindTransformComponent();
    transform->SetLocalPosition(DataFolderTurningCube::Position());
    transform->SetLocalScale(Vector3f(DataFolderTurningCube::kSize, DataFolderTurningCube::kSize, DataFolderTurningCube::kSize));
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    Animation* animation = static_cast<Animation*>(gameObject->FindComponentExactClass(kClassAnimation));
    // SetClip names the clip that plays by default, SetClips the list in which the component looks
    // clips up. The same clip goes into both, so the automatic start and a lookup find it.
    animation->SetClip(turn);
    animation->SetClips(Animation::ClipReferences{PPtr<AnimationClip>(turn)});
    // No script is added to this cube, so the clip has to start by itself.
    animation->SetPlayAutomatically(true);
    WriteGameObject(writer, localID, *gameObject);
}

// The first scene's scripted quad: its material and renderer come from
// here; its mesh, texture and tint from the demo's script (without it the
// filter holds no mesh and nothing is drawn).
void AddDemoMeshQuad(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets, MonoScript* script)
{
    if (Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    Shader* shader = NewShaderAsset(TintedTextureShaderText());
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    // Nothing has been listed or written yet, so a failure costs the scene this quad and nothing
    // else.
    if (shader == nullptr || material == nullptr)
        return;
    material->SetObjectName("Demo Mesh Quad");
    material->SetShader(shader);
    // The shader gets the lower ID, because the material refers to it.
    for (Object* asset : std::initializer_list<Object*>{shader, material})
    {
        assets.push_back(asset);
        writer.AddObject(++localID, *asset);
    }
    Qorta::GameObject* gameObject =
        NewGameObjectWithComponents("Demo Mesh Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(gameObject);
    // This is the layer that the Cube Camera leaves out, so the quad does not turn up in the cube
    // view's texture.
    gameObject->SetLayer(DataFolderCubeView::kQuadLayer);
    gameObject->FindTransformComponent()->SetLocalPosition(DataFolderMeshQuad::Position());
    MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    // The script goes on before the write below, which stores the object with the components it
    // has by then.
    if (script != nullptr)
        AddScript(*gameObject, *script);
    WriteGameObject(writer, localID, *gameObject);
}

// The overlay canvas (DataFolderDemoCanvas), where its script was made: its
// three renderers hold nothing until the script feeds them at start.
void AddDemoCanvas(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots, MonoScript* script)
{
    // What the canvas shows comes from its script, so without the script the canvas is left out
    // rather than added empty.
    if (script == nullptr || Object::FindClassRecord(UI::Canvas::kClassID) == nullptr)
        return;
    // A RectTransform takes the place of the plain Transform and is still found by
    // FindTransformComponent below.
    Qorta::GameObject* root = NewGameObjectWithComponents("Demo Canvas", "RectTransform", "Canvas", nullptr);
    roots.push_back(root);
    auto* canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(UI::Canvas::kClassID));
    canvas->SetRenderMode(UI::kRenderModeOverlay);
    // The sorting order decides which canvas lies on top when several overlays are drawn.
    canvas->SetSortingOrder(DataFolderDemoCanvas::kSortingOrder);
    AddScript(*root, *script);
    Transform* rootTransform = root->FindTransformComponent();
    // Holds the root and its children for the final write. The root alone goes into roots, since
    // the others hang below it.
    std::vector<Qorta::GameObject*> objects = {root};
    // Makes an object with one component beside its RectTransform, hangs it under the parent and
    // queues it for writing. A parent has to exist before its children, which is why Faded is made
    // before Blue Quad.
    auto child = [&](const char* name, Transform* parent, const char* component) {
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "RectTransform", component, nullptr);
        object->FindTransformComponent()->SetParent(parent, 0);
        objects.push_back(object);
        return object;
    };
    child("Red Quad", rootTransform, "CanvasRenderer");
    child("Green Quad", rootTransform, "CanvasRenderer");
    // A group's alpha multiplies that of what lies below it. Blue Quad is a child of Faded and is
    // drawn at kFadedAlpha times its own opacity, while Red Quad and Green Quad stand beside Faded
    // and keep theirs.
    Qorta::GameObject* faded = child("Faded", rootTransform, "CanvasGroup");
    static_cast<UI::CanvasGroup*>(faded->FindComponentExactClass(UI::CanvasGroup::kClassID))
        ->SetAlpha(DataFolderDemoCanvas::kFadedAlpha);
    child("Blue Quad", faded->FindTransformComponent(), "CanvasRenderer");
    // The writes come last, when the hierarchy is complete; an object written earlier would be
    // stored without children added later.
    for (Qorta::GameObject* object : objects)
        WriteGameObject(writer, localID, *object);
}
} // namespace DataFolderParts

namespace
{
// A scripted cube of the first scene in a white "Unlit/Tinted Texture"
// material (its own texture and material, named as the object), with a box
// collider when asked, where its script was made.
void AddDemoScriptedCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         std::vector<Object*>& assets, MonoScript* script, const char* name, const Vector3f& position,
                         const Vector3f& scale, bool collider)
{
    // The collider's class matters just when a collider is asked for. If it is asked for but
    // missing, the cube is dropped whole rather than added without it.
    if (script == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        (collider && Object::FindClassRecord(kClassBoxCollider) == nullptr))
        return;
    Shader* shader = NewShaderAsset(TintedTextureShaderText());
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    Texture2D* white = NewTexture2D(kMemTexture, kCreateObjectDefault);
    // The test stands before the first write, so a cube is stored with its complete set of assets
    // or not at all.
    if (shader == nullptr || material == nullptr || white == nullptr)
        return;
    white->SetObjectName(name);
    // One texel is enough for a plain colour, since sampling returns it wherever the uv falls.
    white->ResetFormatAndSize(1, 1, kTexFormatRGBA32, 0, 1, 0);
    // White leaves a tint unchanged, because 1 times a colour is that colour, so the tint alone
    // decides the look until something replaces the texture.
    if (uint8_t* texel = white->GetRawImageData())
        texel[0] = texel[1] = texel[2] = texel[3] = 255;
    // The object's name is reused for the texture and the material, which tells the assets of one
    // cube from those of another.
    material->SetObjectName(name);
    material->SetShader(shader);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(white);
    // Made after the null checks, and once per call, so each scripted cube stores a mesh of its
    // own.
    Mesh* cube = NewDemoCubeMesh();
    // The shader and the texture come first, then the material that refers to both.
    for (Object* asset : std::initializer_list<Object*>{shader, white, material, cube})
    {
        assets.push_back(asset);
        writer.AddObject(++localID, *asset);
    }
    Qorta::GameObject* gameObject =
        collider ? NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", "BoxCollider", nullptr)
                 : NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    roots.push_back(gameObject);
    gameObject->FindTransformComponent()->SetLocalPosition(position);
    gameObject->FindTransformComponent()->SetLocalScale(scale);
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    // The dereference relies on the null test at the top. The script has to be on the object
    // before the write in the next step.
    AddScript(*gameObject, *script);
    WriteGameObject(writer, localID, *gameObject);
}
} // namespace

namespace DataFolderParts
{
// The touch cube (DataFolderTouchCube).
void AddDemoTouchCube(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets, MonoScript* script)
{
    // The final true asks for a box collider. If that class is missing, the helper adds no touch
    // cube at all.
    const float size = DataFolderTouchCube::kSize;
    AddDemoScriptedCube(writer, localID, roots, assets, script, "Touch Cube", DataFolderTouchCube::Position(),
                        Vector3f(size, size, size), true);
}

// The web-cam quad and the gyroscope cube (DataFolderSensorDemo).
void AddDemoSensorObjects(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                          std::vector<Object*>& assets, MonoScript* webCamScript, MonoScript* gyroScript)
{
    // The quad is drawn with the same cube mesh as the other scripted objects, so its shape comes
    // from this scale alone.
    const Vector3f quad = DataFolderSensorDemo::QuadSize();
    // The two objects depend on separate scripts. With a null webCamScript this quad is left out
    // and the gyro cube below can still be added, and the other way round.
    AddDemoScriptedCube(writer, localID, roots, assets, webCamScript, "WebCam Quad", DataFolderSensorDemo::QuadPosition(),
                        quad, false);
    const float side = DataFolderSensorDemo::kGyroCubeSize;
    AddDemoScriptedCube(writer, localID, roots, assets, gyroScript, "Gyro Cube", DataFolderSensorDemo::GyroCubePosition(),
                        Vector3f(side, side, side), false);
}

// The procedural quad (DataFolderProceduralQuad), where its script was made:
// the archive's package is the kit writer's checker, and the material lists
// the package's inputs under the same identifiers, so linking finds them.
void AddDemoProceduralQuad(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                           std::vector<Object*>& assets, MonoScript* script)
{
    using Quad = DataFolderProceduralQuad;
    if (script == nullptr || Object::FindClassRecord(ProceduralMaterial::kClassID) == nullptr ||
        Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    // Turns a colour byte into the range from 0 to 1: 255 becomes 1 and 51 becomes 0.2.
    auto unit = [](uint8_t byte) { return byte / 255.0f; };
    // The package is put together in memory: inputs first, then the node, the bindings between
    // them and the output. AddInput and AddNode return the handles that the bindings use, so
    // inputs and node have to come before the bindings.
    ProceduralPackage::Package package;
    package.AddInput("$outputsize", 11, kProceduralKitInteger2, (float)Quad::kSizeLog2, (float)Quad::kSizeLog2);
    // The 12 is this colour's identifier. The material's input list further down repeats 11, 12
    // and 13, and the two sets must stay equal for the inputs to be linked.
    const uint32_t a = package.AddInput("colorA", 12, kProceduralKitFloat4, unit(Quad::kColorA[0]), unit(Quad::kColorA[1]),
                                        unit(Quad::kColorA[2]), 1.0f);
    const uint32_t b = package.AddInput("colorB", 13, kProceduralKitFloat4, unit(Quad::kColorB[0]), unit(Quad::kColorB[1]),
                                        unit(Quad::kColorB[2]), 1.0f);
    // The checker's parameters 0 and 1 are bound to the two colour inputs and change with them.
    // Parameter 2, the number of cells, is a fixed value in the package, so the material has no
    // input for it.
    const uint32_t checker = package.AddNode(ProceduralPackage::kNodeChecker);
    package.BindParam(checker, 0, a);
    package.BindParam(checker, 1, b);
    package.SetParam(checker, 2, (float)Quad::kCells, (float)Quad::kCells);
    package.AddOutput(Quad::kOutputUID, checker);
    // Write comes after the last change, because it turns the package as it stands into bytes.
    const std::vector<uint8_t> bytes = package.Write();

    auto* archive = static_cast<SubstanceArchive*>(
        Object::CreateByClassID(SubstanceArchive::kClassID, 0, kMemShader, kCreateObjectDefault));
    auto* texture = static_cast<ProceduralTexture*>(
        Object::CreateByClassID(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    auto* material = static_cast<ProceduralMaterial*>(
        Object::CreateByClassID(ProceduralMaterial::kClassID, 0, kMemShader, kCreateObjectDefault));
    Shader* shader = NewShaderAsset(UnlitTextureShaderText());
    // The package's bytes exist already, but no asset has been listed or written, so a failed
    // creation ends here without a trace in the file.
    if (archive == nullptr || texture == nullptr || material == nullptr || shader == nullptr)
        return;
    archive->ResetToDefaults();
    archive->SetObjectName("Procedural Checker Archive");
    archive->SetPackageData(bytes.data(), bytes.size());

    texture->ResetToDefaults();
    texture->SetObjectName("Procedural Checker_diffuse");
    texture->m_Format = 1; // RAW
    texture->m_Mipmaps = 0;
    texture->m_AlphaSourceIsGrayscale = false;
    // The same identifier as the package's output above. It is what ties this texture to the
    // checker's result.
    texture->SetPackageUID(Quad::kOutputUID);
    // Nearest sampling keeps the edges between the cells hard when the quad is drawn larger than
    // the texture.
    texture->AccessSettings().m_FilterMode = TextureSettings::kFilterNearest;
    // The texture and the material refer to each other, here to the material and below through
    // m_Textures back to the texture. No order of writing could put both after what they refer to.
    texture->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material);

    material->ResetToDefaults();
    material->SetObjectName("Procedural Checker");
    material->SetShader(shader);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture);
    material->m_PrototypeName = "checker";
    material->m_SubstancePackage = PPtr<SubstanceArchive>(archive);
    material->m_Textures.push_back(PPtr<ProceduralTexture>(texture));
    // These fields hold powers of two, not pixels: a value of 7 would stand for 128. They carry
    // the same number as the $outputsize input, and the two have to agree.
    material->m_Width = material->m_Height = Quad::kSizeLog2;
    material->m_GenerateMipmaps = false;
    material->m_LoadingBehavior = 1; // generated at load
    // Builds one entry of the material's input list. The label repeats the name, and places in the
    // value that the kind does not use are passed as 0.
    auto input = [](const char* name, int kind, uint32_t uid, uint32_t index, float x, float y, float z, float w) {
        SubstanceInput made;
        made.name = made.label = name;
        made.internalType = kind;
        // The integer pair gets 2 and other kinds get 1, so both colours are stored with 1.
        made.type = kind == kProceduralKitInteger2 ? 2 : 1;
        made.internalIdentifier = uid;
        made.internalIndex = index;
        made.value.scalar[0] = x, made.value.scalar[1] = y, made.value.scalar[2] = z, made.value.scalar[3] = w;
        // Names the texture that this input affects. The package has a single output, so the three
        // inputs name the same one.
        made.alteredTexturesUID.insert(DataFolderProceduralQuad::kOutputUID);
        return made;
    };
    // The 0 after the identifier is the input's place in the package. The places run 0, 1, 2 in
    // the order of the AddInput calls above, so a new input has to be added at the same place in
    // both lists.
    material->m_Inputs.push_back(input("$outputsize", kProceduralKitInteger2, 11, 0, (float)Quad::kSizeLog2, (float)Quad::kSizeLog2, 0, 0));
    material->m_Inputs.push_back(input("colorA", kProceduralKitFloat4, 12, 1, unit(Quad::kColorA[0]), unit(Quad::kColorA[1]),
                                       unit(Quad::kColorA[2]), 1.0f));
    material->m_Inputs.push_back(input("colorB", kProceduralKitFloat4, 13, 2, unit(Quad::kColorB[0]), unit(Quad::kColorB[1]),
                                       unit(Quad::kColorB[2]), 1.0f));

    // A unit quad facing -z, uv (0, 0) at its lower left.
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                   Vector3f(0.5f, -0.5f, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    // Corners 0, 1, 2 and 0, 2, 3 run clockwise seen from -z, so the triangles face the way the
    // normals point.
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    Mesh* quad = Mesh::CreateForScript();
    quad->SetObjectName("Procedural Quad");
    quad->SetVertices(positions, 4);
    quad->SetNormals(normals, 4);
    quad->SetUV(0, uv, 4);
    quad->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
    // The archive, the shader and the texture come ahead of the material that uses them. The
    // texture's reference to the material is the one that points forward.
    for (Object* object : std::initializer_list<Object*>{archive, shader, texture, material, quad})
    {
        assets.push_back(object);
        writer.AddObject(++localID, *object);
    }
    Qorta::GameObject* shown = NewGameObjectWithComponents("Procedural Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The Cube Camera's mask leaves this layer out, so the quad stays out of the cube view's
    // picture.
    shown->SetLayer(DataFolderCubeView::kQuadLayer);
    Transform* transform = shown->FindTransformComponent();
    transform->SetLocalPosition(Quad::Center());
    transform->SetLocalScale(Vector3f(Quad::Side(), Quad::Side(), 1.0f));
    static_cast<MeshFilter*>(shown->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(shown->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    AddScript(*shown, *script);
    roots.push_back(shown);
    WriteGameObject(writer, localID, *shown);
}

// The ledge that the primitive sphere falls onto (DataFolderPrimitiveSphere),
// where its script and 3D physics were made. Its collider is a triangle mesh
// (a sphere's contact with a face is one point, which holds it), cooked
// privately under the ledge's scale.
void AddDemoPrimitiveSphere(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                            std::vector<Object*>& assets, Qorta::Material* material, MonoScript* script)
{
    // The ledge is also left out when there is no material, unlike the other cubes that take one,
    // so the slot below needs no null test.
    if (script == nullptr || material == nullptr || Object::FindClassRecord(kClassMeshCollider) == nullptr ||
        Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    // The filter and the collider share this mesh, so the shape that is seen and the shape that is
    // hit agree.
    Mesh* cube = NewDemoCubeMesh();
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    Qorta::GameObject* ledge =
        NewGameObjectWithComponents("Sphere Ledge", "Transform", "MeshFilter", "MeshRenderer", "MeshCollider", nullptr);
    roots.push_back(ledge);
    ledge->FindTransformComponent()->SetLocalPosition(DataFolderPrimitiveSphere::LedgePosition());
    ledge->FindTransformComponent()->SetLocalScale(DataFolderPrimitiveSphere::LedgeScale());
    static_cast<MeshFilter*>(ledge->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(ledge->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    // Convex is not set here, unlike on the falling cube's floor, so the collider uses the
    // triangles themselves and not a hull.
    static_cast<MeshCollider*>(ledge->FindComponentExactClass(kClassMeshCollider))->SetSharedMesh(PPtr<Mesh>(cube));
    AddScript(*ledge, *script);
    WriteGameObject(writer, localID, *ledge);
}
} // namespace DataFolderParts

namespace
{
// The first scene's batches: twenty small copies of the cube sharing one
// mesh and the diffuse material (one dynamic batch), and two sprite renderers
// sharing the demo sprite (one sprite batch).
const int kDemoBatchedCubes = 20;
} // namespace

namespace DataFolderParts
{
// The two halves are independent: the cubes need mesh renderers, the sprites need a sprite and
// sprite renderers, and one can be added without the other. Batching depends on what the objects
// share, so giving objects a mesh or material of their own would split the batches, although the
// picture would look the same.
void AddDemoBatches(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                    std::vector<Object*>& assets, Qorta::Material* material, Sprite* sprite,
                    Qorta::Material* spriteMaterial)
{
    // Lists and writes in one step, so an object must be complete, its material included, before
    // it is passed here.
    auto addObject = [&](Qorta::GameObject* gameObject) {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    };
    if (Object::FindClassRecord(kClassMeshRenderer) != nullptr)
    {
        Mesh* cube = NewDemoCubeMesh();
        cube->SetObjectName("Small Cube");
        assets.push_back(cube);
        writer.AddObject(++localID, *cube);
        for (int i = 0; i < kDemoBatchedCubes; ++i)
        {
            Qorta::GameObject* gameObject =
                NewGameObjectWithComponents("Small Cube", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            Transform* transform = gameObject->FindTransformComponent();
            // The row starts at -1.9 with a spacing of 0.2, so the last of the twenty, i = 19,
            // lands at -1.9 + 3.8 = 1.9 and the row is centred on x = 0. Another count needs
            // another start value to stay centred.
            transform->SetLocalPosition(Vector3f(-1.9f + 0.2f * (float)i, -1.2f, 0.0f));
            transform->SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
            static_cast<MeshFilter*>(gameObject->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
            // The small cubes refer to the one material rather than to copies of it, which the
            // single batch depends on.
            if (material != nullptr)
            {
                MeshRenderer* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
                renderer->SetMaterialCount(1);
                renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
            }
            addObject(gameObject);
        }
    }
    // The cubes above are already written at this point, so a missing sprite costs just the two
    // sprites.
    if (sprite == nullptr || Object::FindClassRecord(kClassSpriteRenderer) == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
    {
        Qorta::GameObject* gameObject = NewGameObjectWithComponents("Demo Sprite", "Transform", "SpriteRenderer", nullptr);
        // i = 0 lands at x = -1 and i = 1 at x = 1, both at height 1.
        gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(i == 0 ? -1.0f : 1.0f, 1.0f, 0.0f));
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(gameObject->FindComponentExactClass(kClassSpriteRenderer));
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(sprite));
        if (spriteMaterial != nullptr)
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(spriteMaterial));
        }
        addObject(gameObject);
    }
}
} // namespace DataFolderParts

// The strip's Animator: a generic avatar of its hierarchy, the two turn
// clips and the stored controller that bends it from an eighth of a second on.
Animator* AddBentStripAnimator(Qorta::GameObject& strip, std::vector<Object*>& assets)
{
    // Scratch space, set up with 1 << 16 = 65536 bytes, for the clip and controller data built
    // below. It ends with this function, so nothing that lives longer may point into it.
    tavrine::memory::ChainedAllocator scratch(1 << 16, kMemTempAlloc);
    Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->SetObjectName("Bent Strip Avatar");
    // The avatar is built from the strip as it stands, so the bones must already be parented and
    // placed, as AddDemoBentStrip does before it calls this. A text that comes back reports a
    // problem: it is printed, and the work goes on with the avatar as it is.
    const std::string problem =
        AvatarBuilder::BuildAvatar(*avatar, strip, HumanDescription(), AvatarBuilder::kGeneric, AvatarBuilder::kUseCurrentPose);
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    AnimationClip* clips[2];
    // Clip 0 is built for 0 degrees and clip 1 for 90, and clipOrder below refers to them by these
    // numbers.
    for (int k = 0; k < 2; ++k)
    {
        clips[k] = static_cast<AnimationClip*>(
            Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        clips[k]->SetObjectName(k == 0 ? "Strip Straight" : "Strip Bent");
        clips[k]->SetAnimationType(kClipTypeGeneric);
        clips[k]->SetMuscleClip(*bentstrip::TurnClip(k == 0 ? 0.0f : 90.0f, scratch));
        // The binding says what the clip's values drive, here the bone's rotation; without it they
        // would have no target.
        clips[k]->GetBindingConstant().genericBindings.push_back(bentstrip::BoneRotation());
    }
    bentstrip::Controller made = bentstrip::BuildController(scratch);
    AnimationClipReferences list;
    // clipOrder tells which clip the controller expects in each place. An order of 1, 0 would put
    // Strip Bent first. Listing the clips in the order they were made could give the controller
    // the wrong one.
    for (int k : made.clipOrder)
        list.push_back(PPtr<AnimationClip>(clips[k]));
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetObjectName("Bent Strip Controller");
    controller->SetController(*made.constant, made.names.GetTable(), list);
    // The list is filled before the Animator is added, so the caller gets the assets to write even
    // when this function returns null. The clips stand ahead of the controller, which refers to
    // them.
    for (Object* asset : std::initializer_list<Object*>{avatar, clips[0], clips[1], controller})
        assets.push_back(asset);
    // When no component comes back, the null is passed on and the caller leaves out the driver
    // script.
    Animator* animator = static_cast<Animator*>(AddComponentByClassID(strip, kClassAnimator, nullptr, nullptr));
    if (animator == nullptr)
        return nullptr;
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    return animator;
}

namespace DataFolderParts
{
// The first scene's bent strip: a skinned mesh of two quads over three
// columns of vertices, the middle column shared half and half by two bone
// transforms (children of the strip); its Animator bends it at its
// middle (without one, the second bone is turned 45 degrees) and the script
// DemoAnimatorDriver drives the Animator. Both faces are drawn.
void AddDemoBentStrip(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                      std::vector<Object*>& assets, Qorta::Material* material, MonoScript* driver)
{
    // Without skinning there is no strip at all. The Animator's classes are tested later, because
    // the strip can be shown without them.
    if (Object::FindClassRecord(kClassSkinnedMeshRenderer) == nullptr)
        return;
    const float kLength = DataFolderBentStrip::kLength, kHeight = DataFolderBentStrip::kHeight;
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    // Vertices go in column by column, lower row first, so a vertex has the index column * 2 +
    // row: column 0 holds 0 and 1, column 1 holds 2 and 3, column 2 holds 4 and 5. The triangles
    // below count on this order.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row)
        {
            positions.push_back(Vector3f(kLength * (float)column, kHeight * (float)row, 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
            BoneInfluence influence;
            // The two weights of a vertex add up to 1. Column 0 gives 1 to bone 0, column 1 gives
            // 0.5 to each bone, and column 2 gives 1 to bone 1. The middle column therefore ends
            // up between where the two bones would put it.
            influence.weight[0] = column == 1 ? 0.5f : 1.0f;
            influence.boneIndex[0] = column == 2 ? 1 : 0;
            influence.weight[1] = column == 1 ? 0.5f : 0.0f;
            // The outer columns give this second entry the weight 0, so the index has no effect
            // there.
            influence.boneIndex[1] = 1;
            skin.push_back(influence);
        }
    std::vector<uint32_t> triangles;
    for (uint32_t quad = 0; quad < 2; ++quad)
    {
        // The corners of one quad, going round it: quad 0 is 0, 2, 3, 1 and quad 1 is 2, 4, 5, 3.
        // The first six indices below make its two triangles, and the last six wind the same
        // triangles the other way, so culling leaves one of the two faces from either side. That
        // makes 12 indices a quad and 24 in all.
        const uint32_t a = quad * 2, b = a + 2, c = a + 3, d = a + 1;
        triangles.insert(triangles.end(), {a, b, c, a, c, d, a, c, b, a, d, c});
    }
    // A bind pose takes a vertex from the mesh into the bone's space at rest, so it undoes the
    // bone's position. Bone 1 rests at x = kLength, hence -kLength: a vertex of the middle column
    // ends up at x = 0, level with the bone's pivot.
    const Matrix4x4f bindPoses[2] = {Matrix4x4f::Identity(), Matrix4x4f::FromTranslation(Vector3f(-kLength, 0, 0))};
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("Bent Strip");
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
    // Two poses for two bones, in the order of boneArray below and of the boneIndex numbers above.
    mesh->SetBindposes(bindPoses, 2);
    mesh->SetBoneWeights(skin.data(), (int)skin.size());
    assets.push_back(mesh);
    writer.AddObject(++localID, *mesh);

    Qorta::GameObject* strip = NewGameObjectWithComponents("Bent Strip", "Transform", "SkinnedMeshRenderer", nullptr);
    strip->FindTransformComponent()->SetLocalPosition(DataFolderBentStrip::Position());
    Qorta::GameObject* bones[2] = {NewGameObjectWithComponents("Strip Bone 0", "Transform", nullptr),
                                   NewGameObjectWithComponents("Strip Bone 1", "Transform", nullptr)};
    SkinnedMeshRenderer::BoneArray boneArray;
    for (int b = 0; b < 2; ++b)
    {
        Transform* bone = bones[b]->FindTransformComponent();
        // The parent comes first and the position second, so the local position is measured from
        // the strip whatever the parenting did to it.
        bone->SetParent(strip->FindTransformComponent());
        // Bone 0 sits at x = 0 and bone 1 at kLength, the middle column. These places must match
        // the bind poses, or the strip would be pulled out of shape even before it bends.
        bone->SetLocalPosition(Vector3f(kLength * (float)b, 0.0f, 0.0f));
        // The order in this array gives the bones their numbers: boneIndex 1 in the skin means
        // Strip Bone 1.
        boneArray.push_back(PPtr<Transform>(bone));
    }
    // Without the animator the strip is shown at its final bend.
    const bool animated = Object::FindClassRecord(kClassAnimator) != nullptr &&
                          Object::FindClassRecord(kClassAnimatorController) != nullptr &&
                          Object::FindClassRecord(kClassAvatar) != nullptr;
    // The quaternion holds the sine and cosine of 22.5 degrees, which is a turn of 45 degrees
    // about z for the second bone.
    if (!animated)
        bones[1]->FindTransformComponent()->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    else
    {
        // AddBentStripAnimator is not given the writer, so it hands its assets back in this list.
        // They are written here, ahead of the strip whose Animator refers to them.
        std::vector<Object*> made;
        Animator* animator = AddBentStripAnimator(*strip, made);
        for (Object* asset : made)
        {
            assets.push_back(asset);
            writer.AddObject(++localID, *asset);
        }
        // The driver works on the Animator, so it is not added when there is none.
        if (animator != nullptr && driver != nullptr)
            AddScript(*strip, *driver);
    }
    auto* renderer = static_cast<SkinnedMeshRenderer*>(strip->FindComponentExactClass(kClassSkinnedMeshRenderer));
    renderer->SetMesh(mesh);
    renderer->SetBones(boneArray);
    // Two bones a vertex, as many as the weights above fill.
    renderer->SetQuality(2);
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    // The bones hang below the strip, so they are written with it but are not roots themselves.
    roots.push_back(strip);
    for (Qorta::GameObject* gameObject : {strip, bones[0], bones[1]})
    {
        WriteGameObject(writer, localID, *gameObject);
    }
}

// With the demo's scripts, both objects carry DemoBoundMembers, which sets the
// line's colours and the text through the script members at start.
void AddDemoTextAndLine(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        Font* font, Qorta::Material* fontMaterial, Qorta::Material* lineMaterial, MonoScript* boundMembers)
{
    // The text and the line come as a pair: if one class is missing, neither is added.
    if (Object::FindClassRecord(kClassTextMesh) == nullptr || Object::FindClassRecord(kClassLineRenderer) == nullptr)
        return;
    Qorta::GameObject* text = NewGameObjectWithComponents("Qorta", "Transform", "MeshRenderer", "TextMesh", nullptr);
    roots.push_back(text);
    text->FindTransformComponent()->SetLocalPosition(Vector3f(-1.25f, 2.0f, 5.0f));
    auto* textRenderer = static_cast<MeshRenderer*>(text->FindComponentExactClass(kClassMeshRenderer));
    // The text mesh supplies the letters and this renderer draws them. The material has to be the
    // one that belongs to the font, because the letters' uvs fit that font's texture.
    textRenderer->SetMaterialCount(1);
    textRenderer->SetMaterialSlot(0, PPtr<Qorta::Material>(fontMaterial));
    auto* textMesh = static_cast<TextMesh*>(text->FindComponentExactClass(kClassTextMesh));
    textMesh->SetFont(PPtr<Font>(font));
    textMesh->SetCharacterSize(0.5f);
    textMesh->SetText(EngineString("Qorta"));

    Qorta::GameObject* line = NewGameObjectWithComponents("Line", "Transform", "LineRenderer", nullptr);
    roots.push_back(line);
    auto* lineRenderer = static_cast<LineRenderer*>(line->FindComponentExactClass(kClassLineRenderer));
    // In world space the two points are taken as they are, so the object's own transform does not
    // move the line.
    lineRenderer->SetUseWorldSpace(true);
    // The count comes first, because it makes the places that SetPosition then fills.
    lineRenderer->SetVertexCount(2);
    lineRenderer->SetPosition(0, DataFolderDemoLine::Start());
    lineRenderer->SetPosition(1, DataFolderDemoLine::End());
    lineRenderer->SetWidth(DataFolderDemoLine::kWidth, DataFolderDemoLine::kWidth);
    lineRenderer->SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));
    // Without a line material the line is still stored with its points, width and colours.
    if (lineMaterial != nullptr)
    {
        lineRenderer->SetMaterialCount(1);
        lineRenderer->SetMaterialSlot(0, PPtr<Qorta::Material>(lineMaterial));
    }
    for (Qorta::GameObject* gameObject : { text, line })
    {
        // The script is added before the write, so it is stored with the object. Without it the
        // text and the red line stay as they were set above.
        if (boundMembers != nullptr)
            AddScript(*gameObject, *boundMembers);
        WriteGameObject(writer, localID, *gameObject);
    }
}
} // namespace DataFolderParts
