// The shell's web-request connection as the engine's download object reaches
// it: seven plain functions that the shell fills at start. The connection is
// opaque here; every call is made on the main thread. An empty slot means no
// shell is present: downloads then fail at once.
#pragma once

#include "runtime/core/utility/Registration.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Request header fields in the order they are sent.
typedef std::vector<std::pair<std::string, std::string>> WWWHeaderFields;

struct WWWConnectionSlots
{
    // Start a transfer whose reports go to `download` (the first argument of
    // the WWWConnectionReports callbacks); the connection returned is owned by
    // the caller and ended with Destroy.
    void* (*StartGet)(void* download, const WWWHeaderFields& headers, const char* url);
    void* (*StartPost)(void* download, const WWWHeaderFields& headers, const char* url, const void* body,
                       int length);
    // Cancels a running transfer; no report arrives after it.
    void (*Destroy)(void* connection);
    // The body received so far (null before the first packet) and its length.
    const uint8_t* (*GetData)(void* connection);
    size_t (*GetDataLength)(void* connection);
    // The URL requested, without user information.
    const char* (*GetUrl)(void* connection);
    // Stops the transfer when the next packet arrives.
    void (*Abort)(void* connection);
};

