// ClothRenderer: draws the simulated mesh of the interactive cloth on its game
// object from a dynamic vertex buffer holding exactly the channels the
// material asks for, keeps the cloth's world bounds for culling and can
// pause the cloth while no camera sees it.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/physics/Cloth.h"
#include "runtime/render/Renderer.h"

#include <cstdint>

class VBO;

class ClothRenderer : public Renderer
{
public:
    ClothRenderer(MemoryLabel label, int creationMode);
    ~ClothRenderer() override;

    int DynamicClassID() const override { return kClassClothRenderer; }
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void NotifyBecameVisible() override;
    void NotifyBecameInvisible() override;
    void RefreshTransformInfo() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsPausedWhileInvisible() const { return m_PausedWhileInvisible != 0; }
    uint32_t GetUploadedChannels() const { return m_UploadedChannels; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    const AABB& GetClothBounds() const { return m_Bounds; }
    // How many times the buffer was filled (what a frame without new
    // results must not do).
    uint32_t GetFillCount() const { return m_FillCount; }

    void UpdateFromCloth();
    void ComputeBounds();
    void FillVertexBuffer(uint32_t channels);

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
    static const char* GetClassStringStatic() { return "ClothRenderer"; }
    QORTA_DECLARE_OBJECT_SERIALIZE(ClothRenderer)

private:
    InteractiveCloth* FindCloth() const;

    VBO* m_VBO = nullptr;
    uint32_t m_UploadedChannels = 0, m_MissingChannels = 0, m_FillCount = 0;
    AABB m_Bounds;
    bool m_PauseWhenNotVisible = true;
    uint8_t m_PausedWhileInvisible = 0, m_BoundsDirty = 1;
    int m_PausedClothID = 0; // the cloth holding this renderer's pause reason
};

void RegisterClass_ClothRenderer();

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}
