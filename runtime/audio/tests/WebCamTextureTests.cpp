// The web-cam texture over a scripted shell capture: camera names made
// distinct, the default name, the play state and its capture, the frame
// update, one camera read per frame, the readable rule, and the base's
// video memory.
#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/VideoTexture.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The shell side: cameras by name, and what each capture was asked.
struct FakeShell
{
    // Each pair is a name and the flag handed on as the callback's third argument. The position in
    // this list is the index a capture is expected to ask for.
    std::vector<std::pair<std::string, bool>> cameras;
    bool refuse = false;
    int created = 0, started = 0, paused = 0, stopped = 0, reads = 0;
    int lastIndex = -1, lastFps = -1;
    int frameWidth = 0, frameHeight = 0;
    bool textureCache = false;
    // The record the texture passed when it asked for a capture. Deliver hands it back so that a
    // frame reaches the right texture; it stays null until a capture has been asked for.
    WebCamCaptureRecord* record = nullptr;
};
// The slot lambdas capture nothing, so they reach the running test's shell through this pointer.
// It must be set before a slot runs and may be cleared only after the last one has.
FakeShell* gShell = nullptr;
// Only its address is used: a non-null handle that stands for an opened capture.
int gCaptureToken = 0;

void InstallFakeShell()
{
    // Value-initialised, so a slot not assigned below stays null.
    WebCamCaptureSlots slots{};
    slots.EnumerateCameraDevices = [](void* context, void (*callback)(void*, const char*, bool)) {
        for (const auto& camera : gShell->cameras)
            callback(context, camera.first.c_str(), camera.second);
    };
    // The request is noted before the refusal is decided, so a refused create still leaves its
    // index, rate and record behind, while created counts only the captures given out. The two
    // size arguments are ignored.
    slots.CreateCameraCapture = [](int index, int, int, int fps, WebCamCaptureRecord* record) -> void* {
        gShell->lastIndex = index;
        gShell->record = record;
        gShell->lastFps = fps;
        if (gShell->refuse)
            return nullptr;
        ++gShell->created;
        return &gCaptureToken;
    };
    slots.StartCameraCapture = [](void*) { ++gShell->started; };
    slots.PauseCameraCapture = [](void*) { ++gShell->paused; };
    slots.StopCameraCapture = [](void*) { ++gShell->stopped; };
    slots.GetCameraCaptureFrameSize = [](void*, int* w, int* h) {
        *w = gShell->frameWidth;
        *h = gShell->frameHeight;
    };
    // Writes w * h pixels of four bytes, so the destination must hold w * h * 4 bytes. The counter
    // lets a test tell a fresh camera read from a reused copy.
    slots.ReadCameraCaptureToMemory = [](void*, void* destination, int w, int h) {
        ++gShell->reads;
        // Pixel i holds B = i, G = 1, R = 2, A = 3.
        uint8_t* out = static_cast<uint8_t*>(destination);
        for (int i = 0; i < w * h; ++i)
        {
            // The pixel's index doubles as its blue value, which makes a swapped channel or row
            // visible. The cast wraps from 256 pixels on; the frames delivered here have at most
            // 16.
            out[i * 4 + 0] = (uint8_t)i;
            out[i * 4 + 1] = 1;
            out[i * 4 + 2] = 2;
            out[i * 4 + 3] = 3;
        }
    };
    slots.IsTextureCacheAvailable = [] { return gShell->textureCache; };
    // Replaces the whole slot table, so nothing from an earlier registration is left in it.
    Registered<WebCamCaptureSlots>() = slots;
}

class WebCamTextureTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterTestClassCallbacks();
        // NewTexture creates by class ID, so the class has to be registered before a test body
        // runs.
        RegisterClass_WebCamTexture();
        RegisterAllClasses();
        gShell = &m_Shell;
        InstallFakeShell();
    }
    void TearDown() override
    {
        // Textures go while the slots and gShell still stand: destroying a playing texture stops
        // its capture, and that stop counts through gShell. Clearing either one first would break
        // this.
        for (WebCamTexture* texture : m_Textures)
            Object::DestroyByInstanceID(texture->GetInstanceID());
        Registered<WebCamCaptureSlots>() = {};
        gShell = nullptr;
        ObjectModelTest::TearDown();
    }
    WebCamTexture* NewTexture(const std::string& name = "")
    {
        // Made through the engine's object factory rather than with new, so that it has an
        // instance ID TearDown can destroy it by.
        WebCamTexture* texture = static_cast<WebCamTexture*>(
            Object::CreateByClassID(kClassWebCamTexture, 0, kMemTexture, kCreateObjectDefault));
        texture->SetDeviceName(name);
        // TearDown destroys whatever is in this list. A test that destroys a texture itself must
        // also take it out, or TearDown would read a freed object.
        m_Textures.push_back(texture);
        return texture;
    }
    // A frame arrives from the shell.
    void Deliver(int w, int h)
    {
        // The size is set before the frame is announced, so whoever reacts to the announcement
        // already reads the new size. A Play must have come first, since that is what fills the
        // record.
        m_Shell.frameWidth = w;
        m_Shell.frameHeight = h;
        WebCamTexture::SetNativeFrameTexture(7, m_Shell.record);
    }
    FakeShell m_Shell;
    std::vector<WebCamTexture*> m_Textures;
};

bool Logged(LogCapture& log, const std::string& text)
{
    // A substring search, so a message may carry more text around the expected words.
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST_F(WebCamTextureTest, SameNamesAreToldApartAndTheDefaultIsTheFirstCamera)
{
    // Three equal names plus one that already looks like a numbered duplicate. The second camera
    // takes Cam 1, so the third ends as Cam 1 2, and the camera really called Cam 1 becomes Cam 1
    // 1.
    m_Shell.cameras = {{"Cam", false}, {"Cam", true}, {"Cam", false}, {"Cam 1", false}};
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[1].name, "Cam 1");
    EXPECT_EQ(devices[1].flags, 1);
    EXPECT_EQ(devices[2].name, "Cam 1 2");
    EXPECT_EQ(devices[3].name, "Cam 1 1");
    EXPECT_EQ(GetWebCamDeviceNameOrDefault(*NewTexture()), "Cam");
    // A name that was set comes back as it is, even though no camera in the list is called Other.
    EXPECT_EQ(GetWebCamDeviceNameOrDefault(*NewTexture("Other")), "Other");

    m_Shell.cameras.clear();
    // With no cameras the answer is a message, not an empty name. The next test uses that same
    // text as a device name.
    EXPECT_EQ(GetWebCamDeviceNameOrDefault(*NewTexture()), "no camera available.");
}

TEST_F(WebCamTextureTest, PlayWithoutACameraOpensNothingAndDoesNotPlay)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<std::string, bool>> cameras;
        std::string name;
        bool refuse;
        // Null means no log text is checked. In the first case the device name itself ends in a
        // period and the message adds another, hence the two at the end.
        const char* message;
    } cases[] = {
        {"no camera of that name", {{"Back", false}}, "no camera available.",
         false, "Cannot find webcam device no camera available.."},
        {"no camera at all", {}, "", false, "No available webcams are found."},
        {"shell refuses", {{"Back", false}}, "Back", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Starts each case with zeroed counters and no record. The shell is assigned in place, so
        // gShell still points at it.
        m_Shell = FakeShell();
        m_Shell.cameras = c.cameras;
        m_Shell.refuse = c.refuse;
        // A new capture per case, opened before Play, so a message from an earlier case cannot
        // satisfy this one.
        LogCapture log;
        WebCamTexture* texture = NewTexture(c.name);
        texture->Play();
        EXPECT_FALSE(texture->IsCaptureCreated());
        // A failed Play does not read as playing.
        EXPECT_FALSE(texture->IsPlaying());
        EXPECT_EQ(m_Shell.started, 0);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(Logged(log, c.message));
        }
        // An update without a capture must also leave the texture unchanged, not only the failed
        // Play.
        texture->UpdateFrame();
        EXPECT_FALSE(texture->DidUpdateThisFrame());
    }
}

TEST_F(WebCamTextureTest, PlayPauseStopDriveOneCaptureAtATime)
{
    m_Shell.cameras = {{"Back", false}, {"Front", true}};
    WebCamTexture* texture = NewTexture("Front");
    // The fraction is cut, not rounded: 29.97 must reach the shell as 29.
    texture->SetRequestedFPS(29.97f);
    struct Step
    {
        void (WebCamTexture::*action)();
        bool playing;
        bool captured;
        // Running totals since the test began, not counts per step. The second Play starts the
        // open capture again (created 1, started 2); only the Play after Stop opens a new one
        // (created 2, started 4).
        int created, started, paused, stopped;
    } steps[] = {
        {&WebCamTexture::Play, true, true, 1, 1, 0, 0},
        {&WebCamTexture::Play, true, true, 1, 2, 0, 0},
        {&WebCamTexture::Pause, false, true, 1, 2, 1, 0},
        {&WebCamTexture::Play, true, true, 1, 3, 1, 0},
        {&WebCamTexture::Stop, false, false, 1, 3, 1, 1},
        {&WebCamTexture::Play, true, true, 2, 4, 1, 1},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        // The trace shows the step's zero-based position in the table.
        SCOPED_TRACE(index++);
        (texture->*step.action)();
        EXPECT_EQ(texture->IsPlaying(), step.playing);
        EXPECT_EQ(texture->IsCaptureCreated(), step.captured);
        EXPECT_EQ(m_Shell.created, step.created);
        EXPECT_EQ(m_Shell.started, step.started);
        EXPECT_EQ(m_Shell.paused, step.paused);
        EXPECT_EQ(m_Shell.stopped, step.stopped);
    }
    // Front is second in the camera list, so its index is 1.
    EXPECT_EQ(m_Shell.lastIndex, 1);
    EXPECT_EQ(m_Shell.lastFps, 29);
    // Capturing clears readable; a stop of a texture that never played only
    // clears playing.
    EXPECT_FALSE(texture->IsReadable());
    WebCamTexture* idle = NewTexture("Back");
    idle->Stop();
    // Still the one stop from the step table: a texture without a capture does not call the shell.
    EXPECT_EQ(m_Shell.stopped, 1);
    // Destroying a playing texture stops its capture first.
    Object::DestroyByInstanceID(texture->GetInstanceID());
    // The destroyed texture was the first one made, so it is the first entry. Without this
    // TearDown would follow a dangling pointer; the idle texture stays listed.
    m_Textures.erase(m_Textures.begin());
    EXPECT_EQ(m_Shell.stopped, 2);
}

TEST_F(WebCamTextureTest, FramesUpdateTheTextureAndAreReadOncePerFrame)
{
    m_Shell.cameras = {{"Back", false}};
    WebCamTexture* texture = NewTexture("Back");
    texture->Play();
    ASSERT_TRUE(texture->IsCaptureCreated());
    ASSERT_NE(m_Shell.record, nullptr);

    // No frame yet: the update changes nothing.
    UpdateAllVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    // Play alone gives no layout; the row length stays 0 until a frame tells its size.
    EXPECT_EQ(texture->GetBufferRowLength(), 0);

    // The first frame sets the layout to its size.
    Deliver(4, 3);
    // Delivery only marks the record. The texture takes the frame at the next update, which clears
    // the mark again.
    EXPECT_TRUE(m_Shell.record->newFramePending);
    UpdateAllVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_FALSE(m_Shell.record->newFramePending);
    EXPECT_EQ(texture->ReadDataWidth(), 4);
    EXPECT_EQ(texture->GetBufferRowLength(), 4);
    EXPECT_EQ(texture->GetBufferRows(), 3);
    // An update with no new frame must drop the flag, so it is true for one update per delivered
    // frame.
    UpdateAllVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());

    // Reads within one camera frame share one copy.
    std::vector<uint8_t> rgba(4 * 3 * 4);
    ASSERT_TRUE(texture->ReadPixels32(rgba.data(), 4, 3));
    ASSERT_TRUE(texture->ReadPixels32(rgba.data(), 4, 3));
    EXPECT_EQ(m_Shell.reads, 1);
    // BGRA bytes (i, 1, 2, 3) become RGBA (2, 1, i, 3), same row order.
    for (int i = 0; i < 12; ++i)
    {
        // Pixel 5, for example, is read as (5, 1, 2, 3) and must come out as (2, 1, 5, 3).
        EXPECT_EQ(rgba[i * 4 + 0], 2);
        EXPECT_EQ(rgba[i * 4 + 1], 1);
        EXPECT_EQ(rgba[i * 4 + 2], i);
        EXPECT_EQ(rgba[i * 4 + 3], 3);
    }
    const uint32_t* copy = texture->GetImageBuffer();

    // A new frame of another size reallocates the copy; the same size reuses it.
    Deliver(8, 2);
    // No update runs between the delivery and this call: asking for the buffer is enough to fetch
    // the pending frame and take on its size.
    texture->GetImageBuffer();
    EXPECT_EQ(m_Shell.reads, 2);
    EXPECT_EQ(texture->GetPaddedWidth(), 8);
    EXPECT_EQ(texture->GetBufferRows(), 2);
    const uint32_t* resized = texture->GetImageBuffer();
    Deliver(8, 2);
    EXPECT_EQ(texture->GetImageBuffer(), resized);
    // One read for the 4 x 3 frame and one for each 8 x 2 frame. The call that fetched resized had
    // no new frame and added none.
    EXPECT_EQ(m_Shell.reads, 3);
    (void)copy;

    // Pausing keeps the copy; the level load pauses every video texture.
    PauseAllVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->IsCaptureCreated());
    StopAllVideoTextures();
    EXPECT_FALSE(texture->IsCaptureCreated());
    // Stopping drops the capture and the copy with it, so the buffer reads as null.
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
}

TEST_F(WebCamTextureTest, ReadableChangesOnlyWhenStoppedAndWithACache)
{
    m_Shell.cameras = {{"Back", false}};
    WebCamTexture* texture = NewTexture("Back");
    LogCapture log;
    // Turning readable on needs no texture cache; only turning it off does.
    EXPECT_TRUE(texture->SetReadable(true));
    EXPECT_FALSE(texture->SetReadable(false));
    EXPECT_TRUE(Logged(log, "Can't change readable state because CVOpenGLESTextureCache is not supported."));
    EXPECT_TRUE(texture->IsReadable());
    m_Shell.textureCache = true;
    // The same request that was refused above now passes, so the cache is looked up at the call
    // and not remembered.
    EXPECT_TRUE(texture->SetReadable(false));
    EXPECT_FALSE(texture->IsReadable());
    texture->Play();
    // The cache is present here, so the refusal comes from playing alone.
    EXPECT_FALSE(texture->SetReadable(true));
    EXPECT_TRUE(Logged(log, "Can't change readable state while already playing."));
}

TEST_F(WebCamTextureTest, VideoMemoryPadsAndRefusesOverflow)
{
    WebCamTexture* texture = NewTexture();
    // Without a device the caps report no non-power-of-two support.
    ASSERT_TRUE(texture->InitVideoMemory(100, 30));
    // Each side is rounded up to a power of two: 100 to 128 and 30 to 32.
    EXPECT_EQ(texture->GetPaddedWidth(), 128);
    EXPECT_EQ(texture->GetPaddedHeight(), 32);
    // One spare column and row where the padding has room.
    EXPECT_EQ(texture->GetBufferRowLength(), 101);
    EXPECT_EQ(texture->GetBufferRows(), 31);
    // The padded size counts, at four bytes a pixel: 16384 bytes.
    EXPECT_EQ(texture->EstimateMemorySize(), 128 * 32 * 4);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texture->GetImageBuffer());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0);
    // Setting up the memory counts as an update, although no camera is involved.
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    // The part of the padded width the picture fills: 100 of 128 is 0.78125.
    EXPECT_FLOAT_EQ(texture->GetUVScale()[0], 100.0f / 128.0f);

    LogCapture log;
    // Each side fits an int, but their product is 2 to the power of 60, far beyond 32 bits.
    EXPECT_FALSE(texture->InitVideoMemory(1 << 30, 1 << 30));
    EXPECT_TRUE(Logged(log, "integer overflow in multiplication"));
}

TEST_F(WebCamTextureTest, EachNewFrameSetsItsSamplingUnlessMetalIsSelected)
{
    m_Shell.cameras = {{"Back", false}};
    // The current device is the engine's to free when it is replaced.
    RecordingGfxDevice& device = *QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(&device);
    WebCamTexture* texture = NewTexture("Back");
    texture->Play();
    ASSERT_TRUE(texture->IsCaptureCreated());
    struct Case
    {
        int api;
        bool sampled;
    } cases[] = {{2, true}, {3, true}, {4, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.api);
        // Static because the lambda below captures nothing and can read only variables with static
        // storage.
        static int s_Api;
        s_Api = c.api;
        Registered<ShellInterfaceSlots>().SelectedRenderingApi = [] { return s_Api; };
        // Drops the lines of Play and of the previous case, so only this frame's calls are judged.
        device.log.clear();
        Deliver(4, 4);
        UpdateAllVideoTextures();
        EXPECT_TRUE(texture->DidUpdateThisFrame());
        bool bound = false, params = false;
        for (const std::string& line : device.log)
        {
            // Searching backwards from position 0 and comparing with 0 is a test for how the line
            // starts.
            bound = bound || line.rfind("bind texture stage 0", 0) == 0;
            params = params || line.rfind("texture params id " + std::to_string(texture->GetTextureID()), 0) == 0;
        }
        EXPECT_EQ(bound, c.sampled);
        EXPECT_EQ(params, c.sampled);
    }
    // TearDown resets only the camera slots, so these have to be cleared here or later tests would
    // see them.
    Registered<ShellInterfaceSlots>() = {};
    // The texture goes while its device is still current, then leaves the list so TearDown skips
    // it. Clearing the device comes last, and the device reference must not be used after that.
    Object::DestroyByInstanceID(texture->GetInstanceID());
    m_Textures.clear();
    SetCurrentGfxDevice(nullptr);
}
