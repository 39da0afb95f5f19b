// Property names and keywords that a frame looks up by their text every time
// (camera, shadow and object constants): each keeps its value and looks the
// text up again only after its table was freed and rebuilt, so that a frame
// does not search the locked name table or the keyword map for them.
#pragma once

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/ShaderKeywords.h"

#include <cstdint>

// A value the text has in a table that only grows until it is freed (each
// free moves the table's generation). The text must outlive the object (a
// literal, as every user passes). One thread uses an object (the render loops
// keep theirs on the main thread; the keyword table is main-thread only).
template<class Value, uint32_t (*TableGeneration)(), Value (*LookUp)(const char*)>
class CachedNameLookup
{
public:
    explicit constexpr CachedNameLookup(const char* name) : m_Name(name) {}

    Value Get() const
    {
        const uint32_t generation = TableGeneration();
        if (m_Generation != generation)
        {
            m_Value = LookUp(m_Name);
            m_Generation = generation;
        }
        return m_Value;
    }

private:
    const char* m_Name;
    mutable Value m_Value{};
    mutable uint32_t m_Generation = 0;
};

inline FastPropertyName LookUpPropertyName(const char* name) { return FastPropertyName(name); }

using CachedPropertyName =
    CachedNameLookup<FastPropertyName, &FastPropertyName::TableGeneration, &LookUpPropertyName>;
using CachedShaderKeyword = CachedNameLookup<int, &ShaderKeywordTableGeneration, &ShaderKeywordIndex>;

// Writes the built-in vector the name stands for; a name that is no built-in
// vector writes nothing.
inline void SetBuiltinVectorByName(BuiltinShaderParamValues& values, const CachedPropertyName& name,
                                   const Vector4f& value)
{
    const FastPropertyName property = name.Get();
    if (property.IsBuiltinVector())
        values.SetVectorParam(property.BuiltinIndex(), value);
}
