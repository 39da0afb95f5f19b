// Property names and keywords that a frame looks up by their text every time
// (camera, shadow and object constants): each keeps its value and looks the
// text up again only after its table was freed and rebuilt, so that a frame
// does not search the locked name table or the keyword map for them.
#pragma once

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/ShaderKeywords.h"

#include <cstdint>

// The text must outlive the object (a literal, as every user passes). One
// thread uses an object (the render loops keep theirs on the main thread).
class CachedPropertyName
{
public:
    explicit constexpr CachedPropertyName(const char* name) : m_Name(name) {}

    FastPropertyName Get() const
    {
        const uint32_t generation = FastPropertyName::TableGeneration();
        if (m_Generation != generation)
        {
            m_Value = FastPropertyName(m_Name);
            m_Generation = generation;
        }
        return m_Value;
    }

private:
    const char* m_Name;
    mutable FastPropertyName m_Value;
    mutable uint32_t m_Generation = 0;
};

// Main thread only, as the keyword table is.
class CachedShaderKeyword
{
public:
    explicit constexpr CachedShaderKeyword(const char* name) : m_Name(name) {}

    int Get() const
    {
        const uint32_t generation = ShaderKeywordTableGeneration();
        if (m_Generation != generation)
        {
            m_Index = ShaderKeywordIndex(m_Name);
            m_Generation = generation;
        }
        return m_Index;
    }

private:
    const char* m_Name;
    mutable int m_Index = 0;
    mutable uint32_t m_Generation = 0;
};

// Writes the built-in vector the name stands for; a name that is no built-in
// vector writes nothing.
inline void SetBuiltinVectorByName(BuiltinShaderParamValues& values, const CachedPropertyName& name,
                                   const Vector4f& value)
{
    const FastPropertyName property = name.Get();
    if (property.IsBuiltinVector())
        values.SetVectorParam(property.BuiltinIndex(), value);
}
