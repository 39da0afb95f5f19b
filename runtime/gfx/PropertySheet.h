// The face of a property sheet that program parameter gathering reads: one
// lookup per kind of value, each searching the sheet, then the global sheet,
// the device's built-in values and the shared defaults, and reporting where
// the value came from. Recording keeps patches for values that may change
// after the draw was recorded, so the source matters as much as the value.
#pragma once

#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/FastPropertyName.h"

#include <cstdint>

struct TexturePropertyEntry;

namespace Tintwork
{
enum PropertySource
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobalSheet = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNotSet = 3,
    kPropertySourceDefaults = 4
};

// Only sources that a recorded draw must re-read: the global sheet and the
// device's values change between recording and playback; the shared
// defaults are patched too so that a later setting of the name is seen.
inline bool IsPatchableSource(PropertySource source)
{
    return source == kPropertySourceGlobalSheet || source == kPropertySourceBuiltin ||
           source == kPropertySourceDefaults;
}

class PropertySheet
{
public:
    virtual ~PropertySheet() = default;

    // Every lookup returns storage that stays valid while the sheets and the
    // device are unchanged (shared zeros when nothing has the name).
    virtual const float* LookupFloat(FastPropertyName name, PropertySource& source) const = 0;
    virtual const Vector4f* LookupVector(FastPropertyName name, PropertySource& source) const = 0;
    // Storage for at least count floats (missing ones read as zero).
    virtual const float* LookupFloatArray(FastPropertyName name, int count, PropertySource& source) const = 0;
    // The entry with that name and dimension; a sheet may answer null.
    virtual const TexturePropertyEntry* LookupTexture(FastPropertyName name, int dimension,
                                                      PropertySource& source) const = 0;
    virtual const int32_t* LookupBuffer(FastPropertyName name, PropertySource& source) const = 0;
};
} // namespace Tintwork
