// ES 2.0 extension entry points by name, with the vendor-suffix search.
#include "runtime/gfx/gles/Gles20ExtensionEntryPoints.h"

#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <string>

namespace
{
constexpr int32_t kGLMaxSamples = 0x8D57; // also the APPLE and EXT names' value
constexpr int32_t kGLMaxSamplesIMG = 0x9135;

// The base name as written, then with each vendor suffix; for base names that
// already carry a suffix only the first try can succeed.
void* LookupWithSuffixes(const char* baseName)
{
    // The exact name wins over any suffixed one, so a driver exporting both gets the unsuffixed
    // function stored.
    if (void* address = LookupGLEntryPoint(baseName))
        return address;
    // The suffix order is the preference order: for "glGenQueries" the tries are glGenQueriesKHR,
    // glGenQueriesOES, glGenQueriesEXT and glGenQueriesNV, and the first non-null address ends the
    // search.
    for (const char* suffix : {"KHR", "OES", "EXT", "NV"})
        if (void* address = LookupGLEntryPoint((std::string(baseName) + suffix).c_str()))
            return address;
    return nullptr;
}

} // namespace

void LoadGles20ExtensionEntryPoints()
{
    GlesExtensionTable& table = gGles20ExtensionTable;
    // This call and the assignments below together write all 28 entries, so loading again leaves
    // no address from an earlier load behind.
    LoadCommonGLEntryPoints(table);

    // Each query function is searched for on its own, so one can be null while another is found; a
    // caller has to test every entry it uses.
    table.entries[kGlesGenQueries] = LookupWithSuffixes("glGenQueries");
    table.entries[kGlesDeleteQueries] = LookupWithSuffixes("glDeleteQueries");
    table.entries[kGlesBeginQuery] = LookupWithSuffixes("glBeginQuery");
    table.entries[kGlesEndQuery] = LookupWithSuffixes("glEndQuery");
    table.entries[kGlesGetQueryObjectuiv] = LookupWithSuffixes("glGetQueryObjectuiv");

    // Only the OES spelling is tried for the program binary pair, with no suffix search.
    table.entries[kGlesGetProgramBinary] = LookupGLEntryPoint("glGetProgramBinaryOES");
    table.entries[kGlesProgramBinary] = LookupGLEntryPoint("glProgramBinaryOES");

    table.entries[kGlesMapBufferRange] = LookupWithSuffixes("glMapBufferRange");
    table.entries[kGlesFlushMappedBufferRange] = LookupWithSuffixes("glFlushMappedBufferRange");
    table.entries[kGlesUnmapBuffer] = LookupWithSuffixes("glUnmapBuffer");

    // Uniform blocks do not exist on ES 2.0.
    table.entries[kGlesBindBufferBase] = nullptr;
    // The pointer refers to the table itself, not a copy, so the entries written after this line
    // are seen through it too.
    gActiveGlesExtensionTable = &table;
    // The loop is inclusive and relies on the enum values being contiguous: it clears 9 to 12.
    // glBindBufferBase is entry 13, just past the end, hence its own line above.
    for (int entry = kGlesGetActiveUniformBlockiv; entry <= kGlesGetActiveUniformsiv; ++entry)
        table.entries[entry] = nullptr;

    table.entries[kGlesDiscardFramebuffer] = LookupWithSuffixes("glDiscardFramebufferEXT");
    table.entries[kGlesMapBuffer] = LookupWithSuffixes("glMapBufferOES");
    table.entries[kGlesDrawBuffers] = LookupWithSuffixes("glDrawBuffersNV");

    // These three stay null until DetectGles20Multisampling fills them, so running this loader
    // after the detection would drop what it found.
    table.entries[kGlesRenderbufferStorageMultisample] = nullptr;
    table.entries[kGlesResolveMultisampleFramebufferAPPLE] = nullptr;
    table.entries[kGlesFramebufferTexture2DMultisample] = nullptr;
}

// An output whose family is not found is left untouched, so the caller has to initialise all three
// beforehand.
void DetectGles20Multisampling(uint8_t* appleFamily, uint8_t* renderToTextureFamily, int32_t* samplesLimitEnum)
{
    GlesExtensionTable& table = gGles20ExtensionTable;
    const bool apple = HasGLExtensionString("GL_APPLE_framebuffer_multisample");
    const bool img = HasGLExtensionString("GL_IMG_multisampled_render_to_texture");
    const bool ext = HasGLExtensionString("GL_EXT_multisampled_render_to_texture");

    if (apple)
    {
        table.entries[kGlesRenderbufferStorageMultisample] = LookupGLEntryPoint("glRenderbufferStorageMultisampleAPPLE");
        table.entries[kGlesResolveMultisampleFramebufferAPPLE] = LookupGLEntryPoint("glResolveMultisampleFramebufferAPPLE");
        // Storage and resolve are only useful together: if either is missing, both go back to null
        // and the outputs keep their values.
        if (table.entries[kGlesRenderbufferStorageMultisample] && table.entries[kGlesResolveMultisampleFramebufferAPPLE])
        {
            *appleFamily = 1;
            *samplesLimitEnum = kGLMaxSamples;
        }
        else
        {
            table.entries[kGlesRenderbufferStorageMultisample] = nullptr;
            table.entries[kGlesResolveMultisampleFramebufferAPPLE] = nullptr;
        }
    }

    // When both extensions are advertised the IMG names are used, and the EXT names are not tried
    // even if an IMG function is missing.
    if (img || ext)
    {
        // An advertised family with a function missing leaves the entries as
        // they were: clearing the storage entry would leave a found APPLE
        // family flagged with nothing to call.
        void* storage = LookupGLEntryPoint(img ? "glRenderbufferStorageMultisampleIMG"
                                               : "glRenderbufferStorageMultisampleEXT");
        void* attach = LookupGLEntryPoint(img ? "glFramebufferTexture2DMultisampleIMG"
                                              : "glFramebufferTexture2DMultisampleEXT");
        if (storage && attach)
        {
            table.entries[kGlesRenderbufferStorageMultisample] = storage;
            table.entries[kGlesFramebufferTexture2DMultisample] = attach;
            *renderToTextureFamily = 1;
            *samplesLimitEnum = img ? kGLMaxSamplesIMG : kGLMaxSamples;
        }
    }
}
