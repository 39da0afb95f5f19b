// Sounds read through the caller: file callbacks (a stream that has nothing
// yet plays silence and asks again, end of file ends it, a refused seek is
// the seek's answer) and user sounds filled by the read callback; a short
// stream nobody pulls is no work once its list of pass ends is full.
#include "platform/audio/tests/SoundTestSupport.h"

#include "platform/audio/KitSound.h"

#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace qaudio;
using soundtest::OfflineSystem;

namespace
{
// A download in the making: bytes up to `available` can be read; past them
// reads answer `starved` (ERR_NOTREADY, or ERR_FILE_EOF for a file that ends).
struct ArrivingFile
{
    std::string bytes;
    size_t available = 0;
    Result starved = ERR_NOTREADY;
    bool seeks = true;
    int opens = 0;
    int closes = 0;
    size_t position = 0;
    size_t seekCalls = 0;
};

Result Open(const char* name, int, unsigned int* size, void** handle, void** userdata)
{
    ArrivingFile* file = reinterpret_cast<ArrivingFile*>(const_cast<char*>(name));
    ++file->opens;
    file->position = 0;
    *size = unsigned(file->bytes.size());
    *handle = file;
    *userdata = nullptr;
    return OK;
}

Result Close(void* handle, void*)
{
    ++static_cast<ArrivingFile*>(handle)->closes;
    return OK;
}

Result Read(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    ArrivingFile* file = static_cast<ArrivingFile*>(handle);
    size_t n = file->available > file->position ? file->available - file->position : 0;
    if (n > size)
        n = size;
    memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    *read = unsigned(n);
    if (n < size)
        return file->available >= file->bytes.size() ? ERR_FILE_EOF : file->starved;
    return OK;
}

Result Seek(void* handle, unsigned int position, void*)
{
    ArrivingFile* file = static_cast<ArrivingFile*>(handle);
    ++file->seekCalls;
    if (!file->seeks && position != file->position)
        return ERR_FILE_COULDNOTSEEK;
    if (position > file->available)
        return ERR_FILE_COULDNOTSEEK;
    file->position = position;
    return OK;
}

Sound* OpenArriving(System* system, ArrivingFile& file, Result* result)
{
    CreateSoundExInfo info = soundtest::ExInfo();
    info.useropen = &Open;
    info.userclose = &Close;
    info.userread = &Read;
    info.userseek = &Seek;
    info.decodebuffersize = 256;
    Sound* sound = nullptr;
    *result = system->createStream(reinterpret_cast<const char*>(&file), MODE_LOOP_OFF, &info, &sound);
    return sound;
}

std::vector<float> Expected16(const std::vector<float>& tone)
{
    std::vector<float> out;
    for (float x : tone)
        out.push_back(WavDequantize(WavQuantize(x, WavSampleFormat::kPcm16), WavSampleFormat::kPcm16));
    return out;
}
} // namespace

TEST(SoundFileCallbacks, NotReadyPlaysSilenceAndAsksAgain)
{
    OfflineSystem kit;
    const std::vector<float> tone = MakeSineTone(440, 0.5f, 22050, 1, 4000);
    ArrivingFile file;
    file.bytes = BuildWavFile(tone, 1, 22050, WavSampleFormat::kPcm16);

    // Nothing at all yet: the stream cannot be opened.
    Result result;
    EXPECT_EQ(nullptr, OpenArriving(kit.system, file, &result));
    EXPECT_EQ(ERR_NOTREADY, result);
    EXPECT_EQ(file.opens, file.closes);

    // The header and 1000 frames.
    file.available = 44 + 2 * 1000;
    Sound* sound = OpenArriving(kit.system, file, &result);
    ASSERT_EQ(OK, result);
    detail::SoundCore* core = soundtest::Core(sound);
    std::vector<float> heard;
    std::vector<float> block(700);
    detail::PullStatus status;
    int starvedPulls = 0;
    for (int i = 0; i < 40 && heard.size() < tone.size(); ++i)
    {
        uint32_t n = core->pull(uint32_t(heard.size()), block.data(), 700, &status);
        heard.insert(heard.end(), block.begin(), block.begin() + n);
        if (status == detail::PullStatus::NotReady)
        {
            ++starvedPulls;
            // More arrives while the mixer plays silence.
            file.available = std::min(file.bytes.size(), file.available + 2 * 900);
        }
        else if (status == detail::PullStatus::Ok)
        {
            ASSERT_EQ(n, 700u) << "a full pull short of the end";
        }
    }
    EXPECT_GT(starvedPulls, 0);
    // Not a frame lost or repeated across the waits.
    EXPECT_EQ(Expected16(tone), heard);
    EXPECT_EQ(detail::PullStatus::End, status);
    sound->release();
    EXPECT_EQ(file.opens, file.closes);
}

TEST(SoundFileCallbacks, EndOfFileEndsTheStream)
{
    OfflineSystem kit;
    const std::vector<float> tone = MakeSineTone(440, 0.5f, 22050, 1, 3000);
    ArrivingFile file;
    file.bytes = BuildWavFile(tone, 1, 22050, WavSampleFormat::kPcm16);
    // The file ends after 1200 frames although its header promises 3000.
    file.available = 44 + 2 * 1200;
    file.starved = ERR_FILE_EOF;
    Result result;
    Sound* sound = OpenArriving(kit.system, file, &result);
    ASSERT_EQ(OK, result);
    std::vector<float> heard;
    std::vector<float> block(500);
    detail::PullStatus status = detail::PullStatus::Ok;
    for (int i = 0; i < 10 && status == detail::PullStatus::Ok; ++i)
    {
        uint32_t n = soundtest::Core(sound)->pull(uint32_t(heard.size()), block.data(), 500, &status);
        heard.insert(heard.end(), block.begin(), block.begin() + n);
    }
    EXPECT_EQ(detail::PullStatus::End, status);
    const std::vector<float> expected = Expected16(tone);
    EXPECT_EQ(std::vector<float>(expected.begin(), expected.begin() + 1200), heard);
    sound->release();
}

TEST(SoundFileCallbacks, RefusedSeekIsTheSeeksAnswer)
{
    OfflineSystem kit;
    const std::vector<float> tone = MakeSineTone(440, 0.5f, 22050, 1, 2000);
    ArrivingFile file;
    file.bytes = BuildWavFile(tone, 1, 22050, WavSampleFormat::kPcm16);
    file.available = file.bytes.size();
    file.seeks = false;
    Result result;
    Sound* sound = OpenArriving(kit.system, file, &result);
    // The probe of the first bytes needs no seek back.
    ASSERT_EQ(OK, result);
    detail::SoundCore* core = soundtest::Core(sound);
    std::vector<float> block(100);
    detail::PullStatus status;
    ASSERT_EQ(100u, core->pull(0, block.data(), 100, &status));
    EXPECT_EQ(ERR_FILE_COULDNOTSEEK, core->pullSeek(1500));
    // The stream goes on where it was.
    ASSERT_EQ(100u, core->pull(100, block.data(), 100, &status));
    const std::vector<float> expected = Expected16(tone);
    EXPECT_EQ(std::vector<float>(expected.begin() + 100, expected.begin() + 200), block);
    sound->release();
}

namespace
{
struct RampSource
{
    uint32_t next = 0;
    std::vector<unsigned> positions;
};

Result RampRead(Sound* sound, void* data, unsigned int length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    RampSource* ramp = static_cast<RampSource*>(user);
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < length / 4; ++i)
        out[i] = float(ramp->next++) / 65536.0f;
    return OK;
}

Result RampSetPosition(Sound* sound, int, unsigned int position, TimeUnit)
{
    void* user = nullptr;
    sound->getUserData(&user);
    RampSource* ramp = static_cast<RampSource*>(user);
    ramp->positions.push_back(position);
    ramp->next = position * 2; // stereo
    return OK;
}

// A user sound of float frames at 11025 Hz served by the read callback.
CreateSoundExInfo UserInfo(int channels, unsigned int frames, SoundPCMReadCallback read, void* user)
{
    CreateSoundExInfo info = soundtest::ExInfo(unsigned(channels) * frames * 4);
    info.numchannels = channels;
    info.defaultfrequency = 11025;
    info.format = SOUND_FORMAT_PCMFLOAT;
    info.pcmreadcallback = read;
    info.userdata = user;
    return info;
}

// A user sound served by the ramp.
CreateSoundExInfo RampInfo(RampSource& ramp, int channels, unsigned int frames)
{
    CreateSoundExInfo info = UserInfo(channels, frames, &RampRead, &ramp);
    info.pcmsetposcallback = &RampSetPosition;
    return info;
}

// Runs a user-sound check for a sample and for a stream alike.
template<class Check>
void ForSampleAndStream(Check check)
{
    for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
    {
        SCOPED_TRACE(mode == MODE_CREATESTREAM ? "stream" : "sample");
        check(mode);
    }
}
} // namespace

TEST(SoundUserCallbacks, SamplesAndStreamsComeFromTheReadCallback)
{
    OfflineSystem kit;
    ForSampleAndStream([&](Mode mode) {
        RampSource ramp;
        CreateSoundExInfo info = RampInfo(ramp, 2, 1000);
        info.decodebuffersize = 300;
        Sound* sound = nullptr;
        ASSERT_EQ(OK, kit.system->createSound(nullptr, mode | MODE_OPENUSER, &info, &sound));
        unsigned int frames = 0;
        sound->getLength(&frames, TIMEUNIT_PCM);
        EXPECT_EQ(1000u, frames);
        SoundType type;
        SoundFormat format;
        sound->getFormat(&type, &format, nullptr, nullptr);
        EXPECT_EQ(SOUND_TYPE_USER, type);
        EXPECT_EQ(SOUND_FORMAT_PCMFLOAT, format);
        std::vector<float> heard = soundtest::PullAll(sound, 100000, 128);
        ASSERT_EQ(2000u, heard.size());
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_EQ(float(i) / 65536.0f, heard[i]) << i;
        if (mode == MODE_CREATESTREAM)
        {
            // A jump asks the callback to move.
            ASSERT_EQ(OK, soundtest::Core(sound)->pullSeek(600));
            std::vector<float> tail = soundtest::PullAll(sound, 100000, 128);
            ASSERT_EQ(800u, tail.size());
            EXPECT_EQ(float(1200) / 65536.0f, tail[0]);
            EXPECT_NE(ramp.positions.end(), std::find(ramp.positions.begin(), ramp.positions.end(), 600u));
        }
        sound->release();
    });
}

// A short looping stream nobody pulls: each pass ends in the ring until the
// list of pass ends is full, and from then on a step is no work (the stream
// thread then waits for the mixer instead of spinning a core).
TEST(SoundUserCallbacks, AnUnreadShortStreamIsNoWorkOnceItsPassEndsAreFull)
{
    OfflineSystem kit;
    RampSource ramp;
    CreateSoundExInfo info = RampInfo(ramp, 1, 100);
    Sound* sound = nullptr;
    ASSERT_EQ(OK, kit.system->createSound(nullptr, MODE_CREATESTREAM | MODE_OPENUSER, &info, &sound));
    // Offline, nothing steps the stream but this test.
    detail::KitSound* stream = static_cast<detail::KitSound*>(soundtest::Core(sound));
    int steps = 0;
    while (steps < 100 && stream->StreamStep())
        ++steps;
    EXPECT_EQ(8, steps) << "one step a pass, until eight pass ends wait for the mixer";
    EXPECT_FALSE(stream->StreamStep());
    // Once the mixer reads a pass, there is room again.
    std::vector<float> block(256);
    detail::PullStatus status;
    EXPECT_EQ(100u, soundtest::Core(sound)->pull(0, block.data(), 256, &status));
    EXPECT_TRUE(stream->StreamStep());
    sound->release();
}

namespace
{
// Writes the first 100 samples of its first read and leaves the rest of
// every read as it was given, as the engine's script reader does when the
// script throws.
Result FirstSamplesOnly(Sound* sound, void* data, unsigned int length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    int& reads = *static_cast<int*>(user);
    if (reads++ == 0)
        std::fill_n(static_cast<float*>(data), std::min(length / 4, 100u), 0.5f);
    return OK;
}
} // namespace

// What a read callback leaves unwritten is silence, never what the kit's
// buffer held before (an earlier read's frames, or memory never written).
TEST(SoundUserCallbacks, WhatTheReadCallbackLeavesUnwrittenIsSilence)
{
    OfflineSystem kit;
    ForSampleAndStream([&](Mode mode) {
        int reads = 0;
        CreateSoundExInfo info = UserInfo(1, 1000, &FirstSamplesOnly, &reads);
        info.decodebuffersize = 256;
        Sound* sound = nullptr;
        ASSERT_EQ(OK, kit.system->createSound(nullptr, mode | MODE_OPENUSER, &info, &sound));
        const std::vector<float> heard = soundtest::PullAll(sound, 100000, 128);
        ASSERT_EQ(1000u, heard.size());
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_EQ(i < 100 ? 0.5f : 0.0f, heard[i]) << i;
        sound->release();
    });
}
