// The kit's built-in effects (createDSPByType), our own designs:
// - low-pass (3) and high-pass (5): one RBJ biquad per output channel;
//   parameter 0 the cutoff in Hz (10..22000, kept below the Nyquist
//   frequency), parameter 1 the resonance 1..10, Q = resonance / sqrt(2), so
//   the default 1 is a Butterworth response (flat pass band, -3 dB at the cutoff).
// - echo (6): a delay line per channel; 0 delay in ms (10..5000), 1 decay
//   (0..1), 2 unused, 3 dry mix, 4 wet mix. The line holds decay × (input +
//   what came out of it), so the n-th repeat has gain wet × decay^n.
// - distortion (8): 0 level (0..1): tanh(k·x) / tanh(k) with k = 20 × level,
//   an odd curve (odd harmonics); level 0 passes the input on.
// - chorus (12): 0 dry, 1..3 the three taps' wet mixes, 4 delay in ms
//   (0.1..100), 5 rate in Hz (0..20), 6 depth (0..1); tap i reads the input
//   delayed by delay × (1 + depth × sin(phase + i × 120°)), linearly interpolated.
// - SFX reverb (17): four feedback combs and two all-passes per channel
//   (Schroeder's layout). 0 dry level, 1 room, 2 room HF, 12 room LF, 5
//   reflections level and 7 reverb level in millibels (gain 10^(mB / 2000));
//   3 decay time (s) sets the combs' feedback for -60 dB after it, 4 the HF
//   decay ratio a one-pole damping inside them, 6 and 8 the reflections' and
//   the tail's delays (s), 9 diffusion the all-passes' gain, 10 density the
//   comb spacing; 11 and 13 (reference frequencies) are kept.
// Every buffer is allocated at creation for the system's rate and two
// channels; reads index them modulo their size, so a block of any length
// (and a DSP read in place) stays inside them.
#include "platform/audio/AudioKitSystem.h"
#include "platform/audio/AudioSystemState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace qaudio
{
namespace detail
{
namespace
{
// Provides sample-by-sample audio effects behind one small interface, and the shared reverb bus
// that 3D reverb zones steer. For a DSP, createDSPByType builds an effect, allocates its buffers
// and hangs it on the unit's plugindata; EffectRead then feeds it one interleaved frame at a time.
// For zones, prepareReverb blends the properties of those near the listener into the bus, and
// mixReverb runs the bus over the send buffer and adds the result to the output. An effect must be
// allocated before it processes, and released before it is deleted, because its destructor doesn't
// free the rings.
constexpr double kEffectPi = 3.14159265358979323846;
constexpr int kEffectChannels = 2;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
// The finite check has to come first, since std::clamp would hand a NaN straight back. An infinity
// also yields the fallback, not the nearer bound.
float Clamp(float value, float low, float high, float fallback)
{
    return std::clamp(Finite(value, fallback), low, high);
}
// Millibels to linear gain: 0 gives 1, -2000 gives 0.1, and -10000 gives 0.00001, which is very
// quiet but not zero.
float MilliBels(float mb) { return float(std::pow(10.0, double(mb) / 2000.0)); }

// A ring of floats for one channel.
struct EffectRing
{
    // The ring owns data through allocate and release, with no destructor to free it. write is the
    // index of the newest sample, not of the next free place.
    float* data = nullptr;
    uint32_t size = 0;
    uint32_t write = 0;
    bool allocate(uint32_t frames)
    {
        // At least one element, so the modulo by size never divides by zero.
        size = std::max<uint32_t>(frames, 1);
        data = static_cast<float*>(KitAlloc(sizeof(float) * size, MEMORY_NORMAL, "effect ring"));
        // Zeroed so that reads reaching back before the first push give silence.
        if (data)
            std::memset(data, 0, sizeof(float) * size);
        return data != nullptr;
    }
    void release() { KitFree(data, MEMORY_NORMAL, "effect ring"); data = nullptr; }
    // The sample written `delay` samples ago (0 < delay < size).
    float at(double delay) const
    {
        // Keeps the read inside the ring: a delay longer than the ring gives its oldest sample.
        double clamped = std::clamp(delay, 0.0, double(size - 1));
        uint32_t whole = uint32_t(clamped);
        float frac = float(clamped - whole);
        // Adding size before subtracting keeps the unsigned index from going below zero. With size
        // 8, write 2 and delay 3.25, a is data[7], b is data[6], and the result is 0.75a + 0.25b.
        float a = data[(write + size - whole) % size];
        // Without the min, a read at the oldest sample would take its neighbour from the newest
        // one, as whole + 1 would equal size and wrap.
        float b = data[(write + size - std::min(whole + 1, size - 1)) % size];
        return a + (b - a) * frac;
    }
    void push(float value)
    {
        // Advances before storing, so at(0) straight after a push is the pushed sample. Before the
        // push of a frame, at(0) is the previous frame's sample; the feedback effects rely on this
        // with their "- 1.0".
        write = (write + 1) % size;
        data[write] = value;
    }
};

// The common interface of the effects. allocate may fail halfway and leave some rings allocated,
// so the owner calls release even after a failure. set takes raw caller values, and each subclass
// limits them itself.
class Effect
{
public:
    explicit Effect(int rate) : m_Rate(rate) {}
    virtual ~Effect() = default;
    virtual bool allocate() { return true; }
    virtual void release() {}
    virtual void set(int index, float value) = 0;
    // One frame of `channels` samples, in place.
    virtual void process(float* frame, int channels) = 0;
    int m_Rate;
};

// A second-order filter in direct form I: it keeps the last two inputs and outputs of each
// channel. The coefficients are separate from that history, so a parameter change takes effect
// without clearing the signal. Channels beyond the second pass through unfiltered.
class BiquadEffect final : public Effect
{
public:
    // Designs at once, so the filter works with the defaults before any set call.
    BiquadEffect(int rate, bool highPass) : Effect(rate), m_HighPass(highPass) { design(); }
    void set(int index, float value) override
    {
        if (index == 0)
            m_Cutoff = Clamp(value, 10.0f, 22000.0f, 5000.0f);
        else if (index == 1)
            m_Resonance = Clamp(value, 1.0f, 10.0f, 1.0f);
        design();
    }
    void process(float* frame, int channels) override
    {
        for (int c = 0; c < channels && c < kEffectChannels; ++c)
        {
            double x = frame[c];
            double y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            // A non-finite output is stored as 0. Otherwise a single NaN would feed back through
            // y1 and y2 for good; as it is, a NaN input leaves x1 and x2 after two more frames and
            // the filter recovers.
            y1[c] = std::isfinite(y) ? y : 0.0;
            frame[c] = float(y1[c]);
        }
    }

private:
    // Turns cutoff and resonance into coefficients already divided by a0, which is why process has
    // no a0 term. At 48000 Hz, cutoff 5000 and resonance 1, the low-pass gets b0 about 0.072, a1
    // about -1.109 and a2 about 0.398, for a gain of 1 at zero frequency.
    void design()
    {
        // At or past half the rate, sin(w) would reach zero or turn negative and the filter would
        // lose its stability. At 22050 Hz a cutoff of 22000 is lowered to 10804.5.
        double f = std::min(double(m_Cutoff), 0.49 * m_Rate);
        double w = 2.0 * kEffectPi * f / m_Rate;
        double q = m_Resonance / std::sqrt(2.0);
        double alpha = std::sin(w) / (2.0 * q);
        double cw = std::cos(w);
        double a0 = 1.0 + alpha;
        if (m_HighPass)
        {
            b0 = (1.0 + cw) / 2.0 / a0;
            b1 = -(1.0 + cw) / a0;
        }
        else
        {
            b0 = (1.0 - cw) / 2.0 / a0;
            b1 = (1.0 - cw) / a0;
        }
        b2 = b0;
        a1 = -2.0 * cw / a0;
        a2 = (1.0 - alpha) / a0;
    }
    bool m_HighPass;
    float m_Cutoff = 5000.0f;
    float m_Resonance = 1.0f;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1[kEffectChannels] = {}, x2[kEffectChannels] = {}, y1[kEffectChannels] = {}, y2[kEffectChannels] = {};
};

// A feedback delay: each output line sample is the input plus what came out of the line, scaled by
// the decay and written back. Both channels share the settings but have their own line.
class EchoEffect final : public Effect
{
public:
    using Effect::Effect;
    bool allocate() override
    {
        // Sized for the longest delay set accepts, 5000 ms, plus two spare samples: 240002 at
        // 48000 Hz. A change of delay then needs no new memory.
        for (EffectRing& ring : m_Lines)
            if (!ring.allocate(uint32_t(5.0 * m_Rate) + 2))
                return false;
        return true;
    }
    void release() override
    {
        for (EffectRing& ring : m_Lines)
            ring.release();
    }
    void set(int index, float value) override
    {
        switch (index)
        {
        case 0: m_DelayMs = Clamp(value, 10.0f, 5000.0f, 500.0f); break;
        case 1: m_Decay = Clamp(value, 0.0f, 1.0f, 0.5f); break;
        case 3: m_Dry = Clamp(value, 0.0f, 1.0f, 1.0f); break;
        case 4: m_Wet = Clamp(value, 0.0f, 1.0f, 1.0f); break;
        default: break;
        }
    }
    void process(float* frame, int channels) override
    {
        // Whole samples: the repeat lands exactly on the delay.
        const double delay = std::round(double(m_DelayMs) * m_Rate / 1000.0);
        for (int c = 0; c < channels && c < kEffectChannels; ++c)
        {
            float x = frame[c];
            // The read comes before the push, when at(0) is already one frame old, hence the - 1.
            // For 500 ms at 48000 Hz, at(23999) gives the value pushed 24000 frames ago.
            float delayed = m_Lines[c].at(delay - 1.0);
            // With decay 0.5 an input of 1 enters the line as 0.5, comes back and enters again as
            // 0.25. With decay 1 the repeats don't fade.
            m_Lines[c].push(m_Decay * (x + delayed));
            frame[c] = m_Dry * x + m_Wet * delayed;
        }
    }

private:
    EffectRing m_Lines[kEffectChannels];
    float m_DelayMs = 500.0f, m_Decay = 0.5f, m_Dry = 1.0f, m_Wet = 1.0f;
};

// Waveshaping without memory, so it needs no buffers and handles any number of channels. At the
// default level 0.5, k is 10: an input of 0.1 becomes about 0.76, while an input of 1 stays 1.
class DistortionEffect final : public Effect
{
public:
    using Effect::Effect;
    void set(int index, float value) override
    {
        if (index == 0)
            m_Level = Clamp(value, 0.0f, 1.0f, 0.5f);
    }
    void process(float* frame, int channels) override
    {
        const double k = 20.0 * m_Level;
        // As k goes to 0, norm does too, and the division would become 0 / 0. Below this limit the
        // frame is left as it is.
        if (k < 1e-3)
            return;
        const double norm = std::tanh(k);
        for (int c = 0; c < channels; ++c)
            frame[c] = float(std::tanh(k * Finite(frame[c], 0.0f)) / norm);
    }

private:
    float m_Level = 0.5f;
};

// Mixes the input with three copies of itself whose delays swing around a common base, a third of
// a cycle apart. All of its settings live in m_Values, indexed by parameter number.
class ChorusEffect final : public Effect
{
public:
    using Effect::Effect;
    bool allocate() override
    {
        // The deepest swing doubles the longest delay: 100 ms × (1 + 1) = 200 ms, hence 0.2
        // seconds. The four extra samples leave room for interpolation.
        for (EffectRing& ring : m_Lines)
            if (!ring.allocate(uint32_t(0.2 * m_Rate) + 4))
                return false;
        return true;
    }
    void release() override
    {
        for (EffectRing& ring : m_Lines)
            ring.release();
    }
    void set(int index, float value) override
    {
        // These defaults replace non-finite values and repeat the initial values of m_Values, so
        // the two lists have to be changed together.
        static const float defaults[7] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f};
        static const float lows[7] = {0, 0, 0, 0, 0.1f, 0, 0};
        static const float highs[7] = {1, 1, 1, 1, 100.0f, 20.0f, 1};
        if (index >= 0 && index < 7)
            m_Values[index] = Clamp(value, lows[index], highs[index], defaults[index]);
    }
    void process(float* frame, int channels) override
    {
        const double base = double(m_Values[4]) * m_Rate / 1000.0;
        for (int c = 0; c < channels && c < kEffectChannels; ++c)
        {
            float x = frame[c];
            // Pushed before the taps read, so a delay of 0 means the current sample.
            m_Lines[c].push(x);
            float out = m_Values[0] * x;
            for (int tap = 0; tap < 3; ++tap)
            {
                double phase = m_Phase + tap * 2.0 * kEffectPi / 3.0;
                // With the defaults at 48000 Hz, base is 1920 samples and depth 0.03 swings each
                // tap between about 1862 and 1978.
                out += m_Values[1 + tap] * m_Lines[c].at(base * (1.0 + m_Values[6] * std::sin(phase)));
            }
            frame[c] = out;
        }
        // Advances once per frame, outside the channel loop, so both channels sweep together and
        // at the right rate: 0.8 Hz at 48000 Hz takes 60000 frames a cycle. fmod keeps the phase
        // small, so it doesn't lose precision over a long run.
        m_Phase = std::fmod(m_Phase + 2.0 * kEffectPi * m_Values[5] / m_Rate, 2.0 * kEffectPi);
    }

private:
    EffectRing m_Lines[kEffectChannels];
    float m_Values[7] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f};
    double m_Phase = 0.0;
};

// Input goes into a pre-delay, which is read twice, for the reflections and for the tail. The tail
// runs through four parallel combs, whose average passes through two all-passes in series. process
// uses only the derived values that update computes from m_Values.
class ReverbEffect final : public Effect
{
public:
    using Effect::Effect;
    static constexpr int kCombs = 4;
    static constexpr int kAllPasses = 2;
    bool allocate() override
    {
        for (int c = 0; c < kEffectChannels; ++c)
        {
            // Covers the largest sum of the two delays, 0.3 s for reflections plus 0.1 s for the
            // tail. The comb rings (0.06 s) and all-pass rings (0.01 s) likewise exceed the
            // longest lengths update picks, 0.0437 s and 0.005 s.
            if (!m_PreDelay[c].allocate(uint32_t(0.4 * m_Rate) + 4))
                return false;
            for (EffectRing& comb : m_Combs[c])
                if (!comb.allocate(uint32_t(0.06 * m_Rate) + 4))
                    return false;
            for (EffectRing& pass : m_AllPasses[c])
                if (!pass.allocate(uint32_t(0.01 * m_Rate) + 4))
                    return false;
        }
        // The comb and all-pass lengths start at 0, so they have to be derived before the first
        // process call.
        update();
        return true;
    }
    void release() override
    {
        for (int c = 0; c < kEffectChannels; ++c)
        {
            m_PreDelay[c].release();
            for (EffectRing& comb : m_Combs[c])
                comb.release();
            for (EffectRing& pass : m_AllPasses[c])
                pass.release();
        }
    }
    void set(int index, float value) override
    {
        // The tables are indexed by parameter number and have to agree in order with m_Values,
        // with update and with the fields array in prepareReverb.
        static const float defaults[14] = {0, 0, 0, 1.0f, 0.5f, -10000, 0.02f, 0, 0.04f, 100, 100, 5000, 0, 250};
        static const float lows[14] = {-10000, -10000, -10000, 0.1f, 0.1f, -10000, 0, -10000, 0, 0, 0, 20, -10000, 20};
        static const float highs[14] = {0, 0, 0, 20, 2, 1000, 0.3f, 2000, 0.1f, 100, 100, 20000, 0, 1000};
        if (index >= 0 && index < 14)
            m_Values[index] = Clamp(value, lows[index], highs[index], defaults[index]);
        update();
    }
    void process(float* frame, int channels) override
    {
        for (int c = 0; c < channels && c < kEffectChannels; ++c)
        {
            float x = frame[c];
            m_PreDelay[c].push(x);
            float reflected = m_Reflections * m_PreDelay[c].at(m_ReflectionsDelay);
            // The tail starts later than the reflections by m_TailDelay. With the defaults at
            // 48000 Hz that is about 960 samples for the reflections and 2880 for the tail.
            float in = m_PreDelay[c].at(m_ReflectionsDelay + m_TailDelay);
            float tail = 0.0f;
            for (int i = 0; i < kCombs; ++i)
            {
                EffectRing& comb = m_Combs[c][i];
                float delayed = comb.at(m_CombLength[i] - 1.0);
                // A one-pole low-pass inside the loop: each trip round the comb loses more treble.
                // With m_Damping 0 the sample returns unfiltered. The tail takes the undamped
                // sample, and only the feedback is damped.
                m_Damp[c][i] = delayed * (1.0f - m_Damping) + m_Damp[c][i] * m_Damping;
                comb.push(in + m_Feedback[i] * m_Damp[c][i]);
                tail += delayed;
            }
            // Averages the combs, so their number doesn't raise the level.
            tail *= 1.0f / kCombs;
            for (int i = 0; i < kAllPasses; ++i)
            {
                EffectRing& pass = m_AllPasses[c][i];
                float delayed = pass.at(m_PassLength[i] - 1.0);
                // A Schroeder all-pass: with gain g = m_Diffusion, feeding g back here and
                // subtracting g × v below smears the echoes in time while passing all frequencies
                // at equal level. With g = 0 it is a plain delay.
                float v = tail + m_Diffusion * delayed;
                pass.push(v);
                tail = delayed - m_Diffusion * v;
            }
            frame[c] = m_Dry * x + m_Wet * (tail + reflected);
        }
    }

private:
    // Recomputes every derived value from m_Values. set calls it after each change, so the order
    // in which parameters arrive doesn't matter.
    void update()
    {
        // The lengths are deliberately no simple multiples of each other, as combs with shared
        // periods would pile their echoes up into an audible pitch.
        static const double combSeconds[kCombs] = {0.0297, 0.0371, 0.0411, 0.0437};
        static const double passSeconds[kAllPasses] = {0.005, 0.0017};
        // Density 100 keeps the full comb lengths, and density 0 halves them.
        const double density = 0.5 + 0.5 * m_Values[10] / 100.0;
        for (int i = 0; i < kCombs; ++i)
        {
            m_CombLength[i] = std::max(2.0, std::round(combSeconds[i] * density * m_Rate));
            double seconds = m_CombLength[i] / m_Rate;
            // The gain per trip that brings the loop to a thousandth after the decay time. At
            // 48000 Hz the first comb is 1426 samples, or 0.0297 s; with a decay of 1 s its
            // feedback is about 0.81. Using the rounded length keeps combs of different lengths
            // fading together.
            m_Feedback[i] = float(std::pow(10.0, -3.0 * seconds / m_Values[3]));
        }
        for (int i = 0; i < kAllPasses; ++i)
            m_PassLength[i] = std::max(2.0, std::round(passSeconds[i] * m_Rate));
        m_Dry = MilliBels(m_Values[0]);
        // Room LF counts at a quarter of its millibels and acts on the whole wet signal: -2000
        // becomes -500, a gain of about 0.56.
        m_Wet = MilliBels(m_Values[1] + m_Values[7]) * MilliBels(m_Values[12] * 0.25f);
        m_Reflections = MilliBels(m_Values[1] + m_Values[5]);
        // Room HF 0 gives no damping whatever the decay ratio. At -1000 with ratio 0.5 it is 0.75
        // × (1 - 0.316), about 0.51. A ratio of 2 also removes the damping.
        m_Damping = std::clamp(float((1.0 - m_Values[4] / 2.0) * (1.0 - MilliBels(m_Values[2]))), 0.0f, 0.95f);
        // At most 0.7, below the 1 at which an all-pass would stop decaying.
        m_Diffusion = 0.7f * m_Values[9] / 100.0f;
        m_ReflectionsDelay = double(m_Values[6]) * m_Rate;
        m_TailDelay = double(m_Values[8]) * m_Rate;
    }
    float m_Values[14] = {0, 0, 0, 1.0f, 0.5f, -10000, 0.02f, 0, 0.04f, 100, 100, 5000, 0, 250};
    EffectRing m_PreDelay[kEffectChannels];
    EffectRing m_Combs[kEffectChannels][kCombs];
    EffectRing m_AllPasses[kEffectChannels][kAllPasses];
    float m_Damp[kEffectChannels][kCombs] = {};
    double m_CombLength[kCombs] = {};
    double m_PassLength[kAllPasses] = {};
    float m_Feedback[kCombs] = {};
    float m_Dry = 1, m_Wet = 1, m_Reflections = 0, m_Damping = 0, m_Diffusion = 0.7f;
    double m_ReflectionsDelay = 0, m_TailDelay = 0;
};

Effect* EffectOf(DSPState* state) { return static_cast<Effect*>(state->plugindata); }

// The read callback for every built-in effect. It copies each interleaved frame to the output,
// then lets the effect work on it in place.
Result EffectRead(DSPState* state, float* in, float* out, unsigned int length, int inchannels, int outchannels)
{
    Effect* effect = EffectOf(state);
    const int channels = std::min(inchannels, outchannels);
    for (unsigned int frame = 0; frame < length; ++frame)
    {
        float* o = out + size_t(frame) * outchannels;
        const float* i = in + size_t(frame) * inchannels;
        // When input and output are the same frame, the copy is skipped. From mono to stereo, the
        // second channel is filled with 0 and the effect processes only the first.
        if (o != i)
            for (int c = 0; c < outchannels; ++c)
                o[c] = c < channels ? i[c] : 0.0f;
        effect->process(o, channels);
    }
    return OK;
}

Result EffectSetParameter(DSPState* state, int index, float value)
{
    EffectOf(state)->set(index, value);
    return OK;
}

// Runs from DSP::release as the description's callback. Clearing plugindata makes a second call do
// nothing.
Result EffectRelease(DSPState* state)
{
    Effect* effect = EffectOf(state);
    if (effect)
    {
        effect->release();
        KitDelete(effect, MEMORY_NORMAL);
        state->plugindata = nullptr;
    }
    return OK;
}

// A count of 0 marks a type as unsupported, and createDSPByType stops on it. A new effect needs an
// entry both here and in NewEffect, with at most 16 parameters, since DSP::setParameter refuses
// higher indices.
int ParameterCount(DSPType type)
{
    switch (type)
    {
    case DSP_TYPE_LOWPASS:
    case DSP_TYPE_HIGHPASS: return 2;
    case DSP_TYPE_ECHO: return 5;
    case DSP_TYPE_DISTORTION: return 1;
    case DSP_TYPE_CHORUS: return 7;
    case DSP_TYPE_SFXREVERB: return 14;
    default: return 0;
    }
}

// The result has no buffers yet: the caller must call allocate before processing, and null means
// an unknown type or no memory.
Effect* NewEffect(DSPType type, int rate)
{
    switch (type)
    {
    case DSP_TYPE_LOWPASS: return KitNew<BiquadEffect>(MEMORY_NORMAL, rate, false);
    case DSP_TYPE_HIGHPASS: return KitNew<BiquadEffect>(MEMORY_NORMAL, rate, true);
    case DSP_TYPE_ECHO: return KitNew<EchoEffect>(MEMORY_NORMAL, rate);
    case DSP_TYPE_DISTORTION: return KitNew<DistortionEffect>(MEMORY_NORMAL, rate);
    case DSP_TYPE_CHORUS: return KitNew<ChorusEffect>(MEMORY_NORMAL, rate);
    case DSP_TYPE_SFXREVERB: return KitNew<ReverbEffect>(MEMORY_NORMAL, rate);
    default: return nullptr;
    }
}
} // namespace

// --- the 3D reverb bus: one SFX reverb fed by the channels' sends.
void SystemImpl::prepareReverb(unsigned int frames)
{
    // Reset first, so every early return below leaves weight 0, which tells mixReverb that no zone
    // reaches the listener in this block.
    m_ReverbWeight = 0.0f;
    if (m_Reverbs.empty() || m_ReverbSend == nullptr || m_ReverbBus == nullptr)
        return;
    double weight = 0.0;
    double values[14] = {};
    for (ReverbImpl* reverb : m_Reverbs)
    {
        if (!reverb->m_Active || !reverb->m_HasProperties)
            continue;
        const double dx = double(reverb->m_Position.x) - m_ListenerPosition.x;
        const double dy = double(reverb->m_Position.y) - m_ListenerPosition.y;
        const double dz = double(reverb->m_Position.z) - m_ListenerPosition.z;
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double low = reverb->m_MinDistance, high = reverb->m_MaxDistance;
        // Full weight up to the minimum distance, then a straight fall to 0 at the maximum: with
        // 10 and 20, a listener at 15 gets 0.5. Testing high > low avoids a division by zero and
        // turns equal distances into a hard edge.
        double w = distance <= low ? 1.0 : (distance >= high || !(high > low) ? 0.0 : (high - distance) / (high - low));
        // Written as a negation so that a NaN weight is dropped too.
        if (!(w > 0.0))
            continue;
        const ReverbProperties& p = reverb->m_Properties;
        // The order is that of the reverb effect's parameter numbers. Entry 0, the dry level, is
        // fixed at -10000, so the bus returns practically nothing but reverb.
        const double fields[14] = {-10000.0,       double(p.Room),        double(p.RoomHF),     p.DecayTime,
                                   p.DecayHFRatio, double(p.Reflections), p.ReflectionsDelay,   double(p.Reverb),
                                   p.ReverbDelay,  p.Diffusion,           p.Density,            p.HFReference,
                                   double(p.RoomLF), p.LFReference};
        for (int i = 0; i < 14; ++i)
            values[i] += w * fields[i];
        weight += w;
    }
    if (!(weight > 0.0))
        return;
    Effect* bus = static_cast<Effect*>(m_ReverbBus);
    // A weighted average, taken in the properties' own units, millibels included. Weights 1 and
    // 0.5 with decay times of 1 s and 4 s give (1 + 2) / 1.5 = 2 s. The effect clamps the results.
    for (int i = 0; i < 14; ++i)
        bus->set(i, float(values[i] / weight));
    // Overlapping zones blend their properties; the level is full once the
    // weights reach one.
    m_ReverbWeight = float(std::min(weight, 1.0));
    // Cleared for the channels to add their sends, so this has to run before they are mixed.
    // createReverb allocates m_BufferLength frames, which frames must not exceed.
    std::memset(m_ReverbSend, 0, sizeof(float) * frames * m_OutputChannels);
}

// Has to follow prepareReverb in the same block and with the same frame count, since it uses the
// weight and the buffer left by that call.
void SystemImpl::mixReverb(float* out, unsigned int frames)
{
    if (m_ReverbBus == nullptr || m_ReverbSend == nullptr || m_Reverbs.empty())
        return;
    // With weight 0 prepareReverb returned before its own clear. The buffer still holds the last
    // block's output, as the bus works in place, and that would be fed in again.
    if (m_ReverbWeight <= 0.0f)
        std::memset(m_ReverbSend, 0, sizeof(float) * frames * m_OutputChannels);
    // The bus runs every block, so a tail rings out after the listener leaves.
    Effect* bus = static_cast<Effect*>(m_ReverbBus);
    const int channels = m_OutputChannels;
    for (unsigned int frame = 0; frame < frames; ++frame)
    {
        float* f = m_ReverbSend + size_t(frame) * channels;
        bus->process(f, channels);
        for (int c = 0; c < channels; ++c)
            out[size_t(frame) * channels + c] += f[c] * std::max(m_ReverbWeight, 0.0f);
    }
}

// Frees the bus and its send buffer and nulls both pointers, so prepareReverb and mixReverb return
// early and a later createReverb can build them afresh.
void SystemImpl::releaseReverbBus()
{
    KitFree(m_ReverbSend, MEMORY_DSP_OUTPUTBUFFER, "reverb send");
    m_ReverbSend = nullptr;
    if (Effect* bus = static_cast<Effect*>(m_ReverbBus))
    {
        bus->release();
        KitDelete(bus, MEMORY_NORMAL);
    }
    m_ReverbBus = nullptr;
    m_ReverbWeight = 0.0f;
}
} // namespace detail

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    if (dsp == nullptr)
        return ERR_INVALID_PARAM;
    *dsp = nullptr;
    const int parameters = detail::ParameterCount(type);
    if (parameters == 0)
        return ERR_UNSUPPORTED;
    detail::SystemImpl* impl = detail::ImplOf(this);
    detail::Effect* effect = detail::NewEffect(type, impl->m_SampleRate);
    if (effect == nullptr)
        return ERR_MEMORY;
    // A failed allocate may have filled some rings already, so release has to come before the
    // delete.
    if (!effect->allocate())
    {
        effect->release();
        detail::KitDelete(effect, MEMORY_NORMAL);
        return ERR_MEMORY;
    }
    DSPDescription description{};
    std::snprintf(description.name, sizeof(description.name), "effect %d", int(type));
    description.read = detail::EffectRead;
    description.setparameter = detail::EffectSetParameter;
    description.numparameters = parameters;
    // description carries no release callback at this point. If createDSP fails, the effect still
    // belongs to this function, which frees it exactly once below.
    Result result = createDSP(&description, dsp);
    if (result != OK)
    {
        effect->release();
        detail::KitDelete(effect, MEMORY_NORMAL);
        return result;
    }
    detail::DSPImpl* made = static_cast<detail::DSPImpl*>(*dsp);
    // From here the unit owns the effect: plugindata leads the callbacks to it, and the release
    // callback frees it along with the unit.
    made->m_State.plugindata = effect;
    made->m_Description.release = detail::EffectRelease;
    return OK;
}

} // namespace qaudio

namespace qaudio
{
using detail::ReverbImpl;

Result System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return ERR_INVALID_PARAM;
    *reverb = nullptr;
    detail::SystemImpl* impl = detail::ImplOf(this);
    std::lock_guard<std::recursive_mutex> lock(impl->m_Mutex);
    if (!impl->m_Initialized)
        return ERR_UNINITIALIZED;
    // The bus is built with the first reverb and shared by all later ones. It is kept even if a
    // step below fails, and the next call then reuses it.
    if (impl->m_ReverbBus == nullptr)
    {
        detail::Effect* bus = detail::NewEffect(DSP_TYPE_SFXREVERB, impl->m_SampleRate);
        if (bus == nullptr || !bus->allocate())
        {
            if (bus)
            {
                bus->release();
                detail::KitDelete(bus, MEMORY_NORMAL);
            }
            return ERR_MEMORY;
        }
        impl->m_ReverbBus = bus;
    }
    if (impl->m_ReverbSend == nullptr)
    {
        // One block of interleaved samples, at the system's full block length.
        impl->m_ReverbSend = static_cast<float*>(detail::KitAlloc(
            sizeof(float) * impl->m_BufferLength * impl->m_OutputChannels, MEMORY_DSP_OUTPUTBUFFER, "reverb send"));
        if (impl->m_ReverbSend == nullptr)
            return ERR_MEMORY;
    }
    ReverbImpl* made = detail::KitNew<ReverbImpl>(MEMORY_NORMAL);
    if (made == nullptr)
        return ERR_MEMORY;
    made->m_System = impl;
    // push_back may throw when the list grows. The exception is turned into an error code, and the
    // unlisted object is deleted so that it doesn't leak.
    try
    {
        impl->m_Reverbs.push_back(made);
    }
    catch (const std::bad_alloc&)
    {
        detail::KitDelete(made, MEMORY_NORMAL);
        return ERR_MEMORY;
    }
    *reverb = made;
    return OK;
}

Result Reverb::release()
{
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    detail::SystemImpl* system = reverb->m_System;
    {
        // Once off the list under the lock, the zone can't be picked up by prepareReverb, so the
        // delete can follow outside the lock. The shared bus stays.
        std::lock_guard<std::recursive_mutex> lock(system->m_Mutex);
        auto& list = system->m_Reverbs;
        list.erase(std::remove(list.begin(), list.end(), reverb), list.end());
    }
    detail::KitDelete(reverb, MEMORY_NORMAL);
    return OK;
}

Result Reverb::set3DAttributes(const Vector* position, float mindistance, float maxdistance)
{
    // Checked before anything is stored, so a bad value leaves the zone unchanged. A null position
    // is allowed and keeps the old one.
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) ||
        (position && !(std::isfinite(position->x) && std::isfinite(position->y) && std::isfinite(position->z))))
        return ERR_INVALID_FLOAT;
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> lock(reverb->m_System->m_Mutex);
    if (position)
        reverb->m_Position = *position;
    // The order of the two isn't checked. With a minimum of 20 and a maximum of 10, prepareReverb
    // gives full weight up to 20 and none beyond.
    reverb->m_MinDistance = mindistance;
    reverb->m_MaxDistance = maxdistance;
    return OK;
}

Result Reverb::get3DAttributes(Vector* position, float* mindistance, float* maxdistance)
{
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> lock(reverb->m_System->m_Mutex);
    if (position)
        *position = reverb->m_Position;
    if (mindistance)
        *mindistance = reverb->m_MinDistance;
    if (maxdistance)
        *maxdistance = reverb->m_MaxDistance;
    return OK;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> lock(reverb->m_System->m_Mutex);
    // Stored without range checks; limits are applied when prepareReverb passes the blended values
    // to the bus.
    reverb->m_Properties = *properties;
    // prepareReverb skips a zone while this flag is false, so properties have to be set before the
    // zone can be heard.
    reverb->m_HasProperties = true;
    return OK;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    if (properties == nullptr)
        return ERR_INVALID_PARAM;
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> lock(reverb->m_System->m_Mutex);
    *properties = reverb->m_Properties;
    return OK;
}

Result Reverb::setActive(bool active)
{
    ReverbImpl* reverb = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> lock(reverb->m_System->m_Mutex);
    // An inactive zone keeps its place and properties and is just left out of the blend.
    reverb->m_Active = active;
    return OK;
}

Result Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return ERR_INVALID_PARAM;
    *active = static_cast<ReverbImpl*>(this)->m_Active;
    return OK;
}

} // namespace qaudio
