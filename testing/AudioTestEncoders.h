// Lossy encoders for the decoder tests and fuzz seeds: Ogg Vorbis through
// libvorbisenc and MPEG layer 3 through libmp3lame (test builds only; the
// engine itself only decodes).
#pragma once

#include <string>
#include <vector>

// Variable-bit-rate Vorbis at the quality (-0.1 .. 1.0) in an Ogg stream.
std::string EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int sampleRate, float quality = 0.4f);

// Constant-bit-rate MPEG audio layer 3 (MPEG-2 for rates below 32 kHz), no
// tag frame, so the decoder must find the length by itself.
std::string EncodeMp3(const std::vector<float>& interleaved, int channels, int sampleRate, int kbps = 128);
