// The demo's terrain scene ("level2", the tour's third stop): its layout as
// numbers the frame test computes with, and the assets the data builder
// stores in that scene.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"

#include <algorithm>
#include <cmath>
#include <vector>

class Object;
class Shader;
class TerrainData;
namespace Qorta
{
class GameObject;
}

// "Main Camera" (at the origin looking along +z, 60 degrees vertical field of
// view) clears to Background() and sees "Demo Terrain": kResolution² samples
// over kSize x kHeight x kSize metres with its corner at Position(), sine
// hills of Height() (local metres). Two solid splats made in code blend by
// height: the alphamap's texel (tx, ty) covers x tx..tx + 1, z ty..ty + 1 and
// gives the second splat the share of the height range the height at its
// centre reaches (Weight, as the stored bytes hold it), the first the rest.
// Billboard grass stands in the detail samples kGrassX0 to kGrassX1 - 1 by
// kGrassZ0 to kGrassZ1 - 1 (kGrassPerSample each), and two cone-and-trunk trees
// at TreeBase(i). "Terrain Light" is the
// first scene's directional light, without shadows; the ambient is
// DataFolderDemoFrame::kAmbient.
struct DataFolderTerrain
{
    static constexpr int kResolution = 65;
    static constexpr float kSize = 64.0f, kHeight = 8.0f;
    static constexpr float kLowest = 1.0f, kHighest = 5.0f; // Height()'s range
    static constexpr float kWavelength = 32.0f;
    static constexpr int kAlphamapResolution = 64;
    static constexpr int kDetailResolution = 64, kDetailPatchSamples = 16, kGrassPerSample = 3;
    static constexpr int kGrassX0 = 27, kGrassX1 = 31, kGrassZ0 = 13, kGrassZ1 = 17;
    static constexpr int kTreeCount = 2;

    static Vector3f Position() { return Vector3f(-32.0f, -9.0f, 0.0f); }
    static ColorRGBAf Background() { return ColorRGBAf(0.55f, 0.7f, 0.9f, 1.0f); }
    static float Height(float x, float z)
    {
        const float k = 6.2831853f / kWavelength;
        return 0.5f * (kLowest + kHighest) + 0.5f * (kHighest - kLowest) * std::sin(k * x) * std::sin(k * z);
    }
    // The surface's upward unit normal at (x, z).
    static Vector3f Normal(float x, float z)
    {
        const float k = 6.2831853f / kWavelength, a = 0.5f * (kHighest - kLowest) * k;
        const float dx = a * std::cos(k * x) * std::sin(k * z), dz = a * std::sin(k * x) * std::cos(k * z);
        return Normalize(Vector3f(-dx, 1.0f, -dz));
    }
    // The second splat's weight in texel (tx, ty), a byte over 255; the
    // first splat's is the rest.
    static float Weight(int tx, int ty)
    {
        const float h = Height(float(tx) + 0.5f, float(ty) + 0.5f);
        return std::round(255.0f * std::clamp((h - kLowest) / (kHighest - kLowest), 0.0f, 1.0f)) / 255.0f;
    }
    static ColorRGBAf SplatColor(int k)
    {
        return k == 0 ? ColorRGBAf(0.3f, 0.55f, 0.2f, 1.0f) : ColorRGBAf(0.75f, 0.7f, 0.6f, 1.0f);
    }
    static ColorRGBAf GrassColor() { return ColorRGBAf(0.35f, 0.8f, 0.25f, 1.0f); }
    // Local (x, z) of tree i; it stands on the ground there.
    static Vector3f TreeBase(int i)
    {
        const float x = i == 0 ? 35.5f : 29.0f, z = i == 0 ? 20.0f : 27.0f;
        return Vector3f(x, Height(x, z), z);
    }
    // The prefab: a trunk of kTrunkWidth square up to kTrunkHeight, a cone of
    // kConeRadius from there up to kTreeHeight, in its materials' colours.
    static constexpr float kTrunkWidth = 0.3f, kTrunkHeight = 0.8f, kConeRadius = 0.9f, kTreeHeight = 3.4f;
    static ColorRGBAf ConeColor() { return ColorRGBAf(0.15f, 0.6f, 0.2f, 1.0f); }
    static ColorRGBAf TrunkColor() { return ColorRGBAf(0.5f, 0.32f, 0.15f, 1.0f); }
};

// The scene's assets: the terrain data with its alphamap, the splat and
// grass textures, and the tree prefab ("Demo Tree", inactive, its mesh and
// two materials on the tree shader). Every object but the prefab's game object
// and components is appended to `assets`, in an order the scene file can store
// them in. Null data when the terrain's classes are not registered or there is
// no tree shader.
struct DataFolderTerrainAssets
{
    TerrainData* data = nullptr;
    Qorta::GameObject* treePrefab = nullptr;
    std::vector<Object*> stored; // besides the data and the prefab's game object and components
};
DataFolderTerrainAssets NewDataFolderTerrainAssets(Shader* treeShader, std::vector<Object*>& assets);
