// A shader's errors and warnings: the scanner, the parser, the shader build
// and program creation add to one list per shader, the shader loader reports
// it. Kept in order (errors first, then by line, then by message) and without
// repeats, so a message raised at the same place twice is listed once.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <set>

namespace Tintwork
{
struct ShaderError
{
    EngineString message;
    int line;      // 0 or -1 where no line of the text applies
    bool warning;
    bool retained; // survives ClearUnretained

    // retained takes no part: records equal in the other three are one record.
    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    typedef std::set<ShaderError, std::less<ShaderError>, StlAllocator<ShaderError, kMemShader>> Set;

    // Nothing happens when an equal record is already present.
    void AddError(const char* message, int line, bool warning, bool retained);
    // True when a record is not a warning.
    bool HasErrors() const;
    void ClearUnretained();

    const Set& GetErrors() const { return m_Errors; }
    Set::const_iterator begin() const { return m_Errors.begin(); }
    Set::const_iterator end() const { return m_Errors.end(); }
    size_t size() const { return m_Errors.size(); }
    bool empty() const { return m_Errors.empty(); }

private:
    Set m_Errors;
};
} // namespace Tintwork

using Tintwork::ShaderErrors;
