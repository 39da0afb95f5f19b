// ImageFilters: the camera's post-processing filters, two ordered lists (run
// after the opaque objects and at the end of the frame) and the camera-sized
// temporary targets the chain ping-pongs between. The blits that filters and
// the engine use to copy a texture through a material live beside them.
#pragma once

#include "runtime/core/math/Vector2f.h"

#include <vector>

class RenderTexture;
class Texture;
namespace Qorta
{
class Component;
class Material;
} // namespace Qorta

struct ImageFilter
{
    Qorta::Component* component = nullptr;
    void (*renderCallback)(Qorta::Component* component, RenderTexture* source, RenderTexture* destination) = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;

    bool operator==(const ImageFilter& other) const
    {
        return component == other.component && renderCallback == other.renderCallback;
    }
};

struct ImageFilters
{
    std::vector<ImageFilter> afterOpaqueFilters;
    std::vector<ImageFilter> finalFilters;
    RenderTexture* firstTarget = nullptr;
    RenderTexture* secondTarget = nullptr;
    RenderTexture* resultTarget = nullptr;
    // Points at a flag of the running Render: a record destroyed under a
    // filter (the filter destroyed its camera) clears it.
    bool* renderAlive = nullptr;

    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;
    ~ImageFilters()
    {
        if (renderAlive != nullptr)
            *renderAlive = false;
    }

    bool HasFilters() const { return !afterOpaqueFilters.empty() || !finalFilters.empty(); }
    RenderTexture* GetFirstTarget() const { return firstTarget; }
    RenderTexture* GetResultTarget() const { return resultTarget; }

    // Filters run in the order of their components on the GameObject; among
    // equal positions the one added later runs later.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry with the same component and callback goes, from both lists.
    void RemoveImageFilter(const ImageFilter& filter);
    // Takes this frame's two targets (or logs, once per run, that the device
    // cannot run filters).
    void Prepare(bool opaqueIntermediate, bool hdr, int antiAliasing);
    RenderTexture* GetTargetAfterOpaque(bool opaqueIntermediate, bool directToBackBuffer) const;
    // Runs one list; at the end of the frame (afterOpaque false) both targets
    // go back to the pool. False when a filter destroyed the record (its
    // camera): the caller must not touch the camera or the record again.
    bool Render(RenderTexture* finalTarget, bool opaqueIntermediate, bool afterOpaque, bool directToBackBuffer,
                bool hdr);
    // Gives back whatever targets are still held (a camera that goes away).
    void ReleaseAllTargets();

private:
    RenderTexture* AcquireTemporaryTarget(bool depth, bool hdr, bool linear, int antiAliasing);
    RenderTexture* ReplaceWithLDRTarget(RenderTexture* texture, bool linear);
    void ReleaseTarget(RenderTexture*& slot);
};

// The state of the chain that runs now; a camera rendered from inside a
// filter saves and restores it.
struct ActiveImageFilterState
{
    bool reportedUnsupported = false;
    bool insideFilter = false;
    RenderTexture* chainSource = nullptr;
    RenderTexture* finalDestination = nullptr;
};
ActiveImageFilterState& GetActiveImageFilterState();

// Position of the component in its GameObject's list; -1 without one.
int ComponentIndexInGameObject(const Qorta::Component* component);

// --- blits

void InitializeBlitStatics();
// A full-target quad sampling source (may be null) through the material;
// pass -1 draws every pass. Destination null is the back buffer.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Qorta::Material& material, int pass,
                      bool setRenderTarget);
// Through the "Hidden/BlitCopy" material; false when that shader is missing.
bool BlitWithCopyMaterial(Texture* source, RenderTexture* destination);
// The lower-resolution blit: the screen manager's blit texture wraps the
// device texture (rendered at width x height) and is copied over the whole
// active target. Nothing happens without a screen manager or for an empty size.
void BlitLowerResTexture(int textureID, int width, int height);
// Whether "Hidden/BlitCopy" is there (its material is made on first ask).
bool BlitCopyAvailable();
// Makes the destination (or the back buffer) current for a blit; a filter
// writing its chain's final destination keeps the chain source's depth.
void SetBlitRenderTarget(RenderTexture* destination, unsigned flags);
// The quad of a blit: (0,0), (0,1), (1,1), (1,0) at depth 0.1.
void DrawBlitQuad(bool flipped, float uMax, float vMax);

namespace Graphics
{
// One texture coordinate per tap (offsets in texels of the source), for every
// pass of the material.
void BlitMultiTap(Texture* source, RenderTexture* destination, Qorta::Material& material, int tapCount,
                  const Vector2f* offsets);
} // namespace Graphics
