// Touches of the headless device: views with a place in the window, touches
// with their phase, locations, timestamp and tap count, and the event that
// carries them. Tests and input scripts build touches and hand them to the
// engine view's touch handlers the way the system would.
#pragma once

#include <cstdint>
#include <vector>

class DeviceTouch;
struct DeviceTouchEvent;
// The touches one handler call hands over.
typedef std::vector<DeviceTouch*> DeviceTouchSet;

// A view as far as touches see it: its frame in window points (origin top-left)
// and the multiple-touch flag.
class DeviceView
{
public:
    DeviceView(float x, float y, float width, float height) : m_X(x), m_Y(y), m_Width(width), m_Height(height) {}

    float OriginX() const { return m_X; }
    float OriginY() const { return m_Y; }
    // The bounds size in points.
    float BoundsWidth() const { return m_Width; }
    float BoundsHeight() const { return m_Height; }
    void SetFrame(float x, float y, float width, float height);

    // Leaves the window it is in.
    virtual ~DeviceView();

    // A number no other view of the process has had or will have (a copy
    // gets its own): what holds on to a view that may be freed knows it by
    // this, never by its address, which a later view may take.
    uint64_t Identity() const { return m_Identity.value; }

    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }

    // No other view takes touches while one of this view's is down.
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    // An accessibility element whose touches reach the view directly.
    bool AllowsDirectInteraction() const { return m_DirectInteraction; }
    void SetAllowsDirectInteraction(bool allows) { m_DirectInteraction = allows; }

    // Pixels per point of the view's backing store.
    float ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(float scale) { m_ContentScaleFactor = scale; }
    // UIKit's autoresizing bits (2 flexible width, 16 flexible height).
    unsigned AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    // The window or view it was added to; null when it is in none.
    const void* Superview() const { return m_Superview; }
    void SetSuperview(const void* superview) { m_Superview = superview; }
    // Whether touches that land on the view are its own (off by default, as
    // for an image view): a window hands a touch to the frontmost such view
    // under it (DeviceWindow::HitTest), which gets the touch's phases.
    bool IsUserInteractionEnabled() const { return m_UserInteractionEnabled; }
    void SetUserInteractionEnabled(bool enabled) { m_UserInteractionEnabled = enabled; }
    virtual void TouchesBegan(const DeviceTouchSet&, const DeviceTouchEvent&) {}
    virtual void TouchesMoved(const DeviceTouchSet&, const DeviceTouchEvent&) {}
    virtual void TouchesEnded(const DeviceTouchSet&, const DeviceTouchEvent&) {}
    virtual void TouchesCancelled(const DeviceTouchSet&, const DeviceTouchEvent&) {}

    // Lays the view out again; counted so that callers can see a layout pass.
    virtual void LayoutSubviews() { ++m_LayoutCount; }
    int LayoutCount() const { return m_LayoutCount; }

private:
    float m_X, m_Y, m_Width, m_Height;
    bool m_MultipleTouchEnabled = false;
    bool m_ExclusiveTouch = false;
    bool m_DirectInteraction = false;
    bool m_UserInteractionEnabled = false;
    struct ViewIdentity
    {
        ViewIdentity();
        ViewIdentity(const ViewIdentity&) : ViewIdentity() {}
        ViewIdentity& operator=(const ViewIdentity&) { return *this; }
        uint64_t value;
    } m_Identity;
    float m_ContentScaleFactor = 1.0f;
    unsigned m_AutoresizingMask = 0;
    const void* m_Superview = nullptr;
    int m_LayoutCount = 0;
};

// The system's phase numbering.
enum DeviceTouchPhase
{
    kDeviceTouchBegan = 0,
    kDeviceTouchMoved = 1,
    kDeviceTouchStationary = 2,
    kDeviceTouchEnded = 3,
    kDeviceTouchCancelled = 4,
};

struct DevicePoint
{
    float x, y;
};

// One finger's touch. It keeps its identity (its address) from began to ended,
// as the system's touch objects do.
class DeviceTouch
{
public:
    explicit DeviceTouch(DeviceView* view) : m_View(view) {}

    DeviceView* View() const { return m_View; }
    DeviceTouchPhase Phase() const { return m_Phase; }
    double Timestamp() const { return m_Timestamp; }
    int TapCount() const { return m_TapCount; }
    DevicePoint LocationInView(const DeviceView* view) const { return InView(m_Location, view); }
    DevicePoint PreviousLocationInView(const DeviceView* view) const { return InView(m_PreviousLocation, view); }

    // Moves the touch to a point in its own view's coordinates: the old
    // location becomes the previous one.
    void Update(DeviceTouchPhase phase, float x, float y, double timestamp);
    void SetTapCount(int tapCount) { m_TapCount = tapCount; }

private:
    // Both locations are kept in window points so that any view can read them.
    DevicePoint InView(DevicePoint windowPoint, const DeviceView* view) const;

    DeviceView* m_View;
    DeviceTouchPhase m_Phase = kDeviceTouchBegan;
    double m_Timestamp = 0.0;
    int m_TapCount = 1;
    DevicePoint m_Location{0, 0};
    DevicePoint m_PreviousLocation{0, 0};
    bool m_Placed = false;
};

// The event's set of all touches.
struct DeviceTouchEvent
{
    DeviceTouchSet allTouches;
};
