// The kit's sounds behind the Sound handle: a sample decoded at creation into
// kit memory in its own format, or a stream whose decoder runs ahead of the
// mixer on the stream thread into a ring of float frames.
#pragma once

#include "platform/audio/AudioKitSoundCore.h"
#include "platform/audio/SoundDecoder.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qaudio::detail
{
class KitSound final : public SoundCore
{
public:
    KitSound(System* system, Mode mode);
    ~KitSound() override;

    // Opens the source and the decoder; a sample is decoded whole here.
    Result Create(const char* nameOrData, const CreateSoundExInfo* info);

    // The Sound operations.
    Result Lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                unsigned int* len2);
    Result Unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    Result GetLength(unsigned int* length, TimeUnit unit);
    Result GetFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result GetName(char* name, int length);
    bool IsStream() const { return m_Stream; }

    PullFormat pullFormat() const override;
    uint32_t pull(uint32_t position, float* out, uint32_t frames, PullStatus* status) override;
    Result pullSeek(uint32_t position) override;
    void destroy() override;

    // One step of the stream thread: a pending seek, or one block decoded
    // while the ring has room. False when there was nothing to do.
    bool StreamStep();
    // When a starved stream (its source not ready) may be asked again.
    bool Starved() const { return m_Starved.load(); }

private:
    Result OpenSource(const char* nameOrData, const CreateSoundExInfo* info);
    Result DecodeSample();
    Result AllocateStream(uint32_t blockFrames);
    // Decodes one block into the ring; the caller holds m_DecoderMutex.
    bool DecodeBlockLocked();
    // Fills the ring up to `frames` on the calling thread (offline outputs).
    void FillSynchronously(uint32_t frames);

    bool m_Stream = false;
    SoundByteSource* m_Source = nullptr;
    DecoderPtr m_Decoder;
    DecodedFormat m_Format;
    char* m_Name = nullptr;
    uint32_t m_RawBytes = 0;

    // Samples: the whole sound in its stored format.
    uint8_t* m_Data = nullptr;
    uint32_t m_DataBytes = 0;

    // Streams: the ring of float frames, and where each pass of the sound
    // ends in it, so that a loop back to frame 0 that the decoder already
    // made costs nothing.
    std::mutex m_DecoderMutex;
    std::mutex m_RingMutex;
    float* m_Ring = nullptr;
    uint32_t m_RingFrames = 0;
    uint8_t* m_Block = nullptr;
    uint32_t m_BlockFrames = 0;
    uint64_t m_Written = 0;
    uint64_t m_Read = 0;
    static const int kMaxPassEnds = 8;
    struct PassEnd
    {
        uint64_t at;
        bool wrapped;
    };
    PassEnd m_PassEnds[kMaxPassEnds];
    int m_PassEndCount = 0;
    uint64_t m_PassFrames = 0; // frames the decoder made in its current pass
    uint32_t m_HeadFrame = 0;  // the sound frame the next pull starts at
    uint32_t m_Generation = 0; // changes with every seek: older blocks are dropped
    bool m_SeekPending = false;
    uint32_t m_SeekTarget = 0;
    bool m_DecoderEnded = false;
    bool m_Rewinds = false; // the source seeks, so passes wrap to frame 0
    std::atomic<bool> m_Starved{false};
    bool m_Offline = false;
    bool m_Registered = false;
};
} // namespace qaudio::detail
