// A cloth mesh with a texture seam, for the tearing tests: two strips of two
// quads side by side, from corner + (0, 0, 0) to corner + (2, -2, 0), whose
// shared column (corner x + 1) has u 0.25 on the left and 0.75 on the right,
// so the cloth draws it through the vertex remap. Normals face -z.
#pragma once

#include "runtime/mesh/Mesh.h"

#include <cstdint>
#include <vector>

struct SeamedClothMesh
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> indices;
    Mesh* mesh = nullptr;
};

inline SeamedClothMesh NewSeamedClothMesh(const Vector3f& corner)
{
    SeamedClothMesh m;
    for (int strip = 0; strip < 2; ++strip)
    {
        const uint32_t first = (uint32_t)m.positions.size();
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i)
            {
                m.positions.push_back(corner + Vector3f(float(strip + i), -float(j), 0.0f));
                m.normals.emplace_back(0.0f, 0.0f, -1.0f);
                m.uv.emplace_back(0.25f * float(strip * 2 + i + strip), 0.5f * float(j));
            }
        for (uint32_t j = 0; j < 2; ++j)
        {
            const uint32_t a = first + j * 2, b = a + 1, c = a + 2, d = c + 1;
            m.indices.insert(m.indices.end(), { a, b, c, b, d, c });
        }
    }
    m.mesh = Mesh::CreateForScript();
    m.mesh->SetVertices(m.positions.data(), (int)m.positions.size());
    m.mesh->SetNormals(m.normals.data(), (int)m.normals.size());
    m.mesh->SetUV(0, m.uv.data(), (int)m.uv.size());
    m.mesh->SetTrianglesFromScript(m.indices.data(), (int)m.indices.size(), 0, kPrimitiveTriangles);
    return m;
}
