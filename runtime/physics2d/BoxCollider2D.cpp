// BoxCollider2D: the four corners through the shape matrix, validated before
// the library sees them.
#include "runtime/physics2d/BoxCollider2D.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/PolygonShapeValidation.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// Keeps a size and a centre and turns them into one four-cornered polygon fixture. The setters
// store the new value and call Recreate, which destroys the old fixture and comes back to
// CreateShapes; that maps the corners into body space and has them validated before CreateFixtures
// runs. CheckConsistency repairs the stored values without touching fixtures.
bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float AtLeastMinSize(float value) { return value <= BoxCollider2D::kMinSize ? BoxCollider2D::kMinSize : value; }
} // namespace

BoxCollider2D::BoxCollider2D(MemoryLabel label, int creationMode) : Collider2D(label, creationMode) {}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    // Finiteness is tested first because AtLeastMinSize lets NaN and infinity through. One bad
    // component resets both; a finite (-3, 2) becomes (1e-4, 2).
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(AtLeastMinSize(m_Size.x), AtLeastMinSize(m_Size.y));
    if (!IsFinite(m_Center))
        m_Center = Vector2f(0.0f, 0.0f);
}

void BoxCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f(0.0f, 0.0f);
}

// The renderer bounds come with the mesh module; until then a new box keeps
// its defaults.
void BoxCollider2D::ResetFromSiblings() { FitToLocalBounds(nullptr); }

void BoxCollider2D::FitToLocalBounds(const AABB* bounds)
{
    if (bounds == nullptr)
    {
        m_Size = Vector2f(1.0f, 1.0f);
        m_Center = Vector2f(0.0f, 0.0f);
        return;
    }
    // Extents are half sizes: (0.5, 2) gives a size of (1, 4). The z part is ignored.
    m_Size = Vector2f(2.0f * bounds->m_Extent.x, 2.0f * bounds->m_Extent.y);
    m_Center = Vector2f(bounds->m_Center.x, bounds->m_Center.y);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y)
        return;
    m_Size = Vector2f(AtLeastMinSize(size.x), AtLeastMinSize(size.y));
    // The polygon is baked at creation, so a new size needs a new fixture.
    Recreate(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    m_Center = center;
    Recreate(true, nullptr);
}

void BoxCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndShapeMatrix(excluded, body, matrix);

    const float hx = m_Size.x * 0.5f;
    const float hy = m_Size.y * 0.5f;
    const float cx = m_Center.x;
    const float cy = m_Center.y;
    // Counterclockwise before mapping: size (2, 1) at centre (0, 0) starts at (-1, -0.5) and ends
    // at (-1, 0.5). A mirroring matrix reverses that order.
    const Vector2f corners[4] = {
        MapColliderPoint(matrix, cx - hx, cy - hy),
        MapColliderPoint(matrix, cx + hx, cy - hy),
        MapColliderPoint(matrix, cx + hx, cy + hy),
        MapColliderPoint(matrix, cx - hx, cy + hy),
    };
    Box2DAdapter::ShapeDesc shape;
    shape.kind = Box2DAdapter::kShapePolygon;
    // Fills shape.points and shape.pointCount, which CreateFixtures then uses. On refusal the
    // collider has no fixture, and the error state lasts until the next DestroyShapes.
    if (!IsValidPolygonShape(corners, 4, shape.points, &shape.pointCount))
    {
        m_ErrorState = kCollider2DNoShapes;
        return;
    }
    CreateFixtures(body, &shape, 1);
}

QORTA_IMPLEMENT_COLLIDER2D_CLASS(BoxCollider2D)
