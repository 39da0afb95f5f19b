// LODGroup: registration with the LOD manager, claiming renderers and the
// transform handler.
#include "runtime/render/LODGroup.h"

#include "runtime/core/log/Log.h"
#include "runtime/render/LODManager.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <algorithm>
#include <cmath>

// Ties a set of renderers to one record in the LOD manager and keeps the two in step.
// m_ManagerIndex carries the state: -1 is unregistered, 0 is registered without a record (the
// group is disabled or there is no manager), and above 0 is the record's index. Register settles
// that index before RegisterRenderers copies it into the renderers' scene nodes along with a mask
// of levels, and Unregister takes both back. Loading, enabling and the setters go through this
// pair, while a transform change only updates the record.
LODGroup::LODGroup(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

LODGroup::~LODGroup()
{
    // Renderers outliving the group must not point back at it, nor their
    // scene entries at its record.
    ClearRenderers();
    // Only an index above 0 names a record; 0 and -1 leave nothing to remove.
    if (m_ManagerIndex > 0)
        if (LODManager* manager = LODManagerInstance())
            manager->RemoveGroup(*this);
}

Object* LODGroup::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<LODGroup>(label, creationMode);
}

void LODGroup::ResetToDefaults()
{
    Qorta::Component::ResetToDefaults();
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::ResetFromSiblings()
{
    // The levels are appended, so the list must be empty beforehand, as ResetToDefaults leaves it,
    // to end with exactly these three.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::CheckConsistency()
{
    Qorta::Component::CheckConsistency();
    // The manager's record has room for eight distances.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    // Loading runs no check of its own: the levels index the record's distances.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
    // A repeated awake would otherwise add a second record. For a group not yet registered this
    // does nothing.
    Unregister();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

void LODGroup::OnDeactivate(int /*deactivationMode*/) { Unregister(); }

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    Refresh();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    Refresh();
}

void LODGroup::SetLODS(const LODArray& levels)
{
    m_LODs = levels;
    // Cut before Refresh, which turns level numbers into mask bits and hands the group to the
    // manager.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
    Refresh();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // The flag changes before Register reads it. A disabled group on an active object is still
    // registered, with index 0: it keeps its claim on the renderers but has no record.
    m_Enabled = enabled;
    Unregister();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

// Registers again so that a setter's new values reach the manager and the renderers. An
// unregistered group stays that way, as its next Register reads the fields anyway. Index 0 does go
// through, since the set of renderers may have changed.
void LODGroup::Refresh()
{
    if (m_ManagerIndex == -1)
        return;
    Unregister();
    Register();
}

Vector3f LODGroup::GetWorldReferencePoint()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    // Without a game object or Transform the local point serves as the world point.
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSize()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (transform == nullptr)
        return m_Size;
    const Vector3f scale = transform->WorldScaleDiagonal();
    // The largest axis wins, and absolute values keep a mirrored axis from counting as small: size
    // 2 under scale (1, -3, 0.5) gives 6.
    return m_Size * std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

// Expects an unregistered group; the callers run Unregister first. The index must be settled
// before RegisterRenderers, which writes it into the scene nodes.
void LODGroup::Register()
{
    LODManager* manager = LODManagerInstance();
    if (m_Enabled && manager != nullptr)
        manager->AddGroup(*this, GetWorldReferencePoint(), GetWorldSize());
    else
        m_ManagerIndex = 0;
    RegisterRenderers();
}

void LODGroup::Unregister()
{
    // Makes a second call harmless, for instance a deactivation after the group was already taken
    // out.
    if (m_ManagerIndex == -1)
        return;
    // The renderers go first, so that no scene node keeps the index of a removed record.
    ClearRenderers();
    LODManager* manager = LODManagerInstance();
    if (m_ManagerIndex != 0 && manager != nullptr)
        manager->RemoveGroup(*this);
    m_ManagerIndex = -1;
}

// Claims each listed renderer once and collects one bit per level that lists it. A renderer in
// levels 0 and 2 starts with mask 1 at level 0 and ends with 1 | 4 = 5.
void LODGroup::RegisterRenderers()
{
    RendererScene* scene = RendererSceneInstance();
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        const uint32_t bit = 1u << level;
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            Renderer* renderer = AsRenderer(ResolveRendererReference(entry.renderer.GetInstanceID()));
            if (renderer == nullptr)
                continue;
            // A renderer outside the scene is claimed all the same, only without a node to write;
            // GetRendererLODInfo can work out the same index and mask later.
            SceneNode* node = renderer->IsInScene() && scene != nullptr ? &scene->EntryAt(renderer->GetSceneHandle()) : nullptr;
            if (renderer->GetLODGroup() == this)
            {
                if (node != nullptr)
                    node->lodMask |= bit;
            }
            else if (renderer->GetLODGroup() != nullptr)
            {
                // The group that claimed the renderer first keeps it. It does not enter this
                // group's m_Registered, so ClearRenderers here will not detach it from the other
                // group.
                LogStringFormat(kLogModeWarning, renderer->GetInstanceID(),
                                "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                renderer->GetObjectName(), GetObjectName(),
                                renderer->GetLODGroup()->GetObjectName());
            }
            else
            {
                renderer->SetLODGroup(this);
                if (node != nullptr)
                {
                    node->lodGroup = m_ManagerIndex;
                    // Assigned rather than or-ed: the first level found starts the mask afresh,
                    // and later levels add to it in the branch above.
                    node->lodMask = bit;
                }
                // A plain pointer without ownership: a renderer that dies first has to leave
                // through UnregisterRenderer, or ClearRenderers would follow a dangling pointer.
                m_Registered.push_back(renderer);
            }
        }
    }
}

// Walks m_Registered rather than m_LODs, so it releases exactly what this group claimed, even when
// SetLODS or loading has already replaced the levels.
void LODGroup::ClearRenderers()
{
    RendererScene* scene = RendererSceneInstance();
    for (Renderer* renderer : m_Registered)
    {
        renderer->SetLODGroup(nullptr);
        if (renderer->IsInScene() && scene != nullptr)
        {
            SceneNode& node = scene->EntryAt(renderer->GetSceneHandle());
            node.lodGroup = 0;
            node.lodMask = 0;
        }
    }
    m_Registered.clear();
}

void LODGroup::UnregisterRenderer(Renderer& renderer)
{
    // The last element fills the gap, so the order is not kept, and nothing here depends on it.
    // The renderer's own group pointer and scene node are not touched; a renderer not claimed is
    // ignored.
    auto it = std::find(m_Registered.begin(), m_Registered.end(), &renderer);
    if (it == m_Registered.end())
        return;
    *it = m_Registered.back();
    m_Registered.pop_back();
}

// Works from the level lists by instance ID, so the renderer need be neither claimed nor in the
// scene. Listed in levels 1 and 2, it gets 2 | 4 = 6; unlisted, it gets mask 0 but still this
// group's index.
void LODGroup::GetRendererLODInfo(const Renderer& renderer, int& groupIndex, uint32_t& mask) const
{
    mask = 0;
    const int id = renderer.GetInstanceID();
    for (size_t level = 0; level < m_LODs.size(); ++level)
        for (const LODRenderer& entry : m_LODs[level].renderers)
            if (entry.renderer.GetInstanceID() == id)
                mask |= 1u << level;
    groupIndex = m_ManagerIndex;
}

// Keeps the copies of the index in the claimed renderers' nodes equal to the group's own. The
// masks stay, since they depend on the levels alone.
void LODGroup::SetManagerIndex(int index)
{
    m_ManagerIndex = index;
    RendererScene* scene = RendererSceneInstance();
    if (scene == nullptr)
        return;
    for (Renderer* renderer : m_Registered)
        if (renderer->IsInScene())
            scene->EntryAt(renderer->GetSceneHandle()).lodGroup = index;
}

void LODGroup::OnTransformChanged(int changeMask)
{
    LODManager* manager = LODManagerInstance();
    if (m_ManagerIndex <= 0 || manager == nullptr)
        return;
    // The size follows the scale, so without the scale bit only the reference point is recomputed.
    // A scale change sends both, because it can also shift the point.
    if ((changeMask & Transform::kScaleChanged) != 0)
        manager->UpdateGroup(m_ManagerIndex, *this, GetWorldReferencePoint(), GetWorldSize());
    else
        manager->UpdateGroupPosition(m_ManagerIndex, GetWorldReferencePoint());
}

void LODGroup::RegisterClass()
{
    RegisterClassWithBase(kClassLODGroup, kClassComponent, Qorta::Component::RegisterClass, "LODGroup",
                          sizeof(LODGroup), Factory, false);
}

void LODGroup::InitializeClass()
{
    RegisterMessageHandler(
        kClassLODGroup, kTransformChanged,
        [](Object* receiver, int, MessageData& data) { static_cast<LODGroup*>(receiver)->OnTransformChanged(data.GetInt()); },
        kMessageParameterInt);
    // Lets callers force a mask through the services table without knowing LODManager. The manager
    // is looked up on each call, so a call made while there is none does nothing.
    GetLODServices().SetForcedLODMask = [](int index, uint32_t mask) {
        if (LODManager* manager = LODManagerInstance())
            manager->SetForcedMask(index, mask);
    };
}

void RegisterClass_LODGroup()
{
    RegisterClassCallbacks(kClassLODGroup, LODGroup::RegisterClass, LODGroup::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(LODGroup)
