// Records every call that goes through the engine's GL table, with its
// arguments and the bytes it hands the driver (buffer and texture uploads,
// uniform arrays, names looked up, what is written into mapped buffer
// ranges), and replays the stream as plain GL calls on the same context: the
// same buffers, textures and programs, nothing created again, and no call the
// frame did not make. Benchmarks use it to put a whole engine frame beside the
// driver's cost of its calls.
#pragma once

#include "runtime/gfx/gles/GLFunctions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class GLFrameRecording;

struct GLRecordedCall
{
    // The most arguments a table function takes (glBlitFramebuffer, glTexImage3D).
    static constexpr int kMaxArguments = 10;
    // dataSlot values besides an argument's index.
    static constexpr int kNoData = -1;
    // The bytes go into the target's mapped range before the call (a flush or
    // an unmap of a range the engine wrote).
    static constexpr int kIntoMapping = -2;

    void (*replay)(const GLFrameRecording&, const GLRecordedCall&);
    int function;
    // A call that points a vertex array at client memory: the replay's own
    // block of that memory it points at instead (-1: none).
    int clientBlock = -1;
    int dataSlot;
    size_t dataOffset;
    size_t dataSize;
    // Output arguments point at the recording's scratch bytes at replay,
    // unless they are offsets into a bound buffer.
    bool outputsAreOffsets;
    uint64_t arguments[kMaxArguments];
};

// One recorded stream. The recording table is active from Begin to End and
// forwards every call to the table that was active at Begin.
class GLFrameRecording
{
public:
    GLFrameRecording() = default;
    GLFrameRecording(const GLFrameRecording&) = delete;
    GLFrameRecording& operator=(const GLFrameRecording&) = delete;
    ~GLFrameRecording();

    // One recording at a time, on the thread that makes the GL calls.
    void Begin();
    void End();

    // Empty when the stream can be replayed; otherwise why not (a call that
    // creates or deletes GL objects or programs, reads client-side vertex
    // arrays or unpacks texels in a layout not followed here, or calls made
    // on another thread).
    const std::string& Unreplayable() const { return m_Unreplayable; }
    size_t CallCount() const { return m_Calls.size(); }
    size_t DataBytes() const { return m_Data.size(); }
    int Calls(GLFunctionIndex function) const;

    // Vertex arrays the frame drew from client memory without pointing them
    // itself (they kept what an earlier frame set): each Replay() needs them
    // pointed first, by StartState() (apart, since the frame made no such call).
    size_t StartStateCallCount() const { return m_StartCalls.size(); }
    void StartState() const;

    // The stream's calls in order, straight to the table that was active at
    // Begin (the driver's). Only when Unreplayable() is empty, after
    // StartState(). A draw
    // from client-side arrays finds the bytes the frame's draw found in the
    // replay's own copy of that memory, written there before the call as the
    // engine wrote its own.
    void Replay() const;
    // glFinish through the same table: both sides of a comparison end with it.
    void Finish() const;

    // The recording thunks' side.
    size_t AddCall(int function, const uint64_t* arguments,
                   void (*replay)(const GLFrameRecording&, const GLRecordedCall&));
    void BeforeForward(size_t call);
    void AfterForward(size_t call, uint64_t result);
    bool OnRecordingThread() const { return std::this_thread::get_id() == m_Thread; }
    void MarkUnreplayable(const std::string& why);

    // The replay thunks' side.
    void* Forward(int function) const { return m_ForwardByIndex[function]; }
    const uint8_t* Data(const GLRecordedCall& call) const { return m_Data.data() + call.dataOffset; }
    uint8_t* ClientBlock(int block) const { return m_ClientMemory.data() + m_ClientBlocks[size_t(block)].offset; }
    void* Scratch() const { return m_Scratch.data(); }
    uint8_t*& ReplayMapping(GLenum target) const;

private:
    struct Mapping
    {
        GLenum target;
        uint8_t* pointer;
        size_t length;
        bool explicitFlush;
    };
    void CaptureData(GLRecordedCall& call, int slot, const void* bytes, size_t size);
    GLint BoundBuffer(GLenum binding) const;
    Mapping* FindMapping(GLenum target);
    void CaptureClientArrays(size_t drawIndex);
    int AddClientBlock();

    std::vector<GLRecordedCall> m_Calls;
    std::vector<uint8_t> m_Data;
    std::string m_Unreplayable;
    GLFunctions m_Forward{};
    GLFunctions m_Recording{};
    void* m_ForwardByIndex[kGLFunctionCount] = {};
    void (*m_ReplayByIndex[kGLFunctionCount])(const GLFrameRecording&, const GLRecordedCall&) = {};
    PFNGLGETVERTEXATTRIBIVPROC m_GetVertexAttribiv = nullptr;
    PFNGLGETVERTEXATTRIBPOINTERVPROC m_GetVertexAttribPointerv = nullptr;
    GLFunctions* m_Previous = nullptr;
    std::thread::id m_Thread;
    bool m_Active = false;
    GLint m_UnpackAlignment = 4;
    std::vector<Mapping> m_Mappings;

    // The replay's stand-ins for the client memory the frame's vertex arrays
    // pointed at: each as large as the most any draw read through it.
    struct ClientBlockPlace
    {
        size_t offset, size;
    };
    // Bytes a draw read from client memory, copied into a block right
    // before the draw at `beforeCall` unless the block holds them already.
    struct ClientCopy
    {
        size_t beforeCall;
        int block;
        size_t dataOffset, size;
    };
    // What the recording knows of each vertex array of the default vertex
    // array object that points at client memory.
    struct ClientArray
    {
        const void* pointer = nullptr;
        int block = -1;
        // The last copy into its block (-1: none yet), and whether a call of
        // this frame pointed it.
        long lastCopy = -1;
        bool pointedInFrame = false;
    };
    static constexpr GLuint kClientArrays = 16;
    ClientArray m_ClientArrays[kClientArrays];
    std::vector<ClientBlockPlace> m_ClientBlocks;
    std::vector<ClientCopy> m_ClientCopies;
    std::vector<GLRecordedCall> m_StartCalls;
    mutable std::vector<uint8_t> m_ClientMemory;
    size_t m_ScratchBytes = 1 << 16;
    mutable std::vector<uint8_t> m_Scratch;
    struct MappedAtReplay
    {
        GLenum target;
        uint8_t* pointer;
    };
    mutable std::vector<MappedAtReplay> m_ReplayMappings;
};
