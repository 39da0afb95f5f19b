// The device's system fonts as the font layer must know them (face count,
// family and style names, style and face flags of every face of every file),
// from tables built in, one per range of system versions, so that listing the
// system fonts opens none of the catalogued files.
#pragma once

#include "runtime/text/TextRegistrations.h"

namespace SystemFontMap
{
// Finds or inserts the file key, then the face index, and sets the face's
// fields (earlier values are overwritten). The texts must outlive the map.
void AddFace(FontCatalogueTable& catalogue, const char* fileKey, int faceIndex, const char* familyName,
             const char* styleName, int styleFlags, int faceFlags);
// Fills the catalogue from the running system's table, once: a catalogue that
// holds any file already is left as it is.
void Build(FontCatalogueTable& catalogue);
} // namespace SystemFontMap

// Fills the font layer's catalogue slot.
void RegisterSystemFontCatalogue();
