// Actors and their shapes. Each actor is one btRigidBody (a static one has
// mass 0); its shapes are children of a btCompoundShape placed in the mass
// frame, except a lone shape at the origin of an unmoved mass frame, which the
// body holds directly. A static actor's body sits at its lone shape and holds
// it directly wherever the shape is: colliders without a body are actors at
// the origin with their shape at the collider's pose.
#include "platform/physics/ClothKit.h"
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qphys
{
using detail::finite;

namespace
{
// The comparison is exact. A pose off by one rounding step, or the same rotation written with w =
// -1, counts as not identity; callers then take their general path, which places things the same
// way at more cost.
bool isIdentity(const Pose& pose)
{
    return pose.p.x == 0 && pose.p.y == 0 && pose.p.z == 0 && pose.q.x == 0 && pose.q.y == 0 && pose.q.z == 0 &&
           pose.q.w == 1;
}

// Covers the types that m_size describes on its own: half extents for a box, the radius in x for
// the round ones, a capsule's height in y. The mesh types come out as null, so makeOwnGeometry has
// to deal with them before it calls here. The caller owns the result.
btCollisionShape* makeGeometry(ShapeType type, const Vec3& size)
{
    switch (type)
    {
    case ShapeType::Box:
    {
        auto* box = bulletNew<btBoxShape>(toBt(size));
        // Bullet rounds a box by its margin inside the given extents; a thin
        // box gets a thinner margin.
        const float smallest = std::min({size.x, size.y, size.z});
        // Half of the smallest half extent is the limit below 0.08: a plate 0.05 thick each way
        // gets 0.025, a box of 0.5 keeps 0.04. An extent of 0 gives a margin of 0.
        box->setMargin(std::min(0.04f, 0.5f * smallest));
        return box;
    }
    case ShapeType::Sphere:
        return bulletNew<btSphereShape>(size.x);
    // Bullet's capsule stands along y and counts its height between the centres of the two end
    // spheres, so radius 0.5 and height 1 stand 2 tall.
    case ShapeType::Capsule:
        return bulletNew<btCapsuleShape>(size.x, size.y);
    case ShapeType::Wheel:
        // Only its bounds count: a wheel's shape pairs are never solid.
        return bulletNew<btSphereShape>(size.x);
    case ShapeType::ConvexMesh:
    case ShapeType::TriangleMesh:
    case ShapeType::HeightField:
        break; // built from their kit meshes by the shape
    }
    return nullptr;
}

// Rays against a hull go through Bullet's convex cast, which adds the margin:
// a thin one keeps hits close to the points.
constexpr float kHullMargin = 0.005f;

// Reports and leaves the calling function, so it fits void functions only; those that return a
// value report by hand. The do/while makes it a single statement, which lets it follow an if
// without braces.
#define KIT_REFUSE(sdk, code, message)                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        (sdk).report(code, message, __FILE__, __LINE__);                                                               \
        return;                                                                                                        \
    } while (0)
} // namespace

// ---- Shape ----

Shape::Shape(Actor& actor, const ShapeDesc& desc)
    : m_actor(actor), m_type(desc.type), m_localPose(desc.localPose), m_flags(desc.shapeFlags), m_group(desc.group),
      m_material(desc.materialIndex), m_density(desc.density), m_mass(desc.mass), m_ccd(desc.ccdSkeleton)
{
    userData = desc.userData;
    // The type tag picks the downcast, so a descriptor's type must match its real class. What each
    // case puts in m_size is what makeOwnGeometry and the setters later expect to find there.
    switch (desc.type)
    {
    case ShapeType::Box:
        m_size = static_cast<const BoxShapeDesc&>(desc).dimensions;
        break;
    case ShapeType::Sphere:
        m_size = {static_cast<const SphereShapeDesc&>(desc).radius, 0, 0};
        break;
    case ShapeType::Capsule:
        m_size = {static_cast<const CapsuleShapeDesc&>(desc).radius, static_cast<const CapsuleShapeDesc&>(desc).height,
                  0};
        m_meshFlags = static_cast<const CapsuleShapeDesc&>(desc).flags;
        break;
    case ShapeType::ConvexMesh:
        m_convexMesh = static_cast<const ConvexShapeDesc&>(desc).meshData;
        m_meshFlags = static_cast<const ConvexShapeDesc&>(desc).meshFlags;
        break;
    case ShapeType::TriangleMesh:
        m_triangleMesh = static_cast<const TriangleMeshShapeDesc&>(desc).meshData;
        m_meshFlags = static_cast<const TriangleMeshShapeDesc&>(desc).meshFlags;
        break;
    case ShapeType::HeightField:
    {
        const auto& field = static_cast<const HeightFieldShapeDesc&>(desc);
        m_heightField = field.heightField;
        // The field keeps a list of the shapes built on it, because their terrain reads its
        // samples in place. The destructor takes this entry out again.
        m_heightField->m_shapes.push_back(this);
        m_size = {field.rowScale, field.heightScale, field.columnScale};
        m_materialHighBits = field.materialIndexHighBits;
        m_holeMaterial = field.holeMaterial;
        m_meshFlags = field.meshFlags;
        break;
    }
    case ShapeType::Wheel:
    {
        const auto& wheel = static_cast<const WheelShapeDesc&>(desc);
        m_size = {wheel.radius, 0, 0};
        // A wheel shape is the only one that gets this state, so a null m_wheel also serves as the
        // "not a wheel" test in the wheel setters and in getContact.
        m_wheel = std::make_unique<WheelState>();
        m_wheel->suspensionTravel = wheel.suspensionTravel;
        m_wheel->suspension = wheel.suspension;
        m_wheel->longitudal = wheel.longitudalTireForceFunction;
        m_wheel->lateral = wheel.lateralTireForceFunction;
        m_wheel->inverseWheelMass = wheel.inverseWheelMass;
        m_wheel->flags = wheel.wheelFlags;
        m_wheel->motorTorque = wheel.motorTorque;
        m_wheel->brakeTorque = wheel.brakeTorque;
        m_wheel->steerAngle = wheel.steerAngle;
        break;
    }
    }
    // This has to follow the switch, since the geometry is built from the type, size and mesh set
    // there. The user pointer leads from a Bullet shape back to this object.
    m_geometry = makeOwnGeometry();
    m_geometry->setUserPointer(this);
}

Shape::~Shape()
{
    // For a height field m_geometry is the compound around the terrain. A Bullet compound does not
    // own its children, so the terrain is deleted separately, after the compound that refers to
    // it.
    bulletDelete(m_geometry);
    bulletDelete(m_heightFieldGeometry);
    if (m_heightField != nullptr)
    {
        std::vector<Shape*>& shapes = m_heightField->m_shapes;
        shapes.erase(std::find(shapes.begin(), shapes.end(), this));
        // A field released while shapes still used it lives on until its list runs empty. With two
        // shapes left, the first one destroyed only removes its entry and the second deletes the
        // field.
        if (m_heightField->m_released && shapes.empty())
            delete m_heightField;
    }
}

// Returns new geometry without storing it in m_geometry, so that rebuildGeometry can hold the old
// one until the body has let go of it. For a height field it also replaces m_heightFieldGeometry,
// the terrain inside the returned compound. Callers set the user pointer on the result.
btCollisionShape* Shape::makeOwnGeometry()
{
    if (m_type == ShapeType::TriangleMesh)
    {
        // A wrapper of unit scale: the tree is the mesh's, the user pointer
        // this shape's.
        m_triangleMesh->buildTree();
        return bulletNew<btScaledBvhTriangleMeshShape>(m_triangleMesh->m_tree, btVector3(1, 1, 1));
    }
    if (m_type == ShapeType::HeightField)
    {
        // Bullet centres the field on its grid and on its height range; the
        // range is the whole positive sample range (and any lower sample),
        // so that later sample changes stay inside it. A compound child set
        // off by that centre puts sample (r, c) at (r sx, h sy, c sz).
        bulletDelete(m_heightFieldGeometry);
        const HeightField& field = *m_heightField;
        // The range is in scaled units. Negative samples pull the low end down; otherwise it is 0.
        // Both ends also enter the centre below, so the two must be computed from the same values.
        const float low = (float)std::min<int>(0, field.getMinHeight()) * m_size.y;
        const float high = (float)std::max<int>(32767, field.getMaxHeight()) * m_size.y;
        auto* terrain = bulletNew<btHeightfieldTerrainShape>((int)field.getNbRows(), (int)field.getNbColumns(),
                                                            field.heightData(), m_size.y, low, high, 1, true);
        // Heights are already scaled by the factor given to the constructor, so y stays at 1 here;
        // scaling it again would square the height scale. Only the grid spacing is left to set.
        terrain->setLocalScaling(btVector3(m_size.x, 1.0f, m_size.z));
        terrain->setUserPointer(this);
        m_heightFieldGeometry = terrain;
        auto* placed = bulletNew<btCompoundShape>(false, 1);
        // With 65 rows, a row scale of 2, a height scale of 0.01 and no negative samples, the
        // centre is at x = 64 and y = 163.835. A raw sample of 0 lies at -163.835 inside the
        // terrain, and this offset brings it back to 0.
        const btVector3 centre(0.5f * (float)(field.getNbRows() - 1) * m_size.x, 0.5f * (low + high),
                               0.5f * (float)(field.getNbColumns() - 1) * m_size.z);
        placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
        return placed;
    }
    if (m_type == ShapeType::ConvexMesh)
    {
        // Bullet copies the points, stepping by the size of Vec3. The mesh must hold at least one
        // point, as the address of the first is taken.
        auto* hull = bulletNew<btConvexHullShape>(&m_convexMesh->points()[0].x, (int)m_convexMesh->points().size(),
                                                  (int)sizeof(Vec3));
        hull->setMargin(kHullMargin);
        return hull;
    }
    return makeGeometry(m_type, m_size);
}

// The order matters: the new geometry is in place before the actor rebuilds, and the old one goes
// last. Until rebuildCollisionShape returns, the body or its compound still points at the old
// geometry. The actor's mass and inertia stay as they were.
void Shape::rebuildGeometry()
{
    btCollisionShape* old = m_geometry;
    m_geometry = makeOwnGeometry();
    m_geometry->setUserPointer(this);
    m_actor.rebuildCollisionShape();
    bulletDelete(old);
}

// Groups run from 0 to 31. The new group only has effect on pairs once the world filters them
// again, hence the dirty mark.
void Shape::setGroup(uint16_t group)
{
    if (group >= 32)
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setGroup: shape group out of range");
    m_group = group;
    m_actor.m_scene.m_world->markFilterDirty();
}

void Shape::setFlag(uint32_t flag, bool value)
{
    const uint32_t before = m_flags;
    m_flags = value ? (m_flags | flag) : (m_flags & ~flag);
    // The exclusive or keeps just the bits that changed, so setting a flag that is already set
    // costs nothing and leaves the world's records of the shape alone.
    if ((before ^ m_flags) & kShapeTriggerMask)
    {
        m_actor.m_scene.m_world->forgetShape(this);
        m_actor.m_scene.m_world->markFilterDirty();
    }
    if ((before ^ m_flags) & kShapeDynamicDynamicCcd)
        m_actor.applyBodyFlags();
}

// Moves the shape within its actor. The mass frame is not worked out again, so the centre of mass
// stays where it was until updateMassFromShapes or a setter changes it.
void Shape::setLocalPose(const Pose& pose)
{
    if (!detail::validPose(pose))
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setLocalPose: not a finite unit pose");
    m_localPose = pose;
    m_actor.rebuildCollisionShape();
}

void Shape::setGlobalPose(const Pose& pose)
{
    if (!detail::validPose(pose))
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setGlobalPose: not a finite unit pose");
    // The actor stays put and the shape's local pose absorbs the move: with an unturned actor at x
    // = 10, a shape sent to x = 12 gets a local x of 2. On a static actor with one shape the body
    // then follows the shape, while the actor's own pose stays the same.
    m_localPose = multiply(inverse(m_actor.getGlobalPose()), pose);
    m_actor.rebuildCollisionShape();
}

Pose Shape::getGlobalPose() const { return multiply(m_actor.getGlobalPose(), m_localPose); }

void Shape::setMaterial(uint16_t index)
{
    // 0xFFFF is the one index refused; any other is stored without a look at whether such a
    // material exists.
    if (index == 0xFFFF)
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setMaterial: invalid material index");
    m_material = index;
}

// Computed from the present pose, not read from the broad phase, so the bounds are right even
// while the actor's proxy still waits in the stale list. They include Bullet's margin.
Bounds Shape::getWorldBounds() const
{
    btVector3 lo, hi;
    m_geometry->getAabb(toBt(getGlobalPose()), lo, hi);
    return {fromBt(lo), fromBt(hi)};
}

// Null is accepted and takes the skeleton away. Either way applyBodyFlags works out the swept
// radius again over all of the actor's shapes; on a static actor it returns at once.
void Shape::setCCDSkeleton(CcdSkeleton* skeleton)
{
    if (skeleton && !m_actor.m_scene.getSdk().ownsCCDSkeleton(skeleton))
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setCCDSkeleton: unknown skeleton");
    m_ccd = skeleton;
    m_actor.applyBodyFlags();
}

// Takes half extents, and 0 is allowed. As with the radius and height setters, only the geometry
// changes, not the mass.
void Shape::setDimensions(const Vec3& halfExtents)
{
    if (m_type != ShapeType::Box || !finite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 ||
        halfExtents.z < 0)
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setDimensions: not a box or bad extents");
    m_size = halfExtents;
    rebuildGeometry();
}

// One setter serves the three round types because each keeps its radius in m_size.x. A capsule's
// height in m_size.y is untouched, so its full length changes by twice the change in radius.
void Shape::setRadius(float radius)
{
    if ((m_type != ShapeType::Sphere && m_type != ShapeType::Capsule && m_type != ShapeType::Wheel) ||
        !finite(radius) || radius <= 0)
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setRadius: not a round shape or bad radius");
    m_size.x = radius;
    rebuildGeometry();
}

void Shape::setHeight(float height)
{
    if (m_type != ShapeType::Capsule || !finite(height) || height <= 0)
        KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, "setHeight: not a capsule or bad height");
    m_size.y = height;
    rebuildGeometry();
}

// The wheel test comes first, so a condition is evaluated only when m_wheel exists. The return
// inside KIT_REFUSE leaves the setter itself, before anything is written. The second argument must
// be a string literal, as it is joined to the message at compile time.
#define WHEEL_REFUSE_UNLESS(ok, what)                                                                          \
    do                                                                                                         \
    {                                                                                                          \
        if (!m_wheel || !(ok))                                                                                 \
            KIT_REFUSE(m_actor.m_scene.getSdk(), kErrorInvalidParameter, what ": not a wheel or a bad value"); \
    } while (0)

// This and the wheel setters below write into the wheel state alone. No geometry depends on these
// values, so nothing is rebuilt.
void Shape::setSuspensionTravel(float travel)
{
    WHEEL_REFUSE_UNLESS(finite(travel) && travel >= 0, "setSuspensionTravel");
    m_wheel->suspensionTravel = travel;
}

void Shape::setSuspension(const SpringDesc& spring)
{
    WHEEL_REFUSE_UNLESS(finite(spring.spring) && spring.spring >= 0 && finite(spring.damper) && spring.damper >= 0 &&
                            finite(spring.targetValue),
                        "setSuspension");
    m_wheel->suspension = spring;
}

void Shape::setLongitudalTireForceFunction(const TireFunctionDesc& function)
{
    WHEEL_REFUSE_UNLESS(function.valid(), "setLongitudalTireForceFunction");
    m_wheel->longitudal = function;
}

void Shape::setLateralTireForceFunction(const TireFunctionDesc& function)
{
    WHEEL_REFUSE_UNLESS(function.valid(), "setLateralTireForceFunction");
    m_wheel->lateral = function;
}

void Shape::setInverseWheelMass(float inverseMass)
{
    WHEEL_REFUSE_UNLESS(finite(inverseMass) && inverseMass > 0, "setInverseWheelMass");
    m_wheel->inverseWheelMass = inverseMass;
}

void Shape::setMotorTorque(float torque)
{
    WHEEL_REFUSE_UNLESS(finite(torque), "setMotorTorque");
    m_wheel->motorTorque = torque;
}

void Shape::setBrakeTorque(float torque)
{
    // A brake torque below 0 is refused, whereas the motor torque may have either sign.
    WHEEL_REFUSE_UNLESS(finite(torque) && torque >= 0, "setBrakeTorque");
    m_wheel->brakeTorque = torque;
}

void Shape::setSteerAngle(float radians)
{
    WHEEL_REFUSE_UNLESS(finite(radians), "setSteerAngle");
    m_wheel->steerAngle = radians;
}

// The contact is written only when a shape is returned; on null the caller's data is left as it
// was. The touched pointer is looked up in the scene before it is handed out, never followed here.
Shape* Shape::getContact(WheelContactData& contact) const
{
    // The shape touched may have gone since the step.
    if (!m_wheel || m_wheel->touched == nullptr || !m_actor.m_scene.ownsShape(m_wheel->touched))
        return nullptr;
    contact = m_wheel->contact;
    return m_wheel->touched;
}

// ---- Actor ----

Actor::Actor(Scene& scene, const ActorDesc& desc)
    : m_scene(scene), m_dynamic(desc.body != nullptr), m_group(desc.group), m_actorFlags(desc.flags),
      m_staticPose(desc.globalPose)
{
    userData = desc.userData;
    // The shapes come before the body, since the body needs a collision shape to be constructed.
    // They also join the world's set, from which releaseShape takes them out again.
    for (const ShapeDesc* shapeDesc : desc.shapes)
    {
        auto* shape = new Shape(*this, *shapeDesc);
        m_shapes.push_back(shape);
        scene.m_world->shapes.insert(shape);
    }
    btVector3 inertia(0, 0, 0);
    if (const BodyDesc* body = desc.body)
    {
        m_bodyFlags = body->flags;
        // A mass of 0 would make the body static to Bullet, so 1 stands in. When a density is
        // given, updateMassFromShapes replaces it below; should that fail, the 1 stays.
        m_mass = body->mass > 0 ? body->mass : 1.0f;
        m_inertia = body->massSpaceInertia;
        m_massLocal = body->massLocalPose;
        m_maxAngularVelocity = body->maxAngularVelocity;
        m_sleepLinear = body->sleepLinearVelocity;
        m_sleepAngular = body->sleepAngularVelocity;
        m_solverIterations = body->solverIterationCount;
    }
    // With no body yet, this only chooses the collision shape and sets the static frame, which
    // bodyFromPose needs further down. If m_compound is null afterwards there is exactly one
    // shape, so taking m_shapes[0] is valid; an actor without shapes has an empty compound.
    rebuildCollisionShape();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, m_compound ? m_compound : m_shapes[0]->m_geometry,
                                                  inertia);
    if (m_shapes.empty())
        info.m_collisionShape = m_compound;
    info.m_startWorldTransform = bodyFromPose(desc.globalPose);
    m_body = bulletNew<btRigidBody>(info);
    m_body->setUserPointer(this);
    // Contacts against a triangle inside a compound name their child again.
    m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (const BodyDesc* body = desc.body)
    {
        m_body->setDamping(body->linearDamping, body->angularDamping);
        if (desc.density > 0)
            updateMassFromShapes(desc.density, 0);
        // Needed when no density was given or the shapes yielded no mass, because the descriptor's
        // own mass has not reached the body by then.
        applyMassToBody();
        applyBodyFlags();
        // The velocities follow applyBodyFlags because that call sets a kinematic body's
        // velocities to zero.
        m_body->setLinearVelocity(toBt(body->linearVelocity));
        m_body->setAngularVelocity(toBt(body->angularVelocity));
        // Bullet counts up the time at rest, while the counter says how much is left. With
        // Bullet's default of 2 seconds, a counter of 0.4 starts the count at 1.6.
        m_body->setDeactivationTime(gDeactivationTime - body->wakeUpCounter);
        // A counter of 0 means the body starts asleep. A kinematic body stays awake all the same:
        // setActivationState does not override DISABLE_DEACTIVATION.
        if (body->wakeUpCounter == 0)
            m_body->setActivationState(ISLAND_SLEEPING);
    }
}

Actor::~Actor()
{
    // The body refers to the compound and the compound to the shapes' geometry, so they go in that
    // order.
    bulletDelete(m_body);
    bulletDelete(m_compound);
    for (Shape* shape : m_shapes)
        delete shape;
}

// A body sits at the actor's pose times its body frame, which is the mass frame for a dynamic
// actor and the lone shape's pose for a static one. An unturned actor at x = 10 with its centre of
// mass at local x = 1 has its body at x = 11. An identity frame skips the product and its
// rounding.
btTransform Actor::bodyFromPose(const Pose& pose) const
{
    const Pose& frame = bodyFrame();
    if (isIdentity(frame))
        return toBt(pose);
    return toBt(pose) * toBt(frame);
}

// Makes the body's collision shape fit the current shape list, local poses, geometry and mass
// frame; whoever changes one of these calls it afterwards. The old compound is deleted at the very
// end, once the body has been given the new shape. Before the body exists, only the choice of
// shape is made.
void Actor::rebuildCollisionShape()
{
    btCollisionShape* old = m_compound;
    btCollisionShape* shape = nullptr;
    // Set first, because bodyFrame and bodyFromPose below depend on it. With no shape or several,
    // the body sits at the actor's own pose.
    if (!m_dynamic)
        m_staticFrame = m_shapes.size() == 1 ? m_shapes[0]->m_localPose : Pose{};
    // The two identity tests are separate: a dynamic actor whose shape and mass frame are both at
    // x = 1 still gets a compound, though the shape lies exactly on the body. A child index of -1
    // marks a shape held directly.
    if (m_shapes.size() == 1 && (!m_dynamic || (isIdentity(m_shapes[0]->m_localPose) && isIdentity(m_massLocal))))
    {
        m_shapes[0]->m_child = -1;
        m_compound = nullptr;
        shape = m_shapes[0]->m_geometry;
    }
    else
    {
        auto* compound = bulletNew<btCompoundShape>(true, std::max<int>(1, static_cast<int>(m_shapes.size())));
        // Children are placed relative to the body, so the frame is taken out of each local pose:
        // with the centre of mass at x = 1, a shape at x = 3 becomes a child at x = 2.
        const btTransform fromMassFrame = toBt(bodyFrame()).inverse();
        for (size_t i = 0; i < m_shapes.size(); ++i)
        {
            compound->addChildShape(fromMassFrame * toBt(m_shapes[i]->m_localPose), m_shapes[i]->m_geometry);
            // The index equals the shape's place in m_shapes. Removing one shape shifts those
            // after it, which is why the compound is built anew and all indices are assigned
            // again.
            m_shapes[i]->m_child = static_cast<int>(i);
        }
        m_compound = compound;
        shape = compound;
    }
    if (m_body)
    {
        btDiscreteDynamicsWorld* world = m_scene.m_world->world;
        // The cached pairs hold collision algorithms made for the old shape, so they must go
        // before the swap. A body without a broad-phase handle is not in the world and has none.
        if (m_body->getBroadphaseHandle())
            world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(m_body->getBroadphaseHandle(),
                                                                                  world->getDispatcher());
        if (!m_dynamic)
        {
            // The body follows its frame to its shape's new place.
            const btTransform t = bodyFromPose(m_staticPose);
            m_body->setWorldTransform(t);
            m_body->setInterpolationWorldTransform(t);
        }
        m_body->setCollisionShape(shape);
        if (m_body->getBroadphaseHandle())
            world->updateSingleAabb(m_body);
        applyMassToBody();
    }
    bulletDelete(old);
}

// Nothing is changed when a descriptor is refused: each check reports and returns null before the
// shape is made. The checks have to come first because the Shape constructor casts by type and
// follows the mesh pointers. The new shape does not alter the actor's mass.
Shape* Actor::createShape(const ShapeDesc& desc)
{
    if (!desc.valid() || (desc.ccdSkeleton && !m_scene.getSdk().ownsCCDSkeleton(desc.ccdSkeleton)) ||
        !m_scene.getSdk().ownsMeshOf(desc))
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "createShape: invalid descriptor", __FILE__, __LINE__);
        return nullptr;
    }
    if (desc.type == ShapeType::Wheel && !m_dynamic)
    {
        m_scene.getSdk().report(kErrorInvalidOperation, "createShape: wheels go on bodies", __FILE__, __LINE__);
        return nullptr;
    }
    if (desc.type == ShapeType::HeightField && m_dynamic)
    {
        m_scene.getSdk().report(kErrorInvalidOperation, "createShape: height fields go on static actors", __FILE__,
                                __LINE__);
        return nullptr;
    }
    if (desc.type == ShapeType::TriangleMesh && m_dynamic && !isKinematic())
    {
        m_scene.getSdk().report(kErrorInvalidOperation, "createShape: triangle meshes go on static or kinematic actors",
                                __FILE__, __LINE__);
        return nullptr;
    }
    auto* shape = new Shape(*this, desc);
    m_shapes.push_back(shape);
    m_scene.m_world->shapes.insert(shape);
    rebuildCollisionShape();
    m_scene.m_world->markFilterDirty();
    return shape;
}

// All references go before the shape does: the world and the cloths forget it, the list drops it,
// and the rebuild takes its geometry off the body. Deleting it sooner would leave the body on
// freed geometry. After the last shape is released, the body holds an empty compound.
void Actor::releaseShape(Shape& shape)
{
    auto it = std::find(m_shapes.begin(), m_shapes.end(), &shape);
    if (it == m_shapes.end())
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "releaseShape: not a shape of this actor");
    m_scene.m_world->forgetShape(&shape);
    m_scene.m_world->shapes.erase(&shape);
    detachShapeFromCloths(m_scene, &shape);
    m_shapes.erase(it);
    rebuildCollisionShape();
    delete &shape;
}

void Actor::setGroup(uint16_t group) { m_group = group; }

void Actor::raiseActorFlag(uint32_t flag)
{
    m_actorFlags |= flag;
    m_scene.m_world->markFilterDirty();
}

void Actor::clearActorFlag(uint32_t flag)
{
    m_actorFlags &= ~flag;
    m_scene.m_world->markFilterDirty();
}

void Actor::raiseBodyFlag(uint32_t flag)
{
    if (!m_dynamic)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "raiseBodyFlag: a static actor has no body");
    m_bodyFlags |= flag;
    // The mass goes along with the flags because a kinematic body has mass 0 in Bullet. Raising
    // the kinematic flag sets that 0, and clearing it brings m_mass and m_inertia back.
    applyBodyFlags();
    applyMassToBody();
}

void Actor::clearBodyFlag(uint32_t flag)
{
    if (!m_dynamic)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "clearBodyFlag: a static actor has no body");
    m_bodyFlags &= ~flag;
    applyBodyFlags();
    applyMassToBody();
}

// Hands the kept mass and inertia to Bullet. m_mass and m_inertia hold the actor's real values
// even while it is kinematic and its body has none. The inertia is a diagonal along the axes of
// the mass frame, which are the body's own axes.
void Actor::applyMassToBody()
{
    if (!m_body || !m_dynamic)
        return;
    if (isKinematic())
    {
        m_body->setMassProps(0, btVector3(0, 0, 0));
        // A kinematic body is not static to Bullet.
        m_body->setCollisionFlags(m_body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    }
    else
        m_body->setMassProps(m_mass, toBt(m_inertia));
    // setMassProps changes only the local inertia. The world tensor is read by the impulse checks
    // in addForceAtPos and addTorque, possibly before the next step, so it is refreshed here.
    m_body->updateInertiaTensor();
}

// Derives Bullet's state afresh from m_bodyFlags and the shapes' skeletons, so repeated calls do
// no harm to a dynamic body. On a kinematic one each call sets the velocities to zero, even when
// it came from setCCDSkeleton.
void Actor::applyBodyFlags()
{
    if (!m_body || !m_dynamic)
        return;
    int flags = m_body->getCollisionFlags();
    if (isKinematic())
    {
        m_body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_body->forceActivationState(DISABLE_DEACTIVATION);
        m_body->setLinearVelocity(btVector3(0, 0, 0));
        m_body->setAngularVelocity(btVector3(0, 0, 0));
    }
    else if (flags & btCollisionObject::CF_KINEMATIC_OBJECT)
    {
        m_body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, since setActivationState leaves a body in DISABLE_DEACTIVATION as it is; the
        // former kinematic body could then never sleep.
        m_body->forceActivationState(ACTIVE_TAG);
        m_body->setDeactivationTime(0);
    }
    if (m_bodyFlags & kBodyDisableGravity)
    {
        // The flag is needed as well as the zero gravity: Bullet gives a body the world's gravity
        // when it is added to the world, unless this flag is set.
        m_body->setFlags(m_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_body->setFlags(m_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(m_scene.m_world->world->getGravity());
    }
    // A factor of 0 cancels motion along, or spin about, that world axis; 1 leaves it free.
    m_body->setLinearFactor(btVector3(m_bodyFlags & kBodyFrozenPosX ? 0 : 1, m_bodyFlags & kBodyFrozenPosY ? 0 : 1,
                                      m_bodyFlags & kBodyFrozenPosZ ? 0 : 1));
    m_body->setAngularFactor(btVector3(m_bodyFlags & kBodyFrozenRotX ? 0 : 1, m_bodyFlags & kBodyFrozenRotY ? 0 : 1,
                                       m_bodyFlags & kBodyFrozenRotZ ? 0 : 1));
    // A shape with a CCD skeleton turns on Bullet's motion-threshold CCD for
    // its body; dynamic-dynamic CCD (0x2000) gets the same.
    float swept = 0;
    for (const Shape* shape : m_shapes)
        if (shape->m_ccd)
            swept = std::max(swept, shape->m_ccd->sweptRadius());
    // The largest radius counts: skeletons of 0.1 and 0.25 give 0.25, both as the swept sphere and
    // as the distance per step beyond which Bullet sweeps the body. Without a skeleton both are 0,
    // which turns the sweep off.
    m_body->setCcdSweptSphereRadius(swept);
    m_body->setCcdMotionThreshold(swept);
}

// Puts the actor there at once. The velocities are kept and a sleeping body is not woken.
void Actor::setGlobalPose(const Pose& pose)
{
    if (!detail::validPose(pose))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setGlobalPose: not a finite unit pose");
    if (!m_dynamic)
        m_staticPose = pose;
    const btTransform t = bodyFromPose(pose);
    m_body->setWorldTransform(t);
    // Both transforms must move together. A kinematic body's velocity comes from the difference
    // between them, so a jump of the first alone would count as motion in the next step.
    m_body->setInterpolationWorldTransform(t);
    markBoundsStale();
}

// The body's transform with the actor's origin at position and its
// orientation kept as it is: no detour through a quaternion, which would
// round the basis again at every move.
btTransform Actor::bodyAtPosition(const Vec3& position) const
{
    const Pose& frame = bodyFrame();
    btTransform t = m_body->getWorldTransform();
    // The body's basis is the actor's rotation times the frame's. Undoing the frame's rotation
    // turns the frame offset into actor axes, and the basis then carries it to the world. For an
    // unturned actor sent to x = 10 with an offset of 1, the body's origin lands at x = 11.
    if (isIdentity(frame))
        t.setOrigin(toBt(position));
    else
        t.setOrigin(toBt(position) + t.getBasis() * quatRotate(toBt(frame.q).inverse(), toBt(frame.p)));
    return t;
}

// Moving the broad-phase proxy costs a tree update and a pair search; it
// waits until a query or the step needs it, so that a body moved several
// times (set, then the same pose as its target) pays once.
void Actor::markBoundsStale()
{
    if (m_boundsStale || !m_body->getBroadphaseHandle())
        return;
    // The flag keeps an actor from entering the list twice. The list is filled under its lock, and
    // the atomic flag is raised after the push, so a reader that sees it set with an acquire load
    // also sees the entry.
    m_boundsStale = true;
    SceneWorld& world = *m_scene.m_world;
    std::lock_guard<std::mutex> guard(world.staleBoundsLock);
    world.staleBounds.push_back(this);
    world.anyStaleBounds.store(true, std::memory_order_release);
}

void Actor::setGlobalPosition(const Vec3& position)
{
    // Only the position needs checking, as the orientation is left exactly as the body has it.
    if (!finite(position))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setGlobalPose: not a finite unit pose");
    if (!m_dynamic)
        m_staticPose.p = position;
    const btTransform t = bodyAtPosition(position);
    m_body->setWorldTransform(t);
    m_body->setInterpolationWorldTransform(t);
    markBoundsStale();
}

void Actor::setGlobalOrientationQuat(const Quat& q)
{
    Pose pose = getGlobalPose();
    pose.q = q;
    setGlobalPose(pose);
}

// The reverse of bodyFromPose: a body at x = 11 with its centre of mass at local x = 1 belongs to
// an actor at x = 10. A static actor answers from its stored pose, because its body may sit at its
// lone shape instead.
Pose Actor::getGlobalPose() const
{
    if (!m_dynamic)
        return m_staticPose;
    if (isIdentity(m_massLocal))
        return fromBt(m_body->getWorldTransform());
    return fromBt(m_body->getWorldTransform() * toBt(m_massLocal).inverse());
}

// From here on getGlobalPose already gives the target, before any step has run. A target 0.1 away
// with a step of 0.02 makes a velocity of 5. A second call before the step replaces the target,
// and the velocity is still measured from the old pose.
void Actor::moveGlobalPose(const Pose& pose)
{
    if (!isKinematic())
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "moveGlobalPose: the actor is not kinematic");
    if (!detail::validPose(pose))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "moveGlobalPose: not a finite unit pose");
    // The step moves it there: Bullet's kinematic velocity is (target -
    // pose) / dt from the interpolation transform, which keeps the old pose.
    m_body->setWorldTransform(bodyFromPose(pose));
    m_hasTarget = true;
    markBoundsStale();
}

void Actor::moveGlobalPosition(const Vec3& position)
{
    if (!isKinematic())
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "moveGlobalPose: the actor is not kinematic");
    if (!finite(position))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "moveGlobalPose: not a finite unit pose");
    m_body->setWorldTransform(bodyAtPosition(position));
    m_hasTarget = true;
    markBoundsStale();
}

void Actor::moveGlobalOrientationQuat(const Quat& q)
{
    Pose pose = getGlobalPose();
    pose.q = q;
    moveGlobalPose(pose);
}

// Sets the velocity of the centre of mass. It does not wake a sleeping body.
void Actor::setLinearVelocity(const Vec3& v)
{
    if (!m_dynamic || !finite(v))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setLinearVelocity: static actor or not finite");
    m_body->setLinearVelocity(toBt(v));
}

Vec3 Actor::getLinearVelocity() const { return fromBt(m_body->getLinearVelocity()); }

void Actor::setAngularVelocity(const Vec3& v)
{
    if (!m_dynamic || !finite(v))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setAngularVelocity: static actor or not finite");
    m_body->setAngularVelocity(toBt(v));
}

Vec3 Actor::getAngularVelocity() const { return fromBt(m_body->getAngularVelocity()); }

Vec3 Actor::getPointVelocity(const Vec3& worldPoint) const
{
    // Bullet adds spin cross offset to the linear velocity, with the offset taken from the centre
    // of mass and not from the actor's origin. Spin (0, 2, 0) at an offset of (3, 0, 0) adds (0,
    // 0, -6).
    return fromBt(m_body->getVelocityInLocalPoint(toBt(worldPoint) - m_body->getCenterOfMassPosition()));
}

Vec3 Actor::getLocalPointVelocity(const Vec3& localPoint) const
{
    return getPointVelocity(fromBt(toBt(getGlobalPose()) * toBt(localPoint)));
}

void Actor::setLinearDamping(float damping)
{
    if (!finite(damping) || damping < 0)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setLinearDamping: not finite and positive");
    // Bullet sets both dampings in one call, so the angular one is passed back unchanged. It also
    // clamps them to the range 0 to 1: after setting 5, the getter returns 1.
    m_body->setDamping(damping, m_body->getAngularDamping());
}

float Actor::getLinearDamping() const { return m_body->getLinearDamping(); }

void Actor::setAngularDamping(float damping)
{
    if (!finite(damping) || damping < 0)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setAngularDamping: not finite and positive");
    m_body->setDamping(m_body->getLinearDamping(), damping);
}

float Actor::getAngularDamping() const { return m_body->getAngularDamping(); }

void Actor::setMaxAngularVelocity(float value)
{
    if (!finite(value))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setMaxAngularVelocity: not finite");
    // Kept in the actor, with no call to Bullet here; saveBodyToDesc hands it back. The two sleep
    // velocities and the iteration count below are treated the same way.
    m_maxAngularVelocity = value;
}

void Actor::setSleepLinearVelocity(float value)
{
    if (!finite(value))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setSleepLinearVelocity: not finite");
    m_sleepLinear = value;
}

void Actor::setSleepAngularVelocity(float value)
{
    if (!finite(value))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setSleepAngularVelocity: not finite");
    m_sleepAngular = value;
}

void Actor::setSolverIterationCount(uint32_t count)
{
    if (count < 1 || count > 255)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setSolverIterationCount: out of range");
    m_solverIterations = count;
}

namespace
{
// Force modes 2, 4 and 5 are 1, 3 and 0 scaled by the mass (the inertia for
// torques).
int baseMode(int mode) { return mode == kVelocityChange ? kImpulse : mode == kSmoothVelocityChange ? kSmoothImpulse : mode == kAcceleration ? kForce : mode; }
bool scaledMode(int mode) { return mode == kVelocityChange || mode == kSmoothVelocityChange || mode == kAcceleration; }

bool finiteBt(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
} // namespace

// A force through the centre of mass has no lever arm, so it adds no torque.
void Actor::addForce(const Vec3& force, int mode, bool wakeUp) { addForceAtPos(force, getCMassGlobalPosition(), mode, wakeUp); }

void Actor::addLocalForce(const Vec3& force, int mode, bool wakeUp)
{
    // The body's basis includes the mass frame's rotation. Multiplying by the transpose of that
    // rotation takes it out, so the force is read in the actor's axes and not in those of the mass
    // frame.
    addForce(fromBt(m_body->getWorldTransform().getBasis() * toBt(m_massLocal).getBasis().transpose() * toBt(force)),
             mode, wakeUp);
}

void Actor::addForceAtPos(const Vec3& force, const Vec3& worldPos, int mode, bool wakeUp)
{
    if (!m_dynamic || isKinematic())
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "addForce: the actor is static or kinematic");
    if (!finite(force) || !finite(worldPos) || mode < kForce || mode > kAcceleration)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "addForce: not finite or unknown mode");
    btVector3 f = toBt(force);
    // Scaling comes before the torque is computed, so an off-centre push has its torque scaled as
    // well. On a mass of 2, a velocity change of 3 becomes an impulse of 6, which Bullet divides
    // by the mass to get 3 again.
    if (scaledMode(mode))
        f *= m_mass;
    const btVector3 rel = toBt(worldPos) - m_body->getCenterOfMassPosition();
    // What the push leaves behind (the step's sums, or the velocities an
    // impulse sets at once) must stay finite: two pushes near the float
    // limit, or one scaled by the mass, would hand Bullet an infinite body.
    const btVector3 torque = rel.cross(f);
    bool finiteResult = false;
    // This first switch only tries the sums and the second applies them, so a refused push leaves
    // the body unchanged. Starting from false means a mode without a case is refused too.
    switch (baseMode(mode))
    {
    case kForce:
        finiteResult = finiteBt(m_body->getTotalForce() + f) && finiteBt(m_body->getTotalTorque() + torque);
        break;
    case kImpulse:
        finiteResult = finiteBt(m_body->getLinearVelocity() + f * m_body->getInvMass()) &&
                       finiteBt(m_body->getAngularVelocity() + m_body->getInvInertiaTensorWorld() * torque);
        break;
    case kSmoothImpulse:
        finiteResult = finiteBt(toBt(m_smoothForce) + f) && finiteBt(toBt(m_smoothTorque) + torque);
        break;
    }
    if (!finiteResult)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "addForce: the body's force or velocity would not be finite");
    switch (baseMode(mode))
    {
    case kForce:
        m_body->applyForce(f, rel);
        break;
    case kImpulse:
        m_body->applyImpulse(f, rel);
        break;
    case kSmoothImpulse:
    {
        // Smooth impulses do not go to Bullet here; they add up in the actor's own two sums.
        m_smoothForce = fromBt(toBt(m_smoothForce) + f);
        m_smoothTorque = fromBt(toBt(m_smoothTorque) + torque);
        break;
    }
    }
    // The parameter hides the method of the same name, hence the explicit this.
    if (wakeUp)
        this->wakeUp();
}

void Actor::addTorque(const Vec3& torque, int mode, bool wakeUp)
{
    if (!m_dynamic || isKinematic())
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "addTorque: the actor is static or kinematic");
    if (!finite(torque) || mode < kForce || mode > kAcceleration)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "addTorque: not finite or unknown mode");
    btVector3 t = toBt(torque);
    if (scaledMode(mode))
    {
        // The inertia is diagonal only in the body's axes, so the torque is turned into them,
        // multiplied axis by axis and turned back. On an unturned body with inertia (1, 2, 4), an
        // angular acceleration of (0, 0, 3) becomes a torque of (0, 0, 12).
        const btMatrix3x3& basis = m_body->getWorldTransform().getBasis();
        const btVector3 local = basis.transpose() * t;
        t = basis * (local * toBt(m_inertia));
    }
    bool finiteResult = false;
    switch (baseMode(mode))
    {
    case kForce:
        finiteResult = finiteBt(m_body->getTotalTorque() + t);
        break;
    case kImpulse:
        finiteResult = finiteBt(m_body->getAngularVelocity() + m_body->getInvInertiaTensorWorld() * t);
        break;
    case kSmoothImpulse:
        finiteResult = finiteBt(toBt(m_smoothTorque) + t);
        break;
    }
    if (!finiteResult)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "addTorque: the body's torque or spin would not be finite");
    switch (baseMode(mode))
    {
    case kForce:
        m_body->applyTorque(t);
        break;
    case kImpulse:
        m_body->applyTorqueImpulse(t);
        break;
    case kSmoothImpulse:
        m_smoothTorque = fromBt(toBt(m_smoothTorque) + t);
        break;
    }
    if (wakeUp)
        this->wakeUp();
}

void Actor::addLocalTorque(const Vec3& torque, int mode, bool wakeUp)
{
    addTorque(fromBt(m_body->getWorldTransform().getBasis() * toBt(m_massLocal).getBasis().transpose() * toBt(torque)),
              mode, wakeUp);
}

// The inertia does not scale along with the mass; updateMassFromShapes sets both together. On a
// kinematic actor the value is kept, and reaches the body when the flag is cleared.
void Actor::setMass(float mass)
{
    if (!m_dynamic || !detail::validMass(mass))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setMass: static actor or mass out of range");
    m_mass = mass;
    applyMassToBody();
}

void Actor::setCMassOffsetLocalPosition(const Vec3& position)
{
    if (!m_dynamic || !finite(position))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setCMassOffsetLocalPosition: static or not finite");
    // The pose must be read while m_massLocal still matches the body. After the change the
    // children are placed again and the body is moved, so that the actor and its shapes stay put.
    // For an unturned actor at x = 10 whose centre moves from 0 to 1, the body goes to 11 and a
    // shape at the origin becomes a child at -1.
    const Pose pose = getGlobalPose();
    m_massLocal.p = position;
    rebuildCollisionShape();
    setGlobalPose(pose);
}

void Actor::setCMassOffsetLocalOrientation(const Quat& q)
{
    if (!m_dynamic || !detail::validPose({q, {}}))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setCMassOffsetLocalOrientation: static or not a unit quaternion");
    const Pose pose = getGlobalPose();
    m_massLocal.q = q;
    rebuildCollisionShape();
    setGlobalPose(pose);
}

Vec3 Actor::getCMassGlobalPosition() const
{
    // A static actor gives its own position, not its body's, which may be that of its lone shape.
    return m_dynamic ? fromBt(m_body->getCenterOfMassPosition()) : m_staticPose.p;
}

void Actor::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (!m_dynamic || !detail::validInertia(inertia.x) || !detail::validInertia(inertia.y) ||
        !detail::validInertia(inertia.z))
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "setMassSpaceInertiaTensor: static or bad values");
    m_inertia = inertia;
    applyMassToBody();
}

// Works out mass, inertia and mass frame from the shapes that contribute mass. A total mass above
// 0 rescales the result, so the densities then only settle how it is shared. On failure it
// reports, returns false and leaves the old mass and frame in place.
bool Actor::updateMassFromShapes(float density, float totalMass)
{
    if (!m_dynamic || !finite(density) || !finite(totalMass) || density < 0 || totalMass < 0 ||
        (density == 0 && totalMass == 0))
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "updateMassFromShapes: bad density or mass", __FILE__,
                                __LINE__);
        return false;
    }
    std::vector<detail::MassPart> parts;
    for (const Shape* shape : m_shapes)
    {
        if (!shape->contributesMass())
            continue;
        BoxShapeDesc box;
        SphereShapeDesc sphere;
        CapsuleShapeDesc capsule;
        // The pointer selects one of the three local descriptors, which serve only for their
        // volume and inertia formulas. The last branch treats whatever remains as a capsule, so
        // contributesMass must let no other type through.
        ShapeDesc* desc = &box;
        Pose partPose = shape->m_localPose;
        if (shape->m_type == ShapeType::Box)
            box.dimensions = shape->m_size;
        else if (shape->m_type == ShapeType::ConvexMesh)
        {
            // The hull weighs as the box around its points, at that box's centre.
            Vec3 centre;
            box.dimensions = convexMassBox(*shape->m_convexMesh, centre);
            partPose = multiply(partPose, Pose{Quat{}, centre});
        }
        else if (shape->m_type == ShapeType::Sphere)
            (sphere.radius = shape->m_size.x, desc = &sphere);
        else
            (capsule.radius = shape->m_size.x, capsule.height = shape->m_size.y, desc = &capsule);
        const double volume = desc->volume();
        double unit[3];
        desc->unitInertia(unit);
        // A shape's own mass comes first, then the density passed in, then the shape's own
        // density. The unit inertia is for density 1 and is scaled by mass over volume: volume 2
        // at density 3 weighs 6 with a factor of 3, while a set mass of 10 gives a factor of 5. A
        // shape with no volume adds no inertia of its own.
        const double mass = shape->m_mass > 0 ? shape->m_mass : (density > 0 ? density : shape->m_density) * volume;
        const double perVolume = volume > 0 ? mass / volume : 0;
        parts.push_back({mass, partPose, {unit[0] * perVolume, unit[1] * perVolume, unit[2] * perVolume}});
    }
    double sum = 0;
    for (const auto& part : parts)
        sum += part.mass;
    if (parts.empty() || !(sum > 0))
    {
        m_scene.getSdk().report(kErrorInvalidOperation, "updateMassFromShapes: no solid shape with volume", __FILE__,
                                __LINE__);
        return false;
    }
    if (totalMass > 0)
        for (auto& part : parts)
        {
            // The sum is the one from before scaling, so every part gets the same factor. Parts of
            // 4 and 6 with a total of 30 have a factor of 3 and become 12 and 18.
            const double k = totalMass / sum;
            part.mass *= k;
            for (double& i : part.inertia)
                i *= k;
        }
    detail::MassFrame frame = detail::combineMass(parts.data(), parts.size());
    // A mass the kit takes fits any shape: an inertia the shapes would put
    // outside the range (a heavy body on a large shape, a light one on a tiny
    // shape) is held at its end rather than leaving the body its old mass.
    for (float* axis : {&frame.inertia.x, &frame.inertia.y, &frame.inertia.z})
        if (*axis > 0)
            *axis = std::clamp(*axis, kMinBodyMass, kMaxBodyMass);
    // Unlike the inertia, the mass is not clamped: one outside the range makes the call fail.
    if (!detail::validMass(frame.mass) || !detail::validInertia(frame.inertia.x) ||
        !detail::validInertia(frame.inertia.y) || !detail::validInertia(frame.inertia.z))
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "updateMassFromShapes: mass or inertia out of range", __FILE__,
                                __LINE__);
        return false;
    }
    const Pose pose = getGlobalPose();
    m_mass = static_cast<float>(frame.mass);
    m_inertia = frame.inertia;
    m_massLocal = frame.massLocalPose;
    rebuildCollisionShape();
    setGlobalPose(pose);
    return true;
}

// A static actor is refused, but a kinematic one returns quietly, since it is kept awake anyway.
// The counter is the time the body may rest before it can sleep again.
void Actor::wakeUp(float wakeCounter)
{
    if (!m_dynamic || !finite(wakeCounter) || wakeCounter < 0)
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidParameter, "wakeUp: static actor or bad counter");
    if (isKinematic())
        return;
    // Must come before the time is set, as activate puts it back to 0. A counter longer than
    // gDeactivationTime works too: with the default of 2, a counter of 5 starts the count at -3.
    m_body->activate(true);
    // Bullet lets a body sleep once it rested longer than gDeactivationTime.
    m_body->setDeactivationTime(gDeactivationTime - wakeCounter);
}

void Actor::putToSleep()
{
    if (!m_dynamic || isKinematic())
        KIT_REFUSE(m_scene.getSdk(), kErrorInvalidOperation, "putToSleep: not a dynamic actor");
    // Any velocity left on the body would set it moving again as soon as something woke it.
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setActivationState(ISLAND_SLEEPING);
}

bool Actor::isSleeping() const { return m_dynamic && m_body->getActivationState() == ISLAND_SLEEPING; }

// Fills a descriptor from which the constructor can make an equal body. For a static actor the
// descriptor is left as it is.
void Actor::saveBodyToDesc(BodyDesc& desc) const
{
    if (!m_dynamic)
        return;
    desc.massLocalPose = m_massLocal;
    desc.massSpaceInertia = m_inertia;
    // Taken from the actor and not from the body, whose mass is 0 while it is kinematic.
    desc.mass = m_mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // Turns Bullet's count of time at rest back into time left: 1.6 of 2 seconds gives 0.4. A
    // count past the limit is held at 0.
    desc.wakeUpCounter = isSleeping() ? 0.0f : std::max(0.0f, gDeactivationTime - m_body->getDeactivationTime());
    desc.linearDamping = getLinearDamping();
    desc.angularDamping = getAngularDamping();
    desc.maxAngularVelocity = m_maxAngularVelocity;
    desc.flags = m_bodyFlags;
    desc.sleepLinearVelocity = m_sleepLinear;
    desc.sleepAngularVelocity = m_sleepAngular;
    desc.solverIterationCount = m_solverIterations;
    desc.ccdMotionThreshold = m_body->getCcdMotionThreshold();
}
} // namespace qphys
