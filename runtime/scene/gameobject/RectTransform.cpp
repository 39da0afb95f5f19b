// RectTransform: registration and the reparenting and merge hooks.
#include "runtime/scene/gameobject/RectTransform.h"

#include "runtime/scene/object/ClassRegistry.h"

RectTransform::RectTransform(MemoryLabel label, int creationMode)
    : Transform(label, creationMode), m_LayoutChanged(0)
{
}

void RectTransform::AwakeAfterLoad(int mode)
{
    Transform::AwakeAfterLoad(mode);
    RecomputeRect();
}

void RectTransform::RecomputeRect()
{
    m_Rect = Rectf(-0.5f * m_SizeDelta.x, -0.5f * m_SizeDelta.y, m_SizeDelta.x, m_SizeDelta.y);
}

void RectTransform::SetSizeDelta(const Vector2f& sizeDelta)
{
    m_SizeDelta = sizeDelta;
    RecomputeRect();
}

void RectTransform::StoreAnchoredPosition(float x, float y)
{
    if (m_AnchoredPosition == Vector2f(x, y))
        return;
    m_AnchoredPosition = Vector2f(x, y);
    RecomputeRect();
}

void RectTransform::CaptureBeforeReparent(Vector3f& worldPosition, Rectf& rect)
{
    RecomputeRect();
    rect = m_Rect;
    worldPosition = WorldPosition();
}

void RectTransform::RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect)
{
    RecomputeRect();
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    RecomputeRect();

    Transform* parent = GetParent();
    Matrix4x4f worldToLocal = parent != nullptr ? parent->WorldToLocalMatrix() : WorldToLocalMatrix();
    Vector3f difference = worldToLocal.MultiplyVector3(worldPosition - WorldPosition());
    m_AnchoredPosition.x += difference.x;
    m_AnchoredPosition.y += difference.y;
    m_LayoutChanged = 1;
}

void RectTransform::RegisterClass()
{
    RegisterClassWithBase(kClassRectTransform, kClassTransform, Transform::RegisterClass, "RectTransform",
                          sizeof(RectTransform), ProduceObject<RectTransform>, false);
}

void RegisterClass_RectTransform()
{
    RegisterClassCallbacks(kClassRectTransform, RectTransform::RegisterClass, nullptr, nullptr, nullptr);
}
