// The OpenGL ES 3.0 data buffers and their pool.
#include "runtime/gfx/gles/DataBufferGLES30.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/VBOGLES30.h"

#include <algorithm>
#include <cstring>

namespace
{
// Wraps GL buffer objects and recycles them through a pool that holds back recently used ones.
// AcquireBuffer takes a free buffer of the right kind and size or makes one; Release sends it back
// through ReturnBuffer, either to the in-flight list or to the free maps, which are sorted by
// size. AdvanceFrame moves finished buffers from the first to the second and now and then deletes
// idle ones. Storage comes separately from the GL name, at the first upload, map or EnsureStorage.
// Each buffer points at its pool, so a retired pool lives on until its last buffer is gone.
struct BindingInfo
{
    GLenum target;
    GLenum usage;
};

// The constructor indexes this table with the binding, so the rows must keep the order of the
// DataBufferBinding values.
const BindingInfo kBindings[kDataBufferBindingCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
    {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

// Name 5 gives the key 0xC0000005. The high bits keep small names apart from the 0xB0000000 keys
// that ConstantBufferTableGLES registers with the same tracker.
const void* TrackedBufferKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xC0000000u));
}

// Idle buffers are deleted once this score is reached: 59 frames unused for a
// small buffer, down to 9 frames for buffers of 300,000 bytes or more.
const float kPurgeScore = 59.0f;
// Size counts as extra idle frames, one per 6,000 bytes: a 60,000-byte buffer starts with 10 and
// reaches the score after 49 idle frames.
const float kPurgeBytesWeight = 0.00016666666f;
const float kPurgeBytesCap = 50.0f;
// The score is only checked on every tenth frame, so a buffer can outlast it by up to nine frames.
const uint32_t kPurgePeriod = 10;
} // namespace

DataBufferGLES30::DataBufferGLES30(DataBufferManagerGLES30& owner, int32_t size, DataBufferBinding binding)
    : m_Owner(&owner), m_Size(size), m_Binding(binding)
{
    // The unsigned comparison refuses negative values too, since they turn into very large ones.
    if (uint32_t(binding) < uint32_t(kDataBufferBindingCount))
    {
        m_Target = kBindings[binding].target;
        m_Usage = kBindings[binding].usage;
    }
    else
    {
        PrintConsole("ERROR: Invalid DataBufferGLES30 binding: %d", int(binding));
        PrintConsole("ERROR: Invalid DataBufferGLES30 usage: %d", int(binding));
        m_Target = GL_COPY_WRITE_BUFFER;
        m_Usage = GL_DYNAMIC_DRAW;
    }
    GL().glGenBuffers(1, &m_Name);
    m_Owner->NoteBufferMade();
}

DataBufferGLES30::~DataBufferGLES30()
{
    // Withdraws the name the storage was registered under, whatever m_Name holds by now.
    if (m_TrackedName != 0)
        UnregisterTrackedAllocation(TrackedBufferKey(m_TrackedName));
    if (m_Name != 0)
    {
        // GL may give a deleted name to a new buffer, so the vertex attribute record of it has to
        // go first.
        ForgetVertexAttribBufferGLES30(m_Name);
        GL().glDeleteBuffers(1, &m_Name);
    }
    // Last: a retired pool may free itself here.
    m_Owner->NoteBufferGone();
}

void DataBufferGLES30::Unbind()
{
    GL().glBindBuffer(m_Target, 0);
    // The draws skip binding an index buffer GL already holds.
    if (m_Target == GL_ELEMENT_ARRAY_BUFFER)
        NoteElementBufferUnboundGLES30();
}

void DataBufferGLES30::Release()
{
    m_Owner->ReturnBuffer(this);
}

bool DataBufferGLES30::IsInFlight() const
{
    // A buffer used in frame 10 counts as in flight during frames 10 and 11 and is free from frame
    // 12.
    return m_Owner->GetFrame() - m_UsedFrame < 2u;
}

// Replaces the whole store, so earlier contents are lost; with null data the new contents are
// undefined until written.
void DataBufferGLES30::RecreateStorage(int32_t size, const void* data)
{
    GL().glBindBuffer(m_Target, m_Name);
    GL().glBufferData(m_Target, size, data, m_Usage);
    Unbind();
    RecordStorage(size);
}

void DataBufferGLES30::RecordStorage(int32_t size)
{
    m_Size = size;
    m_CreatedFrame = m_Owner->GetFrame();
    m_Allocated = 1;
    // The tracker key depends on the name alone, so the record of the old size must go before the
    // same name is registered again.
    if (m_TrackedName != 0)
        UnregisterTrackedAllocation(TrackedBufferKey(m_TrackedName));
    m_TrackedName = m_Name;
    if (m_TrackedName != 0)
        RegisterTrackedAllocation(TrackedBufferKey(m_TrackedName), size_t(std::max(size, 0)), this, __FILE__,
                                  __LINE__);
}

// Storage grows but never shrinks here: with 1,000 bytes allocated, a request for 800 changes
// nothing, while one for 1,200 makes a new store and drops the contents.
void DataBufferGLES30::EnsureStorage(int32_t size)
{
    if (!m_Allocated || m_Size < size)
        RecreateStorage(size, nullptr);
}

void DataBufferGLES30::Upload(int32_t offset, int32_t length, const void* data)
{
    if (!m_Allocated)
    {
        // A first upload that covers the whole buffer creates and fills the store in one call. A
        // partial one needs the store made first, because neither mapping nor glBufferSubData
        // creates any.
        if (offset == 0 && length == m_Size)
        {
            RecreateStorage(length, data);
            return;
        }
        RecreateStorage(m_Size, nullptr);
    }
    GL().glBindBuffer(m_Target, m_Name);
    if (GetGfxCaps().respecifyBuffers)
    {
        // Invalidation discards the whole store, not just the mapped range, and the unsynchronized
        // flag means GL does not wait for draws still reading it.
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        if (void* mapped = GL().glMapBufferRange(m_Target, offset, length, access))
        {
            memcpy(mapped, data, size_t(std::max(length, 0)));
            GL().glUnmapBuffer(m_Target);
        }
    }
    else
        GL().glBufferSubData(m_Target, offset, length, data);
    Unbind();
    m_UpdatedFrame = m_Owner->GetFrame();
}

void DataBufferGLES30::MarkUpdated()
{
    m_UpdatedFrame = m_Owner->GetFrame();
}

void* DataBufferGLES30::Map(int32_t offset, int32_t length, uint32_t access)
{
    if (!m_Allocated)
        RecreateStorage(m_Size, nullptr);
    GL().glBindBuffer(m_Target, m_Name);
    void* mapped = GL().glMapBufferRange(m_Target, offset, length, access);
    // A mapping belongs to the buffer object, not to the target, so the pointer stays valid after
    // unbinding. FlushMappedRange and Unmap bind the buffer again because their GL calls act on
    // whatever the target holds.
    Unbind();
    return mapped;
}

// The offset counts from the start of the mapped range, not of the buffer: after a map at 256,
// offset 0 means byte 256. GL accepts the call only if the range was mapped with
// GL_MAP_FLUSH_EXPLICIT_BIT.
void DataBufferGLES30::FlushMappedRange(int32_t offset, int32_t length)
{
    GL().glBindBuffer(m_Target, m_Name);
    GL().glFlushMappedBufferRange(m_Target, offset, length);
    Unbind();
}

void DataBufferGLES30::Unmap()
{
    GL().glBindBuffer(m_Target, m_Name);
    GL().glUnmapBuffer(m_Target);
    Unbind();
    m_UpdatedFrame = m_Owner->GetFrame();
}

namespace
{
// Head of a chain of pools linked through m_PreviousCurrent; null makes Instance fall back to its
// own pool.
DataBufferManagerGLES30* gCurrentPool = nullptr;
} // namespace

DataBufferManagerGLES30& DataBufferManagerGLES30::Instance()
{
    if (gCurrentPool != nullptr)
        return *gCurrentPool;
    // Lives until the process ends: buffers still held point back at it.
    static DataBufferManagerGLES30* deviceless = QORTA_NEW(DataBufferManagerGLES30, kMemGfxDevice)();
    return *deviceless;
}

DataBufferManagerGLES30::~DataBufferManagerGLES30()
{
    DestroyHeld(true);
}

void DataBufferManagerGLES30::DestroyHeld(bool deleteNames)
{
    // While this is set, NoteBufferGone does not delete the pool, so destroying the last buffer
    // cannot free the containers being walked.
    m_Destroying = true;
    for (DataBufferGLES30* buffer : m_InFlight)
    {
        if (!deleteNames)
            buffer->ForgetName();
        DestroyBuffer(buffer);
    }
    m_InFlight.clear();
    for (auto& kind : m_FreeByKind)
    {
        for (auto& entry : kind)
        {
            if (!deleteNames)
                entry.second->ForgetName();
            DestroyBuffer(entry.second);
        }
        kind.clear();
    }
    m_Destroying = false;
}

void DataBufferManagerGLES30::BecomeCurrent()
{
    // Without this check a repeated call would link the pool to itself, and the walk in Retire
    // would never end.
    if (gCurrentPool == this)
        return;
    m_PreviousCurrent = gCurrentPool;
    gCurrentPool = this;
}

void DataBufferManagerGLES30::Retire(bool contextCurrent)
{
    // Devices may end in any order: the pools made after this one skip it.
    if (gCurrentPool == this)
        gCurrentPool = m_PreviousCurrent;
    // With a chain C, B, A, retiring B makes C point at A.
    for (DataBufferManagerGLES30* pool = gCurrentPool; pool != nullptr; pool = pool->m_PreviousCurrent)
    {
        if (pool->m_PreviousCurrent == this)
            pool->m_PreviousCurrent = m_PreviousCurrent;
    }
    m_PreviousCurrent = nullptr;
    DestroyHeld(contextCurrent);
    // Only buffers still held by callers are left now. If there are none the pool goes at once,
    // otherwise NoteBufferGone deletes it with the last one.
    m_Retired = true;
    if (m_LiveBuffers == 0)
        QORTA_DELETE(this, kMemGfxDevice);
}

void DataBufferManagerGLES30::NoteBufferGone()
{
    --m_LiveBuffers;
    if (m_Retired && !m_Destroying && m_LiveBuffers == 0)
        QORTA_DELETE(this, kMemGfxDevice);
}

void DataBufferManagerGLES30::DestroyBuffer(DataBufferGLES30* buffer)
{
    QORTA_DELETE(buffer, kMemGfxDevice);
}

namespace
{
bool IsPooledKind(DataBufferBinding binding)
{
    return uint32_t(binding) < uint32_t(kDataBufferBindingCount);
}
} // namespace

DataBufferGLES30* DataBufferManagerGLES30::AcquireBuffer(int32_t size, DataBufferBinding binding)
{
    // A kind outside the table has no free list: the buffer is made afresh
    // (reporting the kind) and deleted when it comes back.
    if (!IsPooledKind(binding))
        return QORTA_NEW(DataBufferGLES30, kMemGfxDevice)(*this, size, binding);
    auto& free = m_FreeByKind[binding];
    auto found = free.lower_bound(size);
    // Takes the smallest buffer that fits, if it is under twice the request: 1,000 accepts 1,000
    // to 1,999 bytes. The 64-bit product keeps large sizes from overflowing.
    if (found != free.end() && int64_t(found->first) < 2 * int64_t(size))
    {
        FreeMap::node_type node = free.extract(found);
        DataBufferGLES30* buffer = node.mapped();
        // The emptied map node is kept so that InsertFree can file a buffer without a new
        // allocation.
        m_SpareNodes.push_back(std::move(node));
        return buffer;
    }
    return QORTA_NEW(DataBufferGLES30, kMemGfxDevice)(*this, size, binding);
}

void DataBufferManagerGLES30::InsertFree(DataBufferGLES30* buffer)
{
    if (!IsPooledKind(buffer->GetBinding()))
    {
        DestroyBuffer(buffer);
        return;
    }
    // Equal keys go after the present ones: first released, first reused.
    FreeMap& free = m_FreeByKind[buffer->GetBinding()];
    if (m_SpareNodes.empty())
    {
        free.emplace(buffer->GetSize(), buffer);
        return;
    }
    FreeMap::node_type node = std::move(m_SpareNodes.back());
    m_SpareNodes.pop_back();
    // A key may change only while its node is outside the map. The size is read afresh because the
    // storage may have been recreated since the buffer was acquired.
    node.key() = buffer->GetSize();
    node.mapped() = buffer;
    free.insert(std::move(node));
}

void DataBufferManagerGLES30::ReturnBuffer(DataBufferGLES30* buffer)
{
    if (m_Retired)
    {
        // May free this pool: nothing of it is touched afterwards.
        buffer->ForgetName();
        DestroyBuffer(buffer);
        return;
    }
    if (buffer->IsInFlight())
        m_InFlight.push_back(buffer);
    else
        InsertFree(buffer);
}

void DataBufferManagerGLES30::AdvanceFrame()
{
    // The count moves first, so the in-flight test sees the new frame, and buffers recycled now
    // are already in the free maps when the purge runs.
    ++m_Frame;
    RecycleFinished();
    if (m_Frame % kPurgePeriod == 0)
        PurgeIdle();
}

void DataBufferManagerGLES30::RecycleFinished()
{
    size_t i = 0;
    while (i < m_InFlight.size())
    {
        DataBufferGLES30* buffer = m_InFlight[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved buffer is tested next; the
        // list keeps no order.
        m_InFlight[i] = m_InFlight.back();
        m_InFlight.pop_back();
        InsertFree(buffer);
    }
}

void DataBufferManagerGLES30::PurgeIdle()
{
    for (auto& kind : m_FreeByKind)
    {
        for (auto entry = kind.begin(); entry != kind.end();)
        {
            DataBufferGLES30* buffer = entry->second;
            // Idle time counts from the last use, not from the release, so time spent in the
            // in-flight list is included.
            const float idle = float(m_Frame - buffer->GetUsedFrame());
            const float score = idle + std::min(float(buffer->GetSize()) * kPurgeBytesWeight, kPurgeBytesCap);
            if (score >= kPurgeScore)
            {
                // The entry leaves the map before its buffer is destroyed, and erase gives the
                // next position to go on from.
                entry = kind.erase(entry);
                DestroyBuffer(buffer);
            }
            else
                ++entry;
        }
    }
}

void DataBufferManagerGLES30::ForgetAll()
{
    // Drops the pooled buffers without deleting their GL names; buffers that callers still hold
    // are not touched.
    DestroyHeld(false);
}
