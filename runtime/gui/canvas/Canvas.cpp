// Canvas: its settings, its place in the canvas tree and the canvas list, the
// rectangle transform it drives to fit the screen or a camera, the default
// materials and its stored form.
#include "runtime/gui/canvas/Canvas.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gui/canvas/CanvasBatching.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/scripting/ComponentSearches.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
constexpr int kDefaultMaterialHideFlags = 13;

bool JoinedAndActive(const Canvas& canvas) { return canvas.IsJoined(); }

void SendToHierarchy(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr)
        return;
    MessageData data;
    transform->SendMessageToHierarchy(message, data);
}

// Outside the engine's run there is no screen: it measures 0.
float ScreenWidth() { return ScreenManagerPointer() != nullptr ? (float)ScreenManagerPointer()->GetWidth() : 0.0f; }
float ScreenHeight() { return ScreenManagerPointer() != nullptr ? (float)ScreenManagerPointer()->GetHeight() : 0.0f; }
} // namespace

Canvas::Canvas(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode), m_RenderMode(kRenderModeWorldSpace), m_PlaneDistance(100.0f), m_PixelPerfect(false),
      m_ReceivesEvents(true), m_OverrideSorting(false), m_OverridePixelPerfect(false), m_SortingLayerID(0),
      m_SortingOrder(0), m_ScaleFactor(1.0f), m_ReferencePixelsPerUnit(100.0f), m_ParentCanvas(nullptr),
      m_OrderIndex(0.0f), m_SortingLayerValue(0), m_BoundsMin(INFINITY, INFINITY, INFINITY),
      m_BoundsMax(-INFINITY, -INFINITY, -INFINITY), m_BoundsDirty(true)
{
    m_BatchData.canvas = this;
    SetEnabledStored(true);
}

Canvas::~Canvas()
{
    // A canvas destroyed while still listed (its leave did not run) must
    // not stay behind in the manager's lists or its renderers.
    if (CanvasManager* manager = CanvasManagerInstance())
        manager->RemoveCanvasEverywhere(*this);
    if (m_ParentCanvas != nullptr)
    {
        auto& nested = m_ParentCanvas->m_NestedCanvases;
        nested.erase(std::remove(nested.begin(), nested.end(), this), nested.end());
    }
    for (Canvas* child : m_NestedCanvases)
        if (child->m_ParentCanvas == this)
            child->m_ParentCanvas = nullptr;
    // The hierarchy may be half gone here: renderers that still name this
    // canvas find it dead by its instance ID.
    ReleaseBatches();
}

Transform* Canvas::GetTransformPtr() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

RectTransform* Canvas::GetRectTransform() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr && transform->GetClassID() == kClassRectTransform ? static_cast<RectTransform*>(transform)
                                                                                 : nullptr;
}

Canvas* Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return canvas;
}

// --- settings

Camera* Canvas::GetCamera() const
{
    Camera* camera = GetRootCanvas()->m_Camera.Resolve();
    return camera;
}

int Canvas::GetRenderMode() const
{
    const Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == kRenderModeCamera && root->GetCamera() == nullptr)
        return kRenderModeOverlay;
    return root->m_RenderMode;
}

void Canvas::SetRenderMode(int mode)
{
    Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == mode)
        return;
    root->m_RenderMode = mode;
    root->UpdateCanvasRectTransform(true);
}

void Canvas::SetCamera(int cameraInstanceID)
{
    Canvas* root = GetRootCanvas();
    if (root->m_Camera.GetInstanceID() != cameraInstanceID)
        root->m_Camera = PPtr<Camera>(cameraInstanceID);
}

void Canvas::SetPlaneDistance(float distance)
{
    m_PlaneDistance = distance;
    if (m_ParentCanvas != nullptr)
        return;
    if (CanvasManager* manager = CanvasManagerInstance())
        manager->SortCanvases();
    m_BatchData.needsBatching = true;
    m_BatchData.needsRebuild = true;
}

void Canvas::SetScaleFactor(float scale)
{
    Canvas* root = GetRootCanvas();
    if (std::isnan(scale))
        return;
    scale = std::max(0.0001f, scale);
    if (scale == root->m_ScaleFactor)
        return;
    root->m_ScaleFactor = scale;
    root->UpdateCanvasRectTransform(true);
    SendToHierarchy(root->GetTransformPtr(), kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas* root = GetRootCanvas();
    value = std::max(0.0001f, value);
    if (value == root->m_ReferencePixelsPerUnit)
        return;
    root->m_ReferencePixelsPerUnit = value;
    SendToHierarchy(root->GetTransformPtr(), kOnRectTransformDimensionsChange);
}

void Canvas::SetPixelPerfect(bool value)
{
    if (value == m_PixelPerfect)
        return;
    m_PixelPerfect = value;
    SendToHierarchy(GetTransformPtr(), kOnRectTransformDimensionsChange);
}

bool Canvas::IsPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

void Canvas::SetOverrideSorting(bool value)
{
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    CanvasManager* manager = CanvasManagerInstance();
    auto& nested = m_ParentCanvas->m_NestedCanvases;
    if (value)
    {
        nested.erase(std::remove(nested.begin(), nested.end(), this), nested.end());
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
    {
        nested.push_back(this);
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    m_ParentCanvas->MarkRebuild();
}

void Canvas::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    if (GetRenderMode() == kRenderModeOverlay)
        if (CanvasManager* manager = CanvasManagerInstance())
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(uint32_t id)
{
    if (GetRenderMode() == kRenderModeOverlay)
        return;
    if (!TagManager::IsValidSortingLayerID(id))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    m_SortingLayerValue = (int16_t)TagManager::SortingLayerIndexForID(id);
}

std::string Canvas::GetSortingLayerName() const
{
    const char* name = TagManager::SortingLayerNameForID(m_SortingLayerID);
    return name != nullptr ? name : "";
}

void Canvas::SetSortingLayerName(const std::string& name)
{
    SetSortingLayerID(TagManager::SortingLayerIDForName(name.c_str()));
}

// --- the tree

void Canvas::MarkBoundsDirtyUp()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* transform = GetTransformPtr();
    Transform* search = transform != nullptr ? transform->GetParent() : nullptr;
    while (search != nullptr)
    {
        Qorta::GameObject* gameObject = search->GetGameObjectPtr();
        Canvas* candidate = gameObject != nullptr ? static_cast<Canvas*>(FindComponentInParents(*gameObject, kClassID)) : nullptr;
        if (candidate == nullptr)
            break;
        if (JoinedAndActive(*candidate))
        {
            found = candidate;
            break;
        }
        Transform* candidateTransform = candidate->GetTransformPtr();
        search = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    if (found == m_ParentCanvas)
        return;

    MarkBoundsDirtyUp();
    if (found != nullptr)
        found->MarkBoundsDirtyUp();

    LeaveCurrentPlace();
    CanvasManager* manager = CanvasManagerInstance();
    if (found == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else
    {
        found->m_NestedCanvases.push_back(this);
        found->MarkRebuild();
    }
    m_ParentCanvas = found;
}

void Canvas::RecomputeRootMatrix()
{
    Canvas* root = GetRootCanvas();
    if (Transform* transform = root->GetTransformPtr())
        m_BatchData.rootMatrix = transform->WorldToLocalMatrix();
}

void Canvas::OnTransformChanged(Object* receiver, int, MessageData& data)
{
    Canvas& canvas = *static_cast<Canvas*>(receiver);
    if (!JoinedAndActive(canvas))
        return;
    const int mask = data.GetInt();
    if ((mask & Transform::kParentChanged) != 0)
        canvas.UpdateParentCanvas();
    if ((mask & Transform::kSiblingOrderChanged) != 0 && canvas.m_ParentCanvas != nullptr)
        canvas.m_ParentCanvas->MarkRebuild();
    canvas.RecomputeRootMatrix();
    if (canvas.m_ParentCanvas != nullptr)
        canvas.m_ParentCanvas->m_BatchData.needsBatching = true;
}

void Canvas::JoinUpdateLists()
{
    if (CanvasManager* manager = CanvasManagerInstance())
        manager->AddCanvas(*this);
    // This canvas and every canvas below find their parents again.
    UpdateParentCanvas();
    SendToHierarchy(GetTransformPtr(), kOnCanvasHierarchyChanged);
    RecomputeRootMatrix();
    m_BatchData.needsBatching = true;
    m_BatchData.needsRebuild = true;
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->m_BatchData.needsBatching = true;
        m_ParentCanvas->m_BatchData.needsRebuild = true;
    }
}

void Canvas::LeaveCurrentPlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = CanvasManagerInstance())
            manager->RemoveCanvas(*this);
        return;
    }
    auto& nested = m_ParentCanvas->m_NestedCanvases;
    nested.erase(std::remove(nested.begin(), nested.end(), this), nested.end());
    m_ParentCanvas->MarkRebuild();
}

void Canvas::LeaveUpdateLists()
{
    CanvasManager* manager = CanvasManagerInstance();
    LeaveCurrentPlace();
    // Canvases below re-parent past this one, which no longer counts.
    SendToHierarchy(GetTransformPtr(), kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    if (manager != nullptr)
        manager->ForgetCanvasDirtyRenderers(*this);
    ForgetRenderers();
    ReleaseBatches();
}

void Canvas::ForgetRenderers()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    std::vector<Qorta::Component*> renderers;
    CollectComponentsOfExactClassInChildren(*gameObject, CanvasRenderer::kClassID, renderers);
    for (Qorta::Component* component : renderers)
    {
        CanvasRenderer* renderer = static_cast<CanvasRenderer*>(component);
        if (renderer->GetCanvas() == this)
            renderer->ForgetCanvas();
    }
}

void Canvas::ReleaseBatches()
{
    ClearBatchedMeshes(m_BatchedMeshes);
    m_BatchOrder.Forget();
    m_BatchData.Release();
}

void Canvas::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    m_BatchData.needsBatching = true;
    m_BatchData.needsRebuild = true;
    if (JoinedAndActive(*this) && mode == 0)
    {
        UpdateCanvasRectTransform(true);
        SendToHierarchy(GetTransformPtr(), kOnRectTransformDimensionsChange);
    }
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
        m_SortingLayerValue = (int16_t)TagManager::SortingLayerIndexForID(m_SortingLayerID);
}

void Canvas::CheckConsistency()
{
    m_ScaleFactor = std::max(0.001f, m_ScaleFactor);
    CanvasManager* manager = CanvasManagerInstance();
    if (m_ParentCanvas != nullptr)
    {
        auto& nested = m_ParentCanvas->m_NestedCanvases;
        const bool listed = std::find(nested.begin(), nested.end(), this) != nested.end();
        if (!listed && !m_OverrideSorting)
        {
            nested.push_back(this);
            m_ParentCanvas->MarkRebuild();
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
        }
        else if (listed && m_OverrideSorting)
        {
            nested.erase(std::remove(nested.begin(), nested.end(), this), nested.end());
            m_ParentCanvas->MarkRebuild();
            if (manager != nullptr)
                manager->AddCanvas(*this);
        }
    }
    if (GetRenderMode() == kRenderModeOverlay && manager != nullptr)
        manager->SortCanvases();
}

// --- placement

Rectf Canvas::GetPixelRect() const
{
    if (GetRenderMode() == kRenderModeCamera)
        return GetCamera()->CalcViewportPixelRect(false);
    return Rectf(0.0f, 0.0f, ScreenWidth(), ScreenHeight());
}

Matrix4x4f Canvas::GetOverlayProjection() const
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, ScreenWidth(), 0.0f, ScreenHeight(), -1000.0f, 1000.0f);
    if (Transform* transform = GetRootCanvas()->GetTransformPtr())
    {
        Matrix4x4f world;
        transform->LocalToWorldMatrix(world);
        projection *= world;
    }
    return projection;
}

void Canvas::SetOverlayMatrices() const
{
    GfxDevice& device = CurrentGfxDevice();
    device.AssignProjectionMatrix(GetOverlayProjection().GetPtr());
    device.AssignWorldMatrix(Matrix4x4f::Identity().GetPtr());
    device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
}

int Canvas::PlaceOnCameraPlane()
{
    if (m_ParentCanvas != nullptr || GetRenderMode() != kRenderModeCamera)
        return 0;
    Camera* camera = GetCamera();
    Transform* transform = GetTransformPtr();
    Transform* cameraTransform = camera != nullptr && camera->GetGameObjectPtr() != nullptr
                                     ? camera->GetGameObject().FindTransformComponent()
                                     : nullptr;
    if (transform == nullptr || cameraTransform == nullptr || cameraTransform->IsDescendantOrSelfOf(transform))
        return 0;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->WorldPositionAndRotation(cameraPosition, cameraRotation);
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    int mask = 0;
    if (transform->WorldPosition() != target)
    {
        transform->SetWorldPositionSilently(target);
        mask |= Transform::kPositionChanged;
    }
    const Quaternionf rotation = transform->WorldRotation();
    if (rotation.x != cameraRotation.x || rotation.y != cameraRotation.y || rotation.z != cameraRotation.z ||
        rotation.w != cameraRotation.w)
    {
        transform->SetWorldRotationSilently(cameraRotation);
        mask |= Transform::kRotationChanged;
    }
    return mask;
}

void Canvas::UpdateCanvasRectTransform(bool placeOnPlane)
{
    RectTransform* rect = GetRectTransform();
    if (rect != nullptr && m_ParentCanvas == nullptr &&
        (m_RenderMode == kRenderModeOverlay || m_RenderMode == kRenderModeCamera))
    {
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        const int mode = GetRenderMode();
        float w, h, s;
        if (mode == kRenderModeCamera)
        {
            Camera* camera = GetCamera();
            const Rectf viewport = camera->CalcViewportPixelRect(false);
            w = viewport.width;
            h = viewport.height;
            double unitsPerPixel = 1.0;
            if (h != 0.0f && !std::isnan(h))
            {
                const double span = camera->GetOrthographic()
                                        ? (double)camera->GetOrthographicSize() * 2.0
                                        : (double)m_PlaneDistance * 2.0 *
                                              std::tan((double)camera->GetFieldOfView() * 0.5 / 360.0 * 2.0 * M_PI);
                unitsPerPixel = span / (double)h;
            }
            s = (float)unitsPerPixel * m_ScaleFactor;
        }
        else
        {
            w = ScreenWidth();
            h = ScreenHeight();
            s = m_ScaleFactor;
        }
        const Vector2f size(w / m_ScaleFactor, h / m_ScaleFactor);
        if (rect->GetSizeDelta() != size)
            rect->SetSizeDelta(size);
        int mask = 0;
        const Vector3f& scale = rect->GetLocalScale();
        if (scale.x != s || scale.y != s || scale.z != s)
        {
            rect->WriteLocalScalePending(Vector3f(s, s, s));
            mask |= Transform::kScaleChanged;
        }
        if (mode == kRenderModeCamera && placeOnPlane)
            mask |= PlaceOnCameraPlane();
        if (mode == kRenderModeOverlay)
        {
            rect->StoreAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
            const Quaternionf rotation = rect->WorldRotation();
            if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f || rotation.w != 1.0f)
            {
                rect->SetWorldRotationSilently(Quaternionf::Identity());
                mask |= Transform::kRotationChanged;
            }
        }
        if (mask != 0)
            rect->SendTransformChanged(mask);
    }
    // The nested canvases' own updates may re-order the list or, through a
    // script's dimension handler, destroy canvases.
    ForEachLiveCanvas(m_NestedCanvases, [](Canvas& child) { child.UpdateCanvasRectTransform(true); });
}

// --- default materials

namespace
{
struct DefaultMaterial
{
    const char* shaderName;
    const char* materialName;
    int materialID;
};
DefaultMaterial gDefaultMaterials[2] = {{"UI/Default", "Default UI Material", 0},
                                        {"UI/Default Font", "Default Text Material", 0}};

Qorta::Material* DefaultMaterialOf(DefaultMaterial& entry)
{
    if (Qorta::Material* existing = PPtr<Qorta::Material>(entry.materialID).Resolve())
        return existing;
    ScriptMapper* mapper = ScriptMapperInstance();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(entry.shaderName) : nullptr;
    if (shader == nullptr)
    {
        LogStringFormat(kLogModeError, 0, "The UI shader \"%s\" is missing: the default canvas material draws with the error shader.",
                        entry.shaderName);
        shader = ErrorShaderInstance();
    }
    Qorta::Material* material = Qorta::Material::CreateWithShader(shader, kDefaultMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetObjectName(entry.materialName);
    entry.materialID = material->GetInstanceID();
    return material;
}
} // namespace

Qorta::Material* GetDefaultCanvasMaterial() { return DefaultMaterialOf(gDefaultMaterials[0]); }
Qorta::Material* GetDefaultCanvasTextMaterial() { return DefaultMaterialOf(gDefaultMaterials[1]); }
void ForgetDefaultCanvasMaterials()
{
    for (DefaultMaterial& entry : gDefaultMaterials)
        entry.materialID = 0;
}

// --- stored form

template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kMetaFlag800);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.AlignTo4();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaFlag1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaFlag1);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Canvas)

void Canvas::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "Canvas", sizeof(Canvas),
                          ProduceObject<Canvas>, false);
}

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, OnTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(
        kClassID, kOnCanvasHierarchyChanged,
        [](Object* receiver, int, MessageData&) {
            Canvas& canvas = *static_cast<Canvas*>(receiver);
            if (JoinedAndActive(canvas))
                canvas.UpdateParentCanvas();
        },
        0);
    CreateCanvasManager();
}

void Canvas::CleanupClass()
{
    DestroyCanvasManager();
    ForgetDefaultCanvasMaterials();
}
} // namespace UI

void RegisterClass_Canvas()
{
    RegisterClassCallbacks(UI::Canvas::kClassID, UI::Canvas::RegisterClass, UI::Canvas::InitializeClass, nullptr,
                           UI::Canvas::CleanupClass);
}
