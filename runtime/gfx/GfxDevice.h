// The graphics device as the player drives it: one thin interface that every
// back end implements, the frame-open state kept above the back ends, and the
// process's current device. Nothing above this interface knows which back end
// runs; tests replace the device with a recording one.
#pragma once

// What the device draws with; shaders and program creation read it.
enum GfxDeviceRenderer
{
    kGfxRendererNull = 4, // no graphics API selected: draws and presents nothing
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES30 = 11,
    kGfxRendererMetal = 16,
};

class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer) : m_Renderer(renderer) {}
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }

    // False while the device is lost.
    virtual bool IsDeviceUsable() = 0;
    // Tries to get a lost device back; false makes the player skip the frame.
    virtual bool RecoverInvalidState() { return true; }
    // Whether rendering may go on this frame (a device may ask to skip one).
    virtual bool CanRenderFrame() = 0;
    // Mark the start and end of the scene rendering of a frame. Overrides call
    // these too: the frame-open byte lives here, above the back ends. Closing
    // a frame that is not open does nothing.
    virtual void OpenFrame() { m_InsideFrame = true; }
    virtual void CloseFrame() { m_InsideFrame = false; }
    bool HasOpenFrame() const { return m_InsideFrame; }
    // Presents the back buffer at the end of the player loop (which passes false).
    virtual void PresentFrameFromLoop(bool fromRenderThread) = 0;
    // The per-frame statistics: cleared after every presented frame; the timer
    // starts once the first scene has loaded.
    virtual void ClearFrameStats() { m_FrameStats = FrameStats{}; }
    virtual void StartFrameStatsTimer();
    virtual void WaitForGpuIdle() = 0;
    // Forgets every cached render state, so the next draws set it again.
    virtual void InvalidateState() = 0;
    // Runs the native rendering plug-ins' event callbacks with the event ID.
    virtual void DispatchPluginEvent(int eventID);

    struct FrameStats
    {
        int drawCalls = 0;
        int presents = 0;
    };
    const FrameStats& GetFrameStats() const { return m_FrameStats; }
    double GetFrameStatsTimerStart() const { return m_FrameStatsTimerStart; }

protected:
    FrameStats m_FrameStats;

private:
    GfxDeviceRenderer m_Renderer;
    bool m_InsideFrame = false;
    double m_FrameStatsTimerStart = 0.0;
};

// The main thread's device; only call while one exists.
GfxDevice& CurrentGfxDevice();
bool HasCurrentGfxDevice();
// Takes ownership of a device allocated under kMemGfxDevice (QORTA_NEW) and
// deletes the one it replaces; null deletes the current one. Also fills or
// empties the settings' HasCurrentGfxDevice slot.
void SetCurrentGfxDevice(GfxDevice* device);
// Makes the device for the shell's rendering API (2 OpenGL ES 2.0, 3 OpenGL
// ES 3.0, 4 Metal) current; false when no device results. No back end is
// built on this host yet, so every API gets the null device.
bool InitializeGfxDevice(int apiCode);
// A device that is always usable and draws and presents nothing (kind 4).
GfxDevice* CreateNullGfxDevice();
