// The linked block: what the linker writes and a kit handle is made from.
// Little-endian, every count, index and size checked by the reader:
//   u32 magic "QPL1", u32 total size, u32 graphs, u32 inputs, u32 nodes,
//   u32 outputs, u32 string bytes,
//   graphs  { u32 sizeInput }            (the graph's "$outputsize" input, or none)
//   inputs  { package input record; u32 graph, constant; i32 constantValue[4] }
//   nodes   { u32 graph; package node record (sources and bindings global) }
//   outputs { u32 uid; i32 format, mipCount; u32 remap, graph;
//             entries[4] { u32 node; i32 channel; f32 values[2] } }
//   strings
// One graph per pushed assembly; a node reads only nodes and inputs of its
// own graph, and an output's entries only nodes of its graph.
#pragma once

#include "platform/procedural/ProceduralPackage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralLinkedBlock
{

enum : uint32_t
{
    kMagic = 0x314C5051, // "QPL1"
    kHeaderSize = 28,
    kMaxGraphs = 256,
    kMaxInputs = 4096,
    kMaxNodes = 16384,
    kMaxOutputs = 4096,
};

struct Input
{
    ProceduralPackage::InputRecord record;
    uint32_t graph;
    uint32_t constant;
    int32_t constantValue[4];
};

struct Node
{
    uint32_t graph;
    ProceduralPackage::NodeRecord record;
};

struct Entry
{
    uint32_t node;
    int32_t channel;
    float values[2];
};

struct Output
{
    uint32_t uid;
    int32_t format;
    int32_t mipCount;
    uint32_t remap;
    uint32_t graph;
    Entry entries[4];
};

// The linker's model of a block.
struct Model
{
    std::vector<uint32_t> graphSizeInputs;
    std::vector<Input> inputs;
    std::vector<Node> nodes;
    std::vector<Output> outputs;
    std::string strings;

    std::vector<uint8_t> Write() const;
};

// Whether `format` is an output format the kit produces (uncompressed).
bool IsProducedFormat(int32_t format);
// Bytes per texel of a produced format.
uint32_t TexelBytes(int32_t format);

// The size a block's header claims (0 when the header is unreadable).
uint32_t ClaimedSize(const void* bytes, size_t size);

// Reads and checks a block into arrays the caller provides through `alloc`
// (a function (bytes) -> pointer, memory the caller frees); the counts and
// arrays are stored in `view`. Answers kProceduralKitOK, kProceduralKitMalformedData
// for anything the format does not allow, or kProceduralKitOutOfMemory; on
// failure the caller frees view.inputs (the one block; null when none).
struct View
{
    uint32_t graphCount = 0, inputCount = 0, nodeCount = 0, outputCount = 0, stringBytes = 0;
    uint32_t* graphSizeInputs = nullptr;
    Input* inputs = nullptr;
    Node* nodes = nullptr;
    Output* outputs = nullptr;
    char* strings = nullptr;
};
typedef void* (*AllocFn)(void* user, size_t bytes);
int32_t Read(const void* bytes, size_t size, AllocFn alloc, void* user, View& view);

} // namespace ProceduralLinkedBlock
