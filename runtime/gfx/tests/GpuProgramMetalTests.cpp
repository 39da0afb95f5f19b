// Metal programs from translated shader text: where the source starts, the
// entry point, fog variants patched on first use, and parameter writes.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/metal/ConstantBufferRing.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"
#include "testing/MetalSourceWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
using GpuProgramMetalTest = MetalDeviceFixture;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

int CountText(LogCapture& log, const std::string& wanted)
{
    int n = 0;
    for (const CapturedConsoleLine& line : log.Lines())
        n += line.text.find(wanted) != std::string::npos;
    return n;
}

TEST_F(GpuProgramMetalTest, TheSourceStartsAfterTheTagAndOneSeparator)
{
    // '#' as the separator: read from character 8 the source would begin "##include".
    GpuProgramMetal vertex(("metal_vs#" + metal_samples::TranslatedVertexSource(false)).c_str());
    EXPECT_TRUE(vertex.IsUsable());
    EXPECT_EQ(vertex.Stage(), 1);
    GpuProgramMetal fragment(("metal_fs\n" + metal_samples::TranslatedFragmentSource(false)).c_str());
    EXPECT_TRUE(fragment.IsUsable());
    EXPECT_EQ(fragment.Stage(), 2);
    GpuProgramMetal empty("metal_vs");
    EXPECT_FALSE(empty.IsUsable());
}

// Immediate-mode vertices come without a mesh binding: a translated vertex
// function is fed the engine inputs its input struct names.
TEST_F(GpuProgramMetalTest, AVertexProgramNamesTheEngineInputsItReads)
{
    GpuProgramMetal vertex(("metal_vs\n" + metal_samples::TranslatedVertexSource(false)).c_str());
    EXPECT_EQ(vertex.InputChannels().GetSourceForSlot(kVertexInputPosition), kShaderChannelVertex);
    EXPECT_EQ(vertex.InputChannels().GetSourceForSlot(kVertexInputTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(vertex.InputChannels().GetSourceMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    const std::string colored = Replaced(metal_samples::TranslatedVertexSource(false), "_glesMultiTexCoord0 ", "_glesColor ");
    GpuProgramMetal withColor(("metal_vs\n" + colored).c_str());
    EXPECT_EQ(withColor.InputChannels().GetSourceForSlot(kVertexInputColor), kShaderChannelColor);
    GpuProgramMetal fragment(("metal_fs\n" + metal_samples::TranslatedFragmentSource(false)).c_str());
    EXPECT_EQ(fragment.InputChannels().GetSourceMask(), 0u);
}

TEST_F(GpuProgramMetalTest, AMissingEntryPointLeavesTheProgramUnusable)
{
    LogCapture log;
    const std::string source = Replaced(metal_samples::TranslatedVertexSource(false), "xlatMtlMain", "otherMain");
    GpuProgramMetal program(("metal_vs\n" + source).c_str());
    EXPECT_FALSE(program.IsUsable());
    EXPECT_EQ(CountText(log, "Metal: Failed to get shader entry point 'xlatMtlMain'\n"), 1);
}

TEST_F(GpuProgramMetalTest, FogVariantsArePatchedOnceAndFailuresFallBackForGood)
{
    GpuProgramMetal vertex(("metal_vs\n" + metal_samples::TranslatedVertexSource(false)).c_str());
    GpuProgramMetal fragment(("metal_fs\n" + metal_samples::TranslatedFragmentSource(false)).c_str());
    ASSERT_TRUE(vertex.IsUsable());
    for (int mode = 1; mode <= 3; ++mode)
    {
        MTLFunction* variant = vertex.FunctionForFogMode(mode);
        ASSERT_NE(variant, nullptr) << mode;
        EXPECT_NE(variant, vertex.Function()) << mode;
        EXPECT_EQ(vertex.FunctionForFogMode(mode), variant) << mode;
        EXPECT_NE(fragment.FunctionForFogMode(mode), fragment.Function()) << mode;
    }
    EXPECT_EQ(vertex.FailedVariants(), 0u);

    const std::string noReturn = Replaced(metal_samples::TranslatedVertexSource(false), "return _mtl_o;", "return (_mtl_o);");
    GpuProgramMetal unpatchable(("metal_vs\n" + noReturn).c_str());
    ASSERT_TRUE(unpatchable.IsUsable());
    EXPECT_EQ(unpatchable.FunctionForFogMode(2), unpatchable.Function());
    EXPECT_EQ(unpatchable.FailedVariants(), 1u << 2);

    // Patched but refused by the compiler (the varying exists already): the
    // error shows once, later requests do not compile again.
    const std::string clash = Replaced(metal_samples::TranslatedVertexSource(false), "float2 xlv_TEXCOORD0;",
                                       "float2 xlv_TEXCOORD0;\n  half fogVar;");
    GpuProgramMetal refused(("metal_vs\n" + clash).c_str());
    ASSERT_TRUE(refused.IsUsable());
    LogCapture log;
    EXPECT_EQ(refused.FunctionForFogMode(1), refused.Function());
    const size_t printed = log.Lines().size();
    EXPECT_GT(printed, 0u);
    EXPECT_EQ(refused.FunctionForFogMode(1), refused.Function());
    EXPECT_EQ(log.Lines().size(), printed);
    ClearMetalLayerErrors();
}

TEST_F(GpuProgramMetalTest, ConstantsAreWrittenOnlyInsideTheStagesReservedPart)
{
    GpuProgramMetal vertex(("metal_vs\n" + metal_samples::TranslatedVertexSource(false)).c_str());
    ConstantBufferRing& ring = m_Device->GetConstantRing();
    ASSERT_NE(ring.CurrentBuffer(), nullptr);
    const float values[4] = {1, 2, 3, 4};
    struct Row
    {
        int size; // the size the reflection claims for the block
        int index;
        bool written;
    };
    // The ring refuses a block past its buffers and reserves nothing; a
    // position near INT_MAX must not wrap inside.
    const Row rows[] = {{64, 48, true}, {64, 52, false}, {0x7FFFFFF0, 256, false}, {64, 0x7FFFFFF8, false}};
    for (const Row& row : rows)
    {
        ring.StartBlocks();
        ring.ReserveStage(1, uint32_t(row.size));
        ring.FinishBlocks();
        uint8_t* base = ring.StageData(1);
        std::memset(base, 0xAA, 512);
        GpuProgramParamLayout layout;
        layout.AddConstantBuffer("Globals", row.size, 0);
        layout.AddVectorParam(row.index, kShaderParamFloat, 4, "_Color", 0, nullptr);
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(values);
        vertex.WriteConstants(layout, nullptr, nullptr, &cursor);
        EXPECT_EQ(cursor, reinterpret_cast<const uint8_t*>(values) + 16);
        size_t changed = 0;
        for (int i = 0; i < 512; ++i)
            changed += base[i] != 0xAA;
        EXPECT_EQ(changed, row.written ? 16u : 0u) << row.size << " " << row.index;
        ring.StartBlocks();
    }
}

TEST(WriteMetalParam, WritesEachValueTypeAsStored)
{
    struct Row
    {
        int type;
        std::vector<float> values;
        std::vector<uint8_t> bytes;
    };
    const int16_t two = 2, minusTwo = -2;
    const int32_t minusTwo32 = -2;
    const float half = 0.5f;
    std::vector<uint8_t> twoBytes(2), minusTwoBytes(2), minusTwo32Bytes(4), halfBytes(4);
    std::memcpy(twoBytes.data(), &two, 2);
    std::memcpy(minusTwoBytes.data(), &minusTwo, 2);
    std::memcpy(minusTwo32Bytes.data(), &minusTwo32, 4);
    std::memcpy(halfBytes.data(), &half, 4);
    const Row rows[] = {
        {2, {0.0f, 0.5f, -1.0f}, {0, 1, 1}},
        {4, {2.9f}, twoBytes},
        {4, {-2.9f}, minusTwoBytes},
        {1, {-2.7f}, minusTwo32Bytes},
        {0, {0.5f}, halfBytes},
        {3, {1.0f}, {0x00, 0x3C}},
    };
    for (const Row& row : rows)
    {
        std::vector<uint8_t> block(32, 0xAA);
        WriteMetalParam(block.data(), row.type, 4, row.values.data(), int(row.values.size()));
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 4, block.begin() + 4 + ptrdiff_t(row.bytes.size())), row.bytes)
            << "type " << row.type;
        EXPECT_EQ(block[3], 0xAA);
        EXPECT_EQ(block[4 + row.bytes.size()], 0xAA);
    }
}
} // namespace
