// A shader's list of compile errors: program creation adds to it, the
// shader loader reports it.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"

class ShaderErrors
{
public:
    struct Error
    {
        EngineString message;
        int line;
        int platform;
        bool warning;
    };

    void AddError(const char* message, int line, int platform, bool warning)
    {
        m_Errors.push_back(Error{EngineString(message), line, platform, warning});
    }
    const DynamicArray<Error>& GetErrors() const { return m_Errors; }
    bool HasErrors() const { return !m_Errors.empty(); }

private:
    DynamicArray<Error> m_Errors{kMemShader};
};
