// ES 2.0 extension entry points and multisampling from a driver whose exported
// names and extension string the test chooses.
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/Gles20ExtensionEntryPoints.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// What the fake driver exports and advertises, and which names were asked.
std::set<std::string> gExported;
std::set<std::string> gAdvertised;
// Names are kept in the order asked, repeats included, whether or not they were found.
std::vector<std::string> gTried;

// The advertised names as the driver's extension string.
const char* AdvertisedString()
{
    // The text is static so that the returned pointer outlives the call. The next call rebuilds
    // it, so an earlier pointer must not be kept.
    static std::string text;
    text.clear();
    // A space goes before each name but the first, so two names A and B give "A B". The set yields
    // them in sorted order, not in the order a test lists them.
    for (const std::string& name : gAdvertised)
        text += (text.empty() ? "" : " ") + name;
    return text.c_str();
}

// Each exported name answers its own distinct address.
void* FakeResolve(const char* name)
{
    // The name is noted before the lookup, so failed searches are visible to WasTried as well.
    gTried.push_back(name);
    auto found = gExported.find(name);
    // The address is that of the string inside the set. It is unique to the name and stays valid
    // until gExported is changed; it serves for comparison only and must never be called.
    return found == gExported.end() ? nullptr : const_cast<std::string*>(&*found);
}

// Gives the same address as FakeResolve but leaves gTried alone, so computing an expected value
// does not look like a request by the loader.
void* Exported(const char* name)
{
    auto found = gExported.find(name);
    return found == gExported.end() ? nullptr : const_cast<std::string*>(&*found);
}

class Gles20ExtensionEntryPointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These sets are globals shared by the tests, so whatever an earlier test left in them is
        // dropped first.
        gExported.clear();
        gAdvertised.clear();
        gTried.clear();
        SetGLEntryPointResolver(FakeResolve);
        SetGLExtensionStringSource(AdvertisedString);
    }
    void TearDown() override
    {
        SetGLEntryPointResolver(nullptr);
        SetGLExtensionStringSource(nullptr);
        Registered<GLExtensionSlots>() = {};
        // The tables hold addresses of strings inside gExported, so they are emptied before
        // another test replaces that set.
        ResetGlesExtensionTables();
    }
    static void* Entry(GlesExtensionEntry entry) { return gGles20ExtensionTable.entries[entry]; }
    static bool WasTried(const char* name) { return std::count(gTried.begin(), gTried.end(), name) != 0; }
};

TEST_F(Gles20ExtensionEntryPointsTest, SuffixSearchStopsAtTheFirstNameFound)
{
    // Only the EXT name exists, so the search has to pass the plain, KHR and OES names and must
    // end before NV.
    gExported = {"glGenQueriesEXT"};
    LoadGles20ExtensionEntryPoints();
    EXPECT_EQ(Entry(kGlesGenQueries), Exported("glGenQueriesEXT"));
    for (const char* name : {"glGenQueries", "glGenQueriesKHR", "glGenQueriesOES"})
        EXPECT_TRUE(WasTried(name)) << name;
    EXPECT_FALSE(WasTried("glGenQueriesNV"));
    // Loading also makes the ES 2.0 table the active one.
    EXPECT_EQ(gActiveGlesExtensionTable, &gGles20ExtensionTable);
}

TEST_F(Gles20ExtensionEntryPointsTest, CommonEntriesFallBackAsDocumented)
{
    struct Case
    {
        const char* label;
        std::set<std::string> exported;
        GlesExtensionEntry entry;
        const char* expected; // null: the entry stays null
    };
    // The debug functions are chosen as a pair. With the KHR control name and the core callback
    // name exported, control takes the KHR one and callback stays null instead of mixing families.
    // The core names serve only when no KHR name is found.
    const Case cases[] = {
        {"NV query counter only", {"glQueryCounterNV"}, kGlesQueryCounter, "glQueryCounterNV"},
        {"EXT query counter preferred", {"glQueryCounterEXT", "glQueryCounterNV"}, kGlesQueryCounter, "glQueryCounterEXT"},
        {"NV 64-bit query only", {"glGetQueryObjectui64vNV"}, kGlesGetQueryObjectui64v, "glGetQueryObjectui64vNV"},
        {"one KHR debug name kept", {"glDebugMessageControlKHR", "glDebugMessageCallback"}, kGlesDebugMessageControl,
         "glDebugMessageControlKHR"},
        {"its partner stays null", {"glDebugMessageControlKHR", "glDebugMessageCallback"}, kGlesDebugMessageCallback,
         nullptr},
        {"core debug pair when no KHR", {"glDebugMessageControl", "glDebugMessageCallback"}, kGlesDebugMessageCallback,
         "glDebugMessageCallback"},
        {"program binary by the OES name only", {"glGetProgramBinary"}, kGlesGetProgramBinary, nullptr},
        {"discard by its EXT name", {"glDiscardFramebufferEXT"}, kGlesDiscardFramebuffer, "glDiscardFramebufferEXT"},
        {"discard's suffix-less name is never tried", {"glDiscardFramebuffer"}, kGlesDiscardFramebuffer, nullptr},
        {"draw buffers", {"glDrawBuffersNV"}, kGlesDrawBuffers, "glDrawBuffersNV"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The reset comes before gExported is replaced, since the assignment may free the strings
        // the previous case's entries point to.
        ResetGlesExtensionTables();
        gExported = c.exported;
        LoadGles20ExtensionEntryPoints();
        // The expected address is looked up in the current set, so it has to be taken before the
        // next case assigns a new one.
        EXPECT_EQ(Entry(c.entry), c.expected ? Exported(c.expected) : nullptr);
    }
}

TEST_F(Gles20ExtensionEntryPointsTest, UniformBlockEntriesAreAlwaysNull)
{
    // All five names are exported, so a null entry shows that the loader leaves it empty by choice
    // and not because the lookup failed.
    gExported = {"glGetActiveUniformBlockiv", "glGetActiveUniformBlockName", "glUniformBlockBinding",
                 "glGetActiveUniformsiv", "glBindBufferBase"};
    LoadGles20ExtensionEntryPoints();
    // The loop relies on the uniform block entries being consecutive in the enum; an entry
    // inserted between the two ends would be expected to be null too.
    for (int entry = kGlesGetActiveUniformBlockiv; entry <= kGlesBindBufferBase; ++entry)
        EXPECT_EQ(gGles20ExtensionTable.entries[entry], nullptr) << entry;
}

TEST_F(Gles20ExtensionEntryPointsTest, MultisamplingFamilies)
{
    // Used both by the case that advertises the APPLE family and by the one that advertises
    // nothing, where the exported functions alone must not turn it on.
    const std::set<std::string> appleNames = {"glRenderbufferStorageMultisampleAPPLE",
                                              "glResolveMultisampleFramebufferAPPLE"};
    struct Case
    {
        const char* label;
        std::set<std::string> advertised;
        std::set<std::string> exported;
        uint8_t apple;
        uint8_t renderToTexture;
        // Zero when neither family is usable. The IMG case expects a different value from the
        // APPLE and EXT cases.
        int32_t samplesEnum;
        const char* storage; // entry 17
        const char* resolve; // entry 25
        const char* attach;  // entry 26
    };
    // A family counts only if it is advertised and its functions are complete. With APPLE's
    // resolve function missing, even the exported storage function must not remain in the table.
    // In no case are both flags set.
    const Case cases[] = {
        {"APPLE alone", {"GL_APPLE_framebuffer_multisample"}, appleNames, 1, 0, 0x8D57,
         "glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE", nullptr},
        {"APPLE advertised, resolve missing", {"GL_APPLE_framebuffer_multisample"},
         {"glRenderbufferStorageMultisampleAPPLE"}, 0, 0, 0, nullptr, nullptr, nullptr},
        {"IMG and EXT: IMG wins",
         {"GL_IMG_multisampled_render_to_texture", "GL_EXT_multisampled_render_to_texture"},
         {"glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG",
          "glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"},
         0, 1, 0x9135, "glRenderbufferStorageMultisampleIMG", nullptr, "glFramebufferTexture2DMultisampleIMG"},
        {"EXT alone", {"GL_EXT_multisampled_render_to_texture"},
         {"glRenderbufferStorageMultisampleEXT", "glFramebufferTexture2DMultisampleEXT"}, 0, 1, 0x8D57,
         "glRenderbufferStorageMultisampleEXT", nullptr, "glFramebufferTexture2DMultisampleEXT"},
        {"none", {}, appleNames, 0, 0, 0, nullptr, nullptr, nullptr},
        // The render-to-texture family is advertised but incomplete: the APPLE
        // family keeps its storage function.
        {"APPLE with an incomplete render-to-texture family",
         {"GL_APPLE_framebuffer_multisample", "GL_EXT_multisampled_render_to_texture"},
         {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
          "glRenderbufferStorageMultisampleEXT"},
         1, 0, 0x8D57, "glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ResetGlesExtensionTables();
        gAdvertised = c.advertised;
        // The extension string is cached, so a change to gAdvertised is seen only after this
        // reset.
        ResetGLExtensionStringCache();
        gExported = c.exported;
        LoadGles20ExtensionEntryPoints();
        uint8_t apple = 0, renderToTexture = 0;
        int32_t samplesEnum = 0;
        // Detection runs after loading, and the entries are checked only after both, because it
        // decides which family's storage function the shared entry ends up with.
        DetectGles20Multisampling(&apple, &renderToTexture, &samplesEnum);
        EXPECT_EQ(apple, c.apple);
        EXPECT_EQ(renderToTexture, c.renderToTexture);
        EXPECT_EQ(samplesEnum, c.samplesEnum);
        EXPECT_EQ(Entry(kGlesRenderbufferStorageMultisample), c.storage ? Exported(c.storage) : nullptr);
        // Resolve belongs to the APPLE family and attach to the render-to-texture families, so at
        // most one of the two is set in a case.
        EXPECT_EQ(Entry(kGlesResolveMultisampleFramebufferAPPLE), c.resolve ? Exported(c.resolve) : nullptr);
        EXPECT_EQ(Entry(kGlesFramebufferTexture2DMultisample), c.attach ? Exported(c.attach) : nullptr);
        // Whenever a family is flagged, its storage function can be called.
        if (apple || renderToTexture)
        {
            EXPECT_NE(Entry(kGlesRenderbufferStorageMultisample), nullptr);
        }
    }
}

// The back end reads the extension string itself: the engine's slot, which
// the platform asks through and which may be empty or replaced, decides
// nothing here.
TEST_F(Gles20ExtensionEntryPointsTest, MultisamplingAsksTheExtensionStringNotTheEngineSlot)
{
    // The empty slot shows that detection does not need it; the filled one, which says no to every
    // name, shows that detection does not listen to it. Both rounds expect the same result.
    for (const bool slotFilled : {false, true})
    {
        SCOPED_TRACE(slotFilled ? "slot answering no" : "empty slot");
        Registered<GLExtensionSlots>() = {};
        if (slotFilled)
            Registered<GLExtensionSlots>().HasGLExtensionString = [](const char*) { return false; };
        // Without this reset the second round could pass on entries left by the first, since both
        // export the same names.
        ResetGlesExtensionTables();
        gAdvertised = {"GL_APPLE_framebuffer_multisample"};
        ResetGLExtensionStringCache();
        gExported = {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE"};
        LoadGles20ExtensionEntryPoints();
        uint8_t apple = 0, renderToTexture = 0;
        int32_t samplesEnum = 0;
        DetectGles20Multisampling(&apple, &renderToTexture, &samplesEnum);
        EXPECT_EQ(1, apple);
        EXPECT_EQ(0x8D57, samplesEnum);
    }
}
} // namespace
