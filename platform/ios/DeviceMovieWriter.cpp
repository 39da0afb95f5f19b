// Movie writing through libavformat's MPEG-4 muxer, libavcodec's MPEG-4
// Part 2 encoder at a fixed high quality, and libswscale for BGRA to the
// encoder's 4:2:0 planes.
#include "platform/ios/DeviceMovieWriter.h"

#include "platform/ios/DeviceMovieLibrary.h"

// Encodes a list of equally sized BGRA images into a movie file, one image per tick of the frame
// rate. Solid colours are first expanded to full images and then take the same path. Each image is
// converted to 4:2:0 planes in one reused frame, sent to the encoder, and the packets that come
// out are written to the file. The order is fixed: encoder opened, file opened, header, frames,
// flush, trailer. One local object owns every FFmpeg resource, so any early return releases them.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace
{
struct Writing
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    bool fileOpen = false;

    // The output file has to be closed while format still exists, since its handle lives in
    // format->pb. The other frees accept null, so a half-built object can be destroyed.
    ~Writing()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        if (format != nullptr)
        {
            if (fileOpen)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends one frame (null: the end) and writes every packet that comes out.
    int Encode(AVFrame* input)
    {
        int code = avcodec_send_frame(codec, input);
        if (code < 0)
            return code;
        for (;;)
        {
            code = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants another frame, EOF that the flush is complete; both
            // are a normal end here.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return 0;
            if (code < 0)
                return code;
            // Each frame lasts one tick: without it the last frame would fall
            // outside the track's edit list.
            if (packet->duration == 0)
                packet->duration = 1;
            // The encoder counts in frames, but writing the header may change the stream's time
            // base. If the muxer picked 1/15360 for 30 frames a second, tick 3 becomes 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, ready for the
            // next receive.
            code = av_interleaved_write_frame(format, packet);
            if (code < 0)
                return code;
        }
    }
};
} // namespace

bool DeviceMovieWriterCodecAvailable()
{
    return avcodec_find_encoder(AV_CODEC_ID_MPEG4) != nullptr && avcodec_find_decoder(AV_CODEC_ID_MPEG4) != nullptr &&
           av_guess_format("mp4", nullptr, nullptr) != nullptr;
}

bool WriteDeviceMovie(const std::string& path, const DeviceMovieWriterSettings& settings,
                      const std::vector<std::vector<uint8_t>>& frames, std::string& error)
{
    const int width = settings.width, height = settings.height;
    // 4:2:0 keeps one chroma sample for each 2 x 2 pixels, hence the even sides.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || settings.framesPerSecond <= 0)
    {
        error = "the movie needs a positive even size and a positive frame rate";
        return false;
    }
    // The scaler reads height rows of width x 4 bytes without knowing the vector's size: a 4 x 2
    // frame must hold exactly 32 bytes.
    for (const std::vector<uint8_t>& pixels : frames)
        if (pixels.size() != size_t(width) * size_t(height) * 4)
        {
            error = "a frame is not width x height BGRA pixels";
            return false;
        }
    QuietDeviceMovieLibraryLog();
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (encoder == nullptr)
    {
        error = "this build of the codec library has no MPEG-4 encoder";
        return false;
    }
    Writing w;
    int code = avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str());
    if (code < 0 || w.format == nullptr)
    {
        error = "no MPEG-4 muxer: " + DeviceMovieLibraryErrorText(code);
        return false;
    }
    w.stream = avformat_new_stream(w.format, nullptr);
    w.codec = avcodec_alloc_context3(encoder);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (w.stream == nullptr || w.codec == nullptr || w.frame == nullptr || w.packet == nullptr)
    {
        error = "out of memory";
        return false;
    }
    w.codec->width = width;
    w.codec->height = height;
    // One tick is one frame, so a frame's index serves as its timestamp: at 25 frames a second,
    // frame 50 shows at 2 seconds.
    w.codec->time_base = AVRational{1, settings.framesPerSecond};
    w.codec->framerate = AVRational{settings.framesPerSecond, 1};
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    w.codec->gop_size = settings.framesPerSecond;
    // Without B-frames, packets leave the encoder in presentation order.
    w.codec->max_b_frames = 0;
    w.codec->thread_count = 1;
    // A fixed fine quantiser: flat colours come back within a few levels.
    w.codec->flags |= AV_CODEC_FLAG_QSCALE;
    w.codec->global_quality = FF_QP2LAMBDA * 2;
    // MP4 keeps the codec's configuration in the file header. The flag must be set before the
    // encoder opens, so that the parameters copied to the stream include it.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((code = avcodec_open2(w.codec, encoder, nullptr)) < 0 ||
        (code = avcodec_parameters_from_context(w.stream->codecpar, w.codec)) < 0)
    {
        error = "the MPEG-4 encoder refused the settings: " + DeviceMovieLibraryErrorText(code);
        return false;
    }
    w.stream->time_base = w.codec->time_base;
    if ((code = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
    {
        error = "cannot write " + path + ": " + DeviceMovieLibraryErrorText(code);
        return false;
    }
    w.fileOpen = true;
    AVDictionary* options = nullptr;
    if (settings.headerFirst)
        av_dict_set(&options, "movflags", "+faststart", 0);
    code = avformat_write_header(w.format, &options);
    // Writing the header leaves the options it did not use in the dictionary, which is still ours
    // to free.
    av_dict_free(&options);
    if (code < 0)
    {
        error = "cannot write the movie header: " + DeviceMovieLibraryErrorText(code);
        return false;
    }

    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = width;
    w.frame->height = height;
    w.scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                              nullptr, nullptr);
    if (w.scaler == nullptr || av_frame_get_buffer(w.frame, 0) < 0)
    {
        error = "out of memory";
        return false;
    }
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame its own copy before it is overwritten.
        if ((code = av_frame_make_writable(w.frame)) < 0)
            break;
        const uint8_t* source[4] = {frames[i].data(), nullptr, nullptr, nullptr};
        const int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(w.scaler, source, strides, 0, height, w.frame->data, w.frame->linesize);
        w.frame->pts = int64_t(i);
        if ((code = w.Encode(w.frame)) < 0)
            break;
    }
    // The null frame drains what the encoder still holds, which must reach the file before the
    // trailer. With no frames the loop is skipped and these steps still run.
    if (code >= 0)
        code = w.Encode(nullptr);
    if (code >= 0)
        code = av_write_trailer(w.format);
    if (code < 0)
    {
        error = "cannot write the movie's frames: " + DeviceMovieLibraryErrorText(code);
        return false;
    }
    return true;
}

bool WriteSolidDeviceMovie(const std::string& path, const DeviceMovieWriterSettings& settings,
                           const std::vector<DeviceMovieColour>& colours, std::string& error)
{
    // Negative sides count as 0, because converting them to size_t would ask for a huge buffer. A
    // width of -2 gives empty images, and WriteDeviceMovie then refuses the size.
    const size_t pixelCount = size_t(std::max(settings.width, 0)) * size_t(std::max(settings.height, 0));
    std::vector<std::vector<uint8_t>> frames;
    for (const DeviceMovieColour& colour : colours)
    {
        std::vector<uint8_t>& pixels = frames.emplace_back(pixelCount * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = colour.b;
            pixels[i + 1] = colour.g;
            pixels[i + 2] = colour.r;
            pixels[i + 3] = 255;
        }
    }
    return WriteDeviceMovie(path, settings, frames, error);
}
