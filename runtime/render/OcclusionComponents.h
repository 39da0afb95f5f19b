// OcclusionArea and OcclusionPortal: the scene components that belong to the
// baked occlusion data. An area only stores its box; a portal pushes its
// open or closed state into the occlusion data's gate once the renderer
// scene has bound it to a portal index.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

enum : ClassID
{
    kClassOcclusionPortal = 41,
    kClassOcclusionArea = 192,
};

class OcclusionArea : public Qorta::Component
{
public:
    OcclusionArea(MemoryLabel label, int creationMode);
    ~OcclusionArea() override;
    int DynamicClassID() const override { return kClassOcclusionArea; }
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(OcclusionArea)
    static const char* GetClassStringStatic() { return "OcclusionArea"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool IsViewVolume() const { return m_IsViewVolume; }

private:
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume = false;
};

class OcclusionPortal : public Qorta::Component
{
public:
    OcclusionPortal(MemoryLabel label, int creationMode);
    ~OcclusionPortal() override;
    int DynamicClassID() const override { return kClassOcclusionPortal; }
    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(OcclusionPortal)
    static const char* GetClassStringStatic() { return "OcclusionPortal"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    bool GetOpen() const { return m_Open; }
    void SetOpen(bool open);
    // Open when the flag says so, or when no active game object holds the portal.
    bool IsEffectivelyOpen() const;
    int GetPortalIndex() const { return m_PortalIndex; }
    // The renderer scene's binding at a rebuild of the occlusion data.
    void SetPortalIndex(int index) { m_PortalIndex = index; }

private:
    void PushState(bool open);

    Vector3f m_Center;
    Vector3f m_Size{1, 1, 1};
    int m_PortalIndex = -1;
    bool m_Open = true;
};

// Fills the renderer scene's portal slot.
void InstallOcclusionPortalSlots();
void RegisterClass_OcclusionArea();
void RegisterClass_OcclusionPortal();

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.AlignTo4();
}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.AlignTo4();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}
