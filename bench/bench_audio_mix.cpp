// The audio kit's mixer: 32 voices (mixed rates, pitches and channel
// counts, half of them 3D with a rolloff callback) through the engine's
// routing groups and each source's own dry and wet groups, mixing 1 s of
// 44.1 kHz stereo offline. The baseline is the sum of the same voices'
// buffers resampled beforehand, with the same gains (kit_over_resampled_sum);
// a plain loop that resamples the in-memory buffers linearly while it sums is
// reported beside it (kit_over_plain), as the cost the resampling adds.
//
// Script filters: a 1024-frame stereo block through 1 and 4 behaviours'
// OnAudioFilterRead on the engine's filter path (the kit's read callback of
// each behaviour's filter: its checks, the thread attach, the pieces and the
// copies into and out of the shared managed array), against the raw baseline:
// mono_runtime_invoke of the same methods with the same copies from a plain
// loop (filter_over_invoke), and the managed bytes 10,000 blocks add.
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "platform/audio/AudioKit.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoScript.h"
#include "testing/AudioTestSound.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace qaudio;

namespace
{
constexpr int kRate = 44100;
constexpr int kFrames = kRate; // one second
constexpr int kVoices = 32;
constexpr unsigned int kBlock = 1024;
constexpr float kHalfPi = 1.57079632679f;

struct Voice
{
    int channels;
    float soundRate;
    float pitch;
    bool threeD;
    float volume;
    float pan;
    Vector position;
    int route; // 0..3: FX_IgnoreVol, FX_UseVol, NoFX_IgnoreVol, NoFX_UseVol
    std::vector<float> frames;
};

float RolloffGain(float distance)
{
    return distance <= 1.0f ? 1.0f : 1.0f / distance;
}

float BenchRolloff(Channel*, float distance)
{
    return RolloffGain(distance);
}

std::vector<Voice> MakeVoices()
{
    const float rates[] = {22050.0f, 32000.0f, 44100.0f, 48000.0f};
    const float pitches[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 0.9f, 1.1f};
    std::vector<Voice> voices;
    for (int v = 0; v < kVoices; ++v)
    {
        Voice voice;
        voice.channels = v % 3 == 0 ? 2 : 1;
        voice.soundRate = rates[v % 4];
        voice.pitch = pitches[v % 8];
        voice.threeD = v % 2 == 0;
        voice.volume = 0.2f + 0.02f * v;
        voice.pan = voice.threeD ? 0.0f : -0.8f + 0.05f * v;
        voice.position = {static_cast<float>(v % 5) - 2.0f, 0.0f, 1.0f + v};
        voice.route = v % 4;
        // Three seconds of a tone, so that no voice loops within the second.
        size_t length = static_cast<size_t>(voice.soundRate * 3.0f * voice.pitch) + 4;
        voice.frames.resize(length * voice.channels);
        for (size_t i = 0; i < voice.frames.size(); ++i)
            voice.frames[i] = 0.5f * std::sin(0.01f * static_cast<float>(i) * (1 + v % 7));
        voices.push_back(std::move(voice));
    }
    return voices;
}

// The engine's routing tree: what the audio manager builds at start-up.
struct Routing
{
    ChannelGroup* groups[4];
};

Routing BuildRouting(System* system)
{
    Routing routing{};
    const char* names[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    for (int i = 0; i < 4; ++i)
        system->createChannelGroup(names[i], &routing.groups[i]);
    master->addGroup(routing.groups[0]);
    routing.groups[0]->addGroup(routing.groups[1]);
    master->addGroup(routing.groups[2]);
    routing.groups[2]->addGroup(routing.groups[3]);
    routing.groups[1]->setVolume(0.8f);
    routing.groups[3]->setVolume(0.8f);
    return routing;
}

// What the kit's gains come to for a voice, worked out the way the plain
// loop needs them: channel × groups × 3D, then the pan law.
void VoiceGains(const Voice& voice, float* left, float* right)
{
    float gain = voice.volume * (voice.route % 2 == 1 ? 0.8f : 1.0f);
    float pan = voice.pan;
    if (voice.threeD)
    {
        const Vector& p = voice.position;
        float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        gain *= RolloffGain(distance);
        pan = p.x / distance;
    }
    *left = gain * (pan <= 0.0f ? 1.0f : std::cos(pan * kHalfPi));
    *right = gain * (pan >= 0.0f ? 1.0f : std::cos(-pan * kHalfPi));
}

void PlainMix(const std::vector<Voice>& voices, std::vector<float>& out, std::vector<uint64_t>& positions);

// The kit with the voices playing through the routing tree, offline.
class KitMix
{
public:
    explicit KitMix(const std::vector<Voice>& voices) : m_Voices(voices)
    {
        System_Create(&m_System);
        m_System->setOutput(OUTPUTTYPE_NOSOUND_NRT);
        m_System->setSoftwareFormat(kRate, SOUND_FORMAT_PCM16, 2, 2, DSP_RESAMPLER_LINEAR);
        m_System->setDSPBufferSize(kBlock, 4);
        m_System->init(100, INIT_NORMAL, nullptr);
        m_System->set3DRolloffCallback(BenchRolloff);
        Vector origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        m_System->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
        Routing routing = BuildRouting(m_System);
        for (const Voice& voice : voices)
        {
            Mode mode = MODE_LOOP_OFF | (voice.threeD ? MODE_3D | MODE_3D_CUSTOMROLLOFF : MODE_2D);
            m_Sounds.push_back(
                AudioTestSound::Create(m_System, voice.frames, voice.channels, voice.soundRate, false, mode));
            // Each source's own dry group under its wet group, as sources hang them.
            ChannelGroup* dry = nullptr;
            ChannelGroup* wet = nullptr;
            m_System->createChannelGroup("Dry Group", &dry);
            m_System->createChannelGroup("Wet Group", &wet);
            wet->addGroup(dry);
            routing.groups[voice.route]->addGroup(wet);
            m_DryGroups.push_back(dry);
        }
        Start();
    }

    ~KitMix() { m_System->release(); }

    // Every voice from its start.
    void Start()
    {
        for (Channel* channel : m_Channels)
            channel->stop();
        m_Channels.clear();
        for (size_t v = 0; v < m_Voices.size(); ++v)
        {
            const Voice& voice = m_Voices[v];
            Channel* channel = nullptr;
            m_System->playSound(CHANNEL_FREE, m_Sounds[v], true, &channel);
            channel->setFrequency(voice.soundRate * voice.pitch);
            channel->setVolume(voice.volume);
            channel->setPan(voice.pan);
            channel->setChannelGroup(m_DryGroups[v]);
            if (voice.threeD)
                channel->set3DAttributes(&voice.position, nullptr);
            channel->setPaused(false);
            m_Channels.push_back(channel);
        }
    }

    // One second, as a frame of the game would leave it to the mixer.
    const float* MixOneSecond()
    {
        m_System->update();
        m_System->render(kFrames);
        const float* out = nullptr;
        m_System->getRenderedOutput(&out, nullptr, nullptr);
        return out;
    }

private:
    const std::vector<Voice>& m_Voices;
    System* m_System = nullptr;
    std::vector<AudioTestSound*> m_Sounds;
    std::vector<ChannelGroup*> m_DryGroups;
    std::vector<Channel*> m_Channels;
};

void BM_KitMix32Voices(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    KitMix kit(voices);
    // The kit must mix what the plain loop mixes: the largest difference
    // over the second is reported.
    {
        const float* mixed = kit.MixOneSecond();
        std::vector<float> plain(kFrames * 2);
        std::vector<uint64_t> positions(kVoices);
        PlainMix(voices, plain, positions);
        double difference = 0.0;
        for (size_t i = 0; i < plain.size(); ++i)
            difference = std::max(difference, static_cast<double>(std::fabs(plain[i] - mixed[i])));
        state.counters["max_difference"] = difference;
        kit.Start();
    }
    int runs = 0;
    for (auto _ : state)
    {
        // Restart the voices now and then so that none runs out.
        if (++runs % 2 == 0)
        {
            state.PauseTiming();
            kit.Start();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(kit.MixOneSecond()[kFrames - 1]);
    }
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_KitMix32Voices)->Unit(benchmark::kMillisecond);

// The same voices, resampled linearly from a 32.32 position with the same
// gains, summed in blocks by one plain loop per voice.
void PlainMix(const std::vector<Voice>& voices, std::vector<float>& out, std::vector<uint64_t>& positions)
{
    std::fill(positions.begin(), positions.end(), 0);
    for (int first = 0; first < kFrames; first += kBlock)
    {
        int count = std::min<int>(kBlock, kFrames - first);
        float* block = out.data() + static_cast<size_t>(first) * 2;
        std::fill(block, block + count * 2, 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const Voice& voice = voices[v];
            float left, right;
            VoiceGains(voice, &left, &right);
            uint64_t step =
                static_cast<uint64_t>(static_cast<double>(voice.soundRate * voice.pitch) / kRate * 4294967296.0);
            uint64_t position = positions[v];
            const float* w = voice.frames.data();
            for (int k = 0; k < count; ++k)
            {
                size_t i = position >> 32;
                float f = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
                if (voice.channels == 1)
                {
                    float x = w[i] + (w[i + 1] - w[i]) * f;
                    block[2 * k] += x * left;
                    block[2 * k + 1] += x * right;
                }
                else
                {
                    float l = w[2 * i] + (w[2 * i + 2] - w[2 * i]) * f;
                    float r = w[2 * i + 1] + (w[2 * i + 3] - w[2 * i + 1]) * f;
                    block[2 * k] += l * left;
                    block[2 * k + 1] += r * right;
                }
                position += step;
            }
            positions[v] = position;
        }
    }
}

void BM_PlainResampleAndSum32Voices(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    std::vector<float> out(kFrames * 2);
    std::vector<uint64_t> positions(kVoices);
    for (auto _ : state)
    {
        PlainMix(voices, out, positions);
        benchmark::DoNotOptimize(out[kFrames * 2 - 1]);
    }
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainResampleAndSum32Voices)->Unit(benchmark::kMillisecond);

// The voices resampled (stereo) before the clock starts, and their gains.
struct ResampledVoices
{
    std::vector<std::vector<float>> frames;
    std::vector<float> gains;
};

ResampledVoices ResampleVoices(const std::vector<Voice>& voices)
{
    ResampledVoices resampled{std::vector<std::vector<float>>(kVoices, std::vector<float>(kFrames * 2)),
                              std::vector<float>(kVoices * 2)};
    for (int v = 0; v < kVoices; ++v)
    {
        const Voice& voice = voices[v];
        VoiceGains(voice, &resampled.gains[2 * v], &resampled.gains[2 * v + 1]);
        double step = static_cast<double>(voice.soundRate * voice.pitch) / kRate;
        for (int k = 0; k < kFrames; ++k)
        {
            double p = k * step;
            size_t i = static_cast<size_t>(p);
            float f = static_cast<float>(p - i);
            for (int c = 0; c < 2; ++c)
            {
                int src = voice.channels == 2 ? c : 0;
                const float* w = voice.frames.data();
                float a = w[i * voice.channels + src];
                float b = w[(i + 1) * voice.channels + src];
                resampled.frames[v][2 * k + c] = a + (b - a) * f;
            }
        }
    }
    return resampled;
}

void SumResampled(const ResampledVoices& resampled, std::vector<float>& out)
{
    std::fill(out.begin(), out.end(), 0.0f);
    for (int v = 0; v < kVoices; ++v)
    {
        const float* in = resampled.frames[v].data();
        float left = resampled.gains[2 * v], right = resampled.gains[2 * v + 1];
        for (int k = 0; k < kFrames; ++k)
        {
            out[2 * k] += in[2 * k] * left;
            out[2 * k + 1] += in[2 * k + 1] * right;
        }
    }
}

void BM_PlainSumOfResampledBuffers32Voices(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    const ResampledVoices resampled = ResampleVoices(voices);
    std::vector<float> out(kFrames * 2);
    for (auto _ : state)
    {
        SumResampled(resampled, out);
        benchmark::DoNotOptimize(out[kFrames * 2 - 1]);
    }
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainSumOfResampledBuffers32Voices)->Unit(benchmark::kMillisecond);

} // namespace

namespace
{
// The mixes timed back to back in each iteration, so that a busy machine
// slows them alike: the ratios of their sums are the figures to read.
void BM_KitOverPlainLoop32Voices(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    KitMix kit(voices);
    const ResampledVoices resampled = ResampleVoices(voices);
    std::vector<float> plain(kFrames * 2);
    std::vector<float> summed(kFrames * 2);
    std::vector<uint64_t> positions(kVoices);
    double kitSeconds = 0.0;
    double plainSeconds = 0.0;
    double sumSeconds = 0.0;
    for (auto _ : state)
    {
        kit.Start();
        kitSeconds += SecondsFor([&] { benchmark::DoNotOptimize(kit.MixOneSecond()[kFrames - 1]); });
        plainSeconds += SecondsFor([&] {
            PlainMix(voices, plain, positions);
            benchmark::DoNotOptimize(plain[kFrames * 2 - 1]);
        });
        sumSeconds += SecondsFor([&] {
            SumResampled(resampled, summed);
            benchmark::DoNotOptimize(summed[kFrames * 2 - 1]);
        });
    }
    state.counters["kit_over_resampled_sum"] = kitSeconds / sumSeconds;
    state.counters["kit_over_plain"] = kitSeconds / plainSeconds;
    state.counters["kit_x_realtime"] = state.iterations() / kitSeconds;
}
BENCHMARK(BM_KitOverPlainLoop32Voices)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

namespace
{
constexpr int kFilterFrames = 1024;
constexpr int kFilterValues = kFilterFrames * 2;
constexpr int kMostFilters = 4;
constexpr int kCountedBlocks = 10000;

struct FilterWorld
{
    qaudio::DSPState states[kMostFilters];
    MonoObject* instances[kMostFilters];
    MonoMethod* method = nullptr;
    MonoArray* array = nullptr;
};

// Four behaviours with the fixture's halving filter on one game object, each
// filter's kit DSP made by an offline audio manager.
FilterWorld* StartFilterWorld()
{
    static FilterWorld world;
    static bool started = false, ready = false;
    if (started)
        return ready ? &world : nullptr;
    started = true;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClass_MonoBehaviour();
    RegisterAudioClassCallbacks(nullptr);
    RegisterAllClasses();
    InitializeAllClasses();
    BuildComponentRequirementTable();
    BuildMessageHandlerTable();
    if (!StartBenchScriptingRuntime())
        return nullptr;
    MonoManager* scripts = LoadBenchFixtureAssembly("BehaviourFixture.dll");
    MonoClass* filterClass =
        scripts != nullptr ? scripts->FindClass("BehaviourFixture.dll", "BehaviourFixtures", "HalvingAudioFilter") : nullptr;
    if (filterClass == nullptr)
        return nullptr;
    AudioManager::SetKitOutput(qaudio::OUTPUTTYPE_NOSOUND_NRT);
    auto* audio = static_cast<AudioManager*>(Object::CreateByClassID(kClassAudioManager, 0, kMemBaseObject, 0));
    SetGlobalManagerSlot(kAudioManagerSlot, audio);
    audio->AwakeAfterLoad(kDidLoadFromDisk);
    if (!audio->IsKitStarted())
        return nullptr;
    Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    gameObject->ResetToDefaults();
    AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
    gameObject->Activate();
    for (int i = 0; i < kMostFilters; ++i)
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(AddComponentByClassID(
            *gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(filterClass), nullptr));
        if (behaviour == nullptr)
            return nullptr;
        behaviour->SetAudioFilterBypass(false);
        auto* filter = static_cast<AudioCustomFilter*>(behaviour->AudioFilter());
        qaudio::DSP* dsp = filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
        if (dsp == nullptr)
            return nullptr;
        world.states[i] = qaudio::DSPState{dsp, nullptr, 0};
        world.instances[i] = behaviour->GetInstance();
        world.method = behaviour->GetAudioFilterReadMethod();
    }
    world.array = mono_array_new(mono_domain_get(), mono_get_single_class(), kFilterValues);
    mono_gchandle_new(reinterpret_cast<MonoObject*>(world.array), true);
    ready = world.method != nullptr;
    return ready ? &world : nullptr;
}

void EngineFilterBlock(FilterWorld& world, int filters, float*& block, float*& scratch)
{
    for (int i = 0; i < filters; ++i)
    {
        AudioCustomFilter::ReadCallback(&world.states[i], block, scratch, kFilterFrames, 2, 2);
        std::swap(block, scratch);
    }
}

void InvokeFilterBlock(FilterWorld& world, int filters, float*& block, float*& scratch)
{
    float* elements = mono_array_addr(world.array, float, 0);
    int channels = 2;
    void* arguments[] = {world.array, &channels};
    for (int i = 0; i < filters; ++i)
    {
        std::memcpy(elements, block, sizeof(float) * kFilterValues);
        MonoObject* exception = nullptr;
        mono_runtime_invoke(world.method, world.instances[i], arguments, &exception);
        if (exception == nullptr)
            std::memcpy(scratch, elements, sizeof(float) * kFilterValues);
        std::swap(block, scratch);
    }
}

// Blocks between refills: 4 filters halve a block 4 times, and 25 such
// blocks stay well clear of subnormal floats (2^-126), whose slow arithmetic
// both sides would share and so hide what the engine path adds.
constexpr int kBlocksPerFill = 25;

// Each path, from a fresh block, must leave it halved once per filter: a
// path that skipped the script (a bypassed or refused call) would time no work.
bool BothPathsHalve(FilterWorld& world, int filters)
{
    std::vector<float> a(kFilterValues, 0.25f), b(kFilterValues);
    const float expected = std::ldexp(0.25f, -filters);
    for (auto* path : {&EngineFilterBlock, &InvokeFilterBlock})
    {
        std::fill(a.begin(), a.end(), 0.25f);
        float *block = a.data(), *scratch = b.data();
        path(world, filters, block, scratch);
        if (!std::all_of(block, block + kFilterValues, [&](float x) { return x == expected; }))
            return false;
    }
    return true;
}

void BM_ScriptFiltersOverInvokeLoop(benchmark::State& state)
{
    FilterWorld* world = StartFilterWorld();
    if (world == nullptr)
    {
        state.SkipWithError("the managed runtime, the fixture or the offline kit is not available");
        return;
    }
    const int filters = int(state.range(0));
    if (!BothPathsHalve(*world, filters))
    {
        state.SkipWithError("a path did not run the script filters on the block");
        return;
    }
    std::vector<float> engineA(kFilterValues), engineB(kFilterValues), rawA(kFilterValues), rawB(kFilterValues);
    float *engineBlock = nullptr, *engineScratch = nullptr, *rawBlock = nullptr, *rawScratch = nullptr;
    const auto refill = [&] {
        std::fill(engineA.begin(), engineA.end(), 0.25f);
        std::fill(rawA.begin(), rawA.end(), 0.25f);
        engineBlock = engineA.data(), engineScratch = engineB.data();
        rawBlock = rawA.data(), rawScratch = rawB.data();
    };
    double engineSeconds = 0.0, invokeSeconds = 0.0;
    for (auto _ : state)
        for (int round = 0; round < 100 / kBlocksPerFill; ++round)
        {
            refill();
            engineSeconds += SecondsFor([&] {
                for (int b = 0; b < kBlocksPerFill; ++b)
                    EngineFilterBlock(*world, filters, engineBlock, engineScratch);
            });
            invokeSeconds += SecondsFor([&] {
                for (int b = 0; b < kBlocksPerFill; ++b)
                    InvokeFilterBlock(*world, filters, rawBlock, rawScratch);
            });
        }
    refill();
    const int64_t before = mono_gc_get_used_size();
    for (int b = 0; b < kCountedBlocks; ++b)
        EngineFilterBlock(*world, filters, engineBlock, engineScratch);
    state.counters["filter_over_invoke"] = invokeSeconds > 0.0 ? engineSeconds / invokeSeconds : 0.0;
    state.counters["managed_bytes_per_10000_blocks"] = double(mono_gc_get_used_size() - before);
}
BENCHMARK(BM_ScriptFiltersOverInvokeLoop)->Arg(1)->Arg(kMostFilters)->Unit(benchmark::kMillisecond);
} // namespace
