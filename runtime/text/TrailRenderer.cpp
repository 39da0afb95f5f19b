// The trail renderer.
#include "runtime/text/TrailRenderer.h"

#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/text/StripDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Records the world positions of a moving object and draws them as a ribbon. Transform messages
// only set flags; the next RefreshSceneRegistration drops aged points, records a new one if the
// object moved far enough and decides on auto-destruction. RenderSubset then draws what is left
// for the current camera and replaces m_TrailBounds with the box it drew, which
// RefreshTransformInfo turns into world and local bounds. m_Points and m_Times are pushed and
// popped together, newest at the front, so an index means the same point in both.
TrailRenderer::TrailRenderer(MemoryLabel label, int creationMode) : Renderer(kRendererTrail, label, creationMode) {}

Object* TrailRenderer::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<TrailRenderer>(label, creationMode);
}

void TrailRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "TrailRenderer", sizeof(TrailRenderer),
                          Produce, false);
}

// Only notes the move, so several moves between two updates give at most one point, at the
// position the update finds.
void TrailRenderer::OnTransformChanged(Object* receiver, int, MessageData&)
{
    auto* trail = static_cast<TrailRenderer*>(receiver);
    trail->MarkLocalBoundsDirty();
    trail->m_TransformMoved = true;
}

void TrailRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, OnTransformChanged, kMessageParameterInt);
}

void RegisterClass_TrailRenderer()
{
    RegisterClassCallbacks(kClassTrailRenderer, TrailRenderer::RegisterClass, TrailRenderer::InitializeClass, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = 0xFFFFFFFF;
    // The last key is white with zero alpha: the ribbon stays opaque for three quarters of its
    // length and fades out towards the oldest point.
    m_Colors[4] = 0x00FFFFFF;
    m_Time = 5;
    m_MinVertexDistance = 0.1f;
    m_TransformMoved = true;
    m_Points.clear();
    m_Times.clear();
}

void TrailRenderer::RefreshSceneRegistration()
{
    Renderer::RefreshSceneRegistration();
    TimeManager* time = TimeManagerInstance();
    const float now = time != nullptr ? (float)time->GetCurTime() : 0.0f;
    // The oldest point is at the back, so the loop stops at the first one still young enough. With
    // m_Time 5, a point recorded at 2.0 is kept at 7.0 and dropped just after.
    while (!m_Points.empty() && now > m_Time + m_Times.back())
    {
        m_Points.pop_back();
        m_Times.pop_back();
    }
    if (m_TransformMoved)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->FindTransformComponent() : nullptr;
        const Vector3f position = transform != nullptr ? transform->WorldPosition() : Vector3f(0, 0, 0);
        // An empty trail takes the position whatever the distance, so front() below has a point to
        // return.
        bool record = m_Points.empty();
        if (!record)
        {
            const Vector3f d = position - m_Points.front();
            // The distance is measured from the last recorded point, so slow steps add up. With a
            // minimum of 0.1, an offset of 0.05 gives 0.0025 against 0.01 and records nothing.
            record = d.x * d.x + d.y * d.y + d.z * d.z > m_MinVertexDistance * m_MinVertexDistance;
        }
        if (record)
        {
            m_Points.push_front(position);
            m_Times.push_front(now);
        }
        const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) / 2;
        const Vector3f& newest = m_Points.front();
        const float p[3] = { newest.x, newest.y, newest.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            // The box only grows here; it shrinks when RenderSubset measures the remaining points.
            m_TrailBounds[axis] = std::fmin(m_TrailBounds[axis], p[axis] - h);
            m_TrailBounds[axis + 3] = std::fmax(m_TrailBounds[axis + 3], p[axis] + h);
        }
        MarkBoundsDirty();
    }
    // The latch keeps an object that has not moved yet from being destroyed for having no trail.
    // The destruction is delayed because this method still writes members afterwards.
    if (m_Points.size() > 1)
        m_HadTrail = true;
    else if (m_Autodestruct && m_HadTrail && PlayerRunningFlag())
        if (Qorta::GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, -100.0f);
    // A resting object needs updates too, or its points would never age out.
    SetInUpdateList(true);
    m_TransformMoved = false;
}

void TrailRenderer::RefreshTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->FindTransformComponent() : nullptr;
    info.scale = 1.0f;
    if (transform != nullptr)
        info.transformType = transform->LocalToWorldMatrix(info.worldMatrix);
    else
    {
        info.worldMatrix = Matrix4x4f::Identity();
        info.transformType = 0;
    }
    const Vector3f lo(m_TrailBounds[0], m_TrailBounds[1], m_TrailBounds[2]);
    const Vector3f hi(m_TrailBounds[3], m_TrailBounds[4], m_TrailBounds[5]);
    info.worldAABB = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    if (transform != nullptr)
        AABBToLocalSpace(info.worldAABB, transform->WorldPosition(), transform->WorldRotation(), info.localAABB);
    else
        info.localAABB = info.worldAABB;
    m_TransformInfoDirty = false;
    m_LocalBoundsDirty = false;
}

void TrailRenderer::RenderSubset(int, uint32_t channels)
{
    const int n = (int)m_Points.size();
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    if (n < 2 || camera == nullptr)
        return;
    // The front point is replaced in a copy: the ribbon reaches the object's present position
    // while the recorded history stays as it was.
    std::vector<Vector3f> points(m_Points.begin(), m_Points.end());
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransformComponent())
            points[0] = transform->WorldPosition();
    const float inf = std::numeric_limits<float>::infinity();
    float box[6] = { inf, inf, inf, -inf, -inf, -inf };
    m_Parameters.outBounds = box;
    m_Parameters.colorTable = m_Colors;
    m_Parameters.worldToCamera = camera->GetWorldToCameraMatrix();
    if (!DrawCameraFacingStrip(m_Parameters, points.data(), n, camera->GetCameraToWorldMatrix(),
                               BaseRenderer::GetPropertyBlock(), channels))
        return;
    // The strip reports the box of the centre points only, so half the wider end is added: widths
    // 1 and 3 widen each side by 1.5.
    const float h = std::max(m_Parameters.startWidth, m_Parameters.endWidth) / 2;
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        box[axis] -= h;
        box[axis + 3] += h;
    }
    // Bounds are marked dirty only on a real change, so drawing an unchanged trail causes no
    // further bounds work.
    for (int i = 0; i < 6; ++i)
        changed = changed || box[i] != m_TrailBounds[i];
    if (changed)
    {
        std::copy(box, box + 6, m_TrailBounds);
        MarkBoundsDirty();
    }
}
