// The refusal of a main-thread-only call made on another thread.
#include "runtime/bindings/MainThreadCallGate.h"

#include <cstring>
#include <string>

namespace
{
// "QortaEngine.Outer/Inner::Method" is shown as "Outer.Inner.Method".
std::string ShownName(const char* row)
{
    const char kPrefix[] = "QortaEngine.";
    const char* at = strncmp(row, kPrefix, sizeof(kPrefix) - 1) == 0 ? row + sizeof(kPrefix) - 1 : row;
    std::string name;
    for (; *at != '\0'; ++at)
    {
        if (at[0] == ':' && at[1] == ':')
            ++at;
        name.push_back(*at == ':' || *at == '/' ? '.' : *at);
    }
    return name;
}
} // namespace

ScriptingExceptionRaised RaiseCalledOffMainThread(const char* rowName)
{
    return ThrowQortaException("%s can only be called from the main thread.", ShownName(rowName).c_str());
}
