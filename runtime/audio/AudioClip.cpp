/*
 * Turns stored settings and one of four sample sources (encoded bytes, a stream resource, a
 * download or script callbacks) into a kit sound, then gives out channels that play it.
 * CalculateMode derives the open mode from the fields, CreateKitSound opens the sound, and
 * LoadSound stores it and reads back its real properties. Stream clips keep their sounds in
 * m_StreamInstances, with m_Sound pointing at one of them, so ReleaseSounds goes through that list
 * when it has entries. SetData and GetData lock the kit's sample memory and convert to and from
 * float, which works for non-stream clips only.
 */
#include "runtime/audio/AudioClip.h"

#include "runtime/audio/AudioClipScriptCallbacks.h"
#include "runtime/audio/AudioKitCall.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSampleConversion.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/WWW.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

AudioClip::AudioClip(MemoryLabel label, int creationMode) : NamedObject(label, creationMode), m_AudioData(label) {}

AudioClip::~AudioClip()
{
    // The sounds go before the download reference, because a sound made by CreateSoundFromStream
    // was opened on m_WWW.
    ReleaseSounds();
    if (m_WWW != nullptr)
        m_WWW->DropReference();
    m_WWW = nullptr;
}

void AudioClip::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // Bit 2 of the mode suppresses the load: mode 1 loads, mode 3 does not.
    if ((mode & 2) == 0)
        LoadSound();
}

void AudioClip::AwakeOnLoadingThread() { LoadSound(); }

// Copies the settings and bytes without opening anything. They take effect at the next LoadSound,
// for example through Reload, which loads directly when m_AudioData is not empty.
void AudioClip::SetStoredForm(int format, int type, bool threeD, bool useHardware, int loadMode, const uint8_t* bytes,
                              size_t size)
{
    m_Format = format;
    m_Type = type;
    m_3D = threeD;
    m_UseHardware = useHardware;
    m_Stream = loadMode;
    m_AudioData.assign(bytes, bytes + size);
}

// A non-empty path changes where the next load gets its samples: the mode becomes a stream and
// CreateKitSound opens this path instead of m_AudioData.
void AudioClip::SetStreamResource(const std::string& path, uint32_t offset, uint32_t size)
{
    m_StreamResourcePath = path;
    m_StreamResourceOffset = offset;
    m_StreamResourceSize = size;
}

// Worked out anew from the current fields on each call, so a change to one of them shows at once,
// even if the sound already open was made with another mode.
uint32_t AudioClip::CalculateMode() const
{
    AudioClipModeInputs inputs;
    inputs.threeD = m_3D;
    inputs.fromWWW = m_FromWWW;
    inputs.userGenerated = m_UserGenerated;
    inputs.userStream = m_UserStream;
    inputs.hasStreamResource = !m_StreamResourcePath.empty();
    inputs.loadMode = m_Stream;
    inputs.type = m_Type;
    return CalculateClipMode(inputs);
}

bool AudioClip::IsStreamMode() const { return (CalculateMode() & kAudioModeCreateStream) != 0; }

qaudio::CreateSoundExInfo AudioClip::BuildCreateInfo() const
{
    qaudio::CreateSoundExInfo info = {};
    info.cbsize = qaudio::kCreateSoundExInfoSize;
    info.length = (unsigned)m_AudioData.size();
    info.numchannels = m_Channels;
    info.defaultfrequency = m_Frequency;
    info.format = (qaudio::SoundFormat)m_Format;
    info.suggestedsoundtype = (qaudio::SoundType)m_Type;
    // The kit hands this pointer back through getUserData, which is how the PCM callbacks find
    // their clip.
    info.userdata = const_cast<AudioClip*>(this);
    if (m_UserGenerated)
    {
        // Four bytes per float sample: 2 channels of 44100 frames give 352800 bytes. InitUserClip
        // has already refused sizes that do not fit 32 bits.
        info.length = (unsigned)(int64_t(m_Channels) * m_UserLengthSamples * 4);
        info.pcmreadcallback = AudioClipPCMReadCallback;
        info.pcmsetposcallback = AudioClipPCMSetPositionCallback;
    }
    if (!m_StreamResourcePath.empty())
    {
        // The sound is a slice of a larger file, so length and offset come from the resource and
        // not from m_AudioData, which is empty for a clip read this way.
        info.length = m_StreamResourceSize;
        info.fileoffset = m_StreamResourceOffset;
    }
    return info;
}

// Opens a new sound from the first source that applies: download, script samples, stored bytes,
// then resource path. It does not touch m_Sound, so the caller must store the result and release
// it later. Null means no manager, no data yet, or a refusal by the kit.
qaudio::Sound* AudioClip::CreateKitSound()
{
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr)
        return nullptr;
    uint32_t mode = CalculateMode();
    if (m_FromWWW)
    {
        // A fully downloaded clip has nothing to open until the download ends. The null makes
        // LoadSound fail, and IsReadyToPlay tries again later. A streamed download may open early.
        if (!m_WWWStream && (m_WWW == nullptr || !m_WWW->DownloadFinished()))
            return nullptr;
        return manager->CreateSoundFromStream(m_WWW, m_3D, m_Type, m_Format, m_Frequency, m_Channels, m_WWWStream,
                                              m_WWWCompressed);
    }
    qaudio::CreateSoundExInfo info = BuildCreateInfo();
    if (m_UserGenerated)
        return manager->CreateSound(GetObjectName(), info, mode, m_UseHardware);
    if (m_StreamResourcePath.empty())
    {
        if (m_AudioData.empty())
            return nullptr;
        // The pointer carries raw bytes, not a terminated string; info.length tells the kit where
        // they end.
        qaudio::Sound* sound =
            manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, m_UseHardware);
        // A decoded or compressed sample keeps its own copy; streams read ours.
        if (sound != nullptr && (mode & kAudioModeCreateStream) == 0)
        {
            // clear() alone would keep the capacity, hence the shrink request. With the bytes
            // gone, a later Reload has to read the object from its file again.
            m_AudioData.clear();
            m_AudioData.shrink_to_fit();
        }
        return sound;
    }
    return manager->CreateSound(m_StreamResourcePath.c_str(), info, mode, m_UseHardware);
}

// Brings the fields in line with the sound the kit really made. The three queries are independent,
// and one that fails leaves its fields as they were.
void AudioClip::ReadSoundInfo()
{
    if (m_Sound == nullptr)
        return;
    qaudio::SoundType type = qaudio::SOUND_TYPE_UNKNOWN;
    qaudio::SoundFormat format = qaudio::SOUND_FORMAT_NONE;
    int channels = 0, bits = 0;
    if (KitCall("Sound::getFormat", [&] { return m_Sound->getFormat(&type, &format, &channels, &bits); }) == qaudio::OK)
    {
        // A stored type or format wins, and only a zero is filled in. Channels and bits are always
        // taken from the kit, as SetData and GetData compute byte sizes from them.
        if (m_Type == 0)
            m_Type = type;
        if (m_Format == 0)
            m_Format = format;
        m_Channels = channels;
        m_BitsPerSample = bits;
    }
    float frequency = 0.0f;
    if (KitCall("Sound::getDefaults", [&] { return m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr); }) == qaudio::OK)
        m_Frequency = (int32_t)frequency;
    qaudio::Mode mode = 0;
    if (KitCall("Sound::getMode", [&] { return m_Sound->getMode(&mode); }) == qaudio::OK)
        m_3D = (mode & qaudio::MODE_3D) != 0;
}

// Replaces whatever was loaded with a newly opened sound. On failure m_Sound stays null and
// m_LoadState keeps its value, so the caller decides what the failure means.
bool AudioClip::LoadSound()
{
    ReleaseSounds();
    // Taken before ReadSoundInfo, which can change m_Type and m_3D, both inputs of the mode.
    uint32_t mode = CalculateMode();
    m_Sound = CreateKitSound();
    if (m_Sound == nullptr)
        return false;
    m_LoadState = 0;
    // The first stream is listed without a channel, so the first CreateChannel finds it idle and
    // uses it. Hardware and streamed download clips stay off the list because CreateChannel
    // reopens m_Sound for them each time.
    if ((mode & kAudioModeCreateStream) && !m_UseHardware && !m_WWWStream)
        m_StreamInstances.push_back(StreamInstance{m_Sound, nullptr});
    ReadSoundInfo();
    // A hardware stream is opened here just long enough for ReadSoundInfo; CreateChannel opens
    // another for the actual playback.
    if (m_UseHardware && (mode & kAudioModeCreateStream))
    {
        m_Sound->release();
        m_Sound = nullptr;
        m_StreamInstances.clear();
    }
    return true;
}

void AudioClip::ReleaseSounds()
{
    // When the list has entries, m_Sound is one of its sounds, so releasing both would release
    // that sound twice. With an empty list m_Sound is the sole owner.
    if (m_StreamInstances.empty())
    {
        if (m_Sound != nullptr)
            KitCall("Sound::release", [&] { return m_Sound->release(); });
    }
    else
    {
        for (StreamInstance& instance : m_StreamInstances)
        {
            // Playback is stopped before the sound beneath it is released.
            if (instance.channel != nullptr)
                instance.channel->stop();
            if (instance.sound != nullptr)
                KitCall("Sound::release", [&] { return instance.sound->release(); });
        }
        m_StreamInstances.clear();
    }
    // Also covers the list case, where m_Sound would still point at a released sound. A second
    // call then finds nothing to do.
    m_Sound = nullptr;
}

void AudioClip::Reload()
{
    // Streams from memory keep their bytes and can reopen from them. A sample has given its bytes
    // up after loading, so the whole object is read again.
    if (!m_AudioData.empty())
        LoadSound();
    else if (PersistentManager* persistent = PersistentManagerPointer())
        persistent->RereadObjectFromFile(this);
}

// Starts a playback in one of four ways, depending on the open mode, and returns its channel, or
// null if nothing could be started. As a side effect, m_Sound may move to another sound for stream
// clips.
qaudio::Channel* AudioClip::CreateChannel(AudioSource* owner)
{
    (void)owner;
    AudioManager* manager = AudioManagerPointer();
    if (manager == nullptr)
        return nullptr;
    uint32_t mode = CalculateMode();
    qaudio::Channel* channel = nullptr;
    // A sample sits decoded or compressed in memory, so one sound can feed several channels at
    // once.
    if ((mode & kAudioModeCreateStream) == 0)
        channel = manager->PlaySound(m_Sound, true);
    else if (m_FromWWW && m_WWWStream)
    {
        // A streamed download has a single sound at a time: each call releases the old one and
        // opens the stream again.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateKitSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (m_UseHardware)
    {
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateKitSound();
        channel = manager->PlaySound(m_Sound, true);
    }
    else
    {
        // Looks for a stream that is neither playing nor paused. With the first playing, the
        // second paused and the third ended, the third is reused.
        for (StreamInstance& instance : m_StreamInstances)
        {
            // Both start false so that an instance that has never been played counts as idle.
            bool playing = false, paused = false;
            if (instance.channel != nullptr)
            {
                instance.channel->isPlaying(&playing);
                instance.channel->getPaused(&paused);
            }
            // Follows the scan, so when the loop breaks m_Sound is the stream that was just
            // started, and length queries refer to it.
            m_Sound = instance.sound;
            if (playing || paused)
                continue;
            // The ended channel may still belong to a source. That source is told to stop it
            // before the stream is played for someone else.
            if (instance.channel != nullptr)
                if (AudioSource* previous = AudioSource::SourceFromChannel(instance.channel))
                    previous->StopChannel(instance.channel);
            instance.channel = nullptr;
            qaudio::Channel* played = nullptr;
            // If the kit refuses, the loop goes on to the next instance, and this one stays
            // without a channel and so idle for later calls.
            if (KitCall("playSound", [&] {
                    return manager->GetSystem()->playSound(qaudio::CHANNEL_FREE, instance.sound, true, &played);
                }) == qaudio::OK)
            {
                instance.channel = played;
                channel = played;
                break;
            }
        }
        // Nothing idle could be started, so one more stream is opened and listed. The list is not
        // trimmed when playbacks end, only emptied when the sounds are released.
        if (channel == nullptr)
        {
            qaudio::Sound* sound = CreateKitSound();
            if (sound != nullptr)
            {
                m_Sound = sound;
                channel = manager->PlaySound(sound, true);
                m_StreamInstances.push_back(StreamInstance{sound, channel});
            }
        }
    }
    // Set on the channel itself, because m_3D may have changed since its sound was opened.
    if (channel != nullptr)
        channel->setMode(m_3D ? qaudio::MODE_3D : qaudio::MODE_2D);
    return channel;
}

// Clips that do not come from a download answer true at once. For a download, each call made
// before it has loaded tries LoadSound again, so polling this method is what completes the load.
bool AudioClip::IsReadyToPlay()
{
    if (!m_FromWWW || m_LoadState == 0)
        return true;
    if (!LoadSound())
    {
        m_LoadState = 3;
        return false;
    }
    m_LoadState = 0;
    return true;
}

float AudioClip::GetLengthSeconds() const
{
    unsigned int length = 0;
    if (m_Sound == nullptr || m_Sound->getLength(&length, qaudio::TIMEUNIT_MS) != qaudio::OK)
        return 0.0f;
    // The kit answers in milliseconds: 1500 becomes 1.5 seconds.
    return (float)length / 1000.0f;
}

// Counted in frames, not in frames times channels; SetData and GetData compare it with their frame
// arguments. Without a sound, or if the query fails, it is 0.
unsigned int AudioClip::GetSampleCount() const
{
    unsigned int length = 0;
    if (m_Sound == nullptr || m_Sound->getLength(&length, qaudio::TIMEUNIT_PCM) != qaudio::OK)
        return 0;
    return length;
}

void AudioClip::SetThreeD(bool threeD)
{
    // Stored as well as applied, since CreateChannel reads it for later channels and CalculateMode
    // for later loads.
    m_3D = threeD;
    qaudio::Mode mode = threeD ? qaudio::MODE_3D : qaudio::MODE_2D;
    if (m_Sound != nullptr)
        m_Sound->setMode(mode);
    for (StreamInstance& instance : m_StreamInstances)
        if (instance.channel != nullptr)
            instance.channel->setMode(mode);
}

namespace
{
// A frame offset as the byte offset of a lock. One that does not fit the
// kit's 32 bits (or lies before the start) becomes the largest value, which
// the lock refuses, rather than wrapping round to another frame.
unsigned int LockByteOffset(int channels, int64_t frameOffset, int bytesPerSample)
{
    // Multiplied in 64 bits so the range test sees the true value: 2 channels, frame 100 and 2
    // bytes give 400, while frame -1 gives -4 and therefore UINT32_MAX.
    int64_t bytes = (int64_t)channels * frameOffset * bytesPerSample;
    return bytes < 0 || bytes > (int64_t)UINT32_MAX ? UINT32_MAX : (unsigned int)bytes;
}
} // namespace

// Writes interleaved floats from the given frame on; source must hold frames times channels
// values. With no sound loaded it does nothing and reports OK.
qaudio::Result AudioClip::SetData(const float* source, unsigned int frames, unsigned int offset)
{
    if (m_Sound == nullptr)
        return qaudio::OK;
    if (IsStreamMode())
    {
        LogString(kLogModeError, "Cannot set data on streamed sample", GetInstanceID());
        return qaudio::ERR_BADCOMMAND;
    }
    unsigned int count = GetSampleCount();
    // The sum is made in 64 bits so that a huge offset cannot wrap past the test. In a clip of
    // 1000 frames, 200 frames at offset 900 are cut to 100, and at offset 1200 to none.
    if ((uint64_t)offset + frames > count)
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Data too long to fit the audioclip: %s. %i sample(s) discarded",
                        GetObjectName(), (int)((uint64_t)offset + frames - count));
        frames = offset < count ? count - offset : 0;
    }
    int bytesPerSample = m_BitsPerSample / 8;
    void *ptr1 = nullptr, *ptr2 = nullptr;
    unsigned int len1 = 0, len2 = 0;
    // The kit may return the range as two pieces, the second pointer staying null when one is
    // enough. Lengths are in bytes.
    qaudio::Result result = KitCall("Sound::lock", [&] {
        return m_Sound->lock(LockByteOffset(m_Channels, offset, bytesPerSample), m_Channels * frames * bytesPerSample,
                             &ptr1, &ptr2, &len1, &len2);
    });
    if (result != qaudio::OK)
    {
        LogString(kLogModeError, qaudio::ErrorString(result), GetInstanceID());
        return result;
    }
    // The bit count can be 0, which would make the divisions below divide by zero.
    if (bytesPerSample > 0)
    {
        StoreFloatSamples(m_Format, source, len1 / bytesPerSample, ptr1);
        // The second piece goes on where the first stopped: 400 bytes of 16-bit samples used up
        // 200 floats of source.
        if (ptr2 != nullptr)
            StoreFloatSamples(m_Format, source + len1 / bytesPerSample, len2 / bytesPerSample, ptr2);
    }
    // Each successful lock needs its unlock, so this also runs when nothing was stored.
    return m_Sound->unlock(ptr1, ptr2, len1, len2);
}

qaudio::Result AudioClip::GetData(float* destination, unsigned int frames, int offset)
{
    if (m_Sound == nullptr)
        return qaudio::OK;
    if (IsStreamMode())
    {
        LogString(kLogModeError, "Cannot get data from streamed sample", GetInstanceID());
        return qaudio::ERR_BADCOMMAND;
    }
    unsigned int count = GetSampleCount();
    // Only the frame count is limited here; the offset plays no part. Asking 1500 frames of a
    // 1000-frame clip copies 1000 and leaves the end of destination untouched.
    if (frames > count)
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Data longer than the AudioClip: %s. %i sample(s) copied",
                        GetObjectName(), (int)count);
        frames = count;
    }
    int bytesPerSample = m_BitsPerSample / 8;
    unsigned int asked = m_Channels * frames * bytesPerSample;
    void *ptr1 = nullptr, *ptr2 = nullptr;
    unsigned int len1 = 0, len2 = 0;
    qaudio::Result result = KitCall("Sound::lock", [&] {
        return m_Sound->lock(LockByteOffset(m_Channels, offset, bytesPerSample), asked, &ptr1, &ptr2, &len1, &len2);
    });
    if (result != qaudio::OK)
    {
        LogString(kLogModeError, qaudio::ErrorString(result), GetInstanceID());
        return result;
    }
    // The destination was sized for what was asked, so a larger locked range is not copied at all.
    if (len1 + len2 > asked)
        LogStringFormat(kLogModeWarning, GetInstanceID(), "Array can not hold the number of samples (%d)",
                        (int)(len1 + len2 - asked));
    else if (bytesPerSample > 0)
    {
        // False means the format has no conversion to float. The second piece is then skipped too,
        // but the unlock below still happens.
        bool converted = LoadFloatSamples(m_Format, ptr1, len1 / bytesPerSample, destination);
        if (converted && ptr2 != nullptr)
            LoadFloatSamples(m_Format, ptr2, len2 / bytesPerSample, destination + len1 / bytesPerSample);
        if (!converted)
            LogString(kLogModeError, "Conversion from this format NOT supported", GetInstanceID());
    }
    return m_Sound->unlock(ptr1, ptr2, len1, len2);
}

// Copies the bytes and loads them with fixed settings. Ogg Vorbis is not among the types kept as
// compressed samples, so load mode 1 gives a stream here and m_AudioData stays filled for it to
// read.
void AudioClip::InitFromMemory(const uint8_t* bytes, size_t size)
{
    m_FromWWW = false;
    m_Stream = 1;
    m_3D = false;
    m_UseHardware = false;
    m_Type = kAudioTypeOggVorbis;
    m_Format = kSampleFormatPCM16;
    m_AudioData.assign(bytes, bytes + size);
    LoadSound();
}

// False means the request was refused outright. True means the download was accepted, not that the
// sound exists yet; IsReadyToPlay tells that.
bool AudioClip::InitFromWWW(WWW* download, bool stream, bool compressed, int type)
{
    std::string url = download->GetUrlString();
    std::string extension;
    size_t dot = url.rfind('.');
    // The dot must lie in the last path segment: "a/clip.MP3" yields "mp3" after lower-casing,
    // while "a.b/clip" has no extension.
    if (dot != std::string::npos && url.find('/', dot) == std::string::npos)
        extension = url.substr(dot + 1);
    for (char& c : extension)
        c = (char)tolower((unsigned char)c);
    // The extension is a fallback; a type given by the caller is used as it is.
    if (type == 0)
        type = AudioTypeFromExtension(extension.c_str());
    m_Type = type;
    if (type == 0)
    {
        LogStringFormat(kLogModeError, GetInstanceID(),
                        "Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str());
        return false;
    }
    if (stream && IsTrackerAudioType(type))
    {
        LogString(kLogModeError,
                  "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they "
                  "can play.",
                  GetInstanceID());
        return false;
    }
    if (type == kAudioTypeOggVorbis)
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Streaming of '%s' on this platform is not supported",
                        extension.c_str());
        return false;
    }
    // Taken after the last refusal, so a false return holds no reference. The destructor drops it.
    download->AddReference();
    m_WWW = download;
    m_FromWWW = true;
    m_WWWStream = stream;
    m_WWWCompressed = compressed;
    // The result is not needed: an unfinished download fails here and is tried again by
    // IsReadyToPlay.
    LoadSound();
    return true;
}

bool AudioClip::InitUserClip(const char* name, int lengthFrames, int channels, int frequency, bool threeD, bool stream)
{
    // The kit takes the clip's size in bytes as 32 bits: a larger one would
    // wrap to a short clip.
    // A script's channel count arrives narrowed to 16 bits, so 65536 is none.
    int64_t bytes = int64_t(channels) * lengthFrames * 4;
    // One channel of 1073741824 frames needs 4294967296 bytes, one more than fits, and is refused.
    // A negative length makes bytes negative.
    if (channels < 1 || bytes < 0 || bytes > int64_t(UINT32_MAX))
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Cannot create the AudioClip %s: %d channel(s) of %d sample(s)",
                        name != nullptr ? name : "", channels, lengthFrames);
        return false;
    }
    // Comes after the checks, so a refused request leaves the clip's present sound alone.
    ReleaseSounds();
    m_UserGenerated = true;
    m_UserLengthSamples = lengthFrames;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = threeD;
    m_Format = kSampleFormatFloat;
    m_BitsPerSample = 32;
    SetObjectName(name);
    // Must precede CreateKitSound, since the kit can ask for samples while it creates the sound,
    // and the read callback needs the domain and methods.
    LookupScriptCallbacks();
    m_Sound = CreateKitSound();
    if (m_Sound == nullptr)
    {
        // Sizes the kit refuses (more memory than a sample may take, more
        // channels than it mixes) say why, as the ones refused above do;
        // without a running kit there is nothing to report.
        AudioManager* manager = AudioManagerPointer();
        const char* reason = manager != nullptr ? manager->GetLastErrorString() : "";
        if (reason[0] != '\0')
            LogStringFormat(kLogModeError, GetInstanceID(), "Cannot create the AudioClip %s: %s", GetObjectName(),
                            reason);
        return false;
    }
    m_LoadState = 0;
    // The same bookkeeping as in LoadSound: the first stream is listed as idle for CreateChannel.
    if ((CalculateMode() & kAudioModeCreateStream) != 0)
        m_StreamInstances.push_back(StreamInstance{m_Sound, nullptr});
    return true;
}

void AudioClip::LookupScriptCallbacks()
{
    m_ScriptDomain = ScriptCurrentDomain();
    // Cleared first so that every early return leaves null methods, which the callbacks treat as
    // having nothing to call.
    m_PCMReaderMethod = m_PCMSetPositionMethod = nullptr;
    if (GetManagedWrapper() == nullptr)
        return;
    MonoClass* klass = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "AudioClip");
    if (klass == nullptr)
        return;
    // The 1 is the parameter count: the sample array for the reader, the position for the other.
    m_PCMReaderMethod = ScriptClassFindMethodByName(klass, "InvokePCMReaderCallback_Internal", 1).method;
    m_PCMSetPositionMethod = ScriptClassFindMethodByName(klass, "InvokePCMSetPositionCallback_Internal", 1).method;
}

// Takes over a sound made elsewhere, which ReleaseSounds will release. It must not be null, nor
// the sound the clip already holds, because that one is released first.
bool AudioClip::AttachKitSound(qaudio::Sound* sound)
{
    ReleaseSounds();
    LookupScriptCallbacks();
    m_Sound = sound;
    m_LoadState = 0;
    ReadSoundInfo();
    // This sound was not opened through BuildCreateInfo, so the link back to the clip is set by
    // hand.
    sound->setUserData(this);
    return true;
}

void AudioClip::RegisterClass()
{
    RegisterClassWithBase(kClassAudioClip, kClassNamedObject, NamedObject::RegisterClass, "AudioClip", sizeof(AudioClip),
                          ProduceObject<AudioClip>, false);
}

namespace
{
void AudioClipNothing() {}
} // namespace

void RegisterClass_AudioClip()
{
    RegisterClassCallbacks(kClassAudioClip, AudioClip::RegisterClass, AudioClipNothing, nullptr, AudioClipNothing);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
