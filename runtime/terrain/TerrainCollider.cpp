// The terrain collider: the height-field shape over the terrain data's height
// map, the tree capsules beside it, and the texture coordinate of its hits.
#include "runtime/terrain/TerrainCollider.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

// Builds and tears down the physics side of a terrain. CreateShape releases what was there, takes
// the height field from the terrain manager, makes the shape, links this collider to the height
// map and, while the player runs, adds one capsule actor per suitable tree. The link lets the
// height map ask for a rebuild later, and ReleaseShape undoes shape, trees and link together. The
// size stored during creation is what TexCoordOf later uses to turn a hit point into a texture
// coordinate.
const char* const kTerrainCouldNotCreateTreeColliders =
    "Could not create tree colliders. Maybe there are more Trees then PhysX can handle?";

namespace
{
// The terrain data sends this from its destructor before its members go, so the collider can still
// unlink from a live height map.
void HandleTerrainColliderTerrainChanged(Object* receiver, int, MessageData& data)
{
    if (data.GetInt() == kTerrainDataBeingDestroyed)
        static_cast<TerrainCollider*>(receiver)->ReleaseShape();
}

// Reciprocals that stay finite: a flat or degenerate terrain maps to 0.
float SafeReciprocal(float value) { return value != 0.0f && std::isfinite(value) ? 1.0f / value : 0.0f; }

// The contact-report group of the game object's combined message mask.
uint16_t TreeActorGroup(uint32_t mask)
{
    // The lowest bit wins: a mask of 3 gives group 2, a mask of 2 gives 1, and a mask of 4 gives
    // 0.
    if ((mask & 1) != 0)
        return 2;
    if ((mask & 2) != 0)
        return 1;
    return 0;
}
} // namespace

// The link only stores the reference, so passing this object before it is fully built is fine.
TerrainCollider::TerrainCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode), m_Link(*this)
{
}

TerrainCollider::~TerrainCollider()
{
    // Tree shapes carry this collider as user data and the height map can call back through the
    // link, so neither may outlive the object.
    ReleaseTreeColliders();
    m_Link.Unlink();
}

void TerrainCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_CreateTreeColliders = true;
}

// A height field is never a trigger.
void TerrainCollider::SetIsTrigger(bool) { Collider::SetIsTrigger(false); }

TerrainData* TerrainCollider::GetTerrainData() const { return m_TerrainData.Resolve(); }

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    // Assigning the same data again keeps the present shape rather than rebuilding it.
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    // A collider that is off, or on an inactive game object, must not
    // collide: it takes the new data and makes its shape when it comes on.
    if (IsActiveAndEnabled())
        CreateShape(nullptr);
    else
        ReleaseShape();
}

void TerrainCollider::CreateShape(Object* ignore)
{
    // Comes before the checks, so each early return below leaves the collider with no shape, no
    // trees and no link.
    ReleaseShape();
    TerrainData* terrain = m_TerrainData.Resolve();
    ITerrainManager* manager = ITerrainManagerInstance();
    if (terrain == nullptr || manager == nullptr)
        return;
    Heightmap& heightmap = terrain->GetHeightmap();
    qphys::HeightField* field = manager->GetHeightfield(heightmap);
    if (field == nullptr)
        return;
    const Vector3f size = manager->GetTerrainSize(heightmap);
    m_ReciprocalSize = Vector3f(SafeReciprocal(size.x), SafeReciprocal(size.y), SafeReciprocal(size.z));

    const Vector3f& scale = heightmap.GetScale();
    qphys::HeightFieldShapeDesc desc;
    desc.heightField = field;
    // Samples are integers, so the largest one, kMaxSample, comes out as a height of scale.y.
    desc.heightScale = scale.y / float(Heightmap::kMaxSample);
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    // Clears the low seven bits of the index: 300 becomes 256.
    desc.materialIndexHighBits = (uint16_t)(manager->GetDefaultMaterialIndex(heightmap) & ~0x7F);
    desc.holeMaterial = 1;
    desc.meshFlags = 1;
    // A stored trigger switch does not apply to a height field.
    m_IsTrigger = false;
    CreateShapeAndActor(desc, true, ignore);
    // Linked even when the kit refused the shape (a size of 0 or NaN on the
    // way to another): the map's next change must build it again, or the
    // terrain would stay without collision for good.
    heightmap.AddCollider(m_Link);
    if (m_Shape == nullptr)
        return;
    if (m_CreateTreeColliders && PlayerRunningFlag())
        CreateTreeColliders(*terrain, size);
}

// One capsule and one actor description serve all trees. The actor description points at the
// capsule, so changing the capsule in the loop changes what the next createActor reads.
void TerrainCollider::CreateTreeColliders(TerrainData& terrain, const Vector3f& size)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return;
    const Vector3f origin = WorldPositionOrOrigin();
    qphys::CapsuleShapeDesc capsule;
    capsule.materialIndex = (uint16_t)(GetMaterialIndex() & 0xFFFF);
    capsule.userData = this;
    qphys::ActorDesc actor;
    actor.group = TreeActorGroup(GetGameObject().GetMessageMask());
    actor.shapes.push_back(&capsule);

    TreeDatabase& trees = terrain.GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = trees.GetTreePrototypes();
    for (const TreeInstance& tree : trees.GetInstances())
    {
        // A tree with a stale prototype index, a missing prefab or a prefab without a capsule gets
        // no collider; the others are still built.
        if (tree.index < 0 || tree.index >= (int)prototypes.size())
            continue;
        Qorta::GameObject* prefab = prototypes[(size_t)tree.index].prefab.Resolve();
        if (prefab == nullptr)
            continue;
        const auto* collider = static_cast<const CapsuleCollider*>(prefab->FindComponentDerivedFrom(kClassCapsuleCollider));
        if (collider == nullptr)
            continue;
        // A negative width scale must not give a negative radius; the centre offset below keeps
        // the sign.
        const float widthScale = std::fabs(tree.widthScale);
        const float radius = widthScale * collider->GetRadius();
        capsule.radius = std::max(1e-5f, radius);
        // The kit measures a capsule between the centres of its end caps, so both radii come off
        // the full height: 10 high with radius 1 leaves 8. A capsule shorter than its caps is held
        // at 1e-5, almost a sphere.
        capsule.height = std::max(1e-5f, std::max(1e-5f, std::fabs(collider->GetHeight()) * tree.heightScale) - 2.0f * radius);
        capsule.group = (uint16_t)prefab->GetLayer();
        const Vector3f& c = collider->GetCenter();
        // Tree positions are fractions of the terrain size: origin 100, position 0.5 and size 500
        // put the tree at 350, before the scaled centre is added.
        const Vector3f position(origin.x + tree.position.x * size.x + c.x * tree.widthScale,
                                origin.y + tree.position.y * size.y + c.y * tree.heightScale,
                                origin.z + tree.position.z * size.z + c.z * tree.widthScale);
        actor.globalPose = qphys::Pose();
        actor.globalPose.p = ToKit(position);
        qphys::Actor* created = scene->createActor(actor);
        // An actor without shapes counts as a failure too. It is not in m_TreeShapes yet, so it is
        // released here by itself. One failure then removes all tree capsules built so far,
        // leaving the height field alone.
        if (created == nullptr || created->getNbShapes() == 0)
        {
            if (created != nullptr)
                scene->releaseActor(*created);
            LogString(kLogModeError, kTerrainCouldNotCreateTreeColliders);
            ReleaseTreeColliders();
            return;
        }
        // Only the shape is kept; its actor is reached through it on release.
        m_TreeShapes.push_back(created->getShapes()[0]);
    }
}

void TerrainCollider::ReleaseTreeColliders()
{
    for (qphys::Shape* shape : m_TreeShapes)
    {
        // Each tree actor holds a single shape, so releasing the actor frees both. The list is
        // emptied afterwards because its pointers are then dead.
        qphys::Actor& actor = shape->getActor();
        actor.getScene().releaseActor(actor);
    }
    m_TreeShapes.clear();
}

void TerrainCollider::ReleaseShape()
{
    Collider::ReleaseShape();
    ReleaseTreeColliders();
    m_Link.Unlink();
}

void TerrainCollider::OnTransformFlags(int mask)
{
    Collider::OnTransformFlags(mask);
    if (m_Shape != nullptr)
        UpdateGlobalPose();
}

// The height field stands at the game object's position, unrotated.
void TerrainCollider::UpdateGlobalPose()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    qphys::Pose pose;
    pose.p = ToKit(transform->WorldPosition());
    m_Shape->setGlobalPose(pose);
}

bool TerrainCollider::TexCoordOf(Collider& collider, const Vector3f& point, Vector2f& out)
{
    if (!collider.IsDerivedFrom(kClassTerrainCollider))
        return false;
    const TerrainCollider& terrain = static_cast<const TerrainCollider&>(collider);
    const Vector3f origin = terrain.WorldPositionOrOrigin();
    // With the origin at 100 and a size of 500, a point at 225 gives 0.25. The result is not
    // clamped, and an axis whose size was 0 gives 0.
    out = Vector2f((point.x - origin.x) * terrain.m_ReciprocalSize.x, (point.z - origin.z) * terrain.m_ReciprocalSize.z);
    return true;
}

Object* TerrainCollider::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<TerrainCollider>(label, creationMode);
}

void TerrainCollider::RegisterClass()
{
    RegisterClassWithBase(kClassTerrainCollider, kClassCollider, Collider::RegisterClass, "TerrainCollider",
                          sizeof(TerrainCollider), Factory, false);
}

void TerrainCollider::InitializeClass()
{
    RegisterMessageHandler(kClassTerrainCollider, kTerrainChanged, HandleTerrainColliderTerrainChanged,
                           kMessageParameterInt);
    // Hands the function over as a pointer, through which a raycast hit can get its terrain
    // coordinate.
    GetRaycastTexCoordSeams().terrainCollider = TexCoordOf;
}

void RegisterClass_TerrainCollider()
{
    RegisterClassCallbacks(kClassTerrainCollider, TerrainCollider::RegisterClass, TerrainCollider::InitializeClass,
                           nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
