// Cloth: the parameters both cloth kinds share, the simulation and render
// buffers built from a source mesh, cooking, pausing and the read-back of the
// kit's results (torn vertices included); InteractiveCloth, the free cloth of
// the main scene that tears, takes pressure and forces and pins to colliders.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/physics/Collider.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qphys
{
// Forward declarations suffice because this header uses the kit types only through pointers and
// references. Code that dereferences a pointer from GetKitCloth, or creates a ClothDesc for
// FillClothDescription, needs the kit's own headers.
class Cloth;
class ClothMesh;
struct ClothDesc;
class Scene;
} // namespace qphys



enum : ClassID
{
    kClassInteractiveCloth = 160,
    kClassClothRenderer = 161,
    kClassSkinnedCloth = 163,
    kClassCloth = 183,
};

extern const char* const kClothValueAboveZero;
extern const char* const kClothValueAtLeastZero;
extern const char* const kClothValueAtMostOne;
extern const char* const kClothNeedsNormals;
extern const char* const kClothFailedCooking;
extern const char* const kClothCannotPinToWheel;

// The one random sequence of all cloths: xorshift-128 from a fixed seed.
struct ClothRandom
{
    // The sequence is static, so it belongs to no single cloth: a draw made for one cloth shifts
    // the values the next one gets. Results repeat after Reset only if the draws are then made in
    // the same order and number.
    static void Reset();
    static uint32_t Next();
    // [0, 1) from the low 23 bits.
    static float NextUnit();
};

class Cloth : public Behaviour
{
public:
    Cloth(MemoryLabel label, int creationMode);
    ~Cloth() override;

    int DynamicClassID() const override { return kClassCloth; }
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int deactivationMode) override;
    void FixedStepUpdate() override;
    void ChangeEnabled(bool enabled) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    virtual void UpdateFromSimulation();
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    // Empty in this class, so calling it on a plain Cloth leaves m_KitCloth as it was.
    // InteractiveCloth overrides it, while ReleaseCloth is inherited there unchanged.
    virtual void CreateCloth() {}
    virtual void ReleaseCloth();

    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void SetExternalAcceleration(const Vector3f& value);
    void SetRandomAcceleration(const Vector3f& value);
    float GetThickness() const { return m_Thickness; }
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    bool GetUseGravity() const { return m_UseGravity != 0; }
    bool GetSelfCollision() const { return m_SelfCollision != 0; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    // What scripts read: the simulation buffers in their full size.
    const std::vector<Vector3f>& GetVertices() const { return m_Positions; }
    const std::vector<Vector3f>& GetNormals() const { return m_Normals; }

    bool BuildClothMesh(bool worldSpace, bool keepSourceLayout, int growthFactor);
    // The result is handed to the caller alone: this class has no field for a cooked mesh, so
    // dropping the returned pointer loses it.
    qphys::ClothMesh* CookClothMesh(bool tearable);
    void FillClothDescription(qphys::ClothDesc& desc, bool tearable);
    // The argument is true when the cloth can't be seen, the reverse of a usual "visible" flag.
    void SetPausedByVisibility(bool invisible);

    qphys::Cloth* GetKitCloth() const { return m_KitCloth; }
    int GetPauseCount() const { return m_PauseCount; }
    bool IsPausedByEngine() const { return m_PausedByEngine != 0; }
    bool GetParametersChanged() const { return m_ParametersChanged != 0; }

    // The buffers and counts the renderer reads.
    uint32_t m_SimulationVertexCount = 0, m_KitVertexCount = 0, m_RenderVertexCount = 0;
    uint32_t m_SimulationIndexCount = 0, m_KitIndexCount = 0, m_RenderIndexCount = 0;
    uint32_t m_KitParentIndexCount = 0;
    std::vector<Vector3f> m_Positions, m_RenderPositions;
    std::vector<Vector3f> m_Normals, m_RenderNormals;
    // Indices are 16 bits wide, so 65535 is the highest vertex number a triangle can name.
    // Vertices added by tearing must fit under that limit too, or their numbers would wrap to
    // unrelated vertices.
    std::vector<uint16_t> m_Indices, m_RenderIndices;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector2f> m_UV0, m_UV1;
    std::vector<ColorBytes> m_Colors;
    std::vector<uint16_t> m_ParentIndices;
    std::vector<uint16_t> m_VertexRemap;
    // Both conditions matter. A filled remap alone is not enough while the current pointer still
    // refers to m_Positions, as it does by default; drawing then uses the simulation vertices
    // directly and the remap must not be applied.
    bool UsesRemap() const { return !m_VertexRemap.empty() && m_CurrentRenderPositions == &m_RenderPositions; }
    // These three follow the current pointers without a null check, so the pointers must always
    // refer to a vector. A reference kept by a caller goes on naming the old vector after a
    // pointer is switched.
    std::vector<Vector3f>& CurrentRenderPositions() { return *m_CurrentRenderPositions; }
    std::vector<Vector3f>& CurrentRenderNormals() { return *m_CurrentRenderNormals; }
    std::vector<uint16_t>& CurrentRenderIndices() { return *m_CurrentRenderIndices; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static const char* GetClassStringStatic() { return "Cloth"; }
    QORTA_DECLARE_OBJECT_SERIALIZE(Cloth)

protected:
    // Hands a flag to the kit cloth (read, change the bit, write back).
    void SetKitFlag(uint32_t flag, bool value);
    void BringPauseInLine();
    void MarkChanged() { m_ParametersChanged = 1; }
    bool StoreChecked(float& into, float value);

    // Held here for both cloth kinds but not written by Cloth::Transfer; InteractiveCloth
    // transfers it itself under the name "m_Mesh".
    PPtr<Mesh> m_SourceMesh;
    float m_BendingStiffness = 0, m_StretchingStiffness = 1, m_Damping = 0, m_Thickness = 0.2f;
    bool m_UseGravity = true, m_SelfCollision = false;
    Vector3f m_ExternalAcceleration, m_RandomAcceleration;
    // Raw pointers, null until a kit cloth exists. Overwriting one or destroying this object frees
    // nothing by itself, so a release has to come first.
    qphys::Cloth* m_KitCloth = nullptr;
    qphys::Scene* m_KitScene = nullptr;
    int m_PauseCount = 0;
    uint8_t m_PausedByEngine = 0, m_ParametersChanged = 0;
    // These point into this same object. A member-by-member copy would leave the copy drawing from
    // the original's buffers, and dangling once the original is gone. Starting at the simulation
    // vectors lets a cloth without a remap be drawn with no second set of buffers.
    std::vector<Vector3f>* m_CurrentRenderPositions = &m_Positions;
    std::vector<Vector3f>* m_CurrentRenderNormals = &m_Normals;
    std::vector<uint16_t>* m_CurrentRenderIndices = &m_Indices;

private:
    // With the remap in use, a tear split in place shows in the simulation
    // triangles only: each corner the kit moved to a torn-off vertex is
    // drawn from a render vertex of that vertex carrying the corner's own
    // texture coordinates and colour.
    void FollowTornCorners();
    uint16_t RenderVertexFor(uint16_t simulationVertex, uint16_t renderVertex);
    bool SameAttributes(uint32_t a, uint32_t b) const;

    BehaviourListNode m_FixedUpdateNode;
    // Render corner i draws simulation corner i (a triangle-list mesh): torn
    // corners can be followed. The render vertices made for torn corners,
    // by (simulation vertex << 16 | render vertex the corner had).
    bool m_RenderCornersFollowSimulation = false;
    uint32_t m_MeshRenderVertexCount = 0;
    // Two 16-bit numbers fill the 32-bit key exactly, so different pairs can't collide: simulation
    // vertex 3 with render vertex 5 gives 3 * 65536 + 5 = 196613. Widen the simulation vertex to
    // uint32_t before shifting, since from 32768 up the shifted value no longer fits a signed int.
    std::unordered_map<uint32_t, uint16_t> m_TornRenderVertices;
};

// One pinned collider with its options. Transfer and GetTypeString are what let a vector of these
// be transferred as part of InteractiveCloth.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;
    static const char* GetTypeString() { return "ClothAttachment"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
};

class InteractiveCloth : public Cloth
{
public:
    InteractiveCloth(MemoryLabel label, int creationMode);
    ~InteractiveCloth() override;

    int DynamicClassID() const override { return kClassInteractiveCloth; }
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void FixedStepUpdate() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void UpdateFromSimulation() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void CreateCloth() override;

    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetMesh() const { return m_SourceMesh; }
    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    float GetFriction() const { return m_Friction; }
    float GetDensity() const { return m_Density; }
    float GetPressure() const { return m_Pressure; }
    float GetCollisionResponse() const { return m_CollisionResponse; }
    float GetTearFactor() const { return m_TearFactor; }
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    bool IsTorn() const { return m_Torn != 0; }
    // The two flags come in the opposite order to the fields of ClothAttachment, and as both are
    // bool a swap compiles silently. AttachToCollider(c, true, false) asks for a tearable, one-way
    // attachment.
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    bool DetachFromCollider(Collider* collider);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);

    // Public, so code can change the list directly; such a change does not pass through
    // AttachToCollider or DetachFromCollider.
    std::vector<ClothAttachment> m_AttachedColliders;

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
    static const char* GetClassStringStatic() { return "InteractiveCloth"; }
    QORTA_DECLARE_OBJECT_SERIALIZE(InteractiveCloth)

private:
    void NoticeTearing();

    float m_Friction = 0.5f, m_Density = 1, m_Pressure = 0, m_CollisionResponse = 0;
    float m_TearFactor = 0, m_AttachmentTearFactor = 0.5f, m_AttachmentResponse = 0.2f;
    // Run-time state, like m_MeshInUse below: neither is transferred, so a loaded cloth starts
    // with the initial values.
    uint8_t m_Torn = 0;
    PPtr<Mesh> m_MeshInUse;
    // A second node is needed because the one in Cloth is private and out of reach here.
    BehaviourListNode m_OwnFixedUpdateNode;
};

void RegisterClass_Cloth();
void RegisterClass_InteractiveCloth();

// One body serves every transfer pass, so all passes visit the fields in the same order. The
// run-time buffers, kit pointers and pause state are left out on purpose of being rebuilt.
template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    // The two flags before this are smaller than four bytes. With one byte each they end two bytes
    // past a multiple of four, and two bytes of padding bring the vectors back onto it.
    transfer.AlignTo4();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Cloth::Transfer(transfer);
    transfer.Transfer(m_SourceMesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    // The order differs from the declaration, where m_TearFactor comes before these two. All are
    // floats, so reordering the calls would still compile, yet data read by position would then
    // put one factor's value into another.
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
