// Records every call that goes through the engine's GL table, with its
// arguments and the bytes it hands the driver (buffer and texture uploads,
// uniform arrays, names looked up, what is written into mapped buffer
// ranges), and replays the stream as plain GL calls on the same context: the
// same buffers, textures and programs, nothing created again. Benchmarks use
// it to put a whole engine frame beside the driver's cost of its calls.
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

    // The stream's calls in order, straight to the table that was active at
    // Begin (the driver's). Only when Unreplayable() is empty.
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
    size_t m_ScratchBytes = 1 << 16;
    mutable std::vector<uint8_t> m_Scratch;
    struct MappedAtReplay
    {
        GLenum target;
        uint8_t* pointer;
    };
    mutable std::vector<MappedAtReplay> m_ReplayMappings;
};
