// Movies made and decoded by the ffmpeg command-line tool, as a user makes
// them: a test source pattern encoded in a chosen codec and size, and the
// tool's own decode of a movie into BGRA frames and their times, the
// reference a decoder under test is held against. scripts/setup.sh installs
// the tool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Output options of movies whose first frame is not at time 0, as users
// meet them: H.264 whose video starts 2 s in (an empty edit before it), and
// fragmented H.264 with B-frames (its first frame shown two frames after 0).
const char kToolMovieVideoFrom2s[] = "-c:v libx264 -pix_fmt yuv420p -output_ts_offset 2 -f mp4";
const char kToolMovieFragmentedWithBFrames[] =
    "-c:v libx264 -pix_fmt yuv420p -bf 2 -movflags frag_keyframe+empty_moov -f mp4";

// A frame of the tool's decode: BGRA, top row first, rows packed.
struct ToolMovieFrame
{
    double time = 0.0;
    std::vector<uint8_t> bgra;
};

inline std::string QuotedForShell(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its standard output and error in output, true for exit status 0.
inline bool RunMovieToolCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
    {
        output = "the command cannot be started: " + command;
        return false;
    }
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output.append(buffer, read);
    const int status = pclose(pipe);
    if (status != 0 && output.find("not found") != std::string::npos)
        output += "\n(the ffmpeg tool is missing: scripts/setup.sh installs it)";
    return status == 0;
}

// The tool's test pattern ("testsrc2") of the size, rate and seconds,
// encoded with the given output options (codec, pixel format, container
// flags) into the file at path. The pattern is drawn in RGB, which keeps an
// odd width odd. False with the tool's message in error.
inline bool MakeToolMovie(const std::string& path, int width, int height, int rate, double seconds,
                          const std::string& outputOptions, std::string& error)
{
    std::ostringstream command;
    command << "ffmpeg -nostdin -hide_banner -v error -y -f lavfi -i testsrc2=size=" << width << 'x' << height
            << ":rate=" << rate << ":duration=" << seconds << ",format=rgb24 " << outputOptions << ' ' << QuotedForShell(path);
    return RunMovieToolCommand(command.str(), error);
}

// The tool's decode of the movie's video: every frame as it comes out of the
// decoder (none dropped or repeated), converted to BGRA with point sampling
// of the colour planes, with its time in seconds from the stream's first
// frame. False with the tool's message in error.
inline bool DecodeToolMovie(const std::string& path, int width, int height, std::vector<ToolMovieFrame>& frames,
                            std::string& error)
{
    frames.clear();
    const std::string raw = path + ".bgra";
    // The tool's frame report ("showinfo") gives each frame's time.
    std::string report;
    if (!RunMovieToolCommand("ffmpeg -nostdin -hide_banner -v info -y -i " + QuotedForShell(path) +
                                 " -map 0:v:0 -fps_mode passthrough -vf showinfo -sws_flags neighbor -f rawvideo"
                                 " -pix_fmt bgra " + QuotedForShell(raw),
                             report))
    {
        error = report;
        return false;
    }
    std::vector<double> stamps;
    const std::string kTime = " pts_time:";
    for (size_t at = report.find(kTime); at != std::string::npos; at = report.find(kTime, at + 1))
        stamps.push_back(std::strtod(report.c_str() + at + kTime.size(), nullptr));
    std::ifstream in(raw, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    in.close();
    std::remove(raw.c_str());
    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    if (frameBytes == 0 || bytes.size() % frameBytes != 0 || bytes.size() / frameBytes != stamps.size())
    {
        error = "the tool decoded " + std::to_string(bytes.size()) + " bytes and " + std::to_string(stamps.size()) +
                " frame times, not whole frames of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    const double first = stamps.empty() ? 0.0 : *std::min_element(stamps.begin(), stamps.end());
    for (size_t i = 0; i < stamps.size(); ++i)
    {
        ToolMovieFrame frame;
        frame.time = stamps[i] - first;
        frame.bgra.assign(bytes.begin() + long(i * frameBytes), bytes.begin() + long((i + 1) * frameBytes));
        frames.push_back(std::move(frame));
    }
    return true;
}
