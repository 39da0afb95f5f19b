// Touch locations move between the window and a view by the view's origin.
#include "platform/ios/DeviceTouch.h"

#include <atomic>

void DeviceView::SetFrame(float x, float y, float width, float height)
{
    m_X = x;
    m_Y = y;
    m_Width = width;
    m_Height = height;
}

void DeviceTouch::Update(DeviceTouchPhase phase, float x, float y, double timestamp)
{
    DevicePoint windowPoint{x + (m_View ? m_View->OriginX() : 0.0f), y + (m_View ? m_View->OriginY() : 0.0f)};
    // A touch's first location is also its previous one, as on a device.
    m_PreviousLocation = m_Placed ? m_Location : windowPoint;
    m_Location = windowPoint;
    m_Placed = true;
    m_Phase = phase;
    m_Timestamp = timestamp;
}

DevicePoint DeviceTouch::InView(DevicePoint windowPoint, const DeviceView* view) const
{
    if (view == nullptr)
        return windowPoint;
    return DevicePoint{windowPoint.x - view->OriginX(), windowPoint.y - view->OriginY()};
}

DeviceView::ViewIdentity::ViewIdentity()
{
    static std::atomic<uint64_t> s_Next{1};
    value = s_Next.fetch_add(1, std::memory_order_relaxed);
}
