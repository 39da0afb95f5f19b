// GL buffer objects of the OpenGL ES 3.0 back end (vertex, index,
// transform-feedback and uniform data) and the pool that hands them out and
// takes them back. The pool recycles buffers by kind and size so that
// streaming data does not create GL buffers every frame, and keeps a buffer
// that was drawn from in the current or the previous frame out of reuse until
// two more frames have closed. Each device has a pool of its own, which ends
// with it: its GL names belong to that device's context. Everything runs on
// the thread that owns the context; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Kind of a buffer: fixes its GL target and usage hint.
enum DataBufferBinding : int32_t
{
    kDataBufferVertexStatic = 0,
    kDataBufferVertexDynamic = 1,
    kDataBufferTransformFeedback = 2,
    kDataBufferIndexStatic = 3,
    kDataBufferIndexDynamic = 4,
    kDataBufferUniformStatic = 5,
    kDataBufferUniformDynamic = 6,
    kDataBufferBindingCount = 7
};

class DataBufferManagerGLES30;

class DataBufferGLES30
{
public:
    // Generates the GL name; storage is made by the first write.
    DataBufferGLES30(DataBufferManagerGLES30& owner, int32_t size, DataBufferBinding binding);
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // The name died with its context: the destructor then deletes nothing.
    void ForgetName() { m_Name = 0; }
    // Hands the buffer back to its pool, which owns it from then on.
    void Release();
    // Drawn from in the pool's current or previous frame.
    bool IsInFlight() const;

    void Allocate(int32_t size) { RecreateStorage(size, nullptr); }
    void RecreateStorage(int32_t size, const void* data);
    void RecordStorage(int32_t size);
    // Recreates (discarding the contents) only when missing or too small.
    void EnsureStorage(int32_t size);
    // Writes a range; a fresh buffer written whole gets its storage with the data.
    void Upload(int32_t offset, int32_t length, const void* data);
    void MarkUpdated();
    void* Map(int32_t offset, int32_t length, uint32_t access);
    void FlushMappedRange(int32_t offset, int32_t length);
    void Unmap();
    // Users stamp the buffer after every draw or feedback pass that touches it
    // (inline below the pool: each draw stamps its buffers).
    inline void MarkUsed();

    uint32_t GetName() const { return m_Name; }
    int32_t GetSize() const { return m_Size; }
    DataBufferBinding GetBinding() const { return m_Binding; }
    uint32_t GetTarget() const { return m_Target; }
    uint32_t GetUsage() const { return m_Usage; }
    bool IsAllocated() const { return m_Allocated != 0; }
    uint32_t GetCreatedFrame() const { return m_CreatedFrame; }
    uint32_t GetUpdatedFrame() const { return m_UpdatedFrame; }
    uint32_t GetUsedFrame() const { return m_UsedFrame; }

private:
    // Every write leaves the buffer's target unbound.
    void Unbind();

    DataBufferManagerGLES30* m_Owner;
    uint32_t m_Name = 0;
    int32_t m_Size;
    DataBufferBinding m_Binding;
    uint32_t m_Target;
    uint32_t m_Usage;
    uint8_t m_Allocated = 0;
    uint32_t m_CreatedFrame = 0;
    uint32_t m_UpdatedFrame = 0;
    uint32_t m_UsedFrame = 0;
    // The name the memory tracker holds this buffer's storage under (0: none);
    // kept apart from the name so a forgotten buffer still leaves the tracker.
    uint32_t m_TrackedName = 0;
};

class DataBufferManagerGLES30
{
public:
    // The pool of the newest OpenGL ES 3.0 device still alive; with none, a
    // process-wide one made on first use.
    static DataBufferManagerGLES30& Instance();

    DataBufferManagerGLES30() = default;
    ~DataBufferManagerGLES30();
    DataBufferManagerGLES30(const DataBufferManagerGLES30&) = delete;
    DataBufferManagerGLES30& operator=(const DataBufferManagerGLES30&) = delete;

    // A buffer of the kind (0..6) holding at least size and less than twice
    // it: a pooled one as it was left, else a new one of exactly size.
    DataBufferGLES30* AcquireBuffer(int32_t size, DataBufferBinding binding);
    void ReturnBuffer(DataBufferGLES30* buffer);
    // The device's frame end: counts the frame, frees what the GPU is done
    // with and, every tenth frame, deletes buffers idle for long.
    void AdvanceFrame();
    void RecycleFinished();
    void PurgeIdle();
    // After the context was lost: frees every pooled buffer without GL calls.
    void ForgetAll();

    // Makes the pool the one Instance gives until it retires (its device's start).
    void BecomeCurrent();
    // Its device's end: the buffers the pool holds are deleted (their context
    // is current) or forgotten (it is gone), and the pool frees itself as soon
    // as no buffer it made is left. A buffer still held elsewhere is
    // forgotten, not pooled, when it comes back: its name may belong to a
    // context that no longer exists, or to another object of the next one.
    void Retire(bool contextCurrent);
    // Buffers made by the pool and not yet destroyed, pooled or held.
    size_t LiveCount() const { return m_LiveBuffers; }

    uint32_t GetFrame() const { return m_Frame; }
    size_t InFlightCount() const { return m_InFlight.size(); }
    size_t FreeCount(DataBufferBinding binding) const { return m_FreeByKind[binding].size(); }

private:
    friend class DataBufferGLES30;
    void InsertFree(DataBufferGLES30* buffer);
    static void DestroyBuffer(DataBufferGLES30* buffer);
    // Held buffers all destroyed, forgetting their names unless told to delete them.
    void DestroyHeld(bool deleteNames);
    void NoteBufferMade() { ++m_LiveBuffers; }
    void NoteBufferGone();

    uint32_t m_Frame = 0;
    size_t m_LiveBuffers = 0;
    bool m_Retired = false;
    // Set while the pool destroys what it holds: those buffers' ends must
    // not free it in the middle.
    bool m_Destroying = false;
    // The pool that was current before this one became so.
    DataBufferManagerGLES30* m_PreviousCurrent = nullptr;
    std::vector<DataBufferGLES30*> m_InFlight;
    // multimap keeps equal sizes in insertion order: first released, first reused.
    using FreeMap = std::multimap<int32_t, DataBufferGLES30*>;
    FreeMap m_FreeByKind[kDataBufferBindingCount];
    // Map nodes of taken entries, reused by later insertions: acquiring and
    // releasing every frame then allocates nothing.
    std::vector<FreeMap::node_type> m_SpareNodes;
};

void DataBufferGLES30::MarkUsed()
{
    m_UsedFrame = m_Owner->GetFrame();
}
