// Draws the shadow casters of one region of a shadow map (a split, a cube
// face or a spot light's whole map): one sort entry per caster draw, sorted
// by material state, mesh and transform kind (front to back inside those),
// drawn through the batch renderer with each material's caster pass.
#pragma once

#include <cstdint>

struct ShadowCasterDraw;
struct ShadowCasterItem;
struct ShadowCullData;

struct ShadowSortEntry
{
    uint32_t keyLow;
    uint32_t keyHigh;
    int item;
    int draw;
};

// Sort entries fit on the stack up to this many draws per light.
constexpr int kShadowSortEntriesOnStack = 124;
// The frame-statistics counter (of the renderers' own) that counts caster draws.
constexpr int kStatShadowCasterDraws = 2;

// The low key word without its depth bits: mesh value and transform kind.
constexpr uint32_t kShadowSortDepthMask = 0x3FFF;
uint32_t ShadowSortDepthBits(float depth);

void DrawShadowCasters(int region, const ShadowCasterItem* items, int itemCount, const ShadowCasterDraw* draws,
                       int drawCount, const ShadowCullData& data);
// Entry blocks taken from the temporary allocator so far (lights with more
// draws than fit on the stack).
int ShadowSortHeapBlockCount();
