// Writing and reading the kit's package bytes.
#include "platform/procedural/ProceduralPackage.h"

#include "platform/procedural/ProceduralBytes.h"
#include "platform/procedural/ProceduralKit.h"

#include <cmath>
#include <cstring>
#include <set>

namespace ProceduralPackage
{

// Turns a Package held in memory into bytes and back. The builder calls append to three vectors
// and return positions, and later calls use those positions as references. Write serialises
// whatever was built: header, fixed-size records, then the identifier characters. Read does the
// checking: it compares the counts with the byte length first, then reads inputs, nodes and
// outputs in that order, because nodes refer to inputs and outputs refer to nodes. The small
// lookup functions answer questions about node types and value kinds.
uint32_t NodeSourceCount(uint32_t type)
{
    switch (type)
    {
    case kNodeBlend:
        return 2;
    case kNodeChannel:
        return 1;
    default:
        return 0;
    }
}

// Kinds 6 and 7 fall in the gap and are refused, as are negatives and anything above 10. Read
// rejects the whole package over one such input.
bool IsPackageInputKind(int32_t kind)
{
    return (kind >= 0 && kind <= 5) || (kind >= 8 && kind <= 10);
}

// An unlisted kind gives 0 as well, so 0 does not prove that the kind is an image.
int ComponentCount(int32_t kind)
{
    switch (kind)
    {
    case kProceduralKitFloat:
    case kProceduralKitInteger:
        return 1;
    case kProceduralKitFloat2:
    case kProceduralKitInteger2:
        return 2;
    case kProceduralKitFloat3:
    case kProceduralKitInteger3:
        return 3;
    case kProceduralKitFloat4:
    case kProceduralKitInteger4:
        return 4;
    default:
        return 0;
    }
}

// The result is a position in inputs, which is what BindParam takes. The uid is a separate number,
// and Read insists that it be non-zero and unique among inputs.
uint32_t Package::AddInput(const std::string& identifier, uint32_t uid, int32_t kind, float x, float y, float z, float w)
{
    Input input;
    input.identifier = identifier;
    input.uid = uid;
    input.kind = kind;
    input.defaultValue[0] = x;
    input.defaultValue[1] = y;
    input.defaultValue[2] = z;
    input.defaultValue[3] = w;
    inputs.push_back(input);
    return uint32_t(inputs.size() - 1);
}

uint32_t Package::AddNode(NodeType type, uint32_t sourceA, uint32_t sourceB)
{
    NodeRecord node {};
    node.type = type;
    node.source[0] = sourceA;
    node.source[1] = sourceB;
    // Zeroed records would have binding 0, which means input 0, so each parameter is marked
    // unbound here.
    for (ParamRecord& param : node.params)
        param.binding = kNoIndex;
    nodes.push_back(node);
    return uint32_t(nodes.size() - 1);
}

// Clears any binding, so the later of SetParam and BindParam wins. An unknown node throws from
// at(); param must be 0 to 3.
void Package::SetParam(uint32_t node, int param, float x, float y, float z, float w)
{
    ParamRecord& record = nodes.at(node).params[param];
    record.binding = kNoIndex;
    record.value[0] = x;
    record.value[1] = y;
    record.value[2] = z;
    record.value[3] = w;
}

void Package::BindParam(uint32_t node, int param, uint32_t input)
{
    nodes.at(node).params[param].binding = input;
}

void Package::AddOutput(uint32_t uid, uint32_t node)
{
    outputs.push_back({uid, node});
}

// The header carries the total string length, so identifiers are joined before any record is
// written. With "$outputsize" and "colorA" the total is 17 and the offsets are 0 and 11.
std::vector<uint8_t> Package::Write() const
{
    ProceduralBytes::Writer out;
    std::string strings;
    out.U32(kMagic);
    out.U32(uint32_t(inputs.size()));
    out.U32(uint32_t(nodes.size()));
    out.U32(uint32_t(outputs.size()));
    for (const Input& input : inputs)
        strings += input.identifier;
    out.U32(uint32_t(strings.size()));
    // Offsets are running sums, correct only while this loop visits inputs in the order that
    // joined the strings.
    uint32_t offset = 0;
    for (const Input& input : inputs)
    {
        out.U32(offset);
        out.U32(uint32_t(input.identifier.size()));
        out.U32(input.uid);
        out.U32(uint32_t(input.kind));
        for (float v : input.defaultValue)
            out.F32(v);
        offset += uint32_t(input.identifier.size());
    }
    for (const NodeRecord& node : nodes)
        ProceduralBytes::WriteNode(out, node);
    for (const OutputRecord& output : outputs)
    {
        out.U32(output.uid);
        out.U32(output.node);
    }
    out.Bytes(strings.data(), strings.size());
    return out.bytes;
}

bool Read(const void* bytes, size_t size, Package& package)
{
    ProceduralBytes::Reader in(bytes, size);
    uint32_t magic = 0, inputCount = 0, nodeCount = 0, outputCount = 0, stringBytes = 0;
    if (!in.U32(magic) || magic != kMagic || !in.U32(inputCount) || !in.U32(nodeCount) || !in.U32(outputCount) ||
        !in.U32(stringBytes))
        return false;
    if (inputCount > kMaxInputs || nodeCount > kMaxNodes || outputCount > kMaxOutputs)
        return false;
    // The sum is 64-bit because stringBytes can be near 4 GiB and would wrap a 32-bit total. One
    // input named "$outputsize", one node and one output give 20 + 32 + 92 + 8 + 11 = 163 bytes.
    // Trailing bytes are refused as well as missing ones.
    const uint64_t expected = 20 + uint64_t(inputCount) * sizeof(InputRecord) + uint64_t(nodeCount) * sizeof(NodeRecord) +
                              uint64_t(outputCount) * sizeof(OutputRecord) + stringBytes;
    if (expected != size)
        return false;
    const char* strings = static_cast<const char*>(bytes) + (size - stringBytes);

    package = Package();
    std::set<uint32_t> inputUIDs;
    for (uint32_t i = 0; i < inputCount; ++i)
    {
        InputRecord record {};
        if (!ProceduralBytes::ReadInput(in, record))
            return false;
        // The offset is tested before the subtraction so that it cannot wrap. With 17 string bytes
        // and offset 11, length 6 passes and 7 fails. Ranges of different inputs may overlap.
        if (record.nameLength == 0 || record.nameLength > kMaxIdentifier || record.nameOffset > stringBytes ||
            record.nameLength > stringBytes - record.nameOffset)
            return false;
        if (record.uid == 0 || !inputUIDs.insert(record.uid).second || !IsPackageInputKind(record.kind))
            return false;
        Package::Input input;
        input.identifier.assign(strings + record.nameOffset, record.nameLength);
        // A zero byte inside the name would cut it short for code that reads it as a C string.
        if (input.identifier.find('\0') != std::string::npos)
            return false;
        if (input.identifier == "$outputsize" && record.kind != kProceduralKitInteger2)
            return false;
        input.uid = record.uid;
        input.kind = record.kind;
        for (int c = 0; c < 4; ++c)
        {
            if (!std::isfinite(record.defaultValue[c]))
                return false;
            input.defaultValue[c] = record.defaultValue[c];
        }
        package.inputs.push_back(input);
    }
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        NodeRecord node {};
        // The node's own index goes in so its sources can be held to earlier nodes, and the lookup
        // supplies the kinds of inputs already read.
        if (!ProceduralBytes::ReadNode(in, node) || !ProceduralBytes::NodeIsSound(node, n, inputCount,
                                                                                  [&](uint32_t input) { return package.inputs[input].kind; }))
            return false;
        package.nodes.push_back(node);
    }
    // Kept apart from the input uids: an input and an output may share a uid, two outputs may not.
    std::set<uint32_t> outputUIDs;
    for (uint32_t o = 0; o < outputCount; ++o)
    {
        OutputRecord output {};
        if (!in.U32(output.uid) || !in.U32(output.node))
            return false;
        if (output.uid == 0 || !outputUIDs.insert(output.uid).second || output.node >= nodeCount)
            return false;
        package.outputs.push_back(output);
    }
    return true;
}

} // namespace ProceduralPackage
