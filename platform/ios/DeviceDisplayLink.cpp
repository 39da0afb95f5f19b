// Display links attached to the main run loop. Firing walks a copy of the
// attached list and skips links detached meanwhile, because a frame may
// create, invalidate or destroy links (the first frame creates the engine's).
// Entries carry an attachment number: a link made during the tick can reuse
// the address of one destroyed during it, and must not fire in its place.
#include "platform/ios/DeviceDisplayLink.h"

#include "platform/ios/KeptScratch.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
struct Attachment
{
    DeviceDisplayLink* link;
    unsigned long number;
    bool operator==(const Attachment& other) const { return link == other.link && number == other.number; }
};

std::vector<Attachment> s_Attached;
unsigned long s_NextAttachment = 1;

bool IsStillAttached(const Attachment& attachment)
{
    return std::find(s_Attached.begin(), s_Attached.end(), attachment) != s_Attached.end();
}

void Detach(const DeviceDisplayLink* link)
{
    s_Attached.erase(std::remove_if(s_Attached.begin(), s_Attached.end(),
                                    [link](const Attachment& attachment) { return attachment.link == link; }),
                     s_Attached.end());
}
} // namespace

DeviceDisplayLink::DeviceDisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}

DeviceDisplayLink::~DeviceDisplayLink() { Detach(this); }

void DeviceDisplayLink::SetFrameInterval(int interval) { m_FrameInterval = interval < 1 ? 1 : interval; }

void DeviceDisplayLink::AddToRunLoop()
{
    if (m_Invalidated || m_Attached)
        return;
    m_Attached = true;
    s_Attached.push_back(Attachment{this, s_NextAttachment++});
}

void DeviceDisplayLink::Invalidate()
{
    m_Invalidated = true;
    m_Attached = false;
    Detach(this);
}

bool DeviceDisplayLink::Refresh()
{
    if (!m_Attached)
        return false;
    if (++m_RefreshesSinceFire < m_FrameInterval)
        return false;
    m_RefreshesSinceFire = 0;
    if (m_Target)
        m_Target();
    return true;
}

void DeviceDisplayLink::Fire()
{
    if (m_Invalidated)
        return;
    m_RefreshesSinceFire = 0;
    if (m_Target)
        m_Target();
}

void DeviceDisplayLink::RefreshAll()
{
    const std::vector<Attachment> attachments = s_Attached;
    for (const Attachment& attachment : attachments)
        if (IsStillAttached(attachment))
            attachment.link->Refresh();
}

void DeviceDisplayLink::FireAll()
{
    // The copy's storage is kept from tick to tick.
    const KeptScratchLease<std::vector<Attachment>> attachments;
    attachments->assign(s_Attached.begin(), s_Attached.end());
    for (const Attachment& attachment : *attachments)
        if (IsStillAttached(attachment))
            attachment.link->Fire();
}

size_t DeviceDisplayLink::AttachedCount() { return s_Attached.size(); }
