// The audio kit's sounds made from memory: the first byte picks sample,
// stream or compressed sample and the suggested type; the rest are the
// sound's bytes. A sound that opens is read to its end (as a channel would,
// bounded), locked around its end and released.
#include "fuzz/FuzzProcess.h"

#include "platform/audio/AudioKit.h"
#include "platform/audio/AudioKitSoundCore.h"
#include "testing/AudioTestEncoders.h"
#include "testing/ModWriter.h"
#include "tools/writers/WavWriter.h"

#include <vector>

using namespace qaudio;

namespace
{
// Indexed by the selector's low two bits, so there must be exactly four entries. The seeds
// hard-code these positions, and reordering would silently change what each one opens.
const Mode kModes[4] = {MODE_CREATESAMPLE, MODE_CREATESTREAM, MODE_CREATECOMPRESSEDSAMPLE,
                        MODE_CREATESTREAM | MODE_ACCURATETIME};
// Indexed by selector bits 2 to 4; the mask of 7 matches the eight entries.
const SoundType kTypes[8] = {SOUND_TYPE_UNKNOWN, SOUND_TYPE_WAV, SOUND_TYPE_OGGVORBIS, SOUND_TYPE_MPEG,
                             SOUND_TYPE_MOD,     SOUND_TYPE_XM,  SOUND_TYPE_IT,        SOUND_TYPE_S3M};
// A channel reads at most this much of one input.
const uint32_t kMaxFrames = 1 << 20;

// Built on the first call and then shared by every later input in the process, so an input must
// release its sound and leave nothing behind here.
System* OfflineSystem()
{
    static System* system = [] {
        System* s = nullptr;
        System_Create(&s);
        s->setOutput(OUTPUTTYPE_NOSOUND_NRT);
        s->init(8, INIT_NORMAL, nullptr);
        return s;
    }();
    return system;
}

std::string Seed(uint8_t selector, const std::string& bytes)
{
    // The count constructor keeps a zero selector as a real byte, which the 0x00 seed needs.
    return std::string(1, char(selector)) + bytes;
}
} // namespace

void WriteFuzzSeeds()
{
    const std::vector<float> tone = MakeSineTone(440, 0.5f, 8000, 2, 400);
    const std::vector<float> mono = MakeSineTone(440, 0.5f, 8000, 1, 400);
    FuzzSeeds::Add("wav-pcm8", Seed(0x04, BuildWavFile(mono, 1, 8000, WavSampleFormat::kPcm8)));
    FuzzSeeds::Add("wav-pcm16", Seed(0x01, BuildWavFile(tone, 2, 8000, WavSampleFormat::kPcm16)));
    WavFileOptions extensible;
    extensible.extensible = true;
    extensible.extraChunkBytes = 7;
    FuzzSeeds::Add("wav-pcm24", Seed(0x00, BuildWavFile(tone, 2, 8000, WavSampleFormat::kPcm24, extensible)));
    FuzzSeeds::Add("wav-pcm32", Seed(0x02, BuildWavFile(mono, 1, 8000, WavSampleFormat::kPcm32)));
    FuzzSeeds::Add("wav-float", Seed(0x03, BuildWavFile(tone, 2, 8000, WavSampleFormat::kFloat32)));
    FuzzSeeds::Add("ogg", Seed(0x08, EncodeOggVorbis(MakeSineTone(440, 0.5f, 8000, 1, 2000), 1, 8000)));
    FuzzSeeds::Add("ogg-stream", Seed(0x09, EncodeOggVorbis(MakeSineTone(440, 0.5f, 22050, 2, 3000), 2, 22050)));
    // Noise needs bits: enough pages that the damaged one has neighbours.
    std::vector<float> noisy = MakeSineTone(440, 0.5f, 11025, 1, 11025 * 3);
    uint32_t state = 7;
    for (float& sample : noisy)
    {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed start value makes the noise, and so
        // the seeds, the same on each run.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and give noise from -0.2 up to just below 0.2. The
        // first state, 1025555898, shifts to 4006077, which is about 0.239 of the range and adds
        // about -0.104.
        sample += 0.4f * (float(state >> 8) / float(1u << 24) - 0.5f);
    }
    const std::string whole = EncodeOggVorbis(noisy, 1, 11025);
    const std::string damaged = DamageOggPage(whole, OggPages(whole).size() / 2);
    FuzzSeeds::Add("ogg-damaged-page", Seed(0x08, damaged));
    FuzzSeeds::Add("ogg-damaged-page-stream", Seed(0x09, damaged));
    // Granules that jump back to the start and then to the far end of the
    // count, each after a damaged page.
    const std::string hostile = HostileGranuleOgg(EncodeOggVorbis(NoisyOggTone(1, 12), 1, 22050));
    FuzzSeeds::Add("ogg-hostile-granules", Seed(0x08, hostile));
    FuzzSeeds::Add("ogg-hostile-granules-stream", Seed(0x09, hostile));
    FuzzSeeds::Add("mp3", Seed(0x0C, EncodeMp3(MakeSineTone(440, 0.5f, 8000, 1, 2000), 1, 8000, 16)));
    FuzzSeeds::Add("mp3-stream", Seed(0x0F, EncodeMp3(MakeSineTone(440, 0.5f, 22050, 2, 3000), 2, 22050, 32)));
    ModWriter mod;
    for (int i = 0; i < 32; ++i)
        mod.sampleData.push_back(int8_t(i * 8 - 128));
    mod.patterns.push_back({ModWriter::Note{0, 0, 428, 1}, ModWriter::Note{4, 1, 214, 1, 0xF, 1},
                            ModWriter::Note{8, 0, 0, 0, 0xD, 0}});
    FuzzSeeds::Add("mod", Seed(0x10, mod.Build()));
    FuzzSeeds::Add("mod-stream", Seed(0x11, mod.Build()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint8_t selector = input.Take<uint8_t>();
    std::string bytes = input.TakeRest();
    // An empty input or a lone selector byte leaves no sound to open, and ends here before the
    // system is made.
    if (bytes.empty())
        return 0;

    CreateSoundExInfo info{};
    info.cbsize = kCreateSoundExInfoSize;
    // The pointer passed below carries no size, so the length has to travel in this structure.
    info.length = uint32_t(bytes.size());
    // Selector 0x0F gives index 3 here (MPEG) and mode 3 below (stream with accurate time). Bits 5
    // to 7 are ignored, so 0x2F does the same.
    info.suggestedsoundtype = kTypes[(selector >> 2) & 7];
    info.decodebuffersize = 512;
    Sound* sound = nullptr;
    // Refusing the bytes is a normal outcome, not a fault. The local string holding them outlives
    // the release at the end, so an open sound may go on reading from it.
    if (OfflineSystem()->createSound(bytes.data(), kModes[selector & 3] | MODE_OPENMEMORY, &info, &sound) != OK)
        return 0;

    // The results of the length calls are not checked; if nothing is written, the zero makes the
    // lock below be skipped.
    unsigned int length = 0, bytesLength = 0;
    sound->getLength(&length, TIMEUNIT_PCM);
    sound->getLength(&bytesLength, TIMEUNIT_PCMBYTES);
    detail::SoundCore* core = static_cast<detail::SoundCore*>(sound);
    detail::PullFormat format = core->pullFormat();
    if (format.channels < 1 || format.channels > 2)
        __builtin_trap();
    // Room for 1024 frames of two channels, the most the format check above lets through.
    std::vector<float> block(2 * 1024);
    uint32_t position = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // The bound is tested before each pull, so the last one may run up to 1023 frames past it.
        // A short count does not end the loop; only the status or the bound does.
        while (position < kMaxFrames)
        {
            detail::PullStatus status;
            uint32_t n = core->pull(position, block.data(), 1024, &status);
            if (n > 1024)
                __builtin_trap();
            position += n;
            if (status != detail::PullStatus::Ok)
                break;
        }
        // Once round again from the start, as a loop does.
        core->pullSeek(0);
        // Must go back together with the seek, since each pull names the position it expects to
        // read from.
        position = 0;
    }

    void *first, *second;
    unsigned int firstLength, secondLength;
    // Asks for 64 bytes where one is left: with 400 bytes the lock starts at 399 and the first
    // part must be 1 long. The test for zero comes first because 0 - 1 would wrap to a huge
    // offset.
    if (bytesLength > 0 && sound->lock(bytesLength - 1, 64, &first, &second, &firstLength, &secondLength) == OK)
    {
        if (firstLength != 1)
            __builtin_trap();
        sound->unlock(first, second, firstLength, secondLength);
    }
    sound->release();
    return 0;
}
