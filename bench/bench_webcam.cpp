// A script's GetPixels32 of a 1280 x 720 camera frame into a reused array,
// one new frame per call (the camera read, row flip and BGRA to RGBA swizzle
// of the web-cam texture), against a raw loop doing the same flip and
// swizzle from the frame's rows. Reported: the ratio of the two in one run,
// and what the engine path allocates per call after the first (nothing).
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/audio/VideoTexture.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kWidth = 1280;
const int kHeight = 720;
const int kCallsPerIteration = 20;

// The camera's last frame, top row first, rows padded as a camera's are.
const int kFrameRowBytes = kWidth * 4 + 64;
std::vector<uint8_t> gFrame;
int gCaptureToken = 0;

void InstallFrameShell()
{
    gFrame.resize((size_t)kFrameRowBytes * kHeight);
    for (size_t i = 0; i < gFrame.size(); ++i)
        gFrame[i] = (uint8_t)(i * 2654435761u >> 11);
    WebCamCaptureSlots slots{};
    slots.EnumerateCameraDevices = [](void* context, void (*callback)(void*, const char*, bool)) {
        callback(context, "Bench Camera", false);
    };
    slots.CreateCameraCapture = [](int, int, int, int, WebCamCaptureRecord*) -> void* { return &gCaptureToken; };
    slots.GetCameraCaptureFrameSize = [](void*, int* w, int* h) {
        *w = kWidth;
        *h = kHeight;
    };
    // The shell's read: bottom row first, w x 4 bytes a row.
    slots.ReadCameraCaptureToMemory = [](void*, void* destination, int w, int h) {
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (int i = 0; i < h; ++i)
            memcpy(out + (size_t)i * w * 4, gFrame.data() + (size_t)(h - 1 - i) * kFrameRowBytes, (size_t)w * 4);
    };
    Registered<WebCamCaptureSlots>() = slots;
}

// The raw baseline: flip and swizzle straight from the frame.
void RawFlipSwizzle(uint8_t* rgba)
{
    for (int i = 0; i < kHeight; ++i)
    {
        const uint8_t* in = gFrame.data() + (size_t)(kHeight - 1 - i) * kFrameRowBytes;
        uint8_t* out = rgba + (size_t)i * kWidth * 4;
        for (int x = 0; x < kWidth; ++x)
        {
            out[x * 4 + 0] = in[x * 4 + 2];
            out[x * 4 + 1] = in[x * 4 + 1];
            out[x * 4 + 2] = in[x * 4 + 0];
            out[x * 4 + 3] = in[x * 4 + 3];
        }
    }
}

WebCamTexture* StartTexture(WebCamCaptureRecord** record)
{
    if (Object::FindClassRecord(kClassWebCamTexture) == nullptr)
    {
        RegisterClass_WebCamTexture();
        RegisterAllClasses();
    }
    InstallFrameShell();
    WebCamTexture* texture =
        static_cast<WebCamTexture*>(Object::CreateByClassID(kClassWebCamTexture, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    static WebCamCaptureRecord* captured = nullptr;
    Registered<WebCamCaptureSlots>().CreateCameraCapture = [](int, int, int, int, WebCamCaptureRecord* r) -> void* {
        captured = r;
        return &gCaptureToken;
    };
    texture->Play();
    *record = captured;
    return texture->IsCaptureCreated() ? texture : nullptr;
}

void BM_GetPixels32AgainstRawLoop(benchmark::State& state)
{
    WebCamCaptureRecord* record = nullptr;
    WebCamTexture* texture = StartTexture(&record);
    if (texture == nullptr || record == nullptr)
    {
        state.SkipWithError("the web-cam texture could not start");
        return;
    }
    std::vector<uint8_t> engineArray((size_t)kWidth * kHeight * 4), rawArray(engineArray.size());
    // The first call allocates the pixel copy.
    WebCamTexture::SetNativeFrameTexture(1, record);
    texture->ReadPixels32(engineArray.data(), kWidth, kHeight);

    double engineSeconds = 0.0, rawSeconds = 0.0;
    uint64_t allocations = 0;
    int64_t calls = 0;
    for (auto _ : state)
    {
        engineSeconds += SecondsFor([&] {
            // Counted inside the timed work: the timing's own function object
            // is not the engine's.
            const uint64_t before = AllocationCount();
            for (int i = 0; i < kCallsPerIteration; ++i)
            {
                WebCamTexture::SetNativeFrameTexture(1, record);
                texture->ReadPixels32(engineArray.data(), kWidth, kHeight);
                benchmark::ClobberMemory();
            }
            allocations += AllocationCount() - before;
        });
        rawSeconds += SecondsFor([&] {
            for (int i = 0; i < kCallsPerIteration; ++i)
            {
                RawFlipSwizzle(rawArray.data());
                benchmark::ClobberMemory();
            }
        });
        calls += kCallsPerIteration;
    }
    if (engineArray != rawArray)
        state.SkipWithError("the engine path and the raw loop disagree");
    state.counters["engine_over_raw"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
    state.counters["allocations_per_call"] = calls > 0 ? (double)allocations / (double)calls : 0.0;
    Object::DestroyByInstanceID(texture->GetInstanceID());
    Registered<WebCamCaptureSlots>() = {};
}
BENCHMARK(BM_GetPixels32AgainstRawLoop)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
