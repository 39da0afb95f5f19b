// Property-reference state: evaluated now, or handed to a recording device.
#include "runtime/gfx/PropertyRefAppliers.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"

namespace
{
// The recorded forms carry channel references only: a vector property is
// taken at its current value, as literals.
void ToChannelRefs(const GfxColorRef& color, const Tintwork::PropertySheet* sheet, GfxPropertyRef out[4])
{
    // With no vector property the four references pass through untouched, names included, so the
    // device can still look them up at playback.
    if (color.vectorName == -1)
    {
        for (int c = 0; c < 4; ++c)
            out[c] = color.channel[c];
        return;
    }
    // The vector is read once, here. Later changes to that property do not reach the recorded
    // command, unlike a channel that is passed on by name.
    const ColorRGBAf value = EvaluateColorRef(color, sheet);
    const float channels[4] = {value.r, value.g, value.b, value.a};
    // Name -1 marks a reference as a literal, so evaluating it returns the stored number without a
    // lookup.
    for (int c = 0; c < 4; ++c)
        out[c] = GfxPropertyRef{channels[c], -1};
}
} // namespace

float EvaluatePropertyRef(const GfxPropertyRef& ref, const Tintwork::PropertySheet* sheet)
{
    if (ref.name == -1)
        return ref.value;
    Tintwork::PropertySource source;
    // Dereferenced without a test because LookupFloat returns a shared zero when it finds nothing,
    // never null; an unknown name therefore evaluates to 0. The source is a required output and is
    // dropped.
    return *Tintwork::LookupFloat(sheet, FastPropertyName(ref.name), &source);
}

ColorRGBAf EvaluateColorRef(const GfxColorRef& color, const Tintwork::PropertySheet* sheet)
{
    // A vector name takes precedence: the four channels are ignored when it is set.
    if (color.vectorName != -1)
    {
        Tintwork::PropertySource source;
        // The reference points into the sheet's or the shared storage, so the components are
        // copied into the returned colour.
        const Vector4f& v = *Tintwork::LookupVector(sheet, FastPropertyName(color.vectorName), &source);
        return ColorRGBAf(v.x, v.y, v.z, v.w);
    }
    return ColorRGBAf(EvaluatePropertyRef(color.channel[0], sheet), EvaluatePropertyRef(color.channel[1], sheet),
                      EvaluatePropertyRef(color.channel[2], sheet), EvaluatePropertyRef(color.channel[3], sheet));
}

void ApplyBlendStateWithRef(GfxDevice& device, const DeviceBlendState* state, const GfxPropertyRef& alphaRef,
                            const Tintwork::PropertySheet* sheet)
{
    // The recording device receives the reference together with the sheet it must be resolved
    // against; the immediate one receives a finished number.
    if (device.IsRecording())
        device.ApplyBlendStateRecorded(state, alphaRef, sheet);
    else
        device.ApplyBlendState(state, EvaluatePropertyRef(alphaRef, sheet));
}

void ApplyMaterialColorsWithRefs(GfxDevice& device, const GfxColorRef& ambient, const GfxColorRef& diffuse,
                                 const GfxColorRef& specular, const GfxColorRef& emission,
                                 const GfxPropertyRef& shininess, const Tintwork::PropertySheet* sheet)
{
    if (device.IsRecording())
    {
        // The four colours may be frozen to literals by ToChannelRefs, but shininess is a single
        // reference and is recorded as it is.
        GfxMaterialParamsRef params;
        ToChannelRefs(ambient, sheet, params.ambient);
        ToChannelRefs(diffuse, sheet, params.diffuse);
        ToChannelRefs(specular, sheet, params.specular);
        ToChannelRefs(emission, sheet, params.emissive);
        params.shininess = shininess;
        device.ApplyMaterialColorsRecorded(params, sheet);
        return;
    }
    device.ApplyMaterialColors(EvaluateColorRef(ambient, sheet), EvaluateColorRef(diffuse, sheet),
                               EvaluateColorRef(specular, sheet), EvaluateColorRef(emission, sheet),
                               EvaluatePropertyRef(shininess, sheet));
}

void ApplyConstantColorWithRef(GfxDevice& device, const GfxColorRef& color, const Tintwork::PropertySheet* sheet)
{
    if (device.IsRecording())
    {
        // The recorded call takes four separate references, so a colour given as a vector is first
        // split into channels.
        GfxPropertyRef channels[4];
        ToChannelRefs(color, sheet, channels);
        device.ApplyConstantColorRecorded(channels, sheet);
        return;
    }
    device.ApplyConstantColor(EvaluateColorRef(color, sheet));
}

void ApplyFogWithRefs(GfxDevice& device, int mode, const GfxPropertyRef& start, const GfxPropertyRef& end,
                      const GfxPropertyRef& density, const GfxColorRef& color, const Tintwork::PropertySheet* sheet)
{
    if (device.IsRecording())
    {
        GfxFogParamsRef fog;
        // The mode is a plain number on both paths, not a property reference.
        fog.mode = mode;
        ToChannelRefs(color, sheet, fog.color);
        // Density, start and end have the same type, so exchanging two of them would still
        // compile. The assignments by field name keep them apart, here and in the immediate branch
        // below.
        fog.density = density;
        fog.start = start;
        fog.end = end;
        device.ApplyFogRecorded(fog, sheet);
        return;
    }
    GfxFogParams fog;
    fog.mode = mode;
    fog.color = EvaluateColorRef(color, sheet);
    fog.density = EvaluatePropertyRef(density, sheet);
    fog.start = EvaluatePropertyRef(start, sheet);
    fog.end = EvaluatePropertyRef(end, sheet);
    device.ApplyFog(fog);
}
