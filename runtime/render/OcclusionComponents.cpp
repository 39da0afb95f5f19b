// OcclusionArea and OcclusionPortal: defaults, the portal's gate pushes and
// the renderer scene's binding slot.
#include "runtime/render/OcclusionComponents.h"

#include "runtime/render/RendererScene.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"

// Sets up the two occlusion components and carries a portal's state into the renderer scene. A
// portal sends nothing until the callback from InstallOcclusionPortalSlots has given it an index,
// and that binding also reports the state it has then. From there on SetOpen, AwakeAfterLoad and
// OnDeactivate push changes.
OcclusionArea::OcclusionArea(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}
OcclusionArea::~OcclusionArea() = default;

Object* OcclusionArea::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<OcclusionArea>(label, creationMode);
}

void OcclusionArea::ResetToDefaults()
{
    Qorta::Component::ResetToDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
    m_IsViewVolume = true;
}

void OcclusionArea::RegisterClass()
{
    RegisterClassWithBase(kClassOcclusionArea, kClassComponent, Qorta::Component::RegisterClass, "OcclusionArea",
                          sizeof(OcclusionArea), Factory, false);
}

OcclusionPortal::OcclusionPortal(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}
OcclusionPortal::~OcclusionPortal() = default;

Object* OcclusionPortal::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<OcclusionPortal>(label, creationMode);
}

bool OcclusionPortal::IsEffectivelyOpen() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // m_Open decides only on an active game object: a closed portal on an inactive one counts as
    // open.
    return gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::PushState(bool open)
{
    // -1 means not yet bound. Dropping the push loses nothing, as the binding reads the state
    // itself.
    if (m_PortalIndex == -1)
        return;
    if (RendererScene* scene = RendererSceneInstance())
        scene->SetPortalOpen(m_PortalIndex, open);
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    // Pushes the effective state, not the argument: SetOpen(false) on an inactive object sends
    // true.
    PushState(IsEffectivelyOpen());
}

void OcclusionPortal::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    PushState(IsEffectivelyOpen());
}

void OcclusionPortal::OnDeactivate(int deactivationMode)
{
    Qorta::Component::OnDeactivate(deactivationMode);
    // True is sent outright, without asking whether the object already reads as inactive. m_Open
    // keeps its value, so a later AwakeAfterLoad can close the portal again.
    PushState(true);
}

void OcclusionPortal::RegisterClass()
{
    RegisterClassWithBase(kClassOcclusionPortal, kClassComponent, Qorta::Component::RegisterClass, "OcclusionPortal",
                          sizeof(OcclusionPortal), Factory, false);
}

void InstallOcclusionPortalSlots()
{
    OcclusionPortalSlots& slots = GetOcclusionPortalSlots();
    // The first installation stays; repeated calls change nothing.
    if (slots.BindPortal != nullptr)
        return;
    slots.BindPortal = [](Object& object, int index, bool& open) {
        // The class test must precede the static_cast. On false, neither the index nor the
        // caller's open flag has been touched.
        if (!object.IsDerivedFrom(kClassOcclusionPortal))
            return false;
        OcclusionPortal& portal = static_cast<OcclusionPortal&>(object);
        portal.SetPortalIndex(index);
        open = portal.IsEffectivelyOpen();
        return true;
    };
}

void RegisterClass_OcclusionArea()
{
    RegisterClassCallbacks(kClassOcclusionArea, OcclusionArea::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_OcclusionPortal()
{
    RegisterClassCallbacks(kClassOcclusionPortal, OcclusionPortal::RegisterClass, InstallOcclusionPortalSlots, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
QORTA_IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
