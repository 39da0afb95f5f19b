// The process-wide property name table: name text → value, ordered by the
// bytes of the name, owning a copy of every name. The loading thread reads
// stored materials, whose property names are registered as they are read,
// while the main thread parses shaders and runs scripts: one lock guards it.
#include "runtime/gfx/FastPropertyName.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/serialize/StreamHashes.h"

#include <atomic>
#include <cstring>
#include <map>
#include <new>

namespace
{
const char kNotSetName[] = "<noninit>";

struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int32_t, NameLess, StlAllocator<std::pair<const char* const, int32_t>, kMemShader>>
    PropertyNameMap;

struct PropertyNameTable
{
    PropertyNameMap names;
    int32_t nextIndex = 0;
};

PropertyNameTable* gNameTable = nullptr;
std::atomic<uint32_t> gTableGeneration{1};

// Never destroyed: a late shutdown step may still clean the table up.
Mutex& NameTableLock()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* const lock = new (storage) Mutex();
    return *lock;
}

// The built-in list a kind of value indexes, and its length.
bool BuiltinIndexInRange(uint32_t kind, int index)
{
    switch (kind)
    {
    case FastPropertyName::kBuiltinVector: return index < kShaderVecCount;
    case FastPropertyName::kBuiltinMatrix: return index < kShaderMatCount;
    case FastPropertyName::kBuiltinTexture: return index < kShaderTexCount;
    default: return true;
    }
}

int32_t ValueForNewName(const char* name)
{
    int builtin = 0;
    if (FindBuiltinVectorParam(name, builtin))
        return int32_t(FastPropertyName::kBuiltinVector | uint32_t(builtin));
    if (FindBuiltinMatrixParam(name, builtin))
        return int32_t(FastPropertyName::kBuiltinMatrix | uint32_t(builtin));
    if (FindBuiltinTextureParam(name, builtin))
        return int32_t(FastPropertyName::kBuiltinTexture | uint32_t(builtin));
    return gNameTable->nextIndex++;
}
} // namespace

void FastPropertyName::AssignFromName(const char* name)
{
    Mutex::AutoLock lock(NameTableLock());
    if (gNameTable == nullptr)
    {
        BuildBuiltinShaderParamTables();
        gNameTable = QORTA_NEW(PropertyNameTable, kMemShader)();
    }
    PropertyNameMap::const_iterator found = gNameTable->names.find(name);
    if (found != gNameTable->names.end())
    {
        index = found->second;
        return;
    }
    index = ValueForNewName(name);
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(QORTA_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    gNameTable->names.emplace(copy, index);
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNotSetName;
    // Scripts may hand in any integer as a property name: a built-in index
    // past its list's end has no name.
    if (!BuiltinIndexInRange(uint32_t(index) & kBuiltinKindMask, BuiltinIndex()))
        return kNotSetName;
    // An alias assigned earlier still prints as the list's own name.
    switch (uint32_t(index) & kBuiltinKindMask)
    {
    case kBuiltinMatrix: return BuiltinMatrixParamName(BuiltinIndex());
    case kBuiltinTexture: return BuiltinTextureParamName(BuiltinIndex());
    case kBuiltinVector: return BuiltinVectorParamName(BuiltinIndex());
    default: break;
    }
    Mutex::AutoLock lock(NameTableLock());
    if (gNameTable == nullptr)
        return kNotSetName;
    for (const PropertyNameMap::value_type& entry : gNameTable->names)
        if (entry.second == index)
            return entry.first;
    return kNotSetName;
}

uint32_t FastPropertyName::HashName(const char* name)
{
    return ~Crc32Update(0xFFFFFFFFu, name, std::strlen(name)) & 0x0FFFFFFFu;
}

FastPropertyName FastPropertyName::FindByHash(uint32_t hash)
{
    FastPropertyName found;
    Mutex::AutoLock lock(NameTableLock());
    if (gNameTable == nullptr)
        return found;
    for (const PropertyNameMap::value_type& entry : gNameTable->names)
        if (HashName(entry.first) == hash)
            found.index = entry.second;
    return found;
}

void FastPropertyName::CleanupNameTable()
{
    Mutex::AutoLock lock(NameTableLock());
    if (gNameTable != nullptr)
    {
        for (PropertyNameMap::value_type& entry : gNameTable->names)
            QORTA_FREE(kMemShader, const_cast<char*>(entry.first));
        QORTA_DELETE(gNameTable, kMemShader);
        gNameTable = nullptr;
    }
    CleanupBuiltinShaderParamTables();
    gTableGeneration.fetch_add(1, std::memory_order_release);
}

uint32_t FastPropertyName::TableGeneration() { return gTableGeneration.load(std::memory_order_acquire); }
