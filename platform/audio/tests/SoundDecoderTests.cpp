// The decoders through createSound: what getFormat and getLength report for
// each container, PCM read back sample by sample, lossy formats by frequency
// and level, and streams giving the same frames as samples.
#include "platform/audio/tests/SoundTestSupport.h"

#include "testing/AudioTestEncoders.h"
#include "testing/ModWriter.h"
#include "tools/writers/WavWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace qaudio;
using soundtest::OfflineSystem;

namespace
{
// One sound file built in memory together with everything the kit must report once it is opened.
// Lengths are in frames, so a stereo file holds twice as many sample values.
struct FormatCase
{
    const char* name;
    std::string bytes;
    SoundType type;
    SoundFormat format;
    int channels;
    int bits;
    int frequency;
    uint32_t frames;    // expected length in frames
    uint32_t tolerance; // frames the length may be above it (MPEG pads its last frame)
};

// Builds the whole table at run time, encoding each file from a generated tone or module. The
// uncompressed, Ogg and module cases demand an exact length; only MP3 gets a tolerance.
std::vector<FormatCase> FormatCases()
{
    std::vector<FormatCase> cases;
    // Rate, channels and frames go both into the file and into its expected record, so the two
    // cannot drift apart. The reported code and bits are given separately, as the answer to check
    // the format against.
    auto wav = [&](const char* name, WavSampleFormat f, int channels, int rate, size_t frames, SoundFormat code,
                   int bits, WavFileOptions options = {}) {
        std::string bytes = BuildWavFile(MakeSineTone(440, 0.5f, rate, channels, frames), channels, rate, f, options);
        cases.push_back({name, bytes, SOUND_TYPE_WAV, code, channels, bits, rate, uint32_t(frames), 0});
    };
    // 1001 one-byte frames make an odd data size, which RIFF pads to an even one. The pad byte
    // must not be counted as a frame.
    wav("wav pcm8 mono 22050", WavSampleFormat::kPcm8, 1, 22050, 1001, SOUND_FORMAT_PCM8, 8);
    wav("wav pcm16 stereo 44100", WavSampleFormat::kPcm16, 2, 44100, 4410, SOUND_FORMAT_PCM16, 16);
    // An extensible header keeps the real format in a sub-format field instead of the leading tag,
    // yet the sound must still report plain PCM24.
    WavFileOptions extensible;
    extensible.extensible = true;
    wav("wav pcm24 mono 48000 extensible", WavSampleFormat::kPcm24, 1, 48000, 777, SOUND_FORMAT_PCM24, 24, extensible);
    WavFileOptions chunk;
    // 13 is odd and RIFF chunks start at even offsets, so a reader stepping over this chunk has to
    // count its pad byte too.
    chunk.extraChunkBytes = 13;
    wav("wav pcm32 stereo 96000 extra chunk", WavSampleFormat::kPcm32, 2, 96000, 960, SOUND_FORMAT_PCM32, 32, chunk);
    wav("wav float mono 8000", WavSampleFormat::kFloat32, 1, 8000, 800, SOUND_FORMAT_PCMFLOAT, 32);

    // Vorbis stores the final sample position in its last page, so the padding of the last block
    // can be cut off and the length is exact. Bits are 16 because that is what the decoder hands
    // out; the file itself has no sample width.
    cases.push_back({"ogg stereo 44100", EncodeOggVorbis(MakeSineTone(440, 0.5f, 44100, 2, 44100), 2, 44100),
                     SOUND_TYPE_OGGVORBIS, SOUND_FORMAT_PCM16, 2, 16, 44100, 44100, 0});
    cases.push_back({"ogg mono 22050", EncodeOggVorbis(MakeSineTone(440, 0.5f, 22050, 1, 11025), 1, 22050),
                     SOUND_TYPE_OGGVORBIS, SOUND_FORMAT_PCM16, 1, 16, 22050, 11025, 0});
    // Without a tag frame the encoder's delay and the last frame's padding
    // are heard: up to two frames more.
    cases.push_back({"mp3 mpeg-1 mono 44100", EncodeMp3(MakeSineTone(1000, 0.5f, 44100, 1, 44100), 1, 44100),
                     SOUND_TYPE_MPEG, SOUND_FORMAT_PCM16, 1, 16, 44100, 44100, 2 * 1152 + 1152});
    // MPEG-2 frames hold 576 samples instead of 1152, so the same three-frame allowance is 1728
    // here against 3456 above.
    cases.push_back({"mp3 mpeg-2 stereo 22050", EncodeMp3(MakeSineTone(1000, 0.5f, 22050, 2, 22050), 2, 22050, 64),
                     SOUND_TYPE_MPEG, SOUND_FORMAT_PCM16, 2, 16, 22050, 22050, 2 * 576 + 576});
    // One pattern: 64 rows of 6 ticks of 2.5 / 125 s at 44.1 kHz.
    cases.push_back({"mod one pattern", ModWriter::OneNote().Build(), SOUND_TYPE_MOD, SOUND_FORMAT_PCM16, 2, 16, 44100,
                     64 * 6 * 882, 0});
    // A second pattern doubles the length: 2 * 338688 = 677376 frames, or 15.36 s.
    cases.push_back({"mod two patterns", ModWriter::OneNote(2).Build(), SOUND_TYPE_MOD, SOUND_FORMAT_PCM16, 2, 16,
                     44100, 2 * 64 * 6 * 882, 0});
    return cases;
}
} // namespace

// Opens each case in three modes and requires the same answers from all of them, then reads the
// sound to its end to show that the reported length is also the length heard.
TEST(SoundDecoders, FormatsAndLengthsPerContainer)
{
    OfflineSystem kit;
    for (const FormatCase& c : FormatCases())
    {
        for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM, MODE_CREATECOMPRESSEDSAMPLE})
        {
            SCOPED_TRACE(std::string(c.name) + (mode == MODE_CREATESTREAM ? " stream" : " sample"));
            // Stops at an encoder that produced nothing, before the kit could be blamed for
            // failing to open it.
            ASSERT_FALSE(c.bytes.empty());
            Sound* sound = nullptr;
            ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, c.bytes, mode | MODE_ACCURATETIME, &sound));
            SoundType type;
            SoundFormat format;
            int channels = 0, bits = 0;
            EXPECT_EQ(OK, sound->getFormat(&type, &format, &channels, &bits));
            EXPECT_EQ(c.type, type);
            EXPECT_EQ(c.format, format);
            EXPECT_EQ(c.channels, channels);
            EXPECT_EQ(c.bits, bits);
            float frequency = 0;
            EXPECT_EQ(OK, sound->getDefaults(&frequency, nullptr, nullptr, nullptr));
            // An exact comparison is fine: whole rates of this size fit a float without rounding.
            EXPECT_EQ(float(c.frequency), frequency);

            unsigned int frames = 0, ms = 0, pcmBytes = 0, rawBytes = 0;
            EXPECT_EQ(OK, sound->getLength(&frames, TIMEUNIT_PCM));
            EXPECT_EQ(OK, sound->getLength(&ms, TIMEUNIT_MS));
            EXPECT_EQ(OK, sound->getLength(&pcmBytes, TIMEUNIT_PCMBYTES));
            EXPECT_EQ(OK, sound->getLength(&rawBytes, TIMEUNIT_RAWBYTES));
            // A length may never fall short of the tone. With a tolerance of 0 the two bounds
            // together demand equality.
            EXPECT_GE(frames, c.frames);
            EXPECT_LE(frames, c.frames + c.tolerance);
            // Milliseconds are rounded down: 1001 frames at 22050 Hz last 45.4 ms and report 45.
            // The 64-bit product keeps frames * 1000 from wrapping past about 4.29 million frames.
            EXPECT_EQ(uint32_t(uint64_t(frames) * 1000 / uint32_t(c.frequency)), ms);
            // Size after decoding: 4410 frames of 16-bit stereo at 4 bytes each give 17640.
            EXPECT_EQ(frames * uint32_t(c.channels * c.bits / 8), pcmBytes);
            // Raw bytes count the entire file, headers included, not just its audio data.
            EXPECT_EQ(uint32_t(c.bytes.size()), rawBytes);

            // What a channel reads is exactly the sound's length.
            std::vector<float> pulled = soundtest::PullAll(sound);
            EXPECT_EQ(size_t(frames) * c.channels, pulled.size());
            EXPECT_EQ(OK, sound->release());
        }
    }
}

// Checks each WAV format twice, through the bytes that lock exposes and through the floats pulled
// from the sound, so a storage error can be told from a conversion error.
TEST(SoundDecoders, WavSamplesReadBackSampleBySample)
{
    OfflineSystem kit;
    const std::vector<float> tone = MakeSineTone(1234.5, 0.9f, 44100, 2, 300);
    std::vector<float> input = tone;
    // Full scale both ways: +1.0 saturates to the largest code, -1.0 is the smallest.
    input[0] = 1.0f;
    input[1] = -1.0f;
    for (WavSampleFormat f : {WavSampleFormat::kPcm8, WavSampleFormat::kPcm16, WavSampleFormat::kPcm24,
                              WavSampleFormat::kPcm32, WavSampleFormat::kFloat32})
    {
        // The trace is a number: bits times ten, plus one for float. That separates 32-bit integer
        // (320) from 32-bit float (321).
        SCOPED_TRACE(WavBitsPerSample(f) * 10 + (f == WavSampleFormat::kFloat32));
        Sound* sound = nullptr;
        ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, BuildWavFile(input, 2, 44100, f), MODE_CREATESAMPLE,
                                                  &sound));
        std::vector<float> pulled = soundtest::PullAll(sound);
        ASSERT_EQ(input.size(), pulled.size());
        const int bytes = WavBitsPerSample(f) / 8;
        void *p1, *p2;
        unsigned int n1, n2;
        // Locks the sample from its start for its exact size, for example 600 values * 3 bytes =
        // 1800 for 24-bit. Nothing wraps, so the second part must be empty.
        ASSERT_EQ(OK, sound->lock(0, unsigned(input.size()) * bytes, &p1, &p2, &n1, &n2));
        ASSERT_EQ(unsigned(input.size()) * bytes, n1);
        EXPECT_EQ(0u, n2);
        const uint8_t* stored = static_cast<const uint8_t*>(p1);
        for (size_t i = 0; i < input.size(); ++i)
        {
            if (f == WavSampleFormat::kFloat32)
            {
                float v;
                // Copied out because the locked memory is addressed as bytes. Floats are not
                // quantized, so they must come back exactly, full scale included.
                memcpy(&v, stored + 4 * i, 4);
                ASSERT_EQ(input[i], v) << "sample " << i;
                ASSERT_EQ(input[i], pulled[i]) << "sample " << i;
                continue;
            }
            // The sample keeps the stored integers (8-bit made signed) ...
            int32_t expected = WavQuantize(input[i], f);
            int32_t v = 0;
            // Puts the little-endian bytes together, lowest first, for any width from one to four
            // bytes.
            for (int b = 0; b < bytes; ++b)
                v |= int32_t(uint32_t(stored[bytes * i + b]) << (8 * b));
            // Extends the sign: the value moves up until its top bit is bit 31, then the signed
            // shift back copies that bit down. For 24-bit, 0x800000 becomes 0x80000000 and then
            // -8388608; for 32-bit both shifts are 0.
            v = int32_t(uint32_t(v) << (32 - 8 * bytes)) >> (32 - 8 * bytes);
            ASSERT_EQ(expected, v) << "sample " << i;
            // ... and the mixer reads them as the float they stand for.
            ASSERT_FLOAT_EQ(WavDequantize(expected, f), pulled[i]) << "sample " << i;
        }
        EXPECT_EQ(OK, sound->unlock(p1, p2, n1, n2));
        sound->release();
    }
}

// Lossy decoders cannot be compared sample by sample, so a steady stretch of the tone is measured
// for pitch and loudness instead.
TEST(SoundDecoders, LossyFormatsKeepTheToneFrequencyAndLevel)
{
    OfflineSystem kit;
    struct Case
    {
        const char* name;
        std::string bytes;
        int rate;
        double frequency;
        // A sine's RMS is its amplitude over the square root of two, so 0.5 gives about 0.354.
        double level; // RMS of the tone
    };
    const Case cases[] = {
        {"ogg 440 Hz", EncodeOggVorbis(MakeSineTone(440, 0.5f, 44100, 2, 44100), 2, 44100), 44100, 440, 0.5 / M_SQRT2},
        {"ogg 3000 Hz mono", EncodeOggVorbis(MakeSineTone(3000, 0.25f, 32000, 1, 32000), 1, 32000), 32000, 3000,
         0.25 / M_SQRT2},
        {"mp3 1000 Hz", EncodeMp3(MakeSineTone(1000, 0.5f, 44100, 1, 44100), 1, 44100), 44100, 1000, 0.5 / M_SQRT2},
        {"mp3 mpeg-2 500 Hz", EncodeMp3(MakeSineTone(500, 0.5f, 24000, 2, 24000), 2, 24000, 64), 24000, 500,
         0.5 / M_SQRT2},
    };
    for (const Case& c : cases)
    {
        for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
        {
            SCOPED_TRACE(std::string(c.name) + (mode == MODE_CREATESTREAM ? " stream" : " sample"));
            Sound* sound = nullptr;
            ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, c.bytes, mode, &sound));
            int channels = 0;
            sound->getFormat(nullptr, nullptr, &channels, nullptr);
            std::vector<float> pulled = soundtest::PullAll(sound);
            // Skip the encoders' start-up (delay and pre-echo).
            const size_t skip = size_t(c.rate) / 10;
            // Half a second, starting 0.1 s in. The tones last one second, so the measured stretch
            // also stays clear of the padding at the end.
            const size_t span = size_t(c.rate) / 2;
            EXPECT_NEAR(c.frequency, soundtest::ToneFrequency(pulled, channels, c.rate, skip, span), c.frequency * 0.01);
            EXPECT_NEAR(c.level, soundtest::RmsLevel(pulled, channels, skip, span), c.level * 0.1);
            sound->release();
        }
    }
}

TEST(SoundDecoders, ModulePlaysItsSampleAtThePatternsPitch)
{
    OfflineSystem kit;
    Sound* sound = nullptr;
    ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, ModWriter::OneNote().Build(), MODE_CREATESAMPLE, &sound));
    std::vector<float> pulled = soundtest::PullAll(sound);
    // Period 214 plays the sample at 3546895 / 214 Hz; its cycle is 64 bytes.
    const double expected = 3546895.0 / 214.0 / 64.0;
    // The expected pitch is about 259 Hz, with some 5 Hz allowed either way, measured over one
    // second after the first 0.1 s.
    EXPECT_NEAR(expected, soundtest::ToneFrequency(pulled, 2, 44100, 4410, 44100), expected * 0.02);
    // Only a floor against near silence; the module's exact level is not pinned down.
    EXPECT_GT(soundtest::RmsLevel(pulled, 2, 4410, 44100), 0.05);
    sound->release();
}

// The fully decoded sample is the reference, and the stream must match it frame for frame on the
// first pass, after going round and after a jump.
TEST(SoundDecoders, StreamsGiveTheSampleFramesAndGoRoundOnLoops)
{
    OfflineSystem kit;
    const std::string bytes = BuildWavFile(MakeSineTone(300, 0.7f, 22050, 1, 5000), 1, 22050, WavSampleFormat::kPcm16);
    Sound* sample = nullptr;
    Sound* stream = nullptr;
    ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, bytes, MODE_CREATESAMPLE, &sample));
    ASSERT_EQ(OK, soundtest::CreateFromMemory(kit.system, bytes, MODE_CREATESTREAM, &stream));
    std::vector<float> whole = soundtest::PullAll(sample);
    ASSERT_EQ(5000u, whole.size());

    // Odd pull sizes cross the stream's ring and block boundaries.
    EXPECT_EQ(whole, soundtest::PullAll(stream, 10000000, 333));
    // A loop goes back to the first frame: the decoder already went round.
    EXPECT_EQ(OK, soundtest::Core(stream)->pullSeek(0));
    EXPECT_EQ(whole, soundtest::PullAll(stream, 10000000, 4096));
    // A jump lands on the frame asked for.
    EXPECT_EQ(OK, soundtest::Core(stream)->pullSeek(1234));
    // What remains after the jump is 5000 - 1234 = 3766 frames, compared in full so that both the
    // landing point and the end are checked.
    std::vector<float> tail = soundtest::PullAll(stream);
    EXPECT_EQ(std::vector<float>(whole.begin() + 1234, whole.end()), tail);
    sample->release();
    stream->release();
}

TEST(SoundDecoders, RefusedOpens)
{
    OfflineSystem kit;
    const std::string wav = BuildWavFile(MakeSineTone(300, 0.7f, 22050, 1, 100), 1, 22050, WavSampleFormat::kPcm16);
    const std::string mp3 = EncodeMp3(MakeSineTone(1000, 0.5f, 44100, 1, 4410), 1, 44100);
    // 30 bytes end inside the format chunk, which runs to byte 36 in a plain WAV header.
    std::string truncated = wav.substr(0, 30);
    // A well-formed file of 10 silent frames, refused for its channel count alone.
    std::string sixChannels = BuildWavFile(std::vector<float>(60, 0.0f), 6, 44100, WavSampleFormat::kPcm16);
    struct Case
    {
        const char* name;
        std::string bytes;
        Mode mode;
        SoundType suggested;
        Result expected;
    } cases[] = {
        // The platform's hardware MPEG codec is not here; the caller retries
        // with the software decoder's type, which works.
        {"audio queue stream", mp3, MODE_CREATESTREAM, SOUND_TYPE_AUDIOQUEUE, ERR_FORMAT},
        {"mpeg stream", mp3, MODE_CREATESTREAM, SOUND_TYPE_MPEG, OK},
        {"noise", std::string(5000, '\x5a'), MODE_CREATESAMPLE, SOUND_TYPE_UNKNOWN, ERR_FORMAT},
        {"truncated header", truncated, MODE_CREATESAMPLE, SOUND_TYPE_WAV, ERR_FORMAT},
        {"six channels", sixChannels, MODE_CREATESAMPLE, SOUND_TYPE_UNKNOWN, ERR_FORMAT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        EXPECT_EQ(c.expected, soundtest::CreateFromMemory(kit.system, c.bytes, c.mode, &sound, c.suggested));
        // A refused open must leave the pointer null, so a caller can rely on either the result or
        // the pointer.
        EXPECT_EQ(c.expected == OK, sound != nullptr);
        if (sound)
            sound->release();
    }
    Sound* sound = nullptr;
    EXPECT_EQ(ERR_FILE_NOTFOUND, kit.system->createSound("/nonexistent/qorta.wav", MODE_CREATESAMPLE, nullptr, &sound));
    EXPECT_EQ(nullptr, sound);
    // Memory carries no size of its own, so the length must come from the info. The WAV data is
    // valid, which leaves the zero length as the only reason to refuse.
    CreateSoundExInfo info = soundtest::ExInfo(0);
    EXPECT_EQ(ERR_INVALID_PARAM, kit.system->createSound(wav.data(), MODE_OPENMEMORY, &info, &sound));
}

TEST(SoundDecoders, FileWindowByUnicodeName)
{
    // A streamed-resource file: the sound is a window of a larger file, named
    // in UTF-16.
    OfflineSystem kit;
    const std::vector<float> tone = MakeSineTone(500, 0.5f, 16000, 1, 1600);
    const std::string wav = BuildWavFile(tone, 1, 16000, WavSampleFormat::kPcm16);
    // The two escaped bytes are one accented letter in UTF-8, there to make the name differ
    // between UTF-8 and UTF-16.
    const std::string path = ::testing::TempDir() + "qorta-sound-\xc3\xa9.resS";
    // Filler on both sides makes the window matter: read from byte 0, the file starts with filler
    // and not with a WAV header.
    std::string file = std::string(100, 'p') + wav + std::string(50, 'q');
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);

    std::u16string wide;
    for (size_t i = 0; i < path.size(); ++i)
    {
        // Unsigned, since a signed char would never equal 0xC3. That lead byte and its follower
        // become one unit: 0xC0 | (0xA9 & 0x3F) = 0xE9. Other bytes pass through unchanged, which
        // is right only while the rest of the path is ASCII.
        unsigned char c = path[i];
        if (c == 0xC3)
            wide.push_back(char16_t(0xC0 | (path[++i] & 0x3F)));
        else
            wide.push_back(char16_t(c));
    }
    wide.push_back(0);
    for (Mode mode : {MODE_CREATESAMPLE, MODE_CREATESTREAM})
    {
        CreateSoundExInfo info = soundtest::ExInfo(uint32_t(wav.size()));
        // With the length given above, the window covers 3244 bytes, 44 of header and 3200 of
        // audio, starting right after the leading filler.
        info.fileoffset = 100;
        Sound* sound = nullptr;
        ASSERT_EQ(OK, kit.system->createSound(reinterpret_cast<const char*>(wide.data()), mode | MODE_UNICODE, &info,
                                              &sound));
        std::vector<float> pulled = soundtest::PullAll(sound);
        ASSERT_EQ(tone.size(), pulled.size());
        for (size_t i = 0; i < tone.size(); ++i)
            ASSERT_FLOAT_EQ(WavDequantize(WavQuantize(tone[i], WavSampleFormat::kPcm16), WavSampleFormat::kPcm16),
                            pulled[i]);
        char name[512];
        EXPECT_EQ(OK, sound->getName(name, sizeof(name)));
        // The name went in as UTF-16 and must come back as UTF-8, equal to the path the file was
        // written under.
        EXPECT_EQ(path, name);
        sound->release();
    }
    remove(path.c_str());
}
