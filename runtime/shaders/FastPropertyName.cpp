// The process-wide property name table: name text → value, ordered by the
// bytes of the name, owning a copy of every name. Filled and read on the main
// thread only (shader parsing, material set-up), so it holds no lock.
#include "runtime/shaders/FastPropertyName.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"

#include <cstring>
#include <map>

namespace
{
// Stands in both for a name that was never assigned and for a value the table has no entry for.
const char kNotSetName[] = "<noninit>";

// The map's keys are pointers, so the order has to come from the text behind them. With plain
// pointer order, a caller's temporary string would never match the stored copy.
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

// Looks through the builtin vectors, then the matrices, then the textures, and the first match
// wins. Other names are numbered from 0 in order of arrival. The table must exist already, because
// the counter lives in it.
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
    if (gNameTable == nullptr)
    {
        // The builtin lists must be ready before the first new name, since ValueForNewName
        // searches them.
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
    // The map keeps the pointer, so the key needs storage that outlives the caller's string; the
    // extra byte holds the terminator.
    char* copy = static_cast<char*>(QORTA_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    gNameTable->names.emplace(copy, index);
}

const char* FastPropertyName::GetName() const
{
    // Has to come before the switch: -1 has all bits set and would otherwise be masked as a
    // builtin kind.
    if (index == -1)
        return kNotSetName;
    // An alias assigned earlier still prints as the list's own name.
    switch (uint32_t(index) & kBuiltinKindMask)
    {
    case kBuiltinMatrix: return BuiltinMatrixParamName(BuiltinIndex());
    case kBuiltinTexture: return BuiltinTextureParamName(BuiltinIndex());
    case kBuiltinVector: return BuiltinVectorParamName(BuiltinIndex());
    default: break;
    }
    if (gNameTable == nullptr)
        return kNotSetName;
    // The map is sorted by name, so finding a value means walking the whole table.
    for (const PropertyNameMap::value_type& entry : gNameTable->names)
        if (entry.second == index)
            return entry.first;
    return kNotSetName;
}

void FastPropertyName::CleanupNameTable()
{
    if (gNameTable != nullptr)
    {
        // The map does not own its keys' text. Once this loop starts, the map must not be searched
        // again, as the comparison would read freed names.
        for (PropertyNameMap::value_type& entry : gNameTable->names)
            QORTA_FREE(kMemShader, const_cast<char*>(entry.first));
        QORTA_DELETE(gNameTable, kMemShader);
        gNameTable = nullptr;
    }
    CleanupBuiltinShaderParamTables();
}
