// The device's movie decoding over movies the ffmpeg tool makes in the sizes
// users meet (widths of every remainder of the colour converter's blocks,
// an odd one) and the codecs a phone plays: every frame matches the tool's
// own decode in every column. The decoding runs in a child process so that
// a converter writing past its rows (which then meet an inaccessible page)
// fails the case by name instead of ending the test program. Movies whose
// first frame is not at time 0 keep every frame at its time from the start.
#include "platform/ios/DeviceMovieDecoder.h"
#include "testing/FileTestSupport.h"
#include "testing/MovieToolSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The tool converts the same planes with the same point sampling; lossy
// codecs aside, the two decodes differ by the converters' rounding only.
const int kReferenceTolerance = 3;
const int kMovieHeight = 36;

struct Codec
{
    const char* name;
    const char* options;
    // The encoder refuses odd widths in 4:2:0.
    const char* oddWidthOptions;
};
const Codec kCodecs[] = {
    {"H.264", "-c:v libx264 -pix_fmt yuv420p -f mp4", "-c:v libx264 -pix_fmt yuv444p -f mp4"},
    {"MPEG-4 Part 2", "-c:v mpeg4 -q:v 3 -pix_fmt yuv420p -f mp4", nullptr},
    {"Motion JPEG", "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p -f mov", nullptr},
};
// The child's exit status when a write met the page after the converter's rows.
const int kWrotePastTheRows = 86;

void OnWritePastTheRows(int)
{
    _exit(kWrotePastTheRows);
}

// A multiple of 16, then 2, 6, 8 and 14 past one, and an odd width.
const int kWidths[] = {320, 322, 326, 328, 334, 331};

// Decodes the file in a child process, which writes the frames' bytes to the
// output file; the child's wait status comes back, and the frames' bytes
// one after the other.
int DecodeInChild(const std::string& movie, const std::string& output, std::vector<uint8_t>& bytes, std::string& error)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        struct sigaction fault = {};
        fault.sa_handler = OnWritePastTheRows;
        sigaction(SIGSEGV, &fault, nullptr);
        // A failure bound only: a decoding that hangs ends the child (and fails
        // the case) instead of the test program waiting for it for ever.
        alarm(120);
        std::string reason;
        std::unique_ptr<DeviceMovieDecoder> decoder = DeviceMovieDecoder::OpenFile(movie, reason);
        if (decoder == nullptr)
        {
            fprintf(stderr, "refused: %s\n", reason.c_str());
            _exit(3);
        }
        std::ofstream out(output, std::ios::binary);
        DeviceMovieDecoder::DecodedFrame frame;
        while (decoder->NextFrame(frame))
        {
            const DeviceCaptureDevice::Frame& image = *frame.frame;
            if (image.rowBytes != image.width * 4 || image.bytes.size() != size_t(image.rowBytes) * size_t(image.height))
                _exit(4);
            out.write(reinterpret_cast<const char*>(image.bytes.data()), std::streamsize(image.bytes.size()));
        }
        out.close();
        _exit(decoder->Error().empty() && out ? 0 : 5);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child)
    {
        error = "the decoding child could not run";
        return -1;
    }
    std::ifstream in(output, std::ios::binary | std::ios::ate);
    bytes.resize(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return status;
}

std::string StatusText(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == kWrotePastTheRows)
        return "the decoding wrote past the converter's rows";
    if (WIFSIGNALED(status))
        return std::string("the decoding child ended by signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status))
        return "the decoding child exited with " + std::to_string(WEXITSTATUS(status));
    return "the decoding child did not end normally";
}

// One movie of the table: made, decoded by the tool and by the device, and
// compared frame by frame.
void CheckMovie(const Codec& codec, int width, const TemporaryFolder& folder)
{
    const std::string movie = folder / "movie.mp4";
    std::string error;
    const char* options = width % 2 != 0 && codec.oddWidthOptions != nullptr ? codec.oddWidthOptions : codec.options;
    ASSERT_TRUE(MakeToolMovie(movie, width, kMovieHeight, 30, 0.2, options, error)) << error;
    std::vector<ToolMovieFrame> reference;
    ASSERT_TRUE(DecodeToolMovie(movie, width, kMovieHeight, reference, error)) << error;
    ASSERT_EQ(reference.size(), 6u);

    std::vector<uint8_t> bytes;
    const int status = DecodeInChild(movie, folder / "frames.bgra", bytes, error);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status) << error;
    const size_t frameBytes = size_t(width) * kMovieHeight * 4;
    ASSERT_EQ(bytes.size(), frameBytes * reference.size());
    int worst = 0, worstFrame = 0, worstX = 0, worstY = 0;
    for (size_t f = 0; f < reference.size(); ++f)
        for (int y = 0; y < kMovieHeight; ++y)
            for (int x = 0; x < width; ++x)
            {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
                for (int c = 0; c < 4; ++c)
                {
                    const int difference = std::abs(bytes[f * frameBytes + at + c] - reference[f].bgra[at + c]);
                    if (difference > worst)
                    {
                        worst = difference;
                        worstFrame = int(f);
                        worstX = x;
                        worstY = y;
                    }
                }
            }
    EXPECT_LE(worst, kReferenceTolerance) << "frame " << worstFrame << " is " << worst << " levels off at column "
                                          << worstX << ", row " << worstY;
}
} // namespace

TEST(DeviceMovieDecoderToolMovies, EveryFrameOfEveryWidthAndCodecMatchesTheToolsDecodeInEveryColumn)
{
    TemporaryFolder folder;
    for (const Codec& codec : kCodecs)
        for (const int width : kWidths)
        {
            SCOPED_TRACE(std::string(codec.name) + " " + std::to_string(width) + " x " + std::to_string(kMovieHeight));
            CheckMovie(codec, width, folder);
        }
}


// A movie whose video starts 2 s into the movie (an empty edit before it)
// and a fragmented H.264 movie with B-frames (its first frame shown two
// frames after time 0): every frame comes out, at the tool's time counted
// from the first frame, and the track lasts its second.
TEST(DeviceMovieDecoderToolMovies, FramesCountFromTheStreamsStartAndNoneIsLost)
{
    struct Case
    {
        const char* name;
        const char* options;
    };
    const Case cases[] = {
        {"video from 2 s", kToolMovieVideoFrom2s},
        {"fragmented with B-frames", kToolMovieFragmentedWithBFrames},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string movie = folder / "movie.mp4";
        std::string error;
        ASSERT_TRUE(MakeToolMovie(movie, 64, 32, 30, 1.0, c.options, error)) << error;
        std::vector<ToolMovieFrame> reference;
        ASSERT_TRUE(DecodeToolMovie(movie, 64, 32, reference, error)) << error;
        ASSERT_EQ(reference.size(), 30u);
        std::unique_ptr<DeviceMovieDecoder> decoder = DeviceMovieDecoder::OpenFile(movie, error);
        ASSERT_NE(decoder, nullptr) << error;
        EXPECT_NEAR(decoder->Duration(), 1.0, 1e-3);
        DeviceMovieDecoder::DecodedFrame frame;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            ASSERT_TRUE(decoder->NextFrame(frame)) << "frame " << i << ": " << decoder->Error();
            EXPECT_NEAR(frame.presentationTime, reference[i].time, 1e-4) << "frame " << i;
            EXPECT_NEAR(reference[i].time, double(i) / 30.0, 1e-4) << "the tool's frame " << i;
        }
        EXPECT_FALSE(decoder->NextFrame(frame));
        EXPECT_EQ(decoder->Error(), "");
    }
}
