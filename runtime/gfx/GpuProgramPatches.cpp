// Patch records and the value readers of the recording forms.
#include "runtime/gfx/GpuProgramPatches.h"

#include "runtime/gfx/TexturePropertyEntry.h"

#include <cstring>

namespace
{
// Reads shader values from a property sheet while a draw is recorded, writes them into the packed
// buffer and notes which of them playback must read again. The float, vector and texture readers
// share one pattern: look the value up, learn its source, copy it to the destination, then keep a
// patch if that source may change. Offsets count from the buffer start, so destination and
// bufferStart must belong to the same buffer. A texture missing from the sheet is bound through
// one static empty entry.
const TexturePropertyEntry& EmptyTextureEntry()
{
    static const TexturePropertyEntry entry;
    return entry;
}
} // namespace

void KeepGpuProgramValuePatch(DynamicArray<GpuProgramValuePatch>& list, FastPropertyName name,
                              Tintwork::PropertySource source, const void* storage, const uint8_t* at,
                              const uint8_t* bufferStart)
{
    if (!Tintwork::IsPatchableSource(source))
        return;
    // The shared defaults have no storage of the name's own: playback looks
    // the name up again.
    const void* kept = source == Tintwork::kPropertySourceDefaults ? nullptr : storage;
    // The place is kept as a byte distance, not a pointer, so the patch still fits if the packed
    // bytes are copied elsewhere.
    list.push_back(GpuProgramValuePatch{name, kept, int32_t(at - bufferStart)});
}

float RecordFloatPatch(GpuProgramPatchSet* patches, const FloatPropertyReference& reference, float* destination,
                       const uint8_t* bufferStart, const Tintwork::PropertySheet& sheet)
{
    float value = reference.value;
    // A literal skips the lookup and never gets a patch, since nothing can change it after
    // recording.
    if (reference.name.IsSet())
    {
        Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
        const float* found = sheet.LookupFloat(reference.name, source);
        value = *found;
        if (patches != nullptr)
            KeepGpuProgramValuePatch(patches->floats, reference.name, source, found,
                           reinterpret_cast<const uint8_t*>(destination), bufferStart);
    }
    std::memcpy(destination, &value, sizeof(value));
    return value;
}

Vector4f RecordVectorPatch(GpuProgramPatchSet* patches, const VectorPropertyReference& reference, float* destination,
                           const uint8_t* bufferStart, const Tintwork::PropertySheet& sheet)
{
    if (!reference.name.IsSet())
    {
        // Without a name of its own the vector is recorded as four floats, each of which may be a
        // literal or a named property. Patches therefore go to the floats list, not to vectors:
        // for a destination at byte 32 they can carry offsets 32, 36, 40 and 44.
        Vector4f value;
        for (int i = 0; i < 4; ++i)
            value[i] = RecordFloatPatch(patches, reference.components[i], destination + i, bufferStart, sheet);
        return value;
    }
    Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
    const Vector4f* found = sheet.LookupVector(reference.name, source);
    if (patches != nullptr)
        KeepGpuProgramValuePatch(patches->vectors, reference.name, source, found, reinterpret_cast<const uint8_t*>(destination),
                       bufferStart);
    std::memcpy(destination, found, sizeof(Vector4f));
    return *found;
}

bool RecordTexturePatch(GpuProgramPatchSet* patches, FastPropertyName textureName, FastPropertyName matrixName,
                        int dimension, int shaderIndex, uint8_t* destination, const uint8_t* bufferStart,
                        const Tintwork::PropertySheet& sheet)
{
    Tintwork::PropertySource textureSource = Tintwork::kPropertySourceNotSet;
    const TexturePropertyEntry* entry = sheet.LookupTexture(textureName, dimension, textureSource);
    TextureBindingRecord record;
    (entry != nullptr ? *entry : EmptyTextureEntry()).PrepareBinding(shaderIndex, matrixName, &sheet, &record);
    // The record is written before any patch is considered, so the destination is filled even when
    // the function returns false.
    std::memcpy(destination, &record, sizeof(record));
    if (patches == nullptr)
        return true;

    uint32_t flags = 0;
    if (textureSource == Tintwork::kPropertySourceGlobalSheet || textureSource == Tintwork::kPropertySourceBuiltin)
        flags |= GpuProgramTexturePatch::kTextureCanChange;
    if (matrixName.IsSet())
    {
        Tintwork::PropertySource matrixSource = Tintwork::kPropertySourceNotSet;
        // The lookup is made for the source it reports; the matrix value itself is not used here.
        sheet.LookupFloatArray(matrixName, 16, matrixSource);
        if (Tintwork::IsPatchableSource(matrixSource))
            flags |= GpuProgramTexturePatch::kMatrixCanChange;
    }
    // With no flag set the recorded bytes stay right, so even a missing texture succeeds. A
    // missing texture whose matrix comes from a patchable source has kMatrixCanChange set and
    // fails below.
    if (flags == 0)
        return true;
    // A patch re-reads through the entry; without one of the name's own (the
    // shared default entry stands for every missing name) the recording
    // cannot follow later changes.
    if (entry == nullptr || textureSource == Tintwork::kPropertySourceDefaults)
        return false;
    patches->textures.push_back(GpuProgramTexturePatch{textureName, matrixName, entry, shaderIndex,
                                                       int32_t(destination - bufferStart), flags});
    return true;
}
