// The software mixer: one block of output from every playing channel,
// resampled linearly from a 32.32 fixed-point position, through the group
// tree (each group with DSPs mixes into a buffer of its own; the others only
// scale what passes through them), into the master group's buffer.
#include "platform/audio/AudioSystemState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qaudio::detail
{

namespace
{

constexpr double kFixedOne = 4294967296.0;
constexpr float kHalfPi = 1.57079632679f;
constexpr double kMaxStepRatio = 512.0;

// Pan law: the centre plays at full level on both sides, and moving away
// fades the far side out on a quarter cosine (the near side stays at 1).
void PanGains(float pan, float* left, float* right)
{
    *left = pan <= 0.0f ? 1.0f : std::cos(pan * kHalfPi);
    *right = pan >= 0.0f ? 1.0f : std::cos(-pan * kHalfPi);
}

// A DSP that is switched on and has something to run.
bool Runs(const DSPImpl* dsp)
{
    return dsp->m_Active && !dsp->m_Bypass && dsp->m_Description.read;
}

bool Loops(const ChannelSlot& slot)
{
    return (slot.mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) != 0;
}

bool GrowWindow(ChannelSlot& slot, uint32_t frames)
{
    if (frames <= slot.windowCapacity)
        return true;
    uint32_t capacity = std::max(frames, slot.windowCapacity * 2);
    size_t bytes = sizeof(float) * capacity * static_cast<size_t>(std::max(slot.format.channels, 1));
    void* grown = KitRealloc(slot.window, bytes, MEMORY_NORMAL, "window");
    if (grown == nullptr)
        return false;
    slot.window = static_cast<float*>(grown);
    slot.windowCapacity = capacity;
    return true;
}

// Pulls source frames until the window holds `needed`, wrapping loops.
// False when a stream has nothing yet (the channel waits).
bool FillWindow(ChannelSlot& slot, uint32_t needed)
{
    const int channels = slot.format.channels;
    SoundCore* sound = slot.sound;
    int emptyPasses = 0;
    while (slot.windowFrames < needed && !slot.sourceEnded)
    {
        uint32_t ask = needed - slot.windowFrames;
        uint32_t length = slot.format.lengthFrames;
        bool knownLength = length != 0xFFFFFFFFu;
        if (knownLength)
        {
            if (slot.nextPull >= length)
                ask = 0;
            else
                ask = std::min(ask, length - slot.nextPull);
        }
        PullStatus status = PullStatus::Ok;
        uint32_t got = 0;
        if (ask > 0)
            got = sound->pull(slot.nextPull, slot.window + static_cast<size_t>(slot.windowFrames) * channels, ask,
                              &status);
        slot.windowFrames += got;
        slot.nextPull += got;
        if (status == PullStatus::NotReady)
            return false;
        bool atEnd = status == PullStatus::End || (knownLength && slot.nextPull >= length);
        if (!atEnd)
        {
            if (got == 0)
                return false;
            continue;
        }
        if (!Loops(slot) || (got == 0 && ++emptyPasses > 1))
        {
            slot.sourceEnded = true;
            break;
        }
        if (!knownLength)
            slot.loopLength = slot.nextPull;
        slot.nextPull = 0;
        if (slot.format.stream)
            sound->pullSeek(0);
    }
    return true;
}

#if defined(__SSE2__)
// The fractions of four positions from their low 32 bits. The halves convert
// exactly and their sum rounds once, so each lane equals the scalar loop's
// conversion of the same bits.
inline __m128 FractionsOf(__m128i low)
{
    __m128 high = _mm_cvtepi32_ps(_mm_srli_epi32(low, 16));
    __m128 rest = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0xFFFF)));
    __m128 whole = _mm_add_ps(_mm_mul_ps(high, _mm_set1_ps(65536.0f)), rest);
    return _mm_mul_ps(whole, _mm_set1_ps(1.0f / 4294967296.0f));
}

// Two adjacent floats (a frame and the next of a mono source) in the low lanes.
inline __m128 LoadPair(const float* at)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

inline void AddInto(float* dst, __m128 value)
{
    _mm_storeu_ps(dst, _mm_add_ps(_mm_loadu_ps(dst), value));
}

// The resampling loop four output frames at a time: the indices step in
// scalar registers, the fractions, the interpolation and the gains in vector
// lanes, with the same operations in the same order as the one-frame loop,
// so the output is the same to the bit. Reads no frame the one-frame loop
// would not. Answers how many frames it made (a multiple of four) and leaves
// the position after them.
template <int SrcCh, int OutCh>
unsigned int ResampleFours(const float* window, uint64_t& positionInOut, uint64_t step, float* dst,
                           unsigned int playable, float gainLeft, float gainRight)
{
    uint64_t position = positionInOut;
    const uint32_t stepLow = static_cast<uint32_t>(step);
    const uint32_t low = static_cast<uint32_t>(position);
    __m128i lows = _mm_setr_epi32(static_cast<int>(low), static_cast<int>(low + stepLow),
                                  static_cast<int>(low + 2 * stepLow), static_cast<int>(low + 3 * stepLow));
    const __m128i lowsStep = _mm_set1_epi32(static_cast<int>(4 * stepLow));
    const __m128 gains = OutCh == 2 ? _mm_setr_ps(gainLeft, gainRight, gainLeft, gainRight) : _mm_set1_ps(gainLeft);
    unsigned int k = 0;
    for (; k + 4 <= playable; k += 4)
    {
        const uint32_t i0 = static_cast<uint32_t>(position >> 32);
        const uint32_t i1 = static_cast<uint32_t>((position + step) >> 32);
        const uint32_t i2 = static_cast<uint32_t>((position + 2 * step) >> 32);
        const uint32_t i3 = static_cast<uint32_t>((position + 3 * step) >> 32);
        position += 4 * step;
        const __m128 fraction = FractionsOf(lows);
        lows = _mm_add_epi32(lows, lowsStep);
        if constexpr (SrcCh == 1)
        {
            __m128 pairs01 = _mm_movelh_ps(LoadPair(window + i0), LoadPair(window + i1));
            __m128 pairs23 = _mm_movelh_ps(LoadPair(window + i2), LoadPair(window + i3));
            __m128 a = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
            __m128 b = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
            __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fraction));
            if constexpr (OutCh == 2)
            {
                AddInto(dst + 2 * k, _mm_mul_ps(_mm_unpacklo_ps(v, v), gains));
                AddInto(dst + 2 * k + 4, _mm_mul_ps(_mm_unpackhi_ps(v, v), gains));
            }
            else
                AddInto(dst + k, _mm_mul_ps(v, gains));
        }
        else
        {
            // Each load holds a frame and the next: left, right, next left, next right.
            __m128 x0 = _mm_loadu_ps(window + 2 * static_cast<size_t>(i0));
            __m128 x1 = _mm_loadu_ps(window + 2 * static_cast<size_t>(i1));
            __m128 x2 = _mm_loadu_ps(window + 2 * static_cast<size_t>(i2));
            __m128 x3 = _mm_loadu_ps(window + 2 * static_cast<size_t>(i3));
            __m128 a01 = _mm_movelh_ps(x0, x1);
            __m128 b01 = _mm_movehl_ps(x1, x0);
            __m128 a23 = _mm_movelh_ps(x2, x3);
            __m128 b23 = _mm_movehl_ps(x3, x2);
            __m128 v01 = _mm_add_ps(a01, _mm_mul_ps(_mm_sub_ps(b01, a01), _mm_unpacklo_ps(fraction, fraction)));
            __m128 v23 = _mm_add_ps(a23, _mm_mul_ps(_mm_sub_ps(b23, a23), _mm_unpackhi_ps(fraction, fraction)));
            AddInto(dst + 2 * k, _mm_mul_ps(v01, gains));
            AddInto(dst + 2 * k + 4, _mm_mul_ps(v23, gains));
        }
    }
    positionInOut = position;
    return k;
}
#endif

// Mixes n frames from the window into dst (OutCh interleaved) at the given
// gains; answers how many frames it produced before the source ran out.
template <int SrcCh, int OutCh>
unsigned int Resample(const float* window, uint32_t valid, bool ended, uint64_t& positionInOut, uint64_t step,
                      float* dst, unsigned int n, float gainLeft, float gainRight)
{
    // A local position: the stores into dst could otherwise alias it (the
    // engine builds without strict aliasing) and pin it to memory.
    uint64_t position = positionInOut;
    constexpr float kToFraction = 1.0f / 4294967296.0f;
    // Past the last valid frame of an ended source nothing more is made:
    // work out how many frames come before it so the loop needs no test.
    unsigned int playable = n;
    if (ended)
    {
        uint64_t limit = static_cast<uint64_t>(valid) << 32;
        uint64_t before = position >= limit ? 0 : (step == 0 ? n : (limit - position + step - 1) / step);
        playable = static_cast<unsigned int>(std::min<uint64_t>(before, n));
    }
    unsigned int k = 0;
#if defined(__SSE2__)
    if constexpr (SrcCh == 1 || OutCh == 2)
        k = ResampleFours<SrcCh, OutCh>(window, position, step, dst, playable, gainLeft, gainRight);
#endif
    for (; k < playable; ++k)
    {
        uint32_t i = static_cast<uint32_t>(position >> 32);
        float fraction = static_cast<float>(position & 0xFFFFFFFFu) * kToFraction;
        if constexpr (SrcCh == 1)
        {
            float a = window[i];
            float v = a + (window[i + 1] - a) * fraction;
            if constexpr (OutCh == 2)
            {
                dst[2 * k] += v * gainLeft;
                dst[2 * k + 1] += v * gainRight;
            }
            else
                dst[k] += v * gainLeft;
        }
        else
        {
            float l0 = window[2 * i];
            float r0 = window[2 * i + 1];
            float l = l0 + (window[2 * i + 2] - l0) * fraction;
            float r = r0 + (window[2 * i + 3] - r0) * fraction;
            if constexpr (OutCh == 2)
            {
                dst[2 * k] += l * gainLeft;
                dst[2 * k + 1] += r * gainRight;
            }
            else
                dst[k] += (l + r) * 0.5f * gainLeft;
        }
        position += step;
    }
    positionInOut = position;
    return playable;
}

// Resample for the source's and the output's channel counts.
unsigned int MixFrames(int sourceChannels, int outCh, const float* frames, uint32_t valid, bool ended,
                       uint64_t& position, uint64_t step, float* dst, unsigned int n, float gainLeft, float gainRight)
{
    if (sourceChannels == 1)
        return outCh == 2 ? Resample<1, 2>(frames, valid, ended, position, step, dst, n, gainLeft, gainRight)
                          : Resample<1, 1>(frames, valid, ended, position, step, dst, n, gainLeft, gainRight);
    return outCh == 2 ? Resample<2, 2>(frames, valid, ended, position, step, dst, n, gainLeft, gainRight)
                      : Resample<2, 1>(frames, valid, ended, position, step, dst, n, gainLeft, gainRight);
}

void PrepareGroups(GroupImpl* group, GroupImpl* parent, unsigned int frames, int outputChannels)
{
    bool activeChain = false;
    for (DSPImpl* dsp : group->m_Chain)
        activeChain = activeChain || Runs(dsp);
    group->m_Buffered = parent == nullptr || activeChain || group->m_History.enabled();
    group->m_PausedPath = group->m_Paused || (parent && parent->m_PausedPath);
    float volume = group->m_Mute ? 0.0f : group->m_Volume;
    if (group->m_Buffered)
    {
        group->m_Target = group;
        group->m_InGain = 1.0f;
        std::memset(group->m_Buffer, 0, sizeof(float) * frames * outputChannels);
    }
    else
    {
        group->m_Target = parent->m_Target;
        group->m_InGain = volume * (parent->m_Buffered ? 1.0f : parent->m_InGain);
    }
    for (GroupImpl* child : group->m_Children)
        PrepareGroups(child, group, frames, outputChannels);
}

} // namespace

void SystemImpl::mixBlock(float* out, unsigned int frames)
{
    const int outCh = m_OutputChannels;
    const uint64_t clock = m_Clock.load();
    PrepareGroups(m_Master, nullptr, frames, outCh);
    prepareReverb(frames);
    // Channels left hanging under a group that is in no tree (a group made
    // before a close) go nowhere.
    for (int index = 0; index < m_MaxChannels; ++index)
    {
        ChannelSlot& slot = m_Slots[index];
        if (!slot.inUse || slot.paused)
            continue;
        GroupImpl* group = slot.group;
        bool inTree = false;
        for (GroupImpl* g = group; g; g = g->m_Parent)
            inTree = inTree || g == m_Master;
        if (!inTree || group->m_PausedPath)
            continue;

        unsigned int first = 0;
        unsigned int last = frames;
        bool endsHere = false;
        if (slot.hasStartDelay && slot.startClock > clock)
        {
            if (slot.startClock >= clock + frames)
                continue;
            first = static_cast<unsigned int>(slot.startClock - clock);
        }
        if (slot.hasEndDelay)
        {
            if (slot.endClock <= clock + first)
            {
                freeSlot(index);
                continue;
            }
            if (slot.endClock < clock + frames)
            {
                last = static_cast<unsigned int>(slot.endClock - clock);
                endsHere = true;
            }
        }
        unsigned int count = last - first;

        float gain = slot.mute ? 0.0f : slot.volume * group->m_InGain;
        float pan = slot.pan;
        float pitch = 1.0f;
        if (slot.mode & MODE_3D)
        {
            gain *= 1.0f + (slot.gain3D - 1.0f) * slot.panLevel;
            pan = slot.pan + (slot.pan3D - slot.pan) * slot.panLevel;
            pitch = slot.doppler;
        }
        float gainLeft = gain;
        float gainRight = gain;
        if (outCh == 2)
        {
            float left, right;
            PanGains(pan, &left, &right);
            gainLeft *= left;
            gainRight *= right;
        }

        // With a history the channel's own output is kept apart first.
        float* target = group->m_Target->m_Buffer + static_cast<size_t>(first) * outCh;
        float* dst = target;
        // The reverb send: the channel's output by its room level.
        const float send = m_ReverbWeight > 0.0f && slot.reverb.Room > -10000
                               ? float(std::pow(10.0, std::min(slot.reverb.Room, 0) / 2000.0))
                               : 0.0f;
        if (slot.history.enabled() || send > 0.0f)
        {
            dst = m_DSPScratch;
            std::memset(dst, 0, sizeof(float) * count * outCh);
        }

        bool ended = false;
        unsigned int produced = count;
        if (slot.dsp)
        {
            DSPImpl* dsp = slot.dsp;
            // A DSP played as a sound makes its frames from silence.
            float* made = m_VoiceScratch;
            std::memset(made, 0, sizeof(float) * count * outCh);
            if (Runs(dsp))
                dsp->m_Description.read(&dsp->m_State, made, made, count, outCh, outCh);
            for (unsigned int k = 0; k < count; ++k)
            {
                if (outCh == 2)
                {
                    dst[2 * k] += made[2 * k] * gainLeft;
                    dst[2 * k + 1] += made[2 * k + 1] * gainRight;
                }
                else
                    dst[k] += made[k] * gainLeft;
            }
        }
        else if (slot.sound && slot.frequency > 0.0f && slot.format.frequency > 0.0f)
        {
            double ratio = static_cast<double>(slot.frequency) * pitch / m_SampleRate;
            // Far past any real pitch: keeps the 32.32 step and the block's
            // last position inside 64 bits and the window a few megabytes.
            ratio = std::min(ratio, kMaxStepRatio);
            uint64_t step = static_cast<uint64_t>(ratio * kFixedOne);
            uint64_t lastPosition = slot.position + step * (count > 0 ? count - 1 : 0);
            uint32_t needed = static_cast<uint32_t>(lastPosition >> 32) + 2;
            const float* lent = slot.format.stream ? nullptr : slot.sound->pullFrames();
            if (lent && static_cast<uint64_t>(slot.windowBase) + needed <= slot.format.lengthFrames)
            {
                // The block lies inside the sample: read its frames in place.
                // What the window held are the same frames, so it is dropped.
                int channels = slot.format.channels;
                const float* frames = lent + static_cast<size_t>(slot.windowBase) * channels;
                produced = MixFrames(channels, outCh, frames, needed, false, slot.position, step, dst, count,
                                     gainLeft, gainRight);
                uint32_t consumed = static_cast<uint32_t>(slot.position >> 32);
                slot.windowBase += consumed;
                slot.position -= static_cast<uint64_t>(consumed) << 32;
                if (slot.windowBase >= slot.format.lengthFrames)
                    slot.windowBase -= slot.format.lengthFrames;
                slot.windowFrames = 0;
                slot.nextPull = slot.windowBase;
                slot.sourceEnded = false;
            }
            else
            {
                if (!GrowWindow(slot, needed + 1))
                    continue;
                if (!FillWindow(slot, needed))
                    continue; // nothing yet: silence, same position, asked again next block
                uint32_t valid = slot.windowFrames;
                if (slot.sourceEnded && valid < needed)
                    std::memset(slot.window + static_cast<size_t>(valid) * slot.format.channels, 0,
                                sizeof(float) * (needed - valid) * slot.format.channels);
                produced = MixFrames(slot.format.channels, outCh, slot.window, valid, slot.sourceEnded, slot.position,
                                     step, dst, count, gainLeft, gainRight);
                ended = produced < count;
                // Drop the frames the position has passed.
                uint32_t consumed = std::min(static_cast<uint32_t>(slot.position >> 32), slot.windowFrames);
                if (consumed > 0)
                {
                    int channels = slot.format.channels;
                    std::memmove(slot.window, slot.window + static_cast<size_t>(consumed) * channels,
                                 sizeof(float) * (slot.windowFrames - consumed) * channels);
                    slot.windowFrames -= consumed;
                    slot.position -= static_cast<uint64_t>(consumed) << 32;
                    uint32_t length = slot.format.lengthFrames != 0xFFFFFFFFu ? slot.format.lengthFrames : slot.loopLength;
                    uint64_t base = static_cast<uint64_t>(slot.windowBase) + consumed;
                    slot.windowBase = static_cast<uint32_t>(length > 0 ? base % length : base);
                }
            }
        }

        if (dst != target)
        {
            for (size_t i = 0; i < static_cast<size_t>(count) * outCh; ++i)
                target[i] += dst[i];
            if (send > 0.0f)
            {
                float* into = m_ReverbSend + static_cast<size_t>(first) * outCh;
                for (size_t i = 0; i < static_cast<size_t>(count) * outCh; ++i)
                    into[i] += dst[i] * send;
            }
            if (slot.history.enabled())
                slot.history.record(dst, count);
        }
        if (ended || endsHere)
            freeSlot(index);
    }

    // Groups, children first: chains, then volume, then into the parent.
    struct Walk
    {
        static void Run(SystemImpl* system, GroupImpl* group, GroupImpl* parent, unsigned int frames, int outCh)
        {
            for (GroupImpl* child : group->m_Children)
                Run(system, child, group, frames, outCh);
            if (!group->m_Buffered)
                return;
            size_t values = static_cast<size_t>(frames) * outCh;
            float* buffer = group->m_Buffer;
            // The chain runs from its tail to its head (the DSP added last).
            for (auto it = group->m_Chain.rbegin(); it != group->m_Chain.rend(); ++it)
            {
                DSPImpl* dsp = *it;
                if (!Runs(dsp))
                    continue;
                float* result = system->m_DSPScratch;
                std::memcpy(result, buffer, sizeof(float) * values);
                dsp->m_Description.read(&dsp->m_State, buffer, result, frames, outCh, outCh);
                std::memcpy(buffer, result, sizeof(float) * values);
            }
            float volume = group->m_Mute ? 0.0f : group->m_Volume;
            if (volume != 1.0f)
                for (size_t i = 0; i < values; ++i)
                    buffer[i] *= volume;
            if (group->m_History.enabled())
                group->m_History.record(buffer, frames);
            if (parent == nullptr)
                return;
            float* into = parent->m_Target->m_Buffer;
            float gain = parent->m_Buffered ? 1.0f : parent->m_InGain;
            for (size_t i = 0; i < values; ++i)
                into[i] += buffer[i] * gain;
        }
    };
    Walk::Run(this, m_Master, nullptr, frames, outCh);
    mixReverb(m_Master->m_Buffer, frames);
    std::memcpy(out, m_Master->m_Buffer, sizeof(float) * frames * outCh);
    advanceRecordings(clock + frames);
    m_Clock.store(clock + frames);
}

} // namespace qaudio::detail
