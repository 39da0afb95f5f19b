// Presenting keeps the drawable's pixels top row first and, with a frame
// folder, writes them as PNG files that libpng reads back the same.
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/PngFrameWriter.h"
#include "testing/FileTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
std::vector<uint8_t> ReadPng(const std::string& path, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

class PresentFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
        ASSERT_TRUE(context && SetCurrentEAGLContext(context.get()));
        // A 4 x 2 drawable: the top row red, the bottom row blue.
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->RenderbufferStorageFromDrawable(4, 2));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 1, 4, 1);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override
    {
        SetPresentedFrameFolder("");
        SetCurrentEAGLContext(nullptr);
    }

    std::unique_ptr<EAGLContext> context;
    GLuint renderbuffer = 0, framebuffer = 0;
};

TEST_F(PresentFramesTest, PresentKeepsThePixelsTopRowFirstAndLeavesTheBindings)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_TRUE(context->PresentRenderbuffer());
    ASSERT_EQ(4, context->PresentedWidth());
    ASSERT_EQ(2, context->PresentedHeight());
    const std::vector<uint8_t>& pixels = context->PresentedPixels();
    ASSERT_EQ(32u, pixels.size());
    EXPECT_EQ(255, pixels[0]);          // top-left red
    EXPECT_EQ(0, pixels[2]);
    EXPECT_EQ(255, pixels[4 * 4 + 2]);  // bottom-left blue
    EXPECT_EQ(0, pixels[4 * 4 + 0]);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    EXPECT_TRUE(GetPresentedFrameFolder().empty());
}

TEST_F(PresentFramesTest, WithAFrameFolderEachPresentWritesTheNextPng)
{
    TemporaryFolder folder;
    const std::string frames = folder.Path() + "/frames";
    SetPresentedFrameFolder(frames);
    ASSERT_TRUE(context->PresentRenderbuffer());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(context->PresentRenderbuffer());

    int width = 0, height = 0;
    const std::vector<uint8_t> first = ReadPng(frames + "/frame00000.png", width, height);
    EXPECT_EQ(4, width);
    EXPECT_EQ(2, height);
    EXPECT_EQ(context->PresentCount(), 2);
    ASSERT_EQ(32u, first.size());
    EXPECT_EQ(255, first[0]);
    EXPECT_EQ(255, first[4 * 4 + 2]);
    const std::vector<uint8_t> second = ReadPng(frames + "/frame00001.png", width, height);
    ASSERT_EQ(32u, second.size());
    EXPECT_EQ(255, second[1]);
    EXPECT_EQ(context->PresentedPixels(), second);
}

TEST(PngFrameWriterTest, AnUnwritablePathLeavesNoFile)
{
    const uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_FALSE(WritePngRGBA("/nonexistent-folder/x.png", 1, 1, pixels));
    EXPECT_FALSE(WritePngRGBA("/tmp/never.png", 0, 1, pixels));
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}

// A frame folder that cannot be made is refused and not kept: presents write
// nothing rather than failing frame after frame.
TEST(PngFrameWriterTest, AFolderThatCannotBeMadeIsRefused)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qorta-frames-in-the-way";
    FILE* made = fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, made);
    fclose(made);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    EXPECT_FALSE(SetPresentedFrameFolder((file / "frames").string()));
    EXPECT_EQ("", GetPresentedFrameFolder());
    EXPECT_FALSE(WritePresentedFrame(1, 1, pixels));
    const std::filesystem::path odd = std::filesystem::temp_directory_path() / "qorta frames #1 ä";
    std::filesystem::remove_all(odd);
    EXPECT_TRUE(SetPresentedFrameFolder(odd.string()));
    EXPECT_TRUE(WritePresentedFrame(1, 1, pixels));
    EXPECT_TRUE(std::filesystem::exists(odd / "frame00000.png"));
    EXPECT_TRUE(SetPresentedFrameFolder(""));
    std::filesystem::remove_all(odd);
    std::filesystem::remove(file);
}
} // namespace
