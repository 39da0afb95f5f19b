// Presenting reads the drawable back only for someone who looks: it keeps
// the pixels top row first when asked and, with a frame folder, writes them as
// PNG files that libpng reads back the same; a frame that cannot be written is
// remembered with its file.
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
        EAGLContext::SetKeepsPresentedPixels(false);
        SetCurrentEAGLContext(nullptr);
    }

    std::unique_ptr<EAGLContext> context;
    GLuint renderbuffer = 0, framebuffer = 0;
};

TEST_F(PresentFramesTest, PresentKeepsThePixelsTopRowFirstAndLeavesTheBindings)
{
    EAGLContext::SetKeepsPresentedPixels(true);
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
    EAGLContext::SetKeepsPresentedPixels(true);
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

// Only a frame folder or a test that keeps the pixels reads the drawable
// back; a plain present is counted and keeps nothing.
TEST_F(PresentFramesTest, APresentReadsBackOnlyForAFrameFolderOrKeptPixels)
{
    TemporaryFolder folder;
    struct Case
    {
        const char* name;
        bool keep;
        bool writeFrames;
        size_t keptBytes;
    };
    const Case cases[] = {
        {"plain", false, false, 0},
        {"kept", true, false, 32},
        {"written", false, true, 0},
        {"kept and written", true, true, 32},
    };
    int presents = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string frames = folder.Path() + "/" + c.name;
        ASSERT_TRUE(SetPresentedFrameFolder(c.writeFrames ? frames : ""));
        EAGLContext::SetKeepsPresentedPixels(c.keep);
        ASSERT_TRUE(context->PresentRenderbuffer());
        EXPECT_EQ(++presents, context->PresentCount());
        EXPECT_EQ(c.keptBytes, context->PresentedPixels().size());
        EXPECT_EQ(c.keep ? 4 : 0, context->PresentedWidth());
        EXPECT_EQ(c.writeFrames, std::filesystem::exists(frames + "/frame00000.png"));
        if (c.writeFrames)
        {
            // Written from GL's rows as they are: the top row (red) first in the file.
            int width = 0, height = 0;
            const std::vector<uint8_t> png = ReadPng(frames + "/frame00000.png", width, height);
            ASSERT_EQ(32u, png.size());
            EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(png.begin(), png.begin() + 4));
            EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(png.begin() + 16, png.begin() + 20));
        }
    }
}

// A frame folder removed during the run: the present still counts, the
// frame's file is remembered with the reason, and later frames do not hide it.
TEST_F(PresentFramesTest, AFrameThatCannotBeWrittenIsRemembered)
{
    TemporaryFolder folder;
    const std::string frames = folder.Path() + "/frames";
    ASSERT_TRUE(SetPresentedFrameFolder(frames));
    ASSERT_TRUE(context->PresentRenderbuffer());
    EXPECT_EQ("", FailedPresentedFrame());
    std::filesystem::remove_all(frames);
    ASSERT_TRUE(context->PresentRenderbuffer());
    EXPECT_EQ(frames + "/frame00001.png: No such file or directory", FailedPresentedFrame());
    std::filesystem::create_directories(frames);
    ASSERT_TRUE(context->PresentRenderbuffer());
    EXPECT_TRUE(std::filesystem::exists(frames + "/frame00002.png"));
    EXPECT_EQ(frames + "/frame00001.png: No such file or directory", FailedPresentedFrame()) << "the first failure stays";
    EXPECT_EQ(3, context->PresentCount());
    ASSERT_TRUE(SetPresentedFrameFolder(frames));
    EXPECT_EQ("", FailedPresentedFrame()) << "a new folder starts clean";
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
