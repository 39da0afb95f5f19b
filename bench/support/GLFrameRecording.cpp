// A recording thunk per table index packs the call's arguments into a
// record, copies the bytes it hands over and forwards it; a replay thunk of
// the same index unpacks the record into the same call. Pointer arguments
// are told apart by type: a pointer the driver writes through gets scratch
// bytes, a pointer the driver reads gets the recorded bytes where the call is
// known to hand some over, and is an offset into a bound buffer otherwise.
#include "bench/support/GLFrameRecording.h"

#include "runtime/gfx/gles/GLEntryPoints.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace
{
// The Record thunks are plain functions with no object of their own, so they find the active
// recording here. Null outside Begin and End, and Begin asserts that no other recording is active.
GLFrameRecording* gRecording = nullptr;
// The driver's functions by table index, filled by Begin. End leaves them in place, so a Record
// thunk reached through a stale table pointer still forwards its call.
void* gForward[kGLFunctionCount];

// Copies the value's bytes instead of converting it, so 1.0f keeps its bit pattern and a 32-bit -1
// is not sign-extended to 64 bits. Whoever reads a slot has to copy out the same width, as Unpack
// and the lambdas in BeforeForward do.
template<class T>
uint64_t Pack(T value)
{
    uint64_t bits = 0;
    if constexpr (std::is_pointer_v<T>)
        bits = reinterpret_cast<uintptr_t>(value);
    else
    {
        static_assert(sizeof(T) <= sizeof(bits));
        std::memcpy(&bits, &value, sizeof(T));
    }
    return bits;
}

template<class T>
T Unpack(const GLFrameRecording& recording, const GLRecordedCall& call, int slot)
{
    if constexpr (std::is_pointer_v<T>)
    {
        using Pointee = std::remove_pointer_t<T>;
        // Tested first, because a slot with captured bytes or a client block must not fall through
        // to its recorded address, which was only good while the frame was recorded.
        if (slot == call.dataSlot)
            return call.clientBlock >= 0 ? reinterpret_cast<T>(recording.ClientBlock(call.clientBlock))
                                         : reinterpret_cast<T>(const_cast<uint8_t*>(recording.Data(call)));
        // A pointer to non-const is an output. The exception is glReadPixels into a bound pack
        // buffer, where the same argument is an offset and has to be passed on as recorded.
        if (!std::is_const_v<Pointee> && !call.outputsAreOffsets)
            return reinterpret_cast<T>(recording.Scratch());
        // What is left is a null pointer or an offset into a bound buffer, both of which replay as
        // the recorded number.
        return reinterpret_cast<T>(static_cast<uintptr_t>(call.arguments[slot]));
    }
    else
    {
        T value;
        std::memcpy(&value, &call.arguments[slot], sizeof(T));
        return value;
    }
}

template<int Index, class Function>
struct Thunks;

// Takes the function pointer type apart, so that one template yields a Record and a Replay with
// the exact signature of each table entry.
template<int Index, class Result, class... Arguments>
struct Thunks<Index, Result(GL_APIENTRY*)(Arguments...)>
{
    using Function = Result(GL_APIENTRY*)(Arguments...);
    static_assert(sizeof...(Arguments) <= GLRecordedCall::kMaxArguments);

    // The steps keep this order because BeforeForward reads client memory and mapped ranges while
    // they are still valid, which a mapping no longer is once glUnmapBuffer has run. AfterForward
    // needs the driver's result.
    static Result GL_APIENTRY Record(Arguments... arguments)
    {
        const Function forward = reinterpret_cast<Function>(gForward[Index]);
        GLFrameRecording* recording = gRecording;
        // Without a recording, or on another thread, the call goes straight to the driver and no
        // record is made.
        if (recording == nullptr || !recording->OnRecordingThread())
        {
            if (recording != nullptr)
                recording->MarkUnreplayable("GL calls on another thread");
            return forward(arguments...);
        }
        // Slots beyond the function's own arguments are zero, so AddCall can copy the full array.
        const uint64_t packed[GLRecordedCall::kMaxArguments] = {Pack(arguments)...};
        // An index and not a pointer, since later calls can move the vector's storage.
        const size_t call = recording->AddCall(Index, packed, &Replay);
        recording->BeforeForward(call);
        if constexpr (std::is_void_v<Result>)
        {
            forward(arguments...);
            recording->AfterForward(call, 0);
        }
        else
        {
            const Result result = forward(arguments...);
            recording->AfterForward(call, Pack(result));
            return result;
        }
    }

    // Has the same signature for every function, so a record can hold a pointer to it; the index
    // sequence then pairs each argument type with its slot.
    static void Replay(const GLFrameRecording& recording, const GLRecordedCall& call)
    {
        Call(recording, call, std::index_sequence_for<Arguments...>());
    }

    template<size_t... Slots>
    static void Call(const GLFrameRecording& recording, const GLRecordedCall& call, std::index_sequence<Slots...>)
    {
        const Function forward = reinterpret_cast<Function>(recording.Forward(Index));
        // Writes through a mapped pointer are not GL calls, so their bytes were captured when the
        // range was flushed or unmapped. They have to be in the replay's mapping before the same
        // call goes to the driver.
        if constexpr (Index == kGLFunction_glUnmapBuffer || Index == kGLFunction_glFlushMappedBufferRange)
            if (call.dataSlot == GLRecordedCall::kIntoMapping)
            {
                const GLenum target = GLenum(call.arguments[0]);
                // A flush offset counts from the start of the mapped range, not of the buffer, so
                // it can be added to the mapped pointer directly. An unmap carries the whole
                // range, from 0.
                const size_t offset = Index == kGLFunction_glFlushMappedBufferRange ? size_t(call.arguments[1]) : 0;
                if (uint8_t* mapped = recording.ReplayMapping(target))
                    std::memcpy(mapped + offset, recording.Data(call), call.dataSize);
            }
        if constexpr (std::is_void_v<Result>)
            forward(Unpack<Arguments>(recording, call, int(Slots))...);
        else
        {
            const Result result = forward(Unpack<Arguments>(recording, call, int(Slots))...);
            // The driver may map at another address than it did in the recorded frame, so the new
            // pointer is kept for the flush or unmap that follows.
            if constexpr (Index == kGLFunction_glMapBufferRange)
                recording.ReplayMapping(GLenum(call.arguments[0])) = static_cast<uint8_t*>(result);
            else
                (void)result;
        }
        // The pointer is dead after the unmap; a null one makes a later flush or unmap skip its
        // copy.
        if constexpr (Index == kGLFunction_glUnmapBuffer)
            recording.ReplayMapping(GLenum(call.arguments[0])) = nullptr;
    }
};

// 0 for a format not listed, which carries through TexelBytes and makes the recording
// unreplayable.
int Components(GLenum format)
{
    switch (format)
    {
    case GL_RGBA:
    case GL_RGBA_INTEGER:
    case GL_BGRA_EXT:
        return 4;
    case GL_RGB:
    case GL_RGB_INTEGER:
        return 3;
    case GL_RG:
    case GL_RG_INTEGER:
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RED:
    case GL_RED_INTEGER:
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        return 1;
    default:
        return 0;
    }
}

// Bytes of one texel as unpacked, 0 for a layout not followed here.
size_t TexelBytes(GLenum format, GLenum type)
{
    const size_t components = size_t(Components(format));
    switch (type)
    {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return components;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
    case GL_HALF_FLOAT_OES:
        return components * 2;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        return components * 4;
    // Packed types hold a whole texel in one value, so the format's component count plays no part:
    // GL_RGB with 5_6_5 takes 2 bytes, where GL_RGB with GL_UNSIGNED_BYTE takes 3.
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case GL_UNSIGNED_INT_24_8:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
    case GL_UNSIGNED_INT_5_9_9_9_REV:
        return 4;
    default:
        return 0;
    }
}

// Any type other than the two wider ones counts as one-byte indices.
size_t IndexBytes(GLenum type)
{
    return type == GL_UNSIGNED_INT ? 4 : type == GL_UNSIGNED_SHORT ? 2 : 1;
}

// A replay throws away the names that the driver returns and passes the recorded ones, so a frame
// that creates or deletes objects would not find the same objects a second time. BeforeForward
// rules such frames out.
bool CreatesOrDeletes(int function)
{
    switch (function)
    {
    case kGLFunction_glCreateShader:
    case kGLFunction_glShaderSource:
    case kGLFunction_glCompileShader:
    case kGLFunction_glDeleteShader:
    case kGLFunction_glCreateProgram:
    case kGLFunction_glAttachShader:
    case kGLFunction_glBindAttribLocation:
    case kGLFunction_glLinkProgram:
    case kGLFunction_glDeleteProgram:
    case kGLFunction_glGenBuffers:
    case kGLFunction_glDeleteBuffers:
    case kGLFunction_glGenTextures:
    case kGLFunction_glDeleteTextures:
    case kGLFunction_glGenFramebuffers:
    case kGLFunction_glDeleteFramebuffers:
    case kGLFunction_glGenRenderbuffers:
    case kGLFunction_glDeleteRenderbuffers:
    case kGLFunction_glGenVertexArrays:
    case kGLFunction_glDeleteVertexArrays:
    case kGLFunction_glTransformFeedbackVaryings:
    case kGLFunction_glGenTransformFeedbacks:
    case kGLFunction_glDeleteTransformFeedbacks:
        return true;
    default:
        return false;
    }
}
} // namespace

// The active function table is a member of this object, so the previous table has to be back in
// place before the object goes away.
GLFrameRecording::~GLFrameRecording()
{
    if (m_Active)
        End();
}

void GLFrameRecording::Begin()
{
    assert(gRecording == nullptr && gGLFunctions != nullptr);
    m_Calls.clear();
    m_Data.clear();
    m_Unreplayable.clear();
    m_Mappings.clear();
    std::fill(std::begin(m_ClientArrays), std::end(m_ClientArrays), ClientArray{});
    m_ClientBlocks.clear();
    m_ClientCopies.clear();
    m_StartCalls.clear();
    // The pointer is kept for End to put back. The copy in m_Forward lets the recording query the
    // driver without its own calls being recorded.
    m_Previous = gGLFunctions;
    m_Forward = *gGLFunctions;
    m_Thread = std::this_thread::get_id();
    GLint alignment = 4;
    // The frame may upload textures without setting the alignment itself, so the sizes start from
    // the driver's current value.
    m_Forward.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    m_UnpackAlignment = alignment;
    // The size computed for an upload takes only the alignment into account, so any of these set
    // to other than 0 would make it wrong.
    for (const GLenum parameter : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                                   GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
    {
        GLint value = 0;
        m_Forward.glGetIntegerv(parameter, &value);
        if (value != 0)
            MarkUnreplayable("texels unpacked with rows, skips or image heights set");
    }
// For each function in the list this stores the driver's pointer in both forwarding tables, the
// Replay thunk by index, and the Record thunk in the table that the engine will call.
#define QORTA_GL_RECORD(type, name)                                                    \
    gForward[kGLFunction_##name] = reinterpret_cast<void*>(m_Forward.name);            \
    m_ForwardByIndex[kGLFunction_##name] = reinterpret_cast<void*>(m_Forward.name);    \
    m_ReplayByIndex[kGLFunction_##name] = &Thunks<kGLFunction_##name, type>::Replay; \
    m_Recording.name = &Thunks<kGLFunction_##name, type>::Record;
    QORTA_GL_FUNCTIONS(QORTA_GL_RECORD)
#undef QORTA_GL_RECORD
    gRecording = this;
    m_Active = true;
    // Comes last: from here on engine calls reach the Record thunks, which need gRecording and the
    // forwarding tables filled.
    SetActiveGLFunctions(&m_Recording);
}

// Does nothing when no recording is active, so a second call is harmless to the function table.
void GLFrameRecording::End()
{
    if (!m_Active)
        return;
    SetActiveGLFunctions(m_Previous);
    gRecording = nullptr;
    m_Active = false;
    // A mapping's bytes are captured at its unmap, or at its flushes, so one still open may have
    // writes that no record holds.
    if (!m_Mappings.empty())
        MarkUnreplayable("a buffer range still mapped at the end");
    // One block, as large as the largest known output, serves all output pointers, since the
    // replay doesn't keep what the driver writes there.
    m_Scratch.assign(m_ScratchBytes, 0);
    size_t clientBytes = 0;
    // Blocks get their places only now, because any draw may still have enlarged one. Each starts
    // on a multiple of 16: sizes 20 and 40 give offsets 0 and 32 and 80 bytes in all.
    for (ClientBlockPlace& block : m_ClientBlocks)
    {
        block.offset = clientBytes;
        clientBytes += (block.size + 15) / 16 * 16;
    }
    m_ClientMemory.assign(clientBytes, 0);
}

int GLFrameRecording::Calls(GLFunctionIndex function) const
{
    return int(std::count_if(m_Calls.begin(), m_Calls.end(),
                             [function](const GLRecordedCall& call) { return call.function == function; }));
}

void GLFrameRecording::StartState() const
{
    // Issues the array set-up that the frame inherited from earlier ones; draws in Replay that use
    // those arrays depend on it.
    assert(!m_Active && m_Unreplayable.empty());
    for (const GLRecordedCall& call : m_StartCalls)
        call.replay(*this, call);
}

void GLFrameRecording::Replay() const
{
    assert(!m_Active && m_Unreplayable.empty());
    // Copies were appended in draw order, so one cursor moving forward is enough. With copies for
    // calls 3, 3 and 7, the first two are written just before call 3 and the last just before call
    // 7.
    const ClientCopy* copy = m_ClientCopies.data();
    const ClientCopy* const copiesEnd = copy + m_ClientCopies.size();
    for (size_t index = 0; index < m_Calls.size(); ++index)
    {
        for (; copy != copiesEnd && copy->beforeCall == index; ++copy)
            std::memcpy(ClientBlock(copy->block), m_Data.data() + copy->dataOffset, copy->size);
        m_Calls[index].replay(*this, m_Calls[index]);
    }
}

void GLFrameRecording::Finish() const
{
    m_Forward.glFinish();
}

// Returns a reference so that the thunks can both read and set the pointer. A target seen for the
// first time gets an entry holding null; the reference holds only until another target is added.
uint8_t*& GLFrameRecording::ReplayMapping(GLenum target) const
{
    for (MappedAtReplay& mapping : m_ReplayMappings)
        if (mapping.target == target)
            return mapping.pointer;
    m_ReplayMappings.push_back({target, nullptr});
    return m_ReplayMappings.back().pointer;
}

// The arguments must point to kMaxArguments values, whatever the function takes. The record starts
// without data; BeforeForward fills that in.
size_t GLFrameRecording::AddCall(int function, const uint64_t* arguments,
                                 void (*replay)(const GLFrameRecording&, const GLRecordedCall&))
{
    GLRecordedCall call{};
    call.replay = replay;
    call.function = function;
    call.dataSlot = GLRecordedCall::kNoData;
    std::copy(arguments, arguments + GLRecordedCall::kMaxArguments, call.arguments);
    m_Calls.push_back(call);
    return m_Calls.size() - 1;
}

void GLFrameRecording::MarkUnreplayable(const std::string& why)
{
    // The first reason is kept, as later ones may only follow from it.
    if (m_Unreplayable.empty())
        m_Unreplayable = why;
}

void GLFrameRecording::CaptureData(GLRecordedCall& call, int slot, const void* bytes, size_t size)
{
    // A null pointer leaves the record without data, so the replay passes null again, as for a
    // glBufferData that only allocates.
    if (bytes == nullptr)
        return;
    call.dataSlot = slot;
    // An offset stays right when m_Data grows and moves; a pointer would not.
    call.dataOffset = m_Data.size();
    call.dataSize = size;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), from, from + size);
}

// Asks the driver instead of tracking binds, so bindings made before Begin are seen too. Also
// serves for the vertex array binding.
GLint GLFrameRecording::BoundBuffer(GLenum binding) const
{
    GLint name = 0;
    m_Forward.glGetIntegerv(binding, &name);
    return name;
}

// The block starts empty: draws raise its size and End gives it an offset.
int GLFrameRecording::AddClientBlock()
{
    m_ClientBlocks.push_back({0, 0});
    return int(m_ClientBlocks.size() - 1);
}

// The engine draws small dynamic chunks from its own memory, often several
// through one pointer that it rewrites between them: the vertices a draw
// reads from client-side arrays are copied when they differ from what the
// array's block holds, and the replay writes them into the block before the
// draw.
void GLFrameRecording::CaptureClientArrays(size_t drawIndex)
{
    if (BoundBuffer(GL_VERTEX_ARRAY_BINDING) != 0)
        return;
    // Looked up by the first draw that needs them and kept for later ones.
    if (m_GetVertexAttribiv == nullptr)
    {
        m_GetVertexAttribiv = reinterpret_cast<PFNGLGETVERTEXATTRIBIVPROC>(LookupGLEntryPoint("glGetVertexAttribiv"));
        m_GetVertexAttribPointerv =
            reinterpret_cast<PFNGLGETVERTEXATTRIBPOINTERVPROC>(LookupGLEntryPoint("glGetVertexAttribPointerv"));
        if (m_GetVertexAttribiv == nullptr || m_GetVertexAttribPointerv == nullptr)
        {
            MarkUnreplayable("client-side vertex arrays, and no way to read their set-up");
            return;
        }
    }
    const GLRecordedCall draw = m_Calls[drawIndex];
    // The highest vertex the draw reads.
    int64_t last = -1;
    int32_t first = 0, count = 0;
    // The count is argument 2 of glDrawArrays(mode, first, count) but argument 1 of
    // glDrawElements(mode, count, type, indices).
    std::memcpy(&count, &draw.arguments[draw.function == kGLFunction_glDrawArrays ? 2 : 1], sizeof(count));
    if (count <= 0)
        return;
    // Gives -2 when the indices can't be read, apart from the -1 by which last says that it hasn't
    // been worked out yet.
    const auto highestIndex = [this, &draw, count]() -> int64_t {
        const GLenum type = GLenum(draw.arguments[2]);
        const size_t bytes = size_t(count) * IndexBytes(type);
        const uint8_t* indices = nullptr;
        std::vector<uint8_t> mapped;
        // Slot 3 holds data when the indices came from client memory. BeforeForward captures them
        // before it calls CaptureClientArrays, and this relies on that order.
        if (draw.dataSlot == 3)
            indices = m_Data.data() + draw.dataOffset;
        else
        {
            // Indices in a bound buffer: read back, unseen by the engine.
            const void* range = m_Forward.glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, GLintptr(draw.arguments[3]),
                                                           GLsizeiptr(bytes), GL_MAP_READ_BIT);
            if (range == nullptr)
                return -2;
            // Copied out so that the buffer can be unmapped at once; the engine's draw, which
            // comes next, may not read from a buffer that is still mapped.
            mapped.assign(static_cast<const uint8_t*>(range), static_cast<const uint8_t*>(range) + bytes);
            m_Forward.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
            indices = mapped.data();
        }
        int64_t highest = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            uint32_t value = 0;
            if (type == GL_UNSIGNED_INT)
                std::memcpy(&value, indices + 4 * size_t(i), 4);
            else if (type == GL_UNSIGNED_SHORT)
            {
                uint16_t v16;
                std::memcpy(&v16, indices + 2 * size_t(i), 2);
                value = v16;
            }
            else
                value = indices[i];
            highest = std::max<int64_t>(highest, value);
        }
        return highest;
    };
    for (GLuint attribute = 0; attribute < 16; ++attribute)
    {
        GLint enabled = 0, buffer = 0;
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        // Only an enabled array without a buffer reads client memory.
        if (enabled == 0 || buffer != 0)
            continue;
        // Worked out once per draw, and only when some attribute needs it, since it may mean
        // mapping the index buffer and scanning all the indices.
        if (last == -1)
        {
            if (draw.function == kGLFunction_glDrawArrays)
            {
                std::memcpy(&first, &draw.arguments[1], sizeof(first));
                // First 4 and count 6 read up to vertex 9.
                last = int64_t(first) + count - 1;
            }
            else
                last = highestIndex();
            if (last < 0)
            {
                MarkUnreplayable("indices of a draw from client-side arrays that could not be read");
                return;
            }
        }
        GLint size = 0, type = 0, normalized = 0, integer = 0, stride = 0;
        void* pointer = nullptr;
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
        m_GetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        m_GetVertexAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // GL_RED has one component, so TexelBytes gives the size of one value of this type: three
        // GL_FLOATs make 12 bytes. A type it doesn't know counts as 1 byte.
        const size_t element = size_t(size) * std::max<size_t>(TexelBytes(GL_RED, GLenum(type)), 1);
        // In GL a stride of 0 means tightly packed elements, not a step of zero.
        const size_t step = stride != 0 ? size_t(stride) : element;
        if (pointer == nullptr)
            continue;
        // Counted from vertex 0, not from the first one drawn, so the replay can keep the recorded
        // first vertex and indices. With last 9, step 20 and element 12 this is 9 * 20 + 12 = 192
        // bytes; the last vertex needs only its element, not a full step.
        const size_t bytes = size_t(last) * step + element;
        ClientArray& array = m_ClientArrays[attribute];
        // A mismatch means that no recorded call set the pointer the driver now holds. If the
        // frame had already pointed this array, the replay would have no matching call, so the
        // recording is given up.
        if (array.pointer != pointer)
        {
            if (array.pointedInFrame)
            {
                MarkUnreplayable("a vertex array pointed at client memory by a call not followed here");
                return;
            }
            // Pointed by an earlier frame: the replay's start state points it.
            GLRecordedCall repoint{};
            // The integer variant has no normalized argument, so its stride moves to slot 3 and
            // its pointer to slot 4, against 4 and 5 for the other.
            repoint.function = integer != 0 ? kGLFunction_glVertexAttribIPointer : kGLFunction_glVertexAttribPointer;
            repoint.replay = m_ReplayByIndex[repoint.function];
            const uint64_t arguments[] = {attribute, uint64_t(size), uint64_t(type)};
            std::copy(std::begin(arguments), std::end(arguments), repoint.arguments);
            if (integer != 0)
                repoint.arguments[3] = uint64_t(stride);
            else
                repoint.arguments[3] = uint64_t(normalized != 0), repoint.arguments[4] = uint64_t(stride);
            repoint.dataSlot = integer != 0 ? 4 : 5;
            repoint.clientBlock = AddClientBlock();
            m_StartCalls.push_back(repoint);
            // Later draws through the same pointer now match and share this block; -1 says that
            // nothing has been copied into it yet.
            array = ClientArray{pointer, repoint.clientBlock, -1, true};
        }
        ClientBlockPlace& block = m_ClientBlocks[size_t(array.block)];
        // One block serves all draws through this set-up, so it has to fit the largest of them.
        block.size = std::max(block.size, bytes);
        // The array's latest copy is what the replay's block will start with at this draw. If it
        // is long enough and its first bytes match, the draw needs no copy of its own.
        if (array.lastCopy >= 0)
        {
            const ClientCopy& held = m_ClientCopies[size_t(array.lastCopy)];
            if (held.size >= bytes && std::memcmp(m_Data.data() + held.dataOffset, pointer, bytes) == 0)
                continue;
        }
        const uint8_t* from = static_cast<const uint8_t*>(pointer);
        // The offset is taken before the insert below, so it is where the new bytes will begin.
        m_ClientCopies.push_back({drawIndex, array.block, m_Data.size(), bytes});
        m_Data.insert(m_Data.end(), from, from + bytes);
        array.lastCopy = long(m_ClientCopies.size() - 1);
    }
}

// The list holds at most one mapping per target, as AfterForward replaces an older one. Null when
// the target has none.
GLFrameRecording::Mapping* GLFrameRecording::FindMapping(GLenum target)
{
    for (Mapping& mapping : m_Mappings)
        if (mapping.target == target)
            return &mapping;
    return nullptr;
}

void GLFrameRecording::BeforeForward(size_t index)
{
    // This reference stays good because nothing called from here appends to m_Calls; repointing
    // calls go into m_StartCalls instead.
    GLRecordedCall& call = m_Calls[index];
    const uint64_t* a = call.arguments;
    const auto pointer = [a](int slot) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(a[slot])); };
    // Copies four bytes, as Pack stored them, so a negative count stays negative and can be
    // clamped.
    const auto integer = [a](int slot) {
        int32_t value;
        std::memcpy(&value, &a[slot], sizeof(value));
        return value;
    };
    // For the pointer-wide sizes and offsets of the buffer calls; negative values become 0.
    const auto size = [a](int slot) {
        intptr_t value;
        std::memcpy(&value, &a[slot], sizeof(value));
        return value > 0 ? size_t(value) : 0;
    };
    // Rows of width texels as unpacked with the current alignment.
    const auto imageBytes = [this](int width, int height, int depth, GLenum format, GLenum type) -> size_t {
        const size_t texel = TexelBytes(format, type);
        if (texel == 0)
        {
            MarkUnreplayable("texels in a format and type not followed here");
            return 0;
        }
        if (width <= 0 || height <= 0 || depth <= 0)
            return 0;
        const size_t alignment = size_t(std::max(m_UnpackAlignment, 1));
        // Each row is padded up to the alignment except the last, whose padding the caller's
        // memory need not contain. A 3 by 2 GL_RGB image of bytes with alignment 4 has rows of 9
        // bytes padded to 12, so 12 * 1 + 9 = 21 bytes are copied.
        const size_t row = (size_t(width) * texel + alignment - 1) / alignment * alignment;
        return row * (size_t(height) * size_t(depth) - 1) + size_t(width) * texel;
    };
    // An array argument of count elements of the given bytes.
    const auto captureCounted = [&](int slot, int countSlot, size_t elementBytes) {
        CaptureData(call, slot, pointer(slot), size_t(std::max(integer(countSlot), 0)) * elementBytes);
    };
    // The call is still recorded and forwarded, so the frame draws as usual; only its arguments'
    // data is left out.
    if (CreatesOrDeletes(call.function))
    {
        MarkUnreplayable(std::string("the frame calls ") + GetGLFunctionName(call.function));
        return;
    }
    switch (call.function)
    {
    case kGLFunction_glPixelStorei:
        // Followed as the frame changes it, because later uploads are measured with the new value.
        // Pack alignment has no bearing on uploads and is let through.
        if (GLenum(a[0]) == GL_UNPACK_ALIGNMENT)
            m_UnpackAlignment = integer(1);
        else if (GLenum(a[0]) != GL_PACK_ALIGNMENT && integer(1) != 0)
            MarkUnreplayable("texels unpacked with rows, skips or image heights set");
        break;
    case kGLFunction_glBufferData:
        CaptureData(call, 2, pointer(2), size(1));
        break;
    case kGLFunction_glBufferSubData:
        CaptureData(call, 3, pointer(3), size(2));
        break;
    case kGLFunction_glUniform1fv:
    case kGLFunction_glUniform1iv:
        captureCounted(2, 1, 4);
        break;
    case kGLFunction_glUniform2fv:
    case kGLFunction_glUniform2iv:
        captureCounted(2, 1, 8);
        break;
    case kGLFunction_glUniform3fv:
    case kGLFunction_glUniform3iv:
        captureCounted(2, 1, 12);
        break;
    case kGLFunction_glUniform4fv:
    case kGLFunction_glUniform4iv:
        captureCounted(2, 1, 16);
        break;
    // Nine floats a matrix, and sixteen for the 4 by 4 case; the pointer is in slot 3 because the
    // transpose flag precedes it.
    case kGLFunction_glUniformMatrix3fv:
        captureCounted(3, 1, 36);
        break;
    case kGLFunction_glUniformMatrix4fv:
        captureCounted(3, 1, 64);
        break;
    case kGLFunction_glTexImage2D:
        // With an unpack buffer bound the last argument is an offset into it, which must not be
        // read as memory; it replays as the recorded number. The other texture uploads test the
        // same.
        if (BoundBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING) == 0)
            CaptureData(call, 8, pointer(8),
                        imageBytes(integer(3), integer(4), 1, GLenum(a[6]), GLenum(a[7])));
        break;
    case kGLFunction_glTexSubImage2D:
        if (BoundBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING) == 0)
            CaptureData(call, 8, pointer(8),
                        imageBytes(integer(4), integer(5), 1, GLenum(a[6]), GLenum(a[7])));
        break;
    case kGLFunction_glTexImage3D:
        if (BoundBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING) == 0)
            CaptureData(call, 9, pointer(9),
                        imageBytes(integer(3), integer(4), integer(5), GLenum(a[7]), GLenum(a[8])));
        break;
    case kGLFunction_glCompressedTexImage2D:
        // The caller states the size of compressed data, so no format has to be known.
        if (BoundBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING) == 0)
            CaptureData(call, 7, pointer(7), size_t(std::max(integer(6), 0)));
        break;
    case kGLFunction_glCompressedTexSubImage2D:
        if (BoundBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING) == 0)
            CaptureData(call, 8, pointer(8), size_t(std::max(integer(7), 0)));
        break;
    case kGLFunction_glDrawElements:
        // With an element buffer bound the argument is an offset, and CaptureClientArrays reads
        // the indices back if it needs them.
        if (BoundBuffer(GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0)
            CaptureData(call, 3, pointer(3), size_t(std::max(integer(1), 0)) * IndexBytes(GLenum(a[2])));
        CaptureClientArrays(index);
        break;
    case kGLFunction_glDrawArrays:
        CaptureClientArrays(index);
        break;
    case kGLFunction_glVertexAttribPointer:
    case kGLFunction_glVertexAttribIPointer:
        // Only the default vertex array object's arrays read client memory.
        if (GLuint(a[0]) < kClientArrays && BoundBuffer(GL_VERTEX_ARRAY_BINDING) == 0)
        {
            const int slot = call.function == kGLFunction_glVertexAttribIPointer ? 4 : 5;
            ClientArray& array = m_ClientArrays[GLuint(a[0])];
            // New set-up starts afresh, without the old block or its last copy. It is marked as
            // pointed in the frame even when it reads from a buffer, so that a later mismatch
            // isn't taken for a pointer from an earlier frame.
            array = ClientArray{};
            array.pointedInFrame = true;
            if (pointer(slot) != nullptr && BoundBuffer(GL_ARRAY_BUFFER_BINDING) == 0)
            {
                // Together these make Unpack pass the address of the block in place of the
                // engine's pointer. The vertices are not copied here, since the engine may write
                // them at any time up to the draw.
                call.dataSlot = slot;
                call.clientBlock = AddClientBlock();
                array.pointer = pointer(slot);
                array.block = call.clientBlock;
            }
        }
        break;
    case kGLFunction_glInvalidateFramebuffer:
        captureCounted(2, 1, sizeof(GLenum));
        break;
    case kGLFunction_glDrawBuffers:
        captureCounted(1, 0, sizeof(GLenum));
        break;
    case kGLFunction_glGetUniformLocation:
    case kGLFunction_glGetAttribLocation:
    case kGLFunction_glGetUniformBlockIndex:
        // The extra byte is the terminating zero, which the driver needs to find the end of the
        // name.
        if (const char* name = static_cast<const char*>(pointer(1)))
            CaptureData(call, 1, name, std::strlen(name) + 1);
        break;
    case kGLFunction_glReadPixels:
        // An offset into a pack buffer must replay as it is. Otherwise the scratch bytes are made
        // to fit 16 bytes a pixel, enough for four components of four bytes.
        if (BoundBuffer(GL_PIXEL_PACK_BUFFER_BINDING) != 0)
            call.outputsAreOffsets = true;
        else
            m_ScratchBytes = std::max(m_ScratchBytes, size_t(std::max(integer(2), 0)) *
                                                          size_t(std::max(integer(3), 0)) * 16);
        break;
    case kGLFunction_glFlushMappedBufferRange:
        if (Mapping* mapping = FindMapping(GLenum(a[0])))
        {
            const size_t offset = size(1), length = size(2);
            // A flush reaching past the mapped range is not captured, so the copy stays inside the
            // mapping.
            if (offset + length <= mapping->length)
                CaptureData(call, GLRecordedCall::kIntoMapping, mapping->pointer + offset, length);
        }
        break;
    case kGLFunction_glUnmapBuffer:
        if (Mapping* mapping = FindMapping(GLenum(a[0])))
        {
            // With explicit flushing the bytes were captured at each flush. Otherwise the whole
            // range is copied now, while the pointer is still valid.
            if (!mapping->explicitFlush)
                CaptureData(call, GLRecordedCall::kIntoMapping, mapping->pointer, mapping->length);
            *mapping = m_Mappings.back();
            // The last entry has taken the place of the ended one, so dropping the tail completes
            // the removal. Order doesn't matter, as entries are found by target.
            m_Mappings.pop_back();
        }
        break;
    default:
        break;
    }
}

void GLFrameRecording::AfterForward(size_t index, uint64_t result)
{
    const GLRecordedCall& call = m_Calls[index];
    // Only a mapping's result is needed later; 0 means that the driver mapped nothing, so there is
    // nothing to track.
    if (call.function != kGLFunction_glMapBufferRange || result == 0)
        return;
    intptr_t length = 0;
    std::memcpy(&length, &call.arguments[2], sizeof(length));
    const GLbitfield access = GLbitfield(call.arguments[3]);
    if ((access & GL_MAP_WRITE_BIT) == 0)
        MarkUnreplayable("a buffer range mapped for reading");
    const GLenum target = GLenum(call.arguments[0]);
    if (Mapping* mapping = FindMapping(target))
        *mapping = m_Mappings.back(), m_Mappings.pop_back();
    // The length and the flush flag are kept because glUnmapBuffer gets only the target, and
    // BeforeForward needs both to decide what to capture.
    m_Mappings.push_back({target, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(result)),
                          length > 0 ? size_t(length) : 0, (access & GL_MAP_FLUSH_EXPLICIT_BIT) != 0});
}
