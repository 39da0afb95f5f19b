// Screenshot requests, their read-back at the present step (supersampled by
// re-rendering the cameras with sub-pixel shifted projections) and the
// writer thread that stores them as PNG files.
#include "runtime/player/ScreenshotCapture.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/gfx/image/ImageEncoding.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/Object.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
const char kCaptureFailed[] = "Failed to capture screen shot";
const char kStoreFailed[] = "Failed to store screen shot";

struct PendingScreenshot
{
    bool pending = false;
    EngineString path;
    int superSize = 0;
};

// Nothing locks this record, so queueing, querying and capturing must stay on one thread; the
// writer thread is given its data through the job instead.
PendingScreenshot& Pending()
{
    static PendingScreenshot pending;
    return pending;
}

// The latest capture handed on (or failed at its read): the path is the main
// thread's, the state is finished by the writer thread.
struct CapturedScreenshot
{
    EngineString path;
    // Atomic because a query may read it while the writer is still running. The writer's release
    // store pairs with the query's acquire load.
    std::atomic<int> state{kScreenshotNotCaptured};
};

CapturedScreenshot& LastCaptured()
{
    static CapturedScreenshot captured;
    return captured;
}

// One writer for the whole run; only one write runs at a time.
Thread& WriterThread()
{
    static Thread thread;
    return thread;
}

// Owned by the writer thread once started.
struct ScreenshotWriteJob
{
    EngineString path;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Takes over the job and deletes it on success and failure alike. The final state is stored last,
// so whoever reads the written state finds the PNG write already finished.
int WriteScreenshotJob(void* userData)
{
    ScreenshotWriteJob* job = static_cast<ScreenshotWriteJob*>(userData);
    // RGBA32 to RGB24 in place: each pixel moves to a lower address than it
    // is read from, so a forward pass never overwrites an unread one.
    const size_t pixels = (size_t)job->width * (size_t)job->height;
    uint8_t* bytes = job->rgba.data();
    for (size_t i = 0; i < pixels; ++i)
    {
        // Pixel 1 goes from bytes 4-6 to bytes 3-5. Its red lands on 3, then green on 4, whose red
        // has already been moved, so the channel order matters as well as the pixel order.
        bytes[i * 3 + 0] = bytes[i * 4 + 0];
        bytes[i * 3 + 1] = bytes[i * 4 + 1];
        bytes[i * 3 + 2] = bytes[i * 4 + 2];
    }
    PixelBufferView view;
    // After packing, rows follow each other without padding, hence a stride of three bytes per
    // pixel.
    PixelBufferView::Set(view, job->width, job->height, job->width * 3, kTexFormatRGB24, bytes);
    const bool written = view.data != nullptr && WritePNGFile(view, job->path.c_str());
    if (!written)
        LogString(kLogModeError, kStoreFailed);
    delete job;
    LastCaptured().state.store(written ? kScreenshotWritten : kScreenshotFailed, std::memory_order_release);
    return 0;
}

// Keeps the joined path directly inside the Documents folder. Only the whole name is compared with
// the dot entries, so "a..b" passes.
bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

// Holds an ID rather than a pointer, because the camera may be destroyed while the tiles render;
// the restore then skips it.
struct SavedCamera
{
    int instanceID;
    Rectf viewport;
};

struct SavedTexture
{
    int instanceID;
    float mipBias;
};

// Gives null when the ID no longer names an object or names one of another type, so callers must
// test the result.
template<class T>
T* Live(int instanceID)
{
    return dynamic_cast<T*>(Object::InstanceIDToObjectNoLock(instanceID));
}

// Shifts the camera's automatic projection by a fraction of a pixel.
void ShiftProjection(Camera& camera, float dx, float dy)
{
    // Starting from the automatic matrix keeps the shifts of successive tiles from adding up.
    camera.ResetProjectionMatrix();
    Matrix4x4f projection = camera.GetProjectionMatrix();
    float* m = projection.GetPtr();
    // Both branches move the picture by (-dx, -dy) in normalized device coordinates. An
    // orthographic matrix has w = 1, so the translation is changed directly. In perspective w is
    // -z, so dx added to the z column becomes dx * z / -z = -dx after the divide, the same at
    // every depth.
    if (camera.GetOrthographic())
        m[12] -= dx, m[13] -= dy;
    else
        m[8] += dx, m[9] += dy;
    camera.SetProjectionMatrix(projection);
}

// Renders the frame S x S times, each time shifted by a sub-pixel offset, and
// interleaves the tiles into the image. False when any tile read failed: an
// image with a missing tile would be stored as if it were the frame.
bool CaptureSupersampled(GfxDevice& device, CameraRenderDriver& driver, int x, int y, int width, int height, int s,
                         uint8_t* image)
{
    std::vector<uint8_t> tile((size_t)width * (size_t)height * 4);

    std::vector<SavedCamera> cameras;
    for (const CameraRenderDriver::CameraList* list : {&driver.GetOffscreenCameras(), &driver.GetOnscreenCameras()})
        for (int id : *list)
            if (Camera* camera = Live<Camera>(id))
                cameras.push_back({id, camera->GetNormalizedViewportRect()});

    std::vector<SavedTexture> textures;
    std::vector<Object*> found;
    Object::FindAllDerivedObjectPointers(kClassTexture, &found, 0);
    // An image s times as large needs mips log2(s) levels finer, and one more level is taken on
    // top: s = 4 lowers the bias by 1 + 2 = 3.
    const float biasDrop = 1.0f + std::log2((float)s);
    for (Object* object : found)
    {
        Texture* texture = dynamic_cast<Texture*>(object);
        if (texture == nullptr)
            continue;
        textures.push_back({texture->GetInstanceID(), texture->GetSettings().m_MipBias});
        if (texture->IncludesMipLevels())
            texture->AccessSettings().m_MipBias -= biasDrop;
        texture->PushSamplingSettings();
    }

    int anisoMin = 0, anisoMax = 0;
    // The limits must be read before they are overridden, since these two values are what the end
    // of the function puts back.
    ReadEffectiveAnisotropyLimits(anisoMin, anisoMax);
    SetEffectiveAnisotropyLimits(16, 16);

    bool allRead = true;
    for (int m = 0; m < s; ++m)
    {
        for (int k = 0; k < s; ++k)
        {
            for (const SavedCamera& saved : cameras)
            {
                // Looked up again for every tile, because rendering the previous one may have
                // destroyed the camera.
                Camera* camera = Live<Camera>(saved.instanceID);
                if (camera == nullptr)
                    continue;
                camera->ResetProjectionMatrix();
                const Rectf pixels = camera->CalcViewportPixelRect(true);
                // Normalized coordinates span 2 across the viewport, so dividing by half the width
                // turns pixels into that unit. With s = 4 and a width of 200, k = 0 gives -0.5 /
                // 100 = -0.005, half a pixel, and k = 3 gives 0.25 / 100 = 0.0025.
                const float dx = ((float)k / (float)s - 0.5f) / (pixels.width / 2.0f);
                const float dy = ((float)m / (float)s - 0.5f) / (pixels.height / 2.0f);
                ShiftProjection(*camera, dx, dy);
            }
            driver.RenderOffscreenCameras();
            driver.RenderCameras();
            // The overlay canvases, as after the cameras of a frame.
            if (PlayerLoopHook overlays = Registered<PlayerLoopHooks>().hooks[kHookAfterCameras])
                overlays();
            CallSlot(Registered<GUISlots>().SendRepaint);
            if (!device.CaptureScreenPixels(x, y, width, height, tile.data()))
            {
                // The loop goes on instead of returning, so the restore steps below are still
                // reached; the caller then discards the whole image.
                allRead = false;
                continue;
            }
            const size_t imageRow = (size_t)width * (size_t)s;
            for (int i = 0; i < height; ++i)
                for (int j = 0; j < width; ++j)
                {
                    const uint8_t* from = &tile[((size_t)i * width + j) * 4];
                    // Each tile pixel fills one cell of an s x s block. With width 100 and s = 2,
                    // pixel i = 5, j = 3 of tile m = 1, k = 0 goes to row 11, column 6, which is
                    // byte (11 * 200 + 6) * 4 = 8824.
                    uint8_t* to = &image[(((size_t)i * s + m) * imageRow + (size_t)j * s + k) * 4];
                    to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3];
                }
        }
    }

    SetEffectiveAnisotropyLimits(anisoMin, anisoMax);
    for (const SavedTexture& saved : textures)
        if (Texture* texture = Live<Texture>(saved.instanceID))
        {
            // The saved value is written back rather than the drop added again, so no rounding
            // error stays behind.
            texture->AccessSettings().m_MipBias = saved.mipBias;
            texture->PushSamplingSettings();
        }
    for (const SavedCamera& saved : cameras)
        if (Camera* camera = Live<Camera>(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetProjectionMatrix();
        }
    return allRead;
}

// The colour target read for the request, or null when it could not be read.
ScreenshotWriteJob* CaptureImage(int superSize)
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr || !HasCurrentGfxDevice())
        return nullptr;
    const Rectf& window = driver->GetWindowRect();
    const int x = (int)window.x, y = (int)window.y, width = (int)window.width, height = (int)window.height;
    // Rejecting empty windows here also guarantees that the unsigned size arithmetic below starts
    // from positive numbers.
    if (width <= 0 || height <= 0)
        return nullptr;
    GfxDevice& device = CurrentGfxDevice();
    // Factors 0 and 1 both mean one plain read without re-rendering.
    const int s = superSize < 2 ? 1 : superSize;
    // Computed in 64 bits and checked before anything is allocated, which also keeps the int sizes
    // of the job in range. A 1920 x 1080 window at s = 4 needs 132,710,400 bytes and passes; at s
    // = 6 it needs 298,598,400 and is refused.
    const unsigned long long bytes = (unsigned long long)width * s * (unsigned long long)height * s * 4ull;
    if (bytes > kMaxScreenshotBytes)
    {
        LogStringFormat(kLogModeError, 0,
                        "Screenshot refused: %llu x %llu pixels (supersize %d) would take %llu bytes, more than %llu",
                        (unsigned long long)width * s, (unsigned long long)height * s, s, bytes, kMaxScreenshotBytes);
        return nullptr;
    }
    ScreenshotWriteJob* job = new ScreenshotWriteJob;
    job->width = width * s;
    job->height = height * s;
    job->rgba.resize((size_t)job->width * (size_t)job->height * 4);
    const bool read = s == 1 ? device.CaptureScreenPixels(x, y, width, height, job->rgba.data())
                             : CaptureSupersampled(device, *driver, x, y, width, height, s, job->rgba.data());
    if (!read)
    {
        delete job;
        return nullptr;
    }
    return job;
}
} // namespace

void QueueScreenshot(std::string_view fileName, int superSize)
{
    if (!IsPlainFileName(fileName))
    {
        // Cuts the logged name at its first NUL; without one, find returns npos and the whole name
        // is kept.
        const EngineString shown(fileName.substr(0, fileName.find('\0')));
        LogStringFormat(kLogModeError, 0, "Screenshot refused: '%s' is not a plain file name", shown.c_str());
        return;
    }
    PendingScreenshot& pending = Pending();
    // The query builds its path the same way and compares the two, so both places must change
    // together.
    pending.path = JoinPath(DocumentsFolderPath(), fileName);
    pending.superSize = superSize < 0 ? 0 : superSize > kMaxScreenshotSuperSize ? kMaxScreenshotSuperSize : superSize;
    pending.pending = true;
}

bool IsScreenshotPending() { return Pending().pending; }

// The pointer refers to the request's own string, so use it before the next request is queued or
// captured.
const char* PendingScreenshotPath() { return Pending().pending ? Pending().path.c_str() : ""; }

void CapturePendingScreenshot()
{
    PendingScreenshot& pending = Pending();
    if (!pending.pending)
        return;
    CapturedScreenshot& captured = LastCaptured();
    // The frame is read before waiting for the previous write, so for a while two images can be in
    // memory.
    ScreenshotWriteJob* job = CaptureImage(pending.superSize);
    // The previous writer still stores its result in the shared state. Without this join, that
    // result could be taken for the new screenshot's.
    WriterThread().Join();
    captured.path = pending.path;
    if (job != nullptr)
    {
        job->path = pending.path;
        // Must come before the start: a quick writer could otherwise store its final state first
        // and have it overwritten by this one, leaving the screenshot as writing for good.
        captured.state.store(kScreenshotWriting, std::memory_order_release);
        // From here the job belongs to the writer thread and must not be touched.
        WriterThread().Start(WriteScreenshotJob, job);
    }
    else
    {
        captured.state.store(kScreenshotFailed, std::memory_order_release);
        LogString(kLogModeError, kCaptureFailed);
    }
    pending.pending = false;
    pending.path.clear();
}

void WaitForScreenshotWriter() { WriterThread().Join(); }

ScreenshotState QueryScreenshotState(std::string_view fileName)
{
    if (!IsPlainFileName(fileName))
        return kScreenshotNotCaptured;
    const EngineString path = JoinPath(DocumentsFolderPath(), fileName);
    const PendingScreenshot& pending = Pending();
    // Checked before the last capture, so asking again for a name already written reports the new
    // request and not the old file.
    if (pending.pending && pending.path == path)
    {
        // The present step is the only capturer: a host without one (no
        // shell) never reads the frame back.
        return Registered<GfxPresentRegistration>().PresentThroughShell != nullptr ? kScreenshotWaitingForFrame
                                                                                   : kScreenshotNotCaptured;
    }
    // Only one capture is remembered: once another name has been captured, an earlier one reads as
    // not captured even if its file was written.
    const CapturedScreenshot& captured = LastCaptured();
    if (captured.path == path)
        return (ScreenshotState)captured.state.load(std::memory_order_acquire);
    return kScreenshotNotCaptured;
}

void InstallScreenshotRegistrations()
{
    ScreenshotSlots& slots = Registered<ScreenshotSlots>();
    if (slots.IsScreenshotPending == nullptr)
        slots.IsScreenshotPending = IsScreenshotPending;
    if (slots.CapturePendingScreenshot == nullptr)
        slots.CapturePendingScreenshot = CapturePendingScreenshot;
    if (slots.WaitForScreenshotWriter == nullptr)
        slots.WaitForScreenshotWriter = WaitForScreenshotWriter;
}
