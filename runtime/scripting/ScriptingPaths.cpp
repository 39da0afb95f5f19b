// Path services of the assembly loader, over the host's file system.
#include "runtime/scripting/ScriptingPaths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The string is built on first use, so code running during static initialization can already call
// this.
EngineString& BaseDirectory()
{
    static EngineString directory;
    return directory;
}
} // namespace

const EngineString& ScriptingBaseDirectory() { return BaseDirectory(); }
void SetScriptingBaseDirectory(const EngineString& directory) { BaseDirectory() = directory; }

EngineString JoinScriptingPath(const EngineString& part, const EngineString& other)
{
    if (part.empty())
        return other;
    if (other.empty())
        return part;
    EngineString joined = part;
    // Slashes at the seam collapse to one: "a//" and "/b" give "a/b". A part of slashes only is
    // emptied here, and the slash added below makes it the root again.
    while (!joined.empty() && joined.back() == '/')
        joined.pop_back();
    size_t start = 0;
    while (start < other.size() && other[start] == '/')
        ++start;
    joined += '/';
    joined.append(other, start, EngineString::npos);
    return joined;
}

EngineString MakeAbsoluteScriptingPath(const EngineString& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    // While the base is empty, a relative path comes back unchanged; an empty path gives the base
    // itself.
    return JoinScriptingPath(BaseDirectory(), path);
}

bool IsExistingScriptingFile(const EngineString& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
