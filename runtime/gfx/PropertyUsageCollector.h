// Which non-built-in properties a shader's programs read, and the bytes their
// values take: program layouts report each parameter they add.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/FastPropertyName.h"

#include <algorithm>

class PropertyUsageCollector
{
public:
    // True when the name was not in the set yet.
    bool Insert(FastPropertyName name)
    {
        FastPropertyName* position = std::lower_bound(m_Names.begin(), m_Names.end(), name);
        if (position != m_Names.end() && *position == name)
            return false;
        m_Names.insert(position, name);
        return true;
    }
    bool Contains(FastPropertyName name) const { return std::binary_search(m_Names.begin(), m_Names.end(), name); }
    const DynamicArray<FastPropertyName>& GetNames() const { return m_Names; }

    void AddBytes(int bytes) { m_ByteCount += bytes; }
    int GetByteCount() const { return m_ByteCount; }

private:
    DynamicArray<FastPropertyName> m_Names{kMemShader};
    int m_ByteCount = 0;
};
