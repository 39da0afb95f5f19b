// Internal-call registration with a record of the names.
#include "runtime/scripting/InternalCallRegistry.h"

#include "runtime/core/log/Log.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>

#include <mutex>
#include <unordered_set>

namespace
{
struct RegisteredNames
{
    std::mutex mutex;
    std::unordered_set<std::string> known;
    std::vector<std::string> order;
};

RegisteredNames& Names()
{
    static RegisteredNames names;
    return names;
}
} // namespace

void RegisterInternalCall(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    // The runtime's table is made with its root domain; an earlier call would
    // write into nothing.
    if (mono_get_root_domain() == nullptr)
    {
        PrintConsoleError("Internal call %s registered before the managed runtime started\n", name);
        return;
    }
    mono_add_internal_call(name, function);

    RegisteredNames& names = Names();
    std::lock_guard<std::mutex> lock(names.mutex);
    if (names.known.insert(name).second)
        names.order.push_back(name);
}

std::vector<std::string> RegisteredInternalCallNames()
{
    RegisteredNames& names = Names();
    std::lock_guard<std::mutex> lock(names.mutex);
    return names.order;
}
