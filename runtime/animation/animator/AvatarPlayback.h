// AvatarPlayback: an animator's recorded frames. Each frame is a one-block
// copy of the animator's evaluation memory with its time; a ring of a fixed
// size (the oldest frame overwritten) or, with size 0, an open-ended list.
#pragma once

#include "runtime/animation/tavrine/Memory.h"

#include <cstddef>
#include <vector>

namespace tavrine
{
struct AvatarMemory;
}

class AvatarPlayback
{
public:
    static constexpr int kMaxFrames = 10000;

    explicit AvatarPlayback(MemoryLabel label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Clears, then sizes the ring for n frames (at most 10,000, with a
    // warning); n ≤ 0 records without limit.
    void Init(int frameCount);
    // The first frame is at time 0; each later one deltaTime after the cursor's.
    void RecordFrame(float deltaTime, const tavrine::AvatarMemory& memory);
    // The last frame not after `time` (the first one before all of them, the
    // last after all), which becomes the cursor; null when nothing is recorded.
    const tavrine::AvatarMemory* PlayFrame(float time, float& frameTime, size_t& frameSize);
    // −1 without such a frame.
    float CursorTime() const { return TimeAt(m_CursorIndex); }
    float StartTime() const { return TimeAt(m_StartIndex); }
    float StopTime() const { return TimeAt(m_StopIndex); }
    int FrameCount() const { return m_FrameCount; }
    void Clear();

private:
    struct Frame
    {
        tavrine::AvatarMemory* memory = nullptr;
        size_t size = 0;
        float time = 0.0f;
    };
    float TimeAt(int index) const;
    int Next(int index) const { return m_FrameCount > 0 ? (index + 1) % m_FrameCount : index + 1; }

    std::vector<Frame> m_Frames;
    int m_FrameCount = -1;
    int m_StartIndex = -1;
    int m_StopIndex = -1;
    int m_CursorIndex = -1;
    tavrine::memory::TavrineAllocator m_Allocator;
};
