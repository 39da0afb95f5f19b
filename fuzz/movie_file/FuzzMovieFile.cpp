// The device's movie decoder on any bytes, as a movie file in the bundle: it
// opens the movie or refuses it with a reason, and an opened movie's frames
// all have the movie's size and end. Seeded by movies the device's writer
// makes: the header before and after the frames, flat and patterned frames.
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

void AddMovieSeed(const std::string& name, const DeviceMovieWriterSettings& settings,
                  const std::vector<std::vector<uint8_t>>& frames)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::string error;
    if (!WriteDeviceMovie(path, settings, frames, error))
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
    std::vector<std::vector<uint8_t>> flat;
    for (int i = 0; i < 3; ++i)
        flat.push_back(SolidDeviceMovieFrame(settings.width, settings.height, uint8_t(80 * i), 120, uint8_t(200 - 60 * i)));
    AddMovieSeed("flat-header-first.mp4", settings, flat);
    settings.headerFirst = false;
    AddMovieSeed("flat-header-last.mp4", settings, flat);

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
    AddMovieSeed("bars.mp4", bars, moving);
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
