// The demo cube, built through the mesh's own setters.
#include "tools/writers/DemoCubeMesh.h"

#include "runtime/mesh/Mesh.h"

#include <vector>

const DemoCubeFace kDemoCubeFaces[6] = {
    { Vector3f(1, 0, 0), { 255, 0, 0, 255 } },   { Vector3f(-1, 0, 0), { 0, 255, 0, 255 } },
    { Vector3f(0, 1, 0), { 0, 0, 255, 255 } },   { Vector3f(0, -1, 0), { 255, 255, 0, 255 } },
    { Vector3f(0, 0, 1), { 255, 0, 255, 255 } }, { Vector3f(0, 0, -1), { 0, 255, 255, 255 } },
};

namespace
{
// Two axes across each face whose cross product is its normal.
void FaceAxes(const Vector3f& n, Vector3f& u, Vector3f& v)
{
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    if (n.x != 0)
        u = n.x > 0 ? y : z, v = n.x > 0 ? z : y;
    else if (n.y != 0)
        u = n.y > 0 ? z : x, v = n.y > 0 ? x : z;
    else
        u = n.z > 0 ? x : y, v = n.z > 0 ? y : x;
}
} // namespace

Mesh* NewDemoCubeMesh()
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<ColorBytes> colors;
    std::vector<uint32_t> triangles;
    for (const DemoCubeFace& face : kDemoCubeFaces)
    {
        Vector3f u, v;
        FaceAxes(face.normal, u, v);
        const Vector3f center = face.normal * 0.5f;
        const uint32_t first = (uint32_t)positions.size();
        const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
        for (const float* corner : corners)
        {
            positions.push_back(center + u * (corner[0] * 0.5f) + v * (corner[1] * 0.5f));
            normals.push_back(face.normal);
            uv.push_back(Vector2f((corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f));
            colors.push_back(ColorBytes{ face.color[0], face.color[1], face.color[2], face.color[3] });
        }
        // Front faces wind clockwise seen from outside in the engine's
        // left-handed world (x right, y up, z forward): a camera mirrors z,
        // and the device takes clockwise on screen as the front.
        triangles.insert(triangles.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
    }
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("Cube");
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetUV(0, uv.data(), (int)uv.size());
    mesh->SetColors32(colors.data(), (int)colors.size());
    mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
    return mesh;
}
