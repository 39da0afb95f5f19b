// Halos: soft glows around points, one view-facing fan of eight triangles
// each. The `Halo` component and lights with a halo keep an entry in the
// scene's HaloManager, which draws every entry of a frame in one strip from
// the camera render driver's queue 3000.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

namespace Qorta
{
class Material;
}

enum : ClassID
{
    kClassHalo = 122,
    kClassHaloLayer = 125,
    kClassHaloManager = 127,
};

struct HaloEntry
{
    Vector3f position;
    ColorRGBA32 color;
    float size;
    int handle;
    uint32_t layerMask;
};

struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(HaloVertex) == 24);

constexpr int kHaloVerticesPerHalo = 21;
// 3120 × 21 vertices stay within the 16-bit range of one chunk.
constexpr int kMaxDrawnHalos = 3120;
constexpr int kHaloRenderQueue = 3000;
// Position, colour and first texture coordinate.
constexpr uint32_t kHaloChannelMask = 13;

// Writes the strip of the first min(count, kMaxDrawnHalos) entries in view
// space and returns how many halos it wrote (21 vertices each). Entries too
// close, behind the camera, outside the culling mask, or with a size or
// position that is not a number, take no vertices.
int WriteHaloStrip(const HaloEntry* entries, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                   HaloVertex* out);

class HaloManager : public LevelGameManager, public Renderable
{
public:
    HaloManager(MemoryLabel label, int creationMode);
    ~HaloManager() override;
    int DynamicClassID() const override { return kClassHaloManager; }
    void AwakeAfterLoad(int mode) override;
    void DrawForCamera(CameraCullOutput& output) override { Render(output); }

    QORTA_DECLARE_OBJECT_SERIALIZE(HaloManager)
    static const char* GetClassStringStatic() { return "HaloManager"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask);
    void RemoveHalo(int handle);
    void Render(CameraCullOutput& output);
    const std::vector<HaloEntry>& GetEntries() const { return m_Entries; }

    // The "Hidden/Internal-Halo" material, made on first use while the
    // shader exists; null without it.
    static Qorta::Material* GetMaterial();

private:
    std::vector<HaloEntry> m_Entries;
};

// The scene's manager (slot 19), or null.
HaloManager* HaloManagerInstance();

class Halo : public Behaviour
{
public:
    Halo(MemoryLabel label, int creationMode);
    ~Halo() override;
    int DynamicClassID() const override { return kClassHalo; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Halo)
    static const char* GetClassStringStatic() { return "Halo"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    void UpdateEntry();
    int GetHandle() const { return m_Handle; }

    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;

private:
    int m_Handle = 0;
};

// Stored, without behaviour: nothing asks for it.
class HaloLayer : public Behaviour
{
public:
    HaloLayer(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassHaloLayer; }
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}
    QORTA_DECLARE_OBJECT_SERIALIZE(HaloLayer)
    static const char* GetClassStringStatic() { return "HaloLayer"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
};

void RegisterClass_Halo();
void RegisterClass_HaloLayer();
void RegisterClass_HaloManager();

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kMetaFlag800);
    transfer.Transfer(m_Size, "m_Size", kMetaFlag800);
}

template<class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
