// ImageFilters: the camera's post-processing filters, two ordered lists (run
// after the opaque objects and at the end of the frame) and the temporary
// targets the chain works in. Running a chain goes through a slot that the
// filter chain fills; while it is empty cameras render straight to their target.
#pragma once

#include <vector>

class RenderTexture;

struct ImageFilter
{
    void* component = nullptr;
    void (*renderCallback)(void* component, RenderTexture* source, RenderTexture* destination) = nullptr;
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

    bool HasFilters() const { return !afterOpaqueFilters.empty() || !finalFilters.empty(); }
    RenderTexture* GetFirstTarget() const { return firstTarget; }
};

// What the filter chain supplies. Empty: filters are kept but not run.
struct ImageFilterSlots
{
    // Runs one stage's list into finalTarget.
    void (*Render)(ImageFilters& filters, RenderTexture* finalTarget, bool opaqueIntermediate, bool afterOpaque,
                   bool directToBackBuffer, bool hdr);
    RenderTexture* (*GetTargetAfterOpaque)(ImageFilters& filters, bool opaqueIntermediate, bool directToBackBuffer);
};
ImageFilterSlots& GetImageFilterSlots();
