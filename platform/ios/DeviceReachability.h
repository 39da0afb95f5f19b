// The network reachability of the zero address, as the system configuration
// framework reports it: a set of flags, or no answer. This host has no
// carrier network, so the flags are a setting of the device: by default the
// network is reachable over the local area network, or not at all when the
// environment variable QORTA_REACHABILITY is "none" at start (a process
// that must not reach the network); tests choose others.
#pragma once

#include <cstdint>

class DeviceReachability
{
public:
    static const uint32_t kReachable = 0x2;
    static const uint32_t kConnectionRequired = 0x4;
    static const uint32_t kIsWWAN = 0x40000; // over the carrier's data network
    static const char* const kEnvironmentVariable;

    // False when the flags cannot be read.
    static bool GetFlags(uint32_t& flags);
    static void SetFlags(uint32_t flags);
    // The next reads fail until SetFlags.
    static void SetUnreadable();
};
