// Cloth of our own: a position-based solver over a cooked triangle mesh.
// Bullet's soft bodies neither tear nor hold a vertex within a distance of a
// target, so the kit keeps its own. A cloth lives in a scene (it collides
// with the scene's shapes and can be pinned to them) but steps only through
// stepCloths, so each scene's cloths can step on a job of their own.
#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>
#include <vector>

namespace qphys
{
class Scene;
class Sdk;
class Shape;

enum ClothFlag : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,           // not simulated
    kClothDisableCollision = 0x4, // no contact with the scene's shapes
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoWay = 0x200,
    kClothTearable = 0x1000
};
enum ClothMeshFlag : uint32_t
{
    kClothMesh16BitIndices = 0x2,
    kClothMeshTearable = 0x100
};
enum ClothAttachmentFlag : uint32_t
{
    kClothAttachmentTwoWay = 0x1,
    kClothAttachmentTearable = 0x2
};
enum MeshDataFlag : uint32_t
{
    kMeshData16BitIndices = 0x1
};

struct ClothMeshDesc
{
    uint32_t numVertices = 0, numTriangles = 0;
    uint32_t pointStrideBytes = 0, triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    uint32_t flags = 0;
};

// The caller's receive buffers: the step writes positions, normals, indices
// and (for torn vertices) parent indices, and the counts it wrote.
struct ClothMeshData
{
    void* positions = nullptr;
    void* normals = nullptr;
    uint32_t positionStride = 12, normalStride = 12;
    uint32_t maxVertices = 0;
    uint32_t* numVertices = nullptr;
    void* indices = nullptr;
    uint32_t indexStride = 2, maxIndices = 0;
    uint32_t* numIndices = nullptr;
    void* parentIndices = nullptr;
    uint32_t parentIndexStride = 2, maxParentIndices = 0;
    uint32_t* numParentIndices = nullptr;
    uint32_t flags = 0;
};

// Per vertex: how far it may leave its constrain position.
struct ClothConstrainCoefficients
{
    float maxDistance = 0, maxDistanceBias = 0, collisionSphereRadius = 0, collisionSphereDistance = 0;
};

class ClothMesh
{
public:
    uint32_t getNbVertices() const { return (uint32_t)points.size(); }
    uint32_t getNbTriangles() const { return (uint32_t)triangles.size() / 3; }
    uint32_t getFlags() const { return flags; }
    std::vector<Vec3> points;
    std::vector<uint32_t> triangles;
    uint32_t flags = 0;
    uint32_t references = 0; // live cloths made from it
};

struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    ClothMeshData meshData;
    Pose globalPose;
    float thickness = 0.01f, selfCollisionThickness = 0.2f;
    float density = 1, bendingStiffness = 1, stretchingStiffness = 1, dampingCoefficient = 0.5f;
    float friction = 0.5f, pressure = 1, tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f, attachmentResponseCoefficient = 0.2f, attachmentTearFactor = 1.5f;
    float sleepLinearVelocity = 0.01f;
    uint32_t solverIterations = 5;
    Vec3 externalAcceleration;
    uint16_t collisionGroup = 0;
    uint32_t flags = kClothGravity;
    void* userData = nullptr;
};

class ClothSolver;

class Cloth
{
public:
    ClothMesh* getClothMesh() const;
    Scene& getScene() const;
    uint32_t getFlags() const;
    void setFlags(uint32_t flags);
    void setThickness(float value);
    void setSelfCollisionThickness(float value);
    void setBendingStiffness(float value);
    void setStretchingStiffness(float value);
    void setDampingCoefficient(float value);
    void setFriction(float value);
    void setPressure(float value);
    void setTearFactor(float value);
    void setAttachmentTearFactor(float value);
    void setCollisionResponseCoefficient(float value);
    void setAttachmentResponseCoefficient(float value);
    void setExternalAcceleration(const Vec3& value);
    float getThickness() const;
    float getDensity() const;
    float getPressure() const;
    float getTearFactor() const;
    float getAttachmentTearFactor() const;
    Vec3 getExternalAcceleration() const;
    void wakeUp(float wakeCounter = 0.4f);
    void putToSleep();
    bool isSleeping() const;
    // Pins every vertex inside the shape or within the thickness of it to it
    // (a closed triangle mesh's inside, below a height field's surface over
    // its grid); no shape or a wheel: false; a shape already attached is
    // attached anew with the new flags; a cloth whose scene was released
    // attaches nothing. Flags: kClothAttachment*.
    bool attachToShape(const Shape* shape, uint32_t flags);
    void detachFromShape(const Shape* shape);
    // The flags the cloth is pinned to the shape with (0: not pinned to it).
    uint32_t getAttachmentFlags(const Shape* shape) const;
    // A force on the vertices within radius of the position, falling off to
    // the edge; the mode is a ForceMode.
    void addDirectedForceAtPos(const Vec3& position, const Vec3& force, float radius, int mode);
    // Vertex data in the simulation's order, count the cloth's vertex count.
    void setPositions(const void* positions, uint32_t stride);
    void setConstrainPositions(const void* positions, uint32_t stride);
    void setConstrainNormals(const void* normals, uint32_t stride);
    void setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t stride);
    uint32_t getNumberOfParticles() const;
    // The volume the vertices enclose (meaningful for a closed mesh).
    float volume() const;
    void* userData = nullptr;

private:
    friend Cloth* createCloth(Scene&, const ClothDesc&);
    friend void releaseCloth(Scene&, Cloth&);
    friend void stepCloths(Scene&, float);
    friend void releaseSceneCloths(Scene&);
    friend void detachShapeFromCloths(Scene&, const Shape*);
    explicit Cloth(ClothSolver* solver) : m_solver(solver) {}
    ~Cloth();
    ClothSolver* m_solver;
};

// Cooking: false for fewer than one triangle, an index at or past the vertex
// count, a non-finite point, a stride below its element, or more than 65535
// vertices with 16-bit indices.
bool cookClothMesh(const ClothMeshDesc& desc, Stream& stream);
// A mesh from cooked bytes (stored data: every count, index and float is
// checked); refused bytes give none and an error report.
ClothMesh* createClothMesh(Sdk& sdk, Stream& stream);
// Refused (with a report) while a cloth uses it or when the kit did not make it.
bool releaseClothMesh(Sdk& sdk, ClothMesh& mesh);
uint32_t getNbClothMeshes();

// None (with a report) without a mesh of this kit, with receive buffers
// smaller than the mesh, a bad pose or a negative density (0 gives every
// vertex the least mass).
Cloth* createCloth(Scene& scene, const ClothDesc& desc);
void releaseCloth(Scene& scene, Cloth& cloth);
uint32_t getNbCloths(const Scene& scene);
// Takes every cloth out of the scene (the scene's release does it, so no later
// scene at the same address ever meets them); they step no more and are
// freed by releaseCloth, which then does not look at the scene.
void releaseSceneCloths(Scene& scene);
// The scene's release of a shape: no cloth stays pinned to it (a shape made
// later at the same address must not inherit the pins).
void detachShapeFromCloths(Scene& scene, const Shape* shape);
std::vector<Cloth*> getCloths(const Scene& scene);
// One step of every cloth of the scene; each writes its receive buffers.
// Scenes are independent: different scenes may step at once.
void stepCloths(Scene& scene, float dt);
} // namespace qphys
