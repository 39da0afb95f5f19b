// What the threaded device's tests share: a fake back end of kind 8 that logs
// the calls the worker makes, the factory that hands it out (and remembers
// the last one made), and a client without a worker that writes into a ring
// the test reads itself.
#pragma once

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/gfx/threaded/GfxCommandStream.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"

#include <cstdio>
#include <string>

// Turns device calls into lines of text in the inherited log, so a test can compare what reached
// the back end, and in which order, with plain strings. MakeLoggingDevice creates it and
// LastLoggingDevice lets the test find it again. StreamClient covers the other end: it takes the
// place of the worker and reads the client's commands straight from the ring. Floats logged
// through std::to_string have six decimals, so 0.5 appears as 0.500000.
class LoggingGfxDevice : public RecordingGfxDevice
{
public:
    LoggingGfxDevice() : RecordingGfxDevice(kGfxRendererOpenGLES20) {}

    // Keeps four of the sixteen values, the x and y scale and the x and y translation of a
    // column-major matrix; identity prints as "1 1 0 0". Changes in other elements do not show in
    // the log.
    static std::string Matrix(const float m[16])
    {
        char text[96];
        snprintf(text, sizeof(text), "%g %g %g %g", m[0], m[5], m[12], m[13]);
        return text;
    }
    void ClearTargets(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        // Only the red channel of the colour is logged, so the line reads like "clear 7 0.200000
        // 1.000000 0".
        log.push_back("clear " + std::to_string(flags) + " " + std::to_string(color[0]) + " " +
                      std::to_string(depth) + " " + std::to_string(stencil));
    }
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        // A null state is logged as -1 instead of being dereferenced.
        log.push_back("blend " + std::to_string(state != nullptr ? state->desc.srcBlend : -1) + " " +
                      std::to_string(alphaRef));
    }
    void AssignWorldMatrix(const float m[16]) override
    {
        log.push_back("world " + Matrix(m));
        // Names GfxDeviceNull directly, as the other matrix setters do, so an override in
        // RecordingGfxDevice would be passed over.
        GfxDeviceNull::AssignWorldMatrix(m);
    }
    void AssignViewMatrix(const float m[16]) override
    {
        log.push_back("view " + Matrix(m));
        GfxDeviceNull::AssignViewMatrix(m);
    }
    void AssignProjectionMatrix(const float m[16]) override
    {
        log.push_back("projection " + Matrix(m));
        GfxDeviceNull::AssignProjectionMatrix(m);
    }
    void AssignViewport(int x, int y, int w, int h) override
    {
        log.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
    }
    void AssignScissorRect(int x, int y, int w, int h) override
    {
        log.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
    }
    void TurnOffScissor() override { log.push_back("scissor off"); }
    void ApplyConstantColor(const ColorRGBAf& c) override
    {
        log.push_back("constant " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) +
                      " " + std::to_string(c.a));
    }
    void ApplyFog(const GfxFogParams& fog) override
    {
        // Logs the mode, the red channel and the density; other fog settings leave no trace.
        log.push_back("fog " + std::to_string(fog.mode) + " " + std::to_string(fog.color.r) + " " +
                      std::to_string(fog.density));
    }
    void TurnOffFog() override { log.push_back("fog off"); }
    void SetWireframe(bool wire) override
    {
        log.push_back("wireframe " + std::to_string(wire));
        GfxDeviceNull::SetWireframe(wire);
    }
    void AssignTextureName(int id, const char* name) override
    {
        // The name is appended as a C string and must not be null.
        log.push_back("texture name " + std::to_string(id) + " '" + name + "'");
    }
    void TransferTexture2D(int id, int, const uint8_t* data, int size, int width, int height, int, int, uint32_t, int,
                           int, int) override
    {
        // An order-dependent checksum stands for the pixels and wraps at 32 bits: bytes 1, 2, 3
        // give 1, then 33, then 1026. With size 0 the data is not touched and the sum is 0.
        uint32_t sum = 0;
        for (int i = 0; i < size; ++i)
            sum = sum * 31 + data[i];
        log.push_back("texture " + std::to_string(id) + " " + std::to_string(width) + "x" + std::to_string(height) +
                      " size " + std::to_string(size) + " sum " + std::to_string(sum));
    }
    void ImmModeColor(float r, float g, float b, float a) override
    {
        log.push_back("imm color " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                      std::to_string(a));
    }
    bool CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        // Fills in a pattern the test can predict: from x 1 and y 2 the bytes run 3, 4, 5 and wrap
        // to 0 after 255.
        for (int i = 0; i < width * height * 4; ++i)
            rgba32[i] = (uint8_t)(x + y + i);
        log.push_back("capture " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    void WaitForGpuIdle() override { log.push_back("idle"); }
    VBO* MakeVBO() override
    {
        RecordingVBO* vbo = QORTA_NEW(RecordingVBO, kMemGfxDevice)();
        // Ties the buffer to this device before the caller sees it. The caller hands it back
        // through ReleaseVBO, which deletes it under the same memory label.
        LinkVBO(*vbo);
        log.push_back("make vbo");
        return vbo;
    }
    void ReleaseVBO(VBO* vbo) override
    {
        log.push_back("release vbo");
        QORTA_DELETE(vbo, kMemGfxDevice);
    }
    void MakeComputeConstantBuffers(int count, const int* sizes, intptr_t* handles) override
    {
        // Handles are derived from the sizes, so they are known in advance: 16 and 64 give 116 and
        // 164. Buffers of equal size share a handle.
        for (int i = 0; i < count; ++i)
            handles[i] = 100 + sizes[i];
    }
    void UploadComputeConstants(int count, const intptr_t* handles, uint32_t dirtyMask, int dataSize, const void* data,
                                const int* sizes, const int* offsets, const int* bindPoints) override
    {
        // Writes each data byte, then one group per buffer with handle, size, offset and bind
        // point, as in "upload 1 dirty 1 data 1 2 | 116 16 0 3".
        std::string line = "upload " + std::to_string(count) + " dirty " + std::to_string(dirtyMask) + " data";
        for (int i = 0; i < dataSize; ++i)
            line += " " + std::to_string(static_cast<const uint8_t*>(data)[i]);
        for (int i = 0; i < count; ++i)
            line += " | " + std::to_string(handles[i]) + " " + std::to_string(sizes[i]) + " " +
                    std::to_string(offsets[i]) + " " + std::to_string(bindPoints[i]);
        log.push_back(line);
    }
    void BindComputeResources(int textureCount, const int* textureIDs, const int* textureBindPoints, int samplerCount,
                              const int* samplers, int inputCount, const int* inputIDs, const int* inputBindPoints,
                              int outputCount, const int* outputBufferIDs, const int* outputTextureIDs,
                              const int* outputBindPoints) override
    {
        // A letter marks the kind of resource and @ its bind point, as in "bind t5@0 s2 i7@1
        // o0/9@2"; an output shows its buffer ID before its texture ID. With all counts 0 the line
        // is just "bind".
        std::string line = "bind";
        for (int i = 0; i < textureCount; ++i)
            line += " t" + std::to_string(textureIDs[i]) + "@" + std::to_string(textureBindPoints[i]);
        for (int i = 0; i < samplerCount; ++i)
            line += " s" + std::to_string(samplers[i]);
        for (int i = 0; i < inputCount; ++i)
            line += " i" + std::to_string(inputIDs[i]) + "@" + std::to_string(inputBindPoints[i]);
        for (int i = 0; i < outputCount; ++i)
            line += " o" + std::to_string(outputBufferIDs[i]) + "/" + std::to_string(outputTextureIDs[i]) + "@" +
                    std::to_string(outputBindPoints[i]);
        log.push_back(line);
    }
};

// The factory of kind 8 in these tests; the last device it made.
inline LoggingGfxDevice*& LastLoggingDevice()
{
    // As the static of an inline function it is shared by all sources that include this header. It
    // does not own the device, so use it only while that device lives.
    static LoggingGfxDevice* device = nullptr;
    return device;
}

// The caller owns the result. Another call makes LastLoggingDevice point to the newer device.
inline GfxDevice* MakeLoggingDevice()
{
    LastLoggingDevice() = QORTA_NEW(LoggingGfxDevice, kMemGfxDevice)();
    return LastLoggingDevice();
}

// A threaded client whose stream nobody reads: the test reads it from the ring.
struct StreamClient
{
    explicit StreamClient(int ringSize = 1 << 16)
    {
        // The ring must exist before the client, which is given its address on the next line.
        ring.Create(StreamQueue::kModeThreaded, ringSize, kMemGfxThread);
        client = QORTA_NEW(GfxDeviceClient, kMemGfxDevice)(true, true, ringSize, &ring);
    }
    // Runs before the members are destroyed, so the ring outlives the client that writes into it.
    ~StreamClient() { QORTA_DELETE(client, kMemGfxDevice); }
    // A copy would delete the same client twice, and that client would still write into the first
    // object's ring.
    StreamClient(const StreamClient&) = delete;
    StreamClient& operator=(const StreamClient&) = delete;

    // What the client wrote is all visible to the reader (one thread does both).
    template<class T>
    T Read()
    {
        // Publishing comes first, because the reader sees only what lies before the published
        // position. T must be the type the client wrote next, since values come out in the order
        // they went in.
        ring.PublishWritePosition();
        return GfxStream::Read<T>(ring);
    }
    // Takes the next command code; its arguments must then be read before the following one.
    int32_t Command() { return Read<int32_t>(); }

    StreamQueue ring;
    GfxDeviceClient* client = nullptr;
};
