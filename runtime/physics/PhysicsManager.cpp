// PhysicsManager: the kit's start and end (allocator, error stream, scenes),
// the settings and how they reach the kit, the layer matrix, the ignored
// collider pairs and the scene rebuild after an unload.
#include "runtime/physics/PhysicsManager.h"

#include "platform/physics/ClothKit.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ControllerManagerHolder.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsModuleInterface.h"
#include "runtime/physics/PhysicsRaycastService.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kAllLayers = 0xFFFFFFFFu;
const float kDefaultMinPenetration = 0.01f;
const int kMaxClothScenes = 32;

// Every kit allocation is an engine allocation under the physics label.
class NovodexAllocator : public qphys::Allocator
{
public:
    void* allocate(size_t size, size_t) override { return QORTA_MALLOC_ALIGNED(kMemPhysics, size, 16); }
    void release(void* memory) override { QORTA_FREE(kMemPhysics, memory); }
};

// The kit's reports into the engine log; its notes (206) are dropped.
class ErrorStream : public qphys::OutputStream
{
public:
    void reportError(int code, const char* message, const char* file, int line) override
    {
        if (code == qphys::kErrorNote)
            return;
        EmitLogMessage(message, 0, file, line, kLogModeError, 0, 0);
    }
    int reportAssertViolation(const char* message, const char* file, int line) override
    {
        EmitLogMessage(message, 0, file, line, kLogModeAssert, 0, 0);
        return 0;
    }
    void print(const char* message) override { LogString(kLogModeMessage, message); }
};

// The process-wide kit objects. The kit receives the allocator by reference and the error stream
// by address when it is created, so both sit in this static state and stay alive until
// CleanupClass has released the kit.
struct PhysicsKitState
{
    NovodexAllocator allocator;
    ErrorStream errorStream;
    qphys::Sdk* sdk = nullptr;
    qphys::Scene* mainScene = nullptr;
    qphys::Scene* inactiveScene = nullptr;
    std::vector<qphys::Scene*> clothScenes;
    bool cooking = false;
};

PhysicsKitState& KitState()
{
    static PhysicsKitState state;
    return state;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsManager::kLayerCount; }

// Orders the pair by instance ID, so (a, b) and (b, a) give the same key: IDs 40 and 12 come out
// as 12, 40 either way. It reads both colliders, so neither may be null or destroyed.
std::pair<const Collider*, const Collider*> PairKey(const Collider* a, const Collider* b)
{
    return a->GetInstanceID() <= b->GetInstanceID() ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Run by InitializeClass and again by RecreateSceneIfEmpty. The inactive scene survives the
// rebuild and is made before gravity is written into the shared description. The main scene has a
// gravity of -9.81 until a manager's AwakeAfterLoad sets its own.
void CreateScenes()
{
    PhysicsKitState& state = KitState();
    qphys::SceneDesc desc;
    if (state.inactiveScene == nullptr)
        state.inactiveScene = state.sdk->createScene(desc);
    desc.gravity = {0.0f, -9.81f, 0.0f};
    desc.maxTimestep = 1.0f;
    desc.maxIter = 8;
    desc.timeStepMethod = 1;
    state.mainScene = state.sdk->createScene(desc);
    if (state.mainScene == nullptr)
        return;
    const int processors = ProcessorCount();
    // 1 processor gives 1 slot, 2 give 8, 4 give 16, and from 8 on the cap of 32 holds. The slots
    // start out null; GetClothScene creates the scenes when asked.
    const size_t slots = processors < 2 ? 1 : (size_t)std::min(4 * processors, kMaxClothScenes);
    state.clothScenes.assign(slots, nullptr);

    // A pair of groups gets the events that either group asks for: groups 0 and 1 give 0 | 6 = 6,
    // groups 1 and 2 give 6 | 14 = 14, and 0 with 0 gives none.
    static const uint32_t kGroupEvents[3] = {0, 6, 14};
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            state.mainScene->setActorGroupPairFlags(i, j, kGroupEvents[i] | kGroupEvents[j]);
    state.mainScene->setGroupCollisionFlag(3, 3, false);

    qphys::MaterialDesc material;
    material.dirOfAnisotropy = {1.0f, 0.0f, 0.0f};
    state.mainScene->createMaterial(material);
    material.flags = 16;
    state.mainScene->createMaterial(material);
}

// Leaves the inactive scene alone and keeps the number of cloth slots, now null. Kit materials of
// the main scene must be dropped beforehand, or the assets would keep pointers into a released
// scene.
void ReleaseMainAndClothScenes()
{
    PhysicsKitState& state = KitState();
    for (qphys::Scene*& scene : state.clothScenes)
    {
        if (scene != nullptr)
            state.sdk->releaseScene(*scene);
        scene = nullptr;
    }
    if (state.mainScene != nullptr)
        state.sdk->releaseScene(*state.mainScene);
    state.mainScene = nullptr;
}

std::vector<Object*> LoadedMaterials()
{
    std::vector<Object*> materials;
    Object::FindAllDerivedObjectPointers(kClassPhysicMaterial, &materials, 0);
    return materials;
}
} // namespace

qphys::Sdk* PhysicsSDKInstance() { return KitState().sdk; }
qphys::Scene* PhysicsSceneInstance() { return KitState().mainScene; }
qphys::Scene* InactiveBodiesSceneInstance() { return KitState().inactiveScene; }
size_t ClothSceneSlotCount() { return KitState().clothScenes.size(); }
qphys::Scene* ClothSceneAt(size_t slot)
{
    PhysicsKitState& state = KitState();
    return slot < state.clothScenes.size() ? state.clothScenes[slot] : nullptr;
}

// Looks for a scene without cloths, creating one when it meets a null slot; when it finds none, it
// picks the scene with the fewest particles. With totals of 300, 120 and 500 the second wins. A
// slot whose scene cannot be created is passed over, and null comes back when no slot is usable.
qphys::Scene* GetClothScene()
{
    PhysicsKitState& state = KitState();
    if (state.sdk == nullptr)
        return nullptr;
    qphys::Scene* best = nullptr;
    uint32_t bestTotal = 0;
    for (qphys::Scene*& scene : state.clothScenes)
    {
        if (scene == nullptr)
        {
            qphys::SceneDesc desc;
            desc.gravity = {0.0f, -9.81f, 0.0f};
            desc.maxTimestep = 1.0f;
            desc.maxIter = 8;
            desc.timeStepMethod = 1;
            scene = state.sdk->createScene(desc);
            if (scene == nullptr)
                continue;
        }
        if (qphys::getNbCloths(*scene) == 0)
            return scene;
        uint32_t total = 0;
        for (qphys::Cloth* cloth : qphys::getCloths(*scene))
            total += cloth->getNumberOfParticles();
        if (best == nullptr || total < bestTotal)
        {
            best = scene;
            bestTotal = total;
        }
        // No later scene can have fewer particles, so the search ends here.
        if (total == 0)
            break;
    }
    return best;
}

// The slots stay and are set to null, so GetClothScene can fill them again. A scene goes only when
// it has neither actors nor cloths.
void ReleaseEmptyClothScenes()
{
    PhysicsKitState& state = KitState();
    for (qphys::Scene*& scene : state.clothScenes)
    {
        if (scene == nullptr || scene->getNbActors() != 0 || qphys::getNbCloths(*scene) != 0)
            continue;
        state.sdk->releaseScene(*scene);
        scene = nullptr;
    }
}

// Asked on the way of every moved body: the slot's object is told apart by its
// class ID (the manager class is final) instead of a dynamic cast.
PhysicsManager* GetPhysicsManager()
{
    GameManager* manager = GlobalManagerAt(kPhysicsManagerSlot);
    return manager != nullptr && manager->GetClassID() == kClassPhysicsManager ? static_cast<PhysicsManager*>(manager)
                                                                              : nullptr;
}

// Brings the matrix to kLayerCount rows: missing ones are added with their bits set, surplus ones
// are cut off, and the rest keep their bits. It must run before a row is indexed by layer number.
void NormalizeLayerMatrix(PhysicsManager::LayerMatrix& matrix)
{
    matrix.resize(PhysicsManager::kLayerCount, kAllLayers);
}

// The parameters set here belong to the Sdk and not to this object, so making a manager sets them
// anew. The collider class IDs are gathered once for SetColliderTransformMessagesEnabled.
PhysicsManager::PhysicsManager(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_Gravity(0.0f, -9.81f, 0.0f), m_SolverIterationCount(6),
      m_RaycastsHitTriggers(true)
{
    for (IntrusiveRingLink& bucket : m_DepthBuckets)
        bucket.MakeEmptyRing();
    m_InterpolationList.MakeEmptyRing();
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    if (qphys::Sdk* sdk = PhysicsSDKInstance())
    {
        sdk->setParameter(qphys::kParamMinPenetration, kDefaultMinPenetration);
        sdk->setParameter(8, 1.0f);
        sdk->setParameter(73, 0.01f);
        ApplyDefaultMaterial();
        InstallReports();
    }
    Object::CollectDerivedClassIDs(kClassCollider, m_ColliderClasses, 0);
}

PhysicsManager::~PhysicsManager()
{
    RemoveReports();
    // The bodies outlive the manager's lists; only the links go.
    for (IntrusiveRingLink& bucket : m_DepthBuckets)
        while (!bucket.IsEmptyRing())
            bucket.next->Unlink();
    // Unlink takes the first node out of the ring, which is what ends the loop. A link left in
    // would point to a head inside the destroyed manager.
    while (!m_InterpolationList.IsEmptyRing())
        m_InterpolationList.next->Unlink();
}

// Without a kit the fields stay as they are. Gravity and the matrix reach the scene only with the
// next AwakeAfterLoad, while the minimum penetration is a kit parameter and is set at once.
void PhysicsManager::ResetToDefaults()
{
    if (PhysicsSDKInstance() == nullptr)
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    m_SolverIterationCount = 6;
    PhysicsSDKInstance()->setParameter(qphys::kParamMinPenetration, kDefaultMinPenetration);
}

// Pushes the stored settings into the scene, so it also serves after RecreateSceneIfEmpty has made
// a new one. Only the manager in the global slot applies its default material, since the scene has
// just one material 0.
void PhysicsManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    qphys::Scene* scene = PhysicsSceneInstance();
    if (PhysicsSDKInstance() == nullptr || scene == nullptr)
        return;
    scene->setGravity(ToKit(m_Gravity));
    ApplyLayerCollisionMatrix();
    if (GetPhysicsManager() == this)
        ApplyDefaultMaterial();
}

// The scene is written before the bodies are woken. Sleeping bodies would otherwise stay at rest
// under the new gravity until something disturbed them. An unchanged value returns early and wakes
// nobody.
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (gravity == m_Gravity)
        return;
    m_Gravity = gravity;
    if (qphys::Scene* scene = PhysicsSceneInstance())
        scene->setGravity(ToKit(m_Gravity));
    WakeAllDynamicActors();
}

// The main scene's dynamic actors are those of the bodies filed in the depth
// buckets.
void PhysicsManager::WakeAllDynamicActors()
{
    for (int depth = 0; depth < kDepthBucketCount; ++depth)
        for (Rigidbody* body : BucketMembers(depth))
            if (body->GetActor() != nullptr)
                body->GetActor()->wakeUp(0.4f);
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    const qphys::Sdk* sdk = PhysicsSDKInstance();
    return sdk != nullptr ? sdk->getParameter(qphys::kParamMinPenetration) : 1.0f;
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
    if (qphys::Sdk* sdk = PhysicsSDKInstance())
        sdk->setParameter(qphys::kParamMinPenetration, value);
}

// The kit keeps the threshold with the opposite sign: setting 2 stores -2, and this getter returns
// 2 again. The value comes from the kit, so without one it reads 0.
float PhysicsManager::GetBounceThreshold() const
{
    const qphys::Sdk* sdk = PhysicsSDKInstance();
    return sdk != nullptr ? -sdk->getParameter(qphys::kParamBounceThreshold) : 0.0f;
}

void PhysicsManager::SetBounceThreshold(float value)
{
    if (qphys::Sdk* sdk = PhysicsSDKInstance())
        sdk->setParameter(qphys::kParamBounceThreshold, -value);
}

// The kit keeps the square: setting 0.5 stores 0.25, whose root is 0.5 again. Squaring drops the
// sign, so -0.5 also reads back as 0.5.
float PhysicsManager::GetSleepVelocity() const
{
    const qphys::Sdk* sdk = PhysicsSDKInstance();
    return sdk != nullptr ? std::sqrt(sdk->getParameter(qphys::kParamSleepLinVelSquared)) : 0.0f;
}

void PhysicsManager::SetSleepVelocity(float value)
{
    if (qphys::Sdk* sdk = PhysicsSDKInstance())
        sdk->setParameter(qphys::kParamSleepLinVelSquared, value * value);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    const qphys::Sdk* sdk = PhysicsSDKInstance();
    return sdk != nullptr ? std::sqrt(sdk->getParameter(qphys::kParamSleepAngVelSquared)) : 0.0f;
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
    if (qphys::Sdk* sdk = PhysicsSDKInstance())
        sdk->setParameter(qphys::kParamSleepAngVelSquared, value * value);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    const qphys::Sdk* sdk = PhysicsSDKInstance();
    return sdk != nullptr ? sdk->getParameter(qphys::kParamMaxAngularVelocity) : 0.0f;
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
    // A negative maximum would turn every spin around: it is clamped to 0.
    if (qphys::Sdk* sdk = PhysicsSDKInstance())
        sdk->setParameter(qphys::kParamMaxAngularVelocity, value < 0.0f ? 0.0f : value);
}

// 0 becomes 1 and 500 becomes 100, with nothing logged. Without a kit the call is ignored.
void PhysicsManager::SetSolverIterationCount(int count)
{
    if (PhysicsSDKInstance() != nullptr)
        m_SolverIterationCount = std::clamp(count, 1, 100);
}

// Reads only the upper half of the matrix, the diagonal included: for layers 2 and 5, bit 5 of row
// 2 decides and bit 2 of row 5 is not looked at. IgnoreLayerCollision writes both rows to keep the
// halves equal.
void PhysicsManager::ApplyLayerCollisionMatrix()
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return;
    NormalizeLayerMatrix(m_LayerCollisionMatrix);
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            scene->setGroupCollisionFlag((uint16_t)i, (uint16_t)j, (m_LayerCollisionMatrix[i] & (1u << j)) != 0);
}

PhysicMaterial* PhysicsManager::GetResolvedDefaultMaterial() const
{
    return PPtr<PhysicMaterial>(m_DefaultMaterialID).Resolve();
}

// Records the ID of the resolved default, then mirrors the material into the scene's material 0.
// EnsureKitMaterial has to come first, as CopyToSceneDefault does nothing without a kit material.
// When no default can be resolved, the scene's material gets frictions of 0.6 instead.
void PhysicsManager::ApplyDefaultMaterial()
{
    PhysicMaterial* material = m_DefaultMaterial.Resolve();
    m_DefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    if (material != nullptr)
    {
        material->EnsureKitMaterial();
        material->CopyToSceneDefault();
        return;
    }
    qphys::Scene* scene = PhysicsSceneInstance();
    qphys::Material* sceneDefault = scene != nullptr ? scene->getMaterialFromIndex(0) : nullptr;
    if (sceneDefault == nullptr)
        return;
    qphys::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    desc.dirOfAnisotropy = {1.0f, 0.0f, 0.0f};
    sceneDefault->loadFromDesc(desc);
}

// The scene flag is set at once, and the matrix keeps the choice for the next
// ApplyLayerCollisionMatrix, even when there is no scene now. Ignoring layers 2 and 5 clears bit 5
// in row 2 and bit 2 in row 5; for equal layers both writes hit the same bit.
void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
    {
        LogStringFormat(kLogModeError, 0, "layer numbers must be between 0 and %d", kLayerCount - 1);
        return;
    }
    if (qphys::Scene* scene = PhysicsSceneInstance())
        scene->setGroupCollisionFlag((uint16_t)layer1, (uint16_t)layer2, !ignore);
    NormalizeLayerMatrix(m_LayerCollisionMatrix);
    if (ignore)
    {
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

// Asks the scene and not the matrix, so without a scene no pair counts as ignored.
bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2))
    {
        LogStringFormat(kLogModeError, 0, "layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    const qphys::Scene* scene = PhysicsSceneInstance();
    return scene != nullptr && !scene->getGroupCollisionFlag((uint16_t)layer1, (uint16_t)layer2);
}

// The flags are set on a pair of kit shapes, so the colliders are also listed for
// ApplyIgnoredPairsOf to set them on later shapes. Turning the ignoring off writes 0, which clears
// the other flags of the pair too. Repeated calls neither add a second entry nor fail on a missing
// one.
void PhysicsManager::IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (collider1 == nullptr || collider2 == nullptr || collider1->GetShape() == nullptr ||
        collider2->GetShape() == nullptr || scene == nullptr)
    {
        LogString(kLogModeError,
                  "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    scene->setShapePairFlags(*collider1->GetShape(), *collider2->GetShape(), ignore ? (uint32_t)qphys::kPairIgnore : 0u);
    const auto key = PairKey(collider1, collider2);
    auto it = std::find(m_IgnoredPairs.begin(), m_IgnoredPairs.end(), key);
    if (ignore && it == m_IgnoredPairs.end())
        m_IgnoredPairs.push_back(key);
    else if (!ignore && it != m_IgnoredPairs.end())
        m_IgnoredPairs.erase(it);
}

bool PhysicsManager::IsIgnoredPair(const Collider* collider1, const Collider* collider2) const
{
    return std::find(m_IgnoredPairs.begin(), m_IgnoredPairs.end(), PairKey(collider1, collider2)) !=
           m_IgnoredPairs.end();
}

// Sets the listed pairs again on the collider's current shape. A pair is skipped while the other
// collider has no shape, so that one needs this call once it has got its own.
void PhysicsManager::ApplyIgnoredPairsOf(Collider& collider)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr || collider.GetShape() == nullptr)
        return;
    for (const auto& pair : m_IgnoredPairs)
    {
        const Collider* other = pair.first == &collider ? pair.second : pair.second == &collider ? pair.first : nullptr;
        if (other != nullptr && other->GetShape() != nullptr)
            scene->setShapePairFlags(*collider.GetShape(), *other->GetShape(), qphys::kPairIgnore);
    }
}

// Compares addresses only and does not read the collider. The list holds plain pointers that
// ApplyIgnoredPairsOf follows, so a collider's pairs must be removed before it is destroyed.
void PhysicsManager::RemoveIgnoredPairsOf(const Collider* collider)
{
    m_IgnoredPairs.erase(std::remove_if(m_IgnoredPairs.begin(), m_IgnoredPairs.end(),
                                        [collider](const auto& pair) {
                                            return pair.first == collider || pair.second == collider;
                                        }),
                         m_IgnoredPairs.end());
}

// Switches the transform message for whole collider classes, not for single colliders. The flag is
// remembered even when there is no handler table.
void PhysicsManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    m_ColliderTransformMessages = enabled;
    if (MessageHandlerTable* table = MessageHandlerTableInstance())
    {
        for (ClassID classID : m_ColliderClasses)
            table->SetCanReceive(classID, kTransformChanged.messageIndex, enabled);
    }
}

// Hooked to scene unloading by InitializeClass. With no actors in the main scene no shape there
// names a material index, so materials may come back with other indices. The order matters:
// materials are detached and reports removed while the old scene lives, and both return only after
// CreateScenes.
void PhysicsManager::RecreateSceneIfEmpty()
{
    PhysicsKitState& state = KitState();
    if (state.sdk == nullptr || state.mainScene == nullptr || state.mainScene->getNbActors() != 0)
        return;
    // Cloth components hold their kit cloths: a scene with a cloth stays.
    if (qphys::getNbCloths(*state.mainScene) != 0)
        return;
    for (qphys::Scene* scene : state.clothScenes)
        if (scene != nullptr && qphys::getNbCloths(*scene) != 0)
            return;
    std::vector<Object*> materials = LoadedMaterials();
    std::vector<qphys::MaterialDesc> saved(materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
        static_cast<PhysicMaterial*>(materials[i])->DetachKitMaterial(saved[i]);
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr)
        manager->RemoveReports();
    ReleaseMainAndClothScenes();
    CreateScenes();
    if (manager != nullptr)
        manager->InstallReports();
    for (size_t i = 0; i < materials.size(); ++i)
        static_cast<PhysicMaterial*>(materials[i])->RebuildKitMaterial(saved[i]);
    // The new scene has the gravity and collision flags of CreateScenes; this puts the manager's
    // gravity, layer matrix and default material back.
    if (manager != nullptr)
        manager->AwakeAfterLoad(0);
}

Object* PhysicsManager::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<PhysicsManager>(label, creationMode);
}

// Starts the kit in steps that build on each other: Sdk, cooking, scenes, controller manager, then
// the loop and unload hooks. A failure logs and returns early, which can leave an Sdk without
// scenes, so code that uses a scene must test for it separately.
void PhysicsManager::InitializeClass()
{
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    PhysXRaycast::Create();
    PhysicsModule::Create();
    PhysicsKitState& state = KitState();
    state.sdk = qphys::createSdk(qphys::kInterfaceVersion, state.allocator, &state.errorStream);
    if (state.sdk == nullptr)
    {
        LogString(kLogModeFatal, "Couldn't load physics");
        return;
    }
    if (!qphys::initCooking(&state.errorStream))
    {
        LogString(kLogModeFatal, "Couldn't load physics ");
        return;
    }
    state.cooking = true;
    state.sdk->setParameter(98, 0.0f);
    CreateScenes();
    CreateControllerManager();
    InstallPhysicsLoopHooks();
    EventHookList::Register(EngineEventHooksInstance().lists[kHookSceneUnloaded], RecreateSceneIfEmpty);
}

// Takes things down while their owner still lives: materials are released through the main scene,
// scenes through the Sdk, and the Sdk goes last. The hooks are removed before the test for a kit,
// so they go even when none was made. Cooking is closed only if it was started.
void PhysicsManager::CleanupClass()
{
    PhysXRaycast::Destroy();
    PhysicsModule::Destroy();
    RemovePhysicsLoopHooks();
    EventHookList::Unregister(EngineEventHooksInstance().lists[kHookSceneUnloaded], RecreateSceneIfEmpty);
    PhysicsKitState& state = KitState();
    if (state.sdk == nullptr)
        return;
    ReleaseControllerManager();
    for (Object* material : LoadedMaterials())
        material->ReleaseMainThreadResources();
    ReleaseMainAndClothScenes();
    state.clothScenes.clear();
    if (state.inactiveScene != nullptr)
        state.sdk->releaseScene(*state.inactiveScene);
    state.inactiveScene = nullptr;
    if (state.cooking)
        qphys::closeCooking();
    state.cooking = false;
    state.sdk->release();
    state.sdk = nullptr;
}

void PhysicsManager::RegisterClass()
{
    RegisterClassWithBase(kClassPhysicsManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "PhysicsManager", sizeof(PhysicsManager), Factory, false);
}

void RegisterClass_PhysicsManager()
{
    RegisterClassCallbacks(kClassPhysicsManager, PhysicsManager::RegisterClass, PhysicsManager::InitializeClass,
                           nullptr, PhysicsManager::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
