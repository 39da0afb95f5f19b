// What the movie decoder and writer share about FFmpeg's libraries, without
// their headers: their error texts and their console.
#pragma once

#include <string>

// The libraries' text for one of their error codes.
std::string DeviceMovieLibraryErrorText(int code);
// The libraries' own console lines would repeat, less clearly, what the
// decoder and the writer report: they are silenced once per process.
void QuietDeviceMovieLibraryLog();
