// The demo's second scene ("Assets/Scenes/Game.scene"): the firework, the
// legacy puff, the walker, the navigation floor, the flag and the canvas
// panels.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/physics/CharacterController.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/ClothRenderer.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/navigation/NavMeshAgent.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/text/LineRenderer.h"
#include "runtime/text/TextMesh.h"
#include "tools/writers/DemoCubeMesh.h"
#include "tools/writers/NavMeshTileWriter.h"
#include "tools/databuilder/DataFolderTerrain.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "tools/writers/UiKitShaderText.h"
#include "tools/writers/PrimitiveSphereMesh.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace DataFolderParts;

// Takes both systems because the rockets must refer to the sparks they release. It changes
// settings and stores nothing itself, so AddDemoFirework has to call it before it writes the two
// game objects.
void SetDemoFireworkSettings(ParticleSystem& rockets, ParticleSystem& sparks)
{
    ParticleSimulation& rocket = rockets.GetSimulation();
    rocket.settings.looping = true;
    rocket.settings.lengthInSec = 1.0f;
    // With the continuous rate at zero the burst is the sole source: three rockets at time 0 of
    // each one-second loop.
    rocket.emission.rate.SetScalar(0.0f);
    // The burst count says how many entries of time and count are in use, so a second burst needs
    // a 2 here as well as values in time[1] and count[1].
    rocket.emission.m_BurstCount = 1;
    rocket.emission.time[0] = 0.0f;
    rocket.emission.count[0] = 3;
    rocket.initial.startSpeed.SetScalar(DataFolderFirework::kRocketSpeed);
    rocket.initial.startLifetime.SetScalar(DataFolderFirework::kRocketLifetime);
    rocket.initial.startSize.SetScalar(DataFolderFirework::kRocketSize);
    rocket.initial.startRotation.SetScalar(0.0f);
    rocket.initial.gravityModifier = 1.0f;
    const uint8_t* rocketColor = DataFolderFirework::kRocketColor;
    // The colour constant holds red, green and blue; alpha is supplied here as 255, fully opaque.
    rocket.initial.startColor.maxColor = ColorRGBA32(rocketColor[0], rocketColor[1], rocketColor[2], 255);
    rocket.shape.angle = DataFolderFirework::kRocketAngle;
    rocket.shape.radius = DataFolderFirework::kRocketRadius;
    rocket.sub.SetEnabled(true);
    // Each sub-emitter event owns two neighbouring slots, so the index is the event times two.
    // This fills the first of the death pair. Without it the sparks would stay silent, as they do
    // not start on their own.
    rocket.sub.emitters[SubModule::kDeath * 2] = PPtr<ParticleSystem>(&sparks);

    ParticleSimulation& spark = sparks.GetSimulation();
    // The sparks never emit on their own: the rockets' deaths start them.
    spark.settings.playOnAwake = false;
    // Sparks are simulated in world space: once born where a rocket died, they do not follow a
    // transform.
    spark.settings.moveWithTransform = false;
    spark.emission.rate.SetScalar(0.0f);
    // One burst of six is what each dying rocket releases, so the three rockets of one loop give
    // up to 18 sparks.
    spark.emission.m_BurstCount = 1;
    spark.emission.time[0] = 0.0f;
    spark.emission.count[0] = 6;
    spark.initial.startSpeed.SetScalar(DataFolderFirework::kSparkSpeed);
    spark.initial.startLifetime.SetScalar(DataFolderFirework::kSparkLifetime);
    spark.initial.startSize.SetScalar(DataFolderFirework::kSparkSize);
    spark.initial.startRotation.SetScalar(0.0f);
    // The sparks fall with twice the gravity the rockets feel, so their arcs bend down sooner.
    spark.initial.gravityModifier = 2.0f;
    const uint8_t* sparkColor = DataFolderFirework::kSparkColor;
    spark.initial.startColor.maxColor = ColorRGBA32(sparkColor[0], sparkColor[1], sparkColor[2], 255);
    // A sphere of one centimetre is nearly a point: the sparks leave in every direction from the
    // spot where the rocket died.
    spark.shape.type = ShapeModule::kSphere;
    spark.shape.radius = 0.01f;
    spark.collision.SetEnabled(true);
    // World collision tests the particles against the scene's colliders. This is why
    // AddDemoFirework also places a floor box; without it the sparks would fall on with nothing to
    // bounce on.
    spark.collision.type = CollisionModule::kWorld;
    spark.collision.quality = 0;
    spark.collision.bounce = 0.5f;
}

namespace DataFolderParts
{
// The second scene's firework (DataFolderFirework): the rockets, their sparks
// and the box the sparks bounce on, drawn with the particle material.
void AddDemoFirework(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     Qorta::Material* material)
{
    // The check comes before anything is created, so a build lacking one of these classes gets a
    // scene without the firework and with localID and roots unchanged. The casts and dereferences
    // further down rely on these classes being there.
    if (Object::FindClassRecord(kClassParticleSystem) == nullptr ||
        Object::FindClassRecord(kClassParticleSystemRenderer) == nullptr ||
        Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    // The component names are a variable argument list, and the closing nullptr marks its end. It
    // must stay last when a component is added.
    Qorta::GameObject* rockets =
        NewGameObjectWithComponents("Firework", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    Qorta::GameObject* sparks =
        NewGameObjectWithComponents("Firework Sparks", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    Qorta::GameObject* floor = NewGameObjectWithComponents("Firework Floor", "Transform", "BoxCollider", nullptr);
    // The sparks are a root of their own and not a child of the rockets; the sub-emitter reference
    // is the only link between the two.
    for (Qorta::GameObject* gameObject : { rockets, sparks, floor })
        roots.push_back(gameObject);
    rockets->FindTransformComponent()->SetLocalPosition(DataFolderFirework::Position());
    // The launch direction is borrowed from the fountain, so changing
    // DataFolderFountain::Rotation() also turns these rockets.
    rockets->FindTransformComponent()->SetLocalRotation(DataFolderFountain::Rotation());
    floor->FindTransformComponent()->SetLocalPosition(DataFolderFirework::FloorCentre());
    static_cast<BoxCollider*>(floor->FindComponentExactClass(kClassBoxCollider))->SetSize(DataFolderFirework::FloorSize());
    SetDemoFireworkSettings(*static_cast<ParticleSystem*>(rockets->FindComponentExactClass(kClassParticleSystem)),
                            *static_cast<ParticleSystem*>(sparks->FindComponentExactClass(kClassParticleSystem)));
    for (Qorta::GameObject* drawn : { rockets, sparks })
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(drawn->FindComponentExactClass(kClassParticleSystemRenderer));
        // Without a material the renderers keep their default slots, and the firework is still
        // stored.
        if (material != nullptr)
        {
            // The slot has to exist before it can be filled, so the count is set first. The same
            // pair of calls recurs for the other renderers in these functions.
            renderer->SetMaterialCount(1);
            renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        }
    }
    // Writing comes last, when the settings, the sub-emitter reference and the materials are in
    // place, since later changes to the objects would not reach what was already written.
    for (Qorta::GameObject* gameObject : { rockets, sparks, floor })
        WriteGameObject(writer, localID, *gameObject);
}

// The second scene's legacy puff (DataFolderLegacyPuff): an ellipsoid
// emitter with its animator, world collider and renderer, and the box it
// bounces on.
void AddDemoLegacyPuff(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassEllipsoidParticleEmitter) == nullptr ||
        Object::FindClassRecord(kClassParticleRenderer) == nullptr || Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    using P = DataFolderLegacyPuff;
    Qorta::GameObject* puff = NewGameObjectWithComponents("Legacy Puff", "Transform", "EllipsoidParticleEmitter",
                                                          "ParticleAnimator", "WorldParticleCollider", "ParticleRenderer",
                                                          nullptr);
    Qorta::GameObject* floor = NewGameObjectWithComponents("Legacy Puff Floor", "Transform", "BoxCollider", nullptr);
    roots.push_back(puff);
    roots.push_back(floor);
    puff->FindTransformComponent()->SetLocalPosition(P::Position());
    floor->FindTransformComponent()->SetLocalPosition(P::FloorCentre());
    static_cast<BoxCollider*>(floor->FindComponentExactClass(kClassBoxCollider))->SetSize(P::FloorSize());

    // The object was made with an EllipsoidParticleEmitter, so it is looked up through its base
    // class, ParticleEmitter. Core() is bound to a reference: the assignments below change the
    // component itself and not a copy.
    LegacyEmitter& emitter =
        static_cast<ParticleEmitter*>(puff->FindComponentDerivedFrom(kClassParticleEmitter))->Core();
    emitter.ellipsoid = Vector3f(0.12f, 0.05f, 0.12f);
    // Equal minimum and maximum give a fixed emission with no random spread, while energy and size
    // below keep a range.
    emitter.minEmission = emitter.maxEmission = P::kEmission;
    emitter.minEnergy = P::kMinEnergy, emitter.maxEnergy = P::kMaxEnergy;
    emitter.minSize = P::kMinSize, emitter.maxSize = P::kMaxSize;
    // The puff starts with a steady downward velocity in world axes, whatever the object's
    // rotation, and rndVelocity adds a small scatter to it. The animator's force then speeds up
    // the fall.
    emitter.worldVelocity = Vector3f(0.0f, -P::kFallSpeed, 0.0f);
    emitter.rndVelocity = Vector3f(0.12f, 0.05f, 0.12f);
    emitter.rndRotation = true;
    emitter.rndAngularVelocity = 40.0f;

    auto* animator = static_cast<ParticleAnimator*>(puff->FindComponentExactClass(kClassParticleAnimator));
    animator->settings.force = Vector3f(0.0f, -P::kGravity, 0.0f);
    animator->settings.damping = 0.8f;
    animator->settings.sizeGrow = 0.3f;
    // Five colours spread over a particle's life. White turns to a bluish grey while alpha drops
    // 230, 200, 150, 80, 0, so a particle has faded out completely when it dies and does not
    // vanish abruptly.
    const ColorRGBA32 keys[5] = { { 255, 255, 255, 230 }, { 235, 235, 240, 200 }, { 215, 215, 225, 150 },
                                  { 195, 195, 210, 80 }, { 180, 180, 200, 0 } };
    // The copy takes exactly the five keys; their number has to match the animator's colour array.
    std::copy(keys, keys + 5, animator->settings.colorAnimation);

    auto* collider = static_cast<WorldParticleCollider*>(puff->FindComponentExactClass(kClassWorldParticleCollider));
    collider->settings.bounceFactor = P::kBounce;

    auto* renderer = static_cast<ParticleRenderer*>(puff->FindComponentExactClass(kClassParticleRenderer));
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    WriteGameObject(writer, localID, *puff);
    WriteGameObject(writer, localID, *floor);
}

// The second scene's walking character (DataFolderWalker), where its script,
// 3D physics and mesh renderers were made.
void AddDemoWalker(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   std::vector<Object*>& assets, Qorta::Material* material, MonoScript* script)
{
    // A missing script leaves out the whole group, floor and step included, and no id is used up.
    // A missing material, by contrast, only leaves the step's renderer with its defaults.
    if (script == nullptr || Object::FindClassRecord(kClassCharacterController) == nullptr ||
        Object::FindClassRecord(kClassMeshCollider) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    using W = DataFolderWalker;
    // One cube serves both as the floor's collision mesh and as the step's visible mesh; the
    // transforms' scales give each its size. It is added to assets and written under its own id
    // before the game objects that refer to it.
    Mesh* cube = NewDemoCubeMesh();
    cube->SetObjectName("Walker Cube");
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    // The floor has a collider but no renderer, so the walker stands on something that is not
    // drawn.
    Qorta::GameObject* floor = NewGameObjectWithComponents("Walker Floor", "Transform", "MeshCollider", nullptr);
    floor->FindTransformComponent()->SetLocalPosition(W::FloorPosition());
    floor->FindTransformComponent()->SetLocalScale(W::FloorScale());
    static_cast<MeshCollider*>(floor->FindComponentExactClass(kClassMeshCollider))->SetSharedMesh(PPtr<Mesh>(cube));
    // The step is drawn from the cube mesh but collides through a BoxCollider. The collider's size
    // is not set here: it keeps its default, and the transform's scale applies to it as it does to
    // the mesh.
    Qorta::GameObject* step =
        NewGameObjectWithComponents("Walker Step", "Transform", "MeshFilter", "MeshRenderer", "BoxCollider", nullptr);
    step->FindTransformComponent()->SetLocalPosition(W::StepPosition());
    step->FindTransformComponent()->SetLocalScale(W::StepScale());
    static_cast<MeshFilter*>(step->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    if (material != nullptr)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(step->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    Qorta::GameObject* walker = NewGameObjectWithComponents("Walker", "Transform", "CharacterController", nullptr);
    walker->FindTransformComponent()->SetLocalPosition(W::Start());
    auto* controller = static_cast<CharacterController*>(walker->FindComponentExactClass(kClassCharacterController));
    // Defaults go in first, because resetting after the setters would throw away the radius,
    // height, step offset and skin width.
    controller->ResetToDefaults();
    controller->SetRadius(W::kRadius);
    controller->SetHeight(W::kHeight);
    controller->SetStepOffset(W::kStepOffset);
    controller->SetSkinWidth(W::kSkinWidth);
    AddScript(*walker, *script);
    // The three are written once the controller is configured and the script attached, in the same
    // order in which they enter roots.
    for (Qorta::GameObject* gameObject : {floor, step, walker})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}

// The second scene's flag (DataFolderFlag): a grid mesh facing the camera,
// the cloth pinned at its two top corners, its renderer in the white material.
void AddDemoFlag(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                 std::vector<Object*>& assets, Qorta::Material* material)
{
    if (Object::FindClassRecord(kClassInteractiveCloth) == nullptr ||
        Object::FindClassRecord(kClassClothRenderer) == nullptr || Object::FindClassRecord(kClassBoxCollider) == nullptr)
        return;
    using F = DataFolderFlag;
    // The grid is built row by row from the top left corner, so vertex (i, j) has index j *
    // kColumns + i. Positions, normals and texture coordinates grow together and must stay the
    // same length.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> triangles;
    for (int j = 0; j < F::kRows; ++j)
        for (int i = 0; i < F::kColumns; ++i)
        {
            // u and v run from 0 to 1 across and down the flag. Both divisors are one less than
            // the count, so kColumns and kRows must each be at least 2.
            const float u = float(i) / float(F::kColumns - 1), v = float(j) / float(F::kRows - 1);
            // The local origin is the top left corner and y goes downwards. That lets the flag's
            // transform sit at TopLeft() and puts the two top corners at x 0 and x kWidth, where
            // the pins are placed.
            positions.emplace_back(u * F::kWidth, -v * F::kHeight, 0.0f);
            normals.emplace_back(0.0f, 0.0f, -1.0f);
            // Texture coordinates count from the bottom, so v is flipped: the top row gets 1 and
            // the bottom row 0, which keeps an image upright.
            uv.emplace_back(u, 1.0f - v);
        }
    // Clockwise seen from the camera: the front faces it.
    for (int j = 0; j + 1 < F::kRows; ++j)
        for (int i = 0; i + 1 < F::kColumns; ++i)
        {
            // a is the cell's upper left vertex, b the one to its right, c the one below a, and d
            // the one below b. With 4 columns, cell i = 2, j = 1 gives a = 6, b = 7, c = 10, d =
            // 11.
            const uint32_t a = uint32_t(j * F::kColumns + i), b = a + 1, c = a + uint32_t(F::kColumns), d = c + 1;
            // Two triangles per cell that share the edge from b to c. For the cell above they are
            // 6, 7, 10 and 7, 11, 10. Swapping two indices of either would turn that triangle's
            // front away from the camera.
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("Flag Mesh");
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetUV(0, uv.data(), (int)uv.size());
    // The count passed is the number of indices, three for each triangle, and they go into submesh
    // 0.
    mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
    assets.push_back(mesh);
    writer.AddObject(++localID, *mesh);

    std::vector<Qorta::GameObject*> pins;
    // Each pin box is centred on one of the grid's top corners, that is on vertex 0 or vertex
    // kColumns - 1. Both the flag and the pins start from TopLeft(), so moving that moves them
    // together.
    for (const auto& [name, x] : {std::pair<const char*, float>{"Flag Pin Left", 0.0f}, {"Flag Pin Right", F::kWidth}})
    {
        Qorta::GameObject* pin = NewGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        pin->FindTransformComponent()->SetLocalPosition(F::TopLeft() + Vector3f(x, 0.0f, 0.0f));
        static_cast<BoxCollider*>(pin->FindComponentExactClass(kClassBoxCollider))
            ->SetSize(Vector3f(F::kPinSize, F::kPinSize, F::kPinSize));
        pins.push_back(pin);
    }
    Qorta::GameObject* flag = NewGameObjectWithComponents("Cloth Flag", "Transform", "InteractiveCloth", "ClothRenderer", nullptr);
    flag->FindTransformComponent()->SetLocalPosition(F::TopLeft());
    auto* cloth = static_cast<InteractiveCloth*>(flag->FindComponentExactClass(kClassInteractiveCloth));
    // The reset precedes the setters and the attachments, so that the values given below are the
    // ones that get stored.
    cloth->ResetToDefaults();
    cloth->SetThickness(F::kThickness);
    cloth->SetDamping(F::kDamping);
    cloth->SetRandomAcceleration(F::RandomAcceleration());
    for (Qorta::GameObject* pin : pins)
    {
        // Only the collider is filled in; the attachment's other fields keep what its constructor
        // gives them. The reference is to the pin's collider component and not to its game object.
        ClothAttachment attachment;
        attachment.m_Collider = PPtr<Collider>(static_cast<Collider*>(pin->FindComponentExactClass(kClassBoxCollider)));
        cloth->m_AttachedColliders.push_back(attachment);
    }
    cloth->SetMesh(PPtr<Mesh>(mesh));
    auto* renderer = static_cast<ClothRenderer*>(flag->FindComponentExactClass(kClassClothRenderer));
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
    }
    // The list names the two pins by index. A third pin added to the loop above would be attached
    // to the cloth but would not be stored in the scene until it is named here too.
    for (Qorta::GameObject* gameObject : {pins[0], pins[1], flag})
    {
        roots.push_back(gameObject);
        WriteGameObject(writer, localID, *gameObject);
    }
}
} // namespace DataFolderParts

// Builds the navigation data as a string of bytes in two layers: one tile with the floor's
// polygons, then the set that wraps it with the grid origin, tile size and limits.
// AddDemoNavigation stores the result in its NavMesh asset.
std::string DataFolderNavigation::FloorSet()
{
    NavMeshTileWriter tile;
    // The floor is flat, so the box reaches one metre below and above it to give the tile a real
    // height range.
    tile.bmin = {kMinX, kFloorY - 1.0f, kMinZ};
    tile.bmax = {kMinX + kSize, kFloorY + 1.0f, kMinZ + kSize};
    // Half an agent's size, which equals the radius the agents get in AddDemoNavigation: 0.5 in
    // the scale of a cube kAgentSize wide. The two should change together.
    tile.walkableRadius = kAgentSize * 0.5f;
    tile.bvTree = true;
    // The grid has 4 x 4 cells of kSize / 4 each, and the predicate picks the middle four, where
    // the "Nav Block" stands. That block is 2 metres wide around the same centre, so its sides
    // meet the cells' edges exactly when kSize is 4.
    tile.AddQuadGrid(4, 4, kFloorY, [](int c, int r) { return (c == 1 || c == 2) && (r == 1 || r == 2); });
    NavMeshSetWriter set;
    // The set's origin repeats the tile's bmin, and its tile size the tile's extent, so the single
    // tile lies in the first cell of the tile grid. A change to one side needs the same change to
    // the other.
    set.orig[0] = kMinX;
    set.orig[1] = kFloorY - 1.0f;
    set.orig[2] = kMinZ;
    set.tileWidth = set.tileHeight = kSize;
    set.maxTiles = 1;
    // Room for all 4 x 4 cells. Sixteen polygons need four index bits, which is where the shift in
    // the tile reference below comes from: 1 << 4 = 16. With 32 polygons it would have to be 1 <<
    // 5.
    set.maxPolys = 16;
    // One tile needs no tile bits: salt 1 sits above the four polygon bits.
    set.records = {{1u << 4, tile.Build()}};
    return set.Build();
}

namespace DataFolderParts
{
// The second scene's navigation floor, block and agents (DataFolderNavigation);
// the agents' cubes are drawn in "Diffuse" materials of their own colours.
void AddDemoNavigation(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       std::vector<Object*>& assets, Qorta::Material* material, int sharedFile, MonoScript* script)
{
    using N = DataFolderNavigation;
    // The material is required here, unlike in the other functions: each drawn object gets one,
    // and the agents take their shader from it.
    if (material == nullptr || Object::FindClassRecord(NavMeshAgent::kClassID) == nullptr ||
        Object::FindClassRecord(NavMeshSettings::kClassID) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr)
        return;
    auto* asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetObjectName("Nav Floor Mesh");
    const std::string set = N::FloorSet();
    // The data is binary and may contain zero bytes, so the string's own length is passed along
    // with the pointer.
    asset->SetData(reinterpret_cast<const uint8_t*>(set.data()), set.size());
    assets.push_back(asset);
    writer.AddObject(++localID, *asset);
    // The settings object ties the navigation mesh to the scene. It is not a game object, so it
    // goes into assets and not into roots, and it is written after the asset it points to.
    auto* settings = static_cast<NavMeshSettings*>(
        Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemManager, kCreateObjectDefault));
    settings->SetNavMesh(asset);
    assets.push_back(settings);
    writer.AddObject(++localID, *settings);

    // The floor, block, agents and obstacle share this one mesh and differ in scale and material.
    Mesh* cube = NewDemoCubeMesh();
    cube->SetObjectName("Nav Cube");
    assets.push_back(cube);
    writer.AddObject(++localID, *cube);
    // Makes one visible cube but neither lists nor writes it. The caller does both, which leaves
    // time to add an agent, obstacle or script first. The material goes straight into slot 0
    // without a null check, so callers must pass a real one.
    auto drawn = [&](const char* name, const Vector3f& position, const Vector3f& scale, Qorta::Material* with) {
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        object->FindTransformComponent()->SetLocalPosition(position);
        object->FindTransformComponent()->SetLocalScale(scale);
        static_cast<MeshFilter*>(object->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(object->FindComponentExactClass(kClassMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(with));
        return object;
    };
    // Collects the objects so that they are written together at the end, after the materials they
    // use and with their components complete.
    std::vector<Qorta::GameObject*> objects;
    const float centreX = N::kMinX + N::kSize * 0.5f, centreZ = N::kMinZ + N::kSize * 0.5f;
    // A cube's position is its centre. The floor is lowered by half its thickness so that its top
    // lies at kFloorY: 0.2 thick, it is centred 0.1 below. The block is raised by half its height
    // so that it rests on that surface.
    objects.push_back(drawn("Nav Floor", Vector3f(centreX, N::kFloorY - N::kFloorThickness * 0.5f, centreZ),
                            Vector3f(N::kSize, N::kFloorThickness, N::kSize), material));
    objects.push_back(drawn("Nav Block", Vector3f(centreX, N::kFloorY + N::kBlockHeight * 0.5f, centreZ),
                            Vector3f(2.0f, N::kBlockHeight, 2.0f), material));
    // The agents' materials use the shared "Diffuse" shader.
    if (Shader* shader = material->GetShader())
        writer.MapExternalObject(shader->GetInstanceID(), sharedFile, (int32_t)kDiffuseShaderLocalID);
    for (int i = 0; i < N::kAgentCount; ++i)
    {
        // Each agent gets a material of its own, because the colour is stored in the material. It
        // is written before the agent whose renderer uses it.
        auto* coloured = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        const std::string name = "Nav Agent " + std::to_string(i);
        coloured->SetObjectName((name + " Colour").c_str());
        coloured->SetShader(material->GetShader());
        coloured->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = N::AgentColor(i);
        assets.push_back(coloured);
        writer.AddObject(++localID, *coloured);
        const float half = N::kAgentSize * 0.5f;
        // AgentStart(i) is a point on the floor; adding half the cube's size puts the cube's
        // bottom there instead of its centre.
        Qorta::GameObject* agent = drawn(name.c_str(), N::AgentStart(i) + Vector3f(0, half, 0),
                                         Vector3f(N::kAgentSize, N::kAgentSize, N::kAgentSize), coloured);
        // The component is added by name to the finished cube, again with a closing nullptr. The
        // temporary vector lives until the end of the full statement, so its pointer stays valid
        // during the call.
        AddComponentsByNames(*agent, std::vector<const char*>{"NavMeshAgent", nullptr}.data());
        if (auto* component = static_cast<NavMeshAgent*>(agent->FindComponentExactClass(NavMeshAgent::kClassID)))
        {
            // In the cube's own scale: radius and height of the cube, feet at its bottom.
            component->ResetToDefaults();
            // With kAgentSize 0.4, for example, a radius of 0.5, a height of 1 and a base offset
            // of 0.5 become 0.2, 0.4 and 0.2 metres in the world: a cylinder as high as the cube
            // whose feet are at its underside.
            component->SetRadius(0.5f);
            component->SetHeight(1.0f);
            component->SetBaseOffset(0.5f);
        }
        objects.push_back(agent);
    }
    // The carving obstacle and the script that sends the agents and slides it in.
    if (script != nullptr && Object::FindClassRecord(NavMeshObstacle::kClassID) != nullptr)
    {
        // The obstacle is optional: without the script or its class the floor, block and agents
        // are stored all the same, but nothing here then drives the agents.
        auto* yellow = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        yellow->SetObjectName("Nav Obstacle Colour");
        yellow->SetShader(material->GetShader());
        yellow->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = N::ObstacleColor();
        assets.push_back(yellow);
        writer.AddObject(++localID, *yellow);
        // ObstacleStart() is used as the cube's centre as it is, whereas an agent's start gets
        // half a cube added.
        Qorta::GameObject* obstacle =
            drawn("Nav Obstacle", N::ObstacleStart(), Vector3f(N::kAgentSize, N::kAgentSize, N::kAgentSize), yellow);
        AddComponentsByNames(*obstacle, std::vector<const char*>{"NavMeshObstacle", nullptr}.data());
        if (auto* component = static_cast<NavMeshObstacle*>(obstacle->FindComponentExactClass(NavMeshObstacle::kClassID)))
        {
            // The cube's own box (its renderer's bounds) is carved.
            component->ResetToDefaults();
            component->SetCarving(true);
        }
        // The script sits on the obstacle alone, although it directs the agents too.
        AddScript(*obstacle, *script);
        objects.push_back(obstacle);
    }
    // Roots and file receive the objects in creation order: floor, block, agents, then the
    // obstacle if there is one.
    for (Qorta::GameObject* object : objects)
    {
        roots.push_back(object);
        WriteGameObject(writer, localID, *object);
    }
}

// The tour's second scene's masked panel (DataFolderMaskedPanel), where the
// UI system's scripts were made: an overlay canvas with a graphic raycaster,
// an event system with its touch module, and a coloured panel with a mask
// whose child graphic overflows it. The graphics colour themselves by name.
void AddDemoMaskedPanel(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                        const SaveObjects& save)
{
    // All five scripts are needed. If one is missing the function returns before it creates
    // anything, so no half-working panel ends up in the scene.
    MonoScript* system = ScriptNamed(save, "UIEventSystem");
    MonoScript* touch = ScriptNamed(save, "TouchScreenInputModule");
    MonoScript* raycaster = ScriptNamed(save, "CanvasGraphicRaycaster");
    MonoScript* mask = ScriptNamed(save, "StencilMask");
    MonoScript* graphic = ScriptNamed(save, "DemoMaskGraphic");
    if (system == nullptr || touch == nullptr || raycaster == nullptr || mask == nullptr || graphic == nullptr ||
        Object::FindClassRecord(UI::Canvas::kClassID) == nullptr)
        return;
    using P = DataFolderMaskedPanel;
    // Each behaviour's stored fields as its class declares them, base class first.
    const std::string white = ScriptFieldBytes().Float(1.0f).Float(1.0f).Float(1.0f).Float(1.0f).Bytes();
    // The bytes carry no field names: values are matched by position and type alone, so a field
    // added, removed or moved in the class must be followed here. Reference(0, 0) is the null
    // reference.
    const std::string systemFields = ScriptFieldBytes().Reference(0, 0).Bool(true).Int(5).Bytes();
    const std::string touchFields = ScriptFieldBytes().Bool(false).Bytes();
    const std::string raycasterFields = ScriptFieldBytes().Bool(true).Int(0).Int(-1).Bytes();
    // Joined from three pieces in field order: a null reference, the colour as four floats of 1
    // (opaque white), and a flag. The panel and its child use the same bytes.
    const std::string graphicFields = ScriptFieldBytes().Reference(0, 0).Bytes() + white + ScriptFieldBytes().Bool(true).Bytes();
    const std::string maskFields = ScriptFieldBytes().Bool(true).Bytes();

    Qorta::GameObject* events = NewGameObjectWithComponents("Event System", "Transform", nullptr);
    roots.push_back(events);
    MonoBehaviour* systemBehaviour = AddScript(*events, *system);
    MonoBehaviour* touchBehaviour = AddScript(*events, *touch);
    // Each behaviour is paired with a pointer to its field bytes, so the strings must outlive the
    // call; that is why they are named variables and not temporaries.
    AddWithFields(writer, localID, *events, {{systemBehaviour, &systemFields}, {touchBehaviour, &touchFields}});

    Qorta::GameObject* root = NewGameObjectWithComponents("Masked Panel Canvas", "RectTransform", "Canvas", nullptr);
    roots.push_back(root);
    auto* canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(UI::Canvas::kClassID));
    canvas->SetRenderMode(UI::kRenderModeOverlay);
    canvas->SetSortingOrder(P::kSortingOrder);
    MonoBehaviour* raycasterBehaviour = AddScript(*root, *raycaster);
    // Parents an object and gives it its box. The box stores a corner and a size while the
    // anchored position is the centre, hence the added halves: x 10 and width 40 give 30. The cast
    // is unchecked, so the object must have been made with a RectTransform.
    auto place = [](Qorta::GameObject& object, Transform* parent, const P::Box& box) {
        auto* rect = static_cast<RectTransform*>(object.FindTransformComponent());
        rect->SetParent(parent, 0);
        rect->SetSizeDelta(Vector2f(box.width, box.height));
        rect->StoreAnchoredPosition(box.x + box.width / 2.0f, box.y + box.height / 2.0f);
    };
    Qorta::GameObject* panel = NewGameObjectWithComponents(P::kPanelName, "RectTransform", "CanvasRenderer", nullptr);
    place(*panel, root->FindTransformComponent(), P::kPanel);
    MonoBehaviour* panelGraphic = AddScript(*panel, *graphic);
    MonoBehaviour* panelMask = AddScript(*panel, *mask);
    Qorta::GameObject* child = NewGameObjectWithComponents(P::kChildName, "RectTransform", "CanvasRenderer", nullptr);
    // The child's box is in the canvas's space, like the panel's: relative to the panel's centre here.
    P::Box local = P::kChild;
    // Subtracting the panel's centre moves the box into the panel's space. With a panel at x 100,
    // 200 wide, the centre is 200; a child at x 150, 100 wide, becomes -50, and place() adds half
    // its width to give 0, the panel's middle.
    local.x -= P::kPanel.x + P::kPanel.width / 2.0f;
    local.y -= P::kPanel.y + P::kPanel.height / 2.0f;
    place(*child, panel->FindTransformComponent(), local);
    MonoBehaviour* childGraphic = AddScript(*child, *graphic);
    // The canvas alone is a root; the panel and child belong to it through SetParent. They still
    // need calls of their own, since the field bytes are handed over object by object, and the
    // parent goes first.
    AddWithFields(writer, localID, *root, {{raycasterBehaviour, &raycasterFields}});
    AddWithFields(writer, localID, *panel, {{panelGraphic, &graphicFields}, {panelMask, &maskFields}});
    AddWithFields(writer, localID, *child, {{childGraphic, &graphicFields}});
}

// The image canvas (DataFolderUiImages): its texture, written with the
// scene, and "UI Images" whose DemoUiImages builds the canvas from it.
void AddDemoUiImages(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                     std::vector<Object*>& assets, const SaveObjects& save)
{
    using U = DataFolderUiImages;
    // Without the script the texture would have no user, so the function returns before making it.
    MonoScript* script = ScriptNamed(save, "DemoUiImages");
    if (script == nullptr)
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return;
    texture->SetObjectName("UI Images Texture");
    // The format has four bytes per texel, red, green, blue and alpha, which the factor 4 in the
    // loop's offsets depends on.
    texture->ResetFormatAndSize(U::kTexels, U::kTexels, kTexFormatRGBA32, 0, 1, 0);
    // Row j from the bottom, as the texture stores its rows.
    for (int j = 0; j < U::kTexels; ++j)
        for (int i = 0; i < U::kTexels; ++i)
        {
            // Rows follow each other without gaps. With 8 texels a side, i = 2 and j = 1 give 4 *
            // (1 * 8 + 2) = byte 40.
            uint8_t* texel = texture->GetRawImageData() + 4 * (j * U::kTexels + i);
            // Red grows with the column and green with the row, so a texel's colour tells where in
            // the texture it came from. kTexelStep * (kTexels - 1) must not exceed 255, or the
            // cast to a byte wraps round and colours repeat.
            texel[0] = uint8_t(U::kTexelStep * i);
            texel[1] = uint8_t(U::kTexelStep * j);
            texel[2] = U::kTexelBlue;
            texel[3] = 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    assets.push_back(texture);
    // The id is kept in its own constant because localID moves on with later objects, while the
    // script's fields below must name this texture. So the texture is written before the fields
    // are put together.
    const int64_t textureID = ++localID;
    writer.AddObject(textureID, *texture);

    Qorta::GameObject* host = NewGameObjectWithComponents("UI Images", "Transform", nullptr);
    MonoBehaviour* builder = AddScript(*host, *script);
    auto box = [](const U::Box& b) { return std::vector<int32_t>{b.left, b.top, b.width, b.height}; };
    // The four boxes are flattened into 16 integers, left, top, width and height for each, in the
    // order frame, fill, strip, label. Nothing in the data marks which box is which, so the order
    // is part of the contract with the script.
    std::vector<int32_t> boxes;
    for (const U::Box* b : {&U::kFrame, &U::kFill, &U::kStrip, &U::kLabel})
    {
        const std::vector<int32_t> one = box(*b);
        boxes.insert(boxes.end(), one.begin(), one.end());
    }
    // DemoUiImages: texture, sortingOrder, border, boxes, fillFraction, text, fontSize.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)textureID)
                                   .Int(U::kSortingOrder)
                                   .Int(U::kBorder)
                                   .Ints(boxes)
                                   .Float(U::kFillFraction)
                                   .Text(U::kText)
                                   .Int(U::kFontSize)
                                   .Bytes();
    roots.push_back(host);
    // The scene stores just the host object, its script and these fields; the canvas itself is not
    // written here.
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// The control canvas (DataFolderUiControls): its one-texel texture, written
// with the scene, and "UI Controls" whose DemoUiControls builds the canvas.
void AddDemoUiControls(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                       std::vector<Object*>& assets, const SaveObjects& save)
{
    using C = DataFolderUiControls;
    MonoScript* script = ScriptNamed(save, "DemoUiControls");
    if (script == nullptr)
        return;
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return;
    texture->SetObjectName("UI Controls Texture");
    texture->ResetFormatAndSize(C::kTexels, C::kTexels, kTexFormatRGBA32, 0, 1, 0);
    // Every texel gets the same opaque colour, so one running index is enough and the loop holds
    // for whatever size kTexels has.
    for (int t = 0; t < C::kTexels * C::kTexels; ++t)
    {
        uint8_t* texel = texture->GetRawImageData() + 4 * t;
        texel[0] = C::kTexel[0];
        texel[1] = C::kTexel[1];
        texel[2] = C::kTexel[2];
        texel[3] = 255;
    }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    assets.push_back(texture);
    const int64_t textureID = ++localID;
    writer.AddObject(textureID, *texture);

    Qorta::GameObject* host = NewGameObjectWithComponents("UI Controls", "Transform", nullptr);
    MonoBehaviour* builder = AddScript(*host, *script);
    // Every size in reference points: the canvas's scale controller doubles them.
    const auto points = [](int pixels) { return float(pixels) / float(C::kScale); };
    // Appends a box as four floats. points() divides as float, so at a scale of 2 a width of 45
    // pixels becomes 22.5. The fields written with Int further down use integer division, where 45
    // would become 22, so those constants keep their exact size only as multiples of kScale.
    const auto boxPoints = [&points](std::vector<float>& out, const C::Box& b) {
        out.insert(out.end(), {points(b.left), points(b.top), points(b.width), points(b.height)});
    };
    // Twenty floats, four for each box, in the order button, slider, toggle row, view, bar. The
    // script has nothing but this order to tell them apart.
    std::vector<float> boxes;
    for (const C::Box* b : {&C::kButton, &C::kSlider, &C::kToggleRow, &C::kView, &C::kBar})
        boxPoints(boxes, *b);
    // The text entry's box is kept apart from the others because it is a separate field that comes
    // much later in the stored order, after the toggle spacing.
    std::vector<float> entry;
    boxPoints(entry, C::kEntry);
    std::vector<int32_t> colours;
    // Nine colours of three integers each, 27 in all, identified by position. The arrays decay to
    // pointers in this list and lose their length, so each must hold at least three bytes. Alpha
    // is not stored.
    for (const uint8_t* c : {C::kSliderBack, C::kFill, C::kKnob, C::kToggleBack, C::kMark, C::kViewBack, C::kContentBack,
                             C::kBarTrack, C::kBarHandle})
        colours.insert(colours.end(), {c[0], c[1], c[2]});
    // DemoUiControls: texture, sortingOrder, boxes, knobWidth, sliderStart, markInset,
    // contentHeight, image, text, fontSize, colours, reference, toggleCount,
    // toggleSpacing, entryBox, hint, hintFontSize, hintColour.
    const std::string fields = ScriptFieldBytes()
                                   .Reference(0, (int32_t)textureID)
                                   .Int(C::kSortingOrder)
                                   .Floats(boxes)
                                   .Int(C::kKnobWidth / C::kScale)
                                   .Float(C::kSliderStart)
                                   .Int(C::kMarkInset / C::kScale)
                                   .Int(C::kContentHeight / C::kScale)
                                   .Ints({C::kImage[0] / C::kScale, C::kImage[1] / C::kScale})
                                   .Text(C::kText)
                                   .Int(C::kFontSize / C::kScale)
                                   .Ints(colours)
                                   .Ints({C::kReference[0], C::kReference[1]})
                                   .Int(C::kToggleCount)
                                   .Float(points(C::kToggleSpacing))
                                   .Floats(entry)
                                   .Text(C::kHint)
                                   .Int(C::kHintFontSize / C::kScale)
                                   .Ints({C::kHintColour[0], C::kHintColour[1], C::kHintColour[2]})
                                   .Bytes();
    roots.push_back(host);
    // As with the image canvas, the file holds the host with its script and fields, and the
    // controls themselves are not written here.
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}

// "UI Drag" of the tour's second scene (DataFolderUiDrag): DemoUiDrag builds
// its own UI root, grids, item, button, tip and text entry at start.
void AddDemoUiDrag(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                   const SaveObjects& save)
{
    MonoScript* script = ScriptNamed(save, "DemoUiDrag");
    if (script == nullptr)
        return;
    using D = DataFolderUiDrag;
    // Stores a colour as four floats from 0 to 1, so a byte of 51 becomes 0.2, with alpha fixed at
    // 1. The control canvas stores its colours as integers instead. Taking a reference to an array
    // of three makes the compiler reject any other length.
    auto colour = [](ScriptFieldBytes& bytes, const uint8_t (&c)[3]) -> ScriptFieldBytes& {
        return bytes.Float(c[0] / 255.0f).Float(c[1] / 255.0f).Float(c[2] / 255.0f).Float(1.0f);
    };
    // DemoUiDrag: rootPosition, firstGridPosition, secondGridPosition, gridCell,
    // itemSize, dropBox, buttonPosition, buttonSize, itemColour, buttonColour,
    // entryPosition, entryWidth, entryHeight.
    ScriptFieldBytes bytes;
    // The calls from here to the entry's size write one continuous run of bytes, so their order is
    // the field order listed above. The drop box goes in as four separate floats and not as an
    // array with a length.
    bytes.Vector(D::RootPosition())
        .Vector(D::FirstGridPosition())
        .Vector(D::SecondGridPosition())
        .Int(D::kCell)
        .Int(D::kItemSize)
        .Float(D::kDropBox[0])
        .Float(D::kDropBox[1])
        .Float(D::kDropBox[2])
        .Float(D::kDropBox[3])
        .Vector(D::ButtonPosition())
        .Int(D::kButtonSize);
    // The item's colour must come before the button's: both have the same layout, so swapping them
    // would go unnoticed until the colours appear on the wrong parts.
    colour(bytes, D::kItemColour);
    colour(bytes, D::kButtonColour);
    bytes.Vector(D::EntryPosition()).Int(D::kEntrySize[0]).Int(D::kEntrySize[1]);
    // The bytes are taken after the last field has been added, and the string is kept until
    // AddWithFields has used it.
    const std::string fields = bytes.Bytes();
    Qorta::GameObject* host = NewGameObjectWithComponents("UI Drag", "Transform", nullptr);
    roots.push_back(host);
    MonoBehaviour* builder = AddScript(*host, *script);
    AddWithFields(writer, localID, *host, {{builder, &fields}});
}
} // namespace DataFolderParts
