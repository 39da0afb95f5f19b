// Execution of committed command buffers on the layer's GPU thread. Every
// texture has a GL mirror there that keeps its contents between passes;
// stored colour contents are read back into the texture's bytes at each
// encoder end, so getBytes sees what Mesa rendered. Metal's row 0 is kept in
// GL's row 0 (draws negate NDC y), so bytes are copied without flipping.
#include "platform/gpu/metal/MetalExecutor.h"

#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/PngFrameWriter.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/gpu/metal/MetalShaderTranslator.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// The linked GL program of a render pipeline, made by MetalExecutorLinkPipeline. The name means
// something only in the GPU thread's context, so it is given back through
// MetalExecutorForgetProgram instead of being deleted on the owner's thread.
struct MetalPipelineProgram
{
    GLuint program = 0;
};

// A texture's counterpart in GL. EnsureMirror fills either `texture` or, for multisampled
// textures, `renderbuffer` and leaves the other 0, which is how UploadStorage and Attach tell them
// apart. Deleting the 0 name is ignored by GL.
class MetalGpuMirror
{
public:
    GLuint texture = 0;
    GLuint renderbuffer = 0;
    GLenum target = GL_TEXTURE_2D;
};

namespace
{
// Set once the GPU thread object is gone at exit: textures freed later (by
// other static objects) drop their mirror without GL.
std::atomic<bool> gGpuThreadGone{false};

// Owns the one thread on which GL is called and the queue that feeds it. Command buffers and tasks
// share a single ring, so they run in the order they were pushed. The thread and its context start
// with the first Push, and none starts after Stop. m_Mutex guards the queue, the counters, the
// stop flags and the forgotten lists; it is not held while a job runs, so a job may push more
// work.
class GpuThread
{
public:
    ~GpuThread()
    {
        // The flag goes up only after Stop has joined the worker. From then on the free functions
        // further down no longer touch this object.
        Stop();
        gGpuThreadGone = true;
        // What was let go of after the stop: its GL objects went with the
        // thread's context.
        DeleteForgotten();
    }

    void Queue(MTLCommandBuffer* buffer)
    {
        // This reference belongs to the thread: Run releases it after Complete, so the caller may
        // let go of the buffer right after committing. If the push is refused, the same reference
        // is dropped below.
        buffer->retain();
        if (Push(Job{buffer, {}}))
            return;
        // Completes at once (its handlers run here), so that nobody waits
        // for a thread that is gone.
        ReportMetalLayerError("commit: the layer's GPU thread was stopped: the buffer completes unexecuted");
        buffer->Complete();
        buffer->release();
    }

    // Runs the task on the GPU thread after what is queued before it and
    // waits for it; on the GPU thread itself, or once the thread was
    // stopped (the task then finds no context), it runs at once.
    void RunTask(const std::function<void()>& task)
    {
        // Queueing from the GPU thread and then waiting would block the one thread able to run the
        // task.
        if (OnThread())
        {
            task();
            return;
        }
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        // The task and the promise are captured by reference, which holds because this function
        // waits for the promise before it returns.
        if (!Push(Job{nullptr, [&] {
                          task();
                          done.set_value();
                      }}))
        {
            task();
            return;
        }
        finished.wait();
    }

    // Whether GL may be called here: on the GPU thread while it has its
    // context.
    bool Ready() const { return OnThread() && hasContext; }

    void WaitIdle()
    {
        // A completion handler waiting for the queue it runs on would wait
        // for itself.
        if (OnThread())
        {
            ReportMetalLayerError("MetalLayerWaitIdle called from a completion handler");
            return;
        }
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Both counters only grow, and a job counts as done after its completion handlers have
        // run. Work that is queued while this waits is waited for too, because the two are
        // compared anew at each wake-up.
        m_Idle.wait(lock, [this] { return m_Done == m_Queued; });
    }

    // Runs what is queued, then ends the thread and its context for good:
    // the textures' GL mirrors and the linked programs live in that
    // context, so a thread started afterwards could not draw them.
    void Stop()
    {
        if (OnThread())
        {
            ReportMetalLayerError("MetalLayerStopGpuThread called from a completion handler");
            return;
        }
        // A second stop waits for the first to have run the queue.
        std::lock_guard<std::mutex> stopping(m_StopMutex);
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // m_Stopped makes Push refuse new jobs from here on, while m_Stop lets Run finish the
            // ones already queued before it ends.
            m_Stopped = true;
            if (!m_Thread.joinable())
                return;
            m_Stop = true;
            // Moving the thread out leaves m_Thread not joinable, so a later Stop returns early.
            // The join happens without m_Mutex, which the worker needs to take its remaining jobs.
            worker = std::move(m_Thread);
        }
        m_Wake.notify_all();
        worker.join();
    }

    // m_ThreadId is the default id before the thread starts and after it ends. No running thread
    // has that id, so the answer is false at those times.
    bool OnThread() const { return std::this_thread::get_id() == m_ThreadId.load(); }

    void Forget(MetalGpuMirror* mirror)
    {
        // A texture may be dropped on another thread, but its GL names can be deleted only with
        // the context current. The mirror is parked here until DeleteForgotten runs: before the
        // next job, when the thread ends or in the destructor. The thread is not woken for it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Forgotten.push_back(mirror);
    }

    void Forget(MetalPipelineProgram* program)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ForgottenPrograms.push_back(program);
    }

    // Read by MetalExecuteCommandBuffer. When false, buffers still pass through the queue and
    // complete, but none of their commands run.
    std::atomic<bool> executes{true};
    // Written by the GPU thread only.
    bool hasContext = false;

private:
    // One queue entry: a command buffer to execute or, when `buffer` is null, a task to call.
    struct Job
    {
        MTLCommandBuffer* buffer = nullptr;
        std::function<void()> task;
    };

    // False once the thread was stopped: the job is not queued.
    bool Push(Job job)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Tested under the lock that Stop sets it with, so a job is either refused here or
            // queued early enough for the worker to run it.
            if (m_Stopped)
                return false;
            // The first job starts the worker. Its loop needs m_Mutex, so it cannot look at the
            // queue before this job is in place.
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
            // A ring that only grows: a steady frame loop queues without
            // heap allocations.
            if (m_QueueCount == m_Queue.size())
            {
                // The old ring is unrolled oldest first: with 16 full slots and the head at 10,
                // slots 10 to 15 and then 0 to 9 become slots 0 to 15 of a ring of 32. The empty
                // ring at the start (0 == 0) grows here too, so the modulo below never divides by
                // zero.
                std::vector<Job> larger(std::max<size_t>(16, m_Queue.size() * 2));
                for (size_t i = 0; i < m_QueueCount; ++i)
                    larger[i] = std::move(m_Queue[(m_QueueHead + i) % m_Queue.size()]);
                m_Queue.swap(larger);
                m_QueueHead = 0;
            }
            m_Queue[(m_QueueHead + m_QueueCount) % m_Queue.size()] = std::move(job);
            ++m_QueueCount;
            ++m_Queued;
        }
        m_Wake.notify_all();
        return true;
    }

    void DeleteForgotten()
    {
        // The lists are swapped out under the lock and freed outside it, so a thread dropping a
        // texture does not wait for GL calls.
        std::vector<MetalGpuMirror*> forgotten;
        std::vector<MetalPipelineProgram*> programs;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            forgotten.swap(m_Forgotten);
            programs.swap(m_ForgottenPrograms);
        }
        for (MetalPipelineProgram* program : programs)
        {
            // Without a context the GL names went with it or were never made, and only the C++
            // object is left to free.
            if (hasContext)
                glDeleteProgram(program->program);
            delete program;
        }
        for (MetalGpuMirror* mirror : forgotten)
        {
            if (hasContext)
            {
                glDeleteTextures(1, &mirror->texture);
                glDeleteRenderbuffers(1, &mirror->renderbuffer);
            }
            delete mirror;
        }
    }

    void Run()
    {
        // Has to be set before a job runs: RunTask, WaitIdle and Stop use it to notice that they
        // were called from the worker itself.
        m_ThreadId = std::this_thread::get_id();
        std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        // A thread without a context still runs its loop, so buffers complete and waiters wake up;
        // Ready() then keeps the GL calls out.
        hasContext = context && SetCurrentEAGLContext(context.get());
        if (!hasContext)
            ReportMetalLayerError("the layer's GPU thread has no OpenGL ES 3.0 context: buffers complete unexecuted");
        // Handlers run in the reverse order of their registration, and the
        // driver's libraries (loaded with the context just made) tear their
        // compiler down in theirs: registered now, the stop comes first, so
        // a process that ends without stopping the layer still runs every
        // committed buffer and never draws into a driver being torn down.
        static const bool stopsAtExit = std::atexit([] { MetalLayerStopGpuThread(); }) == 0;
        (void)stopsAtExit;
        for (;;)
        {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Stop || m_QueueCount > 0; });
                // The wait returns with an empty queue only when m_Stop is set, so the loop ends
                // after the last queued job and not before.
                if (m_QueueCount == 0)
                    break;
                job = std::move(m_Queue[m_QueueHead]);
                // Overwrites the slot, so a moved-from task cannot keep captured objects alive
                // until the ring comes round to it again.
                m_Queue[m_QueueHead] = Job{};
                m_QueueHead = (m_QueueHead + 1) % m_Queue.size();
                --m_QueueCount;
            }
            // Runs before the job, so the GL memory of dropped textures is released before the job
            // makes new ones.
            DeleteForgotten();
            if (job.buffer)
            {
                MetalExecuteCommandBuffer(*job.buffer);
                // The handlers run here, on the GPU thread. The release has to come after, as it
                // may drop the last reference to the buffer.
                job.buffer->Complete();
                job.buffer->release();
            }
            else
                job.task();
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_Done;
            }
            m_Idle.notify_all();
        }
        // Must come while the context is current and hasContext is still true; later,
        // DeleteForgotten would free the C++ objects without calling GL.
        DeleteForgotten();
        if (hasContext)
            SetCurrentEAGLContext(nullptr);
        context.reset();
        hasContext = false;
        m_ThreadId = std::thread::id();
    }

    std::mutex m_Mutex;
    // Held for the whole of Stop, the join included, and taken before m_Mutex.
    std::mutex m_StopMutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::vector<Job> m_Queue;
    // Index of the oldest job. The next free slot is (m_QueueHead + m_QueueCount) %
    // m_Queue.size().
    size_t m_QueueHead = 0;
    size_t m_QueueCount = 0;
    std::vector<MetalGpuMirror*> m_Forgotten;
    std::vector<MetalPipelineProgram*> m_ForgottenPrograms;
    uint64_t m_Queued = 0;
    uint64_t m_Done = 0;
    bool m_Stop = false;    // the thread is to end once the queue is empty
    bool m_Stopped = false; // stopped for good: no thread starts again
    std::thread m_Thread;
    std::atomic<std::thread::id> m_ThreadId{};
};

GpuThread& Gpu()
{
    // Made on first use and destroyed at exit. Code that may run later than that has to check
    // gGpuThreadGone before it calls this.
    static GpuThread thread;
    return thread;
}

// How a Metal format lives in GL: its sized format, the format and type its
// storage bytes are given (and read) in, and how stored bytes and GL's read
// pixels translate.
enum class GlRead : uint8_t
{
    Bytes,    // read as RGBA bytes, kept as the format's 8-bit channels
    Packed16, // read as RGBA bytes, packed back into 565 / 5551 / 4444
    Rgb10A2,  // read in the format's own packing
    Float,    // read as RGBA floats, kept as halves, floats or 11/11/10 floats
    Integer,  // read as RGBA unsigned integers
    None,     // never a colour target here
};

// One row of the table in FormatOf. The defaults describe a four-byte RGBA texel, so a row that
// names only the first two fields, such as the sRGB one, is uploaded and read back as RGBA bytes.
// Compressed rows leave `format` and `type` at 0, because the compressed upload calls take
// `internal` instead.
struct GlFormat
{
    GLenum internal;
    GLenum attachment;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    GlRead read = GlRead::Bytes;
    bool compressed = false;
};

// Maps a Metal format to its GL storage. For formats marked GlRead::None, ReadBack stores nothing:
// rendering to them changes the mirror but not the texture's bytes.
GlFormat FormatOf(MTLPixelFormat format)
{
    const GLenum c0 = GL_COLOR_ATTACHMENT0;
    switch (format)
    {
    case MTLPixelFormatDepth32Float:
        // With room for stencil: ES 3.0 cannot combine a depth texture with a
        // separate stencil texture, so a pass pairing them keeps the stencil here.
        return {GL_DEPTH32F_STENCIL8, GL_DEPTH_ATTACHMENT, 0, 0, GlRead::None};
    case MTLPixelFormatDepth32Float_Stencil8:
        return {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0, GlRead::None};
    case MTLPixelFormatStencil8:
        // ES 3.0 has no stencil-only texture; the depth half goes unused.
        return {GL_DEPTH24_STENCIL8, GL_STENCIL_ATTACHMENT, 0, 0, GlRead::None};
    // Alpha-only: a red texture whose swizzle moves red to alpha.
    case MTLPixelFormatA8Unorm: return {GL_R8, c0, GL_RED, GL_UNSIGNED_BYTE, GlRead::None};
    // ES 3.0 has no one-channel sRGB format: R8Unorm_sRGB is kept linear.
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB: return {GL_R8, c0, GL_RED, GL_UNSIGNED_BYTE, GlRead::Bytes};
    // ES 3.0 has no 16-bit normalized format: R16Unorm goes up as floats.
    case MTLPixelFormatR16Unorm: return {GL_R32F, c0, GL_RED, GL_FLOAT, GlRead::None};
    case MTLPixelFormatR16Float: return {GL_R16F, c0, GL_RED, GL_HALF_FLOAT, GlRead::Float};
    // Metal names these 16-bit formats from the lowest bits up and GL from the highest down:
    // B5G6R5 and GL_UNSIGNED_SHORT_5_6_5 both have red in the top five bits, so the stored values
    // go up unchanged.
    case MTLPixelFormatB5G6R5Unorm: return {GL_RGB565, c0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GlRead::Packed16};
    case MTLPixelFormatA1BGR5Unorm: return {GL_RGB5_A1, c0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GlRead::Packed16};
    case MTLPixelFormatABGR4Unorm: return {GL_RGBA4, c0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GlRead::Packed16};
    case MTLPixelFormatR32Uint: return {GL_R32UI, c0, GL_RED_INTEGER, GL_UNSIGNED_INT, GlRead::Integer};
    case MTLPixelFormatR32Float: return {GL_R32F, c0, GL_RED, GL_FLOAT, GlRead::Float};
    case MTLPixelFormatRG16Float: return {GL_RG16F, c0, GL_RG, GL_HALF_FLOAT, GlRead::Float};
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm_sRGB: return {GL_SRGB8_ALPHA8, c0};
    case MTLPixelFormatRGB10A2Unorm:
        return {GL_RGB10_A2, c0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GlRead::Rgb10A2};
    case MTLPixelFormatRG11B10Float:
        return {GL_R11F_G11F_B10F, c0, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, GlRead::Float};
    case MTLPixelFormatRG32Uint: return {GL_RG32UI, c0, GL_RG_INTEGER, GL_UNSIGNED_INT, GlRead::Integer};
    case MTLPixelFormatRG32Float: return {GL_RG32F, c0, GL_RG, GL_FLOAT, GlRead::Float};
    case MTLPixelFormatRGBA16Float: return {GL_RGBA16F, c0, GL_RGBA, GL_HALF_FLOAT, GlRead::Float};
    case MTLPixelFormatRGBA32Uint: return {GL_RGBA32UI, c0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, GlRead::Integer};
    case MTLPixelFormatRGBA32Float: return {GL_RGBA32F, c0, GL_RGBA, GL_FLOAT, GlRead::Float};
    case MTLPixelFormatEAC_R11Unorm: return {GL_COMPRESSED_R11_EAC, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatEAC_R11Snorm: return {GL_COMPRESSED_SIGNED_R11_EAC, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatEAC_RG11Unorm: return {GL_COMPRESSED_RG11_EAC, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatEAC_RG11Snorm: return {GL_COMPRESSED_SIGNED_RG11_EAC, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatEAC_RGBA8: return {GL_COMPRESSED_RGBA8_ETC2_EAC, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatEAC_RGBA8_sRGB: return {GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatETC2_RGB8: return {GL_COMPRESSED_RGB8_ETC2, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatETC2_RGB8_sRGB: return {GL_COMPRESSED_SRGB8_ETC2, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatETC2_RGB8A1: return {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, c0, 0, 0, GlRead::None, true};
    case MTLPixelFormatETC2_RGB8A1_sRGB:
        return {GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, c0, 0, 0, GlRead::None, true};
    default:
        // RGBA8 and BGRA8 (swapped on the way); PVRTC, which ES cannot
        // sample, gets a magenta stand-in instead.
        return {GL_RGBA8, c0};
    }
}

// Both BGRA formats live in GL as RGBA, so their bytes need SwapRedBlue on upload, on read-back
// and before a PNG is written.
bool IsBgra(MTLPixelFormat format)
{
    return format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
}

// Storage is RGBA or BGRA; GL reads and writes RGBA.
void SwapRedBlue(uint8_t* pixels, size_t count)
{
    // `count` is in pixels of four bytes. The swap undoes itself, so one function serves both
    // directions.
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

// Converts to a 16-bit half: 1 sign bit, 5 exponent bits with bias 15 and 10 mantissa bits. For
// 1.0 (0x3F800000) the exponent is 127 - 127 + 15 = 15 and the mantissa 0, which gives 0x3C00.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps an empty mantissa. A NaN gets one bit set there, or it would turn into an
    // infinity.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Finite halves end at exponent 30, so a larger value becomes an infinity of the same sign.
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    // Too small for a normal half: the implicit leading 1 is made explicit and shifted down into a
    // subnormal. 2^-15 has exponent 0 here, so 0x800000 >> 14 = 0x200, which is 512 x 2^-24. Below
    // exponent -10 the value rounds to a signed zero.
    if (exponent <= 0)
    {
        if (exponent < -10)
            return uint16_t(sign);
        mantissa |= 0x800000u;
        const uint32_t shift = uint32_t(14 - exponent);
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1u)
            ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(exponent) << 10) | (mantissa >> 13);
    // The carry may run from the mantissa into the exponent, and the result is still right: 65520
    // gives 0x7BFF + 1 = 0x7C00, infinity.
    if (mantissa & 0x1000u)
        ++half; // rounds half up; read-backs of half targets are exact anyway
    return uint16_t(sign | half);
}

// The 11- and 10-bit floats share the half's exponent; negatives are 0.
uint32_t HalfToSmallFloat(uint16_t half, int mantissaBits)
{
    // Only the sign bit is tested, so negative infinity and NaNs with the sign set become 0 as
    // well.
    if (half & 0x8000u)
        return 0;
    // The low mantissa bits are cut off, not rounded. 1.0 is 0x3C00 as a half: with 6 mantissa
    // bits it becomes 0x3C0 (shift by 4), with 5 bits 0x1E0 (shift by 5).
    return uint32_t(half >> (10 - mantissaBits));
}

// Stored R16Unorm texels as the floats ES samples instead.
std::vector<uint8_t> R16AsFloats(const uint8_t* bytes, size_t count)
{
    std::vector<uint8_t> floats(count * 4);
    for (size_t i = 0; i < count; ++i)
    {
        uint16_t v;
        std::memcpy(&v, bytes + i * 2, 2);
        // 65535 becomes exactly 1.0 and 0 becomes 0.0, the range in which a normalized texture is
        // sampled.
        const float f = float(v) / 65535.0f;
        std::memcpy(&floats[i * 4], &f, 4);
    }
    return floats;
}

GLenum MirrorTarget(const MTLTexture& texture)
{
    // Types other than cube and 3D are kept as a plain 2D texture.
    if (texture.textureType() == MTLTextureTypeCube)
        return GL_TEXTURE_CUBE_MAP;
    return texture.textureType() == MTLTextureType3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

bool IsPvrtc(const MTLTexture& texture)
{
    return MetalPixelFormatLayoutOf(texture.pixelFormat()).pvrtc;
}

// Copies the texture's bytes into its GL texture if they changed since the last upload. The mirror
// must exist already, which EnsureMirror sees to. All levels of all slices go up, however small
// the change was.
void UploadStorage(MTLTexture& texture)
{
    MetalGpuMirror& mirror = *texture.Mirror();
    // exchange(false) stands first in the test, so the flag is taken down even for mirrors that
    // get no bytes: multisampled, depth or stencil, and PVRTC. As it is cleared before the copy, a
    // write that raises it meanwhile leads to another upload.
    if (!texture.StorageChanged().exchange(false) || mirror.renderbuffer ||
        MetalPixelFormatIsDepthOrStencil(texture.pixelFormat()) || IsPvrtc(texture))
        return;
    const GlFormat format = FormatOf(texture.pixelFormat());
    std::lock_guard<std::mutex> lock(texture.StorageMutex());
    glBindTexture(mirror.target, mirror.texture);
    // Rows are stored without padding. With GL's default alignment of 4, a row of three R8 pixels
    // would be expected to take 4 bytes and the image would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> converted;
    for (uint32_t slice = 0; slice < texture.sliceCount(); ++slice)
        for (uint32_t level = 0; level < texture.mipmapLevelCount(); ++level)
        {
            const GLsizei w = GLsizei(texture.LevelWidth(level)), h = GLsizei(texture.LevelHeight(level));
            const GLsizei d = GLsizei(texture.LevelDepth(level));
            const std::vector<uint8_t>& stored = texture.LevelBytes(level, slice);
            const uint8_t* bytes = stored.data();
            const size_t count = size_t(w) * h * d;
            if (IsBgra(texture.pixelFormat()))
            {
                // The swap works on a copy, since the stored bytes have to stay in the texture's
                // own BGRA order.
                converted.assign(bytes, bytes + count * 4);
                SwapRedBlue(converted.data(), count);
                bytes = converted.data();
            }
            else if (texture.pixelFormat() == MTLPixelFormatR16Unorm)
            {
                converted = R16AsFloats(bytes, count);
                bytes = converted.data();
            }
            // GL numbers the cube faces consecutively as +X, -X, +Y, -Y, +Z, -Z, so slice 3 is the
            // -Y face.
            const GLenum face = mirror.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice
                                                                      : mirror.target;
            if (mirror.target == GL_TEXTURE_3D)
            {
                if (format.compressed)
                    glCompressedTexSubImage3D(face, GLint(level), 0, 0, 0, w, h, d, format.internal,
                                              GLsizei(stored.size()), bytes);
                else
                    glTexSubImage3D(face, GLint(level), 0, 0, 0, w, h, d, format.format, format.type, bytes);
            }
            else if (format.compressed)
                glCompressedTexSubImage2D(face, GLint(level), 0, 0, w, h, format.internal, GLsizei(stored.size()),
                                          bytes);
            else
                glTexSubImage2D(face, GLint(level), 0, 0, w, h, format.format, format.type, bytes);
        }
}

// Returns the texture's mirror with its latest bytes uploaded, and makes it on first use.
// Attaching, sampling and mipmap generation come through here, so none of them has to look at
// StorageChanged. Needs the GPU thread's context.
MetalGpuMirror& EnsureMirror(MTLTexture& texture)
{
    if (!texture.Mirror())
    {
        MetalGpuMirror* mirror = new MetalGpuMirror();
        const GlFormat format = FormatOf(texture.pixelFormat());
        if (texture.sampleCount() > 1)
        {
            glGenRenderbuffers(1, &mirror->renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, mirror->renderbuffer);
            // ES 3.0 has no multisampled textures, so these live in a renderbuffer, which can be
            // drawn to and resolved but not sampled.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(texture.sampleCount()), format.internal,
                                             GLsizei(texture.width()), GLsizei(texture.height()));
        }
        else if (IsPvrtc(texture))
        {
            // ES has no PVRTC: draws sample one magenta texel instead.
            glGenTextures(1, &mirror->texture);
            // The mirror's target stays GL_TEXTURE_2D whatever the Metal type is, which is why
            // BindDrawResources refuses a PVRTC cube.
            glBindTexture(GL_TEXTURE_2D, mirror->texture);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1);
            const uint8_t magenta[4] = {255, 0, 255, 255};
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
        }
        else
        {
            mirror->target = MirrorTarget(texture);
            glGenTextures(1, &mirror->texture);
            glBindTexture(mirror->target, mirror->texture);
            // glTexStorage fixes the size and the number of levels for good, so uploads use only
            // the Sub calls.
            if (mirror->target == GL_TEXTURE_3D)
                glTexStorage3D(mirror->target, GLsizei(texture.mipmapLevelCount()), format.internal,
                               GLsizei(texture.width()), GLsizei(texture.height()), GLsizei(texture.depth()));
            else
                glTexStorage2D(mirror->target, GLsizei(texture.mipmapLevelCount()), format.internal,
                               GLsizei(texture.width()), GLsizei(texture.height()));
            // GL's default filters are mipmapped for minification and linear for magnification. In
            // a draw, the sampler object bound to the unit takes precedence over the values set
            // here.
            glTexParameteri(mirror->target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(mirror->target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            if (texture.pixelFormat() == MTLPixelFormatA8Unorm)
            {
                glTexParameteri(mirror->target, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
                glTexParameteri(mirror->target, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
                glTexParameteri(mirror->target, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
                glTexParameteri(mirror->target, GL_TEXTURE_SWIZZLE_A, GL_RED);
            }
        }
        texture.SetMirror(mirror);
        // A new mirror has no contents yet; raising the flag makes UploadStorage fill it from the
        // bytes written so far.
        texture.StorageChanged() = true;
    }
    UploadStorage(texture);
    return *texture.Mirror();
}

void Attach(GLenum target, GLenum attachment, MTLTexture& texture, uint32_t level, uint32_t slice)
{
    // Pending bytes are uploaded before the texture is attached, so a pass that loads its
    // attachment starts from the latest contents.
    const MetalGpuMirror& mirror = EnsureMirror(texture);
    // A renderbuffer has a single image, so level and slice do not apply to it.
    if (mirror.renderbuffer)
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, mirror.renderbuffer);
    else
        glFramebufferTexture2D(target, attachment,
                               mirror.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice
                                                                    : GL_TEXTURE_2D,
                               mirror.texture, GLint(level));
}

// Reads colour attachment `index` of the bound read framebuffer into the
// texture's storage at that level and slice, in the storage's own layout.
void ReadBack(MTLTexture& texture, uint32_t index, uint32_t level, uint32_t slice)
{
    // The caller has bound a read framebuffer with this level and slice attached. StorageChanged
    // is left alone: the mirror already holds these pixels and need not take them back.
    const GLsizei w = GLsizei(texture.LevelWidth(level)), h = GLsizei(texture.LevelHeight(level));
    const size_t count = size_t(w) * h;
    const MTLPixelFormat pixelFormat = texture.pixelFormat();
    const GlFormat format = FormatOf(pixelFormat);
    glReadBuffer(GL_COLOR_ATTACHMENT0 + index);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::lock_guard<std::mutex> lock(texture.StorageMutex());
    std::vector<uint8_t>& storage = texture.LevelBytes(level, slice);
    const uint32_t pixelBytes = MetalPixelFormatBytes(pixelFormat);
    // GL's pixels have the storage's size here and go straight into it.
    if (format.read == GlRead::Rgb10A2 || (format.read == GlRead::Bytes && pixelBytes == 4))
    {
        glReadPixels(0, 0, w, h, GL_RGBA, format.read == GlRead::Rgb10A2 ? format.type : GL_UNSIGNED_BYTE,
                     storage.data());
        if (IsBgra(pixelFormat))
            SwapRedBlue(storage.data(), count);
        return;
    }
    if (format.read == GlRead::Bytes || format.read == GlRead::Packed16)
    {
        // For these normalized targets, RGBA bytes are the read format that ES guarantees, so the
        // narrower texels go through a four-byte buffer.
        std::vector<uint8_t> rgba(count * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t* p = &rgba[i * 4];
            if (format.read == GlRead::Bytes) // one 8-bit channel (R8)
            {
                storage[i] = p[0];
                continue;
            }
            // Scales 0..255 to 0..max, rounded to nearest: 132 with max 31 gives (4092 + 127) /
            // 255 = 16. With max 1, 127 becomes 0 and 128 becomes 1.
            const auto bits = [p](int channel, uint32_t max) { return (uint32_t(p[channel]) * max + 127) / 255; };
            uint16_t packed = 0;
            // Red goes into the top bits, as GL's packed types have it, so the value can be
            // uploaded again unchanged. Opaque pure red packs to 0xF801 as 5551 and to 0xF00F as
            // 4444.
            if (pixelFormat == MTLPixelFormatB5G6R5Unorm)
                packed = uint16_t(bits(0, 31) << 11 | bits(1, 63) << 5 | bits(2, 31));
            else if (pixelFormat == MTLPixelFormatA1BGR5Unorm)
                packed = uint16_t(bits(0, 31) << 11 | bits(1, 31) << 6 | bits(2, 31) << 1 | bits(3, 1));
            else
                packed = uint16_t(bits(0, 15) << 12 | bits(1, 15) << 8 | bits(2, 15) << 4 | bits(3, 15));
            std::memcpy(&storage[i * 2], &packed, 2);
        }
        return;
    }
    // How many of the four channels GL returns are stored. Three can get this far only for
    // RG11B10Float, which is packed below without using the count.
    const int channels = format.format == GL_RED || format.format == GL_RED_INTEGER ? 1
                         : format.format == GL_RG || format.format == GL_RG_INTEGER ? 2
                         : format.format == GL_RGB ? 3
                                                    : 4;
    if (format.read == GlRead::Integer)
    {
        std::vector<uint32_t> rgba(count * 4);
        glReadPixels(0, 0, w, h, GL_RGBA_INTEGER, GL_UNSIGNED_INT, rgba.data());
        // Keeps the leading channels of a pixel: R32Uint takes 4 of the 16 bytes read, RG32Uint
        // takes 8.
        for (size_t i = 0; i < count; ++i)
            std::memcpy(&storage[i * channels * 4], &rgba[i * 4], size_t(channels) * 4);
        return;
    }
    if (format.read != GlRead::Float)
        return;
    std::vector<float> rgba(count * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, rgba.data());
    for (size_t i = 0; i < count; ++i)
    {
        const float* p = &rgba[i * 4];
        if (pixelFormat == MTLPixelFormatRG11B10Float)
        {
            // Red fills bits 0 to 10, green 11 to 21 and blue 22 to 31. White packs to 0x3C0 |
            // 0x3C0 << 11 | 0x1E0 << 22 = 0x781E03C0.
            const uint32_t packed = HalfToSmallFloat(FloatToHalf(p[0]), 6) |
                                    HalfToSmallFloat(FloatToHalf(p[1]), 6) << 11 |
                                    HalfToSmallFloat(FloatToHalf(p[2]), 5) << 22;
            std::memcpy(&storage[i * 4], &packed, 4);
        }
        else if (format.type == GL_HALF_FLOAT)
            for (int c = 0; c < channels; ++c)
            {
                const uint16_t half = FloatToHalf(p[c]);
                std::memcpy(&storage[(i * channels + c) * 2], &half, 2);
            }
        else
            std::memcpy(&storage[i * channels * 4], p, size_t(channels) * 4);
    }
}

// Two framebuffer objects reused from pass to pass: `draw` carries the attachments of the current
// pass, `read` takes the single texture that is being resolved into or read back.
struct Framebuffers
{
    GLuint draw = 0;
    GLuint read = 0;
};

Framebuffers& Fbos()
{
    // Made on first use, so the first call has to come from the GPU thread with its context. The
    // names stay valid because that context is never replaced by another.
    static Framebuffers fbos;
    if (!fbos.draw)
    {
        glGenFramebuffers(1, &fbos.draw);
        glGenFramebuffers(1, &fbos.read);
    }
    return fbos;
}

// Binds the pass's attachments and runs its load actions; false when ES
// cannot combine them (the pass is skipped).
bool BeginPass(const MetalRecordedPass& pass)
{
    Framebuffers& fbos = Fbos();
    glBindFramebuffer(GL_FRAMEBUFFER, fbos.draw);
    GLenum drawBuffers[MTLRenderPassDescriptor::kMaxColorAttachments];
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MetalRecordedAttachment& color = pass.colors[i];
        // The framebuffer still has the previous pass's attachments. A slot that this pass leaves
        // empty has to be detached, or the old texture would remain attached.
        if (color.texture)
            Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, *color.texture, color.level, color.slice);
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0);
        // ES accepts only GL_COLOR_ATTACHMENTi or GL_NONE as entry i, so shader output i lands in
        // colour attachment i and empty slots in between are allowed.
        drawBuffers[i] = color.texture ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(MTLRenderPassDescriptor::kMaxColorAttachments, drawBuffers);
    // Detaches depth and stencil together, so nothing of the previous pass remains when this one
    // has only one of the two.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // True when one GL object serves as both: the same texture is given for depth and stencil, or
    // a Depth32Float is paired with another stencil texture, whose values then live in the stencil
    // half of the depth mirror.
    const bool shared = pass.depth.texture &&
                        (pass.depth.texture == pass.stencil.texture ||
                         (pass.stencil.texture && pass.depth.texture->pixelFormat() == MTLPixelFormatDepth32Float));
    if (pass.depth.texture)
        Attach(GL_FRAMEBUFFER, shared ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, *pass.depth.texture,
               pass.depth.level, pass.depth.slice);
    if (pass.stencil.texture && !shared)
        Attach(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, *pass.stencil.texture, pass.stencil.level, pass.stencil.slice);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ReportMetalLayerError("a render pass whose attachments OpenGL ES 3.0 cannot combine (status " +
                              std::to_string(status) + "): skipped");
        return false;
    }

    // Load actions. DontCare fills magenta, so a pass that relies on
    // contents it did not load shows it.
    glDisable(GL_SCISSOR_TEST);
    // glClearBuffer obeys the scissor and the write masks, and the last draw may have left them
    // narrowed.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MetalRecordedAttachment& color = pass.colors[i];
        // Load needs no work: the mirror keeps its contents between passes, and Attach has
        // uploaded any newer bytes.
        if (!color.texture || color.load == MTLLoadActionLoad)
            continue;
        const GLfloat magenta[4] = {1, 0, 1, 1};
        const GLfloat clear[4] = {GLfloat(color.clearColor.red), GLfloat(color.clearColor.green),
                                  GLfloat(color.clearColor.blue), GLfloat(color.clearColor.alpha)};
        const GLfloat* value = color.load == MTLLoadActionClear ? clear : magenta;
        if (FormatOf(color.texture->pixelFormat()).read == GlRead::Integer)
        {
            // Integer targets clear to the colour's values, truncated.
            GLuint integers[4];
            // 4294967040 is the largest float below 2^32; converting a larger one to GLuint would
            // be undefined. Negative values and NaN fail the comparison and become 0. The magenta
            // fill arrives as 1, 0, 1, 1.
            for (int c = 0; c < 4; ++c)
                integers[c] = value[c] > 0.0f ? GLuint(std::min(value[c], 4294967040.0f)) : 0u;
            glClearBufferuiv(GL_COLOR, i, integers);
        }
        else
            glClearBufferfv(GL_COLOR, i, value);
    }
    // Depth and stencil are written only for Clear; with another load action the mirror's earlier
    // values stay.
    if (pass.depth.texture && pass.depth.load == MTLLoadActionClear)
    {
        const double d = pass.depth.clearDepth;
        const GLfloat depth = GLfloat(d >= 0.0 ? std::min(d, 1.0) : 0.0); // NaN clears to 0
        glClearBufferfv(GL_DEPTH, 0, &depth);
    }
    if (pass.stencil.texture && pass.stencil.load == MTLLoadActionClear)
    {
        // Keeps the eight bits a stencil value has: 0x1FF clears to 0xFF.
        const GLint stencil = GLint(pass.stencil.clearStencil & 0xFF);
        glClearBufferiv(GL_STENCIL, 0, &stencil);
    }
    // The whole pass area is the viewport until a SetViewport command replaces it, and the scissor
    // stays off until a SetScissorRect command.
    glViewport(0, 0, GLsizei(pass.width), GLsizei(pass.height));
    glDepthRangef(0.0f, 1.0f);
    return true;
}

void EndPass(const MetalRecordedPass& pass)
{
    Framebuffers& fbos = Fbos();
    // A draw's scissor would clip the resolve blit.
    glDisable(GL_SCISSOR_TEST);
    // Store actions: a resolve goes into the resolve texture, which is then
    // read back; a single-sampled stored colour is read back itself.
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MetalRecordedAttachment& color = pass.colors[i];
        if (!color.texture)
            continue;
        if (color.store == MTLStoreActionMultisampleResolve && color.resolveTexture)
        {
            // The resolve reads from fbos.draw and writes into fbos.read, so the two are bound to
            // different targets. Afterwards fbos.read becomes the source for ReadBack.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos.read);
            Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, *color.resolveTexture, 0, 0);
            const GLenum one = GL_COLOR_ATTACHMENT0;
            // The draw buffer list belongs to the framebuffer object bound for drawing, so the
            // list that BeginPass gave fbos.draw is not disturbed.
            glDrawBuffers(1, &one);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.draw);
            glReadBuffer(GL_COLOR_ATTACHMENT0 + i);
            const GLint w = GLint(pass.width), h = GLint(pass.height);
            // A blit from a multisampled to a single-sampled framebuffer resolves the samples; ES
            // requires equal source and destination rectangles for it.
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.read);
            ReadBack(*color.resolveTexture, 0, 0, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, fbos.draw);
        }
        else if (color.store == MTLStoreActionStore && color.texture->sampleCount() == 1)
        {
            // Colour that is neither resolved nor stored single-sampled leaves the texture's bytes
            // as they were; only the mirror has the new pixels.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.draw);
            ReadBack(*color.texture, uint32_t(i), color.level, color.slice);
        }
    }
}

void ExecuteMipmaps(MTLTexture& texture)
{
    // Brings the mirror up to date first, because GL derives the smaller levels from level 0. The
    // loop then reads back levels 1 and up, so the bytes match the mirror; level 0 did not change
    // and is left out.
    MetalGpuMirror& mirror = EnsureMirror(texture);
    glBindTexture(mirror.target, mirror.texture);
    glGenerateMipmap(mirror.target);
    Framebuffers& fbos = Fbos();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.read);
    for (uint32_t slice = 0; slice < texture.sliceCount(); ++slice)
        for (uint32_t level = 1; level < texture.mipmapLevelCount(); ++level)
        {
            Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, level, slice);
            ReadBack(texture, 0, level, slice);
        }
}
// Stored colour is current at every encoder end, so a copy between passes
// moves storage bytes; the destination's mirror takes them before its next use.
void ExecuteCopy(MTLTexture& source, MTLTexture& destination, const MetalCommand& command)
{
    // Source and destination need the same pixel size: the rows are laid out by the source's and
    // handed to the destination without conversion.
    const uint32_t pixelBytes = MetalPixelFormatBytes(source.pixelFormat());
    // The command's scissor field carries the source rectangle here. Both ends of the copy use
    // level 0.
    const MTLScissorRect& region = command.scissor;
    std::vector<uint8_t> rows(size_t(region.width) * region.height * pixelBytes);
    source.getBytes(rows.data(), region.width * pixelBytes,
                    MTLRegionMake2D(region.x, region.y, region.width, region.height), 0);
    destination.replaceRegion(MTLRegionMake2D(command.destinationX, command.destinationY, region.width, region.height),
                              0, rows.data(), region.width * pixelBytes);
}

void ExecutePresent(MTLTexture& texture)
{
    // Without a frame folder a present ends here, before any pixels are copied.
    if (!IsWritingPresentedFrames())
        return;
    const size_t count = size_t(texture.width()) * texture.height();
    std::vector<uint8_t> pixels(count * 4);
    // Takes the stored bytes, not the mirror, since EndPass has already read the pixels back into
    // them. They are handled as four bytes a pixel, with row 0 as the top of the image.
    texture.getBytes(pixels.data(), texture.width() * 4, MTLRegionMake2D(0, 0, texture.width(), texture.height()), 0);
    if (IsBgra(texture.pixelFormat()))
        SwapRedBlue(pixels.data(), count);
    // The result is not looked at here: the writer remembers the first failure, and
    // FailedPresentedFrame returns it.
    WritePresentedFrame(int(texture.width()), int(texture.height()), pixels.data(), kPngRowsTopFirst);
}
} // namespace

// Returns without waiting for execution, except that a buffer refused after the stop completes
// inside this call.
void MetalExecutorQueue(MTLCommandBuffer* buffer) { Gpu().Queue(buffer); }

void MetalExecutorForgetMirror(MetalGpuMirror* mirror)
{
    // At this point the thread's context is gone and the static object is destroyed or about to
    // be, so only the C++ object is left to free.
    if (gGpuThreadGone)
        delete mirror;
    else
        Gpu().Forget(mirror);
}

// The flag is tested first, so that Gpu() is not used after its object was destroyed at exit.
bool MetalOnLayerGpuThread() { return !gGpuThreadGone && Gpu().OnThread(); }

void SetMetalLayerExecutes(bool executes) { Gpu().executes = executes; }

void MetalLayerWaitIdle() { Gpu().WaitIdle(); }

void MetalLayerStopGpuThread() { Gpu().Stop(); }

namespace
{
// Uniform-block bindings: vertex buffer n at n, fragment buffer n at 12 + n.
// Texture units: fragment texture n at n, vertex texture n at 16 + n.
constexpr GLuint kFragmentBlockBase = 12;
// ES 3.0 guarantees 16 units per stage and 32 in all. Vertex texture 15 takes unit 31, the last
// entry of DrawObjects::samplers.
constexpr GLuint kVertexUnitBase = 16;
// Buffer slots of one stage, 0 to 30, as Metal has them.
constexpr uint32_t kSlots = 31;

// A view of memory that belongs to the command buffer or to an MTLBuffer; it owns nothing and is
// used only while that command buffer executes. Null data means that nothing is bound.
struct BoundBytes
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// What the replayed commands of one pass have set.
struct EncoderState
{
    // Set commands only change this struct, and a draw turns it into GL state. Viewport and
    // scissor are missing because they go to GL at once. The pointers are borrowed from the
    // recorded commands.
    BoundBytes vertex[kSlots];
    BoundBytes fragment[kSlots];
    MTLTexture* vertexTextures[16] = {};
    MTLTexture* fragmentTextures[16] = {};
    const MTLSamplerState* vertexSamplers[16] = {};
    const MTLSamplerState* fragmentSamplers[16] = {};
    const MTLRenderPipelineState* pipeline = nullptr;
    const MTLDepthStencilState* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    MTLCullMode cull = MTLCullModeNone;
    MTLWinding winding = MTLWindingClockwise;
    float depthBias = 0.0f;
    float slopeScale = 0.0f;
};

// GL objects that the draws share: one uniform buffer per block binding (24), one array buffer per
// vertex slot, one index buffer and one sampler object per texture unit. A draw rewrites the ones
// it uses, so nothing may count on their contents afterwards.
struct DrawObjects
{
    GLuint vao = 0;
    GLuint blocks[kFragmentBlockBase * 2] = {};
    GLuint arrays[kSlots] = {};
    GLuint indices = 0;
    GLuint samplers[32] = {};
};

DrawObjects& Objects()
{
    static DrawObjects objects;
    // GL never hands out 0 as a name, so a zero vao means that the objects have not been made yet.
    if (!objects.vao)
    {
        glGenVertexArrays(1, &objects.vao);
        glGenBuffers(GLsizei(std::size(objects.blocks)), objects.blocks);
        glGenBuffers(GLsizei(std::size(objects.arrays)), objects.arrays);
        glGenBuffers(1, &objects.indices);
        glGenSamplers(GLsizei(std::size(objects.samplers)), objects.samplers);
    }
    return objects;
}

GLenum GlCompare(MTLCompareFunction f)
{
    // Indexed by the Metal enum's value, so the entries have to stay in the enum's order; a value
    // past the end compares as "always". The tables below work the same way, each with its own
    // fallback.
    static const GLenum kCompare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 8 ? kCompare[f] : GL_ALWAYS;
}

GLenum GlStencilOp(MTLStencilOperation op)
{
    static const GLenum kOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 8 ? kOps[op] : GL_KEEP;
}

GLenum GlBlendFactor(MTLBlendFactor f)
{
    static const GLenum kFactors[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
    return f < 11 ? kFactors[f] : GL_ONE;
}

GLenum GlBlendOp(MTLBlendOperation op)
{
    static const GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return op < 5 ? kOps[op] : GL_FUNC_ADD;
}

GLenum GlAddress(MTLSamplerAddressMode mode)
{
    switch (mode)
    {
    case MTLSamplerAddressModeRepeat:
        return GL_REPEAT;
    case MTLSamplerAddressModeMirrorRepeat:
        return GL_MIRRORED_REPEAT;
    default: // ES 3.0 has no border or mirror-once modes
        return GL_CLAMP_TO_EDGE;
    }
}

struct GlVertexFormat
{
    GLenum type;
    GLint components;
    GLboolean normalized;
    // How far the attribute reaches beyond its offset, for the bounds check in BindDrawResources.
    uint32_t bytes;
};

GlVertexFormat VertexFormatOf(MTLVertexFormat format)
{
    switch (format)
    {
    case MTLVertexFormatUChar2:
        return {GL_UNSIGNED_BYTE, 2, GL_FALSE, 2};
    case MTLVertexFormatUChar3:
        return {GL_UNSIGNED_BYTE, 3, GL_FALSE, 3};
    case MTLVertexFormatUChar4:
        return {GL_UNSIGNED_BYTE, 4, GL_FALSE, 4};
    case MTLVertexFormatUChar4Normalized:
        return {GL_UNSIGNED_BYTE, 4, GL_TRUE, 4};
    case MTLVertexFormatHalf2:
        return {GL_HALF_FLOAT, 2, GL_FALSE, 4};
    case MTLVertexFormatHalf3:
        return {GL_HALF_FLOAT, 3, GL_FALSE, 6};
    case MTLVertexFormatHalf4:
        return {GL_HALF_FLOAT, 4, GL_FALSE, 8};
    case MTLVertexFormatFloat:
        return {GL_FLOAT, 1, GL_FALSE, 4};
    case MTLVertexFormatFloat2:
        return {GL_FLOAT, 2, GL_FALSE, 8};
    case MTLVertexFormatFloat3:
        return {GL_FLOAT, 3, GL_FALSE, 12};
    // Float4, and any format without a case above.
    default:
        return {GL_FLOAT, 4, GL_FALSE, 16};
    }
}

// The reverse of FloatToHalf. A normal half is (1024 + mantissa) x 2^(exponent - 25): 0x3C00 gives
// 1024 x 2^-10 = 1. A subnormal is mantissa x 2^-24, so 0x0001 gives 2^-24.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h >> 15) << 31;
    const int exponent = (h >> 10) & 31;
    const uint32_t mantissa = h & 1023u;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 1024u), exponent - 25);
    return sign ? -value : value;
}

// A constant-step attribute: every vertex reads the value at the offset.
void SetConstantAttribute(GLuint location, const GlVertexFormat& format, const uint8_t* bytes)
{
    // Components that the format lacks keep these values, the same ones GL fills in for a short
    // vertex array.
    GLfloat v[4] = {0, 0, 0, 1};
    for (GLint c = 0; c < format.components; ++c)
    {
        if (format.type == GL_FLOAT)
            std::memcpy(&v[c], bytes + 4 * c, 4);
        else if (format.type == GL_HALF_FLOAT)
        {
            uint16_t h;
            std::memcpy(&h, bytes + 2 * c, 2);
            v[c] = HalfToFloat(h);
        }
        else
            v[c] = format.normalized ? bytes[c] / 255.0f : float(bytes[c]);
    }
    // With the array off, GL gives every vertex the generic value set below, so no buffer has to
    // be filled.
    glDisableVertexAttribArray(location);
    glVertexAttrib4fv(location, v);
}

void ApplyFixedState(const EncoderState& state, const MTLRenderPipelineState& pipeline)
{
    // OpenGL ES 3.0 blends and masks all colour targets alike: the first
    // attachment's state is applied.
    const MetalPipelineBlend& blend = pipeline.colors[0];
    if (blend.blending)
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GlBlendFactor(blend.sourceRgb), GlBlendFactor(blend.destinationRgb),
                            GlBlendFactor(blend.sourceAlpha), GlBlendFactor(blend.destinationAlpha));
        glBlendEquationSeparate(GlBlendOp(blend.rgbOperation), GlBlendOp(blend.alphaOperation));
    }
    else
        glDisable(GL_BLEND);
    // BeginPass opens this mask again; otherwise the next pass's clears would leave out the
    // channels masked here.
    glColorMask(GLboolean((blend.writeMask & MTLColorWriteMaskRed) != 0),
                GLboolean((blend.writeMask & MTLColorWriteMaskGreen) != 0),
                GLboolean((blend.writeMask & MTLColorWriteMaskBlue) != 0),
                GLboolean((blend.writeMask & MTLColorWriteMaskAlpha) != 0));

    // GL writes no depth while the test is disabled, so it stays on, and the function and the mask
    // alone express the Metal state. Without a state object a draw passes the test and writes no
    // depth.
    glEnable(GL_DEPTH_TEST);
    const MTLDepthStencilState* ds = state.depthStencil;
    glDepthFunc(ds ? GlCompare(ds->depthCompare) : GL_ALWAYS);
    glDepthMask(GLboolean(ds && ds->depthWrite));
    // GL has one switch for both faces. When only one face is enabled, the other gets a test that
    // always passes and changes nothing.
    const bool stencil = ds && (ds->front.enabled || ds->back.enabled);
    if (stencil)
    {
        glEnable(GL_STENCIL_TEST);
        const std::pair<GLenum, const MetalStencilFace*> faces[] = {{GL_FRONT, &ds->front}, {GL_BACK, &ds->back}};
        for (const auto& [face, f] : faces)
        {
            if (!f->enabled)
            {
                glStencilFuncSeparate(face, GL_ALWAYS, 0, 0);
                glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
                glStencilMaskSeparate(face, 0);
                continue;
            }
            // The reference comes from the encoder and not from the state object, so it can change
            // between draws that keep the same depth-stencil state.
            glStencilFuncSeparate(face, GlCompare(f->compare), GLint(state.stencilReference & 0xFF), f->readMask & 0xFF);
            glStencilOpSeparate(face, GlStencilOp(f->stencilFail), GlStencilOp(f->depthFail), GlStencilOp(f->pass));
            glStencilMaskSeparate(face, f->writeMask & 0xFF);
        }
    }
    else
        glDisable(GL_STENCIL_TEST);

    // NDC y is negated, which turns the winding around.
    if (state.cull == MTLCullModeNone)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        glCullFace(state.cull == MTLCullModeFront ? GL_FRONT : GL_BACK);
    }
    // Metal's clockwise front faces reach GL counter-clockwise after the flip.
    glFrontFace(state.winding == MTLWindingClockwise ? GL_CCW : GL_CW);
    if (state.depthBias != 0.0f || state.slopeScale != 0.0f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // GL takes the slope factor first and the constant bias second.
        glPolygonOffset(state.slopeScale, state.depthBias);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
}

// Binds the constants, textures and vertex streams a draw reads; false
// (with a layer error) when something it reads is missing or too short for
// the vertices `lastVertex` reaches.
bool BindDrawResources(const EncoderState& state, const MTLRenderPipelineState& pipeline, uint64_t lastVertex)
{
    DrawObjects& objects = Objects();
    // Index 0 is the vertex stage and 1 the fragment stage. The loop picks the bound slots, the
    // block base and the unit base by it, and the numbers have to agree with those that
    // MetalExecutorLinkPipeline gave the program.
    const MetalShaderFunction* functions[2] = {&pipeline.vertexFunction->Translated(),
                                               &pipeline.fragmentFunction->Translated()};
    std::vector<uint8_t> padded;
    for (int stage = 0; stage < 2; ++stage)
    {
        const MetalShaderFunction& function = *functions[stage];
        for (const MetalShaderBuffer& buffer : function.buffers)
        {
            const BoundBytes& bound = (stage == 0 ? state.vertex : state.fragment)[buffer.index];
            // Compares with the size the shader declares, so the copy below stays inside the bound
            // bytes.
            if (!bound.data || bound.length < buffer.size)
            {
                ReportMetalLayerError("a draw whose constant buffer " + std::to_string(buffer.index) +
                                      " is unbound or short: skipped");
                return false;
            }
            padded.assign(bound.data, bound.data + buffer.size);
            // Rounds up to a multiple of 16 with zeros, as std140 rounds block sizes, because the
            // buffer may not be smaller than the block: 20 bytes become (20 + 15) / 16 * 16 = 32.
            padded.resize((buffer.size + 15) / 16 * 16, 0);
            const GLuint binding = (stage == 0 ? 0 : kFragmentBlockBase) + buffer.index;
            glBindBuffer(GL_UNIFORM_BUFFER, objects.blocks[binding]);
            // glBufferData replaces the buffer's contents, while draws already issued still see
            // the data they were given.
            glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(padded.size()), padded.data(), GL_STREAM_DRAW);
            glBindBufferBase(GL_UNIFORM_BUFFER, binding, objects.blocks[binding]);
        }
        for (const MetalShaderTexture& used : function.textures)
        {
            if (used.sampler < 0)
                continue; // declared but never sampled: nothing reads it
            MTLTexture* texture = (stage == 0 ? state.vertexTextures : state.fragmentTextures)[used.index];
            const bool cube = texture && texture->textureType() == MTLTextureTypeCube;
            const bool volume = texture && texture->textureType() == MTLTextureType3D;
            // The mirror's GL target has to fit the sampler type in the shader. Multisampled
            // textures have no GL texture to bind, and the bytes of depth and stencil formats are
            // never uploaded.
            if (!texture || cube != used.cube || volume != used.volume || texture->sampleCount() > 1 ||
                MetalPixelFormatIsDepthOrStencil(texture->pixelFormat()) || (cube && IsPvrtc(*texture)))
            {
                ReportMetalLayerError("a draw whose texture " + std::to_string(used.index) +
                                      " is unbound or of another kind: skipped");
                return false;
            }
            if (IsPvrtc(*texture))
                ReportMetalLayerError("a draw whose texture " + std::to_string(used.index) +
                                      " is PVRTC, which OpenGL ES 3.0 cannot sample: drawn magenta");
            const GLuint unit = (stage == 0 ? kVertexUnitBase : 0) + used.index;
            const MetalGpuMirror& mirror = EnsureMirror(*texture);
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(mirror.target, mirror.texture);
            const MTLSamplerState* sampler = (stage == 0 ? state.vertexSamplers : state.fragmentSamplers)[used.sampler];
            const GLuint glSampler = objects.samplers[unit];
            // Supplies the values when no sampler was set in that slot.
            MTLSamplerDescriptor defaults;
            const MTLSamplerMinMagFilter minFilter = sampler ? sampler->minFilter : defaults.minFilter;
            const MTLSamplerMinMagFilter magFilter = sampler ? sampler->magFilter : defaults.magFilter;
            const MTLSamplerMipFilter mipFilter = sampler ? sampler->mipFilter : defaults.mipFilter;
            // GL folds the min and mip filters into one value: linear min with nearest mip is
            // GL_LINEAR_MIPMAP_NEAREST. Without a mip filter only the base level is sampled.
            GLenum min = minFilter == MTLSamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST;
            if (mipFilter == MTLSamplerMipFilterNearest)
                min = minFilter == MTLSamplerMinMagFilterLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else if (mipFilter == MTLSamplerMipFilterLinear)
                min = minFilter == MTLSamplerMinMagFilterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            // The settings go into the sampler object of the texture unit, so two textures that
            // share a Metal sampler get equal settings in two objects.
            glSamplerParameteri(glSampler, GL_TEXTURE_MIN_FILTER, GLint(min));
            glSamplerParameteri(glSampler, GL_TEXTURE_MAG_FILTER,
                                magFilter == MTLSamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(glSampler, GL_TEXTURE_WRAP_S, GLint(GlAddress(sampler ? sampler->sAddress : defaults.sAddress)));
            glSamplerParameteri(glSampler, GL_TEXTURE_WRAP_T, GLint(GlAddress(sampler ? sampler->tAddress : defaults.tAddress)));
            glSamplerParameteri(glSampler, GL_TEXTURE_WRAP_R, GLint(GlAddress(sampler ? sampler->rAddress : defaults.rAddress)));
            glSamplerParameterf(glSampler, GL_TEXTURE_MIN_LOD, sampler ? sampler->lodMinClamp : defaults.lodMinClamp);
            glSamplerParameterf(glSampler, GL_TEXTURE_MAX_LOD, sampler ? sampler->lodMaxClamp : defaults.lodMaxClamp);
            glBindSampler(unit, glSampler);
        }
    }

    glBindVertexArray(objects.vao);
    // The vertex array object is shared by the draws. An array left on by an earlier draw would
    // make GL fetch from a buffer that this draw did not fill. ES 3.0 guarantees 16 attribute
    // locations.
    for (GLuint location = 0; location < 16; ++location)
        glDisableVertexAttribArray(location);
    bool uploaded[kSlots] = {};
    for (const MetalPipelineAttribute& attribute : pipeline.attributes)
    {
        const BoundBytes& bound = state.vertex[attribute.bufferIndex];
        const GlVertexFormat format = VertexFormatOf(attribute.format);
        // The end of the last vertex's value: offset 12, a Float2 of 8 bytes, stride 32 and last
        // vertex 99 need 12 + 8 + 99 x 32 = 3188 bytes. A constant attribute is read once, so it
        // needs only offset and size.
        const uint64_t needed = attribute.offset + format.bytes +
                                (attribute.step == MTLVertexStepFunctionConstant ? 0 : lastVertex * attribute.stride);
        if (!bound.data || needed > bound.length)
        {
            ReportMetalLayerError("a draw whose vertices read past the buffer of attribute " +
                                  std::to_string(attribute.location) + ": skipped");
            return false;
        }
        if (attribute.step == MTLVertexStepFunctionConstant)
        {
            SetConstantAttribute(attribute.location, format, bound.data + attribute.offset);
            continue;
        }
        glBindBuffer(GL_ARRAY_BUFFER, objects.arrays[attribute.bufferIndex]);
        // Attributes interleaved in one buffer share one upload. The whole bound range goes up,
        // and the attribute's offset is applied in the pointer call.
        if (!uploaded[attribute.bufferIndex])
        {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bound.length), bound.data, GL_STREAM_DRAW);
            uploaded[attribute.bufferIndex] = true;
        }
        glEnableVertexAttribArray(attribute.location);
        // GL records the buffer bound to GL_ARRAY_BUFFER at this moment along with the pointer,
        // which here is a byte offset into it.
        glVertexAttribPointer(attribute.location, format.components, format.type, format.normalized,
                              GLsizei(attribute.stride), reinterpret_cast<const void*>(uintptr_t(attribute.offset)));
    }
    return true;
}

GLenum GlPrimitive(uint32_t type)
{
    static const GLenum kModes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
    // Entry 3, triangles, also serves a type outside the table.
    return kModes[type < 5 ? type : 3];
}

BoundBytes BytesOf(const MTLCommandBuffer& buffer, const MetalCommand& command)
{
    BoundBytes bound;
    // Bytes set inline lie in the command buffer's own store: `offset` is where they start and
    // `value` is their length.
    if (command.kind == MetalCommandKind::SetVertexBytes || command.kind == MetalCommandKind::SetFragmentBytes)
    {
        bound.data = buffer.Bytes().data() + command.offset;
        bound.length = command.value;
    }
    else if (command.buffer)
    {
        // This points at the MTLBuffer's own memory, which is read only when a draw uploads it, so
        // its contents must not change until the command buffer has completed.
        bound.data = static_cast<const uint8_t*>(command.buffer->contents()) + command.offset;
        // What remains after the offset, which has to lie within the buffer. BindDrawResources
        // checks against this length.
        bound.length = uint32_t(command.buffer->length() - command.offset);
    }
    // With no buffer set the data stays null, and only a draw that reads the slot is refused for
    // it.
    return bound;
}

void ExecuteDraw(const MetalCommand& command, const EncoderState& state)
{
    const MTLRenderPipelineState* pipeline = state.pipeline;
    if (!pipeline || !pipeline->program)
        return; // refused when it was recorded
    // Also keeps the subtraction below in range: start 0 with count 0 would give a last vertex of
    // 2^64 - 1.
    if (command.count == 0)
        return;
    uint64_t lastVertex = 0;
    const uint8_t* indices = nullptr;
    if (command.kind == MetalCommandKind::DrawIndexedPrimitives)
    {
        indices = static_cast<const uint8_t*>(command.buffer->contents()) + command.offset;
        // In an indexed draw `start` carries the index type. The largest index decides how much
        // vertex data is needed: indices 0, 2 and 7 need eight vertices although only three are
        // drawn.
        for (uint32_t i = 0; i < command.count; ++i)
        {
            uint32_t index;
            if (command.start == MTLIndexTypeUInt32)
                std::memcpy(&index, indices + 4 * i, 4);
            else
            {
                uint16_t small;
                std::memcpy(&small, indices + 2 * i, 2);
                index = small;
            }
            lastVertex = std::max<uint64_t>(lastVertex, index);
        }
    }
    else
        lastVertex = uint64_t(command.start) + command.count - 1;
    glUseProgram(pipeline->program->program);
    if (!BindDrawResources(state, *pipeline, lastVertex))
        return;
    ApplyFixedState(state, *pipeline);
    const GLenum mode = GlPrimitive(command.value);
    if (indices)
    {
        const size_t bytes = size_t(command.count) * (command.start == MTLIndexTypeUInt32 ? 4 : 2);
        // The element buffer binding is part of the vertex array object, so this has to come after
        // BindDrawResources, which binds that object.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Objects().indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), indices, GL_STREAM_DRAW);
        // nullptr is offset 0 in the index buffer, since the upload already began at the command's
        // offset.
        glDrawElements(mode, GLsizei(command.count),
                       command.start == MTLIndexTypeUInt32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    }
    else
        glDrawArrays(mode, GLint(command.start), GLsizei(command.count));
}

// Returns the shader's name, or 0 with the driver's message in `log`. On success `log` is left as
// it was, so a caller can pass the same string to several calls.
GLuint CompileShader(GLenum type, const std::string& text, std::string& log)
{
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so that there is room for the terminator. Assigning from c_str()
        // below cuts the text at the zero GL wrote.
        std::string info(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(info.size()), nullptr, info.data());
        log = info.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

void MetalExecuteCommandBuffer(MTLCommandBuffer& buffer)
{
    // Nothing is executed then, but Run still completes the buffer, so its handlers run and
    // waiters go on.
    if (!Gpu().executes || !Gpu().Ready())
        return;
    // Replays the recorded commands in order. passRuns is false outside a pass and for a pass that
    // BeginPass refused; draws, viewports and scissors are dropped then, while copies, mipmaps and
    // presents still run.
    bool passRuns = false;
    EncoderState state;
    for (const MetalCommand& command : buffer.Commands())
    {
        switch (command.kind)
        {
        case MetalCommandKind::BeginRenderPass:
            passRuns = BeginPass(buffer.Passes()[command.pass]);
            // A new encoder starts from the defaults, so nothing set in the previous pass carries
            // over.
            state = EncoderState{};
            break;
        case MetalCommandKind::EndRenderPass:
            if (passRuns)
                EndPass(buffer.Passes()[command.pass]);
            passRuns = false;
            break;
        case MetalCommandKind::GenerateMipmaps:
            ExecuteMipmaps(*command.texture);
            break;
        case MetalCommandKind::SetViewport:
            if (passRuns)
            {
                const MTLViewport& v = command.viewport;
                // originY is not flipped, because Metal's row 0 is GL's row 0 here. GL takes whole
                // pixels, so fractions are rounded: 10.5 becomes 11.
                glViewport(GLint(std::lround(v.originX)), GLint(std::lround(v.originY)), GLsizei(std::lround(v.width)),
                           GLsizei(std::lround(v.height)));
                glDepthRangef(GLfloat(v.znear), GLfloat(v.zfar));
            }
            break;
        case MetalCommandKind::SetScissorRect:
            if (passRuns)
            {
                // The test stays on for the rest of the pass. BeginPass and EndPass switch it off
                // for their clears and blits.
                glEnable(GL_SCISSOR_TEST);
                glScissor(GLint(command.scissor.x), GLint(command.scissor.y), GLsizei(command.scissor.width),
                          GLsizei(command.scissor.height));
            }
            break;
        case MetalCommandKind::SetVertexBuffer:
        case MetalCommandKind::SetVertexBytes:
            state.vertex[command.index] = BytesOf(buffer, command);
            break;
        case MetalCommandKind::SetFragmentBuffer:
        case MetalCommandKind::SetFragmentBytes:
            state.fragment[command.index] = BytesOf(buffer, command);
            break;
        case MetalCommandKind::SetVertexTexture:
            state.vertexTextures[command.index] = command.texture;
            break;
        case MetalCommandKind::SetFragmentTexture:
            state.fragmentTextures[command.index] = command.texture;
            break;
        case MetalCommandKind::SetVertexSamplerState:
            state.vertexSamplers[command.index] = static_cast<const MTLSamplerState*>(command.state);
            break;
        case MetalCommandKind::SetFragmentSamplerState:
            state.fragmentSamplers[command.index] = static_cast<const MTLSamplerState*>(command.state);
            break;
        case MetalCommandKind::SetRenderPipelineState:
            state.pipeline = static_cast<const MTLRenderPipelineState*>(command.state);
            break;
        case MetalCommandKind::SetDepthStencilState:
            state.depthStencil = static_cast<const MTLDepthStencilState*>(command.state);
            break;
        case MetalCommandKind::SetStencilReferenceValue:
            state.stencilReference = command.value;
            break;
        case MetalCommandKind::SetCullMode:
            state.cull = MTLCullMode(command.value);
            break;
        case MetalCommandKind::SetFrontFacingWinding:
            state.winding = MTLWinding(command.value);
            break;
        case MetalCommandKind::SetDepthBias:
            state.depthBias = command.bias;
            state.slopeScale = command.slopeScale;
            break;
        case MetalCommandKind::SetTriangleFillMode:
            break; // a draw in Lines mode was refused when it was recorded
        case MetalCommandKind::DrawPrimitives:
        case MetalCommandKind::DrawIndexedPrimitives:
            if (passRuns)
                ExecuteDraw(command, state);
            break;
        case MetalCommandKind::CopyTexture:
            // The command's state pointer carries the destination texture for this kind.
            ExecuteCopy(*command.texture, *static_cast<MTLTexture*>(command.state), command);
            break;
        case MetalCommandKind::PresentDrawable:
            ExecutePresent(*command.texture);
            break;
        }
    }
    // Waits until the GPU is done, so that the completion handlers, which Run calls next, find the
    // work finished.
    glFinish();
    // GL keeps an error until it is read, so this reports a failure of an earlier call without
    // telling which one it was.
    if (glGetError() != GL_NO_ERROR)
        ReportMetalLayerError("OpenGL ES reported an error while executing a command buffer");
}

bool MetalExecutorCheckShader(const MetalShaderFunction& function, std::string& log)
{
    bool ok = false;
    // Compiling needs the GPU thread's context, so the caller waits behind whatever is already
    // queued. Capturing by reference works because RunTask returns only after the task has run.
    Gpu().RunTask([&] {
        // Also the way out after a stop, when RunTask runs the task on the caller's own thread.
        if (!Gpu().Ready())
        {
            log = "the layer's GPU thread has no OpenGL ES 3.0 context (or was stopped)";
            return;
        }
        const GLuint shader =
            CompileShader(function.type == MTLFunctionTypeVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                          function.glsl, log);
        ok = shader != 0;
        // Only the verdict is needed, so the shader goes at once. After a failed compile this is
        // the name 0, which GL ignores.
        glDeleteShader(shader);
    });
    return ok;
}

MetalPipelineProgram* MetalExecutorLinkPipeline(const MTLRenderPipelineState& pipeline, std::string& log)
{
    MetalPipelineProgram* result = nullptr;
    Gpu().RunTask([&] {
        if (!Gpu().Ready())
        {
            log = "the layer's GPU thread has no OpenGL ES 3.0 context (or was stopped)";
            return;
        }
        const MetalShaderFunction& vertex = pipeline.vertexFunction->Translated();
        const MetalShaderFunction& fragment = pipeline.fragmentFunction->Translated();
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex.glsl, log);
        // Not compiled when the vertex shader failed, so `log` keeps that first message.
        const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, fragment.glsl, log) : 0;
        if (!fs)
        {
            // Either 0, which GL ignores, or a vertex shader left over because the fragment shader
            // failed.
            glDeleteShader(vs);
            return;
        }
        const GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // Both are still attached, so GL only marks them now and frees them together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string info(size_t(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, GLsizei(info.size()), nullptr, info.data());
            log = info.c_str();
            glDeleteProgram(program);
            return;
        }
        // glUniform1i below writes to the program in use, so it has to be this one.
        glUseProgram(program);
        const MetalShaderFunction* functions[2] = {&vertex, &fragment};
        for (int stage = 0; stage < 2; ++stage)
        {
            for (const MetalShaderBuffer& buffer : functions[stage]->buffers)
            {
                // GLSL ES 3.00 has no binding qualifier, so blocks and samplers get their fixed
                // numbers here, once per program, and draws only bind to those numbers. Fragment
                // buffer 2 gets binding 12 + 2 = 14.
                const GLuint block =
                    glGetUniformBlockIndex(program, MetalShaderBlockName(functions[stage]->type, buffer.index).c_str());
                // A block that the linker dropped as unused has no index and needs no binding.
                if (block != GL_INVALID_INDEX)
                    glUniformBlockBinding(program, block, (stage == 0 ? 0 : kFragmentBlockBase) + buffer.index);
            }
            for (const MetalShaderTexture& texture : functions[stage]->textures)
            {
                const GLint location =
                    glGetUniformLocation(program, MetalShaderTextureName(functions[stage]->type, texture.index).c_str());
                // A sampler that is not active has location -1. Vertex texture 2 reads unit 16 + 2
                // = 18 and fragment texture 2 reads unit 2, the same sums as in BindDrawResources.
                if (location >= 0)
                    glUniform1i(location, GLint((stage == 0 ? kVertexUnitBase : 0) + texture.index));
            }
        }
        glUseProgram(0);
        // Reached only after a successful link. On the other ways out the caller gets null and the
        // reason in `log`.
        result = new MetalPipelineProgram{program};
    });
    return result;
}

void MetalExecutorForgetProgram(MetalPipelineProgram* program)
{
    // The same split as for mirrors: while the thread object exists, the program waits in its list
    // until glDeleteProgram can be called with the context current.
    if (gGpuThreadGone)
        delete program;
    else
        Gpu().Forget(program);
}
