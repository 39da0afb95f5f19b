// Animator: its evaluation memory as one block, frame recording and
// playback through its AvatarPlayback.
#include "runtime/animation/animator/Animator.h"

#include "runtime/animation/animator/AvatarPlayback.h"
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/ControllerData.h"

#include <cmath>
#include <cstring>

tavrine::AvatarMemory* Animator::CloneMemoryBlob(const tavrine::AvatarMemory& memory,
                                                 tavrine::memory::Allocator& allocator, size_t& size)
{
    // The blob pass only reads the graph; it takes it by reference.
    return tavrine::CopyBlob(const_cast<tavrine::AvatarMemory&>(memory), allocator, size);
}

void Animator::ReleaseAvatarMemory(tavrine::AvatarMemory* memory, size_t blobSize)
{
    if (memory == nullptr)
        return;
    // Inside this animator's main-thread write step the old memory may still
    // be looked at: it is retired and freed when the step ends.
    EvaluationData old;
    old.avatarMemory = memory;
    old.memoryBlobSize = blobSize;
    if (m_WriteStepDepth > 0)
        RetiredData().push_back(old);
    else
        FreeEvaluationData(old, m_Allocator);
}

void Animator::MakeMemoryContiguous()
{
    tavrine::AvatarMemory* memory = m_Data.avatarMemory;
    if (memory == nullptr || m_Data.memoryBlobSize != 0)
        return;
    size_t size = 0;
    tavrine::AvatarMemory* block = CloneMemoryBlob(*memory, m_Allocator, size);
    if (block == nullptr)
        return;
    m_Data.avatarMemory = block;
    m_Data.memoryBlobSize = size;
    ReleaseAvatarMemory(memory, 0);
}

void Animator::StartRecording(int frameCount)
{
    if (m_Data.avatarMemory == nullptr)
        return;
    MakeMemoryContiguous();
    if (m_RecorderMode == 1)
        return;
    if (m_Recorder == nullptr)
        m_Recorder = new AvatarPlayback(kMemAnimation);
    m_Recorder->Init(frameCount);
    m_RecorderMode = 2;
}

void Animator::StopRecording() { m_RecorderMode = 0; }

void Animator::StartPlayback()
{
    if (m_RecorderMode != 2)
        m_RecorderMode = 1;
}

void Animator::StopPlayback() { m_RecorderMode = 0; }

float Animator::GetPlaybackTime() const { return m_RecorderMode == 1 ? m_PlaybackTime : -1.0f; }

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == 1)
        SeekPlayback(time);
}

float Animator::GetRecorderStartTime() const { return m_Recorder != nullptr ? m_Recorder->StartTime() : -1.0f; }

float Animator::GetRecorderStopTime() const { return m_Recorder != nullptr ? m_Recorder->StopTime() : -1.0f; }

void Animator::RecordFrame(float deltaTime)
{
    if (m_RecorderMode == 2 && m_Speed >= 0.0f && m_Recorder != nullptr && m_Data.avatarMemory != nullptr)
        m_Recorder->RecordFrame(FiniteStep(deltaTime * m_Speed), *m_Data.avatarMemory);
}

void Animator::SeekPlayback(float time)
{
    // A time that is not a number (or infinite) would become the next step's
    // delta and leave every state time NaN: the seek is refused.
    if (!std::isfinite(time))
        return;
    float frameTime = 0.0f;
    size_t frameSize = 0;
    const tavrine::AvatarMemory* frame = m_Recorder != nullptr ? m_Recorder->PlayFrame(time, frameTime, frameSize) : nullptr;
    if (frame == nullptr || m_Data.avatarMemory == nullptr)
    {
        m_PendingPlaybackDelta = 0.0f;
        m_PlaybackTime = 0.0f;
        return;
    }
    MakeMemoryContiguous();
    m_PlaybackTime = time;
    // The frame is self-relative: one copy restores it anywhere.
    if (m_Data.memoryBlobSize != 0 && frameSize <= m_Data.memoryBlobSize)
        std::memcpy(m_Data.avatarMemory, frame, frameSize);
    else
    {
        tavrine::AvatarMemory* old = m_Data.avatarMemory;
        const size_t oldSize = m_Data.memoryBlobSize;
        void* block = m_Allocator.Allocate(frameSize, 16);
        m_Data.avatarMemory = static_cast<tavrine::AvatarMemory*>(block);
        m_Data.memoryBlobSize = block != nullptr ? frameSize : 0;
        if (block != nullptr)
            std::memcpy(block, frame, frameSize);
        ReleaseAvatarMemory(old, oldSize);
    }
    m_PendingPlaybackDelta = time - frameTime;
}
