// Fixed-function state whose values may come from shader properties: a
// recording device gets the references to re-read at playback, any other
// device the values as the property sheet gives them now.
#pragma once

#include "runtime/gfx/GfxDeviceTypes.h"

class GfxDevice;

// A colour: four channel references, or a whole vector property when
// vectorName is set (-1: the channels).
struct GfxColorRef
{
    GfxPropertyRef channel[4];
    int32_t vectorName = -1;
};

// A reference's value in the sheet (the literal when it names no property).
float EvaluatePropertyRef(const GfxPropertyRef& ref, const Tintwork::PropertySheet* sheet);
ColorRGBAf EvaluateColorRef(const GfxColorRef& color, const Tintwork::PropertySheet* sheet);

void ApplyBlendStateWithRef(GfxDevice& device, const DeviceBlendState* state, const GfxPropertyRef& alphaRef,
                            const Tintwork::PropertySheet* sheet);
void ApplyMaterialColorsWithRefs(GfxDevice& device, const GfxColorRef& ambient, const GfxColorRef& diffuse,
                                 const GfxColorRef& specular, const GfxColorRef& emission,
                                 const GfxPropertyRef& shininess, const Tintwork::PropertySheet* sheet);
void ApplyConstantColorWithRef(GfxDevice& device, const GfxColorRef& color, const Tintwork::PropertySheet* sheet);
// Each value goes to the fog record's field of its own name.
void ApplyFogWithRefs(GfxDevice& device, int mode, const GfxPropertyRef& start, const GfxPropertyRef& end,
                      const GfxPropertyRef& density, const GfxColorRef& color, const Tintwork::PropertySheet* sheet);
