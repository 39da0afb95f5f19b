// GUILayer: the draw over a camera's image in depth order (ties in no
// defined order) and the hit test (ties to the lower instance ID, layer 2
// never hit), both through the camera of the layer's game object.
#include "runtime/gui/elements/GUILayer.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gui/elements/GUIElement.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/PPtr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// The layer that raycasts ignore.
constexpr uint32_t kIgnoreRaycastLayer = 2;

// Null when the layer has no game object or its object carries no camera; both callers then give
// up before using it.
Camera* CameraOf(const GUILayer& layer)
{
    Qorta::GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? dynamic_cast<Camera*>(gameObject->FindComponentExactClass(kClassCamera)) : nullptr;
}

// An element without a game object lies in no mask. Layer 5, for example, tests bit 0x20; the
// layer number must stay below 32 for the shift to be defined.
bool InMask(const GUIElement& element, uint32_t mask)
{
    Qorta::GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr && (mask & (1u << gameObject->GetLayer())) != 0;
}

// The depth is copied beside the pointer, already cleared of NaN, so the sort compares plain
// floats.
struct DepthSorted
{
    float depth;
    GUIElement* element;
};

// A NaN depth goes beneath everything, as the hit test never picks it: a
// comparison that NaN breaks would leave the sort's order undefined.
float SortDepth(float depth)
{
    return std::isnan(depth) ? -std::numeric_limits<float>::infinity() : depth;
}

// InitializeClass puts this in the camera's slot. A camera whose game object has no GUI layer
// draws nothing here.
void RenderCameraGUILayer(Camera& camera)
{
    Qorta::GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (GUILayer* layer = dynamic_cast<GUILayer*>(gameObject->FindComponentExactClass(GUILayer::kClassID)))
        layer->RenderGUIElements();
}
} // namespace

GUILayer::GUILayer(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    SetEnabledStored(true);
}

void GUILayer::RenderGUIElements()
{
    // This has to come before the empty check: with nothing registered yet, returning first would
    // leave the very first add pending.
    GUIElementRegistry::ApplyPending();
    const std::vector<int>& ids = GUIElementRegistry::Registered();
    if (ids.empty())
        return;
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    // The list is kept between frames, one a nesting level in case a draw
    // comes back here through another camera.
    static std::vector<std::vector<DepthSorted>> sortedLists;
    // Counts the draws under way. An outer draw takes list 0 and raises this to 1, so a nested one
    // takes list 1.
    static size_t depth = 0;
    if (sortedLists.size() == depth)
        sortedLists.emplace_back();
    // The list is moved out, not referenced, because a nested call may grow sortedLists and
    // relocate its entries.
    std::vector<DepthSorted> elements = std::move(sortedLists[depth]);
    ++depth;
    elements.clear();
    // The ids are read only in this loop, before any Draw runs, so a nested call that applies
    // pending operations cannot change the vector during the walk. IDs that no longer resolve are
    // skipped.
    for (int id : ids)
        if (GUIElement* element = PPtr<GUIElement>(id).Resolve())
            elements.push_back({SortDepth(element->GetDepth()), element});
    std::sort(elements.begin(), elements.end(),
              [](const DepthSorted& a, const DepthSorted& b) { return a.depth < b.depth; });
    const Rectf cameraRect = camera->CalcViewportPixelRect(true);
    const uint32_t mask = camera->GetCullingMask();
    for (const DepthSorted& sorted : elements)
        if (InMask(*sorted.element, mask))
            sorted.element->Draw(cameraRect);
    // Lowering the counter first makes the index the one taken above, and moving the list back
    // keeps its capacity for the next frame.
    --depth;
    sortedLists[depth] = std::move(elements);
}

// Reads the registry as the last layer draw left it: pending adds and removes are not applied
// here.
GUIElement* GUILayer::HitTest(const Vector3f& screenPoint)
{
    Camera* camera = CameraOf(*this);
    const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (camera == nullptr || driver == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(screenPoint);
    // The range is half open: 0 is inside, 1 is already outside.
    if (v.x < 0.0f || v.x >= 1.0f || v.y < 0.0f || v.y >= 1.0f)
        return nullptr;
    const Rectf window = driver->GetWindowRect();
    // Viewport units become window pixels: 0.25 across a window 800 wide is 200.
    const Vector2f point(v.x * window.width, v.y * window.height);
    const Rectf cameraRect = camera->CalcViewportPixelRect(true);
    // Only the hit test clears this bit, so an element on that layer is still drawn: a mask of
    // 0xFF becomes 0xFB.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);
    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (int id : GUIElementRegistry::Registered())
    {
        GUIElement* element = PPtr<GUIElement>(id).Resolve();
        if (element == nullptr || !InMask(*element, mask) || !element->HitTestRect(point, cameraRect))
            continue;
        const float depth = element->GetDepth();
        // The comparison must stay strict. With ids 10 and 12 both at depth 3, 10 is taken first
        // and 3 > 3 keeps it; a NaN depth compares false and is never taken.
        if (depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}

void GUILayer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "GUILayer", sizeof(GUILayer),
                          ProduceObject<GUILayer>, false);
}

void GUILayer::InitializeClass()
{
    GUIElementRegistry::Create();
    Registered<CameraSlots>().RenderGUILayer = RenderCameraGUILayer;
}

void GUILayer::CleanupClass()
{
    // The slot is emptied only if it still holds this function, so another one put there since
    // stays. It goes before the registry is destroyed, because the function reads that registry.
    if (Registered<CameraSlots>().RenderGUILayer == RenderCameraGUILayer)
        Registered<CameraSlots>().RenderGUILayer = nullptr;
    GUIElementRegistry::Destroy();
}

void RegisterClass_GUILayer()
{
    RegisterClassCallbacks(GUILayer::kClassID, GUILayer::RegisterClass, GUILayer::InitializeClass, nullptr,
                           GUILayer::CleanupClass);
}
