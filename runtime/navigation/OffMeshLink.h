// OffMeshLink: lets agents cross between two places the mesh does not join.
// Naming a baked connection (m_DtPolyRef) it gives that connection its owner,
// cost and on/off state; otherwise, or with automatic updates, it builds a
// run-time link between its two transforms and rebuilds it when needed.
#pragma once

#include "runtime/navigation/core/NavMeshStatus.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

class Transform;

// Holds up to two references into the scene's mesh: the stored baked connection and the run-time
// link built from the transforms. Where both are set, cost and occupancy go to the run-time link.
// Both are plain handles, valid only for the mesh they came from.
class OffMeshLink final : public Behaviour
{
public:
    static constexpr ClassID kClassID = 191;
    // The "Not Walkable" layer: a link on it is never built.
    static constexpr uint32_t kNotWalkableLayer = 1;

    OffMeshLink(MemoryLabel label, int creationMode);
    ~OffMeshLink() override;
    int DynamicClassID() const override { return kClassID; }
    void ResetToDefaults() override {}
    void ResetFromSiblings() override {}
    void AwakeAfterLoad(int mode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(OffMeshLink)

    static const char* GetClassStringStatic() { return "OffMeshLink"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // The manager's side.
    void AutoUpdate();
    // Forgets the run-time link and asks for a new one at the next AutoUpdate.
    void MarkForRebuild();
    // Forgets the link without asking for a rebuild; with automatic updates on, EndPointsMoved
    // then reports true and one follows anyway.
    void ClearRef() { m_RuntimeLink = 0; }
    dtPolyRef GetRuntimeLink() const { return m_RuntimeLink; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    bool NeedsRebuild() const { return m_NeedsRebuild; }
    bool EndPointsMoved() const;

    // Script operations.
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool value);
    bool GetOccupied() const;
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float value);
    bool GetBiDirectional() const { return m_BiDirectional; }
    // Only stores the value: a link already built keeps the direction it was added with until it
    // is rebuilt.
    void SetBiDirectional(bool value) { m_BiDirectional = value; }
    uint32_t GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetNavMeshLayer(uint32_t value);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }
    void UpdatePositions();
    PPtr<Transform> GetStartTransform() const { return m_Start; }
    // The link follows at its next rebuild. With automatic updates that happens once the new
    // transform lies a link radius or more from the recorded end.
    void SetStartTransform(PPtr<Transform> value) { m_Start = value; }
    PPtr<Transform> GetEndTransform() const { return m_End; }
    void SetEndTransform(PPtr<Transform> value) { m_End = value; }
    dtPolyRef GetBakedConnection() const { return m_DtPolyRef; }
    void SetBakedConnection(dtPolyRef ref) { m_DtPolyRef = ref; }

private:
    void ClearLinks(bool unregister);
    void AddLink();

    // Resolved again at each use; a transform that resolves to null keeps the link from being
    // built.
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_NavMeshLayer;
    bool m_AutoUpdatePositions;
    // Set until UpdatePositions has run on an active object.
    bool m_NeedsRebuild;
    // The baked connection in the scene's mesh, 0 for none.
    dtPolyRef m_DtPolyRef;
    // The link AddLink got from the mesh, 0 for none; not stored with the object.
    dtPolyRef m_RuntimeLink;
    // Negative while the link is not registered with the manager.
    int32_t m_ManagerIndex;
    // Handed to the mesh unchanged, including the starting value of -1.
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
};

void RegisterClass_OffMeshLink();

// Transfers the stored settings in a fixed order, with the three flags after the alignment. The
// rebuild flag, the run-time link and the manager index are left out, since they mean nothing in
// another session.
template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", kMetaFlag1);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.AlignTo4();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}
