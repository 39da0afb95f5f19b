// Ogg Vorbis and MP3 encoding for tests.
#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <ctime>
#include <limits>

// Samples are interleaved by frame, and channels must not be 0 because it divides the sample
// count. Settings that the encoder refuses give an empty string, so callers can tell failure from
// a stream, which has at least its headers.
std::string EncodeOggVorbis(const std::vector<float>& interleaved, int channels, int sampleRate, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "qorta tests");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number is a constant, so it does not make two encodings of the same signal
    // differ.
    ogg_stream_init(&stream, 0x51a7e);

    std::string out;
    ogg_page page;
    ogg_packet packet;
    // A page's pointers lead into memory that libogg owns and may reuse on later calls, so the
    // bytes are copied out at once.
    auto appendPage = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), size_t(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), size_t(p.body_len));
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the three headers out even if they do not fill a page, so the first audio
    // packet starts on a fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    const size_t frames = interleaved.size() / size_t(channels);
    const size_t kChunk = 1024;
    size_t done = 0;
    bool ended = false;
    while (!ended)
    {
        // For 2500 frames the chunks are 1024, 1024, 452 and then 0. The last, empty round tells
        // the encoder that the input has ended, which makes it release what it still holds.
        size_t n = frames - done < kChunk ? frames - done : kChunk;
        if (n == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            // The library lends a separate array per channel, so the frames are split up here. The
            // buffer has to be requested for each chunk, and the count reported afterwards says
            // how much of it was filled.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = interleaved[(done + f) * channels + c];
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // One chunk may yield no block or several, because the encoder keeps samples back until it
        // has enough for a block.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    appendPage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // The empty round ends the loop even if no page with the end mark came out, and the flush
        // that follows picks up any packets left in the stream.
        if (n == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(page);

    // The block and the analysis state go before the info they were set up from, so nothing is
    // cleared while something else still refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string EncodeMp3(const std::vector<float>& interleaved, int channels, int sampleRate, int kbps)
{
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, kbps);
    lame_set_bWriteVbrTag(lame, 0);
    // The parameters take effect here, so every setting has to be made before this call.
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        return std::string();
    }
    const size_t frames = interleaved.size() / size_t(channels);
    // LAME's worst case for one call is 1.25 bytes per sample plus 7200, and this leaves room
    // beyond it: 22050 frames give 27562 + 7200 + 16384 = 51146 bytes. The flush can reuse the
    // buffer because the first output has been copied by then.
    std::vector<unsigned char> buffer(frames * 5 / 4 + 7200 + 16384);
    std::string out;
    std::vector<float> left(frames), right(frames);
    for (size_t f = 0; f < frames; ++f)
    {
        left[f] = interleaved[f * channels];
        // For mono, channels - 1 is 0, so both sides get the same sample; for stereo it picks the
        // second one.
        right[f] = interleaved[f * channels + (channels - 1)];
    }
    int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), int(frames), buffer.data(), int(buffer.size()));
    if (n > 0)
        out.append(reinterpret_cast<const char*>(buffer.data()), size_t(n));
    // The encoder still holds the last samples at this point; without the flush the end of the
    // signal would be missing.
    n = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (n > 0)
        out.append(reinterpret_cast<const char*>(buffer.data()), size_t(n));
    lame_close(lame);
    return out;
}

// The walk stops at the first place without a page header, so bytes that are not Ogg give an empty
// list. The header is 27 bytes, followed by a table of segment lengths that add up to the body:
// segments of 255 and 10 make a page of 27 + 2 + 265 = 294 bytes.
std::vector<OggPageSpan> OggPages(const std::string& bytes)
{
    std::vector<OggPageSpan> pages;
    // Plain char may be signed, and a segment length of 200 would then count as negative.
    const auto byteAt = [&bytes](size_t at) { return uint8_t(bytes[at]); };
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0)
    {
        const size_t segments = byteAt(at + 26);
        if (at + 27 + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += byteAt(at + 27 + i);
        uint64_t granule = 0;
        // The granule is stored lowest byte first, so reading starts at the highest byte, 13 bytes
        // into the page, and shifts down to the one at 6.
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | byteAt(at + 6 + size_t(i));
        OggPageSpan page;
        page.offset = at;
        page.size = 27 + segments + body;
        page.granule = int64_t(granule);
        pages.push_back(page);
        at += page.size;
    }
    return pages;
}

std::string DamageOggPage(const std::string& bytes, size_t index)
{
    std::vector<OggPageSpan> pages = OggPages(bytes);
    std::string damaged = bytes;
    if (index >= pages.size())
        return damaged;
    const OggPageSpan& page = pages[index];
    // Damage starts behind the segment table, so OggPages still finds this page and those after
    // it. An index past the last page leaves the stream unchanged.
    const size_t body = page.offset + 27 + size_t(uint8_t(bytes[page.offset + 26]));
    for (size_t i = body; i < page.offset + page.size; ++i)
        damaged[i] = char(0xA5 ^ (i * 7));
    return damaged;
}

namespace
{
// Ogg's page checksum: CRC-32 with polynomial 0x04c11db7, not reflected,
// starting at 0, over the page with its checksum field zeroed.
uint32_t OggPageCrc(const std::string& bytes, const OggPageSpan& page)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size; ++i)
    {
        // The checksum field counts as zero whatever it holds, so the function works both before
        // and after a new checksum is stored.
        const uint8_t byte = i >= 22 && i < 26 ? 0 : uint8_t(bytes[page.offset + i]);
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}
} // namespace

std::string SetOggGranule(const std::string& bytes, size_t index, int64_t granule)
{
    std::vector<OggPageSpan> pages = OggPages(bytes);
    std::string changed = bytes;
    if (index >= pages.size())
        return changed;
    const OggPageSpan& page = pages[index];
    for (int i = 0; i < 8; ++i)
        changed[page.offset + 6 + size_t(i)] = char(uint64_t(granule) >> (8 * i));
    // The checksum has to be taken after the new granule is in place. It covers the body as it is
    // now, so using this on a damaged page would make that page valid again.
    const uint32_t crc = OggPageCrc(changed, page);
    for (int i = 0; i < 4; ++i)
        changed[page.offset + 22 + size_t(i)] = char(crc >> (8 * i));
    return changed;
}

std::vector<float> NoisyOggTone(int channels, int seconds)
{
    std::vector<float> signal = MakeSineTone(440, 0.5f, 22050, channels, 22050 * seconds);
    // The fixed seed gives the same noise on every run.
    uint32_t seed = 12345;
    for (float& sample : signal)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed fit a float exactly and give a value from 0 up to but not
        // including 1, so the noise stays between -0.2 and 0.2.
        sample += 0.4f * (float(seed >> 8) / float(1u << 24) - 0.5f);
    }
    return signal;
}

std::string HostileGranuleOgg(const std::string& whole)
{
    const std::vector<OggPageSpan> pages = OggPages(whole);
    const size_t first = pages.size() / 2;
    // Five pages from the middle on are needed, with at least four before them, so a stream of
    // fewer than nine pages comes back unchanged. Nine pages give first = 4 and use pages 4 to 8.
    if (first < 4 || first + 5 > pages.size())
        return whole;
    std::string hostile = DamageOggPage(whole, first);
    hostile = SetOggGranule(hostile, first + 1, 0);
    // The differences come from the untouched stream: granules of 50000 and 58000 become 0 and
    // 8000. The pages found at the start remain usable because no edit changes a page's size.
    hostile = SetOggGranule(hostile, first + 2, pages[first + 2].granule - pages[first + 1].granule);
    hostile = DamageOggPage(hostile, first + 3);
    return SetOggGranule(hostile, first + 4, std::numeric_limits<int64_t>::max() - 1000);
}
