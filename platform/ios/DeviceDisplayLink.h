// A display link: calls its target once every `frame interval` refreshes of
// the screen (60 a second) while it is attached to the run loop. There is no
// screen to wait for: tests step refreshes one at a time, and the headless
// player fires the attached links as fast as it is asked to.
#pragma once

#include <functional>

class DeviceDisplayLink
{
public:
    explicit DeviceDisplayLink(std::function<void()> target);
    ~DeviceDisplayLink();

    DeviceDisplayLink(const DeviceDisplayLink&) = delete;
    DeviceDisplayLink& operator=(const DeviceDisplayLink&) = delete;

    // Values below 1 are taken as 1, as the system does.
    void SetFrameInterval(int interval);
    int FrameInterval() const { return m_FrameInterval; }

    // Attached in the common modes: it also fires while views track touches.
    void AddToRunLoop();
    // Detached for good; the target is never called again.
    void Invalidate();
    bool IsAttached() const { return m_Attached; }

    // One screen refresh: the target runs when `frame interval` refreshes have
    // passed since it last ran. True when it ran.
    bool Refresh();
    // Runs the target now (the player's "next frame as soon as possible").
    void Fire();

    // Every attached link, in attach order; for the application host.
    static void RefreshAll();
    static void FireAll();
    static size_t AttachedCount();

private:
    std::function<void()> m_Target;
    int m_FrameInterval = 1;
    int m_RefreshesSinceFire = 0;
    bool m_Attached = false;
    bool m_Invalidated = false;
};
