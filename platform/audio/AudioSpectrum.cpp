// Wave data and spectra of output histories.
#include "platform/audio/AudioSpectrum.h"

#include "platform/audio/AudioSystemState.h"

#include <cmath>
#include <utility>

namespace qaudio::detail
{

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A power of two has a single bit set, so n - 1 shares none with it: 64 & 63 is 0, while 96 & 95
// is 64. The first test keeps out zero, which would pass the second.
bool PowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

// Reorders the input by reversed index bits, then combines ever longer pieces in place. The result
// is not scaled; callers divide as they need.
void FFT(float* real, float* imaginary, int n)
{
    // j follows i with its bits reversed, by carrying from the top bit down. For n = 8, index 1
    // pairs with 4 and 3 with 6. Swapping only when i < j keeps a pair from being swapped back.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap(real[i], real[j]);
            std::swap(imaginary[i], imaginary[j]);
        }
    }
    // Each pass joins two transforms of half the length, so n = 8 runs with lengths 2, 4 and 8.
    for (int length = 2; length <= n; length <<= 1)
    {
        double angle = -2.0 * kPi / length;
        double wr = std::cos(angle);
        double wi = std::sin(angle);
        for (int start = 0; start < n; start += length)
        {
            // The rotation factor is stepped by multiplication rather than a sine call per value;
            // double precision keeps the error of the repeated products small.
            double cr = 1.0;
            double ci = 0.0;
            for (int k = 0; k < length / 2; ++k)
            {
                int a = start + k;
                int b = a + length / 2;
                double br = real[b] * cr - imaginary[b] * ci;
                double bi = real[b] * ci + imaginary[b] * cr;
                // The b half is written first, as both halves need the old value at a.
                real[b] = static_cast<float>(real[a] - br);
                imaginary[b] = static_cast<float>(imaginary[a] - bi);
                real[a] = static_cast<float>(real[a] + br);
                imaginary[a] = static_cast<float>(imaginary[a] + bi);
                // Held aside because the next line still needs the old cr.
                double next = cr * wr - ci * wi;
                ci = cr * wi + ci * wr;
                cr = next;
            }
        }
    }
}

// Symmetric form: x runs from 0 at the first sample to exactly 1 at the last, so both ends weigh
// the same. n must be at least 2, or the division is by zero.
float WindowWeight(DSPFFTWindow window, int i, int n)
{
    double x = static_cast<double>(i) / (n - 1);
    switch (window)
    {
    case DSP_FFT_WINDOW_TRIANGLE:
        return static_cast<float>(1.0 - std::fabs(2.0 * x - 1.0));
    case DSP_FFT_WINDOW_HAMMING:
        return static_cast<float>(0.54 - 0.46 * std::cos(2.0 * kPi * x));
    case DSP_FFT_WINDOW_HANNING:
        return static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * x));
    case DSP_FFT_WINDOW_BLACKMAN:
        return static_cast<float>(0.42 - 0.5 * std::cos(2.0 * kPi * x) + 0.08 * std::cos(4.0 * kPi * x));
    case DSP_FFT_WINDOW_BLACKMANHARRIS:
        return static_cast<float>(0.35875 - 0.48829 * std::cos(2.0 * kPi * x) + 0.14128 * std::cos(4.0 * kPi * x) -
                                  0.01168 * std::cos(6.0 * kPi * x));
    case DSP_FFT_WINDOW_RECT:
    default:
        return 1.0f;
    }
}

Result HistoryWaveData(OutputHistory& history, int outputChannels, float* wavearray, int numvalues, int channeloffset)
{
    if (wavearray == nullptr || numvalues <= 0 || numvalues > static_cast<int>(OutputHistory::kFrames) ||
        channeloffset < 0 || channeloffset >= outputChannels)
        return ERR_INVALID_PARAM;
    if (!history.enabled())
    {
        // enable returns nothing, so a second look at enabled tells whether the memory was there.
        history.enable(outputChannels);
        if (!history.enabled())
            return ERR_MEMORY;
    }
    history.latest(wavearray, static_cast<unsigned int>(numvalues), channeloffset);
    return OK;
}

Result HistorySpectrum(OutputHistory& history, int outputChannels, float* spectrumarray, int numvalues,
                       int channeloffset, DSPFFTWindow windowtype)
{
    // The limit of 8192 bins needs 16384 samples, exactly what the history ring holds. Fewer than
    // 64 bins is refused even for a power of two.
    if (spectrumarray == nullptr || !PowerOfTwo(numvalues) || numvalues < 64 || numvalues > 8192 ||
        channeloffset < 0 || channeloffset >= outputChannels || windowtype < DSP_FFT_WINDOW_RECT ||
        windowtype > DSP_FFT_WINDOW_BLACKMANHARRIS)
        return ERR_INVALID_PARAM;
    if (!history.enabled())
    {
        history.enable(outputChannels);
        if (!history.enabled())
            return ERR_MEMORY;
    }
    int n = numvalues * 2;
    // One allocation holds both arrays, the imaginary half starting at real + n, so a single free
    // releases them.
    float* real = static_cast<float*>(KitAlloc(sizeof(float) * n * 2, MEMORY_NORMAL, "spectrum"));
    if (real == nullptr)
        return ERR_MEMORY;
    float* imaginary = real + n;
    history.latest(real, static_cast<unsigned int>(n), channeloffset);
    double weightSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        float weight = WindowWeight(windowtype, i, n);
        // Summed as applied, so the scale below fits whichever window was chosen; the rectangular
        // one sums to n.
        weightSum += weight;
        real[i] *= weight;
        imaginary[i] = 0.0f;
    }
    FFT(real, imaginary, n);
    // Scaled so that a sine of amplitude A reads A at its bin (the window's
    // coherent gain divided out).
    double scale = weightSum > 0.0 ? 2.0 / weightSum : 0.0;
    // Only the lower half is read, since real input mirrors it in the upper half. That split is
    // why the scale holds a 2: with 128 samples and no window, a sine of amplitude 0.5 on a bin
    // has magnitude 32, and 32 × 2 / 128 gives 0.5 again.
    for (int k = 0; k < numvalues; ++k)
        spectrumarray[k] = static_cast<float>(std::sqrt(static_cast<double>(real[k]) * real[k] +
                                                        static_cast<double>(imaginary[k]) * imaginary[k]) *
                                              scale);
    KitFree(real, MEMORY_NORMAL, "spectrum");
    return OK;
}

} // namespace qaudio::detail
