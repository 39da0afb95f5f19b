// The recorded frames of an animator.
#include "runtime/animation/animator/AvatarPlayback.h"

#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/tavrine/ControllerData.h"
#include "runtime/core/log/Log.h"

#include <algorithm>

// Keeps copies of an animator's evaluation memory in one vector, used as a ring when the frame
// count is above 0 and as a growing list when it is 0. RecordFrame writes just after the cursor
// and PlayFrame moves the cursor, so playing an earlier frame also decides where recording goes
// on. The copies belong to m_Allocator and are freed when they are cleared, overwritten or cut
// off. Init has to come first, because the initial count of -1 makes RecordFrame warn and return.
AvatarPlayback::AvatarPlayback(MemoryLabel label) : m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback() { Clear(); }

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        if (frame.memory != nullptr)
            m_Allocator.Deallocate(frame.memory);
    // A ring keeps its slots (empty), so recording may go on after a clear.
    m_Frames.clear();
    if (m_FrameCount > 0)
        m_Frames.resize((size_t)m_FrameCount);
    m_StartIndex = m_StopIndex = m_CursorIndex = -1;
}

void AvatarPlayback::Init(int frameCount)
{
    // Zeroed before Clear, which would otherwise size the ring for the old count again.
    m_FrameCount = 0;
    Clear();
    if (frameCount > 0)
    {
        if (frameCount > kMaxFrames)
            LogString(kLogModeWarning,
                      "Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.");
        m_FrameCount = std::min(frameCount, kMaxFrames);
        m_Frames.resize((size_t)m_FrameCount);
    }
    else
        m_FrameCount = 0;
}

float AvatarPlayback::TimeAt(int index) const
{
    return index >= 0 && (size_t)index < m_Frames.size() ? m_Frames[(size_t)index].time : -1.0f;
}

void AvatarPlayback::RecordFrame(float deltaTime, const tavrine::AvatarMemory& memory)
{
    if (m_FrameCount == -1)
    {
        LogString(kLogModeWarning, "Could not record Animator. Frame allocation has failed.");
        return;
    }
    const float time = m_StartIndex == -1 ? 0.0f : deltaTime + CursorTime();
    Frame frame;
    frame.time = time;
    // The copy is made before any index moves, so a failed one leaves the recording as it was.
    frame.memory = Animator::CloneMemoryBlob(memory, m_Allocator, frame.size);
    if (frame.memory == nullptr)
        return;
    // From -1, Next gives 0, so the first frame sets start and cursor to 0. In a full ring of 3
    // the fourth frame lands on slot 0, which is the start, and the start moves on to 1.
    m_CursorIndex = Next(m_CursorIndex);
    if (m_CursorIndex == m_StartIndex || m_StartIndex == -1)
        m_StartIndex = Next(m_StartIndex);
    m_StopIndex = m_CursorIndex;
    if (m_FrameCount == 0)
    {
        // Frames past the cursor (left after seeking back) are recorded over.
        if ((size_t)m_CursorIndex < m_Frames.size())
        {
            for (size_t i = (size_t)m_CursorIndex; i < m_Frames.size(); ++i)
                if (m_Frames[i].memory != nullptr)
                    m_Allocator.Deallocate(m_Frames[i].memory);
            m_Frames.resize((size_t)m_CursorIndex);
        }
        m_Frames.push_back(frame);
        return;
    }
    Frame& slot = m_Frames[(size_t)m_CursorIndex];
    if (slot.memory != nullptr)
        m_Allocator.Deallocate(slot.memory);
    slot = frame;
}

const tavrine::AvatarMemory* AvatarPlayback::PlayFrame(float time, float& frameTime, size_t& frameSize)
{
    if (m_StartIndex == -1 || m_StopIndex == -1)
        return nullptr;
    int chosen = m_StartIndex;
    for (int index = m_StartIndex;; index = Next(index))
    {
        if (m_Frames[(size_t)index].time <= time)
            chosen = index;
        // Tested after the frame was looked at, so the stop frame takes part too, and a wrapped
        // ring is walked across its end.
        if (index == m_StopIndex)
            break;
    }
    m_CursorIndex = chosen;
    const Frame& frame = m_Frames[(size_t)chosen];
    frameTime = frame.time;
    frameSize = frame.size;
    return frame.memory;
}
