// The OpenAL Soft output: one streaming source fed with the mixer's blocks
// as float buffers, played on the device untouched (direct channels).
#include "platform/audio/AudioKitMemory.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OutputSampleConversion.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace qaudio::detail
{

namespace
{

// OpenAL Soft's null back end names its device so; it plays nowhere, so it
// counts as no driver.
constexpr const char* kNullDeviceName = "No Output";
// Upper bound on queued buffers, and the size of both fixed arrays below.
constexpr int kMaxBuffers = 16;

// Buffers circulate between the free stack in m_Free and the source's queue: write pops one, fills
// and queues it, and reclaim brings it back once played. The number of buffers sets how far the
// mixer may run ahead of the device.
class OpenALOutput final : public AudioOutput
{
public:
    // May stop half way and return false without undoing anything. The destructor copes with each
    // partial state, so a failed object only has to be deleted.
    bool open(ALCdevice* device, int rate, int channels, int numBuffers)
    {
        m_OwnsDevice = device == nullptr;
        m_Device = device ? device : alcOpenDevice(nullptr);
        if (m_Device == nullptr)
            return false;
        // A device given by the caller is a loopback device, which must be
        // told the format it renders.
        const ALCint loopbackAttributes[] = {ALC_FREQUENCY, rate, ALC_FORMAT_CHANNELS_SOFT,
                                             channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, 0};
        // A real device gets no attributes and keeps its own rate and layout; OpenAL converts from
        // the rate given with each buffer.
        m_Context = alcCreateContext(m_Device, m_OwnsDevice ? nullptr : loopbackAttributes);
        if (m_Context == nullptr || !alcMakeContextCurrent(m_Context))
            return false;
        m_Channels = channels;
        m_Rate = rate;
        // Float blocks go to OpenAL as they are when the extension exists; otherwise write
        // converts each block to 16 bits first. The float format values are looked up by name at
        // run time.
        m_Float = alIsExtensionPresent("AL_EXT_FLOAT32");
        if (m_Float)
            m_Format = channels == 2 ? alGetEnumValue("AL_FORMAT_STEREO_FLOAT32") : alGetEnumValue("AL_FORMAT_MONO_FLOAT32");
        else
            m_Format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // Two is the least that lets one buffer play while the next is filled. A request of 1
        // becomes 2, and 40 becomes 16.
        m_BufferCount = numBuffers < 2 ? 2 : (numBuffers > kMaxBuffers ? kMaxBuffers : numBuffers);
        alGenSources(1, &m_Source);
        alGenBuffers(m_BufferCount, m_Buffers);
        // One check covers both generate calls, since OpenAL keeps the first error until it is
        // read.
        if (alGetError() != AL_NO_ERROR)
            return false;
        if (alIsExtensionPresent("AL_SOFT_direct_channels"))
            alSourcei(m_Source, alGetEnumValue("AL_DIRECT_CHANNELS_SOFT"), AL_TRUE);
        // Relative to the listener, with the position left at the origin, the source sits on the
        // listener wherever that is, so distance and direction do not colour the mix.
        alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
        for (int i = 0; i < m_BufferCount; ++i)
            m_Free[m_FreeCount++] = m_Buffers[i];
        return true;
    }

    // The order matters: OpenAL refuses to delete a buffer still attached to a source, a context
    // should not be current when destroyed, and a device closes only after its contexts are gone.
    ~OpenALOutput() override
    {
        if (m_Context)
        {
            // The al calls below act on the current context, which may have changed since open.
            alcMakeContextCurrent(m_Context);
            if (m_Source)
            {
                alSourceStop(m_Source);
                alSourcei(m_Source, AL_BUFFER, 0);
                alDeleteSources(1, &m_Source);
                alDeleteBuffers(m_BufferCount, m_Buffers);
            }
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_Context);
        }
        if (m_Device && m_OwnsDevice)
            alcCloseDevice(m_Device);
        KitFree(m_Converted, MEMORY_NORMAL, "openal output");
    }

    // Polls once a millisecond, as OpenAL has no blocking wait for a finished buffer. On return
    // either a buffer is free or stop was set; in the second case write may find none and drop the
    // block.
    void waitForRoom(const std::atomic<bool>& stop) override
    {
        while (!stop.load())
        {
            reclaim();
            if (m_FreeCount > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void write(const float* frames, unsigned int count) override
    {
        reclaim();
        if (m_FreeCount == 0)
            return;
        ALuint buffer = m_Free[--m_FreeCount];
        size_t values = static_cast<size_t>(count) * m_Channels;
        // alBufferData copies the samples, so the caller's block and m_Converted may be reused as
        // soon as it returns.
        if (m_Float)
            alBufferData(buffer, m_Format, frames, static_cast<ALsizei>(values * sizeof(float)), m_Rate);
        else
        {
            // The conversion buffer only grows, so equal-sized blocks allocate once.
            if (values > m_ConvertedCapacity)
            {
                void* grown = KitRealloc(m_Converted, values * sizeof(int16_t), MEMORY_NORMAL, "openal output");
                if (grown == nullptr)
                    return;
                m_Converted = static_cast<int16_t*>(grown);
                m_ConvertedCapacity = values;
            }
            for (size_t i = 0; i < values; ++i)
                m_Converted[i] = ToPcm16Sample(frames[i]);
            alBufferData(buffer, m_Format, m_Converted, static_cast<ALsizei>(values * sizeof(int16_t)), m_Rate);
        }
        alSourceQueueBuffers(m_Source, 1, &buffer);
        // The source is not playing before the first block, and it stops by itself when the queue
        // runs dry after a late block. Starting it here covers both cases.
        ALint state = 0;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(m_Source);
    }

private:
    // OpenAL releases only buffers that have finished playing, oldest first. The bound on
    // m_FreeCount keeps the stack inside its array.
    void reclaim()
    {
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && m_FreeCount < kMaxBuffers)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            m_Free[m_FreeCount++] = buffer;
        }
    }

    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    // False for a caller's loopback device, which stays open when this output goes.
    bool m_OwnsDevice = false;
    bool m_Float = false;
    ALenum m_Format = 0;
    int m_Channels = 2;
    int m_Rate = 48000;
    ALuint m_Source = 0;
    ALuint m_Buffers[kMaxBuffers] = {};
    int m_BufferCount = 0;
    // A stack: the first m_FreeCount entries are the buffers ready to fill.
    ALuint m_Free[kMaxBuffers] = {};
    int m_FreeCount = 0;
    int16_t* m_Converted = nullptr;
    // Counted in samples, not bytes.
    size_t m_ConvertedCapacity = 0;
};

std::once_flag g_ProbeOnce;
int g_DeviceCount = 0;
std::string g_DeviceName;

void Probe()
{
    // Opening the default device is the only sure test: the list may name a
    // device that cannot open (a sound server that is not there).
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
        return;
    const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (name == nullptr)
        name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    // Copied before the device closes, because the returned string belongs to OpenAL.
    g_DeviceName = name ? name : "";
    // The count is 0 or 1, since just the default device is tried.
    g_DeviceCount = g_DeviceName == kNullDeviceName ? 0 : 1;
    alcCloseDevice(device);
}

} // namespace

// The block length is not needed: each buffer takes its size from the count passed to write.
AudioOutput* OpenOpenALOutput(void* device, int rate, int channels, unsigned int, int numBuffers)
{
    OpenALOutput* output = KitNew<OpenALOutput>(MEMORY_NORMAL);
    if (output == nullptr)
        return nullptr;
    if (!output->open(static_cast<ALCdevice*>(device), rate, channels, numBuffers))
    {
        KitDelete(output, MEMORY_NORMAL);
        return nullptr;
    }
    return output;
}

// The first call of this or OpenALDeviceName probes, and call_once makes other threads wait for
// the result. The answer then stays fixed, even if a device is plugged in later.
int OpenALDeviceCount()
{
    std::call_once(g_ProbeOnce, Probe);
    return g_DeviceCount;
}

std::string OpenALDeviceName()
{
    std::call_once(g_ProbeOnce, Probe);
    return g_DeviceName;
}

} // namespace qaudio::detail
