// A companion file of a serialized file ("resG", "res", "resS") whose bytes
// objects keep out of line: held whole in memory, or for streamed resources
// only by path.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The companions of a file, in the order streams and cursors keep them.
enum ResourceImageKind
{
    kGPUResourceImage = 0,      // "resG"
    kResourceImage = 1,         // "res"
    kStreamedResourceImage = 2, // "resS": path only
    kResourceImageKindCount = 3,
};

// The companion's extension: its path is the file's path + "." + extension.
const char* ResourceImageExtension(ResourceImageKind kind);

class ResourceImage
{
public:
    ResourceImage(std::string_view path, bool keepPathOnly);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Null for a path-only image and for an empty file.
    uint8_t* Data() const { return m_Data; }
    // Bytes actually held: after a short read, only those that were read.
    size_t Size() const { return m_Size; }
    const EngineString& Path() const { return m_Path; }

private:
    uint8_t* m_Data;
    size_t m_Size;
    EngineString m_Path;
};

// Where an object streams its data from: two values its body read and the
// path of the "resS" image.
struct StreamedResource
{
    uint32_t firstValue;
    uint32_t secondValue;
    EngineString path;
};
