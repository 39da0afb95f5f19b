// Values a caller should never send but sometimes does: positions and
// velocities that overflow, frequencies far beyond any device, positions in
// milliseconds past the sound's end. The mixer must keep making finite
// output and never trip over its own arithmetic.
#include "AudioKitFixture.h"
#include "platform/audio/tests/SoundTestSupport.h"
#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace qaudio;

namespace
{
bool AllFinite(const std::vector<float>& out)
{
    for (float v : out)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, over
// the page with its own checksum field zeroed.
uint32_t OggPageChecksum(const std::string& page)
{
    uint32_t crc = 0;
    for (unsigned char byte : page)
    {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// An Ogg Vorbis stream whose identification header gives another rate. The
// header is alone on the first page, which is resealed with its checksum.
std::string WithVorbisRate(std::string ogg, uint32_t rate)
{
    size_t header = ogg.find("\x01vorbis");
    size_t pageLength = 27 + size_t((unsigned char)ogg[26]);
    for (size_t i = 0; i < (unsigned char)ogg[26]; ++i)
        pageLength += (unsigned char)ogg[27 + i];
    for (int i = 0; i < 4; ++i)
        ogg[header + 12 + i] = char((rate >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        ogg[22 + i] = 0;
    uint32_t crc = OggPageChecksum(ogg.substr(0, pageLength));
    for (int i = 0; i < 4; ++i)
        ogg[22 + i] = char((crc >> (8 * i)) & 0xFF);
    return ogg;
}
} // namespace

TEST_F(OfflineKit, OverflowingThreeDPlacementsKeepTheOutputFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Vector position;
        Vector velocity;
    };
    // A teleport over a tiny step gives velocities whose products overflow.
    const Case cases[] = {
        {"infinite position", {inf, 0, 0}, {0, 0, 0}},
        {"huge velocity", {0, 0, 10}, {0, 0, FLT_MAX}},
        {"huge velocity away", {0, 0, 10}, {0, 0, -FLT_MAX}},
        {"huge position and velocity", {FLT_MAX, FLT_MAX, 0}, {FLT_MAX, 0, 0}},
    };
    Vector origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
    system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioTestSound* sound = Constant(0.5f, 100000, 1, kRate, MODE_LOOP_NORMAL | MODE_3D | MODE_3D_LOGROLLOFF);
        Channel* channel = Play(sound, true);
        channel->set3DPanLevel(1.0f);
        ASSERT_EQ(channel->set3DAttributes(&c.position, &c.velocity), OK);
        channel->setPaused(false);
        std::vector<float> out = Render(512);
        EXPECT_TRUE(AllFinite(out));
        ASSERT_EQ(system->update(), OK);
        out = Render(512);
        EXPECT_TRUE(AllFinite(out));
        channel->stop();
        sound->Release();
    }
}

TEST_F(OfflineKit, FrequenciesFarPastTheOutputRateStayBounded)
{
    // A source asked to play far faster than the output reads its sound to
    // the end (or round its loop) without making a window of the whole
    // request, and a looping one keeps a position inside its sound.
    for (float frequency : {1.0e7f, 1.0e12f, FLT_MAX})
    {
        SCOPED_TRACE(frequency);
        for (Mode loop : {MODE_LOOP_OFF, MODE_LOOP_NORMAL})
        {
            AudioTestSound* sound = Ramp(5000, kRate, loop | MODE_2D);
            Channel* channel = Play(sound, true);
            ASSERT_EQ(channel->setFrequency(frequency), OK);
            channel->setPaused(false);
            std::vector<float> out = Render(kBlock * 2);
            EXPECT_TRUE(AllFinite(out));
            unsigned int position = 0;
            if (channel->getPosition(&position, TIMEUNIT_PCM) == OK)
            {
                EXPECT_LT(position, 5000u);
            }
            channel->stop();
            sound->Release();
        }
    }
}

TEST_F(OfflineKit, MillisecondPositionsPastTheFrameRangeAreRefused)
{
    AudioTestSound* sound = Ramp(5000, kRate, MODE_LOOP_OFF | MODE_2D);
    Channel* channel = Play(sound, true);
    // 97,391,549 ms at 44.1 kHz is 2^32 + 14 frames: a position that wrapped
    // would land on frame 14 instead of past the end.
    EXPECT_EQ(channel->setPosition(97391549u, TIMEUNIT_MS), ERR_INVALID_POSITION);
    EXPECT_EQ(channel->setPosition(4000000000u, TIMEUNIT_MS), ERR_INVALID_POSITION);
    unsigned int position = 99;
    ASSERT_EQ(channel->getPosition(&position, TIMEUNIT_PCM), OK);
    EXPECT_EQ(position, 0u);
    sound->Release();
}

TEST_F(OfflineKit, SoundDefaultsRefuseNonFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    AudioTestSound* sound = Constant(0.5f, 1000);
    struct Case
    {
        const char* name;
        float frequency, volume, pan;
    };
    const Case cases[] = {
        {"NaN frequency", nan, 1.0f, 0.0f}, {"infinite frequency", inf, 1.0f, 0.0f},
        {"NaN volume", 22050.0f, nan, 0.0f}, {"infinite volume", 22050.0f, inf, 0.0f},
        {"NaN pan", 22050.0f, 1.0f, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sound->setDefaults(c.frequency, c.volume, c.pan, 128), ERR_INVALID_FLOAT);
    }
    // Nothing changed: a channel plays at the sound's own rate and level.
    float frequency = 0, volume = 0, pan = 1;
    int priority = 0;
    ASSERT_EQ(sound->getDefaults(&frequency, &volume, &pan, &priority), OK);
    EXPECT_EQ(frequency, float(kRate));
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(pan, 0.0f);
    Play(sound);
    std::vector<float> out = Render(16);
    EXPECT_FLOAT_EQ(out[16], 0.5f);
}

TEST_F(OfflineKit, HostileWavHeadersAreRefusedOrPlayWhatIsThere)
{
    // Plain 16-bit mono: channels at 22, rate at 24, data size at 40.
    const std::string wav = BuildWavFile(MakeSineTone(300, 0.5f, 8000, 1, 100), 1, 8000, WavSampleFormat::kPcm16);
    auto patched = [&](size_t at, uint32_t value, int bytes = 4) {
        std::string b = wav;
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char((value >> (8 * i)) & 0xFF);
        return b;
    };
    std::string hugeChunk = wav;
    hugeChunk.insert(36, std::string("junk\xF0\xFF\xFF\xFF", 8));
    struct Case
    {
        const char* name;
        std::string bytes;
        Result expected;
        unsigned int frames;
    } cases[] = {
        {"no channels", patched(22, 0, 2), ERR_FORMAT, 0},
        {"rate 0", patched(24, 0), ERR_FORMAT, 0},
        {"rate 2^32 - 1", patched(24, 0xFFFFFFFFu), ERR_FORMAT, 0},
        {"format chunk 2^32 - 1 long", patched(16, 0xFFFFFFFFu), ERR_FORMAT, 0},
        {"chunk before the data past the end", hugeChunk, ERR_FORMAT, 0},
        {"data 2^32 - 1 long", patched(40, 0xFFFFFFFFu), OK, 100},
        {"data shorter than a frame", patched(40, 1), OK, 0},
        {"768 kHz", patched(24, 768000), OK, 100},
    };
    for (const Case& c : cases)
    {
        for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
        {
            SCOPED_TRACE(std::string(c.name) + (mode == MODE_CREATESTREAM ? " stream" : " sample"));
            Sound* sound = nullptr;
            ASSERT_EQ(soundtest::CreateFromMemory(system, c.bytes, mode | MODE_LOOP_NORMAL, &sound), c.expected);
            if (!sound)
                continue;
            unsigned int frames = 99;
            EXPECT_EQ(sound->getLength(&frames, TIMEUNIT_PCM), OK);
            EXPECT_EQ(frames, c.frames);
            // Looping round a short or empty sound must neither hang nor read
            // past it.
            Channel* channel = Play(sound);
            EXPECT_TRUE(AllFinite(Render(kBlock * 4)));
            if (channel)
                channel->stop();
            sound->release();
        }
    }
}

TEST_F(OfflineKit, NonFiniteThreeDSettingsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float doppler, distance, rolloff;
    } cases[] = {{nan, 1, 1}, {1, nan, 1}, {1, 1, nan}, {inf, 1, 1}, {1, inf, 1}, {1, 1, inf}};
    ASSERT_EQ(system->set3DSettings(0.5f, 2.0f, 0.25f), OK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.doppler << " " << c.distance << " " << c.rolloff);
        EXPECT_EQ(system->set3DSettings(c.doppler, c.distance, c.rolloff), ERR_INVALID_FLOAT);
        float doppler = 0, distance = 0, rolloff = 0;
        ASSERT_EQ(system->get3DSettings(&doppler, &distance, &rolloff), OK);
        EXPECT_EQ(doppler, 0.5f);
        EXPECT_EQ(distance, 2.0f);
        EXPECT_EQ(rolloff, 0.25f);
    }
}

TEST_F(OfflineKit, VorbisHeaderRatesPastTheIntRangeAreRefused)
{
    const std::string ogg = EncodeOggVorbis(MakeSineTone(440, 0.5f, 22050, 1, 2205), 1, 22050);
    struct Case
    {
        uint32_t rate;
        Result expected;
    } cases[] = {{22050u, OK}, {0x80000000u, ERR_FORMAT}, {0xFFFFFFFFu, ERR_FORMAT}};
    for (const Case& c : cases)
    {
        for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
        {
            SCOPED_TRACE(testing::Message() << c.rate << (mode == MODE_CREATESTREAM ? " stream" : " sample"));
            Sound* sound = nullptr;
            EXPECT_EQ(soundtest::CreateFromMemory(system, WithVorbisRate(ogg, c.rate), mode, &sound), c.expected);
            if (sound)
                sound->release();
        }
    }
}
