// The device's movie decoding over movies its own writer makes: frames come
// back in order, at their times, in the colours written (within the codec's
// loss), with the header before or after the frames; what is not a movie or
// is cut short is refused with its reason.
#include "platform/ios/DeviceMovieDecoder.h"
#include "platform/ios/DeviceMovieWriter.h"
#include "platform/ios/tests/FifoFeeder.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// MPEG-4 Part 2 at the writer's quantiser keeps flat colours this close.
const int kCodecTolerance = 6;

using Colour = DeviceMovieColour;
const std::vector<Colour> kColours = {{200, 40, 40}, {40, 180, 60}, {50, 70, 210}};

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string WriteColours(const std::string& path, bool headerFirst)
{
    DeviceMovieWriterSettings settings;
    settings.headerFirst = headerFirst;
    std::string error;
    EXPECT_TRUE(WriteSolidDeviceMovie(path, settings, kColours, error)) << error;
    return path;
}

::testing::AssertionResult FrameIs(const DeviceCaptureDevice::Frame& frame, const Colour& c)
{
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = &frame.bytes[size_t(y) * size_t(frame.rowBytes) + size_t(x) * 4];
            if (std::abs(p[2] - c.r) > kCodecTolerance || std::abs(p[1] - c.g) > kCodecTolerance ||
                std::abs(p[0] - c.b) > kCodecTolerance || p[3] != 255)
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is BGRA " << int(p[0]) << " "
                                                     << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
        }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(DeviceMovieDecoder, TheCodecLibrariesEncodeAndDecodeTheWritersVideo)
{
    EXPECT_TRUE(DeviceMovieWriterCodecAvailable());
}

TEST(DeviceMovieDecoder, WrittenFramesComeBackInOrderAtTheirTimesAndColours)
{
    TemporaryFolder folder;
    for (bool headerFirst : {true, false})
    {
        SCOPED_TRACE(headerFirst ? "header first" : "header last");
        const std::string path = WriteColours(folder.Path() + "/movie.mp4", headerFirst);
        std::string error;
        std::unique_ptr<DeviceMovieDecoder> movie = DeviceMovieDecoder::OpenFile(path, error);
        ASSERT_NE(movie, nullptr) << error;
        EXPECT_EQ(movie->Width(), 64);
        EXPECT_EQ(movie->Height(), 32);
        EXPECT_NEAR(movie->Duration(), 0.3, 1e-6);
        DeviceMovieDecoder::DecodedFrame frame;
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(movie->NextFrame(frame)) << i << ": " << movie->Error();
            EXPECT_NEAR(frame.presentationTime, 0.1 * i, 1e-6) << i;
            ASSERT_EQ(frame.frame->width, 64);
            ASSERT_EQ(frame.frame->height, 32);
            EXPECT_TRUE(FrameIs(*frame.frame, kColours[i])) << i;
        }
        EXPECT_FALSE(movie->NextFrame(frame));
        EXPECT_EQ(movie->Error(), "") << "a plain end";
        EXPECT_FALSE(movie->NextFrame(frame)) << "and it stays ended";

        // The same bytes from memory.
        movie = DeviceMovieDecoder::OpenBytes(ReadBytes(path), error);
        ASSERT_NE(movie, nullptr) << error;
        int count = 0;
        while (movie->NextFrame(frame))
            ++count;
        EXPECT_EQ(count, 3);
    }
}

TEST(DeviceMovieDecoder, WhatIsNotAMovieOrIsCutShortIsRefusedWithItsReason)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> first = ReadBytes(WriteColours(folder.Path() + "/first.mp4", true));
    const std::vector<uint8_t> last = ReadBytes(WriteColours(folder.Path() + "/last.mp4", false));
    ASSERT_GT(first.size(), 200u);
    // The header-last file up to its movie header: every box whole, no header.
    const std::string boxes(last.begin(), last.end());
    const size_t header = boxes.find("moov");
    ASSERT_NE(header, std::string::npos);
    const std::string text = "This is a text file, not a movie.\n";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "the file is empty"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "it is not a movie (no QuickTime or MPEG-4 movie header)"},
        {"header last, cut before its header", std::vector<uint8_t>(last.begin(), last.begin() + long(header) - 4),
         "the movie is cut short: its movie header is missing"},
        {"header last, cut in its header", std::vector<uint8_t>(last.begin(), last.end() - 100),
         "the movie is cut short: the file ends inside its \"moov\" box"},
        {"header first, cut in its frames", std::vector<uint8_t>(first.begin(), first.end() - 20),
         "the movie is cut short: the file ends inside its \"mdat\" box"},
        {"header first, cut in its header", std::vector<uint8_t>(first.begin(), first.begin() + 60),
         "the movie is cut short: the file ends inside its \"moov\" box"},
        {"cut in a box header", std::vector<uint8_t>(first.begin(), first.begin() + 30),
         "the movie is cut short: the file ends inside a box header"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(DeviceMovieDecoder::OpenBytes(c.bytes, error), nullptr) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        const std::string path = folder.Path() + "/case.mp4";
        WriteBytes(path, c.bytes);
        error.clear();
        EXPECT_EQ(DeviceMovieDecoder::OpenFile(path, error), nullptr) << c.name;
        EXPECT_EQ(error, c.reason) << c.name << " (file)";
    }
    std::string error;
    EXPECT_EQ(DeviceMovieDecoder::OpenFile(folder.Path() + "/missing.mp4", error), nullptr);
    EXPECT_EQ(error, "the file cannot be opened: No such file or directory");

    // What is no plain file is no movie: a folder, a device, a named pipe
    // (refused at once, even while something would write a movie into it).
    const char kNotAFile[] = "it is not a movie (not a plain file: a folder, a pipe or a device)";
    for (const std::string& path : {folder.Path(), std::string("/dev/zero")})
    {
        error.clear();
        EXPECT_EQ(DeviceMovieDecoder::OpenFile(path, error), nullptr) << path;
        EXPECT_EQ(error, kNotAFile) << path;
    }
    const std::string pipe = folder.Path() + "/pipe.mp4";
    FifoFeeder feeder(pipe, std::string(first.begin(), first.end()));
    error.clear();
    EXPECT_EQ(DeviceMovieDecoder::OpenFile(pipe, error), nullptr);
    EXPECT_EQ(error, kNotAFile);
}

// Damaged frame bytes inside a whole file: a first frame that does not
// decode refuses the movie; a later one decodes to something or ends the
// frames with its reason, and the frames before it keep their colours.
TEST(DeviceMovieDecoder, DamagedFramesRefuseTheMovieOrEndItsFrames)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> whole = ReadBytes(WriteColours(folder.Path() + "/movie.mp4", true));
    const std::string text(whole.begin(), whole.end());
    const size_t frames = text.find("mdat");
    ASSERT_NE(frames, std::string::npos);

    std::vector<uint8_t> bytes = whole;
    for (size_t i = frames + 12; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37);
    std::string error;
    EXPECT_EQ(DeviceMovieDecoder::OpenBytes(bytes, error), nullptr);
    EXPECT_EQ(error.rfind("its video cannot be decoded", 0), 0u) << error;

    // The last frame is the file's last bytes (the header comes first).
    bytes = whole;
    for (size_t i = bytes.size() - 3; i < bytes.size(); ++i)
        bytes[i] = uint8_t(0xff - i);
    std::unique_ptr<DeviceMovieDecoder> movie = DeviceMovieDecoder::OpenBytes(bytes, error);
    ASSERT_NE(movie, nullptr) << error;
    DeviceMovieDecoder::DecodedFrame frame;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(movie->NextFrame(frame)) << movie->Error();
        EXPECT_TRUE(FrameIs(*frame.frame, kColours[i])) << i;
    }
    int more = 0;
    while (movie->NextFrame(frame))
        ASSERT_LE(++more, 1);
    if (!movie->Error().empty())
    {
        EXPECT_EQ(movie->Error().rfind("its video cannot be decoded", 0), 0u) << movie->Error();
    }
}

// A time table whose first entry gives one frame a duration of 0xffffffff
// ticks (the demuxer would clip it to one tick and play the movie in an
// instant) is refused, wherever the movie header lies; a sound table opens.
TEST(DeviceMovieDecoder, ADamagedTimeTableIsRefusedWithItsReason)
{
    TemporaryFolder folder;
    for (bool headerFirst : {true, false})
    {
        SCOPED_TRACE(headerFirst ? "header first" : "header last");
        std::vector<uint8_t> bytes = ReadBytes(WriteColours(folder.Path() + "/movie.mp4", headerFirst));
        const std::string text(bytes.begin(), bytes.end());
        const size_t table = text.find("stts");
        ASSERT_NE(table, std::string::npos);
        std::string error;
        ASSERT_NE(DeviceMovieDecoder::OpenBytes(bytes, error), nullptr) << error;
        // After the type: version and flags, the entry count, then the first
        // entry's count and duration.
        const uint8_t damaged[8] = {0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff};
        std::copy(std::begin(damaged), std::end(damaged), bytes.begin() + long(table + 12));
        EXPECT_EQ(DeviceMovieDecoder::OpenBytes(bytes, error), nullptr);
        EXPECT_EQ(error, "its video's time table is damaged: entry 1 gives its frames a duration of 4294967295 ticks");
    }
}
