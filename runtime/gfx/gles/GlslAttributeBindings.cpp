// Attribute locations are bound by name before linking, so every program
// reads each mesh channel at the location the vertex buffers feed.
#include "runtime/gfx/gles/GlslAttributeBindings.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/gles/GLFunctions.h"

#include <cstring>

const GlslAttributeRow kGlslAttributeRows[kGlslAttributeRowCount] = {
    {"_glesVertex", 0, 1, "Vertex"},
    {"_glesColor", 1, 2, "Color"},
    {"_glesNormal", 2, 3, "Normal"},
    {"_gles_unused__", -1, 4, nullptr},
    {"_glesMultiTexCoord0", 3, 5, "TexCoord"},
    {"_glesMultiTexCoord1", 4, 6, "TexCoord1"},
    {"_glesMultiTexCoord2", 5, 7, "TexCoord2"},
    {"_glesMultiTexCoord3", 6, 8, "TexCoord3"},
    {"_glesMultiTexCoord4", 7, 9, "TexCoord4"},
    {"_glesMultiTexCoord5", 8, 10, "TexCoord5"},
    {"_glesMultiTexCoord6", 9, 11, "TexCoord6"},
    {"_glesMultiTexCoord7", 10, 12, "TexCoord7"},
};

const char kGlslTangentAttribute[] = "_glesTANGENT";

namespace
{
const char kTooManyAttributesMessage[] = "Shader uses too many vertex attributes for this platform";
const char kTangentWord[] = "TANGENT";

int CountOccurrences(const char* text, const char* word)
{
    int count = 0;
    for (const char* found = std::strstr(text, word); found != nullptr; found = std::strstr(found + 1, word))
        ++count;
    return count;
}
} // namespace

bool BindVertexAttributes(const char* vertexText, ShaderChannelBinding& binding, uint32_t program)
{
    const int maxAttributes = GetGfxCaps().maxVertexAttributes;
    // Slots of rows the text uses, channel or not: "TexCoord2" and above feed
    // no mesh channel but still hold their location, which the tangent must
    // not share (GL refuses aliased attributes).
    uint32_t usedSlots = 0;
    for (const GlslAttributeRow& row : kGlslAttributeRows)
    {
        if (std::strstr(vertexText, row.name) == nullptr)
            continue;
        if (row.location >= maxAttributes)
        {
            LogString(kLogModeError, kTooManyAttributesMessage);
            return false;
        }
        // "_gles_unused__" only marks its slot as taken by the shader.
        if (row.location >= 0)
            GL().glBindAttribLocation(program, GLuint(row.location), row.name);
        usedSlots |= 1u << row.inputSlot;
        const ShaderChannel channel = row.channel != nullptr ? ShaderChannelFromName(row.channel) : kShaderChannelNone;
        if (channel != kShaderChannelNone)
            binding.Bind(channel, row.inputSlot);
    }

    // The declaration and at least one use: the name alone is also part of
    // other words.
    if (CountOccurrences(vertexText, kTangentWord) < 2)
        return true;
    for (int slot = kGlslTangentFirstSlot; slot <= kGlslTangentLastSlot; ++slot)
    {
        if (((binding.GetTargetMask() | usedSlots) & (1u << slot)) != 0 || slot - 2 >= maxAttributes)
            continue;
        binding.Bind(ShaderChannel(kGlslTangentChannel), slot);
        GL().glBindAttribLocation(program, GLuint(slot - 2), kGlslTangentAttribute);
        break;
    }
    return true;
}

void CopyAttributeBindings(uint32_t newProgram, uint32_t sourceProgram)
{
    GLint attributeCount = 0;
    GL().glGetProgramiv(sourceProgram, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    for (GLint attribute = 0; attribute < attributeCount; ++attribute)
    {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GL().glGetActiveAttrib(sourceProgram, GLuint(attribute), sizeof(name), &length, &size, &type, name);
        name[sizeof(name) - 1] = '\0';
        const GLint location = GL().glGetAttribLocation(sourceProgram, name);
        if (location != -1)
            GL().glBindAttribLocation(newProgram, GLuint(location), name);
    }
}
