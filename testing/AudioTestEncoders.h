// Lossy encoders for the decoder tests and fuzz seeds: Ogg Vorbis through
// libvorbisenc and MPEG layer 3 through libmp3lame (test builds only; the
// engine itself only decodes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Variable-bit-rate Vorbis at the quality (-0.1 .. 1.0) in an Ogg stream.
std::string EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int sampleRate, float quality = 0.4f);

// Constant-bit-rate MPEG audio layer 3 (MPEG-2 for rates below 32 kHz), no
// tag frame, so the decoder must find the length by itself.
std::string EncodeMp3(const std::vector<float>& interleaved, int channels, int sampleRate, int kbps = 128);

// The pages of an Ogg stream as they lie in its bytes: where each starts, its
// size and the granule position it ends at (-1 when no packet ends on it).
struct OggPageSpan
{
    size_t offset = 0;
    size_t size = 0;
    int64_t granule = -1;
};
std::vector<OggPageSpan> OggPages(const std::string& bytes);

// The stream with the body of page `index` overwritten by a byte pattern: the
// page keeps its place and size but fails its checksum, as a damaged block
// of a file or a download would.
std::string DamageOggPage(const std::string& bytes, size_t index);

// The stream with page `index` ending at another granule position, its
// checksum made good again.
std::string SetOggGranule(const std::string& bytes, size_t index, int64_t granule);

// A tone with noise on it, `seconds` long at 22050 Hz: noise needs bits, so
// the stream has many pages.
std::vector<float> NoisyOggTone(int channels, int seconds);

// A stream with hostile granule positions around its middle page: that page
// damaged, the next going back to the start of the count (and the one after
// it in step with that), then a damaged page and one whose granule lies near
// the far end of the 64-bit count.
std::string HostileGranuleOgg(const std::string& whole);
