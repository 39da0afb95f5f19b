// Texture atlas packing: many textures copied into one, each placed by a tree
// packer that splits free rectangles in two, with the rectangle every input
// got reported in atlas units (0..1). Compressed inputs (DXT1/DXT5) at their
// own size are copied block for block; anything else goes through the pixel
// views and the image blitter.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/gfx/image/AtlasTexture.h"

// One node of the packer's tree: a leaf is a free or used rectangle, an inner
// node the two halves it was cut into. Children are owned by their parent.
struct AtlasNode
{
    AtlasNode* child[2] = { nullptr, nullptr };
    float x = 0, y = 0, width = 0, height = 0;
    bool used = false;

    AtlasNode() = default;
    ~AtlasNode() { DestroyChildren(); }
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    // The leaf that takes a width x height rectangle (plus padding), or null.
    // With align, cuts fall on multiples of 4 (block-aligned placement).
    AtlasNode* Insert(float w, float h, float padding, bool align);
    void Reset();
    void DestroyChildren();
};

// Packs the inputs (null entries allowed; an input listed twice is packed
// once and shares its rectangle) into the atlas, within maximumSize and the
// device's maximum texture size. With apply, the atlas's mip levels are
// rebuilt and it is uploaded; without, its device texture is kept. False when
// the inputs cannot be packed: the atlas is then left as it was.
bool PackTextures(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* inputs, Rectf* rects,
                  int padding, bool apply, bool makeNoLongerReadable);

// Sizes, packs, re-creates and fills the atlas from distinct, non-null inputs.
// resetFlags go to ResetFormatAndSize (kAtlasResetKeepDeviceTexture).
bool BuildAtlas(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* inputs, Rectf* rects,
                int padding, int resetFlags);
