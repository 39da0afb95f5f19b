// LODGroup: up to eight levels of detail of one object, each with the
// fraction of the screen height below which it stops being drawn and the
// renderers that make it up. The group claims its renderers (their scene
// entries carry its index and their level bits) and keeps a record in the
// LOD manager while it is enabled.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <vector>

// Keeps the saved levels of one object together with the runtime index that ties the group to its
// record in the manager. The manager reads the levels and the transition height through the
// getters and hands the index back through SetManagerIndex, so both sides depend on that number
// staying in step. Transfer covers the configuration; the index and the registered renderers are
// runtime state and stay out of it.
class Renderer;

enum : ClassID
{
    kClassLODGroup = 205,
};

// Wraps the reference so that an array entry is stored as an object with a named field instead of
// a bare reference.
struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer", kMetaFlag1);
    }
};

struct LOD
{
    typedef std::vector<LODRenderer, StlAllocator<LODRenderer, kMemRenderer>> RendererArray;

    // Divides the group's world size to give the level's switch distance: size 2 with 0.5 gives 4,
    // with 0.1 gives 20. Smaller values therefore reach further.
    float screenRelativeHeight = 0.0f;
    RendererArray renderers;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Qorta::Component, public LODGroupAccess
{
public:
    // Matches the eight distances in LODRecord and the eight bits of a mask byte; raising it means
    // widening both.
    static constexpr int kMaximumLODLevels = 8;
    typedef std::vector<LOD, StlAllocator<LOD, kMemRenderer>> LODArray;

    LODGroup(MemoryLabel label, int creationMode);
    ~LODGroup() override;

    int DynamicClassID() const override { return kClassLODGroup; }
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(LODGroup)

    static const char* GetClassStringStatic() { return "LODGroup"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) override;
    float GetSize() const { return m_Size; }
    void SetSize(float size) override;
    const LODArray& GetLODs() const { return m_LODs; }
    void SetLODS(const LODArray& levels);
    int GetLODCount() const { return int(m_LODs.size()); }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    // Stores the value and no more; the fade width in the manager's record follows at the next
    // LODManager::UpdateGroup.
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    void Refresh();
    void Register();
    void Unregister();
    void RegisterRenderers();
    void ClearRenderers();
    void UnregisterRenderer(Renderer& renderer);
    void GetRendererLODInfo(const Renderer& renderer, int& groupIndex, uint32_t& mask) const;
    // The manager calls this when it adds the group, when removing another group moves this one's
    // record, and with -1 once the record is gone.
    void SetManagerIndex(int index);
    int GetManagerIndex() const { return m_ManagerIndex; }
    const std::vector<Renderer*>& GetRegisteredRenderers() const { return m_Registered; }

    // The world reference point and size of the group's transform.
    Vector3f GetWorldReferencePoint();
    float GetWorldSize();
    void OnTransformChanged(int changeMask);

    // --- LODGroupAccess (bounds recalculation and forcing)
    Qorta::GameObject* GroupGameObject() override { return GetGameObjectPtr(); }
    int LODCount() override { return GetLODCount(); }
    // No range check here or in RendererReference: lod has to lie between 0 and LODCount() - 1,
    // and index below this count.
    int RendererCount(int lod) override { return int(m_LODs[size_t(lod)].renderers.size()); }
    int RendererReference(int lod, int index) override
    {
        return m_LODs[size_t(lod)].renderers[size_t(index)].renderer.GetInstanceID();
    }
    int LODManagerIndex() override { return m_ManagerIndex; }

private:
    Vector3f m_LocalReferencePoint;
    float m_Size = 1.0f;
    LODArray m_LODs;
    // -1 means no record. Record 0 is reserved, so AddGroup hands out indexes from 1 up.
    int m_ManagerIndex = -1;
    bool m_Enabled = true;
    // Values up to 0.00001 switch the cross-fade off.
    float m_ScreenRelativeTransitionHeight = 0.0f;
    std::vector<Renderer*> m_Registered;
};

void RegisterClass_LODGroup();

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlag1);
    // The bool just written can end off a four-byte boundary, so the stream is padded before
    // whatever follows.
    transfer.AlignTo4();
}
