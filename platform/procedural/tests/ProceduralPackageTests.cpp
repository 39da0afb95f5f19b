// Package bytes: the writer's layout read back, and malformed packages
// (every truncation, bad counts, names, kinds, UIDs, sources, bindings,
// constants) refused by the reader, the linker's push and the handle.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// A small valid package that the tests below spoil at fixed offsets. Its four inputs, four nodes
// and two outputs, their order and the name lengths are all relied on there, so a change here has
// to be carried into the offsets and the expected values.
Package Sample()
{
    Package p;
    p.AddInput("$outputsize", 7, kProceduralKitInteger2, 3, 3);
    p.AddInput("$randomseed", 8, kProceduralKitInteger, 5);
    p.AddInput("tint", 9, kProceduralKitFloat3, 0.5f, 0.25f, 1);
    p.AddInput("detail", 10, kProceduralKitImage);
    const uint32_t noise = p.AddNode(kNodeValueNoise);
    p.SetParam(noise, 0, 4);
    // A binding names an input by its position, not its uid: 1 is $randomseed, whose uid is 8.
    p.BindParam(noise, 1, 1);
    const uint32_t image = p.AddNode(kNodeImageSample);
    p.BindParam(image, 0, 3);
    // Sources are indices of nodes added earlier, here 0 and 1.
    const uint32_t blend = p.AddNode(kNodeBlend, noise, image);
    p.BindParam(blend, 0, 2);
    const uint32_t channel = p.AddNode(kNodeChannel, blend);
    p.SetParam(channel, 0, 0, 1, 2, 5);
    p.AddOutput(30, blend);
    p.AddOutput(31, channel);
    return p;
}

// Overwrites four bytes in place, low byte first, so 5 becomes 05 00 00 00. The caller keeps
// offset + 4 within the vector.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(v >> (8 * i));
}
// Copies the bit pattern rather than converting the value, so NaN and infinity reach the package
// unchanged.
void PutF32(std::vector<uint8_t>& bytes, size_t offset, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(bytes, offset, v);
}

// Offsets in the sample's bytes.
const size_t kInputs = 20, kNodes = kInputs + 4 * 32, kOutputs = kNodes + 4 * 92;
// Byte offset of a parameter's binding; its four floats start 4 bytes later. A node is 92 bytes: a
// type and two sources make 12, then four parameters of 20 each. NodeParam(2, 0) is 148 + 184 + 12
// = 344.
size_t NodeParam(size_t node, size_t param)
{
    return kNodes + node * 92 + 12 + param * 20;
}

// Returns the push result alone. Each call builds a new linker, so one refused package cannot
// affect the next.
int32_t Push(const std::vector<uint8_t>& bytes)
{
    ProceduralKitLinkerContext* context = nullptr;
    ProceduralKitLinkerHandle* linker = nullptr;
    ProceduralKitLinkerContextCreate(&context, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr);
    ProceduralKitLinkerHandleCreate(context, &linker);
    const int32_t result = ProceduralKitLinkerPushAssembly(linker, bytes.data(), bytes.size());
    ProceduralKitLinkerHandleRelease(linker);
    ProceduralKitLinkerContextRelease(context);
    return result;
}
} // namespace

TEST(ProceduralPackage, TheWriterLayoutReadsBack)
{
    const Package written = Sample();
    const std::vector<uint8_t> bytes = written.Write();
    // The records end at 516, the two outputs add 16 and the names 32, which makes 564 bytes.
    // Names are packed without terminators.
    ASSERT_EQ(bytes.size(), kOutputs + 2 * 8 + std::strlen("$outputsize$randomseedtintdetail"));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), std::vector<uint8_t>({'Q', 'P', 'P', '1'}));
    Package read;
    ASSERT_TRUE(Read(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.inputs.size(), 4u);
    EXPECT_EQ(read.inputs[2].identifier, "tint");
    EXPECT_EQ(read.inputs[2].uid, 9u);
    EXPECT_EQ(read.inputs[2].kind, kProceduralKitFloat3);
    EXPECT_EQ(read.inputs[2].defaultValue[1], 0.25f);
    ASSERT_EQ(read.nodes.size(), 4u);
    EXPECT_EQ(read.nodes[2].source[0], 0u);
    EXPECT_EQ(read.nodes[2].source[1], 1u);
    // The position of "tint" among the inputs, not its uid 9.
    EXPECT_EQ(read.nodes[2].params[0].binding, 2u);
    EXPECT_EQ(read.nodes[3].params[0].value[3], 5.0f);
    ASSERT_EQ(read.outputs.size(), 2u);
    EXPECT_EQ(read.outputs[1].uid, 31u);
    EXPECT_EQ(read.outputs[1].node, 3u);
    // Writing the package read back must give identical bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(read.Write(), bytes);
    EXPECT_EQ(Push(bytes), kProceduralKitOK);
}

TEST(ProceduralPackage, MalformedPackagesFailThePush)
{
    const std::vector<uint8_t> good = Sample().Write();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct MalformedCase
    {
        const char* name;
        // Damages one aspect of a sound package in place.
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // Input records are 32 bytes: name offset, name length, uid, kind, then four default floats. A
    // name at 30 with length 6 ends at 36, past the 32 string bytes. A count of 0xFFFFFFFF times 8
    // would wrap in 32 bits, so the size check must not. Node 2 naming itself as a source is
    // refused because sources must come earlier, which rules out cycles. The NUL lands on the "i"
    // of "detail".
    const std::vector<MalformedCase> cases = {
        {"magic", [](auto& b) { b[3] = '2'; }},
        {"one byte more", [](auto& b) { b.push_back(0); }},
        {"input count past the bytes", [](auto& b) { PutU32(b, 4, 5); }},
        {"too many inputs", [](auto& b) { PutU32(b, 4, kMaxInputs + 1); }},
        {"too many nodes", [](auto& b) { PutU32(b, 8, kMaxNodes + 1); }},
        {"huge counts wrap no size", [](auto& b) { PutU32(b, 12, 0xFFFFFFFF); }},
        {"string bytes short", [](auto& b) { PutU32(b, 16, 3); }},
        {"name past the strings", [](auto& b) { PutU32(b, kInputs + 32 * 3, 30); }},
        {"name length past the strings", [](auto& b) { PutU32(b, kInputs + 4, 0xFFFFFFF0); }},
        {"empty name", [](auto& b) { PutU32(b, kInputs + 32 + 4, 0); }},
        {"zero input uid", [](auto& b) { PutU32(b, kInputs + 8, 0); }},
        {"duplicate input uid", [](auto& b) { PutU32(b, kInputs + 32 + 8, 7); }},
        {"kind 6", [](auto& b) { PutU32(b, kInputs + 64 + 12, 6); }},
        {"kind 7", [](auto& b) { PutU32(b, kInputs + 64 + 12, 7); }},
        {"kind 11", [](auto& b) { PutU32(b, kInputs + 64 + 12, 11); }},
        {"negative kind", [](auto& b) { PutU32(b, kInputs + 64 + 12, 0xFFFFFFFF); }},
        {"$outputsize not integer2", [](auto& b) { PutU32(b, kInputs + 12, kProceduralKitInteger); }},
        {"NaN default", [nan](auto& b) { PutF32(b, kInputs + 64 + 16, nan); }},
        {"node type 7", [](auto& b) { PutU32(b, kNodes, 7); }},
        {"source not earlier", [](auto& b) { PutU32(b, kNodes + 2 * 92 + 4 + 4, 2); }},
        {"source past the nodes", [](auto& b) { PutU32(b, kNodes + 2 * 92 + 4, 9); }},
        {"unused source set", [](auto& b) { PutU32(b, kNodes + 4, 0); }},
        {"binding past the inputs", [](auto& b) { PutU32(b, NodeParam(0, 1), 4); }},
        {"image sample bound to a value", [](auto& b) { PutU32(b, NodeParam(1, 0), 2); }},
        {"image sample unbound", [](auto& b) { PutU32(b, NodeParam(1, 0), kNoIndex); }},
        {"image bound to a value parameter", [](auto& b) { PutU32(b, NodeParam(2, 0), 3); }},
        {"infinite constant", [](auto& b) { PutF32(b, NodeParam(0, 0) + 4, INFINITY); }},
        {"zero output uid", [](auto& b) { PutU32(b, kOutputs, 0); }},
        {"duplicate output uid", [](auto& b) { PutU32(b, kOutputs + 8, 30); }},
        {"output node past the nodes", [](auto& b) { PutU32(b, kOutputs + 4, 4); }},
        {"NUL in a name", [](auto& b) { b[b.size() - 2] = 0; }},
    };
    for (const MalformedCase& c : cases)
    {
        // A new copy for each case keeps the damage from adding up, so every refusal is due to its
        // own case.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        Package read;
        EXPECT_FALSE(Read(bytes.data(), bytes.size(), read)) << c.name;
        EXPECT_EQ(Push(bytes), kProceduralKitMalformedData) << c.name;
    }
    // Every proper prefix from 1 to 563 bytes must be refused, including those that lose only part
    // of the last name. An empty push is not covered here.
    for (size_t size = 1; size < good.size(); ++size)
        EXPECT_EQ(Push(std::vector<uint8_t>(good.begin(), good.begin() + size)), kProceduralKitMalformedData) << "first " << size << " bytes";
}

TEST(ProceduralPackage, MalformedLinkedBlocksMakeNoHandle)
{
    const Linked linked = LinkPackage(Sample());
    Context kit;
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    // The variable keeps its old non-null value after this release, so the null check in the loop
    // below also proves that a failed creation clears it.
    ProceduralKitHandleRelease(handle);
    for (size_t size = 1; size < linked.block.size(); ++size)
    {
        EXPECT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), size, 0, &handle), kProceduralKitMalformedData) << size;
        EXPECT_EQ(handle, nullptr);
    }
    // Every single byte raised by one either reads as a sound block or is refused; nothing is left allocated.
    for (size_t at = 0; at < linked.block.size(); ++at)
    {
        std::vector<uint8_t> bytes = linked.block;
        // A byte of 0xFF wraps to 0.
        ++bytes[at];
        if (ProceduralKitHandleCreate(kit.context, bytes.data(), bytes.size(), 0, &handle) == 0)
        {
            // The raised byte may have changed the input's name, so the lookup can come back
            // negative.
            const int size = FindInput(handle, "$outputsize");
            // Sizes are logarithms, so this asks for 4 × 4 texels and keeps the compute short even
            // if the raised byte enlarged the default size.
            const int32_t small[4] = {2, 2, 0, 0};
            if (size >= 0)
                ProceduralKitHandlePushInput(handle, 0, uint32_t(size), kProceduralKitInteger2, small);
            // Count and uids are read from the handle, because the raised byte may have altered
            // either.
            for (uint32_t o = 0; o < ProceduralKitHandleOutputCount(handle); ++o)
            {
                ProceduralKitOutputDesc desc {};
                ProceduralKitHandleGetOutputDesc(handle, o, &desc);
                ProceduralKitHandlePushOutputs(handle, kProceduralKitOutputsByUID, &desc.uid, 1);
            }
            // Results are not checked: an altered block may rightly compute something else. What
            // matters is that computing, finishing and releasing it run through.
            ProceduralKitHandleCompute(handle);
            ProceduralKitHandleFinish(handle);
            ProceduralKitHandleRelease(handle);
        }
    }
}
