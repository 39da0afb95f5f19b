// AudioClip: the sound asset. It stores the encoded audio bytes with a few
// format settings and, once loaded, owns one kit sound made from them (or
// from a streamed-resource file, a web download or script samples). Sources
// get their channels from it; a streamed clip keeps one kit stream per
// simultaneous playback.
#pragma once

#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/AudioClipModes.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include "platform/audio/AudioKit.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioSource;
class WWW;

class AudioClip : public NamedObject
{
public:
    typedef std::vector<uint8_t, StlAllocator<uint8_t, kMemAudioData>> AudioData;
    // One kit stream and the channel last started on it. The channel is null before the first
    // playback, and an ended one stays here until the stream is reused or released.
    struct StreamInstance
    {
        qaudio::Sound* sound;
        qaudio::Channel* channel;
    };

    AudioClip(MemoryLabel label, int creationMode);
    ~AudioClip() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;
    int DynamicClassID() const override { return kClassAudioClip; }

    QORTA_DECLARE_OBJECT_SERIALIZE(AudioClip)
    static const char* GetClassStringStatic() { return "AudioClip"; }
    static void RegisterClass();

    uint32_t CalculateMode() const;
    bool LoadSound();
    void ReleaseSounds();
    void Reload();
    // Returns null when there is no audio manager or playback could not start.
    qaudio::Channel* CreateChannel(AudioSource* owner);
    bool IsReadyToPlay();

    float GetLengthSeconds() const;
    unsigned int GetSampleCount() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetFormat() const { return m_Format; }
    int GetType() const { return m_Type; }
    int GetLoadMode() const { return m_Stream; }
    bool Is3D() const { return m_3D; }
    void SetThreeD(bool threeD);

    // Destination must have room for frames times channels floats.
    qaudio::Result GetData(float* destination, unsigned int frames, int offset);
    qaudio::Result SetData(const float* source, unsigned int frames, unsigned int offset);

    void InitFromMemory(const uint8_t* bytes, size_t size);
    bool InitFromWWW(WWW* download, bool stream, bool compressed, int type);
    bool AttachKitSound(qaudio::Sound* sound);
    // A clip whose samples a script's callbacks make.
    bool InitUserClip(const char* name, int lengthFrames, int channels, int frequency, bool threeD, bool stream);
    void LookupScriptCallbacks();
    void* GetScriptDomain() const { return m_ScriptDomain; }
    void* GetPCMReaderMethod() const { return m_PCMReaderMethod; }
    void* GetPCMSetPositionMethod() const { return m_PCMSetPositionMethod; }

    // Stored settings, for code that builds clips.
    void SetStoredForm(int format, int type, bool threeD, bool useHardware, int loadMode, const uint8_t* bytes, size_t size);
    // Empty once a non-stream sound has been made from the bytes, so it cannot serve as a test for
    // whether the clip has audio.
    const AudioData& GetAudioData() const { return m_AudioData; }
    const std::string& GetStreamResourcePath() const { return m_StreamResourcePath; }
    uint32_t GetStreamResourceOffset() const { return m_StreamResourceOffset; }
    uint32_t GetStreamResourceSize() const { return m_StreamResourceSize; }
    void SetStreamResource(const std::string& path, uint32_t offset, uint32_t size);
    // Still owned by the clip. For stream clips the pointer can change with each CreateChannel, so
    // it should not be kept.
    qaudio::Sound* GetSound() const { return m_Sound; }
    const std::vector<StreamInstance>& GetStreamInstances() const { return m_StreamInstances; }
    int GetLoadState() const { return m_LoadState; }
    WWW* GetWWW() const { return m_WWW; }

private:
    qaudio::CreateSoundExInfo BuildCreateInfo() const;
    qaudio::Sound* CreateKitSound();
    void ReadSoundInfo();
    bool IsStreamMode() const;

    // A zero format or type means not known; ReadSoundInfo then fills in what the kit reports.
    int32_t m_Format = 0;
    int32_t m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    // A load mode, not a flag; the value 2 also decides how Transfer reads the audio bytes.
    int32_t m_Stream = 0;
    AudioData m_AudioData;

    // Frequency, channels and bits are not serialized. They come from the kit after a load, or
    // from InitUserClip.
    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    uint32_t m_StreamResourceOffset = 0;
    uint32_t m_StreamResourceSize = 0;
    // Non-empty makes the clip a stream from this file; offset and size mark its part of it.
    std::string m_StreamResourcePath;
    // Owned directly while m_StreamInstances is empty, otherwise one of the sounds listed there.
    qaudio::Sound* m_Sound = nullptr;
    // 3 until a sound has been made, then 0. IsReadyToPlay uses it to decide whether a download
    // still has to be loaded.
    int m_LoadState = 3;
    std::vector<StreamInstance> m_StreamInstances;
    // A counted reference, taken in InitFromWWW and dropped in the destructor.
    WWW* m_WWW = nullptr;
    bool m_FromWWW = false;
    bool m_WWWStream = false;
    bool m_WWWCompressed = false;
    bool m_UserGenerated = false;
    // Frames, not single samples: the byte size multiplies it by the channel count.
    int32_t m_UserLengthSamples = 0;
    bool m_UserStream = true;
    // The runtime's domain and methods, kept opaque here.
    void* m_ScriptDomain = nullptr;
    void* m_PCMReaderMethod = nullptr;
    void* m_PCMSetPositionMethod = nullptr;
};

void RegisterClass_AudioClip();

// One routine serves each transfer pass, so the order of the calls is the stored layout and must
// not change without regard to existing data.
template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_Format, "m_Format", kMetaFlag10);
    transfer.Transfer(m_Type, "m_Type", kMetaFlag10);
    transfer.Transfer(m_3D, "m_3D", kMetaFlag10);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kMetaFlag10);
    // The two bools before this leave the position off a four-byte boundary, and m_Stream starts
    // on one.
    transfer.AlignTo4();
    transfer.Transfer(m_Stream, "m_Stream", kMetaFlag10);
    if constexpr (TransferFunction::kIsReading)
    {
        // A streamed clip of a file with a "resS" image holds the place of its
        // bytes with their size and offset in that image.
        StreamReadCursor& cursor = transfer.GetCursor();
        bool hadImage = cursor.HasActiveResourceImage();
        cursor.SelectResourceImage(kStreamedResourceImage);
        // Asked with 0 and 0 because only the image's path is needed here; the real size and
        // offset are read below.
        StreamedResource image = cursor.StreamedResourceInfo(0, 0);
        if (!hadImage)
            cursor.ClearActiveResourceImage();
        // In this layout a size and then an offset stand where the byte array would be, so the
        // method returns before reading m_AudioData.
        if (m_Stream == 2 && !image.path.empty())
        {
            cursor.Read(m_StreamResourceSize);
            cursor.Read(m_StreamResourceOffset);
            m_StreamResourcePath = image.path.c_str();
            // Bytes from an earlier read would otherwise make Reload use them instead of reading
            // the object again.
            m_AudioData.clear();
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.AlignTo4();
}
