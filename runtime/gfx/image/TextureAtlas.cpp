// The atlas packer: sizing, the tree packer, and the two copy paths
// (pixels through the blitter, DXT blocks byte for byte).
#include "runtime/gfx/image/TextureAtlas.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// This is a floor for the size limit, not for the atlas: a lone 4x4 input still gives a 4x4 atlas.
const int kMinimumAtlasSize = 8;
// Inputs with a side of 4 or less stop shrinking, so without this limit BuildAtlas could retry the
// same sizes forever.
const int kMaxShrinkRounds = 100;

// BuildAtlas starts at DXT1 and moves to DXT5 or to uncompressed as inputs demand; once
// uncompressed, the kind stays so.
enum AtlasKind
{
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

// v itself when v is a power of two; 1 for v below 2.
int NextPowerOfTwo(int v)
{
    int p = 1;
    // The second test stops at 1 << 30, because one more doubling would overflow int. For v = 316
    // the result is 512.
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// The largest power of two not above v, and 1 for v below 2. Comparing with v / 2 avoids
// overflowing p: for v = 1000 the last doubling happens at 256 <= 500, giving 512.
int PowerOfTwoAtMost(int v)
{
    int p = 1;
    while (p <= v / 2)
        p <<= 1;
    return p;
}

// 5 to 8 give 8: the 3 carries into the next multiple of 4 and the mask clears the low two bits.
int RoundUpTo4(int v) { return (v + 3) & ~3; }

// Copies each level that both textures have into the node's place, scaling when the packed size
// differs from the input's. Position and sizes are halved together per level, so every level lands
// on the same relative spot of the atlas.
void CopyUncompressed(AtlasTexture& atlas, AtlasTexture& input, const AtlasNode& node, int packWidth,
                      int packHeight, int padding, PixelBuffer& scratch)
{
    const int levels = std::min(atlas.GetMipmapCount(), input.GetMipmapCount());
    int x = (int)node.x, y = (int)node.y;
    // The node's size includes the padding, so it is taken off again. A leaf may be looser than
    // needed, hence the cap: a node 104 wide with padding 2 leaves 102, cut to a packed width of
    // 100.
    int copyWidth = std::min(std::max((int)node.width - padding, 1), packWidth);
    int copyHeight = std::min(std::max((int)node.height - padding, 1), packHeight);
    int inputWidth = input.ReadDataWidth(), inputHeight = input.ReadDataHeight();
    for (int level = 0; level < levels; ++level)
    {
        PixelBufferView atlasLevel, target, source;
        if (atlas.GetPixelViewForWrite(atlasLevel, 0, level))
        {
            PixelBufferView::SubView(target, atlasLevel, x, y, copyWidth, copyHeight);
            // Mode 0 is used when source and target have equal sizes, mode 2 when the blit has to
            // resize.
            const int mode = copyWidth == inputWidth && copyHeight == inputHeight ? 0 : 2;
            if (input.GetPixelViewForWrite(source, 0, level))
                PixelBufferView::BlitInto(target, source, mode);
            else
            {
                // Compressed or not in main memory: let the texture produce
                // RGBA32 pixels of this level's size first.
                scratch.Reshape(inputWidth, inputHeight, kTexFormatRGBA32, false);
                if (input.CopyImageOut(scratch.View(), 0))
                    PixelBufferView::BlitInto(target, scratch.View(), mode);
            }
        }
        // The halving also runs when the atlas level gave no view, so the following levels keep
        // their right place.
        x /= 2, y /= 2;
        copyWidth /= 2, copyHeight /= 2;
        inputWidth = std::max(inputWidth / 2, 1);
        inputHeight = std::max(inputHeight / 2, 1);
    }
}

// Copies whole 4x4 blocks, so nothing can be scaled here: the packed size must still be the
// input's own. BuildAtlas guarantees that by switching to the uncompressed kind whenever it halves
// or shrinks an input.
void CopyCompressed(AtlasTexture& atlas, TextureFormat atlasFormat, AtlasTexture& input, const AtlasNode& node,
                    int packWidth, int packHeight)
{
    const uint8_t* source = input.GetRawImageData();
    if (source == nullptr)
    {
        LogStringFormat(kLogModeError, 0,
                        "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled "
                        "in the texture importer advanced settings\n",
                        input.GetName());
        return;
    }
    const TextureFormat inputFormat = input.GetTextureFormat();
    // A 4x4 block takes 8 bytes in DXT1 and 16 in DXT5.
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(input.GetMipmapCount(), atlas.GetMipmapCount());
    int x = (int)node.x, y = (int)node.y, w = (int)node.width, h = (int)node.height;
    int sw = packWidth, sh = packHeight;
    int aw = atlas.ReadDataWidth(), ah = atlas.ReadDataHeight();
    uint8_t* levelStart = atlas.GetRawImageData();
    for (int level = 0; level < levels; ++level)
    {
        // Pixels become blocks by dividing by 4. In a DXT1 atlas 64 wide, a node at (16, 8) starts
        // at block 2 * 16 + 4 = 36, which is byte 288.
        uint8_t* destination = levelStart + ((size_t)(y / 4) * (aw / 4) + x / 4) * blockBytes;
        // The formats differ only when a DXT1 input goes into a DXT5 atlas, since one DXT5 input
        // raises the whole atlas to DXT5.
        if (inputFormat == atlasFormat)
            CopyCompressedBlocks(inputFormat, source, sw, sh, destination, aw, ah, false);
        else
            ExpandDXT1ToDXT5Blocks(source, sw, sh, destination, aw);
        // The next level must start on a block boundary too.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || w < 8 || h < 8)
            break;
        x /= 2, y /= 2, w /= 2, h /= 2;
        // Levels lie one after another, so both pointers step over the level just handled. This
        // must come before the sizes are halved below.
        source += ImageByteSizeForFormat(sw, sh, inputFormat);
        levelStart += ImageByteSizeForFormat(aw, ah, atlasFormat);
        // A level narrower than a block still stores a whole one, so the sides stop at 4.
        sw = std::max(sw / 2, 4), sh = std::max(sh / 2, 4);
        aw = std::max(aw / 2, 4), ah = std::max(ah / 2, 4);
    }
}
} // namespace

// Walks down the tree, cutting free leaves until one fits closely. With padding 2, a 100x50
// request in a 256x256 leaf first cuts a 256x52 strip, then a 102x52 piece from it, which is
// taken; the rest stays free for later calls.
AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool align)
{
    // A negative padding makes a leaf that already fits split again forever.
    padding = std::max(padding, 0.0f);
    AtlasNode* node = this;
    for (;;)
    {
        if (node->child[0] != nullptr)
        {
            // Only the first child needs recursion; if it has no room, the loop goes on with the
            // second. Children are created in pairs, so the second is never null here.
            if (AtlasNode* found = node->child[0]->Insert(w, h, padding, align))
                return found;
            node = node->child[1];
            continue;
        }
        if (node->used)
            return nullptr;
        // Half a unit of slack absorbs float rounding: a 64 wide leaf with padding 2 takes a width
        // of 62 but not 63.
        if (node->width - padding + 0.5f < w || node->height - padding + 0.5f < h)
            return nullptr;
        const float dw = node->width - w, dh = node->height - h;
        // A leftover this small isn't worth a cut. With align, a leftover under 4 could round away
        // entirely: 61 in a 64 wide leaf would split at 64 and leave a second half of width 0.
        if ((dw <= 2 * padding && dh <= 2 * padding) || (align && dw < 4 && dh < 4))
        {
            node->used = true;
            return node;
        }
        AtlasNode* first = node->child[0] = new AtlasNode();
        AtlasNode* second = node->child[1] = new AtlasNode();
        // The cut goes across the side with more room left, which keeps the larger remainder in
        // one piece.
        if (dw <= dh)
        {
            int split = (int)(h + padding);
            // Only the second half's start is rounded. A height of 49 with padding 2 makes the
            // first half 51 high and starts the second at 52, leaving one row unused.
            if (align)
                split = RoundUpTo4(split);
            first->x = node->x, first->y = node->y, first->width = node->width, first->height = h + padding;
            second->x = node->x, second->y = node->y + split;
            second->width = node->width, second->height = node->height - split;
        }
        else
        {
            int split = (int)(w + padding);
            if (align)
                split = RoundUpTo4(split);
            first->x = node->x, first->y = node->y, first->width = w + padding, first->height = node->height;
            second->x = node->x + split, second->y = node->y;
            second->width = node->width - split, second->height = node->height;
        }
        // The first half now matches the request along the cut side, so the next pass either takes
        // it or cuts the other side.
        node = first;
    }
}

// Position and size are left alone; BuildAtlas sets them anew after each reset.
void AtlasNode::Reset()
{
    DestroyChildren();
    used = false;
}

// Deleting a child destroys its whole subtree through the destructor. The pointers must be cleared
// because the node lives on and Insert reads a non-null child as an inner node.
void AtlasNode::DestroyChildren()
{
    delete child[0];
    delete child[1];
    child[0] = child[1] = nullptr;
}

bool BuildAtlas(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* inputs, Rectf* rects,
                int padding, int resetFlags)
{
    // Growth doubles a side until it equals the maximum, so the maximum must be
    // a power of two or a side would double past it.
    const int maximum = PowerOfTwoAtMost(std::max(maximumSize, kMinimumAtlasSize));
    // Padding comes from scripts unchecked; below zero it means none.
    padding = std::max(padding, 0);

    int kind = kAtlasDXT1;
    bool all16Bit = true, anyMips = false, anyWithoutMips = false;
    std::vector<int> widths((size_t)count), heights((size_t)count), order((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        AtlasTexture& input = *inputs[i];
        int w = input.ReadDataWidth(), h = input.ReadDataHeight();
        bool halved = false;
        // Each side is halved on its own, so proportions can change: with a maximum of 2048, a
        // 4096x512 input becomes 2048x512.
        while (w > maximum)
            w /= 2, halved = true;
        while (h > maximum)
            h /= 2, halved = true;
        if (halved)
            kind = kAtlasUncompressed;
        widths[i] = w, heights[i] = h;

        const TextureFormat format = input.GetTextureFormat();
        if (format != kTexFormatARGB4444 && format != kTexFormatRGBA4444)
            all16Bit = false;
        // DXT5 raises a DXT1 atlas but must not bring an uncompressed one back to blocks.
        if (format == kTexFormatDXT5)
            kind = kind == kAtlasDXT1 ? kAtlasDXT5 : kind;
        else if (format != kTexFormatDXT1)
            kind = kAtlasUncompressed;
        (input.IncludesMipLevels() ? anyMips : anyWithoutMips) = true;
        order[i] = i;
    }
    // Block copies can't supply levels an input lacks, and PackTextures rebuilds levels only for
    // uncompressed atlases.
    if (anyMips && anyWithoutMips)
        kind = kAtlasUncompressed;

    // The product is taken in 64 bits so large inputs can't overflow it. Placing the largest first
    // leaves the small ones to fill the remaining gaps.
    auto area = [&](int i) { return (int64_t)widths[i] * heights[i]; };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return area(a) > area(b); });

    int64_t totalArea = 0;
    for (int i = 0; i < count; ++i)
        totalArea += area(i);
    // The first guess is close to square: a total area of 100000 has a root of 316, so the width
    // is 512, and 100000 / 512 = 195 makes the height 256.
    int atlasWidth = std::min(NextPowerOfTwo((int)std::sqrt((float)totalArea)), maximum);
    int atlasHeight = std::min(NextPowerOfTwo((int)std::min<int64_t>(totalArea / atlasWidth, 1 << 30)), maximum);

    AtlasNode root;
    // Points into the tree under root, so the entries hold only until the next Reset. A successful
    // pass has refilled all of them.
    std::vector<AtlasNode*> nodes((size_t)count);
    int shrinkRounds = 0;
    for (;;)
    {
        root.Reset();
        root.x = root.y = 0;
        root.width = (float)atlasWidth, root.height = (float)atlasHeight;
        bool fits = true;
        for (int i : order)
        {
            nodes[i] = root.Insert((float)widths[i], (float)heights[i], (float)padding, kind != kAtlasUncompressed);
            if (nodes[i] == nullptr)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            break;
        // Growth comes first, and only an atlas at full size makes the inputs shrink. Below the
        // maximum the shorter side doubles, height first on a tie: 256x256, 256x512, 512x512.
        if (atlasWidth == maximum && atlasHeight == maximum)
        {
            if (shrinkRounds == kMaxShrinkRounds)
                return false;
            ++shrinkRounds;
            // Each round takes a quarter off both sides, so 100 becomes 75, then 56, then 42.
            for (int i = 0; i < count; ++i)
                if (widths[i] > 4 && heights[i] > 4)
                    widths[i] = widths[i] * 3 / 4, heights[i] = heights[i] * 3 / 4;
            // Scaled inputs can't be copied as blocks. This also turns off block alignment in the
            // next pass.
            kind = kAtlasUncompressed;
        }
        else if (atlasWidth == maximum)
            atlasHeight *= 2;
        else if (atlasHeight == maximum)
            atlasWidth *= 2;
        else if (atlasHeight <= atlasWidth)
            atlasHeight *= 2;
        else
            atlasWidth *= 2;
    }

    const float fw = (float)atlasWidth, fh = (float)atlasHeight;
    for (int i = 0; i < count; ++i)
    {
        // The rectangle covers the packed image without its padding, as fractions of the final
        // atlas size.
        const float x = nodes[i]->x, y = nodes[i]->y;
        rects[i] = Rectf(x / fw, y / fh, (widths[i] + x) / fw - x / fw, (heights[i] + y) / fh - y / fh);
    }

    // The 16-bit formats are used only when every input is one of them and the device supports the
    // result.
    TextureFormat format = kTexFormatARGB32;
    const GfxCaps& caps = GetGfxCaps();
    if (kind == kAtlasDXT1)
        format = kTexFormatDXT1;
    else if (kind == kAtlasDXT5)
        format = kTexFormatDXT5;
    else if (all16Bit && caps.supportsTextureFormat[kTexFormatARGB4444])
        format = kTexFormatARGB4444;
    else if (all16Bit && caps.supportsTextureFormat[kTexFormatRGBA4444])
        format = kTexFormatRGBA4444;

    const int flags = resetFlags | (anyMips ? kAtlasResetMipMaps : 0);
    if (!atlas.ResetFormatAndSize(atlasWidth, atlasHeight, format, flags, 1, 0))
        return false;
    // Clears the padding, the gaps between nodes and any level the copies don't reach.
    if (uint8_t* data = atlas.GetRawImageData())
        memset(data, 0, (size_t)atlas.GetRawImageDataSize());

    PixelBuffer scratch;
    for (int i : order)
    {
        if (kind == kAtlasUncompressed)
            CopyUncompressed(atlas, *inputs[i], *nodes[i], widths[i], heights[i], padding, scratch);
        else
            CopyCompressed(atlas, format, *inputs[i], *nodes[i], widths[i], heights[i]);
    }
    return true;
}

// Works on a list of distinct textures and maps the results back. For inputs A, null, B, A the
// list is A, B and the indices are 0, -1, 1, 0, so both A entries get the same rectangle.
bool PackTextures(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* inputs, Rectf* rects,
                  int padding, bool apply, bool makeNoLongerReadable)
{
    const int maximum = std::min(maximumSize, GetGfxCaps().maxTextureSize);

    std::vector<AtlasTexture*> distinct;
    std::vector<int> indices((size_t)std::max(count, 0), -1);
    for (int i = 0; i < count; ++i)
    {
        if (inputs[i] == nullptr)
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        auto found = std::find(distinct.begin(), distinct.end(), inputs[i]);
        // Must be computed before push_back, which can invalidate the iterator. For a new texture,
        // end minus begin is the index it is about to get.
        indices[i] = (int)(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(inputs[i]);
    }

    // With only null inputs nothing is packed and the atlas keeps its contents, but the apply step
    // still runs and the result is true.
    if (!distinct.empty())
    {
        std::vector<Rectf> distinctRects(distinct.size());
        if (!BuildAtlas(atlas, maximum, (int)distinct.size(), distinct.data(), distinctRects.data(), padding,
                        apply ? 0 : kAtlasResetKeepDeviceTexture))
            return false;
        for (int i = 0; i < count; ++i)
            if (indices[i] != -1)
                rects[i] = distinctRects[(size_t)indices[i]];
    }

    if (apply)
    {
        // A compressed atlas keeps the levels copied from its inputs.
        if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RegenerateMipLevels();
        // Takes effect only together with apply, and is set before AwakeAfterLoad runs.
        if (makeNoLongerReadable)
        {
            atlas.SetIsReadable(false);
            atlas.SetReadAllowed(false);
        }
        atlas.AwakeAfterLoad(0);
    }
    return true;
}
