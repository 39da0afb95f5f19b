// The device's movie decoder on any bytes, as a movie file in the bundle: it
// opens the movie or refuses it with a reason, and an opened movie's frames
// all have the movie's size and end. Seeded by movies the device's writer
// makes: the header before and after the frames, flat and patterned frames,
// widths that the colour converter's blocks do not divide.
#include "fuzz/FuzzProcess.h"

#include "platform/ios/DeviceMovieDecoder.h"
#include "platform/ios/DeviceMovieWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// A movie's frames end: no file here holds more than this many.
const int kMostFrames = 100000;

// Adds the file that the write left at the scratch path; aborts when it failed.
void AddMovieSeed(const std::string& name, bool written, const std::string& error)
{
    const std::string path = ScratchFolder() + "/" + name;
    if (!written)
    {
        fprintf(stderr, "fuzz_movie_file: cannot write the seed %s: %s\n", name.c_str(), error.c_str());
        abort();
    }
    std::ifstream in(path, std::ios::binary);
    FuzzSeeds::Add(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
} // namespace

void WriteFuzzSeeds()
{
    DeviceMovieWriterSettings settings;
    const std::vector<DeviceMovieColour> flat = {{0, 120, 200}, {80, 120, 140}, {160, 120, 80}};
    std::string error;
    for (const bool headerFirst : {true, false})
    {
        settings.headerFirst = headerFirst;
        const std::string name = headerFirst ? "flat-header-first.mp4" : "flat-header-last.mp4";
        AddMovieSeed(name, WriteSolidDeviceMovie(ScratchFolder() + "/" + name, settings, flat, error), error);
    }

    // Moving bars: the frames differ, so the later ones carry motion.
    DeviceMovieWriterSettings bars;
    bars.width = 48;
    bars.height = 16;
    bars.framesPerSecond = 25;
    std::vector<std::vector<uint8_t>> moving;
    for (int i = 0; i < 6; ++i)
    {
        std::vector<uint8_t> pixels(size_t(bars.width) * size_t(bars.height) * 4);
        for (int y = 0; y < bars.height; ++y)
            for (int x = 0; x < bars.width; ++x)
            {
                uint8_t* p = &pixels[(size_t(y) * size_t(bars.width) + size_t(x)) * 4];
                p[0] = uint8_t(((x + 4 * i) / 8) * 40);
                p[1] = uint8_t(y * 15);
                p[2] = uint8_t(255 - x * 5);
                p[3] = 255;
            }
        moving.push_back(pixels);
    }
    AddMovieSeed("bars.mp4", WriteDeviceMovie(ScratchFolder() + "/bars.mp4", bars, moving, error), error);

    // Widths the colour converter's blocks do not divide: past a block by 8
    // (it wrote past tight rows) and by 6 (it left the last columns unwritten).
    DeviceMovieWriterSettings odd;
    odd.height = 6;
    for (const int width : {328, 854})
    {
        odd.width = width;
        const std::string name = "flat-" + std::to_string(width) + "-wide.mp4";
        AddMovieSeed(name, WriteSolidDeviceMovie(ScratchFolder() + "/" + name, odd, flat, error), error);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string error;
    std::unique_ptr<DeviceMovieDecoder> movie = DeviceMovieDecoder::OpenBytes(std::vector<uint8_t>(bytes, bytes + size), error);
    if (movie == nullptr)
    {
        if (error.empty())
            abort(); // a refusal always says why
        return 0;
    }
    if (movie->Width() <= 0 || movie->Height() <= 0 || movie->Width() > DeviceMovieDecoder::kMaxFrameSide ||
        movie->Height() > DeviceMovieDecoder::kMaxFrameSide || !(movie->Duration() >= 0.0))
        abort();
    DeviceMovieDecoder::DecodedFrame frame;
    for (int count = 0; movie->NextFrame(frame); ++count)
    {
        const DeviceCaptureDevice::Frame& image = *frame.frame;
        if (count > kMostFrames || image.width != movie->Width() || image.height != movie->Height() ||
            image.bytes.size() != size_t(image.rowBytes) * size_t(image.height) || image.rowBytes != image.width * 4)
            abort();
    }
    return 0;
}
