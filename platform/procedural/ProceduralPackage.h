// The package format of the procedural-material kit (ours): the inputs a
// material exposes and a graph of nodes whose parameters are constants or
// bound to inputs; outputs name nodes. README.md gives each node's formula.
//
// Bytes, little-endian, every count, offset and index checked:
//   u32 magic "QPP1", u32 inputs, u32 nodes, u32 outputs, u32 string bytes,
//   inputs  { u32 nameOffset, nameLength, uid; i32 kind; f32 default[4] }
//   nodes   { u32 type, source[2]; params[4] { u32 binding; f32 value[4] } }
//   outputs { u32 uid, node }
//   strings (identifiers, not terminated)
// A node's sources are earlier nodes (so the graph has no cycles); unused
// sources are kNoIndex. A parameter's binding is kNoIndex (its value is used)
// or an input index (that input's value is used).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralPackage
{

enum : uint32_t
{
    kMagic = 0x31505051, // "QPP1"
    kNoIndex = 0xFFFFFFFF,
    kMaxInputs = 256,
    kMaxNodes = 1024,
    kMaxOutputs = 256,
    kMaxIdentifier = 255,
    kMaxOutputSizeLog2 = 11, // "$outputsize" components are clamped to 0..11
    kDefaultOutputSizeLog2 = 8, // without an "$outputsize" input
};

enum NodeType : uint32_t
{
    kNodeConstant = 0,
    kNodeChecker = 1,
    kNodeGradient = 2,
    kNodeValueNoise = 3,
    kNodeBlend = 4,
    kNodeChannel = 5,
    kNodeImageSample = 6,
    kNodeTypeCount = 7,
};

struct InputRecord
{
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t uid;
    int32_t kind;
    float defaultValue[4];
};
static_assert(sizeof(InputRecord) == 32);

struct ParamRecord
{
    uint32_t binding;
    float value[4];
};
struct NodeRecord
{
    uint32_t type;
    uint32_t source[2];
    ParamRecord params[4];
};
static_assert(sizeof(NodeRecord) == 92);

struct OutputRecord
{
    uint32_t uid;
    uint32_t node;
};

// How many sources each node type reads.
uint32_t NodeSourceCount(uint32_t type);
// Whether `kind` is a value kind a package input may have (0-5, 8-10).
bool IsPackageInputKind(int32_t kind);
// Component count of a value kind (0 for images).
int ComponentCount(int32_t kind);

// A package in memory: what the writer builds and the reader fills.
struct Package
{
    struct Input
    {
        std::string identifier;
        uint32_t uid = 0;
        int32_t kind = 0;
        float defaultValue[4] = {};
    };
    std::vector<Input> inputs;
    std::vector<NodeRecord> nodes;
    std::vector<OutputRecord> outputs;

    // Builder helpers: each returns the index of what it added.
    uint32_t AddInput(const std::string& identifier, uint32_t uid, int32_t kind, float x = 0, float y = 0, float z = 0,
                      float w = 0);
    uint32_t AddNode(NodeType type, uint32_t sourceA = kNoIndex, uint32_t sourceB = kNoIndex);
    // Parameter `param` of node `node`: a constant value, or bound to an input.
    void SetParam(uint32_t node, int param, float x, float y = 0, float z = 0, float w = 0);
    void BindParam(uint32_t node, int param, uint32_t input);
    void AddOutput(uint32_t uid, uint32_t node);

    std::vector<uint8_t> Write() const;
};

// Bounds-checked reader: false (and `package` unspecified) for any byte
// string the format does not allow.
bool Read(const void* bytes, size_t size, Package& package);

} // namespace ProceduralPackage
