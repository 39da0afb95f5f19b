// The connection's reports to the engine's download object, called by the
// shell on the main thread. `download` is what the start function was given.
#pragma once

#include <cstddef>
#include <cstdint>

// A status outside 200-299: the download ends with "<status>: <text>".
void QortaWWW_ReportStatusError(void* download, int status, const char* statusText);
// The transfer failed (no network, refused authentication, bad certificate...).
void QortaWWW_ReportFailure(void* download, const char* errorText);
// Headers are "Name: value\n" lines, or null when the response was not HTTP.
void QortaWWW_ReportResponse(void* download, int status, uint32_t expectedLength, const char* headers);
void QortaWWW_ReportReceivedData(void* download, size_t bytesReceived, size_t bytesExpected);
void QortaWWW_ReportFinished(void* download);
void QortaWWW_ReportSentData(void* download, uint64_t bytesWritten, uint64_t bytesExpected);
