// Movie decoding through libavformat, libavcodec and libswscale. Only the
// QuickTime/MPEG-4 demuxer reads the bytes (the containers a phone plays),
// and only the video codecs a phone plays are decoded, single-threaded so a
// movie decodes the same way every time.
#include "platform/ios/DeviceMovieDecoder.h"

#include "platform/ios/DeviceMovieLibrary.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int kIOBufferSize = 32768;
const int kMostTopLevelBoxes = 100000;
const char kNotAMovie[] = "it is not a movie (no QuickTime or MPEG-4 movie header)";
const char kNotAFile[] = "it is not a movie (not a plain file: a folder, a pipe or a device)";
const AVCodecID kPlayableCodecs[] = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MJPEG};

// The colour converter's x86 code works in whole blocks of pixels: given rows
// of exactly the frame's width it writes past the last row for some widths
// and leaves the last columns unwritten for others. It converts into rows
// whose width is rounded up to a whole number of these (twice its block), and
// the frame takes each row's first width x 4 bytes.
const int kConversionBlockPixels = 32;

// The converter's rows, reused from frame to frame. They end where an
// inaccessible page begins, so a converter that ever writes past them stops
// the process at that write instead of corrupting the heap.
class ConversionRows
{
public:
    ConversionRows() = default;
    ConversionRows(const ConversionRows&) = delete;
    ConversionRows& operator=(const ConversionRows&) = delete;
    ~ConversionRows() { Release(); }

    // False when the memory cannot be had.
    bool Prepare(int width, int height)
    {
        const int stride = (width + kConversionBlockPixels - 1) / kConversionBlockPixels * kConversionBlockPixels * 4;
        if (m_Rows != nullptr && stride == m_Stride && height == m_Height)
            return true;
        Release();
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = size_t(stride) * size_t(height);
        const size_t rowPages = (bytes + page - 1) / page * page;
        void* mapping = mmap(nullptr, rowPages + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return false;
        uint8_t* guard = static_cast<uint8_t*>(mapping) + rowPages;
        if (mprotect(guard, page, PROT_NONE) != 0)
        {
            munmap(mapping, rowPages + page);
            return false;
        }
        m_Mapping = mapping;
        m_MappingSize = rowPages + page;
        // The stride is a whole number of blocks, so the rows' start keeps the
        // alignment the converter's vector code wants.
        m_Rows = guard - bytes;
        m_Stride = stride;
        m_Height = height;
        return true;
    }

    uint8_t* Rows() const { return m_Rows; }
    int Stride() const { return m_Stride; }

private:
    void Release()
    {
        if (m_Mapping != nullptr)
            munmap(m_Mapping, m_MappingSize);
        m_Mapping = nullptr;
        m_Rows = nullptr;
        m_Stride = m_Height = 0;
    }

    void* m_Mapping = nullptr;
    size_t m_MappingSize = 0;
    uint8_t* m_Rows = nullptr;
    int m_Stride = 0;
    int m_Height = 0;
};

std::string SizeRefusal(int width, int height)
{
    return "its video size " + std::to_string(width) + " x " + std::to_string(height) + " is not from 1 to " +
           std::to_string(DeviceMovieDecoder::kMaxFrameSide) + " a side";
}
} // namespace

std::string DeviceMovieLibraryErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

void QuietDeviceMovieLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The movie's bytes, read through a custom I/O context: a file or a block in memory.
struct DeviceMovieDecoder::State
{
    FILE* file = nullptr;
    std::vector<uint8_t> bytes;
    int64_t size = 0;
    int64_t position = 0;
    // The contents of the first movie header box; -1 before one is found.
    int64_t movieHeaderStart = -1;
    int64_t movieHeaderEnd = -1;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    ConversionRows converted;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    // The stream's start in its ticks: frame times count from it. The first
    // frame's time when the container gives none.
    int64_t start = AV_NOPTS_VALUE;
    bool flushed = false;

    ~State()
    {
        sws_freeContext(scaler);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io != nullptr)
        {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (file != nullptr)
            fclose(file);
    }

    static int Read(void* opaque, uint8_t* buffer, int size)
    {
        State& state = *static_cast<State*>(opaque);
        size_t count = 0;
        if (state.file != nullptr)
            count = fread(buffer, 1, size_t(size), state.file);
        else if (state.position < state.size)
        {
            count = size_t(std::min<int64_t>(size, state.size - state.position));
            memcpy(buffer, state.bytes.data() + state.position, count);
            state.position += int64_t(count);
        }
        return count == 0 ? AVERROR_EOF : int(count);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        State& state = *static_cast<State*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return state.size;
        int64_t target = offset;
        if (whence == SEEK_CUR)
            target += state.file != nullptr ? int64_t(ftello(state.file)) : state.position;
        else if (whence == SEEK_END)
            target += state.size;
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        if (target < 0)
            return AVERROR(EINVAL);
        if (state.file != nullptr)
            return fseeko(state.file, off_t(target), SEEK_SET) == 0 ? target : AVERROR(errno);
        state.position = target;
        return target;
    }

    // Bytes at an offset, without moving the reading position; false when
    // fewer are there.
    bool Peek(int64_t offset, uint8_t* out, size_t count)
    {
        if (offset < 0 || offset > size || int64_t(count) > size - offset)
            return false;
        if (file == nullptr)
        {
            memcpy(out, bytes.data() + offset, count);
            return true;
        }
        const off_t at = ftello(file);
        const bool read = fseeko(file, off_t(offset), SEEK_SET) == 0 && fread(out, 1, count, file) == count;
        fseeko(file, at, SEEK_SET);
        return read;
    }

    static uint64_t BigEndian(const uint8_t* bytes, int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    // The file's top-level boxes: empty when they all fit in the file, else
    // the reason it cannot be a whole movie. Notes where the first movie
    // header's contents lie.
    std::string CheckTopLevelBoxes()
    {
        static const char* const kFirstBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "uuid"};
        int64_t offset = 0;
        // A fragmented movie has two boxes a fragment; past this many the
        // rest is left to the demuxer, so a file of tiny boxes walks quickly.
        for (int box = 0; offset < size && box < kMostTopLevelBoxes; ++box)
        {
            uint8_t head[16] = {};
            if (!Peek(offset, head, 8))
                return "the movie is cut short: the file ends inside a box header";
            if (box == 0 && std::none_of(std::begin(kFirstBoxes), std::end(kFirstBoxes),
                                         [&](const char* type) { return memcmp(head + 4, type, 4) == 0; }))
                return kNotAMovie;
            uint64_t length = BigEndian(head, 4);
            int64_t contents = offset + 8;
            if (length == 0) // the box runs to the end of the file
                length = uint64_t(size - offset);
            else if (length == 1)
            {
                if (!Peek(offset, head, 16))
                    return "the movie is cut short: the file ends inside a box header";
                length = BigEndian(head + 8, 8);
                contents = offset + 16;
            }
            if (length < uint64_t(contents - offset))
                return box == 0 ? kNotAMovie : "a box of the movie has a length of " + std::to_string(length);
            if (length > uint64_t(size - offset))
                return "the movie is cut short: the file ends inside its \"" + BoxType(head + 4) + "\" box";
            if (movieHeaderEnd < 0 && memcmp(head + 4, "moov", 4) == 0)
            {
                movieHeaderStart = contents;
                movieHeaderEnd = offset + int64_t(length);
            }
            offset += int64_t(length);
        }
        return std::string();
    }

    // The first box of the type among the boxes that fill [start, end): its
    // contents' range, or false when there is none (or the boxes do not fit,
    // or there are too many to walk quickly, which the demuxer then judges).
    bool FindBox(int64_t start, int64_t end, const char* type, int64_t& contents, int64_t& boxEnd)
    {
        int walked = 0;
        for (int64_t offset = start; end - offset >= 8 && walked < kMostTopLevelBoxes; ++walked)
        {
            uint8_t head[16] = {};
            if (!Peek(offset, head, 8))
                return false;
            uint64_t length = BigEndian(head, 4);
            int64_t headerLength = 8;
            if (length == 0)
                length = uint64_t(end - offset);
            else if (length == 1)
            {
                if (end - offset < 16 || !Peek(offset, head, 16))
                    return false;
                length = BigEndian(head + 8, 8);
                headerLength = 16;
            }
            if (length < uint64_t(headerLength) || length > uint64_t(end - offset))
                return false;
            if (memcmp(head + 4, type, 4) == 0)
            {
                contents = offset + headerLength;
                boxEnd = offset + int64_t(length);
                return true;
            }
            offset += int64_t(length);
        }
        return false;
    }

    // Every video track's time table ("stts"): the demuxer clips a frame
    // duration with the top bit set to one tick, so a damaged table would
    // play the whole movie in an instant. Empty when every duration is sound,
    // else the reason.
    std::string CheckVideoTimeTables()
    {
        const int64_t end = movieHeaderEnd;
        int64_t track = 0, trackEnd = movieHeaderStart;
        while (movieHeaderStart >= 0 && FindBox(trackEnd, end, "trak", track, trackEnd))
        {
            int64_t media = 0, mediaEnd = 0, handler = 0, handlerEnd = 0, info = 0, infoEnd = 0, table = 0,
                    tableEnd = 0, times = 0, timesEnd = 0;
            uint8_t kind[4] = {};
            // The handler box: version and flags, a predefined word, then the track's kind.
            if (!FindBox(track, trackEnd, "mdia", media, mediaEnd) ||
                !FindBox(media, mediaEnd, "hdlr", handler, handlerEnd) || handlerEnd - handler < 12 ||
                !Peek(handler + 8, kind, 4) || memcmp(kind, "vide", 4) != 0 ||
                !FindBox(media, mediaEnd, "minf", info, infoEnd) || !FindBox(info, infoEnd, "stbl", table, tableEnd) ||
                !FindBox(table, tableEnd, "stts", times, timesEnd))
                continue;
            uint8_t head[8] = {};
            if (timesEnd - times < 8 || !Peek(times, head, 8))
                continue;
            // Entries of a count and a duration; a count past the box is the demuxer's to judge.
            const uint64_t entries = std::min<uint64_t>(BigEndian(head + 4, 4), uint64_t(timesEnd - times - 8) / 8);
            uint8_t block[4096];
            for (uint64_t first = 0; first < entries; first += sizeof(block) / 8)
            {
                const uint64_t count = std::min<uint64_t>(entries - first, sizeof(block) / 8);
                if (!Peek(times + 8 + int64_t(first * 8), block, size_t(count * 8)))
                    break;
                for (uint64_t i = 0; i < count; ++i)
                    if (const uint64_t duration = BigEndian(block + i * 8 + 4, 4); duration >= 0x80000000u)
                        return "its video's time table is damaged: entry " + std::to_string(first + i + 1) +
                               " gives its frames a duration of " + std::to_string(duration) + " ticks";
            }
        }
        return std::string();
    }

    static std::string BoxType(const uint8_t* type)
    {
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += type[i] >= 0x20 && type[i] < 0x7f ? char(type[i]) : '?';
        return text;
    }

    bool StartsWithFileTypeBox()
    {
        uint8_t head[8] = {};
        return Peek(0, head, sizeof(head)) && memcmp(head + 4, "ftyp", 4) == 0;
    }
};

DeviceMovieDecoder::DeviceMovieDecoder(std::unique_ptr<State> state) : m_State(std::move(state)) {}

DeviceMovieDecoder::~DeviceMovieDecoder() = default;

std::unique_ptr<DeviceMovieDecoder> DeviceMovieDecoder::OpenFile(const std::string& path, std::string& error)
{
    auto state = std::make_unique<State>();
    // Opened without waiting, so that a named pipe in the movie's place is
    // refused at once instead of blocking until something writes to it.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        error = std::string("the file cannot be opened: ") + strerror(errno);
        return nullptr;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        error = kNotAFile;
        return nullptr;
    }
    state->file = fdopen(descriptor, "rb");
    if (state->file == nullptr)
    {
        close(descriptor);
        error = "out of memory";
        return nullptr;
    }
    if (fseeko(state->file, 0, SEEK_END) != 0 || (state->size = int64_t(ftello(state->file))) < 0 ||
        fseeko(state->file, 0, SEEK_SET) != 0)
    {
        error = "the file cannot be read";
        return nullptr;
    }
    return Open(std::move(state), error);
}

std::unique_ptr<DeviceMovieDecoder> DeviceMovieDecoder::OpenBytes(std::vector<uint8_t> bytes, std::string& error)
{
    auto state = std::make_unique<State>();
    state->bytes = std::move(bytes);
    state->size = int64_t(state->bytes.size());
    return Open(std::move(state), error);
}

std::unique_ptr<DeviceMovieDecoder> DeviceMovieDecoder::Open(std::unique_ptr<State> owned, std::string& error)
{
    QuietDeviceMovieLibraryLog();
    State& state = *owned;
    if (state.size == 0)
    {
        error = "the file is empty";
        return nullptr;
    }
    error = state.CheckTopLevelBoxes();
    if (error.empty())
        error = state.CheckVideoTimeTables();
    if (!error.empty())
        return nullptr;
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    if (buffer != nullptr)
        state.io = avio_alloc_context(buffer, kIOBufferSize, 0, &state, &State::Read, nullptr, &State::Seek);
    if (state.io == nullptr)
    {
        av_free(buffer);
        error = "out of memory";
        return nullptr;
    }
    state.format = avformat_alloc_context();
    if (state.format == nullptr)
    {
        error = "out of memory";
        return nullptr;
    }
    state.format->pb = state.io;
    state.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A movie's references to other files (data references) are never followed.
    state.format->io_open = [](AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
        return AVERROR(EPERM);
    };
    const int opened = avformat_open_input(&state.format, nullptr, av_find_input_format("mov"), nullptr);
    if (opened < 0)
    {
        // avformat_open_input freed the context; the I/O context is ours.
        state.format = nullptr;
        error = state.StartsWithFileTypeBox() ? "the movie is cut short: its movie header is missing" : kNotAMovie;
        return nullptr;
    }

    const AVCodec* decoder = nullptr;
    state.stream = av_find_best_stream(state.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (state.stream < 0)
    {
        error = state.stream == AVERROR_DECODER_NOT_FOUND ? "its video codec cannot be decoded here"
                                                          : "the movie has no video track";
        return nullptr;
    }
    AVStream* video = state.format->streams[state.stream];
    for (unsigned i = 0; i < state.format->nb_streams; ++i)
        if (int(i) != state.stream)
            state.format->streams[i]->discard = AVDISCARD_ALL;
    if (std::find(std::begin(kPlayableCodecs), std::end(kPlayableCodecs), video->codecpar->codec_id) ==
        std::end(kPlayableCodecs))
    {
        error = std::string("its video codec ") + avcodec_get_name(video->codecpar->codec_id) +
                " is not one a phone plays";
        return nullptr;
    }
    // Some codecs keep the size in their own header: 0 until the first frame.
    const int width = video->codecpar->width, height = video->codecpar->height;
    if (width < 0 || height < 0 || width > kMaxFrameSide || height > kMaxFrameSide)
    {
        error = SizeRefusal(width, height);
        return nullptr;
    }

    // Every sample the track's table names must lie inside the file: a movie
    // cut after its header still has the header's table of all its frames.
    const int entries = avformat_index_get_entries_count(video);
    if (entries <= 0)
    {
        error = "the movie has no video frames";
        return nullptr;
    }
    for (int i = 0; i < entries; ++i)
    {
        const AVIndexEntry* entry = avformat_index_get_entry(video, i);
        if (entry != nullptr && (entry->pos < 0 || entry->pos + int64_t(entry->size) > state.size))
        {
            error = "the movie is cut short: its frames run past the end of the file";
            return nullptr;
        }
    }

    state.codec = avcodec_alloc_context3(decoder);
    state.packet = av_packet_alloc();
    state.decoded = av_frame_alloc();
    if (state.codec == nullptr || state.packet == nullptr || state.decoded == nullptr ||
        avcodec_parameters_to_context(state.codec, video->codecpar) < 0)
    {
        error = "out of memory";
        return nullptr;
    }
    state.codec->thread_count = 1;
    state.codec->max_pixels = int64_t(kMaxFrameSide) * kMaxFrameSide;
    if (const int code = avcodec_open2(state.codec, decoder, nullptr); code < 0)
    {
        error = "its video cannot be decoded: " + DeviceMovieLibraryErrorText(code);
        return nullptr;
    }
    state.timeBase = av_q2d(video->time_base);
    state.start = video->start_time;

    std::unique_ptr<DeviceMovieDecoder> movie(new DeviceMovieDecoder(std::move(owned)));
    movie->m_Width = width > 0 && height > 0 ? width : 0;
    movie->m_Height = width > 0 && height > 0 ? height : 0;
    if (!movie->NextFrame(movie->m_Pending))
    {
        error = movie->m_Error.empty() ? "the movie has no video frame that decodes" : movie->m_Error;
        return nullptr;
    }
    movie->m_HasPending = true;
    const State& openedState = *movie->m_State;
    // The track's length counts from its start; the container's from 0. A
    // stream without a start (its first frame's time sets it) counts from 0.
    const double start = openedState.start != AV_NOPTS_VALUE ? double(openedState.start) * openedState.timeBase : 0.0;
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
        movie->m_Duration = double(video->duration) * openedState.timeBase;
    else if (openedState.format->duration != AV_NOPTS_VALUE && openedState.format->duration > 0)
        movie->m_Duration = double(openedState.format->duration) / AV_TIME_BASE - start;
    else
    {
        // No duration stored: the track ends one frame after its last frame starts.
        const AVIndexEntry* last = avformat_index_get_entry(video, entries - 1);
        const double frame = video->avg_frame_rate.num > 0 ? 1.0 / av_q2d(video->avg_frame_rate) : 0.0;
        movie->m_Duration = last != nullptr ? double(last->timestamp) * openedState.timeBase - start + frame : 0.0;
    }
    if (!(movie->m_Duration >= 0.0) || movie->m_Duration > 1.0e7)
        movie->m_Duration = 0.0;
    return movie;
}

bool DeviceMovieDecoder::Fail(const std::string& reason)
{
    if (m_Error.empty())
        m_Error = reason;
    return false;
}

bool DeviceMovieDecoder::Receive(DecodedFrame& out, bool& failed)
{
    State& state = *m_State;
    const int received = avcodec_receive_frame(state.codec, state.decoded);
    if (received == AVERROR(EAGAIN))
        return false;
    if (received == AVERROR_EOF)
    {
        failed = true; // the plain end: no error
        return false;
    }
    if (received < 0)
    {
        failed = true;
        return Fail("its video cannot be decoded: " + DeviceMovieLibraryErrorText(received));
    }
    AVFrame& image = *state.decoded;
    if (m_Width == 0 && m_Height == 0)
    {
        if (image.width <= 0 || image.height <= 0 || image.width > kMaxFrameSide || image.height > kMaxFrameSide)
        {
            failed = true;
            const std::string reason = SizeRefusal(image.width, image.height);
            av_frame_unref(&image);
            return Fail(reason);
        }
        m_Width = image.width;
        m_Height = image.height;
    }
    if (image.width != m_Width || image.height != m_Height)
    {
        failed = true;
        av_frame_unref(&image);
        return Fail("its video changes size within the movie");
    }
    state.scaler = sws_getCachedContext(state.scaler, image.width, image.height, AVPixelFormat(image.format),
                                        image.width, image.height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                        nullptr);
    if (state.scaler == nullptr)
    {
        failed = true;
        av_frame_unref(&image);
        return Fail("its video's pixel format cannot be converted");
    }
    if (!state.converted.Prepare(image.width, image.height))
    {
        failed = true;
        av_frame_unref(&image);
        return Fail("out of memory");
    }
    uint8_t* planes[4] = {state.converted.Rows(), nullptr, nullptr, nullptr};
    int strides[4] = {state.converted.Stride(), 0, 0, 0};
    sws_scale(state.scaler, image.data, image.linesize, 0, image.height, planes, strides);
    auto frame = std::make_shared<DeviceCaptureDevice::Frame>();
    frame->width = image.width;
    frame->height = image.height;
    frame->rowBytes = image.width * 4;
    frame->bytes.resize(size_t(frame->rowBytes) * size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        memcpy(frame->bytes.data() + size_t(y) * size_t(frame->rowBytes),
               state.converted.Rows() + size_t(y) * size_t(state.converted.Stride()), size_t(frame->rowBytes));
    const int64_t stamp = image.best_effort_timestamp != AV_NOPTS_VALUE ? image.best_effort_timestamp : image.pts;
    if (state.start == AV_NOPTS_VALUE)
        state.start = stamp != AV_NOPTS_VALUE ? stamp : 0;
    // A frame before the start (an edit that begins inside the track) shows from it.
    out.presentationTime = stamp != AV_NOPTS_VALUE ? std::max(0.0, (double(stamp) - double(state.start)) * state.timeBase) : 0.0;
    out.frame = std::move(frame);
    av_frame_unref(&image);
    return true;
}

bool DeviceMovieDecoder::NextFrame(DecodedFrame& frame)
{
    if (m_HasPending)
    {
        m_HasPending = false;
        frame = std::move(m_Pending);
        m_Pending = DecodedFrame();
        return true;
    }
    if (!m_Error.empty() || m_State == nullptr || m_State->codec == nullptr)
        return false;
    State& state = *m_State;
    // Each turn either hands a frame out, ends, or takes one packet in: the
    // file's packets are finite, so this ends.
    for (;;)
    {
        bool ended = false;
        if (Receive(frame, ended))
            return true;
        if (ended)
        {
            avcodec_free_context(&state.codec);
            return false;
        }
        if (state.flushed)
        {
            avcodec_free_context(&state.codec);
            return false;
        }
        const int read = av_read_frame(state.format, state.packet);
        if (read == AVERROR_EOF)
        {
            state.flushed = true;
            avcodec_send_packet(state.codec, nullptr);
            continue;
        }
        if (read < 0)
            return Fail("the movie cannot be read: " + DeviceMovieLibraryErrorText(read));
        if (state.packet->stream_index != state.stream)
        {
            av_packet_unref(state.packet);
            continue;
        }
        const int sent = avcodec_send_packet(state.codec, state.packet);
        av_packet_unref(state.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return Fail("its video cannot be decoded: " + DeviceMovieLibraryErrorText(sent));
    }
}
