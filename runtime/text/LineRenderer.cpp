// The line renderer.
#include "runtime/text/LineRenderer.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/text/StripDrawing.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <cmath>
#include <limits>

// Draws a list of points as a strip that faces the current camera. Setters change the points or
// parameters and mark the bounds dirty where extents are concerned; RefreshTransformInfo later
// recomputes the matrix and both boxes, and RenderSubset builds the strip at each draw. The object
// starts out not renderable and becomes so through ResetToDefaults, or when loading or
// SetVertexCount leaves at least two points.
LineRenderer::LineRenderer(MemoryLabel label, int creationMode) : Renderer(kRendererLine, label, creationMode)
{
    SetRenderable(false);
}

Object* LineRenderer::Produce(MemoryLabel label, int creationMode) { return ProduceObject<LineRenderer>(label, creationMode); }

void LineRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "LineRenderer", sizeof(LineRenderer), Produce,
                          false);
}

// Links the stored field name m_WorldSpace to m_UseWorldSpace, the name Transfer uses.
void LineRenderer::InitializeClass() { RegisterFieldRename("LineRenderer", "m_WorldSpace", "m_UseWorldSpace"); }

void RegisterClass_LineRenderer()
{
    RegisterClassCallbacks(kClassLineRenderer, LineRenderer::RegisterClass, LineRenderer::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

void LineRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_UseWorldSpace = true;
    // A line one unit long along z. Two points are the least that can be drawn, which is why the
    // renderer may be switched on below without a check.
    m_Positions.assign({ Vector3f(0, 0, 0), Vector3f(0, 0, 1) });
    m_Parameters.startColor = m_Parameters.endColor = 0xFFFFFFFF;
    SetRenderable(true);
}

void LineRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    // Derived from the loaded points, since the renderable state is not among the fields this
    // class transfers.
    SetRenderable(m_Positions.size() >= 2);
    // With bit 0 of mode set the call is left out here; RefreshSceneRegistration makes it later if
    // the bounds are still dirty.
    if ((mode & 1) == 0)
        MarkBoundsDirty();
}

// Existing points keep their values and added ones start at the origin: going from 2 to 4 keeps
// points 0 and 1. Fewer than two points turn rendering off. A negative count is logged and treated
// as 0.
void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        LogString(kLogModeError, "LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    SetInUpdateList(true);
    m_Positions.resize((size_t)count, Vector3f(0, 0, 0));
    SetRenderable(count >= 2);
    MarkBoundsDirty();
}

// Does not grow the list: SetVertexCount must have made room first. An index out of range is
// logged and no point changes.
void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    SetInUpdateList(true);
    if (index < 0 || index >= (int)m_Positions.size())
        LogString(kLogModeError, "LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[(size_t)index] = position;
    MarkBoundsDirty();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    MarkBoundsDirty();
}

// The bounds are left alone, because colours do not change the line's extent.
void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
    const ColorBytes a = PackColor32(start), b = PackColor32(end);
    m_Parameters.startColor = ColorRGBA32(a.r, a.g, a.b, a.a).GetUInt32();
    m_Parameters.endColor = ColorRGBA32(b.r, b.g, b.b, b.a).GetUInt32();
}

// The points keep their numbers and are only read in the other space, so the line may jump, and
// both boxes have to be computed again.
void LineRenderer::SetUseWorldSpace(bool flag)
{
    m_UseWorldSpace = flag;
    SetInUpdateList(true);
    MarkBoundsDirty();
}

void LineRenderer::RefreshTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* transform = TransformForRendering();
    // The matrix comes before the bounds, because the local-space branch below uses
    // info.worldMatrix to get the world box.
    if (m_TransformInfoDirty)
    {
        info.scale = 1.0f;
        if (transform != nullptr)
            info.transformType = transform->LocalToWorldMatrix(info.worldMatrix);
        else
        {
            info.worldMatrix = Matrix4x4f::Identity();
            info.transformType = 0;
        }
        m_TransformInfoDirty = false;
    }
    if (m_LocalBoundsDirty)
    {
        const float inf = std::numeric_limits<float>::infinity();
        // Inverted infinite limits let the first point set both corners. fmin and fmax return the
        // other operand when one is NaN, so a NaN coordinate does not spread into the box.
        Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
        for (const Vector3f& p : m_Positions)
        {
            lo = Vector3f(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
            hi = Vector3f(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        }
        // AABB takes centre and half size: the default points (0,0,0) and (0,0,1) give centre
        // (0,0,0.5) and extent (0,0,0.5).
        const AABB box((lo + hi) * 0.5f, (hi - lo) * 0.5f);
        // The box measured from the points is stored for the space they are given in; the other
        // one is derived from it through the matrix.
        if (m_UseWorldSpace)
        {
            info.worldAABB = box;
            const Matrix4x4f worldToLocal = transform != nullptr ? transform->WorldToLocalMatrix() : Matrix4x4f::Identity();
            TransformAABBByAbsMatrix(box, worldToLocal, info.localAABB);
        }
        else
        {
            info.localAABB = box;
            TransformAABBByAbsMatrix(box, info.worldMatrix, info.worldAABB);
        }
        m_LocalBoundsDirty = false;
    }
}

// The base class registers first; bounds that are still dirty are then announced again.
void LineRenderer::RefreshSceneRegistration()
{
    Renderer::RefreshSceneRegistration();
    if (m_LocalBoundsDirty)
        MarkBoundsDirty();
}

void LineRenderer::RenderSubset(int, uint32_t channels)
{
    const int n = (int)m_Positions.size();
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    // The strip is turned towards the current camera, so without one there is nothing to build,
    // and a single point makes no segment.
    if (n < 2 || camera == nullptr)
        return;
    // World-space points are drawn as they are; local ones get a transformed copy.
    const Vector3f* points = m_Positions.data();
    // Declared outside the branch because points refers to its storage until the strip has been
    // drawn. Without a game object or transform, local points are drawn unchanged.
    std::vector<Vector3f> world;
    if (!m_UseWorldSpace)
        if (Qorta::GameObject* gameObject = GetGameObjectPtr())
            if (Transform* transform = gameObject->FindTransformComponent())
            {
                world.reserve(m_Positions.size());
                for (const Vector3f& p : m_Positions)
                    world.push_back(transform->TransformPoint(p));
                points = world.data();
            }
    // The line's bounds come from RefreshTransformInfo, not from the drawn strip.
    m_Parameters.colorTable = nullptr;
    m_Parameters.outBounds = nullptr;
    // Set at every draw, since the same line may be drawn by several cameras.
    m_Parameters.worldToCamera = camera->GetWorldToCameraMatrix();
    DrawCameraFacingStrip(m_Parameters, points, n, camera->GetCameraToWorldMatrix(), BaseRenderer::GetPropertyBlock(),
                          channels);
}
