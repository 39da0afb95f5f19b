// BatchRenderer: sits between the render loops and the renderers. Draws that
// use the same pass (the same channel binding) and come from the same kind of
// renderer collect into a run; a flush hands a run of two or more to that
// kind's multi-draw routine, which may merge the geometry into one batch.
// Draws that cannot be merged go straight to the renderer.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/utility/Registration.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class Renderer;
struct ChannelAssigns;

// One draw of a run.
struct BatchEntry
{
    Matrix4x4f worldMatrix;
    Renderer* renderer = nullptr;
    int subsetIndex = 0;
    int transformType = 0;
};

typedef void (*RenderMultipleFunction)(const BatchEntry* entries, size_t count, const ChannelAssigns& channels);

// The multi-draw routines of the renderer kinds that batch, filled by the
// modules that own those renderers. A run of a kind whose entry is empty is
// drawn one draw at a time. The particle system renderer's render mode decides whether its
// draws may be merged; while that entry is empty they are drawn singly.
struct BatchRendererSlots
{
    RenderMultipleFunction MeshRenderMultiple;           // renderer kind 1
    RenderMultipleFunction SpriteRenderMultiple;         // renderer kind 4
    RenderMultipleFunction ParticleSystemRenderMultiple; // renderer kind 8
    int (*ParticleSystemRenderMode)(const BaseRenderer& renderer);
};

// The particle render mode that draws meshes: never merged.
constexpr int kParticleRenderModeMesh = 4;

class BatchRenderer
{
public:
    BatchRenderer();

    // channels: the binding the pass that was just set returned; the matrix
    // and transform type are the draw's world matrix and its flags.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& matrix,
             int transformType);
    // Draws the pending run and empties it. The render loops call it before
    // changing state the run depends on and at the end of their loop.
    void Flush();
    // Drops the pending run without drawing it: a kept batch renderer starts
    // again empty.
    void Discard();

    size_t GetPendingCount() const { return m_Entries.size(); }
    const ChannelAssigns* GetCurrentChannels() const { return m_CurrentChannels; }
    int GetCurrentKind() const { return m_CurrentKind; }

private:
    DynamicArray<BatchEntry> m_Entries;
    const ChannelAssigns* m_CurrentChannels = nullptr;
    int m_CurrentKind = 0;
};
