// Execution of committed command buffers on the layer's GPU thread. Every
// texture has a GL mirror there that keeps its contents between passes;
// stored colour contents are read back into the texture's bytes at each
// encoder end, so getBytes sees what Mesa rendered. Metal's row 0 is kept in
// GL's row 0 (draws negate NDC y), so bytes are copied without flipping.
#include "platform/gpu/metal/MetalExecutor.h"

#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/metal/MetalLayer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>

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

class GpuThread
{
public:
    ~GpuThread()
    {
        gGpuThreadGone = true;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Thread.joinable())
                return;
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

    void Queue(MTLCommandBuffer* buffer)
    {
        buffer->retain();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
            m_Queue.push_back(buffer);
            ++m_Queued;
        }
        m_Wake.notify_all();
    }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // A completion handler waiting for the queue it runs on would wait
        // for itself.
        if (std::this_thread::get_id() == m_Thread.get_id())
        {
            lock.unlock();
            ReportMetalLayerError("MetalLayerWaitIdle called from a completion handler");
            return;
        }
        m_Idle.wait(lock, [this] { return m_Done == m_Queued; });
    }

    bool OnThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

    void Forget(MetalGpuMirror* mirror)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Forgotten.push_back(mirror);
    }

    std::atomic<bool> executes{true};
    bool hasContext = false;

private:
    void DeleteForgotten()
    {
        std::vector<MetalGpuMirror*> forgotten;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            forgotten.swap(m_Forgotten);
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
        std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        hasContext = context && SetCurrentEAGLContext(context.get());
        if (!hasContext)
            ReportMetalLayerError("the layer's GPU thread has no OpenGL ES 3.0 context: buffers complete unexecuted");
        for (;;)
        {
            MTLCommandBuffer* buffer = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
                if (m_Queue.empty())
                    break;
                buffer = m_Queue.front();
                m_Queue.pop_front();
            }
            DeleteForgotten();
            buffer->Execute();
            buffer->release();
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_Done;
            }
            m_Idle.notify_all();
        }
        DeleteForgotten();
        if (hasContext)
            SetCurrentEAGLContext(nullptr);
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<MTLCommandBuffer*> m_Queue;
    std::vector<MetalGpuMirror*> m_Forgotten;
    uint64_t m_Queued = 0;
    uint64_t m_Done = 0;
    bool m_Stop = false;
    std::thread m_Thread;
};

GpuThread& Gpu()
{
    static GpuThread thread;
    return thread;
}

struct GlFormat
{
    GLenum internal;
    GLenum attachment;
};

GlFormat FormatOf(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatDepth32Float:
        return {GL_DEPTH_COMPONENT32F, GL_DEPTH_ATTACHMENT};
    case MTLPixelFormatDepth32Float_Stencil8:
        return {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT};
    case MTLPixelFormatStencil8:
        // ES 3.0 has no stencil-only texture; the depth half goes unused.
        return {GL_DEPTH24_STENCIL8, GL_STENCIL_ATTACHMENT};
    default:
        return {GL_RGBA8, GL_COLOR_ATTACHMENT0};
    }
}

// Storage is RGBA or BGRA; GL reads and writes RGBA.
void SwapRedBlue(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

void UploadStorage(MTLTexture& texture)
{
    MetalGpuMirror& mirror = *texture.Mirror();
    if (!texture.StorageChanged().exchange(false) || mirror.renderbuffer ||
        MetalPixelFormatIsDepthOrStencil(texture.pixelFormat()))
        return;
    std::lock_guard<std::mutex> lock(texture.StorageMutex());
    glBindTexture(mirror.target, mirror.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> swapped;
    for (uint32_t slice = 0; slice < texture.sliceCount(); ++slice)
        for (uint32_t level = 0; level < texture.mipmapLevelCount(); ++level)
        {
            const GLsizei w = GLsizei(std::max(1u, texture.width() >> level));
            const GLsizei h = GLsizei(std::max(1u, texture.height() >> level));
            const uint8_t* bytes = texture.LevelBytes(level, slice).data();
            if (texture.pixelFormat() == MTLPixelFormatBGRA8Unorm)
            {
                swapped.assign(bytes, bytes + size_t(w) * h * 4);
                SwapRedBlue(swapped.data(), size_t(w) * h);
                bytes = swapped.data();
            }
            const GLenum face = mirror.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice
                                                                      : GL_TEXTURE_2D;
            glTexSubImage2D(face, GLint(level), 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        }
}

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
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(texture.sampleCount()), format.internal,
                                             GLsizei(texture.width()), GLsizei(texture.height()));
        }
        else
        {
            mirror->target = texture.textureType() == MTLTextureTypeCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            glGenTextures(1, &mirror->texture);
            glBindTexture(mirror->target, mirror->texture);
            glTexStorage2D(mirror->target, GLsizei(texture.mipmapLevelCount()), format.internal,
                           GLsizei(texture.width()), GLsizei(texture.height()));
            glTexParameteri(mirror->target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(mirror->target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        texture.SetMirror(mirror);
        texture.StorageChanged() = true;
    }
    UploadStorage(texture);
    return *texture.Mirror();
}

void Attach(GLenum target, GLenum attachment, MTLTexture& texture, uint32_t level, uint32_t slice)
{
    const MetalGpuMirror& mirror = EnsureMirror(texture);
    if (mirror.renderbuffer)
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, mirror.renderbuffer);
    else
        glFramebufferTexture2D(target, attachment,
                               mirror.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice
                                                                    : GL_TEXTURE_2D,
                               mirror.texture, GLint(level));
}

// Reads colour attachment `index` of the bound read framebuffer into the
// texture's storage at that level and slice.
void ReadBack(MTLTexture& texture, uint32_t index, uint32_t level, uint32_t slice)
{
    const GLsizei w = GLsizei(std::max(1u, texture.width() >> level));
    const GLsizei h = GLsizei(std::max(1u, texture.height() >> level));
    glReadBuffer(GL_COLOR_ATTACHMENT0 + index);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::lock_guard<std::mutex> lock(texture.StorageMutex());
    std::vector<uint8_t>& storage = texture.LevelBytes(level, slice);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, storage.data());
    if (texture.pixelFormat() == MTLPixelFormatBGRA8Unorm)
        SwapRedBlue(storage.data(), size_t(w) * h);
}

struct Framebuffers
{
    GLuint draw = 0;
    GLuint read = 0;
};

Framebuffers& Fbos()
{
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
        if (color.texture)
            Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, *color.texture, color.level, color.slice);
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0);
        drawBuffers[i] = color.texture ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(MTLRenderPassDescriptor::kMaxColorAttachments, drawBuffers);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    const bool shared = pass.depth.texture && pass.depth.texture == pass.stencil.texture;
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
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MetalRecordedAttachment& color = pass.colors[i];
        if (!color.texture || color.load == MTLLoadActionLoad)
            continue;
        const GLfloat magenta[4] = {1, 0, 1, 1};
        const GLfloat clear[4] = {GLfloat(color.clearColor.red), GLfloat(color.clearColor.green),
                                  GLfloat(color.clearColor.blue), GLfloat(color.clearColor.alpha)};
        glClearBufferfv(GL_COLOR, i, color.load == MTLLoadActionClear ? clear : magenta);
    }
    if (pass.depth.texture && pass.depth.load == MTLLoadActionClear)
    {
        const double d = pass.depth.clearDepth;
        const GLfloat depth = GLfloat(d >= 0.0 ? std::min(d, 1.0) : 0.0); // NaN clears to 0
        glClearBufferfv(GL_DEPTH, 0, &depth);
    }
    if (pass.stencil.texture && pass.stencil.load == MTLLoadActionClear)
    {
        const GLint stencil = GLint(pass.stencil.clearStencil & 0xFF);
        glClearBufferiv(GL_STENCIL, 0, &stencil);
    }
    return true;
}

void EndPass(const MetalRecordedPass& pass)
{
    Framebuffers& fbos = Fbos();
    // Store actions: a resolve goes into the resolve texture, which is then
    // read back; a single-sampled stored colour is read back itself.
    for (int i = 0; i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
    {
        const MetalRecordedAttachment& color = pass.colors[i];
        if (!color.texture)
            continue;
        if (color.store == MTLStoreActionMultisampleResolve && color.resolveTexture)
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos.read);
            Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, *color.resolveTexture, 0, 0);
            const GLenum one = GL_COLOR_ATTACHMENT0;
            glDrawBuffers(1, &one);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.draw);
            glReadBuffer(GL_COLOR_ATTACHMENT0 + i);
            const GLint w = GLint(pass.width), h = GLint(pass.height);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.read);
            ReadBack(*color.resolveTexture, 0, 0, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, fbos.draw);
        }
        else if (color.store == MTLStoreActionStore && color.texture->sampleCount() == 1)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos.draw);
            ReadBack(*color.texture, uint32_t(i), color.level, color.slice);
        }
    }
}

void ExecuteMipmaps(MTLTexture& texture)
{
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
} // namespace

void MetalExecutorQueue(MTLCommandBuffer* buffer) { Gpu().Queue(buffer); }

void MetalExecutorForgetMirror(MetalGpuMirror* mirror)
{
    if (gGpuThreadGone)
        delete mirror;
    else
        Gpu().Forget(mirror);
}

bool MetalOnLayerGpuThread() { return !gGpuThreadGone && Gpu().OnThread(); }

void SetMetalLayerExecutes(bool executes) { Gpu().executes = executes; }

void MetalLayerWaitIdle() { Gpu().WaitIdle(); }

void MetalExecuteCommandBuffer(MTLCommandBuffer& buffer)
{
    if (!Gpu().executes || !Gpu().hasContext)
        return;
    bool passRuns = false;
    for (const MetalCommand& command : buffer.Commands())
    {
        if (command.kind == MetalCommandKind::BeginRenderPass)
            passRuns = BeginPass(buffer.Passes()[command.pass]);
        else if (command.kind == MetalCommandKind::EndRenderPass && passRuns)
        {
            EndPass(buffer.Passes()[command.pass]);
            passRuns = false;
        }
        else if (command.kind == MetalCommandKind::GenerateMipmaps)
            ExecuteMipmaps(*command.texture);
    }
    glFinish();
    if (glGetError() != GL_NO_ERROR)
        ReportMetalLayerError("OpenGL ES reported an error while executing a command buffer");
}

struct MetalPipelineProgram
{
    unsigned program = 0;
};

bool MetalExecutorCheckShader(const MetalShaderFunction&, std::string& log)
{
    log = "not yet";
    return false;
}

MetalPipelineProgram* MetalExecutorLinkPipeline(const MTLRenderPipelineState&, std::string& log)
{
    log = "not yet";
    return nullptr;
}

void MetalExecutorForgetProgram(MetalPipelineProgram* program) { delete program; }
