// Writing and reading the linked block.
#include "platform/procedural/ProceduralLinkedBlock.h"

#include "platform/procedural/ProceduralBytes.h"
#include "platform/procedural/ProceduralKit.h"

#include <cmath>
#include <cstring>
#include <algorithm>

namespace ProceduralLinkedBlock
{

// Serialises a linker model into one flat byte block and turns such a block back into arrays,
// refusing whatever breaks the format. Write emits a header of counts, then fixed-size records,
// then the string bytes, and Read walks the same order, so a field added to one has to be added to
// the other and to the size sum in Read. Read gets its memory in one call to the caller's
// allocator and checks each record as it is decoded, using the records already read to test
// references. The format helpers give the set of pixel formats an output may carry and their texel
// sizes.
bool IsProducedFormat(int32_t format)
{
    return format == kProceduralKitPixelRGBA8 || format == kProceduralKitPixelRGB8 || format == kProceduralKitPixelL8 ||
           format == kProceduralKitPixelRGBA16 || format == kProceduralKitPixelRGB16;
}

// The 16-bit formats take two bytes per channel, so RGBA16 is 4 * 2 = 8 and RGB16 is 3 * 2 = 6. A
// format outside the produced set answers 0, which a caller must not divide by.
uint32_t TexelBytes(int32_t format)
{
    switch (format)
    {
    case kProceduralKitPixelRGBA8:
        return 4;
    case kProceduralKitPixelRGB8:
        return 3;
    case kProceduralKitPixelL8:
        return 1;
    case kProceduralKitPixelRGBA16:
        return 8;
    case kProceduralKitPixelRGB16:
        return 6;
    default:
        return 0;
    }
}

// Nothing is validated here: a model that breaks a limit or holds a bad index is still written,
// and Read is where it gets refused.
std::vector<uint8_t> Model::Write() const
{
    ProceduralBytes::Writer out;
    out.U32(kMagic);
    out.U32(0); // total size, patched below
    out.U32(uint32_t(graphSizeInputs.size()));
    out.U32(uint32_t(inputs.size()));
    out.U32(uint32_t(nodes.size()));
    out.U32(uint32_t(outputs.size()));
    out.U32(uint32_t(strings.size()));
    for (uint32_t g : graphSizeInputs)
        out.U32(g);
    for (const Input& input : inputs)
    {
        out.U32(input.record.nameOffset);
        out.U32(input.record.nameLength);
        out.U32(input.record.uid);
        out.U32(uint32_t(input.record.kind));
        for (float v : input.record.defaultValue)
            out.F32(v);
        out.U32(input.graph);
        out.U32(input.constant);
        // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and comes back as -1
        // through I32 in Read.
        for (int32_t v : input.constantValue)
            out.U32(uint32_t(v));
    }
    for (const Node& node : nodes)
    {
        out.U32(node.graph);
        ProceduralBytes::WriteNode(out, node.record);
    }
    for (const Output& output : outputs)
    {
        out.U32(output.uid);
        out.U32(uint32_t(output.format));
        out.U32(uint32_t(output.mipCount));
        out.U32(output.remap);
        out.U32(output.graph);
        for (const Entry& entry : output.entries)
        {
            out.U32(entry.node);
            out.U32(uint32_t(entry.channel));
            out.F32(entry.values[0]);
            out.F32(entry.values[1]);
        }
    }
    out.Bytes(strings.data(), strings.size());
    const uint32_t total = uint32_t(out.bytes.size());
    // The size field sits right after the four magic bytes and is stored low byte first: a total
    // of 279 (0x117) becomes 17 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.bytes[4 + i] = uint8_t(total >> (8 * i));
    return out.bytes;
}

// Needs only the first eight bytes and does not compare the claim with `size`. Read, by contrast,
// accepts a block only when the two are equal.
uint32_t ClaimedSize(const void* bytes, size_t size)
{
    ProceduralBytes::Reader in(bytes, size);
    uint32_t magic = 0, total = 0;
    if (!in.U32(magic) || magic != kMagic || !in.U32(total))
        return 0;
    return total;
}

int32_t Read(const void* bytes, size_t size, AllocFn alloc, void* user, View& view)
{
    using namespace ProceduralPackage;
    ProceduralBytes::Reader in(bytes, size);
    uint32_t magic = 0, total = 0;
    View v;
    if (!in.U32(magic) || magic != kMagic || !in.U32(total) || total != size || !in.U32(v.graphCount) ||
        !in.U32(v.inputCount) || !in.U32(v.nodeCount) || !in.U32(v.outputCount) || !in.U32(v.stringBytes))
        return kProceduralKitMalformedData;
    // The caps come before any size arithmetic, which keeps the products below small.
    if (v.graphCount > kMaxGraphs || v.inputCount > kMaxInputs || v.nodeCount > kMaxNodes || v.outputCount > kMaxOutputs)
        return kProceduralKitMalformedData;
    // The factors are the stored record sizes, not sizeof of the structs. One graph, input, node
    // and output with 11 string bytes give 28 + 4 + 56 + 96 + 84 + 11 = 279. The sum is 64-bit so
    // that a huge string count cannot wrap it into a match.
    const uint64_t expected = kHeaderSize + uint64_t(v.graphCount) * 4 + uint64_t(v.inputCount) * 56 +
                              uint64_t(v.nodeCount) * 96 + uint64_t(v.outputCount) * 84 + v.stringBytes;
    if (expected != size)
        return kProceduralKitMalformedData;
    // One allocation holds every array, so a failed read frees one block.
    const size_t arrays = size_t(v.graphCount) * sizeof(uint32_t) + size_t(v.inputCount) * sizeof(Input) +
                          size_t(v.nodeCount) * sizeof(Node) + size_t(v.outputCount) * sizeof(Output) + v.stringBytes + 1 +
                          3 + size_t(std::max(v.inputCount, v.outputCount)) * sizeof(uint32_t);
    // Besides the arrays, the sum covers the string terminator, up to three bytes of alignment
    // padding and one UID slot per input or output, whichever are more numerous.
    uint8_t* block = static_cast<uint8_t*>(alloc(user, arrays));
    if (block == nullptr)
        return kProceduralKitOutOfMemory;
    uint8_t* cursor = block;
    // Inputs go first so that view.inputs is also the address to free, even when there are no
    // inputs.
    v.inputs = reinterpret_cast<Input*>(cursor);
    cursor += size_t(v.inputCount) * sizeof(Input);
    v.nodes = reinterpret_cast<Node*>(cursor);
    cursor += size_t(v.nodeCount) * sizeof(Node);
    v.outputs = reinterpret_cast<Output*>(cursor);
    cursor += size_t(v.outputCount) * sizeof(Output);
    v.graphSizeInputs = reinterpret_cast<uint32_t*>(cursor);
    cursor += size_t(v.graphCount) * sizeof(uint32_t);
    v.strings = reinterpret_cast<char*>(cursor);
    // The strings are the tail of the block, so they are found from its end and are available for
    // the name checks before the records are parsed.
    std::memcpy(v.strings, static_cast<const char*>(bytes) + (size - v.stringBytes), v.stringBytes);
    v.strings[v.stringBytes] = '\0';
    cursor += v.stringBytes + 1;
    // Scratch for the duplicate-UID checks (the reader allocates nothing else).
    uint32_t* uids = reinterpret_cast<uint32_t*>(block + (size_t(cursor - block) + 3) / 4 * 4);
    // Sorting brings equal values together: 7, 3, 7 becomes 3, 7, 7 and the neighbours match. It
    // reorders only the scratch, not the records.
    auto hasDuplicates = [uids](uint32_t count) {
        std::sort(uids, uids + count);
        return std::adjacent_find(uids, uids + count) != uids + count;
    };
    view = v; // the caller frees view.inputs (the block's start) also when reading fails

    for (uint32_t g = 0; g < v.graphCount; ++g)
        if (!in.U32(v.graphSizeInputs[g]))
            return kProceduralKitMalformedData;
    for (uint32_t i = 0; i < v.inputCount; ++i)
    {
        Input& input = v.inputs[i];
        if (!ProceduralBytes::ReadInput(in, input.record) || !in.U32(input.graph) || !in.U32(input.constant))
            return kProceduralKitMalformedData;
        for (int32_t& c : input.constantValue)
            if (!in.I32(c))
                return kProceduralKitMalformedData;
        const InputRecord& r = input.record;
        // The offset is tested before the subtraction, which would otherwise wrap. With 20 string
        // bytes, offset 15 and length 6 fail because only 5 bytes remain.
        if (r.nameLength == 0 || r.nameLength > kMaxIdentifier || r.nameOffset > v.stringBytes ||
            r.nameLength > v.stringBytes - r.nameOffset || std::memchr(v.strings + r.nameOffset, 0, r.nameLength))
            return kProceduralKitMalformedData;
        uids[i] = r.uid;
        if (r.uid == 0 || !IsPackageInputKind(r.kind) || input.graph >= v.graphCount ||
            input.constant > 1 || (input.constant && r.kind == kProceduralKitImage))
            return kProceduralKitMalformedData;
        for (float d : r.defaultValue)
            if (!std::isfinite(d))
                return kProceduralKitMalformedData;
    }
    // Inputs and outputs are checked separately, so an input and an output may share a UID. The
    // scratch is then free for the outputs.
    if (hasDuplicates(v.inputCount))
        return kProceduralKitMalformedData;
    for (uint32_t g = 0; g < v.graphCount; ++g)
    {
        // This waits until the inputs are read, because the graph table precedes them in the block
        // yet refers to them.
        const uint32_t s = v.graphSizeInputs[g];
        if (s != kNoIndex && (s >= v.inputCount || v.inputs[s].graph != g || v.inputs[s].record.kind != kProceduralKitInteger2))
            return kProceduralKitMalformedData;
    }
    for (uint32_t n = 0; n < v.nodeCount; ++n)
    {
        Node& node = v.nodes[n];
        if (!in.U32(node.graph) || node.graph >= v.graphCount || !ProceduralBytes::ReadNode(in, node.record))
            return kProceduralKitMalformedData;
        if (!ProceduralBytes::NodeIsSound(node.record, n, v.inputCount, [&](uint32_t i) { return v.inputs[i].record.kind; }))
            return kProceduralKitMalformedData;
        // These lookups index by source and binding directly, so they have to stay after
        // NodeIsSound.
        for (uint32_t s = 0; s < NodeSourceCount(node.record.type); ++s)
            if (v.nodes[node.record.source[s]].graph != node.graph)
                return kProceduralKitMalformedData;
        for (const ParamRecord& param : node.record.params)
            if (param.binding != kNoIndex && v.inputs[param.binding].graph != node.graph)
                return kProceduralKitMalformedData;
    }
    for (uint32_t o = 0; o < v.outputCount; ++o)
    {
        Output& output = v.outputs[o];
        if (!in.U32(output.uid) || !in.I32(output.format) || !in.I32(output.mipCount) || !in.U32(output.remap) ||
            !in.U32(output.graph))
            return kProceduralKitMalformedData;
        uids[o] = output.uid;
        if (output.uid == 0 || !IsProducedFormat(output.format) ||
            output.mipCount < 0 || output.remap > 1 || output.graph >= v.graphCount)
            return kProceduralKitMalformedData;
        for (Entry& entry : output.entries)
        {
            if (!in.U32(entry.node) || !in.I32(entry.channel) || !in.F32(entry.values[0]) || !in.F32(entry.values[1]))
                return kProceduralKitMalformedData;
            if (entry.node >= v.nodeCount || v.nodes[entry.node].graph != output.graph || entry.channel < 0 ||
                entry.channel > 3 || !std::isfinite(entry.values[0]) || !std::isfinite(entry.values[1]))
                return kProceduralKitMalformedData;
        }
    }
    // The records must end exactly where the strings begin.
    return !hasDuplicates(v.outputCount) && in.Position() == size - v.stringBytes ? kProceduralKitOK : kProceduralKitMalformedData;
}

} // namespace ProceduralLinkedBlock
