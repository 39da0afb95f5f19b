// Whole-word extension search, and the kept extension string that is only
// kept once the driver gave one.
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxRegistrations.h"

#include <gtest/gtest.h>

namespace
{
TEST(FindWordInSpaceListTest, FindsWholeWordsOnly)
{
    const char* const list = "GL_OES_texture_npot GL_EXT_sRGB_write_control GL_OES_depth24";
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    } const cases[] = {
        {list, "GL_OES_texture_npot", true},      // first
        {list, "GL_EXT_sRGB_write_control", true}, // middle
        {list, "GL_OES_depth24", true},            // last
        {"GL_OES_texture_npot", "GL_OES", false},  // prefix of the only name
        {list, "GL_EXT_sRGB", false},              // prefix of a longer name
        {list, "texture_npot", false},             // suffix
        {list, "OES_depth24", false},              // suffix of the last name
        {list, "GL_OES_texture_npot GL_EXT_sRGB_write_control", false}, // a space in the name
        {list, "", false},
        {list, nullptr, false},
        {nullptr, "GL_OES_depth24", false},
        {"", "GL_OES_depth24", false},
        // The search goes on from the end of a rejected occurrence, so one
        // right behind it counts as starting a word.
        {"GL_FOOGL_FOO", "GL_FOO", true},
        {"XGL_FOO GL_FOO", "GL_FOO", true},
        {"XGL_FOO GL_FOOX", "GL_FOO", false},
        // Drivers' lists are not always tidy: extra blanks still separate words.
        {"GL_OES_depth24", "GL_OES_depth24", true},
        {"  GL_OES_depth24  GL_OES_texture_npot ", "GL_OES_depth24", true},
        {"GL_OES_depth24  GL_OES_texture_npot ", "GL_OES_texture_npot", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindWordInSpaceList(c.list, c.name))
            << (c.list ? c.list : "(null)") << " / " << (c.name ? c.name : "(null)");
}

class HasGLExtensionStringTest : public ::testing::Test
{
protected:
    static inline const char* s_Extensions = nullptr;
    static inline int s_Queries = 0;
    static const char* Source()
    {
        ++s_Queries;
        return s_Extensions;
    }
    void SetUp() override
    {
        s_Extensions = nullptr;
        s_Queries = 0;
        SetGLExtensionStringSource(Source);
    }
    void TearDown() override
    {
        SetGLExtensionStringSource(nullptr);
        Registered<GLExtensionSlots>() = {};
    }
};

TEST_F(HasGLExtensionStringTest, WithoutAStringAnswersFalseAndAsksAgainNextTime)
{
    EXPECT_FALSE(HasGLExtensionString("GL_OES_depth24"));
    s_Extensions = "GL_OES_depth24 GL_OES_texture_npot";
    EXPECT_TRUE(HasGLExtensionString("GL_OES_depth24"));
    EXPECT_EQ(2, s_Queries);
}

TEST_F(HasGLExtensionStringTest, KeepsTheFirstStringUntilReset)
{
    s_Extensions = "GL_OES_depth24";
    EXPECT_TRUE(HasGLExtensionString("GL_OES_depth24"));
    s_Extensions = "GL_OES_texture_npot";
    EXPECT_FALSE(HasGLExtensionString("GL_OES_texture_npot"));
    EXPECT_EQ(1, s_Queries);

    ResetGLExtensionStringCache();
    EXPECT_TRUE(HasGLExtensionString("GL_OES_texture_npot"));
    EXPECT_FALSE(HasGLExtensionString("GL_OES_depth24"));
}

TEST_F(HasGLExtensionStringTest, TheEngineSlotAnswersThroughIt)
{
    RegisterGLExtensionSlots();
    s_Extensions = "GL_OES_depth24";
    EXPECT_TRUE(Registered<GLExtensionSlots>().HasGLExtensionString("GL_OES_depth24"));
    EXPECT_FALSE(Registered<GLExtensionSlots>().HasGLExtensionString("GL_OES_depth"));
}
} // namespace
