// Internal calls through which the managed tests of the web-cam bindings
// stand in for the shell's cameras: named cameras, captures that answer or
// refuse, and frames of a chosen size whose pixel i is BGRA (i, 1, 2, 255).
#include "managed/host/TestInternalCalls.h"

#include "runtime/audio/VideoTexture.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <string>
#include <vector>

#include <mono/metadata/loader.h>

namespace
{
// Replaces the registered camera slots with lambdas that read one shared state, so a managed test
// decides which cameras exist and when a frame arrives. UseTestCameras fills the state and
// installs the slots. A capture created through them leaves its record in the state, and
// DeliverTestFrame passes that record to WebCamTexture before it runs the video update.
// DropTestCameras empties both the slots and the state.
struct CameraStandIn
{
    std::vector<std::pair<std::string, bool>> cameras;
    bool refuse = false;
    int width = 0, height = 0;
    // Set when a capture is created and cleared when it is stopped; held here but not owned.
    WebCamCaptureRecord* record = nullptr;
};
CameraStandIn s_Cameras;
// Only its address matters: it serves as the non-null capture handle, which the other slots
// ignore.
int s_CaptureToken = 0;

void UseTestCameras(MonoString* first, MonoString* second, MonoBoolean refuse)
{
    // Starts from a blank state, so cameras, frame size and record from an earlier test do not
    // carry over.
    s_Cameras = CameraStandIn();
    for (MonoString* name : {first, second})
        if (name != nullptr)
        {
            const EngineString text = ScriptStringToUTF8String(name);
            // The size is read before the element is added, so the flag is true just for the
            // second stored camera. With a null first name, the second one is stored first and
            // gets false.
            s_Cameras.cameras.emplace_back(std::string(text.data(), text.size()), s_Cameras.cameras.size() == 1);
        }
    s_Cameras.refuse = refuse != 0;
    WebCamCaptureSlots slots{};
    slots.EnumerateCameraDevices = [](void* context, void (*callback)(void*, const char*, bool)) {
        for (const auto& camera : s_Cameras.cameras)
            callback(context, camera.first.c_str(), camera.second);
    };
    slots.CreateCameraCapture = [](int, int, int, int, WebCamCaptureRecord* record) -> void* {
        if (s_Cameras.refuse)
            return nullptr;
        s_Cameras.record = record;
        return &s_CaptureToken;
    };
    slots.StopCameraCapture = [](void*) { s_Cameras.record = nullptr; };
    slots.GetCameraCaptureFrameSize = [](void*, int* w, int* h) {
        *w = s_Cameras.width;
        *h = s_Cameras.height;
    };
    slots.ReadCameraCaptureToMemory = [](void*, void* destination, int w, int h) {
        // A request for another size than the current frame leaves the destination untouched.
        if (w != s_Cameras.width || h != s_Cameras.height)
            return;
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (int i = 0; i < w * h; ++i)
        {
            // The cast keeps the low byte, so pixel 256 is 0 again.
            out[i * 4 + 0] = (uint8_t)i;
            out[i * 4 + 1] = 1;
            out[i * 4 + 2] = 2;
            out[i * 4 + 3] = 255;
        }
    };
    slots.GetCameraCaptureVideoRotationDeg = [](void*) { return 180; };
    Registered<WebCamCaptureSlots>() = slots;
}

void DropTestCameras()
{
    Registered<WebCamCaptureSlots>() = {};
    s_Cameras = CameraStandIn();
}

// A frame arrives, then the player loop's per-frame video update runs.
void DeliverTestFrame(int width, int height)
{
    // The size is set first, so that the slots already answer with it during the two calls below.
    s_Cameras.width = width;
    s_Cameras.height = height;
    WebCamTexture::SetNativeFrameTexture(0, s_Cameras.record);
    UpdateAllVideoTextures();
}

void NextVideoFrame() { UpdateAllVideoTextures(); }

struct WebCamTestCall
{
    const char* name;
    const void* function;
};

const WebCamTestCall kWebCamTestCalls[] = {
    {"QortaEngine.Tests.WebCamTestCalls::UseTestCameras", (const void*)UseTestCameras},
    {"QortaEngine.Tests.WebCamTestCalls::DropTestCameras", (const void*)DropTestCameras},
    {"QortaEngine.Tests.WebCamTestCalls::DeliverTestFrame", (const void*)DeliverTestFrame},
    {"QortaEngine.Tests.WebCamTestCalls::NextVideoFrame", (const void*)NextVideoFrame},
};
} // namespace

void RegisterWebCamTestCalls()
{
    for (const WebCamTestCall& call : kWebCamTestCalls)
        mono_add_internal_call(call.name, call.function);
}
