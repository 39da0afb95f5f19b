// PhysicsManager: the global manager of 3D physics. Its class set-up brings up
// the kit (SDK, main scene, inactive-bodies scene, cloth slots); the object
// holds the stored settings, applies them to the kit, owns the layer collision
// matrix, the ignored collider pairs and the result lists of the queries.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/physics/PhysicsReports.h"
#include "runtime/physics/RaycastHit.h"
#include "runtime/scene/gameobject/IntrusiveRingLink.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace qphys
{
class Sdk;
class Scene;
} // namespace qphys

enum : ClassID
{
    kClassPhysicsManager = 55,
};

class Collider;
class PhysicMaterial;
class Rigidbody;
struct InterpolationNode;
template<>
struct PPtrClassName<PhysicMaterial>
{
    static const char* Get() { return "PhysicMaterial"; }
};

// Module-wide kit objects; null when the kit did not load.
qphys::Sdk* PhysicsSDKInstance();
qphys::Scene* PhysicsSceneInstance();
qphys::Scene* InactiveBodiesSceneInstance();
// The cloth-scene slots (empty until a skinned cloth asks for one).
size_t ClothSceneSlotCount();
qphys::Scene* ClothSceneAt(size_t slot);
// Releases the scenes of the slots that hold no cloth and empties them.
void ReleaseEmptyClothScenes();
// The scene a new skinned cloth lives in: an empty slot gets a scene; a scene
// without cloths is taken at once, else the first with the fewest particles.
qphys::Scene* GetClothScene();

class SkinnedMeshRenderer;

class PhysicsManager final : public GlobalGameManager
{
public:
    typedef std::vector<uint32_t, StlAllocator<uint32_t, kMemPhysics>> LayerMatrix;
    typedef std::vector<Collider*, StlAllocator<Collider*, kMemPhysics>> ColliderList;
    typedef std::vector<RaycastHit, StlAllocator<RaycastHit, kMemPhysics>> HitList;
    enum { kLayerCount = 32, kDepthBucketCount = 64 };

    PhysicsManager(MemoryLabel label, int creationMode);
    ~PhysicsManager() override;
    int DynamicClassID() const override { return kClassPhysicsManager; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(PhysicsManager)

    static const char* GetClassStringStatic() { return "PhysicsManager"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float value);
    float GetBounceThreshold() const;
    void SetBounceThreshold(float value);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    // The default material as the last ApplyDefaultMaterial resolved it, held
    // by instance ID: a destroyed material resolves to none instead of a
    // dangling pointer that a later material could reuse.
    int GetResolvedDefaultMaterialID() const { return m_DefaultMaterialID; }
    PhysicMaterial* GetResolvedDefaultMaterial() const;

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const LayerMatrix& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // Ignored pairs are kept by collider (ordered by instance ID) and put on
    // the kit again whenever either shape is made anew; a collider that goes
    // takes its pairs with it.
    void IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore);
    bool IsIgnoredPair(const Collider* collider1, const Collider* collider2) const;
    void ApplyIgnoredPairsOf(Collider& collider);
    void RemoveIgnoredPairsOf(const Collider* collider);

    // OnTransformChanged for every collider class (off only while a step
    // writes poses back).
    void SetColliderTransformMessagesEnabled(bool enabled);
    bool ColliderTransformMessagesEnabled() const { return m_ColliderTransformMessages; }
    const std::vector<ClassID>& ColliderClasses() const { return m_ColliderClasses; }

    void ApplyLayerCollisionMatrix();
    void ApplyDefaultMaterial();
    void WakeAllDynamicActors();
    // The contact, trigger and joint-break report objects of the main scene.
    void InstallReports();
    void RemoveReports();

    // The simulation step (PhysicsStep.cpp): the player loop's physics hooks.
    void FixedStep();
    void ZeroTimeStep();
    void RestoreInterpolatedPoses();
    void InterpolatePoses();
    void DeliverReports();
    void UpdateSkinningAndCloth();
    void FinishSkinningAndCloth();
    // One cloth scene's step on a worker: gravity and the cloths'
    // accelerations scaled to the fixed step, the kit step by the average
    // frame time, then each skinned cloth's write-back.
    static int StepClothScene(void* scene);
    float GetAverageFrameTime() const { return m_AverageFrameTime; }
    // Files a body in the bucket of its hierarchy depth (deeper than 62
    // shares bucket 63, with an error each time).
    void AddToDepthBucket(int depth, IntrusiveRingLink& link);
    void AddInterpolationNode(InterpolationNode& node);
    // The bodies of a bucket in write-back order.
    std::vector<Rigidbody*> BucketMembers(int depth) const;
    PhysicsReportQueues& ReportQueues() { return m_Reports; }
    // OnTransformChanged for the collider classes and for Rigidbody.
    void SetBodyTransformMessagesEnabled(bool enabled);

    // Queries of the main scene (see PhysicsQueries.cpp).
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask);
    bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask);
    const HitList& RaycastAll(const Ray& ray, float distance, uint32_t layerMask);
    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                     float distance, RaycastHit& hit, uint32_t layerMask);
    const HitList& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                  const Vector3f& direction, float distance, uint32_t layerMask);
    const ColliderList& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask);
    bool CheckSphere(const Vector3f& center, float radius, uint32_t layerMask);
    bool CheckCapsule(const Vector3f& point1, const Vector3f& point2, float radius, uint32_t layerMask);

    // After a scene unload that left the main scene empty: new scenes, the
    // materials made again under new indices, the settings applied again.
    static void RecreateSceneIfEmpty();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    LayerMatrix m_LayerCollisionMatrix;

private:
    template<class TransferFunction>
    void TransferKitParameter(TransferFunction& transfer, const char* name, float (PhysicsManager::*get)() const,
                              void (PhysicsManager::*set)(float));

    bool m_ColliderTransformMessages = true;
    int m_DefaultMaterialID = 0;
    ColliderList m_OverlapResults;
    HitList m_RaycastAllHits;
    HitList m_CapsuleCastAllHits;
    std::vector<ClassID> m_ColliderClasses;
    std::vector<std::pair<const Collider*, const Collider*>> m_IgnoredPairs;
    IntrusiveRingLink m_DepthBuckets[kDepthBucketCount];
    IntrusiveRingLink m_InterpolationList;
    PhysicsReportQueues m_Reports;
    qphys::TriggerReport* m_TriggerReport = nullptr;
    qphys::ContactReport* m_ContactReport = nullptr;
    qphys::Notify* m_JointBreakReport = nullptr;
    float m_AverageFrameTime = 0.0f;
    std::vector<SkinnedMeshRenderer*> m_SkinningList;
    int m_ClothJobGroup = -1;
};

// The smoothing factor between two fixed steps (clamped to 0..1) and, in
// delta, the unclamped time since the last step. The times are subtracted in
// double: late in a run both rounded to float lie on a grid coarser than the
// step.
// The five physics hooks of the player loop (filled by the class set-up).
void InstallPhysicsLoopHooks();
void RemovePhysicsLoopHooks();

float InterpolationFactor3D(double now, double lastFixedTime, float fixedStep, float& delta);

// The manager in its global slot, null when there is none.
PhysicsManager* GetPhysicsManager();

void RegisterClass_PhysicsManager();

// Stored matrices from downloaded data may hold any row count: rows past 32
// are dropped and missing rows collide with every layer.
void NormalizeLayerMatrix(PhysicsManager::LayerMatrix& matrix);

template<class TransferFunction>
void PhysicsManager::TransferKitParameter(TransferFunction& transfer, const char* name,
                                          float (PhysicsManager::*get)() const, void (PhysicsManager::*set)(float))
{
    float value = (this->*get)();
    transfer.Transfer(value, name);
    if constexpr (TransferFunction::kIsReading)
        (this->*set)(value);
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaFlag800);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaFlag800);
    TransferKitParameter(transfer, "m_BounceThreshold", &PhysicsManager::GetBounceThreshold,
                         &PhysicsManager::SetBounceThreshold);
    TransferKitParameter(transfer, "m_SleepVelocity", &PhysicsManager::GetSleepVelocity,
                         &PhysicsManager::SetSleepVelocity);
    TransferKitParameter(transfer, "m_SleepAngularVelocity", &PhysicsManager::GetSleepAngularVelocity,
                         &PhysicsManager::SetSleepAngularVelocity);
    TransferKitParameter(transfer, "m_MaxAngularVelocity", &PhysicsManager::GetMaxAngularVelocity,
                         &PhysicsManager::SetMaxAngularVelocity);
    TransferKitParameter(transfer, "m_MinPenetrationForPenalty", &PhysicsManager::GetMinPenetrationForPenalty,
                         &PhysicsManager::SetMinPenetrationForPenalty);
    int iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    if constexpr (TransferFunction::kIsReading)
        SetSolverIterationCount(iterations);
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.AlignTo4();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::kIsReading)
        NormalizeLayerMatrix(m_LayerCollisionMatrix);
}

// The texture coordinate of a hit: mesh colliders blend their triangle's
// coordinates, terrain colliders map the point over the terrain; every other
// collider (or none) gives (0, 0). The two branches join with their modules
// through these seams; each answers false for a collider not of its kind.
struct RaycastTexCoordSeams
{
    bool (*meshCollider)(Collider& collider, const Vector2f& uv, uint32_t face, int texcoord, Vector2f& out) = nullptr;
    bool (*terrainCollider)(Collider& collider, const Vector3f& point, Vector2f& out) = nullptr;
};
RaycastTexCoordSeams& GetRaycastTexCoordSeams();
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& uv, const Vector3f& point, uint32_t face,
                                  int texcoord);
