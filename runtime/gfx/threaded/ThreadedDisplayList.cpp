// Display-list playback: the current values of the recorded properties are
// written behind the call command (or straight into the recording when no
// worker thread reads it), in one fixed order: floats, vectors, matrices,
// textures (binding, then matrix), buffers.
#include "runtime/gfx/threaded/ThreadedDisplayList.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/threaded/GfxCommandStream.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"
#include "runtime/gfx/threaded/GfxRecordingContext.h"

#include <cstring>

namespace
{
// The fog block as recorded. UpdateClientState checks for this many bytes and then copies a whole
// GfxFogParams, so the two sizes have to agree.
const int kFogBytes = 32;
// The leading part of a TextureBindingRecord, which travels without the matrix. A matrix patch of
// the same texture sits directly behind it, at offset + 16.
const int kBindingBytes = 16;
const int kMatrixBytes = 64;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A patch with storage points at the live value. Without it the name is looked up at each play,
// and a property nobody has set counts as 0.
float CurrentFloat(const GpuProgramValuePatch& patch)
{
    if (patch.storage != nullptr)
        return *static_cast<const float*>(patch.storage);
    Tintwork::PropertySource source;
    const float* value = Tintwork::LookupFloat(nullptr, patch.name, &source);
    return value != nullptr ? *value : 0.0f;
}

Vector4f CurrentVector(const GpuProgramValuePatch& patch)
{
    if (patch.storage != nullptr)
        return *static_cast<const Vector4f*>(patch.storage);
    Tintwork::PropertySource source;
    const Vector4f* value = Tintwork::LookupVector(nullptr, patch.name, &source);
    return value != nullptr ? *value : Vector4f(0, 0, 0, 0);
}

// Copies the value out rather than returning a pointer, so the identity can stand in for a matrix
// that was not found.
void CurrentMatrix(const GpuProgramValuePatch& patch, float out[16])
{
    const float* value = nullptr;
    if (patch.storage != nullptr)
    {
        value = static_cast<const float*>(patch.storage);
    }
    else
    {
        Tintwork::PropertySource source;
        int count = 0;
        value = Tintwork::LookupFloatArray(nullptr, patch.name, 16, &count, &source);
        // A shorter array (a 3 x 3 matrix) is not a matrix of this kind.
        if (count < 16)
            value = nullptr;
    }
    memcpy(out, value != nullptr ? value : kIdentity, sizeof(kIdentity));
}

int32_t CurrentBuffer(const GpuProgramValuePatch& patch)
{
    if (patch.storage != nullptr)
        return *static_cast<const int32_t*>(patch.storage);
    Tintwork::PropertySource source;
    const int32_t* value = Tintwork::LookupBuffer(nullptr, patch.name, &source);
    return value != nullptr ? *value : 0;
}

TextureBindingRecord CurrentBinding(const GpuProgramTexturePatch& patch)
{
    // Zeroed first, so a patch without an entry yields a defined, all-zero record and not stack
    // contents.
    TextureBindingRecord record{};
    if (patch.entry != nullptr)
        patch.entry->PrepareBinding(patch.shaderIndex, patch.matrixName, nullptr, &record);
    return record;
}

// Visits every value of the data in patch order with (bytes, size, offset in data).
template<class Visit>
void ForEachPatchValue(const GpuProgramPatchSet& patches, Visit&& visit)
{
    // The values go out bare, with no tags or offsets between them. ReadPatchValues therefore has
    // to walk the same tables in the same order with the same sizes; a change to one needs the
    // same change in the other.
    for (const GpuProgramValuePatch& patch : patches.floats)
    {
        float value = CurrentFloat(patch);
        visit(&value, 4, patch.offset, false);
    }
    for (const GpuProgramValuePatch& patch : patches.vectors)
    {
        Vector4f value = CurrentVector(patch);
        visit(&value, 16, patch.offset, false);
    }
    for (const GpuProgramValuePatch& patch : patches.matrices)
    {
        float value[16];
        CurrentMatrix(patch, value);
        visit(value, kMatrixBytes, patch.offset, false);
    }
    for (const GpuProgramTexturePatch& patch : patches.textures)
    {
        // Looked up once for both parts, because the matrix comes out of the same record. With
        // both flags set at offset 100, the binding fills bytes 100 to 115 and the matrix 116 to
        // 179; a part whose flag is clear is left out altogether.
        TextureBindingRecord record = CurrentBinding(patch);
        if (patch.flags & GpuProgramTexturePatch::kTextureCanChange)
            visit(&record, kBindingBytes, patch.offset, true);
        if (patch.flags & GpuProgramTexturePatch::kMatrixCanChange)
            visit(record.matrix, kMatrixBytes, patch.offset + kBindingBytes, false);
    }
    for (const GpuProgramValuePatch& patch : patches.buffers)
    {
        int32_t value = CurrentBuffer(patch);
        visit(&value, 4, patch.offset, false);
    }
}

// A binding keeps the identity-matrix flag it was recorded with.
void StoreValue(uint8_t* data, int dataSize, const void* value, int size, int offset, bool binding)
{
    // A value that does not fit whole is dropped and the data stays as recorded: a 64-byte matrix
    // at offset 100 in 160 bytes would end at 164.
    if (offset < 0 || offset + size > dataSize)
        return;
    // The flags word lies 4 bytes into the binding and has to be saved before the copy below
    // overwrites it.
    uint32_t recordedFlags = 0;
    if (binding)
        memcpy(&recordedFlags, data + offset + 4, 4);
    memcpy(data + offset, value, (size_t)size);
    if (binding)
    {
        uint32_t flags;
        memcpy(&flags, data + offset + 4, 4);
        // Every other flag comes from the current value. If the recording had the identity bit set
        // and the new binding has it clear, the stored word has it set.
        flags = (flags & ~TextureBindingRecord::kIdentityMatrix) | (recordedFlags & TextureBindingRecord::kIdentityMatrix);
        memcpy(data + offset + 4, &flags, 4);
    }
}

// Picks the patches that start inside the fog block and rebases them onto a copy of that block.
// With the block at 200 and a shift of -200, a patch at 208 moves to 8, while one at 232 lies past
// the end and is left out.
void CopyPatchesInRange(const DynamicArray<GpuProgramValuePatch>& from, DynamicArray<GpuProgramValuePatch>& to,
                        int begin, int shift)
{
    for (const GpuProgramValuePatch& patch : from)
    {
        if (patch.offset >= begin && patch.offset < begin + kFogBytes)
        {
            GpuProgramValuePatch moved = patch;
            moved.offset += shift;
            to.push_back(moved);
        }
    }
}

// Copies instead of swapping, so the recording context keeps its table storage for the next
// capture.
template<class T>
void CopyArray(const DynamicArray<T>& from, DynamicArray<T>& to)
{
    to.clear();
    to.reserve(from.size());
    for (const T& value : from)
        to.push_back(value);
}
} // namespace

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, int length, GfxRecordingContext& context)
    : GfxDisplayList(kMemGfxDevice)
{
    // The swap moves the references without changing any count and leaves the context with an
    // empty vector. It has to come before the context's Reset(), which clears the vector without
    // releasing anything.
    m_CalledLists.swap(context.calledLists);
    if (length > 0 && bytes != nullptr)
    {
        m_Commands.data.resize((size_t)length);
        memcpy(m_Commands.data.data(), bytes, (size_t)length);
    }
    CopyArray(context.patches.floats, m_Commands.patches.floats);
    CopyArray(context.patches.vectors, m_Commands.patches.vectors);
    CopyArray(context.patches.matrices, m_Commands.patches.matrices);
    CopyArray(context.patches.buffers, m_Commands.patches.buffers);
    CopyArray(context.patches.textures, m_Commands.patches.textures);
    m_ShadersSet = context.shadersSet;
    memcpy(m_StageFlags, context.stageFlags, sizeof(m_StageFlags));
    m_FogOffset = context.fogOffset;
    // Both negative marks fail this test and the next one, so they stay in m_FogOffset as
    // recorded.
    if (context.fogOffset >= 0 && context.fogOffset + kFogBytes <= length)
    {
        const int begin = context.fogOffset;
        m_ClientCopy.data.resize(kFogBytes);
        memcpy(m_ClientCopy.data.data(), static_cast<const uint8_t*>(bytes) + begin, kFogBytes);
        CopyPatchesInRange(context.patches.floats, m_ClientCopy.patches.floats, begin, -begin);
        CopyPatchesInRange(context.patches.vectors, m_ClientCopy.patches.vectors, begin, -begin);
        CopyPatchesInRange(context.patches.matrices, m_ClientCopy.patches.matrices, begin, -begin);
        CopyPatchesInRange(context.patches.buffers, m_ClientCopy.patches.buffers, begin, -begin);
        // From here on the offset counts within the client copy, no longer within the commands.
        m_FogOffset = 0;
    }
    else if (context.fogOffset >= 0)
    {
        // A block that runs past the end of the bytes counts as no fog command, so a play leaves
        // the client's fog mirror alone.
        m_FogOffset = kFogOffsetNone;
    }
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    // Gives back the one reference held for each called list; until then the nested lists outlive
    // this one.
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release();
}

void ThreadedDisplayList::Call()
{
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&CurrentGfxDevice());
    if (client == nullptr)
    {
        LogString(kLogModeError, "A display list can only be played on the recording device client");
        return;
    }
    CallOn(*client);
}

void ThreadedDisplayList::CallOn(GfxDeviceClient& client)
{
    client.PlayDisplayList(*this);
    UpdateClientState(client);
}

void ThreadedDisplayList::WritePatchValues(const DisplayListData& data, StreamQueue& queue)
{
    ForEachPatchValue(data.patches, [&](const void* value, int size, int, bool) {
        GfxStream::WriteBytes(queue, value, size);
    });
}

void ThreadedDisplayList::ApplyPatches(DisplayListData& data)
{
    uint8_t* bytes = data.data.data();
    const int size = (int)data.data.size();
    ForEachPatchValue(data.patches, [&](const void* value, int valueSize, int offset, bool binding) {
        StoreValue(bytes, size, value, valueSize, offset, binding);
    });
}

// Runs through the list's own patch tables to know what comes next: two floats and a vector take 4
// + 4 + 16 = 24 bytes off the queue. Each value is consumed even if StoreValue then drops it,
// which keeps the stream in step for the following command.
void ThreadedDisplayList::ReadPatchValues(StreamQueue& queue)
{
    uint8_t* bytes = m_Commands.data.data();
    const int size = (int)m_Commands.data.size();
    auto take = [&](int valueSize, int offset, bool binding) {
        if (const uint8_t* value = GfxStream::ReadBytes(queue, valueSize))
            StoreValue(bytes, size, value, valueSize, offset, binding);
    };
    const GpuProgramPatchSet& patches = m_Commands.patches;
    for (const GpuProgramValuePatch& patch : patches.floats)
        take(4, patch.offset, false);
    for (const GpuProgramValuePatch& patch : patches.vectors)
        take(16, patch.offset, false);
    for (const GpuProgramValuePatch& patch : patches.matrices)
        take(kMatrixBytes, patch.offset, false);
    for (const GpuProgramTexturePatch& patch : patches.textures)
    {
        if (patch.flags & GpuProgramTexturePatch::kTextureCanChange)
            take(kBindingBytes, patch.offset, true);
        if (patch.flags & GpuProgramTexturePatch::kMatrixCanChange)
            take(kMatrixBytes, patch.offset + kBindingBytes, false);
    }
    for (const GpuProgramValuePatch& patch : patches.buffers)
        take(4, patch.offset, false);
}

// Works on the small client copy only. The command bytes are left out of it because the worker
// writes into them in ReadPatchValues.
void ThreadedDisplayList::UpdateClientState(GfxDeviceClient& client)
{
    // Patched before the fog is read below, so the mirror gets the values of this play and not
    // those of the recording or of an earlier play.
    if (!m_ClientCopy.data.empty())
        ApplyPatches(m_ClientCopy);
    if (m_FogOffset == kFogOffsetOff)
    {
        client.MirrorFogOff();
    }
    else if (m_FogOffset >= 0 && m_FogOffset + kFogBytes <= (int)m_ClientCopy.data.size())
    {
        GfxFogParams fog;
        memcpy(&fog, m_ClientCopy.data.data() + m_FogOffset, sizeof(fog));
        client.MirrorFog(fog);
    }
    // A list that set no shaders leaves the client's stage flags as they were.
    if (m_ShadersSet)
        client.MirrorStageFlags(m_StageFlags);
}
