// The data builder's hand-written Metal twins: each "metal_vs"/"metal_fs"
// text compiles through the Metal layer (translated and compiled by Mesa)
// with its "xlatMtlMain" entry, and so does each fog variant the device
// patches into it.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Every quoted program text of the shader that starts with the tag.
std::vector<std::string> TaggedTexts(const std::string& shader, const std::string& tag)
{
    std::vector<std::string> texts;
    const std::string open = "\"" + tag;
    for (size_t at = shader.find(open); at != std::string::npos; at = shader.find(open, at + 1))
    {
        const size_t end = shader.find('"', at + 1);
        if (end == std::string::npos)
            break;
        texts.push_back(shader.substr(at + 1, end - at - 1));
    }
    return texts;
}

class MetalShaderTwinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        MetalLayerWaitIdle();
        ClearMetalLayerErrors();
        m_Device = MTLCreateSystemDefaultDevice();
    }
    void TearDown() override
    {
        MetalLayerWaitIdle();
        m_Device->release();
        EXPECT_TRUE(MetalLayerErrors().empty()) << (MetalLayerErrors().empty() ? "" : MetalLayerErrors()[0]);
    }

    // Empty when the source compiles into a library naming "xlatMtlMain";
    // otherwise why not.
    std::string CompileProblem(const std::string& source)
    {
        NSString* text = NSString::stringWithUTF8String(source.c_str());
        NSError* error = nullptr;
        MTLLibrary* library = m_Device->newLibraryWithSource(text, nullptr, &error);
        text->release();
        std::string problem;
        if (error != nullptr)
        {
            problem = error->localizedFailureReason();
            error->release();
        }
        if (library == nullptr)
            return problem.empty() ? "no library" : problem;
        NSString* name = NSString::stringWithUTF8String("xlatMtlMain");
        MTLFunction* function = library->newFunctionWithName(name);
        name->release();
        library->release();
        if (function == nullptr)
            return "no xlatMtlMain";
        function->release();
        return std::string();
    }

    MTLDevice* m_Device = nullptr;
};

TEST_F(MetalShaderTwinTest, EveryTwinAndItsFogVariantsCompileThroughTheLayer)
{
    const std::vector<std::pair<std::string, std::string>> shaders = ShadersWithMetalTwins();
    ASSERT_FALSE(shaders.empty());
    for (const auto& [name, text] : shaders)
    {
        SCOPED_TRACE(name);
        const std::vector<std::string> vertex = TaggedTexts(text, "metal_vs");
        const std::vector<std::string> fragment = TaggedTexts(text, "metal_fs");
        // Each pass with a vertex twin has its fragment twins (keyword
        // variants may add more).
        EXPECT_FALSE(vertex.empty());
        EXPECT_LE(vertex.size(), fragment.size());
        for (const std::string& program : vertex)
        {
            EXPECT_EQ(CompileProblem(program.substr(9)), "") << program;
            for (int fogMode = 1; fogMode <= 3; ++fogMode)
            {
                std::string patched = program;
                ASSERT_TRUE(PatchMetalVertexFog(patched, fogMode)) << program;
                EXPECT_EQ(CompileProblem(patched.substr(9)), "") << "fog mode " << fogMode << "\n" << patched;
            }
        }
        for (const std::string& program : fragment)
        {
            EXPECT_EQ(CompileProblem(program.substr(9)), "") << program;
            std::string patched = program;
            ASSERT_TRUE(PatchMetalFragmentFog(patched)) << program;
            EXPECT_EQ(CompileProblem(patched.substr(9)), "") << patched;
        }
    }
}
} // namespace
