// Path arithmetic on "/"-separated byte strings.
#include "runtime/core/utility/PathUtility.h"

#include "runtime/core/utility/StringUtility.h"

// Joins, extends and splits paths purely as text, without asking the file system or resolving "."
// and "..". Most results are new strings, but PathLastComponentStart returns a pointer into the
// caller's characters. PathExtension and StripPathExtension share ExtensionDot, so they agree on
// where an extension begins.
EngineString JoinPath(std::string_view a, std::string_view b)
{
    if (a.empty())
        return EngineString(b);
    if (b.empty())
        return EngineString(a);

    EngineString result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    bool aEnds = a.back() == '/';
    bool bBegins = b.front() == '/';
    // "a/" and "/b" give "a/b"; only one slash is dropped, so further ones stay.
    if (aEnds && bBegins)
        b.remove_prefix(1);
    else if (!aEnds && !bBegins)
        result += '/';
    result.append(b);
    return result;
}

EngineString AppendPathExtension(std::string_view path, std::string_view extension)
{
    EngineString result(path);
    if (!extension.empty())
    {
        result += '.';
        result.append(extension);
    }
    return result;
}

// Index of the last "." that no "/" follows, or npos.
static size_t ExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    // In "a.b/c" the dot belongs to a folder, so the path has no extension.
    if (path.find('/', dot) != std::string_view::npos)
        return std::string_view::npos;
    return dot;
}

EngineString PathExtension(std::string_view path)
{
    size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? EngineString() : EngineString(path.substr(dot + 1));
}

EngineString StripPathExtension(std::string_view path)
{
    size_t dot = ExtensionDot(path);
    return EngineString(dot == std::string_view::npos ? path : path.substr(0, dot));
}

EngineString PathWithoutLastComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    // The slash itself is dropped, so "/a" gives an empty string.
    return slash == std::string_view::npos ? EngineString() : EngineString(path.substr(0, slash));
}

EngineString LastPathComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    return EngineString(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const char* PathLastComponentStart(const char* characters, size_t count)
{
    // i is one past the character examined, so the unsigned index can stop at 0 without wrapping.
    for (size_t i = count; i > 0; --i)
    {
        if (characters[i - 1] == '/')
            return characters + i;
    }
    return characters;
}

bool IsPathPrefixIgnoringCase(std::string_view path, std::string_view prefix)
{
    if (path.size() < prefix.size() || !EqualStringsIgnoreCase(path.substr(0, prefix.size()), prefix))
        return false;
    // The match must end at a component boundary: "data" is a prefix of "data/x" but not of
    // "database". A prefix ending in "/" brings its own boundary.
    return path.size() == prefix.size() || prefix.empty() || path[prefix.size()] == '/' || prefix.back() == '/';
}
