// GUIElement: registry membership through pending operations, its hit test
// and its depth; the element IDs are kept sorted so hits walk them in order.
#include "runtime/gui/elements/GUIElement.h"

#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>

namespace
{
// The IDs are kept ascending and free of duplicates, which the binary search in ApplyPending
// depends on. Pending operations stay in the order they were requested.
struct Registry
{
    std::vector<int> ids;
    std::vector<GUIElementRegistry::PendingOperation> pending;
};
// Null before Create and after Destroy; in that state joins and leaves are dropped and both lists
// read as empty.
Registry* g_Registry = nullptr;
} // namespace

void GUIElementRegistry::Create()
{
    if (g_Registry == nullptr)
        g_Registry = new Registry();
}

void GUIElementRegistry::Destroy()
{
    delete g_Registry;
    g_Registry = nullptr;
}

// A repeated add or a remove of an absent ID changes nothing.
void GUIElementRegistry::ApplyPending()
{
    if (g_Registry == nullptr)
        return;
    std::vector<int>& ids = g_Registry->ids;
    // Order decides the outcome: an add followed by a remove of the same ID leaves it absent, the
    // reverse leaves it present.
    for (const PendingOperation& op : g_Registry->pending)
    {
        // One search yields both the match and the insertion point: adding 5 to 3, 7 stops at 7,
        // and inserting there gives 3, 5, 7.
        auto at = std::lower_bound(ids.begin(), ids.end(), op.instanceID);
        const bool present = at != ids.end() && *at == op.instanceID;
        if (op.add && !present)
            ids.insert(at, op.instanceID);
        else if (!op.add && present)
            ids.erase(at);
    }
    g_Registry->pending.clear();
}

// Returns the live list, not a copy, so ApplyPending may invalidate iterators into it and Destroy
// ends the reference's life.
const std::vector<int>& GUIElementRegistry::Registered()
{
    static const std::vector<int> kNone;
    return g_Registry != nullptr ? g_Registry->ids : kNone;
}

const std::vector<GUIElementRegistry::PendingOperation>& GUIElementRegistry::Pending()
{
    static const std::vector<PendingOperation> kNone;
    return g_Registry != nullptr ? g_Registry->pending : kNone;
}

GUIElement::GUIElement(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    SetEnabledStored(true);
}

// Only queues the request; the element appears in Registered after the next ApplyPending. The
// instance ID is stored rather than a pointer, so the registry never holds the address of a
// destroyed element.
void GUIElement::JoinUpdateLists()
{
    if (g_Registry != nullptr)
        g_Registry->pending.push_back({true, GetInstanceID()});
}

// The ID likewise stays listed until ApplyPending, so an element may leave while the list is being
// walked.
void GUIElement::LeaveUpdateLists()
{
    if (g_Registry != nullptr)
        g_Registry->pending.push_back({false, GetInstanceID()});
}

bool GUIElement::HitTestRect(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // Left and lower bounds are included, the far ones are not, so a point on an edge shared by
    // two neighbours hits just one: x = 10 with width 20 takes 10 but not 30. A rectangle without
    // width or height is never hit.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

// Depth is the local z, unaffected by parents, and 0 without a game object or transform.
float GUIElement::GetDepth() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

void GUIElement::WorldPositionAndScale(Vector3f& position, Vector3f& scale) const
{
    // The defaults are set first, so both outputs hold usable values when there is no transform.
    position = Vector3f(0, 0, 0);
    scale = Vector3f(1, 1, 1);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr)
    {
        position = transform->WorldPosition();
        scale = transform->WorldScaleDiagonal();
    }
}

void GUIElement::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "GUIElement", sizeof(GUIElement), nullptr, true);
}

void RegisterClass_GUIElement()
{
    RegisterClassCallbacks(GUIElement::kClassID, GUIElement::RegisterClass, nullptr, nullptr, nullptr);
}
