// Kit-internal: wave data and magnitude spectra of what a channel or group
// played, from its output history; the kit's own radix-2 FFT and windows.
#pragma once

#include "platform/audio/AudioKitTypes.h"

namespace qaudio::detail
{

struct OutputHistory;

// In-place complex FFT of n (a power of two) values.
void FFT(float* real, float* imaginary, int n);
// Window weight of sample i of n.
float WindowWeight(DSPFFTWindow window, int i, int n);

// Starts recording on first use (answering silence until then).
Result HistoryWaveData(OutputHistory& history, int outputChannels, float* wavearray, int numvalues, int channeloffset);
// numvalues bins (a power of two, 64 .. 8192) over numvalues × 2 samples;
// bin k covers k × rate / (2 × numvalues) Hz. A full-scale sine at a bin's
// frequency reads close to 1 with the rectangular window.
Result HistorySpectrum(OutputHistory& history, int outputChannels, float* spectrumarray, int numvalues,
                       int channeloffset, DSPFFTWindow windowtype);

} // namespace qaudio::detail
