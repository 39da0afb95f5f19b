// The headless device's movie decoding, over FFmpeg: a QuickTime or MPEG-4
// movie file (or its bytes) becomes its video track's frames in presentation
// order, as BGRA images with their times. Bytes that are not such a movie, a
// movie whose video this device does not play and a file cut short are
// refused when the movie is opened, with the reason; a frame that cannot be
// decoded later ends the frames, with the reason. One decoder a thread.
#pragma once

#include "platform/ios/DeviceCaptureDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeviceMovieDecoder
{
public:
    struct DecodedFrame
    {
        // Seconds from the video stream's start (its first frame's time), not
        // from the container's time 0.
        double presentationTime = 0.0;
        // BGRA, top row first, rows width x 4 bytes apart.
        std::shared_ptr<const DeviceCaptureDevice::Frame> frame;
    };

    // Video frames larger than this a side are refused.
    static const int kMaxFrameSide = 4096;

    // Null, with the reason in error, when the movie cannot be played.
    static std::unique_ptr<DeviceMovieDecoder> OpenFile(const std::string& path, std::string& error);
    static std::unique_ptr<DeviceMovieDecoder> OpenBytes(std::vector<uint8_t> bytes, std::string& error);
    ~DeviceMovieDecoder();

    DeviceMovieDecoder(const DeviceMovieDecoder&) = delete;
    DeviceMovieDecoder& operator=(const DeviceMovieDecoder&) = delete;

    // Seconds from the stream's start: the container's duration of the video
    // track, or the end of its last frame when the container gives none.
    double Duration() const { return m_Duration; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // The next frame; false after the last one, or when the movie stops
    // decoding (Error() then says why; empty at a plain end).
    bool NextFrame(DecodedFrame& frame);
    const std::string& Error() const { return m_Error; }

private:
    struct State;
    explicit DeviceMovieDecoder(std::unique_ptr<State> state);
    static std::unique_ptr<DeviceMovieDecoder> Open(std::unique_ptr<State> state, std::string& error);
    bool Receive(DecodedFrame& frame, bool& failed);
    bool Fail(const std::string& reason);

    std::unique_ptr<State> m_State;
    double m_Duration = 0.0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Error;
    // The first frame, decoded at the opening to prove the video decodes.
    bool m_HasPending = false;
    DecodedFrame m_Pending;
};
