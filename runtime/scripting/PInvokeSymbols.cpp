// The "__Internal" symbol table and its link to the managed runtime.
//
// The runtime opens "__Internal" as the main program (dlopen of no file) and
// looks its imports up with dlsym, which would see only exported symbols and
// never this table; its loader fallback is asked only for libraries that the
// system loader cannot open. So "__Internal" is mapped to a library name that
// does not exist on disk: the system loader fails on it, the fallback answers
// with this table as the library, and each import's symbol is looked up here.
#include "runtime/scripting/PInvokeSymbols.h"

#include <mono/metadata/loader.h>
#include <mono/utils/mono-dl-fallback.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
const char kInternalLibrary[] = "__Internal";
// Never a file: the runtime tries it under the assembly's folder and with the
// usual prefixes and suffixes, all of which must fail to open.
const char kSymbolTableLibrary[] = "qorta-pinvoke-symbol-table";

struct SymbolTable
{
    std::mutex mutex;
    std::unordered_map<std::string, const void*> addresses;
    std::vector<std::string> order;
};

SymbolTable& Table()
{
    static SymbolTable table;
    return table;
}

// The handle the fallback gives the runtime for the table library.
int gTableHandle;

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void* LoadSymbolTable(const char* name, int, char**, void*)
{
    // Asked for every library the system loader could not open (the runtime's
    // probes for precompiled images among them): only the table's name is ours.
    if (name == nullptr || std::strcmp(BaseName(name), kSymbolTableLibrary) != 0)
        return nullptr;
    return &gTableHandle;
}

void* FindInSymbolTable(void* handle, const char* name, char**, void*)
{
    if (handle != &gTableHandle || name == nullptr)
        return nullptr;
    return const_cast<void*>(FindPInvokeSymbol(name));
}

void* CloseSymbolTable(void*, void*)
{
    return nullptr;
}
} // namespace

void RegisterPInvokeSymbol(const char* name, const void* address)
{
    if (name == nullptr)
        return;
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto [entry, inserted] = table.addresses.insert_or_assign(name, address);
    if (inserted)
        table.order.push_back(entry->first);
}

const void* FindPInvokeSymbol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto entry = table.addresses.find(name);
    return entry != table.addresses.end() ? entry->second : nullptr;
}

std::vector<std::string> RegisteredPInvokeSymbolNames()
{
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.order;
}

void InstallPInvokeSymbolResolver()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        mono_dllmap_insert(nullptr, kInternalLibrary, nullptr, kSymbolTableLibrary, nullptr);
        mono_dl_fallback_register(LoadSymbolTable, FindInSymbolTable, CloseSymbolTable, nullptr);
    });
}
