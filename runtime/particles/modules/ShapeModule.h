// The shape module: where a new particle starts and in which direction it
// leaves, drawn from a sphere, hemisphere, cone, box, their shells or a
// mesh's vertices, edges and triangles (with the mesh's normal and colour),
// and the reach of the shape in the closed-form bounds.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshTypes.h"
#include "runtime/particles/ParticleBuffer.h"
#include "runtime/particles/ParticleRandom.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/ParticleSystemModule.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A mesh vertex as the mesh shape reads it.
struct ShapeMeshVertex
{
    Vector3f position;
    Vector3f normal{ 0.0f, 0.0f, 0.0f }; // zero without normals
    ColorRGBA32 color{ 255, 255, 255, 255 };
};

struct ShapeMeshTriangle
{
    float area;
    uint16_t i0, i1, i2;
};

// The shape module's place in its mesh's user list. A copy starts unlinked:
// a node belongs to one list position.
struct ShapeMeshUser : ObjectUserNode
{
    ShapeMeshUser() = default;
    ShapeMeshUser(const ShapeMeshUser&) : ObjectUserNode() {}
    ShapeMeshUser& operator=(const ShapeMeshUser&) { return *this; }
    ~ShapeMeshUser() { Unlink(); }
};

// Fills count triangle records from indices taken three at a time; the total area.
float ComputeMeshTriangleAreas(ShapeMeshTriangle* triangles, const Vector3f* positions, const uint16_t* indices,
                               size_t count);
// One point of the mesh by area: on a triangle's edge or inside it.
void SampleMeshTriangle(Vector3f& outPosition, Vector3f& outNormal, ColorRGBA32& outColor,
                        const ShapeMeshVertex* vertices, const ShapeMeshTriangle* triangles, size_t triangleCount,
                        float totalArea, ParticleRandomGenerator& generator, bool onEdge);

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule() : ParticleSystemModule(true) {}
    static const char* GetTypeString() { return "ShapeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsDescribingLayout)
            transfer.SetFieldVersion(2);
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.AlignTo4();
    }
    void CheckConsistency();
    void ResetSeed(const ParticleSystemMainSettings& settings)
    {
        random.Seed(settings.randomSeed != 0 ? settings.randomSeed : NextParticleSeed());
    }

    // Links the stored mesh (its messages reach owner), builds its caches and reseeds.
    void AwakeFromLoad(Object* owner, const ParticleSystemMainSettings& settings);
    // The caches from the held mesh; again when the mesh changes.
    void BuildMeshData();
    // The mesh is going away: the mesh shape emits as without one.
    void DidDeleteMesh() { m_HeldMesh = nullptr; }
    Mesh* GetHeldMesh() const { return m_HeldMesh; }
    // Places the particles [first, count) of buffer (t is not used).
    void Start(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state, ParticleBuffer& buffer,
               const Matrix4x4f& emitterMatrix, size_t first, float t);
    // Widens the closed-form bounds by the shape; the distances are the
    // longest start lifetime times the smallest and largest start speed.
    void CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale,
                                   float minDistance, float maxDistance) const;

    enum Type
    {
        kSphere = 0,
        kSphereShell = 1,
        kHemisphere = 2,
        kHemisphereShell = 3,
        kCone = 4,
        kBox = 5,
        kMesh = 6,
        kConeShell = 7,
        kConeVolume = 8,
        kConeVolumeShell = 9,
    };
    int32_t type = kCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;
    ParticleRandomGenerator random;

private:
    void StartOnMesh(const Matrix4x4f& emitterMatrix, const Vector3f& scale, ParticleBuffer& buffer, size_t i);

    // The mesh shape's run-time data: the resolved mesh (null also for a
    // topology it cannot emit from), its vertices and its triangles by area,
    // largest first.
    Mesh* m_HeldMesh = nullptr;
    std::vector<ShapeMeshVertex> m_MeshVertices;
    std::vector<ShapeMeshTriangle> m_MeshTriangles;
    float m_TotalArea = 0.0f;
    ShapeMeshUser m_MeshUser;
};

// Turns a shape point p and direction d (shape space) into particle i's
// start position and velocity, keeping the speed the initial module gave.
void ApplyShapeSample(const Matrix4x4f& emitterMatrix, const Vector3f& emitterScale, ParticleBuffer& buffer, size_t i,
                      Vector3f p, Vector3f d, ParticleRandomGenerator& generator, bool randomDirection);
