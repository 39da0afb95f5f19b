// The managed records holding a matrix that internal calls read in place, as
// the engine's assembly lays them out; these structs and those records must
// agree field by field (a managed test compares the runtime's layout with
// these).
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"

#include <cstddef>
#include <cstdint>

// Graphics.DrawMesh at a matrix with every argument.
struct ScriptDrawMeshMatrixArguments
{
    int layer;
    int subMeshIndex;
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
static_assert(sizeof(ScriptDrawMeshMatrixArguments) == 80, "Internal_DrawMeshMatrixArguments");
static_assert(offsetof(ScriptDrawMeshMatrixArguments, castShadows) == 72, "Internal_DrawMeshMatrixArguments");

// An element of Mesh.CombineMeshes' array.
struct ManagedCombineInstance
{
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(ManagedCombineInstance) == 72, "CombineInstance");

// The static batching combine's records.
struct ManagedMeshInstance
{
    int32_t meshInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapTilingOffset;
};
static_assert(sizeof(ManagedMeshInstance) == 84, "MeshSubsetCombineUtility.MeshInstance");

struct ManagedSubMeshInstance
{
    int32_t meshInstanceID;
    int32_t vertexOffset;
    int32_t gameObjectInstanceID; // not read
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(ManagedSubMeshInstance) == 80, "MeshSubsetCombineUtility.SubMeshInstance");
