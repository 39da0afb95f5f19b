// The parse tree's arena: records made during a parse are cut from the
// tree's blocks (aligned, requests of any size, the current block kept open
// past a large one), records made outside a parse come from the heap, and a
// tree over many blocks goes back whole.
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"
#include "runtime/shaders/tintwork/ParseTreeArena.h"
#include "runtime/shaders/tintwork/ParserShader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using namespace Tintwork;

bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

TEST(ParseTreeArena, RequestsOfEverySizeAreAlignedAndApart)
{
    ParseTreeArena arena;
    const size_t kSizes[] = {1, 16, 17, 808, 4000, 70000, 24, 200000, 48};
    char* previous = nullptr;
    size_t previousBytes = 0;
    for (size_t bytes : kSizes)
    {
        SCOPED_TRACE(bytes);
        char* block = static_cast<char*>(arena.Allocate(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(Aligned(block));
        std::memset(block, 0xAB, bytes); // the whole request is writable
        if (previous != nullptr)
        {
            EXPECT_TRUE(block >= previous + previousBytes || block + bytes <= previous);
        }
        previous = block;
        previousBytes = bytes;
    }
}

TEST(ParseTreeArena, ALargeRequestLeavesTheCurrentBlockOpen)
{
    ParseTreeArena arena;
    char* first = static_cast<char*>(arena.Allocate(64));
    arena.Allocate(100000);
    char* next = static_cast<char*>(arena.Allocate(64));
    EXPECT_EQ(next, first + 64);
}

TEST(ParseTreeArena, RecordsOutsideAParseComeFromTheHeap)
{
    ASSERT_EQ(ParseTreeArena::Current(), nullptr);
    std::unique_ptr<ParserBasePass> pass(new ParserPass);
    std::unique_ptr<ParserSubShader> subShader(new ParserSubShader);
    subShader->passes.push_back(std::move(pass));
    EXPECT_TRUE(Aligned(subShader.get()));
    EXPECT_TRUE(Aligned(subShader->passes[0].get()));
}

TEST(ParseTreeArena, RecordsOfAParseLiveInTheirTree)
{
    // Over a thousand passes and subprograms: the tree spans many blocks,
    // all given back when it goes (the sanitizer build reports a block left).
    std::string text = "Shader \"Many\" {\n";
    for (int i = 0; i < 300; ++i)
        text += "SubShader { Pass { Name \"p\" } Pass { Program \"vp\" { SubProgram \"gles \" { \"code\" } } } "
                "GrabPass { } UsePass \"X/P\" }\n";
    text += "}\n";
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader(ParseShaderText(text.data(), text.size(), 8, errors));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(ParseTreeArena::Current(), nullptr);
    ASSERT_EQ(shader->subShaders.size(), 300u);
    for (const std::unique_ptr<ParserSubShader>& subShader : shader->subShaders)
    {
        ASSERT_EQ(subShader->passes.size(), 4u);
        EXPECT_TRUE(Aligned(subShader.get()));
        for (const std::unique_ptr<ParserBasePass>& pass : subShader->passes)
            EXPECT_TRUE(Aligned(pass.get()));
        const ParserPass& programPass = static_cast<const ParserPass&>(*subShader->passes[1]);
        ASSERT_NE(programPass.programs[kParserProgramVertex], nullptr);
        EXPECT_EQ((*programPass.programs[kParserProgramVertex])[0]->code, "code");
    }
    // A record made after the parse, added to the tree, comes from the heap
    // and is freed with it.
    shader->subShaders.emplace_back(new ParserSubShader);
}
} // namespace
