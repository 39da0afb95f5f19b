// Collider2D: choosing the body and the shape matrix, making and destroying
// fixtures, rebuilding on change, bounds and point tests.
#include "runtime/physics2d/Collider2D.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/PhysicsMaterial2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <algorithm>
#include <cmath>

namespace
{
// Manages the life of a collider's fixtures: picks the body they sit on, computes the matrix that
// takes the shape into that body's space, and creates, refilters or destroys them as the object
// changes. Recreate is the central path: DestroyShapes empties m_Fixtures, then the subclass's
// CreateShapes calls FindBodyAndShapeMatrix and CreateFixtures. Activation, trigger changes and
// transform messages lead there, while layer changes just refilter. Each fixture carries the
// collider as user data, so fixtures must not outlive it. This friction applies when no material
// is found.
const float kFallbackFriction = 0.4f;

// A rigidbody counts when it is not the one going away, is active and has a body.
Rigidbody2D* AcceptedRigidbody(Qorta::GameObject& gameObject, const Rigidbody2D* excluded, bool needsBody)
{
    Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(gameObject.FindComponentExactClass(kClassRigidbody2D));
    if (rigidbody == nullptr || rigidbody == excluded || !gameObject.IsActiveInHierarchy())
        return nullptr;
    // Building shapes needs a body to attach to; FindRigidbody2DInParents passes false and is
    // content with the component.
    if (needsBody && rigidbody->GetBody() == nullptr)
        return nullptr;
    return rigidbody;
}

// For a pure z rotation of 90 degrees z and w are both about 0.707, atan2 gives 45 degrees, and
// doubling restores 90. ZRotation is the inverse step.
float ZAngle(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }

Quaternionf ZRotation(float angle) { return Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)); }

void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(data.GetInt());
}

void HandleLayersChanged(Object* receiver, int, MessageData&) { static_cast<Collider2D*>(receiver)->OnLayersChanged(); }
} // namespace

Collider2D::Collider2D(MemoryLabel label, int creationMode) : Behaviour(label, creationMode) { SetEnabledStored(true); }

// The destroy rules deactivate a collider before it goes; an object freed
// without them must still not leave fixtures that point back at it.
Collider2D::~Collider2D()
{
    // Without a world there is nothing to hand the fixtures back to, so the pointers are dropped
    // untouched.
    if (m_Fixtures.empty() || GetPhysics2DWorld() == nullptr)
        return;
    DestroyShapes(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveColliderContacts(this);
        manager->RemoveIgnoredPairsOf(this);
    }
}

bool Collider2D::IsActiveAndEnabled() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

void Collider2D::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Other modes leave the fixtures as they are, and of the three accepted here just 16 asks for
    // notification.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && (mode == 0 || mode == 4 || mode == 16))
        Recreate(mode == 16, nullptr);
}

void Collider2D::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

void Collider2D::OnDeactivate(int deactivationMode)
{
    Behaviour::OnDeactivate(deactivationMode);
    DestroyShapes(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        // DestroyShapes invalidates contacts only when fixtures exist; the records and ignored
        // pairs are removed here in either case, so the manager keeps none for an inactive
        // collider.
        manager->RemoveColliderContacts(this);
        manager->RemoveIgnoredPairsOf(this);
    }
}

void Collider2D::JoinUpdateLists()
{
    // CreateFixtures appends to m_Fixtures, so building over an existing set would double the
    // shapes.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::LeaveUpdateLists() { DestroyShapes(false); }

void Collider2D::Recreate(bool notify, Rigidbody2D* excluded)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        DestroyShapes(false);
        return;
    }
    // Destroying comes first, both to avoid doubled fixtures and because DestroyShapes clears the
    // error state that CreateShapes may then set. A disabled collider stops after this step,
    // without notification.
    DestroyShapes(GetEnabled() && notify);
    if (GetEnabled())
        CreateShapes(excluded);
}

void Collider2D::DestroyShapes(bool notify)
{
    if (!m_Fixtures.empty())
    {
        // Must run before the loop below, while the fixtures behind those contacts still exist.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->InvalidateColliderContacts(this, notify ? 4 : 0);
        for (b2Fixture* fixture : m_Fixtures)
            Box2DAdapter::DestroyFixture(fixture);
        // Swapping with an empty vector also releases the storage, which clear() would keep.
        std::vector<b2Fixture*>().swap(m_Fixtures);
    }
    // Reset even when there were no fixtures, so an earlier failed build does not mark the next
    // one.
    m_ErrorState = kCollider2DNoError;
}

void Collider2D::RefilterShapes()
{
    for (b2Fixture* fixture : m_Fixtures)
        Box2DAdapter::Refilter(fixture);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    // One fixture is enough to ask, since a build puts all its fixtures on the same body. A static
    // body, such as one that never moves with a rigidbody, counts as no attachment.
    b2Body* body = Box2DAdapter::FixtureBody(m_Fixtures[0]);
    if (body == nullptr || Box2DAdapter::GetBodyKind(body) == Box2DAdapter::kBodyStatic)
        return nullptr;
    return static_cast<Rigidbody2D*>(Box2DAdapter::BodyUserData(body));
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // The sensor flag is given to fixtures at creation, so a change rebuilds them. An inactive or
    // disabled collider just keeps the value for its next build.
    if (IsActiveAndEnabled())
        Recreate(true, nullptr);
}

void Collider2D::FindBodyAndShapeMatrix(Rigidbody2D* excluded, b2Body*& body, Matrix4x4f& matrix)
{
    Qorta::GameObject& gameObject = GetGameObject();
    Transform* transform = gameObject.FindTransformComponent();
    Matrix4x4f local = transform->GetLocalToWorldMatrix();

    if (Rigidbody2D* own = AcceptedRigidbody(gameObject, excluded, true))
    {
        // The body carries position and z angle; what is left of the
        // matrix (scale, skew, tilt) goes into the shape.
        body = own->GetBody();
        Matrix4x4f linear = local;
        // The position is dropped because the body stands at this same transform.
        linear.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        const float theta = ZAngle(transform->WorldRotation());
        const Matrix4x4f unrotate = Matrix4x4f::FromRotationTranslation(Vector3f(0.0f, 0.0f, 0.0f), ZRotation(-theta));
        // Example: turned by 90 degrees with scale (2, 1), the local point (1, 0) goes to (0, 2)
        // through linear, and unrotating gives (2, 0). The scale stays in the shape and the body
        // supplies the turn.
        Matrix4x4f::MultiplyAffine(unrotate, linear, matrix);
        return;
    }
    // Walks upward, so the nearest accepted ancestor wins. An excluded rigidbody is passed over,
    // which lets shapes move on to the next one up while it goes away.
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Qorta::GameObject* ancestor = parent->GetGameObjectPtr();
        Rigidbody2D* rigidbody = ancestor != nullptr ? AcceptedRigidbody(*ancestor, excluded, true) : nullptr;
        if (rigidbody == nullptr)
            continue;
        body = rigidbody->GetBody();
        const Vector3f p = parent->WorldPosition();
        const Quaternionf inverse = ZRotation(-ZAngle(parent->WorldRotation()));
        Matrix4x4f inverseRigid = Matrix4x4f::FromRotationTranslation(Vector3f(0.0f, 0.0f, 0.0f), inverse);
        const Vector3f rotated = inverseRigid.MultiplyPoint3(p);
        // Inverts the parent's rigid pose. With the parent at (3, 0) turned by 90 degrees, rotated
        // is (0, -3) and the translation (0, 3), so the world point (3, 2) becomes (2, 0). The
        // parent's scale is not undone and remains in the shape.
        inverseRigid.SetPosition(Vector3f(-rotated.x, -rotated.y, -rotated.z));
        Matrix4x4f::MultiplyAffine(inverseRigid, local, matrix);
        return;
    }
    // With no rigidbody to follow, the shape goes on the ground body with its world matrix
    // unchanged.
    body = GetPhysics2DGroundBody();
    matrix = local;
}

void Collider2D::CreateFixtures(b2Body* body, const Box2DAdapter::ShapeDesc* shapes, int count)
{
    if (!IsActiveAndEnabled() || body == nullptr || count <= 0)
        return;
    Box2DAdapter::FixtureSettings settings;
    settings.friction = kFallbackFriction;
    settings.restitution = 0.0f;
    // The collider's own material comes first, then the default from the settings, then the
    // fallback values above.
    const PhysicsMaterial2D* material = m_Material.Resolve();
    if (material == nullptr)
    {
        if (const Physics2DSettings* physicsSettings = Physics2DSettingsInstance())
            material = physicsSettings->GetDefaultMaterial().Resolve();
    }
    if (material != nullptr)
    {
        settings.friction = material->GetFriction();
        settings.restitution = material->GetBounciness();
    }
    // Mass comes from the rigidbody's rules, not from density.
    settings.density = 1.0f;
    // This is the link from a fixture back to its collider, and the reason the destructor has to
    // destroy what is left.
    settings.userData = this;
    settings.isSensor = m_IsTrigger;
    m_Fixtures.reserve(m_Fixtures.size() + (size_t)count);
    for (int i = 0; i < count; ++i)
    {
        // A fixture that could not be made is skipped, so m_Fixtures may hold fewer entries than
        // count.
        if (b2Fixture* fixture = Box2DAdapter::CreateFixture(body, settings, shapes[i]))
            m_Fixtures.push_back(fixture);
    }
}

Collider2DBounds Collider2D::GetBounds() const
{
    Collider2DBounds bounds;
    // A component whose game object did not resolve (a broken stored file)
    // has no shapes: empty bounds at the origin.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    const Vector3f position = transform != nullptr ? transform->WorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    bounds.center = position;
    bounds.extents = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Fixtures.empty())
        return bounds;
    // Inverted infinities make the first child's box replace both corners.
    Vector2f lower(INFINITY, INFINITY);
    Vector2f upper(-INFINITY, -INFINITY);
    for (b2Fixture* fixture : m_Fixtures)
    {
        // The library pads polygon and edge boxes by the skin radius; bounds
        // are the shape's own (an edge collider's as a chain's would be).
        const bool shrink = Box2DAdapter::FixtureShapeKind(fixture) != Box2DAdapter::kShapeCircle;
        // Example: a box from -0.5 to 0.5 with a skin of 0.01 is reported as -0.51 to 0.51 and is
        // brought back here. A circle's radius is its real size, so nothing is taken off.
        const float skin = shrink ? Box2DAdapter::FixtureShapeRadius(fixture) : 0.0f;
        const int children = Box2DAdapter::FixtureChildCount(fixture);
        for (int child = 0; child < children; ++child)
        {
            Vector2f lo, hi;
            Box2DAdapter::FixtureAABB(fixture, child, lo, hi);
            lower = Vector2f(std::min(lower.x, lo.x + skin), std::min(lower.y, lo.y + skin));
            upper = Vector2f(std::max(upper.x, hi.x - skin), std::max(upper.y, hi.y - skin));
        }
    }
    // The physics is flat: depth comes from the transform and the z extent stays 0.
    bounds.center = Vector3f((lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f, position.z);
    bounds.extents = Vector3f((upper.x - lower.x) * 0.5f, (upper.y - lower.y) * 0.5f, 0.0f);
    return bounds;
}

bool Collider2D::OverlapPoint(const Vector2f& worldPoint) const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    for (b2Fixture* fixture : m_Fixtures)
    {
        if (Box2DAdapter::FixtureTestPoint(fixture, worldPoint))
            return true;
    }
    return false;
}

void Collider2D::OnTransformChanged(int mask)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (!IsJoined() || manager == nullptr || !manager->ColliderTransformMessagesEnabled())
        return;
    // A new parent matters by itself when it leads to a different rigidbody. If the rigidbody is
    // the same, the scale, position and rotation bits below decide.
    if ((mask & Transform::kParentChanged) != 0 &&
        GetAttachedRigidbody() != FindRigidbody2DInParents(GetGameObject(), nullptr))
    {
        Recreate(true, nullptr);
        return;
    }
    // The shape matrix is baked into the fixtures, so a moved, turned or scaled collider has to
    // build them again.
    if ((mask & (Transform::kScaleChanged | Transform::kPositionChanged | Transform::kRotationChanged)) != 0)
        Recreate(true, nullptr);
}

// Layers affect which pairs may collide, not the shape, so the fixtures are kept.
void Collider2D::OnLayersChanged() { RefilterShapes(); }

Rigidbody2D* FindRigidbody2DInParents(Qorta::GameObject& gameObject, const Rigidbody2D* excluded)
{
    // The object's own rigidbody comes before those of its ancestors; null means none was accepted
    // up to the root.
    if (Rigidbody2D* own = AcceptedRigidbody(gameObject, excluded, false))
        return own;
    Transform* transform = gameObject.FindTransformComponent();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        Qorta::GameObject* ancestor = parent->GetGameObjectPtr();
        if (ancestor == nullptr)
            continue;
        if (Rigidbody2D* rigidbody = AcceptedRigidbody(*ancestor, excluded, false))
            return rigidbody;
    }
    return nullptr;
}

void Collider2D::RegisterClass()
{
    RegisterClassWithBase(kClassCollider2D, kClassBehaviour, Behaviour::RegisterClass, "Collider2D", sizeof(Collider2D),
                          nullptr, true);
}

void Collider2D::InitializeClass()
{
    // The parameter kind must agree with the handler: HandleTransformChanged reads the change mask
    // with GetInt, while the layer message carries nothing.
    RegisterMessageHandler(kClassCollider2D, kTransformChanged, HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassCollider2D, kLayersChanged, HandleLayersChanged, kMessageParameterNone);
}

void RegisterClass_Collider2D()
{
    RegisterClassCallbacks(kClassCollider2D, Collider2D::RegisterClass, Collider2D::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
