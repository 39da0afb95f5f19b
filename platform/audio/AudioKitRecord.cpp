// The record devices and the System's record operations.
#include "platform/audio/AudioKitRecord.h"

#include "platform/audio/AudioKitSound.h"
#include "platform/audio/AudioKitSystem.h"
#include "platform/audio/AudioSystemState.h"
#include "platform/audio/SoundByteSource.h"
#include "platform/audio/SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qaudio
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

float SampleToFloat(const uint8_t* p, int format)
{
    switch (format)
    {
    case kSoundFormatPcm8:
        return float(int8_t(p[0])) / 128.0f;
    case kSoundFormatPcm16:
        return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
    case kSoundFormatPcm24:
        return float(int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8) / 8388608.0f;
    case kSoundFormatPcm32:
        return float(double(int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24))) / 2147483648.0);
    case kSoundFormatPcmFloat:
    {
        float value;
        std::memcpy(&value, p, 4);
        return std::isfinite(value) ? value : 0.0f;
    }
    default:
        return 0.0f;
    }
}

void FloatToSample(float value, uint8_t* p, int format)
{
    double v = std::isfinite(value) ? std::clamp(double(value), -1.0, 1.0) : 0.0;
    switch (format)
    {
    case kSoundFormatPcm8:
        p[0] = uint8_t(int8_t(std::lround(std::min(v * 128.0, 127.0))));
        break;
    case kSoundFormatPcm16:
    {
        int16_t s = int16_t(std::lround(std::min(v * 32768.0, 32767.0)));
        p[0] = uint8_t(s);
        p[1] = uint8_t(uint16_t(s) >> 8);
        break;
    }
    case kSoundFormatPcm24:
    {
        int32_t s = int32_t(std::lround(std::min(v * 8388608.0, 8388607.0)));
        p[0] = uint8_t(s);
        p[1] = uint8_t(s >> 8);
        p[2] = uint8_t(s >> 16);
        break;
    }
    case kSoundFormatPcm32:
    {
        int32_t s = int32_t(std::llround(std::min(v * 2147483648.0, 2147483647.0)));
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(uint32_t(s) >> (8 * i));
        break;
    }
    case kSoundFormatPcmFloat:
    {
        float f = float(v);
        std::memcpy(p, &f, 4);
        break;
    }
    default:
        break;
    }
}

// The first channel of a WAV file as float samples; empty when it cannot be read.
std::vector<float> ReadWavMono(const std::string& path, int* rate)
{
    std::vector<float> samples;
    FileByteSource source;
    if (source.Open(path, 0, 0) != 0)
        return samples;
    DecoderRequest request;
    request.suggestedType = kSoundTypeWav;
    DecoderPtr decoder;
    if (OpenSoundDecoder(source, request, &decoder) != 0 || !decoder)
        return samples;
    const DecodedFormat& format = decoder->Format();
    const uint32_t frameBytes = decoder->FrameBytes();
    if (frameBytes == 0 || format.frequency <= 0)
        return samples;
    *rate = format.frequency;
    std::vector<uint8_t> block(size_t(frameBytes) * 4096);
    for (;;)
    {
        uint32_t got = 0;
        int result = decoder->Read(block.data(), 4096, &got);
        for (uint32_t i = 0; i < got; ++i)
            samples.push_back(SampleToFloat(block.data() + size_t(i) * frameBytes, format.format));
        if (result != 0 || got == 0 || samples.size() > (1u << 26))
            break;
    }
    return samples;
}

std::vector<RecordDeviceSpec> DevicesFromEnvironment()
{
    std::vector<RecordDeviceSpec> devices;
    const char* setting = std::getenv("QORTA_AUDIO_RECORD");
    if (!setting)
        return devices;
    std::string text(setting);
    RecordDeviceSpec device;
    device.name = "Mic";
    if (text.rfind("tone:", 0) == 0)
    {
        char* end = nullptr;
        double hz = std::strtod(text.c_str() + 5, &end);
        if (end == text.c_str() + 5 || !std::isfinite(hz) || hz <= 0.0 || hz > 96000.0)
            return devices;
        device.toneHz = float(hz);
        devices.push_back(device);
    }
    else if (text.rfind("wav:", 0) == 0)
    {
        device.samples = ReadWavMono(text.substr(4), &device.samplesRate);
        devices.push_back(device);
    }
    return devices;
}

std::mutex g_DevicesMutex;
bool g_DevicesFromHook = false;
bool g_DevicesRead = false;
std::vector<RecordDeviceSpec> g_Devices;

// The list in use; g_DevicesMutex held.
std::vector<RecordDeviceSpec>& Devices()
{
    if (!g_DevicesFromHook && !g_DevicesRead)
    {
        g_Devices = DevicesFromEnvironment();
        g_DevicesRead = true;
    }
    return g_Devices;
}

bool DeviceAt(int id, RecordDeviceSpec* out)
{
    std::lock_guard<std::mutex> lock(g_DevicesMutex);
    const auto& devices = Devices();
    if (id < 0 || size_t(id) >= devices.size())
        return false;
    if (out)
        *out = devices[size_t(id)];
    return true;
}

float DeviceSample(const RecordDeviceSpec& device, uint64_t frame, int frequency)
{
    if (device.toneHz > 0.0f)
    {
        // The phase in whole cycles first keeps long recordings exact.
        double cycles = double(frame) * double(device.toneHz) / double(frequency);
        cycles -= std::floor(cycles);
        return float(0.5 * std::sin(kTwoPi * cycles));
    }
    if (device.samples.empty())
        return 0.0f;
    uint64_t index = frame * uint64_t(std::max(device.samplesRate, 1)) / uint64_t(frequency);
    return device.samples[size_t(index % device.samples.size())];
}
} // namespace

void SetRecordDevicesForTesting(const std::vector<RecordDeviceSpec>* devices)
{
    std::lock_guard<std::mutex> lock(g_DevicesMutex);
    g_DevicesFromHook = devices != nullptr;
    g_DevicesRead = false;
    g_Devices = devices ? *devices : std::vector<RecordDeviceSpec>();
}

namespace detail
{
void SystemImpl::stopRecordingsOf(SoundCore* sound)
{
    auto& list = m_Recordings;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [sound](const Recording& r) { return static_cast<SoundCore*>(r.sound) == sound; }),
               list.end());
}

void SystemImpl::advanceRecordings(uint64_t clock)
{
    if (m_Recordings.empty())
        return;
    for (size_t i = 0; i < m_Recordings.size();)
    {
        Recording& recording = m_Recordings[i];
        std::lock_guard<std::mutex> devicesLock(g_DevicesMutex);
        const auto& devices = Devices();
        SoundFormat format = SOUND_FORMAT_NONE;
        int channels = 0;
        int bits = 0;
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned l1 = 0;
        unsigned l2 = 0;
        bool keep = recording.device >= 0 && size_t(recording.device) < devices.size() &&
                    recording.sound->getFormat(nullptr, &format, &channels, &bits) == OK && channels > 0;
        const uint32_t sampleBytes = uint32_t(BytesPerSample(format));
        const uint32_t frameBytes = sampleBytes * uint32_t(channels);
        if (keep)
            keep = frameBytes > 0 && recording.sound->lock(0, recording.lengthFrames * frameBytes, &p1, &p2, &l1, &l2) == OK;
        if (!keep)
        {
            m_Recordings.erase(m_Recordings.begin() + ptrdiff_t(i));
            continue;
        }
        // Frames due by this clock, at the sound's frequency.
        const uint64_t elapsed = clock > recording.startClock ? clock - recording.startClock : 0;
        const uint64_t due = uint64_t((unsigned __int128)elapsed * uint64_t(recording.frequency) / uint64_t(m_SampleRate));
        uint8_t* data = static_cast<uint8_t*>(p1);
        const uint32_t frames = l1 / frameBytes; // only inside what the lock gave
        bool ended = false;
        for (uint64_t frame = recording.written; frame < due && frames > 0; ++frame)
        {
            if (!recording.loop && frame >= frames)
            {
                ended = true;
                break;
            }
            float value = DeviceSample(devices[size_t(recording.device)], frame, recording.frequency);
            uint8_t* at = data + size_t(frame % frames) * frameBytes;
            for (int c = 0; c < channels; ++c)
                FloatToSample(value, at + size_t(c) * sampleBytes, format);
            recording.written = frame + 1;
        }
        recording.sound->unlock(p1, p2, l1, l2);
        if (ended || frames == 0)
            m_Recordings.erase(m_Recordings.begin() + ptrdiff_t(i));
        else
            ++i;
    }
}
} // namespace detail

Result System::getRecordNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(g_DevicesMutex);
    *numdrivers = int(Devices().size());
    return OK;
}

Result System::getRecordDriverInfo(int id, char* name, int namelen)
{
    RecordDeviceSpec device;
    if (!DeviceAt(id, &device))
        return ERR_INVALID_PARAM;
    if (name && namelen > 0)
    {
        size_t n = std::min(device.name.size(), size_t(namelen - 1));
        std::memcpy(name, device.name.data(), n);
        name[n] = '\0';
    }
    return OK;
}

Result System::getRecordDriverCaps(int id, Caps* caps, int* minfrequency, int* maxfrequency)
{
    RecordDeviceSpec device;
    if (!DeviceAt(id, &device))
        return ERR_INVALID_PARAM;
    if (caps)
        *caps = device.caps;
    if (minfrequency)
        *minfrequency = device.minFrequency;
    if (maxfrequency)
        *maxfrequency = device.maxFrequency;
    return OK;
}

Result System::getRecordPosition(int id, unsigned int* position)
{
    if (!position)
        return ERR_INVALID_PARAM;
    *position = 0;
    if (!DeviceAt(id, nullptr))
        return ERR_INVALID_PARAM;
    detail::SystemImpl* impl = detail::ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    for (const detail::Recording& r : impl->m_Recordings)
        if (r.device == id)
            *position = unsigned(r.lengthFrames ? r.written % r.lengthFrames : 0);
    return OK;
}

Result System::recordStart(int id, Sound* sound, bool loop)
{
    if (!sound || !DeviceAt(id, nullptr))
        return ERR_INVALID_PARAM;
    detail::SystemImpl* impl = detail::ImplOf(this);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    SoundFormat format = SOUND_FORMAT_NONE;
    int channels = 0;
    unsigned int frames = 0;
    float frequency = 0.0f;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned l1 = 0;
    unsigned l2 = 0;
    // Only a sample the kit can write into: a stream has no data to lock.
    if (sound->getFormat(nullptr, &format, &channels, nullptr) != OK || channels < 1 ||
        sound->getLength(&frames, TIMEUNIT_PCM) != OK || frames == 0 ||
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != OK || !(frequency >= 1.0f) ||
        sound->lock(0, 1, &p1, &p2, &l1, &l2) != OK)
        return ERR_RECORD;
    sound->unlock(p1, p2, l1, l2);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    recordStop(id);
    detail::Recording recording;
    recording.device = id;
    recording.sound = sound;
    recording.loop = loop;
    recording.startClock = impl->m_Clock.load();
    recording.lengthFrames = frames;
    recording.frequency = int(std::min(frequency, 1.0e6f));
    impl->m_Recordings.push_back(recording);
    return OK;
}

Result System::recordStop(int id)
{
    if (!DeviceAt(id, nullptr))
        return ERR_INVALID_PARAM;
    detail::SystemImpl* impl = detail::ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    auto& list = impl->m_Recordings;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const detail::Recording& r) { return r.device == id; }),
               list.end());
    return OK;
}

Result System::isRecording(int id, bool* recording)
{
    if (!recording)
        return ERR_INVALID_PARAM;
    *recording = false;
    if (!DeviceAt(id, nullptr))
        return ERR_INVALID_PARAM;
    detail::SystemImpl* impl = detail::ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    for (const detail::Recording& r : impl->m_Recordings)
        if (r.device == id)
            *recording = true;
    return OK;
}

} // namespace qaudio
