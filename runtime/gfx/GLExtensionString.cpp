// Whole-word search in the GL extension string, and the kept copy of it.
#include "runtime/gfx/GLExtensionString.h"

#include "runtime/gfx/GfxRegistrations.h"

#include <cstring>
#include <string>

namespace
{
GLExtensionStringSource gSource = nullptr;
std::string gExtensions;
bool gHaveExtensions = false;
} // namespace

bool FindWordInSpaceList(const char* list, const char* name)
{
    if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr || list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* start = list;
    for (;;)
    {
        const char* found = std::strstr(start, name);
        if (found == nullptr)
            return false;
        const char* end = found + length;
        // A rejected occurrence moves the start past itself, so one that
        // follows right after it counts as beginning a word: the published
        // extension-search procedure behaves so, and names never overlap.
        if ((found == start || found[-1] == ' ') && (*end == ' ' || *end == '\0'))
            return true;
        start = end;
    }
}

bool HasGLExtensionString(const char* name)
{
    if (!gHaveExtensions)
    {
        const char* text = gSource != nullptr ? gSource() : nullptr;
        if (text == nullptr)
            return false;
        gExtensions = text;
        gHaveExtensions = true;
    }
    return FindWordInSpaceList(gExtensions.c_str(), name);
}

void SetGLExtensionStringSource(GLExtensionStringSource source)
{
    gSource = source;
    ResetGLExtensionStringCache();
}

void ResetGLExtensionStringCache()
{
    gExtensions.clear();
    gHaveExtensions = false;
}

void RegisterGLExtensionSlots() { Registered<GLExtensionSlots>().HasGLExtensionString = HasGLExtensionString; }
