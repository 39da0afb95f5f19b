// The interfaces through which the core and other modules reach the optional
// modules (physics, 2D physics, audio, terrain, animation) without linking
// against them. Each module installs one instance at start-up and removes it
// at shut-down; every user checks for null, so a build without the module
// sees an empty slot. The slots take no ownership and are written only on the
// main thread while no frame runs. The classes gain operations with their
// modules.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Ray.h"
#include "runtime/core/math/RaySegmentBounds.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>
#include <vector>

class Object;

// One animation state as network views carry it.
struct AnimationStateNetworkRecord
{
    uint8_t enabled;
    float weight;
    float time;
};

// How network views synchronise an Animation component's states, in slot
// order. The caller never passes a count above GetCount.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    virtual int GetCount(Object& animation) = 0;
    virtual void Write(Object& animation, AnimationStateNetworkRecord* records, int count) = 0;
    virtual void Read(Object& animation, const AnimationStateNetworkRecord* records, int count) = 0;
};

class Mesh;
class MemoryStream;
typedef struct _MonoObject MonoObject;

// A rigid body's pose and velocities as network state carries them (52 bytes).
struct RigidbodyState
{
    Vector3f position;
    float rotation[4]; // x, y, z, w
    Vector3f velocity;
    Vector3f angularVelocity;
};
static_assert(sizeof(RigidbodyState) == 52);

// The 3D physics module as other modules see it, in slot order. Bodies are
// Rigidbody components with an actor; kit meshes and streams are opaque.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    virtual void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) = 0;
    virtual Vector3f GetRigidbodyVelocity(Object& rigidbody) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void* CreateKitMeshFromStream(bool convex, MemoryStream& stream) = 0;
    virtual void ReleaseKitTriangleMesh(void* mesh) = 0;
    virtual void ReleaseKitConvexMesh(void* mesh) = 0;
    virtual void SetCapsuleColliderHeight(Object& capsule, float height) = 0;
    // The script's collision object for a contact record (side set), or null
    // when scripting has no converter.
    virtual MonoObject* ConvertContactToScripting(const void* record) = 0;
    virtual int GetColliderMaterialInstanceID(Object& collider) = 0;
    virtual int GetMeshColliderSharedMeshInstanceID(Object& collider) = 0;
    virtual bool CookMeshIntoStream(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags,
                                    MemoryStream& stream) = 0;
    virtual void* CookPhysicsMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags) = 0;
    virtual MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) = 0;
    virtual void ReleaseStream(MemoryStream* stream) = 0;
    virtual void ReleaseKitHeightField(void* heightField) = 0;
    virtual void* CreateKitHeightField(const void* description) = 0;
    // Gives a cloth the skinned vertices of its renderer (normals and
    // tangents may be null); stride is the bytes from one vertex to the next.
    virtual void UpdateClothFromSkin(Object& cloth, const void* positions, const void* normals, const void* tangents,
                                     int stride) = 0;
};

// A hit of the raycast service: the collider's instance ID and that of its
// rigid body (the collider's own when it has none).
struct RaycastServiceHit
{
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID;
    int rigidbodyInstanceID;
};
static_assert(sizeof(RaycastServiceHit) == 32);

struct RaycastSegmentHit
{
    int segmentIndex;
    RaycastServiceHit hit;
};

// The 3D raycast service. The batched raycast may run on worker threads.
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Writes at most one hit per segment into hits (room for count records)
    // and returns the number written.
    virtual int BatchRaycast(const RaycastSegment* segments, int count, RaycastSegmentHit* hits, uint32_t layerMask,
                             bool staticOnly) = 0;
    virtual bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastServiceHit& hit) = 0;
};

class Heightmap;
class TerrainInstance;
struct AABB;
struct SceneNode;
namespace qphys
{
class HeightField;
}

// The terrain module as the rest of the engine sees it, in slot order. The
// defaults answer as if no terrain existed.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The physics kit's height field of the map (made on first request).
    virtual qphys::HeightField* GetHeightfield(Heightmap&) { return nullptr; }
    virtual int GetDefaultMaterialIndex(const Heightmap&) { return 0; }
    virtual Vector3f GetTerrainSize(const Heightmap&) { return Vector3f(0.0f, 0.0f, 0.0f); }
    // The height of a terrain (a TerrainData placed with its origin at
    // position) under the world point; false for another object or a point
    // outside the terrain's x or z range.
    virtual bool GetInterpolatedHeight(Object* object, const Vector3f& position, const Vector3f& point,
                                       float& height) = 0;
    // The current camera's terrain pass: culling, levels of detail and the
    // draws of every enabled terrain on a layer of the mask.
    virtual void CullAllTerrains(uint32_t /*cullingMask*/) {}
    virtual void SetLightmapIndexOfAllTerrains(int /*index*/) {}
    virtual void AddTerrainAndSetActive(TerrainInstance* /*instance*/) {}
    virtual void RemoveTerrain(TerrainInstance* /*instance*/) {}
    virtual TerrainInstance* GetActiveTerrain() { return nullptr; }
    virtual const std::vector<TerrainInstance*>& GetActiveTerrains()
    {
        static const std::vector<TerrainInstance*> none;
        return none;
    }
    virtual void UnloadTerrainsFromGfxDevice() {}
    virtual void ReloadTerrainsToGfxDevice() {}
    // The current camera's tree renderers and their bounds, appended.
    virtual void CollectTreeRenderers(std::vector<AABB>& /*bounds*/, std::vector<SceneNode>& /*nodes*/) {}
};

class AudioClip;
class AudioCustomFilter;
class MonoBehaviour;
class WWW;
namespace qaudio
{
class DSP;
}

// The audio module as the core sees it, in slot order.
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual AudioClip* CreateAudioClipFromWWW(WWW* download, bool threeD, bool stream, bool compressed, int type) = 0;
    virtual AudioClip* CreateOggVorbisClipFromWWW(WWW* download) = 0;
    virtual bool IsKnownNonOggAudioExtension(const char* extension) = 0;
    virtual qaudio::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* script) = 0;
    virtual qaudio::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual void SetDSPBypass(qaudio::DSP* dsp, bool bypass) = 0;
    virtual void AwakeAudioManager(int mode) = 0;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
};

// One skinned renderer's bone matrices computed from an animator's pose on a
// job worker: for each bone i, root x world(node index[i]) x bind pose[i]
// into destination[i] (no bind pose: the identity).
struct SkinPoseJob
{
    const void* pose = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    Matrix4x4f rootMatrix;
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    Matrix4x4f* destination = nullptr;
};
// A job-scheduler function over one SkinPoseJob; returns 0.
typedef int (*SkinPoseJobFunction)(void* job);

// The state-machine animation runtime as other modules see it, in slot
// order. The animator is the Animator component (class 95).
class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // The animator's evaluated skeleton pose, or null.
    virtual const void* GetSkeletonPose(Object& animator) = 0;
    // World matrices of the named skeleton nodes; false when it cannot.
    virtual bool GetSkeletonWorldMatrices(Object& animator, const uint16_t* nodes, int count, Matrix4x4f* out) = 0;
    virtual SkinPoseJobFunction GetPoseJobFunction() = 0;
    // Skeleton node per bone-name hash; false (after logging the avatar
    // mismatch) when the animator has no evaluation data or a hash is unknown.
    virtual bool MapBoneHashesToNodes(Object& animator, const uint32_t* hashes, int count, uint16_t* outNodes) = 0;
};

IAnimationStateNetworkProvider* IAnimationStateNetworkProviderInstance();
void SetIAnimationStateNetworkProviderInstance(IAnimationStateNetworkProvider* instance);
IPhysics* IPhysicsInstance();
void SetIPhysicsInstance(IPhysics* instance);
IRaycast* IRaycastInstance();
void SetIRaycastInstance(IRaycast* instance);
ITerrainManager* ITerrainManagerInstance();
void SetITerrainManagerInstance(ITerrainManager* instance);
IAudio* IAudioInstance();
void SetIAudioInstance(IAudio* instance);
// Nothing reads the 2D physics slot through a getter: its manager is reached
// as a manager.
void SetIPhysics2DInstance(IPhysics2D* instance);
IAnimation* IAnimationInstance();
void SetIAnimationInstance(IAnimation* instance);
