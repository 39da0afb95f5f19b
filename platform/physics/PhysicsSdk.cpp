// The SDK: one per process, the owner of the allocator Bullet draws from, the
// global parameters, the scenes and the CCD skeletons; also cooking's start
// and close and the scene materials' setters.
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"

#include "platform/physics/ClothKit.h"
#include "platform/physics/SceneWorld.h"

#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btScalar.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qphys
{
namespace
{
// Between SDKs Bullet code outside the kit (none of it holds kit memory then)
// allocates from the C heap.
class HeapAllocator final : public Allocator
{
public:
    void* allocate(size_t size, size_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes at alignment 16 become 32.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void release(void* memory) override { std::free(memory); }
};
HeapAllocator g_heap;
// Null until the first createSdk, then the live SDK's allocator, then g_heap once that SDK is
// released. Every block must go back while the allocator that gave it is still set here.
Allocator* g_allocator = nullptr;
Sdk* g_sdk = nullptr;
bool g_failSdk = false, g_failCooking = false, g_cooking = false;
OutputStream* g_cookingOutput = nullptr;

// Bullet's hooks are set once per process and forward to the allocator of
// the live SDK. Every Bullet block is aligned to at least 16.
void* BulletAlloc(size_t size) { return g_allocator->allocate(size, 16); }
void* BulletAlignedAlloc(size_t size, int alignment)
{
    // Bullet may ask for less than 16 but never gets less: 4 becomes 16, while 64 stays 64.
    return g_allocator->allocate(size, std::max<size_t>(16, static_cast<size_t>(alignment)));
}
void BulletFree(void* memory)
{
    // The null test is made here so that an Allocator's release is never handed a null pointer.
    if (memory)
        g_allocator->release(memory);
}

void InstallBulletAllocator()
{
    // The static's initializer runs on the first call only. Later SDKs just change g_allocator,
    // which the hooks read at each call, so nothing has to be installed again.
    static const bool installed = [] {
        btAlignedAllocSetCustom(BulletAlloc, BulletFree);
        btAlignedAllocSetCustomAligned(BulletAlignedAlloc, BulletFree);
        return true;
    }();
    (void)installed;
}
} // namespace

void* KitObject::operator new(size_t size)
{
    // Before the first createSdk there is no allocator, and a kit object made then throws
    // bad_alloc just as it does when the allocator returns null.
    void* memory = g_allocator ? g_allocator->allocate(size, 16) : nullptr;
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void KitObject::operator delete(void* memory)
{
    if (memory)
        g_allocator->release(memory);
}

// Both switches are set by each call and hold until the next one, so passing false for one turns
// it back on for use.
void setFailForTesting(bool sdkCreation, bool cookingStart)
{
    g_failSdk = sdkCreation;
    g_failCooking = cookingStart;
}

Sdk* createSdk(uint32_t version, Allocator& allocator, OutputStream* output, const SdkDesc&, int* errorCode)
{
    // Each refusal goes through here. The error code and the output stream are both optional, and
    // the caller gets null whether or not either was given.
    auto fail = [&](int code, const char* message) -> Sdk* {
        if (errorCode)
            *errorCode = code;
        if (output)
            output->reportError(code, message, __FILE__, __LINE__);
        return nullptr;
    };
    if (version != kInterfaceVersion)
        return fail(kErrorInvalidParameter, "wrong interface version");
    if (g_failSdk)
        return fail(kErrorInternal, "SDK creation switched off for testing");
    // g_allocator and g_sdk have room for one SDK. This test comes before either is written, so a
    // refused call leaves the live SDK and its allocator as they were.
    if (g_sdk)
        return fail(kErrorInvalidOperation, "an SDK already exists");
    // The allocator is set before the SDK is made, because KitObject's operator new draws from it
    // and throws while it is null.
    g_allocator = &allocator;
    InstallBulletAllocator();
    Sdk* sdk = new Sdk(output);
    g_sdk = sdk;
    // A resting body falls asleep after this long: the kit's wake counter.
    gDeactivationTime = 0.4f;
    if (errorCode)
        *errorCode = kErrorNone;
    return sdk;
}

Sdk::Sdk(OutputStream* output) : m_output(output)
{
    // Entry 0 is no parameter: setParameter and getParameter both refuse it. The sleep limits are
    // kept squared, 0.15 as 0.0225 and 0.14 as 0.0196, and setParameter stores its value as given,
    // so a caller must pass the square.
    m_params[kParamMinPenetration] = 0.01f;
    m_params[kParamSleepLinVelSquared] = 0.15f * 0.15f;
    m_params[kParamSleepAngVelSquared] = 0.14f * 0.14f;
    m_params[kParamBounceThreshold] = -2.0f;
    m_params[kParamMaxAngularVelocity] = 7.0f;
}

void Sdk::report(int code, const char* message, const char* file, int line) const
{
    if (m_output)
        m_output->reportError(code, message, file, line);
}

void Sdk::release()
{
    // With a scene still alive the call reports and changes nothing. The SDK stays usable and can
    // be released again once its scenes are gone.
    if (!m_scenes.empty())
    {
        report(kErrorInvalidOperation, "release the scenes before the SDK", __FILE__, __LINE__);
        return;
    }
    // No scene is left at this point, so no scene's shape can still point at a skeleton or mesh,
    // and they are deleted without the search releaseCCDSkeleton makes.
    for (CcdSkeleton* skeleton : m_skeletons)
        delete skeleton;
    m_skeletons.clear();
    for (TriangleMesh* mesh : m_triangleMeshes)
        delete mesh;
    m_triangleMeshes.clear();
    for (ConvexMesh* mesh : m_convexMeshes)
        delete mesh;
    m_convexMeshes.clear();
    for (HeightField* field : m_heightFields)
        delete field;
    m_heightFields.clear();
    m_skeletons.shrink_to_fit();
    m_scenes.shrink_to_fit();
    g_sdk = nullptr;
    // The allocator is switched only after this delete, since the memory must return to the
    // allocator it came from. No member may be touched after it, and only globals are.
    delete this;
    g_allocator = &g_heap;
}

bool Sdk::setParameter(int parameter, float value)
{
    // A refused value leaves the old one in place. The finite test also keeps NaN out, which the
    // index comparisons would not notice.
    if (parameter <= 0 || parameter >= kParamCount || !detail::finite(value))
    {
        report(kErrorInvalidParameter, "setParameter: bad parameter or value", __FILE__, __LINE__);
        return false;
    }
    m_params[parameter] = value;
    return true;
}

float Sdk::getParameter(int parameter) const
{
    // Unlike the setter, a bad index is answered with 0 and no report, so 0 alone does not tell a
    // bad index from a stored zero.
    if (parameter <= 0 || parameter >= kParamCount)
        return 0;
    return m_params[parameter];
}

Scene* Sdk::createScene(const SceneDesc& desc)
{
    if (!detail::finite(desc.gravity))
    {
        report(kErrorInvalidParameter, "createScene: gravity is not finite", __FILE__, __LINE__);
        return nullptr;
    }
    Scene* scene = new Scene(*this, desc);
    m_scenes.push_back(scene);
    return scene;
}

void Sdk::releaseScene(Scene& scene)
{
    // The search compares addresses only. The scene is not read until it is known to be one of
    // this SDK's, so a reference to an unknown scene is reported without touching it.
    auto it = std::find(m_scenes.begin(), m_scenes.end(), &scene);
    if (it == m_scenes.end())
    {
        report(kErrorInvalidOperation, "releaseScene: not a scene of this SDK", __FILE__, __LINE__);
        return;
    }
    // While the reports run, sendReports is still at work on this world's pairs, and deleting the
    // scene from a callback would pull them away beneath it.
    if (scene.m_world->reporting)
    {
        report(kErrorInvalidOperation, "releaseScene: called from a report of this scene", __FILE__, __LINE__);
        return;
    }
    m_scenes.erase(it);
    // Its cloths go with it (their meshes stay the caller's).
    releaseSceneCloths(scene);
    delete &scene;
}

CcdSkeleton* Sdk::createCCDSkeleton(const SimpleTriangleMesh& mesh)
{
    // A point is three floats, so a stride under 12 bytes would make neighbouring points overlap.
    if (!mesh.points || mesh.numVertices == 0 || mesh.pointStrideBytes < 12)
    {
        report(kErrorInvalidParameter, "createCCDSkeleton: no points", __FILE__, __LINE__);
        return nullptr;
    }
    // Bullet's motion-threshold CCD sweeps a sphere: half the skeleton's
    // smallest extent.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    const auto* bytes = static_cast<const unsigned char*>(mesh.points);
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        // The index is widened before the multiplication, so that with a 64-bit size_t a large
        // mesh does not wrap at 32 bits. The stride may exceed 12 when other data lies between the
        // points.
        const auto* p = reinterpret_cast<const float*>(bytes + static_cast<size_t>(i) * mesh.pointStrideBytes);
        for (int k = 0; k < 3; ++k)
        {
            // Tested before the bounds take the value in. Nothing has been allocated yet, so
            // returning here leaves nothing to undo.
            if (!std::isfinite(p[k]))
            {
                report(kErrorInvalidParameter, "createCCDSkeleton: point not finite", __FILE__, __LINE__);
                return nullptr;
            }
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    auto* skeleton = new CcdSkeleton();
    // Extents of 2, 0.6 and 1 give a radius of 0.3. A flat skeleton, or one of a single point,
    // gives 0.
    skeleton->m_sweptRadius = 0.5f * std::min({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    m_skeletons.push_back(skeleton);
    return skeleton;
}

bool Sdk::ownsCCDSkeleton(const CcdSkeleton* skeleton) const
{
    // Only addresses are compared, so the pointer may be null or already released; the answer is
    // then false unless a newer skeleton has taken the same address.
    return std::find(m_skeletons.begin(), m_skeletons.end(), skeleton) != m_skeletons.end();
}

void Sdk::releaseCCDSkeleton(CcdSkeleton& skeleton)
{
    auto it = std::find(m_skeletons.begin(), m_skeletons.end(), &skeleton);
    if (it == m_skeletons.end())
    {
        report(kErrorInvalidOperation, "releaseCCDSkeleton: unknown skeleton", __FILE__, __LINE__);
        return;
    }
    // Shapes hold the skeleton by plain pointer, so deleting one in use would leave them dangling.
    // Every shape of every scene is looked at, which makes the cost grow with the scenes' size.
    for (const Scene* scene : m_scenes)
        for (const Shape* shape : scene->m_world->shapes)
            if (shape->m_ccd == &skeleton)
            {
                report(kErrorInvalidOperation, "releaseCCDSkeleton: a shape still uses it", __FILE__, __LINE__);
                return;
            }
    m_skeletons.erase(it);
    delete &skeleton;
}

bool initCooking(OutputStream* output)
{
    // A refused start leaves the cooking state as it was. A second successful start simply
    // replaces the output stream.
    if (g_failCooking)
    {
        if (output)
            output->reportError(kErrorInternal, "cooking start switched off for testing", __FILE__, __LINE__);
        return false;
    }
    g_cooking = true;
    g_cookingOutput = output;
    return true;
}

void closeCooking()
{
    g_cooking = false;
    g_cookingOutput = nullptr;
}

namespace detail
{
bool cookingStarted() { return g_cooking; }
// May be null even while cooking is started, since initCooking accepts no stream.
OutputStream* cookingOutput() { return g_cookingOutput; }
} // namespace detail

// Materials. Values are checked here; the scene reads them at every contact
// point of the next step, so a change reaches live contacts then.
bool Material::checkValue(float value, float low, float high, const char* what)
{
    // Both ends are allowed. A high of INFINITY means no upper limit, yet an infinite value still
    // fails the finite test. On false the setters keep the old value.
    if (detail::finite(value) && value >= low && value <= high)
        return true;
    char message[96];
    std::snprintf(message, sizeof message, "material: %s out of range", what);
    m_scene.getSdk().report(kErrorInvalidParameter, message, __FILE__, __LINE__);
    return false;
}

void Material::loadFromDesc(const MaterialDesc& desc)
{
    // The descriptor is taken whole or not at all, so one bad field leaves the material entirely
    // unchanged.
    if (!desc.valid())
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "material: invalid descriptor", __FILE__, __LINE__);
        return;
    }
    m_desc = desc;
    // The world's flag is only ever raised here and in setFlags. Clearing it along with one
    // material's bit would be wrong while another material is still anisotropic.
    if (desc.flags & kMaterialAnisotropic)
        m_scene.m_world->anisotropy = true;
}

void Material::setDynamicFriction(float value)
{
    if (checkValue(value, 0, INFINITY, "dynamic friction"))
        m_desc.dynamicFriction = value;
}
void Material::setStaticFriction(float value)
{
    if (checkValue(value, 0, INFINITY, "static friction"))
        m_desc.staticFriction = value;
}
void Material::setRestitution(float value)
{
    if (checkValue(value, 0, 1, "restitution"))
        m_desc.restitution = value;
}
void Material::setDynamicFrictionV(float value)
{
    if (checkValue(value, 0, INFINITY, "dynamic friction V"))
        m_desc.dynamicFrictionV = value;
}
void Material::setStaticFrictionV(float value)
{
    if (checkValue(value, 0, INFINITY, "static friction V"))
        m_desc.staticFrictionV = value;
}
void Material::setDirOfAnisotropy(const Vec3& dir)
{
    // Only finiteness is asked: the direction is stored as given, neither normalized nor tested
    // for zero length.
    if (detail::finite(dir))
        m_desc.dirOfAnisotropy = dir;
    else
        m_scene.getSdk().report(kErrorInvalidParameter, "material: direction not finite", __FILE__, __LINE__);
}
void Material::setFlags(uint32_t flags)
{
    m_desc.flags = flags;
    if (flags & kMaterialAnisotropic)
        m_scene.m_world->anisotropy = true;
}
void Material::setFrictionCombineMode(int mode)
{
    // The mode goes through float to share the range check. The integers 0 to 3 are exact there,
    // and they are the same range MaterialDesc::valid accepts.
    if (checkValue(static_cast<float>(mode), 0, 3, "combine mode"))
        m_desc.frictionCombineMode = mode;
}
void Material::setRestitutionCombineMode(int mode)
{
    if (checkValue(static_cast<float>(mode), 0, 3, "combine mode"))
        m_desc.restitutionCombineMode = mode;
}
} // namespace qphys
