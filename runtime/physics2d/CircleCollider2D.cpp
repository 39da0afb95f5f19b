// CircleCollider2D: centre through the shape matrix, radius by the larger
// lossy scale.
#include "runtime/physics2d/CircleCollider2D.h"

#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cmath>

// Keeps a radius and a centre and builds one circle fixture from them. Radii pass through
// ClampRadius when loaded, set, fitted and scaled, while the centre is checked in CheckConsistency
// and again after mapping in CreateShapes. Changes reach the physics body by way of Recreate,
// which destroys the old fixture before CreateShapes makes the next.
CircleCollider2D::CircleCollider2D(MemoryLabel label, int creationMode) : Collider2D(label, creationMode) {}

float CircleCollider2D::ClampRadius(float radius)
{
    // NaN fails the comparison and takes the lower bound with the small values.
    if (!(radius >= kMinRadius))
        return kMinRadius;
    // Positive infinity ends up here and becomes kMaxRadius, so the result is finite for any
    // input.
    return std::min(radius, kMaxRadius);
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0f, 0.0f);
}

void CircleCollider2D::ResetToDefaults()
{
    Collider2D::ResetToDefaults();
    m_Radius = 0.5f;
    m_Center = Vector2f(0.0f, 0.0f);
}

// The renderer bounds come with the mesh module; until then a new circle
// keeps its defaults.
void CircleCollider2D::ResetFromSiblings() { FitToLocalBounds(nullptr); }

void CircleCollider2D::FitToLocalBounds(const AABB* bounds)
{
    if (bounds == nullptr)
    {
        m_Radius = 0.5f;
        m_Center = Vector2f(0.0f, 0.0f);
        return;
    }
    // The larger half size wins: extents (0.5, 2) give a radius of 2.
    m_Radius = ClampRadius(std::max(bounds->m_Extent.x, bounds->m_Extent.y));
    m_Center = Vector2f(bounds->m_Center.x, bounds->m_Center.y);
}

void CircleCollider2D::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = ClampRadius(radius);
    // With no fixtures the radius is just stored, and the next CreateShapes reads it.
    if (!m_Fixtures.empty())
        Recreate(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    m_Center = center;
    Recreate(true, nullptr);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndShapeMatrix(excluded, body, matrix);

    const Vector3f scale = gameObject->FindTransformComponent()->WorldScaleDiagonal();
    Box2DAdapter::ShapeDesc shape;
    shape.kind = Box2DAdapter::kShapeCircle;
    shape.center = MapColliderPoint(matrix, m_Center.x, m_Center.y);
    // Absolute values keep a mirrored scale from giving a negative radius: 0.5 under scale (2, -3)
    // becomes 1.5. Clamping again after scaling turns a zero scale into kMinRadius.
    shape.radius = ClampRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    // The clamp has already made the radius finite, so the mapped centre is what can still be
    // unusable.
    if (!std::isfinite(shape.center.x) || !std::isfinite(shape.center.y))
    {
        m_ErrorState = kCollider2DNoShapes;
        return;
    }
    CreateFixtures(body, &shape, 1);
}

QORTA_IMPLEMENT_COLLIDER2D_CLASS(CircleCollider2D)
