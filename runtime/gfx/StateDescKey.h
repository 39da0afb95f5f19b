// A render-state description as a map key: descriptions are compared as their
// bytes, and padding is never part of a key.
#pragma once

#include "runtime/gfx/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

template<class Desc>
struct StateDescKey
{
    uint8_t bytes[sizeof(Desc)];
    explicit StateDescKey(const Desc& desc) { std::memcpy(bytes, &desc, sizeof(bytes)); }
    bool operator<(const StateDescKey& other) const { return std::memcmp(bytes, other.bytes, sizeof(bytes)) < 0; }
};

// Depth descriptions have padding after the write flag: keys are built from
// the members so that equal descriptions always meet.
template<>
inline StateDescKey<GfxDepthStateDesc>::StateDescKey(const GfxDepthStateDesc& desc)
{
    std::memset(bytes, 0, sizeof(bytes));
    bytes[0] = desc.depthWrite;
    std::memcpy(bytes + offsetof(GfxDepthStateDesc, depthFunc), &desc.depthFunc, sizeof(desc.depthFunc));
}
